#pragma once

#include <QObject>
#include <array>
#include <cstdint>

#include "keys/key_action_list.h"
#include "keys/keypad_window.h"
#include "keys/modifier_keys.h"

class QWheelEvent;

namespace rcterm {

class KeypadButton;
class KeypadLamp;
class KeypadPanel;

struct ProgramDescription;

// The full keypad window: the eighteen front-panel keys and six lamps. The pressed state of its
// DISPLAY, OPERATE, POWER and CAT buttons is the held modifier of the key commands; the keys of
// the PC keyboard show as pressed buttons, and the mouse wheel steps BAND, L, C and -/+.
class TKeyForm final : public KeypadWindow, public ModifierKeys {
    Q_OBJECT

  public:
    TKeyForm(const ProgramDescription& description, const KeyActionList& keys, QWidget* parent);

    // Lamps in the order AL, TUNE, SET, OP, TX, ON; TX needs both bit 4 and bit 3.
    void SetLamps(std::uint8_t bits) override;
    void FormKeyDown(int qtKey, Qt::KeyboardModifiers shift) override;
    void FormKeyUp(int qtKey, Qt::KeyboardModifiers shift) override;

    Modifier Held() const override;
    void Release(Modifier modifier) override;

    // A mouse button let go over a modifier button: right toggles its latch without a click,
    // left and middle release it (a left release then clicks).
    void sb_PowerMouseUp(Qt::MouseButton button);
    void sb_CATMouseUp(Qt::MouseButton button);
    void sb_DisplayMouseUp(Qt::MouseButton button);
    void sb_OperateMouseUp(Qt::MouseButton button);

    // The window, a panel or a stepping button: the reporter the pointer last moved over.
    void FormMouseMove(QObject* sender);
    QObject* HoverButton() const { return hoverButton_; }
    // The wheel turned towards the user, and away from the user.
    void FormMouseWheelDown();
    void FormMouseWheelUp();

    KeypadPanel* const pnlLeft;
    KeypadPanel* const pnlRight;
    KeypadButton* const sb_Input;
    KeypadButton* const sb_Antenna;
    KeypadButton* const sb_LMinus;
    KeypadButton* const sb_LPlus;
    KeypadButton* const sb_BandMinus;
    KeypadButton* const sb_BandPlus;
    KeypadButton* const sb_CMinus;
    KeypadButton* const sb_CPlus;
    KeypadButton* const sb_Tune;
    KeypadButton* const sb_Display;
    KeypadButton* const sb_Left;
    KeypadButton* const sb_Right;
    KeypadButton* const sb_ON;
    KeypadButton* const sb_Power;
    KeypadButton* const sb_CAT;
    KeypadButton* const sb_Set;
    KeypadButton* const sb_OFF;
    KeypadButton* const sb_Operate;
    KeypadLamp* const stALARM;
    KeypadLamp* const stTUNE;
    KeypadLamp* const stSET;
    KeypadLamp* const stON;
    KeypadLamp* const stOP;
    KeypadLamp* const stTX;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The buttons that step one setting down and up, for the wheel.
    struct StepPair {
        KeypadButton* minus;
        KeypadButton* plus;
    };

    void StyleButtons();
    void WatchPointer();
    void ModifierMouseUp(KeypadButton& button, Qt::MouseButton mouseButton);
    const StepPair* SteppingPairOfKey(int qtKey) const;
    void StepKeyDown(bool ctrl, KeypadButton& minus, KeypadButton& plus);
    KeypadButton* ModifierButton(Modifier modifier) const;
    QObject* ReporterAt(QPoint pos);
    void FormMouseWheel(const QWheelEvent& event);
    const StepPair* HoveredPair() const;

    std::array<StepPair, 4> stepPairs_;
    KeyActionList keys_;
    QObject* hoverButton_ = nullptr;
};

}  // namespace rcterm
