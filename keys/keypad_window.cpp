#include "keys/keypad_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "keys/keypad_button.h"
#include "keys/keypad_style.h"

namespace rcterm {

namespace {

// The character a key stroke types; with Alt some platforms give no text, so the key itself
// stands for its character then.
QChar TypedCharacter(const QKeyEvent& event) {
    const QString text = event.text();
    if (!text.isEmpty() && text[0].isPrint()) {
        return text[0];
    }
    if (event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde) {
        return QChar(event.key());
    }
    return QChar();
}

}  // namespace

KeypadWindow::KeypadWindow(const std::string& caption, QSize clientSize, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QString::fromStdString(caption));
    setFixedSize(clientSize);
    setFont(KeypadFormFont());
    UseButtonFace(*this);
}

void KeypadWindow::Place(int top, int left, bool visible) {
    move(left, top);
    setVisible(visible);
}

void KeypadWindow::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event->key(), event->modifiers());
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        ClickAccelerator(TypedCharacter(*event), event->isAutoRepeat());
    }
    event->accept();
}

void KeypadWindow::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat comes as release and press pairs; the key is let go only once.
    if (!event->isAutoRepeat()) {
        FormKeyUp(event->key(), event->modifiers());
    }
    event->accept();
}

void KeypadWindow::closeEvent(QCloseEvent* event) {
    emit closeBoxPressed();
    event->accept();
}

void KeypadWindow::ClickAccelerator(QChar typed, bool autoRepeat) {
    if (typed.isNull()) {
        return;
    }
    const QChar wanted = typed.toUpper();
    for (KeypadButton* button : findChildren<KeypadButton*>()) {
        if (button->isEnabled() && button->Accelerator() == wanted) {
            // A held key repeats only the keys whose action repeats (not ON).
            if (!autoRepeat || button->Action().autoRepeat()) {
                button->click();
            }
            return;
        }
    }
}

}  // namespace rcterm
