#pragma once

#include <array>
#include <cstdint>

namespace rcterm {

// The eighteen front-panel keys, in the order of the key action list.
enum class KeyAction {
    Input,
    Ant,
    LMinus,
    LPlus,
    BandMinus,
    BandPlus,
    CMinus,
    CPlus,
    Tune,
    Set,
    LeftArrow,
    RightArrow,
    Display,
    Power,
    Operate,
    CAT,
    Off,
    On,
};

inline constexpr int kKeyActionCount = 18;

// The modifier key held on the full keypad; at most one at a time.
enum class Modifier { None, Display, Operate, Power, CAT };

// What a key sends: its code, and whether the held modifier is released after sending.
struct KeyCommand {
    std::uint8_t code;
    bool releaseModifier;

    friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// The code a key sends with the given modifier held: the combination codes where one exists,
// the plain code otherwise. Off and On have no code of their own here (question, line pulse).
KeyCommand ResolveKey(KeyAction key, Modifier held);

// The key of each action, in action-list order.
inline constexpr std::array<KeyAction, kKeyActionCount> kAllKeyActions = {
    KeyAction::Input,     KeyAction::Ant,      KeyAction::LMinus,    KeyAction::LPlus,
    KeyAction::BandMinus, KeyAction::BandPlus, KeyAction::CMinus,    KeyAction::CPlus,
    KeyAction::Tune,      KeyAction::Set,      KeyAction::LeftArrow, KeyAction::RightArrow,
    KeyAction::Display,   KeyAction::Power,    KeyAction::Operate,   KeyAction::CAT,
    KeyAction::Off,       KeyAction::On};

inline constexpr std::uint8_t kCodeOff = 10;

// The key's name on the front panel ("INPUT", "BAND-", "+").
const char* KeyName(KeyAction key);

// The modifier a key is, on the full keypad; None for the other keys.
Modifier ModifierOf(KeyAction key);

// The letter of each stepping key on the PC keyboard: alone it gives the plus key, with Ctrl the
// minus key, which has no letter of its own.
struct SteppingLetter {
    char letter;
    KeyAction minus;
    KeyAction plus;
};
inline constexpr std::array<SteppingLetter, 3> kSteppingLetters = {{
    {'B', KeyAction::BandMinus, KeyAction::BandPlus},
    {'L', KeyAction::LMinus, KeyAction::LPlus},
    {'C', KeyAction::CMinus, KeyAction::CPlus},
}};

}  // namespace rcterm
