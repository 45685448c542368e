#pragma once

#include <QFont>
#include <QRgb>

class QWidget;

namespace rcterm {

// The lamp colours of both keypad windows.
inline constexpr QRgb kLampRed = qRgb(255, 0, 0);
inline constexpr QRgb kLampMaroon = qRgb(128, 0, 0);
inline constexpr QRgb kLampYellow = qRgb(255, 255, 0);
inline constexpr QRgb kLampOlive = qRgb(128, 128, 0);
inline constexpr QRgb kLampLime = qRgb(0, 255, 0);
inline constexpr QRgb kLampGreen = qRgb(0, 128, 0);
inline constexpr QRgb kCaptionLit = qRgb(0, 0, 0);
inline constexpr QRgb kCaptionDark = qRgb(192, 192, 192);

// Text colours of the keypad buttons.
inline constexpr QRgb kTextBlack = qRgb(0, 0, 0);
inline constexpr QRgb kTextGreen = qRgb(0, 128, 0);
inline constexpr QRgb kTextRed = qRgb(255, 0, 0);

// "MS Sans Serif" 8 pt: the keypad windows and their lamps.
QFont KeypadFormFont();
// "Arial" 8 pt: the keypad buttons.
QFont KeypadButtonFont();

// Fills the widget with the button-face colour, as the keypad windows and panels are.
void UseButtonFace(QWidget& widget);

}  // namespace rcterm
