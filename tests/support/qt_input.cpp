/*
 * Drives test widgets with made-up input. Key events are built here and sent straight to a widget.
 * Clicks and moves go through the top-level window's handle in window coordinates, so Qt picks the
 * target itself. The mouse helpers rely on that window handle, which Qt creates when the window is
 * shown.
 */
#include "support/qt_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace rcterm::test {

namespace {

void SendKey(QWidget& window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text, bool autoRepeat) {
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    // sendEvent delivers the event synchronously to this widget, so the key has been handled
    // before the helper returns.
    QApplication::sendEvent(&window, &event);
}

QPoint InWindow(QWidget& control, QPoint local) {
    return control.mapTo(control.window(), local);
}

}  // namespace

void ShowWindow(QWidget& window, bool activate) {
    window.show();
    // A failed ASSERT here returns only from this helper; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (activate) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
}

void KeyDown(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text,
             bool autoRepeat) {
    SendKey(window, QEvent::KeyPress, key, modifiers, text, autoRepeat);
}

void KeyUp(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text,
           bool autoRepeat) {
    SendKey(window, QEvent::KeyRelease, key, modifiers, text, autoRepeat);
}

void TypeKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    KeyDown(window, key, modifiers, text);
    KeyUp(window, key, modifiers, text);
}

void ClickAt(QWidget& control, Qt::MouseButton button) {
    // The click lands on the control's centre: a 100 by 20 control gets local (49, 9), which is
    // then mapped into window coordinates.
    QTest::mouseClick(control.window()->windowHandle(), button, Qt::NoModifier,
                      InWindow(control, control.rect().center()));
}

void MoveOnto(QWidget& control, QPoint local) {
    QTest::mouseMove(control.window()->windowHandle(), InWindow(control, local));
}

void TurnWheel(QWidget& control, int angleDelta) {
    const QPointF pos = control.rect().center();
    // This carries no pixel delta, only a vertical angle delta, so 120 is one usual notch. It goes
    // straight to the control, not through the window system.
    QWheelEvent event(pos, control.mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &event);
}

}  // namespace rcterm::test
