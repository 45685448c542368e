#pragma once

#include <QMenu>
#include <QMenuBar>

namespace rcterm {

// The main window's menu bar. When Esc closes one of its menus, Qt makes the bar the window's
// focus widget to go on navigating the bar, so the next plain letter opened a menu instead of
// reaching the amplifier (F, F: File, Firmware update); here Esc ends the navigation at once.
class MainMenuBar final : public QMenuBar {
    Q_OBJECT

  public:
    explicit MainMenuBar(QWidget* parent);

    // A menu of the bar whose Esc leaves the bar as well.
    QMenu* AddMenu(const QString& title);

    // Leaves the bar's keyboard navigation: no item highlighted, the keyboard back with the
    // window.
    void LeaveKeyboardMode();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A menu of the main menu bar: Esc closes it and leaves the bar.
class MainMenuBarMenu final : public QMenu {
    Q_OBJECT

  public:
    MainMenuBarMenu(const QString& title, MainMenuBar& bar);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    MainMenuBar& bar_;
};

}  // namespace rcterm
