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

    MakeKeyActions();

    actClose->setEnabled(false);
    actLoadUpdate->setEnabled(false);
    actSave->setEnabled(false);
    actFreeze->setEnabled(false);
}

void MainActions::MakeKeyActions() {
    struct KeySpec {
        KeyAction key;
        const char* name;
        const char* caption;
        const char* hint;
        const char* category;
    };
    // The blanks place the text beside the arrow glyph of the keypad buttons.
    static constexpr KeySpec kKeys[] = {
        {KeyAction::Input, "actInput", "&INPUT", "Alt+I", kLeftGroup},
        {KeyAction::Ant, "actAnt", "&ANT", "Alt+A", kLeftGroup},
        {KeyAction::LMinus, "actLMinus", "L      ", "Ctrl+L", kLeftGroup},
        {KeyAction::LPlus, "actLPlus", "      &L", "Alt+L", kLeftGroup},
        {KeyAction::BandMinus, "actBandMinus", "BAND", "Ctrl+B", kLeftGroup},
        {KeyAction::BandPlus, "actBandPlus", "&BAND", "Alt+B", kLeftGroup},
        {KeyAction::CMinus, "actCMinus", "C      ", "Ctrl+C", kLeftGroup},
        {KeyAction::CPlus, "actCPlus", "      &C", "Alt+C", kLeftGroup},
        {KeyAction::Tune, "actTune", "T&UNE", "Alt+U", kLeftGroup},
        {KeyAction::Set, "actSet", "&SET", "Alt+S", kRightGroup},
        {KeyAction::LeftArrow, "actLeftArrow", "&-    ", "Alt+-", kRightGroup},
        {KeyAction::RightArrow, "actRightArrow", "    &+", "Alt++", kRightGroup},
        {KeyAction::Display, "actDisplay", "&DISPLAY", "Alt+D", kRightGroup},
        {KeyAction::Power, "actPower", "&POWER", "Alt+P", kRightGroup},
        {KeyAction::Operate, "actOperate", "&OPERATE", "Alt+O", kRightGroup},
        {KeyAction::CAT, "actCAT", "CA&T", "Alt+T", kRightGroup},
        {KeyAction::Off, "actOff", "O&FF", "Alt+F", kRightGroup},
        {KeyAction::On, "actOn", "O&N", "Alt+N", kRightGroup},
    };
    for (const KeySpec& spec : kKeys) {
        QAction* action = Make(spec.name, spec.caption, spec.category, QKeySequence());
        action->setToolTip(spec.hint);
        action->setEnabled(false);
        keyActions[static_cast<std::size_t>(spec.key)] = action;
    }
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
