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
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtPrompts::ShowError(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner_);
    box.exec();
}

void QtPrompts::ShowInformation(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner_);
    information_ = &box;
    box.exec();
}

void QtPrompts::DismissInformation() {
    if (information_) {
        information_->done(QMessageBox::Ok);
    }
}

std::optional<QString> QtPrompts::ChooseOpenFile(const QString& title, const QString& filter) {
    const QString path =
        QFileDialog::getOpenFileName(owner_, title, QString(), QtFileFilter(filter));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> QtPrompts::ChooseSaveFile(const QString& title, const QString& filter,
                                                 const QString& defaultSuffix) {
    QFileDialog dialog(owner_, title, QString(), QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    if (parts.size() != 2) {
        return filter;
    }
    return QString("%1 (%2)").arg(parts[0], parts[1]);
}

}  // namespace rcterm
