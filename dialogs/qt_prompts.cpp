/*
 * Implements the Prompts interface with modal Qt message boxes and file dialogs, each parented to
 * the owner held in a QPointer, so a deleted owner leaves later dialogs without a parent. Every
 * prompt runs its own loop through exec() and returns once the user answers. ShowInformation
 * remembers its box while that loop runs, so DismissInformation can close it. Filters arrive in
 * the pipe-separated form and pass through QtFileFilter before a dialog sees them.
 */
#include "dialogs/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace rcterm {

QtPrompts::QtPrompts(QWidget* owner) : owner_(owner) {}

void QtPrompts::SetOwner(QWidget* owner) {
    owner_ = owner;
}

bool QtPrompts::AskYesNo(const QString& caption, const QString& text, bool defaultYes) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner_);
    // Enter picks the default button, so defaultYes decides the answer a plain key press gives.
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtPrompts::ShowError(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner_);
    box.exec();
}

void QtPrompts::ShowInformation(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner_);
    // The QPointer turns null when box is destroyed on return, so a later DismissInformation does
    // nothing.
    information_ = &box;
    box.exec();
}

void QtPrompts::DismissInformation() {
    if (information_) {
        // done() ends the exec() loop of ShowInformation as if Ok had been pressed.
        information_->done(QMessageBox::Ok);
    }
}

std::optional<QString> QtPrompts::ChooseOpenFile(const QString& title, const QString& filter) {
    const QString path =
        QFileDialog::getOpenFileName(owner_, title, QString(), QtFileFilter(filter));
    // A cancelled dialog gives an empty path, which becomes no choice.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<SaveChoice> QtPrompts::ChooseSaveFile(const QString& title, const QString& filter,
                                                    const QString& defaultSuffix) {
    // The types are split out so the one the user picked can be found by position below.
    const QStringList types = QtFileFilter(filter).split(";;");
    QFileDialog dialog(owner_, title, QString(), QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
    // A name typed without suffix gets the one of the type picked.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& type) {
                         // For "Bitmap (*.bmp)" the last "*." leads to "bmp)", and dropping the
                         // closing parenthesis leaves "bmp"; with several patterns the last one
                         // wins.
                         const qsizetype dot = type.lastIndexOf("*.");
                         if (dot >= 0) {
                             dialog.setDefaultSuffix(type.mid(dot + 2).chopped(1));
                         }
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // A picked type missing from the list falls back to index 0.
    const int fileType = static_cast<int>(types.indexOf(dialog.selectedNameFilter()));
    return SaveChoice{dialog.selectedFiles().front(), fileType < 0 ? 0 : fileType};
}

QString QtFileFilter(const QString& filter) {
    // Example: "Bitmap|*.bmp|PNG|*.png" gives "Bitmap (*.bmp);;PNG (*.png)"; a filter with no pipe
    // or an odd part count passes through unchanged.
    const QStringList parts = filter.split('|');
    if (parts.size() < 2 || parts.size() % 2 != 0) {
        return filter;
    }
    QStringList types;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        types << QString("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    return types.join(";;");
}

}  // namespace rcterm
