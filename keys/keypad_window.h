#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

namespace rcterm {

// What the two floating keypad windows share: a fixed-size tool window with the button-face
// background, placement from the settings, key events handed to its key handlers, typed
// characters clicking the button of their accelerator, and the close box reported to the main
// window.
class KeypadWindow : public QWidget {
    Q_OBJECT

  public:
    // Top and left of the frame, from the stored position; shown only if visible.
    void Place(int top, int left, bool visible);

    // bits has a set bit for each lit lamp: the complement of the status byte.
    virtual void SetLamps(std::uint8_t bits) = 0;
    // qtKey is the key of the event (Qt::Key_A is the letter A); only Ctrl of shift counts.
    virtual void FormKeyDown(int qtKey, Qt::KeyboardModifiers shift) = 0;
    virtual void FormKeyUp(int qtKey, Qt::KeyboardModifiers shift) = 0;

  signals:
    // The title bar's close box, while the window is still visible; the window hides after.
    void closeBoxPressed();

  protected:
    KeypadWindow(const std::string& caption, QSize clientSize, QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ClickAccelerator(QChar typed, bool autoRepeat);
};

}  // namespace rcterm
