#include "app/main_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "app/main_menu_bar.h"
#include "program/program_description.h"

namespace rcterm {

MainActions::MainActions(const ProgramDescription& description, QWidget* window)
    : QObject(window), window_(window) {
    actOpen = Make("actOpen", "&Connect", kFileGroup, QKeySequence("Ctrl+Q"));
    actClose = Make("actClose", "&Disconnect", kFileGroup, QKeySequence("Ctrl+S"));
    actConfigureConnection =
        Make("actConfigureConnection", QString::fromStdString(description.configureActionCaption),
             kFileGroup, QKeySequence("Ctrl+Z"));
    actReconnect = Make("actReconnect", "Reconnect &automatically", kFileGroup, QKeySequence());
    actReconnect->setCheckable(true);
    actLoadUpdate = Make("actLoadUpdate", "&Firmware update", kFileGroup, QKeySequence("Ctrl+U"));
    actSave = Make("actSave", "&Save STLL IMAGE", kFileGroup, QKeySequence("Ctrl+V"));
    // No shortcut: Ctrl+C is the C- key of the amplifier.
    actCopyImage = Make("actCopyImage", "&Copy still image", kFileGroup, QKeySequence());
    actExit = Make("actExit", "&Exit", kFileGroup, QKeySequence());
    actFreeze = Make("actFreeze", "&Freeze display", kViewGroup, QKeySequence("Ctrl+F"));
    actFreeze->setCheckable(true);
    actHome = Make("actHome", "&Home display && keypad", kViewGroup, QKeySequence("Ctrl+H"));
    actPark = Make("actPark", "&Park keypad near display", kViewGroup, QKeySequence("Ctrl+N"));
    actKeypad = Make("actKeypad", "&Full keypad On/Off", kViewGroup, QKeySequence("Ctrl+K"));
    actKeypad->setCheckable(true);
    actJKeypad = Make("actJKeypad", "&Basic keypad On/Off", kViewGroup, QKeySequence("Ctrl+J"));
    actJKeypad->setCheckable(true);

    // No action group: SelectPreset keeps exactly one preset checked, and the main menu shows
    // check marks, which Qt draws only for actions outside an exclusive group.
    for (int i = 0; i < 5; ++i) {
        const int n = i + 1;
        actPreset[i] =
            Make(qPrintable(QString("actPreset%1").arg(n)), QString("Display Preset &%1").arg(n),
                 kViewGroup, QKeySequence(Qt::Key_F1 + i));
        actPreset[i]->setCheckable(true);
        actDefPreset[i] = Make(qPrintable(QString("actDefPreset%1").arg(n)), QString(), kViewGroup,
                               QKeySequence(Qt::CTRL | (Qt::Key_F1 + i)));
        // What the keyboard help says of an action that shows no caption.
        actDefPreset[i]->setToolTip(QString("Factory size of Display Preset %1").arg(n));
    }

    MakeKeyActions();

    Keyboard1 = new QAction("&Keyboard", this);
    Keyboard1->setObjectName("Keyboard1");
    EventLog1 = new QAction("&Event log", this);
    EventLog1->setObjectName("EventLog1");
    About1 = new QAction("&About...", this);
    About1->setObjectName("About1");

    actClose->setEnabled(false);
    actLoadUpdate->setEnabled(false);
    actSave->setEnabled(false);
    actFreeze->setEnabled(false);
    actCopyImage->setEnabled(false);
    connect(actSave, &QAction::changed, actCopyImage,
            [this] { actCopyImage->setEnabled(actSave->isEnabled()); });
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
        // A held ON key pulses the line once: its repeats are not presses.
        action->setAutoRepeat(spec.key != KeyAction::On);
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

void MainActions::BuildMenus(MainMenuBar* menuBar, QMenu* popup) {
    QMenu* file = menuBar->AddMenu("&File");
    file->addAction(actOpen);
    file->addAction(actClose);
    file->addAction(actConfigureConnection);
    file->addAction(actReconnect);
    file->addSeparator();
    file->addAction(actLoadUpdate);
    file->addSeparator();
    file->addAction(actExit);

    QMenu* view = menuBar->AddMenu("&View");
    for (QMenu* menu : {view, popup}) {
        menu->addAction(actHome);
        menu->addAction(actPark);
        menu->addSeparator();
        menu->addAction(actJKeypad);
        menu->addAction(actKeypad);
        menu->addSeparator();
    }
    auto* radioGroup = new QActionGroup(this);
    for (std::size_t i = 0; i < actPreset.size(); ++i) {
        view->addAction(actPreset[i]);
        // The last preset item of the pop-up shows a check mark, the others radio marks.
        const bool radioMark = i + 1 < actPreset.size();
        popup->addAction(MirrorPreset(actPreset[i], radioMark ? radioGroup : nullptr));
    }
    // The actions themselves, so that shortcut and enabling are the same wherever they show.
    for (QMenu* menu : {view, popup}) {
        menu->addSeparator();
        menu->addAction(actFreeze);
        menu->addAction(actSave);
        menu->addAction(actCopyImage);
    }

    QMenu* help = menuBar->AddMenu("&Help");
    help->addAction(Keyboard1);
    help->addAction(EventLog1);
    help->addAction(About1);
}

// A pop-up item standing in for a preset action: the mark Qt draws depends on the item's group,
// so the pop-up needs items of its own, which follow the action's state and execute it.
QAction* MainActions::MirrorPreset(QAction* preset, QActionGroup* radioGroup) {
    auto* item = new QAction(preset->text(), this);
    item->setObjectName(preset->objectName() + "Item");
    item->setCheckable(true);
    item->setShortcut(preset->shortcut());
    // Only shown beside the caption: the action's own shortcut does the work.
    item->setShortcutContext(Qt::WidgetShortcut);
    if (radioGroup != nullptr) {
        radioGroup->addAction(item);
    }
    const auto follow = [preset, item] {
        item->setText(preset->text());
        item->setEnabled(preset->isEnabled());
        item->setChecked(preset->isChecked());
    };
    follow();
    connect(preset, &QAction::changed, item, follow);
    // Triggering the item toggled its own mark; the action's state decides it again.
    connect(item, &QAction::triggered, preset, [preset, follow] {
        preset->trigger();
        follow();
    });
    return item;
}

}  // namespace rcterm
