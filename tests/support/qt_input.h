#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

namespace rcterm::test {

// Shows the window and waits until it is exposed (and, if asked, active).
void ShowWindow(QWidget& window, bool activate);

// Key events as the window receives them; text is the typed character, if any.
void KeyDown(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString(), bool autoRepeat = false);
void KeyUp(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = QString(), bool autoRepeat = false);
void TypeKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text);

// Mouse input through the window system's way in, so Qt picks the control under the pointer as
// it does for real input.
void ClickAt(QWidget& control, Qt::MouseButton button);
void MoveOnto(QWidget& control, QPoint local = QPoint(5, 5));
// One wheel event over the control; a positive delta turns away from the user.
void TurnWheel(QWidget& control, int angleDelta);

}  // namespace rcterm::test
