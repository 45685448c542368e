/*
 * A push button painted from a QAction's caption, with an optional arrow glyph. It mirrors the
 * action's enabled state and tooltip, and a left click triggers the action. Its own pressed state
 * is separate from the mouse-held state. That pressed state can be set only while the group index
 * is 1, which Press and Toggle set first. The mouseReleased signal reports every mouse button let
 * go inside the button.
 */
#include "keys/keypad_button.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "keys/keypad_style.h"

namespace rcterm {

namespace {

// Pixels between the arrow glyph and the caption.
constexpr int kGlyphSpacing = 4;

}  // namespace

KeypadButton::KeypadButton(QAction& action, QWidget* parent)
    : QAbstractButton(parent), action_(action) {
    // Keys go to the keypad window itself, never to one of its buttons.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(KeypadButtonFont());
    // FollowAction runs on every change of the action and once at construction, so the button
    // starts in step with it.
    connect(&action_, &QAction::changed, this, &KeypadButton::FollowAction);
    connect(this, &QAbstractButton::clicked, &action_, &QAction::trigger);
    FollowAction();
}

QString KeypadButton::Caption() const {
    return action_.text();
}

QChar KeypadButton::Accelerator() const {
    const QString caption = Caption();
    // Example: "&Input" gives 'I'; "A&&B" skips the pair and gives a null character; a trailing
    // "&" is never tested, because the loop stops one before the end.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') {
            continue;
        }
        if (caption[i + 1] != u'&') {
            return caption[i + 1].toUpper();
        }
        ++i;  // "&&" is a plain ampersand
    }
    return QChar();
}

void KeypadButton::SetPressed(bool pressed) {
    // A press is ignored outside group 1; an unchanged state neither repaints nor emits; the
    // signal fires only on becoming pressed.
    if (pressed && groupIndex_ != 1) {
        return;
    }
    if (pressed == pressed_) {
        return;
    }
    pressed_ = pressed;
    update();
    if (pressed_) {
        emit pressedInGroup();
    }
}

void KeypadButton::SetGroupIndex(int groupIndex) {
    groupIndex_ = groupIndex;
}

void KeypadButton::Press() {
    SetGroupIndex(1);
    SetPressed(true);
}

void KeypadButton::Release() {
    SetGroupIndex(0);
    SetPressed(false);
}

void KeypadButton::Toggle() {
    SetGroupIndex(1);
    SetPressed(!pressed_);
}

void KeypadButton::SetTextColor(QColor color) {
    textColor_ = color;
    update();
}

void KeypadButton::SetGlyph(ArrowGlyph glyph) {
    glyph_ = glyph;
    update();
}

void KeypadButton::FollowAction() {
    setEnabled(action_.isEnabled());
    setToolTip(action_.toolTip());
    // Every "&" is removed, so "&&" leaves no ampersand in the accessible name.
    setAccessibleName(QString(Caption()).remove(u'&'));
    update();
}

void KeypadButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // Drawn sunken while the mouse holds the button or while it is pressed; only the pressed state
    // adds State_On. The caption then shifts one pixel down and right.
    const bool sunken = isDown() || pressed_;
    option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    if (pressed_) {
        option.state |= QStyle::State_On;
    }
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    DrawCaption(painter, sunken ? rect().translated(1, 1) : rect());
}

void KeypadButton::DrawCaption(QPainter& painter, const QRect& area) const {
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    const QString caption = Caption();
    const int textWidth = fontMetrics().size(Qt::TextShowMnemonic, caption).width();
    const bool hasGlyph = glyph_ != ArrowGlyph::None;
    const int glyphWidth = hasGlyph ? kArrowGlyphSize + kGlyphSpacing : 0;
    // Text and glyph are centred together. For example, with a width of 56, text of 30 and glyph
    // plus gap of 12, left is 7. A left glyph then sits at 7 with the text at 19; a right glyph
    // follows the text at 7 + 30 + 4 = 41.
    const int left = area.left() + (area.width() - textWidth - glyphWidth) / 2;
    const int textLeft = glyph_ == ArrowGlyph::Left ? left + glyphWidth : left;
    const QRect textRect(textLeft, area.top(), textWidth, area.height());

    if (hasGlyph) {
        const int glyphLeft =
            glyph_ == ArrowGlyph::Left ? left : textLeft + textWidth + kGlyphSpacing;
        const int glyphTop = area.top() + (area.height() - kArrowGlyphSize) / 2;
        painter.drawImage(QPoint(glyphLeft, glyphTop), ArrowGlyphImage(glyph_, isEnabled()));
    }
    if (isEnabled()) {
        painter.setPen(textColor_);
        painter.drawText(textRect, kFlags, caption);
        return;
    }
    // Greyed like the platform's disabled captions: a light copy beneath a grey one.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(textRect.translated(1, 1), kFlags, caption);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, kFlags, caption);
}

void KeypadButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Taken, so that the release of this button comes here too.
    event->accept();
}

void KeypadButton::mouseReleaseEvent(QMouseEvent* event) {
    // Emitted only when the release lands inside the button. For the left button it comes before
    // the base class's release handling, which emits clicked.
    if (rect().contains(event->position().toPoint())) {
        emit mouseReleased(event->button());
    }
    if (event->button() == Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

}  // namespace rcterm
