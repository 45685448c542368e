/*
 * Builds the full keypad from two panels of buttons and lamps, then turns PC key presses into
 * pressed and released buttons and mouse-wheel turns into steps of the hovered setting. The
 * pressed state of the DISPLAY, POWER, CAT and OPERATE buttons doubles as the held modifier that
 * Held and Release report through ModifierKeys. Pointer moves from every child reach eventFilter,
 * which records the last stepping button, panel or bare window under the pointer in hoverButton_.
 * The wheel handlers then read that field to pick the pair to step. WatchPointer must run after
 * every child exists, since it only reaches the widgets present when it is called.
 */
#include "keys/full_keypad.h"

#include <QAction>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "keys/key_action_list.h"
#include "keys/keypad_button.h"
#include "keys/keypad_lamp.h"
#include "keys/keypad_panel.h"
#include "keys/keypad_style.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

// Client area handed to KeypadWindow; the right panel ends at 260 + 242 = 502, inside the 508
// width.
constexpr QSize kClientSize(508, 152);

// Every button is 56 by 22; columns at 9, 65, 121 and 177 are 56 apart, so buttons in a row touch,
// and 177 + 56 = 233 fits the 242-wide panels.
QRect ButtonAt(int left, int top) {
    return QRect(left, top, 56, 22);
}

// The plus key of the main block arrives as "=" without Shift, the minus key as "_" with it.
int SameKeyAs(int qtKey) {
    // Applied on both key down and key up, so "=" and "+" press and release the same button
    // sb_Right, and "_" and "-" the same sb_Left.
    switch (qtKey) {
        case Qt::Key_Equal:
            return Qt::Key_Plus;
        case Qt::Key_Underscore:
            return Qt::Key_Minus;
        default:
            return qtKey;
    }
}

}  // namespace

// Members are initialised in header order: the panels before the buttons that dereference them,
// and the buttons before stepPairs_ that copies their pointers. Every entry of keys is
// dereferenced, so none may be null. Button and lamp rectangles are relative to their panel. keys_
// keeps a copy of the pointer list for SteppingPairOfKey.
TKeyForm::TKeyForm(const ProgramDescription& description, const KeyActionList& keys,
                   QWidget* parent)
    : KeypadWindow(description.keypadCaption, kClientSize, parent),
      pnlLeft(new KeypadPanel("pnlLeft", QRect(7, 11, 242, 132), this)),
      pnlRight(new KeypadPanel("pnlRight", QRect(260, 11, 242, 132), this)),
      sb_Input(pnlLeft->AddButton("sb_Input", *KeyOf(keys, KeyAction::Input), ButtonAt(9, 16))),
      sb_Antenna(pnlLeft->AddButton("sb_Antenna", *KeyOf(keys, KeyAction::Ant), ButtonAt(65, 16))),
      sb_LMinus(
          pnlLeft->AddButton("sb_LMinus", *KeyOf(keys, KeyAction::LMinus), ButtonAt(121, 16))),
      sb_LPlus(pnlLeft->AddButton("sb_LPlus", *KeyOf(keys, KeyAction::LPlus), ButtonAt(177, 16))),
      sb_BandMinus(
          pnlLeft->AddButton("sb_BandMinus", *KeyOf(keys, KeyAction::BandMinus), ButtonAt(9, 57))),
      sb_BandPlus(
          pnlLeft->AddButton("sb_BandPlus", *KeyOf(keys, KeyAction::BandPlus), ButtonAt(65, 57))),
      sb_CMinus(
          pnlLeft->AddButton("sb_CMinus", *KeyOf(keys, KeyAction::CMinus), ButtonAt(121, 57))),
      sb_CPlus(pnlLeft->AddButton("sb_CPlus", *KeyOf(keys, KeyAction::CPlus), ButtonAt(177, 57))),
      sb_Tune(pnlLeft->AddButton("sb_Tune", *KeyOf(keys, KeyAction::Tune), ButtonAt(149, 97))),
      sb_Display(
          pnlRight->AddButton("sb_Display", *KeyOf(keys, KeyAction::Display), ButtonAt(9, 16))),
      sb_Left(pnlRight->AddButton("sb_Left", *KeyOf(keys, KeyAction::LeftArrow), ButtonAt(65, 16))),
      sb_Right(
          pnlRight->AddButton("sb_Right", *KeyOf(keys, KeyAction::RightArrow), ButtonAt(121, 16))),
      sb_ON(pnlRight->AddButton("sb_ON", *KeyOf(keys, KeyAction::On), ButtonAt(177, 16))),
      sb_Power(pnlRight->AddButton("sb_Power", *KeyOf(keys, KeyAction::Power), ButtonAt(9, 57))),
      sb_CAT(pnlRight->AddButton("sb_CAT", *KeyOf(keys, KeyAction::CAT), ButtonAt(65, 57))),
      sb_Set(pnlRight->AddButton("sb_Set", *KeyOf(keys, KeyAction::Set), ButtonAt(121, 57))),
      sb_OFF(pnlRight->AddButton("sb_OFF", *KeyOf(keys, KeyAction::Off), ButtonAt(177, 57))),
      sb_Operate(
          pnlRight->AddButton("sb_Operate", *KeyOf(keys, KeyAction::Operate), ButtonAt(37, 97))),
      stALARM(new KeypadLamp("stALARM", QStringLiteral("AL"), QRect(15, 100, 40, 16), kLampRed,
                             kLampMaroon, pnlLeft)),
      stTUNE(new KeypadLamp("stTUNE", QStringLiteral("TUNE"), QRect(57, 100, 40, 16), kLampYellow,
                            kLampOlive, pnlLeft)),
      stSET(new KeypadLamp("stSET", QStringLiteral("SET"), QRect(99, 100, 40, 16), kLampLime,
                           kLampGreen, pnlLeft)),
      stON(new KeypadLamp("stON", QStringLiteral("ON"), QRect(103, 100, 40, 15), kLampLime,
                          kLampGreen, pnlRight)),
      stOP(new KeypadLamp("stOP", QStringLiteral("OP"), QRect(145, 100, 40, 15), kLampYellow,
                          kLampOlive, pnlRight)),
      stTX(new KeypadLamp("stTX", QStringLiteral("TX"), QRect(187, 100, 40, 15), kLampRed,
                          kLampMaroon, pnlRight)),
      stepPairs_{{{sb_BandMinus, sb_BandPlus},
                  {sb_LMinus, sb_LPlus},
                  {sb_CMinus, sb_CPlus},
                  {sb_Left, sb_Right}}},
      keys_(keys) {
    setObjectName(QStringLiteral("KeyForm"));
    StyleButtons();
    // Runs last, after every panel, button and lamp has been created, so that all of them are
    // watched.
    WatchPointer();

    // Only the four modifier buttons get the extra mouse handling; the rest react to left clicks
    // alone.
    connect(sb_Power, &KeypadButton::mouseReleased, this, &TKeyForm::sb_PowerMouseUp);
    connect(sb_CAT, &KeypadButton::mouseReleased, this, &TKeyForm::sb_CATMouseUp);
    connect(sb_Display, &KeypadButton::mouseReleased, this, &TKeyForm::sb_DisplayMouseUp);
    connect(sb_Operate, &KeypadButton::mouseReleased, this, &TKeyForm::sb_OperateMouseUp);
}

