#pragma once

#include <QObject>
#include <array>
#include <vector>

#include "keys/key_action_list.h"

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace rcterm {

class MainMenuBar;
struct ProgramDescription;

// Categories of the action list, kept as the property "category" of each action.
inline constexpr const char* kFileGroup = "FileGroup";
inline constexpr const char* kViewGroup = "ViewGroup";
inline constexpr const char* kLeftGroup = "LeftGroup";
inline constexpr const char* kRightGroup = "RightGroup";

// The main window's action list: every command of the window is one of these, with its caption,
// shortcut, category and start state. Menus, the keyboard and the keypads execute them.
class MainActions final : public QObject {
    Q_OBJECT

  public:
    MainActions(const ProgramDescription& description, QWidget* window);

    QAction* actOpen;
    QAction* actClose;
    QAction* actConfigureConnection;
    QAction* actReconnect;  // checked: a lost link is connected again by itself
    QAction* actLoadUpdate;
    QAction* actSave;
    // The still image at the window's size on the clipboard; offered whenever actSave is.
    QAction* actCopyImage;
    QAction* actExit;
    QAction* actFreeze;
    QAction* actHome;
    QAction* actPark;
    QAction* actKeypad;                    // checked while the full keypad is chosen
    QAction* actJKeypad;                   // checked while the basic keypad is chosen
    std::array<QAction*, 5> actPreset;     // actPreset1..5
    std::array<QAction*, 5> actDefPreset;  // actDefPreset1..5
    // The eighteen front-panel key actions (actInput .. actOn), in the order of KeyAction, which
    // is also the order in which they are enabled and disabled as one group.
    KeyActionList keyActions;
    QAction* Key(KeyAction key) const { return KeyOf(keyActions, key); }

    // The Help menu's items; they are no commands of the action list.
    QAction* Keyboard1;
    QAction* EventLog1;
    QAction* About1;

    // The main menu and the pop-up menu, built from the actions.
    void BuildMenus(MainMenuBar* menuBar, QMenu* popup);

  private:
    QAction* Make(const char* name, const QString& caption, const char* category,
                  const QKeySequence& shortcut);
    void MakeKeyActions();
    QAction* MirrorPreset(QAction* preset, QActionGroup* radioGroup);

    QWidget* window_;
};

}  // namespace rcterm
