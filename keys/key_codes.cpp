/*
 * Maps a front-panel key, together with the modifier held on the full keypad, to the byte code it
 * sends and to whether that modifier is then released. Most keys have one fixed code. INPUT, TUNE,
 * L, C and C+ change code under particular modifiers, while ON has no code at all. KeyName and
 * ModifierOf index or switch on the same KeyAction values.
 */
#include "keys/key_codes.h"

namespace rcterm {

namespace {

// One stepping key's codes: plain, combined with POWER, and combined with CAT.
struct PlainAndCombined {
    std::uint8_t plain;
    std::uint8_t withPower;  // 0: no combination
    std::uint8_t withCat;
};

// L and C keep their modifier held, so that further steps go on combining.
KeyCommand Stepping(PlainAndCombined codes, Modifier held) {
    // Example: L- with {5, 28, 30} gives 28 under POWER, 30 under CAT, and 5 under DISPLAY,
    // OPERATE or none.
    if (held == Modifier::Power && codes.withPower != 0) {
        return {codes.withPower, false};
    }
    if (held == Modifier::CAT && codes.withCat != 0) {
        return {codes.withCat, false};
    }
    return {codes.plain, false};
}

}  // namespace

KeyCommand ResolveKey(KeyAction key, Modifier held) {
    switch (key) {
        case KeyAction::Input:
            // INPUT with DISPLAY held sends 19 and releases DISPLAY; otherwise it sends 1.
            return held == Modifier::Display ? KeyCommand{19, true} : KeyCommand{1, false};
        case KeyAction::Tune:
            return held == Modifier::Operate ? KeyCommand{18, true} : KeyCommand{9, false};
        case KeyAction::LMinus:
            return Stepping({5, 28, 30}, held);
        case KeyAction::LPlus:
            return Stepping({6, 29, 31}, held);
        case KeyAction::CMinus:
            return Stepping({7, 24, 26}, held);
        case KeyAction::CPlus:
            // Checked before Stepping, which would otherwise send 8 under DISPLAY.
            if (held == Modifier::Display) {
                return {21, true};
            }
            return Stepping({8, 25, 27}, held);
        case KeyAction::BandMinus:
            return {2, false};
        case KeyAction::BandPlus:
            return {3, false};
        case KeyAction::Ant:
            return {4, false};
        case KeyAction::Off:
            return {kCodeOff, false};
        case KeyAction::Power:
            return {11, false};
        case KeyAction::Display:
            return {12, false};
        case KeyAction::Operate:
            return {13, false};
        case KeyAction::CAT:
            return {14, false};
        case KeyAction::LeftArrow:
            return {15, false};
        case KeyAction::RightArrow:
            return {16, false};
        case KeyAction::Set:
            return {17, false};
        case KeyAction::On:
            // ON falls through to code 0.
            break;
    }
    return {0, false};
}

const char* KeyName(KeyAction key) {
    // Indexed by the enum's value, so the names must stay in KeyAction order.
    static constexpr std::array<const char*, kKeyActionCount> kNames = {
        "INPUT", "ANT", "L-", "L+",      "BAND-", "BAND+",   "C-",  "C+",  "TUNE",
        "SET",   "-",   "+",  "DISPLAY", "POWER", "OPERATE", "CAT", "OFF", "ON"};
    return kNames[static_cast<std::size_t>(key)];
}

Modifier ModifierOf(KeyAction key) {
    switch (key) {
        case KeyAction::Display:
            return Modifier::Display;
        case KeyAction::Operate:
            return Modifier::Operate;
        case KeyAction::Power:
            return Modifier::Power;
        case KeyAction::CAT:
            return Modifier::CAT;
        // Only the four modifier keys map to a Modifier.
        default:
            return Modifier::None;
    }
}

}  // namespace rcterm
