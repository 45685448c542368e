#include "app/main_menu_bar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace rcterm {

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent) {
    setObjectName("MainMenu1");
}

QMenu* MainMenuBar::AddMenu(const QString& title) {
    auto* menu = new MainMenuBarMenu(title, *this);
    addMenu(menu);
    return menu;
}

void MainMenuBar::LeaveKeyboardMode() {
    if (QApplication::activePopupWidget() != nullptr) {
        return;  // moved on to the next menu
    }
    if (hasFocus()) {
        clearFocus();  // Qt's focus-out ends the navigation
    } else if (window()->focusWidget() == this) {
        // The window is not active again yet after the menu's window closed, but hands its keys
        // to its focus widget: the bar ends the navigation as if it had lost the focus.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
        focusOutEvent(&focusOut);
        clearFocus();
    }
}

void MainMenuBar::keyPressEvent(QKeyEvent* event) {
    QMenuBar::keyPressEvent(event);
    if (event->matches(QKeySequence::Cancel)) {
        LeaveKeyboardMode();
    }
}

MainMenuBarMenu::MainMenuBarMenu(const QString& title, MainMenuBar& bar)
    : QMenu(title, &bar), bar_(bar) {}

void MainMenuBarMenu::keyPressEvent(QKeyEvent* event) {
    // Qt closes the menu and then hands the keyboard to the bar, highlighting the menu's title.
    QMenu::keyPressEvent(event);
    if (event->matches(QKeySequence::Cancel)) {
        bar_.LeaveKeyboardMode();
    }
}

}  // namespace rcterm
