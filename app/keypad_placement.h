#pragma once

class QAction;
class QWidget;

namespace rcterm {

class MainActions;
struct ProgramDescription;

// Where the floating windows go: the home position, parking them below the main window, and
// switching between the two keypad windows so that both share one place on the screen.
class KeypadPlacement final {
  public:
    KeypadPlacement(const ProgramDescription& description, MainActions& actions,
                    QWidget& mainWindow, QWidget& keyForm, QWidget& jKeypad, QWidget& waitForm);

    // Main window to the top left corner of the screen, then park.
    void actHomeExecute();
    // Both keypads right below the main window's outer frame, left edges aligned; the wait
    // window over the display. The main window does not move.
    void actParkExecute();
    // Shows or hides a keypad window; the one shown takes the other's place and hides it.
    void actKeypadExecute();
    void actJKeypadExecute();
    // The keypad windows' close boxes, run while the window is still visible.
    void KeyFormCloseBox();
    void JKeypadCloseBox();

    // K in the main window: the visible keypad to the front, the full one first.
    void BringVisibleKeypadToFront();

  private:
    void Switch(QWidget& window, QAction* action, QWidget& other, QAction* otherAction);
    void CloseBox(QWidget& window, QAction* action, QWidget& other, QAction* otherAction);

    const ProgramDescription& description_;
    MainActions& actions_;
    QWidget& mainWindow_;
    QWidget& keyForm_;
    QWidget& jKeypad_;
    QWidget& waitForm_;
};

}  // namespace rcterm
