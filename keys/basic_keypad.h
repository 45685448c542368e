#pragma once

#include <cstdint>

#include "keys/key_action_list.h"
#include "keys/keypad_window.h"

namespace rcterm {

class KeypadButton;
class KeypadLamp;
class KeypadPanel;

struct ProgramDescription;

// The basic keypad window: the eight keys an operator needs most and four lamp strips. Its
// buttons only execute their key actions; they never hold a modifier.
class TJKeypad final : public KeypadWindow {
    Q_OBJECT

  public:
    TJKeypad(const ProgramDescription& description, const KeyActionList& keys, QWidget* parent);

    // ALARM, TUNE, OP, ON; OP turns red while transmitting (bits 4 and 3).
    void SetLamps(std::uint8_t bits) override;
    void FormKeyDown(int qtKey, Qt::KeyboardModifiers shift) override;
    void FormKeyUp(int qtKey, Qt::KeyboardModifiers shift) override;

    KeypadPanel* const Panel2;
    KeypadPanel* const Panel1;
    KeypadPanel* const Panel3;
    KeypadLamp* const stON;
    KeypadButton* const sb_ON;
    KeypadButton* const SpeedButton1;
    KeypadLamp* const stOP;
    KeypadButton* const sb_Operate;
    KeypadButton* const sb_Power;
    KeypadButton* const sb_Input;
    KeypadButton* const sb_Antenna;
    KeypadLamp* const stTUNE;
    KeypadLamp* const stALARM;
    KeypadButton* const sb_Tune;
    KeypadButton* const sb_Display;

  private:
    KeypadButton* ButtonOfKey(int qtKey) const;
};

}  // namespace rcterm
