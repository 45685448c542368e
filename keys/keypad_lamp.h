#pragma once

#include <QColor>
#include <QLabel>
#include <QRect>

namespace rcterm {

// An indicator lamp of a keypad window: a bordered strip, with or without a centred caption,
// whose background is its lit or dark colour. Lit captions are black, dark ones silver.
class KeypadLamp final : public QLabel {
    Q_OBJECT

  public:
    KeypadLamp(const char* name, const QString& caption, const QRect& bounds, QRgb lit, QRgb dark,
               QWidget* parent);

    void SetLit(bool lit);
    // Any colour, for lamps that show a third state.
    void Show(QRgb background, bool lit);

    QColor Color() const;
    QColor CaptionColor() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRgb lit_;
    QRgb dark_;
};

}  // namespace rcterm
