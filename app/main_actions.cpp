#include "app/main_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/program_description.h"

namespace rcterm {

MainActions::MainActions(const ProgramDescription& description, QWidget* window)
    : QObject(window), window_(window) {
    actOpen = Make("actOpen", "&Connect", kFileGroup, QKeySequence("Ctrl+Q"));
    actClose = Make("actClose", "&Disconnect", kFileGroup, QKeySequence("Ctrl+S"));
    actConfigureConnection =
        Make("actConfigureConnection", QString::fromStdString(description.configureActionCaption),
             kFileGroup, QKeySequence("Ctrl+Z"));
    actLoadUpdate = Make("actLoadUpdate", "&Firmware update", kFileGroup, QKeySequence("Ctrl+U"));
    actSave = Make("actSave", "&Save STLL IMAGE", kFileGroup, QKeySequence("Ctrl+V"));
    actExit = Make("actExit", "&Exit", kFileGroup, QKeySequence());
    actFreeze = Make("actFreeze", "&Freeze display", kViewGroup, QKeySequence("Ctrl+F"));
    actFreeze->setCheckable(true);

    auto* presetGroup = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        const int n = i + 1;
        actPreset[i] =
            Make(qPrintable(QString("actPreset%1").arg(n)), QString("Display Preset &%1").arg(n),
                 kViewGroup, QKeySequence(Qt::Key_F1 + i));
        actPreset[i]->setCheckable(true);
        presetGroup->addAction(actPreset[i]);
        actDefPreset[i] = Make(qPrintable(QString("actDefPreset%1").arg(n)), QString(), kViewGroup,
                               QKeySequence(Qt::CTRL | (Qt::Key_F1 + i)));
    }

    actClose->setEnabled(false);
    actLoadUpdate->setEnabled(false);
    actSave->setEnabled(false);
    actFreeze->setEnabled(false);
}

QAction* MainActions::Make(const char* name, const QString& caption, const char* category,
                           const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setProperty("category", category);
    action->setShortcut(shortcut);
    // Shortcuts work anywhere in the main window, also without a menu entry.
    action->setShortcutContext(Qt::WindowShortcut);
    window_->addAction(action);
    return action;
}

void MainActions::BuildMenus(QMenuBar* menuBar, QMenu* popup) {
    QMenu* file = menuBar->addMenu("&File");
    file->addAction(actOpen);
    file->addAction(actClose);
    file->addAction(actConfigureConnection);
    file->addSeparator();
    file->addAction(actExit);

    QMenu* view = menuBar->addMenu("&View");
    for (QAction* preset : actPreset) {
        view->addAction(preset);
        popup->addAction(preset);
    }
}

}  // namespace rcterm
