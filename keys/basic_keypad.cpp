/*
 * Builds the keypad window as three stacked panels, each holding lamps and buttons bound to key
 * actions from the given list. The constructor creates every lamp and button with its panel as
 * parent and dereferences each KeyOf result, so the list must contain every action used here.
 * SetLamps maps the amplifier's status bits onto the four lamps. ButtonOfKey maps keyboard keys to
 * buttons, and FormKeyDown and FormKeyUp use that mapping to show presses.
 */
#include "keys/basic_keypad.h"

#include "keys/key_action_list.h"
#include "keys/keypad_button.h"
#include "keys/keypad_lamp.h"
#include "keys/keypad_panel.h"
#include "keys/keypad_style.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

// The panels end at 50, 119 and 164, inside the client height of 169.
constexpr QSize kClientSize(143, 169);

// The left column spans x 3 to 64, and the right column starts there.
QRect LeftButton(int top) {
    return QRect(3, top, 61, 22);
}

// The right column ends at x 126, the same right edge as the full-width lamps (4 + 122).
QRect RightButton(int top) {
    return QRect(64, top, 62, 22);
}

QRect ToRect(const ControlBounds& bounds) {
    return QRect(bounds.left, bounds.top, bounds.width, bounds.height);
}

}  // namespace

// Each lamp and button takes its panel as parent, so Panel2, Panel1 and Panel3 must already exist
// when they are built.
TJKeypad::TJKeypad(const ProgramDescription& description, const KeyActionList& keys,
                   QWidget* parent)
    : KeypadWindow(description.jkeypadCaption, kClientSize, parent),
      Panel2(new KeypadPanel("Panel2", QRect(7, 7, 130, 43), this)),
      Panel1(new KeypadPanel("Panel1", QRect(7, 53, 130, 66), this)),
      Panel3(new KeypadPanel("Panel3", QRect(7, 121, 130, 43), this)),
      stON(new KeypadLamp("stON", QString(), QRect(4, 4, 122, 10), kLampLime, kLampGreen, Panel2)),
      sb_ON(Panel2->AddButton("sb_ON", *KeyOf(keys, KeyAction::On), LeftButton(15))),
      SpeedButton1(
          Panel2->AddButton("SpeedButton1", *KeyOf(keys, KeyAction::Off), RightButton(15))),
      stOP(
          new KeypadLamp("stOP", QString(), QRect(4, 4, 122, 10), kLampYellow, kLampOlive, Panel1)),
      sb_Operate(Panel1->AddButton("sb_Operate", *KeyOf(keys, KeyAction::Operate), LeftButton(15))),
      sb_Power(Panel1->AddButton("sb_Power", *KeyOf(keys, KeyAction::Power), RightButton(15))),
      sb_Input(Panel1->AddButton("sb_Input", *KeyOf(keys, KeyAction::Input), LeftButton(38))),
      sb_Antenna(Panel1->AddButton("sb_Antenna", *KeyOf(keys, KeyAction::Ant), RightButton(38))),
      stTUNE(new KeypadLamp("stTUNE", QString(), ToRect(description.jkeypadTuneLamp), kLampYellow,
                            kLampOlive, Panel3)),
      stALARM(new KeypadLamp("stALARM", QString(), QRect(64, 4, 62, 10), kLampRed, kLampMaroon,
                             Panel3)),
      sb_Tune(Panel3->AddButton("sb_Tune", *KeyOf(keys, KeyAction::Tune), LeftButton(15))),
      sb_Display(
          Panel3->AddButton("sb_Display", *KeyOf(keys, KeyAction::Display), RightButton(15))) {
    setObjectName(QStringLiteral("JKeypad"));
    sb_ON->SetTextColor(QColor::fromRgb(kTextGreen));
    SpeedButton1->SetTextColor(QColor::fromRgb(kTextRed));
}

// Bit 0x80 drives ALARM, 0x40 TUNE, 0x10 OP and 0x01 ON.
void TJKeypad::SetLamps(std::uint8_t bits) {
    stALARM->SetLit((bits & 0x80) != 0);
    stTUNE->SetLit((bits & 0x40) != 0);
    // Transmitting turns the OP lamp red; set once, so that it does not change twice a poll.
    if ((bits & 0x18) == 0x18) {
        stOP->Show(kLampRed, true);
    } else {
        stOP->SetLit((bits & 0x10) != 0);
    }
    stON->SetLit((bits & 0x01) != 0);
}

// The Off button has no key here, so only the seven listed buttons answer the keyboard.
KeypadButton* TJKeypad::ButtonOfKey(int qtKey) const {
    switch (qtKey) {
        case Qt::Key_A:
            return sb_Antenna;
        case Qt::Key_D:
            return sb_Display;
        case Qt::Key_I:
            return sb_Input;
        case Qt::Key_N:
            return sb_ON;
        case Qt::Key_O:
            return sb_Operate;
        case Qt::Key_P:
            return sb_Power;
        case Qt::Key_U:
            return sb_Tune;
        default:
            return nullptr;
    }
}

void TJKeypad::FormKeyDown(int qtKey, Qt::KeyboardModifiers shift) {
    KeypadButton* button = ButtonOfKey(qtKey);
    // With Ctrl only TUNE still shows pressed.
    if (button != nullptr && (!shift.testFlag(Qt::ControlModifier) || button == sb_Tune)) {
        button->Press();
    }
}

// The release ignores modifiers, so a button pressed without Ctrl is still released if Ctrl is
// held when the key comes up.
void TJKeypad::FormKeyUp(int qtKey, Qt::KeyboardModifiers) {
    if (KeypadButton* button = ButtonOfKey(qtKey)) {
        button->Release();
    }
}

}  // namespace rcterm