void TKeyForm::StyleButtons() {
    // Minus buttons get the left arrow and plus buttons the right one, matching the minus and plus
    // sides of stepPairs_.
    for (KeypadButton* button : {sb_LMinus, sb_BandMinus, sb_CMinus, sb_Left}) {
        button->SetGlyph(ArrowGlyph::Left);
    }
    for (KeypadButton* button : {sb_LPlus, sb_BandPlus, sb_CPlus, sb_Right}) {
        button->SetGlyph(ArrowGlyph::Right);
    }
    sb_ON->SetTextColor(QColor::fromRgb(kTextGreen));
    sb_OFF->SetTextColor(QColor::fromRgb(kTextRed));
}

// Every control reports pointer moves and wheel turns here; which control counts as hovered is
// decided by what lies under the pointer, so lamps and plain buttons leave it unchanged.
void TKeyForm::WatchPointer() {
    setMouseTracking(true);
    installEventFilter(this);
    // findChildren searches recursively, so the buttons and lamps inside the panels are watched as
    // well as the panels.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

// Example: 0x19 lights OP, TX and ON; 0x11 lights OP and ON but not TX; 0x08 alone lights nothing.
// Bits 1 and 2 are not shown.
void TKeyForm::SetLamps(std::uint8_t bits) {
    stALARM->SetLit((bits & 0x80) != 0);
    stTUNE->SetLit((bits & 0x40) != 0);
    stSET->SetLit((bits & 0x20) != 0);
    stOP->SetLit((bits & 0x10) != 0);
    stTX->SetLit((bits & 0x18) == 0x18);
    stON->SetLit((bits & 0x01) != 0);
}

void TKeyForm::FormKeyDown(int qtKey, Qt::KeyboardModifiers shift) {
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    // Stepping letters are tried before SameKeyAs, so B, L and C never reach the switch.
    if (const StepPair* pair = SteppingPairOfKey(qtKey)) {
        StepKeyDown(ctrl, *pair->minus, *pair->plus);
        return;
    }
    KeypadButton* plain = nullptr;
    switch (SameKeyAs(qtKey)) {
        case Qt::Key_I:
            plain = sb_Input;
            break;
        case Qt::Key_A:
            plain = sb_Antenna;
            break;
        case Qt::Key_U:
            // TUNE and SET are pressed even with Ctrl held, unlike the keys that fall through to
            // the check below.
            sb_Tune->Press();
            return;
        case Qt::Key_S:
            sb_Set->Press();
            return;
        case Qt::Key_D:
            plain = sb_Display;
            break;
        case Qt::Key_P:
            plain = sb_Power;
            break;
        case Qt::Key_O:
            plain = sb_Operate;
            break;
        case Qt::Key_T:
            plain = sb_CAT;
            break;
        case Qt::Key_N:
            plain = sb_ON;
            break;
        case Qt::Key_Plus:
            plain = sb_Right;
            break;
        case Qt::Key_Minus:
            plain = sb_Left;
            break;
        default:
            return;
    }
    // plain cannot be null here, because the default case returns. With Ctrl held these keys press
    // nothing; for D, P, O and T that lets the key-up Toggle latch the modifier.
    if (!ctrl) {
        plain->Press();
    }
}

void TKeyForm::FormKeyUp(int qtKey, Qt::KeyboardModifiers shift) {
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    // The button released depends on Ctrl at the moment of release, not at the moment of the
    // press.
    if (const StepPair* pair = SteppingPairOfKey(qtKey)) {
        (ctrl ? pair->minus : pair->plus)->Release();
        return;
    }
    KeypadButton* modifier = nullptr;
    switch (SameKeyAs(qtKey)) {
        // Keys that never latch are released whether or not Ctrl is held.
        case Qt::Key_I:
            sb_Input->Release();
            return;
        case Qt::Key_A:
            sb_Antenna->Release();
            return;
        case Qt::Key_N:
            sb_ON->Release();
            return;
        case Qt::Key_U:
            sb_Tune->Release();
            return;
        case Qt::Key_S:
            sb_Set->Release();
            return;
        case Qt::Key_Plus:
            sb_Right->Release();
            return;
        case Qt::Key_Minus:
            sb_Left->Release();
            return;
        case Qt::Key_D:
            modifier = sb_Display;
            break;
        case Qt::Key_O:
            modifier = sb_Operate;
            break;
        case Qt::Key_P:
            modifier = sb_Power;
            break;
        case Qt::Key_T:
            modifier = sb_CAT;
            break;
        default:
            return;
    }
    // Ctrl held when the key is let go latches the modifier, or unlatches it.
    if (ctrl) {
        // Example: Ctrl+D does nothing on key down and latches DISPLAY on key up; a second Ctrl+D
        // unlatches it. A plain D presses DISPLAY and releases it on key up.
        modifier->Toggle();
    } else {
        modifier->Release();
    }
}

// The buttons of the stepping key whose letter qtKey is (kSteppingLetters), if any.
const TKeyForm::StepPair* TKeyForm::SteppingPairOfKey(int qtKey) const {
    // Letter keys in Qt carry their upper-case character code, so 'B' matches Qt::Key_B.
    for (const SteppingLetter& stepping : kSteppingLetters) {
        if (qtKey != stepping.letter) {
            continue;
        }
        for (const StepPair& pair : stepPairs_) {
            // The pair is found by the identity of its minus button's action. Example: 'L' gives
            // KeyAction::LMinus, which is keys_[2], the action of sb_LMinus, so {sb_LMinus,
            // sb_LPlus} is returned. The returned pointer points into stepPairs_.
            if (&pair.minus->Action() == KeyOf(keys_, stepping.minus)) {
                return &pair;
            }
        }
    }
    return nullptr;
}

// With Ctrl the letter of a stepping key is its minus key, which the keyboard has no other way
// to reach: it is pressed and sent at once, and again at each auto-repeat.
void TKeyForm::StepKeyDown(bool ctrl, KeypadButton& minus, KeypadButton& plus) {
    if (ctrl) {
        // An auto-repeat leaves the pressed state unchanged, since SetPressed returns early on an
        // unchanged state, but it triggers the minus action again each time.
        minus.Press();
        minus.Action().trigger();
    } else {
        plus.Press();
    }
}

Modifier TKeyForm::Held() const {
    // The first pressed button in this order wins, so DISPLAY is reported if more than one is
    // pressed.
    for (Modifier modifier :
         {Modifier::Display, Modifier::Power, Modifier::CAT, Modifier::Operate}) {
        if (ModifierButton(modifier)->IsPressed()) {
            return modifier;
        }
    }
    return Modifier::None;
}

void TKeyForm::Release(Modifier modifier) {
    if (KeypadButton* button = ModifierButton(modifier)) {
        // Unpressing always succeeds, so clearing before leaving the group gives the same end
        // state as KeypadButton::Release.
        button->SetPressed(false);
        button->SetGroupIndex(0);
    }
}

KeypadButton* TKeyForm::ModifierButton(Modifier modifier) const {
    switch (modifier) {
        case Modifier::Display:
            return sb_Display;
        case Modifier::Operate:
            return sb_Operate;
        case Modifier::Power:
            return sb_Power;
        case Modifier::CAT:
            return sb_CAT;
        case Modifier::None:
            break;
    }
    // Modifier::None yields null, which Release treats as nothing to do.
    return nullptr;
}

void TKeyForm::sb_PowerMouseUp(Qt::MouseButton button) {
    // Connected in the constructor to this button's mouseReleased signal.
    ModifierMouseUp(*sb_Power, button);
}

void TKeyForm::sb_CATMouseUp(Qt::MouseButton button) {
    ModifierMouseUp(*sb_CAT, button);
}

void TKeyForm::sb_DisplayMouseUp(Qt::MouseButton button) {
    ModifierMouseUp(*sb_Display, button);
}

void TKeyForm::sb_OperateMouseUp(Qt::MouseButton button) {
    ModifierMouseUp(*sb_Operate, button);
}

void TKeyForm::ModifierMouseUp(KeypadButton& button, Qt::MouseButton mouseButton) {
    if (mouseButton == Qt::RightButton) {
        // mouseReleased is emitted before the base class handles the release. For a left release
        // the modifier is therefore already released when the click triggers its action. Other
        // mouse buttons leave the state alone.
        button.Toggle();
    } else if (mouseButton == Qt::LeftButton || mouseButton == Qt::MiddleButton) {
        button.Release();
    }
}

void TKeyForm::FormMouseMove(QObject* sender) {
    // Only non-null reporters reach here, so the hover stays on the last reporter until the
    // pointer moves over another.
    hoverButton_ = sender;
}

// pos is in this window's coordinates; a point outside the window reports nothing.
QObject* TKeyForm::ReporterAt(QPoint pos) {
    if (!rect().contains(pos)) {
        return nullptr;
    }
    QWidget* under = childAt(pos);
    // A disabled control takes no mouse input: the move belongs to what lies beneath it.
    while (under != nullptr && !under->isEnabled()) {
        under = under->parentWidget();
    }
    if (under == nullptr) {
        return this;
    }
    if (under == pnlLeft || under == pnlRight) {
        return under;
    }
    const bool stepping = std::any_of(
        stepPairs_.begin(), stepPairs_.end(),
        [under](const StepPair& pair) { return under == pair.minus || under == pair.plus; });
    // Lamps and non-stepping buttons report null, so the hover is kept.
    return stepping ? under : nullptr;
}

const TKeyForm::StepPair* TKeyForm::HoveredPair() const {
    // The window or a panel as hover matches no pair, so the wheel does nothing there.
    for (const StepPair& pair : stepPairs_) {
        if (hoverButton_ == pair.minus || hoverButton_ == pair.plus) {
            return &pair;
        }
    }
    return nullptr;
}

void TKeyForm::FormMouseWheelDown() {
    if (const StepPair* pair = HoveredPair()) {
        // The action is triggered directly; the button is not shown as pressed.
        pair->plus->Action().trigger();
    }
}

void TKeyForm::FormMouseWheelUp() {
    if (const StepPair* pair = HoveredPair()) {
        pair->minus->Action().trigger();
    }
}

// One step per wheel event, however far it turned, and only while this window is active.
void TKeyForm::FormMouseWheel(const QWheelEvent& event) {
    if (!isActiveWindow()) {
        return;
    }
    // Example: a y delta of -240 gives a single FormMouseWheelDown, so the plus action runs once.
    // A purely horizontal turn (y = 0) does nothing.
    const int delta = event.angleDelta().y();
    if (delta < 0) {
        FormMouseWheelDown();
    } else if (delta > 0) {
        FormMouseWheelUp();
    }
}

bool TKeyForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // Only widgets are watched, since WatchPointer installs the filter on this window and its
        // QWidget children, so the cast holds.
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint local = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QPoint pos = widget == this ? local : widget->mapTo(this, local);
        if (QObject* reporter = ReporterAt(pos)) {
            FormMouseMove(reporter);
        }
        // The move is not consumed, so the watched widget still receives it.
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        FormMouseWheel(*static_cast<QWheelEvent*>(event));
        // Consumed. An ignored wheel event would otherwise be passed up to the panel and the
        // window, whose filters would step again.
        return true;
    }
    return KeypadWindow::eventFilter(watched, event);
}

}  // namespace rcterm
