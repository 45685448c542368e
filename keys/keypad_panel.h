#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

class QAction;

namespace rcterm {

class KeypadButton;

// A bevelled panel of a keypad window. Its buttons in group 1 form one exclusive group: when one
// of them becomes pressed, every other pressed button of the panel is set unpressed.
class KeypadPanel final : public QWidget {
    Q_OBJECT

  public:
    KeypadPanel(const char* name, const QRect& bounds, QWidget* parent);

    KeypadButton* AddButton(const char* name, QAction& action, const QRect& bounds);
    const std::vector<KeypadButton*>& Buttons() const { return buttons_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void KeepExclusive(KeypadButton* pressed);

    std::vector<KeypadButton*> buttons_;
};

}  // namespace rcterm
