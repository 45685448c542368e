#pragma once

#include <QAbstractButton>
#include <QColor>

#include "keys/arrow_glyph.h"

class QAction;

namespace rcterm {

// A keypad button: shows and executes one key action, never takes the focus, and can stay
// pressed. A mouse click only executes the action; the pressed state is set by the keypad's key
// handlers and by the modifier buttons' mouse handling, through Press, Release and Toggle.
class KeypadButton final : public QAbstractButton {
    Q_OBJECT

  public:
    KeypadButton(QAction& action, QWidget* parent);

    QAction& Action() const { return action_; }
    // The caption of the action, "&" marking the underlined accelerator letter.
    QString Caption() const;
    // The accelerator letter in upper case, or a null character when the caption has none.
    QChar Accelerator() const;

    // The pressed state may be set only while the group number is 1; clearing it always works.
    // The panel keeps its group-1 buttons exclusive (pressedInGroup).
    bool IsPressed() const { return pressed_; }
    int GroupIndex() const { return groupIndex_; }
    void SetPressed(bool pressed);
    void SetGroupIndex(int groupIndex);

    // Group 1, then pressed.
    void Press();
    // Group 0, then unpressed: the button leaves its group.
    void Release();
    // Group 1, then the pressed state flipped.
    void Toggle();

    void SetTextColor(QColor color);
    void SetGlyph(ArrowGlyph glyph);
    ArrowGlyph Glyph() const { return glyph_; }
    QColor TextColor() const { return textColor_; }

  signals:
    // Any mouse button let go over the button; a left release clicks only after this.
    void mouseReleased(Qt::MouseButton button);
    // The button became pressed while in group 1.
    void pressedInGroup();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void FollowAction();
    void DrawCaption(QPainter& painter, const QRect& area) const;

    QAction& action_;
    bool pressed_ = false;
    int groupIndex_ = 0;
    QColor textColor_ = Qt::black;
    ArrowGlyph glyph_ = ArrowGlyph::None;
};

}  // namespace rcterm
