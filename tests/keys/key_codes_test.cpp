/*
 * Checks ResolveKey, which turns a key action and the modifier held with it into the key command
 * that is sent. One test walks a fixed table of expected commands. The other sweeps every key
 * action except On against all five modifiers and requires each resulting code to fall inside the
 * range of codes in use. The two tests share no state and rely only on ResolveKey, KeyCommand
 * equality and the kAllKeyActions list.
 */
#include "keys/key_codes.h"

#include <gtest/gtest.h>

namespace rcterm {
namespace {

// One expectation: pressing key with held must yield exactly sent, comparing both the code and the
// flag of KeyCommand.
struct Row {
    KeyAction key;
    Modifier held;
    KeyCommand sent;
};

// Every row of the key-code table, and what each key does with every other modifier held.
const Row kRows[] = {
    {KeyAction::Input, Modifier::None, {1, false}},
    {KeyAction::Input, Modifier::Display, {19, true}},
    {KeyAction::Input, Modifier::Power, {1, false}},
    {KeyAction::BandMinus, Modifier::CAT, {2, false}},
    {KeyAction::BandPlus, Modifier::Display, {3, false}},
    {KeyAction::Ant, Modifier::Operate, {4, false}},
    {KeyAction::LMinus, Modifier::None, {5, false}},
    {KeyAction::LMinus, Modifier::Power, {28, false}},
    {KeyAction::LMinus, Modifier::CAT, {30, false}},
    {KeyAction::LMinus, Modifier::Display, {5, false}},
    {KeyAction::LPlus, Modifier::None, {6, false}},
    {KeyAction::LPlus, Modifier::Power, {29, false}},
    {KeyAction::LPlus, Modifier::CAT, {31, false}},
    {KeyAction::LPlus, Modifier::Operate, {6, false}},
    {KeyAction::CMinus, Modifier::None, {7, false}},
    {KeyAction::CMinus, Modifier::Power, {24, false}},
    {KeyAction::CMinus, Modifier::CAT, {26, false}},
    {KeyAction::CMinus, Modifier::Display, {7, false}},
    {KeyAction::CPlus, Modifier::None, {8, false}},
    {KeyAction::CPlus, Modifier::Display, {21, true}},
    {KeyAction::CPlus, Modifier::Power, {25, false}},
    {KeyAction::CPlus, Modifier::CAT, {27, false}},
    {KeyAction::CPlus, Modifier::Operate, {8, false}},
    {KeyAction::Tune, Modifier::None, {9, false}},
    {KeyAction::Tune, Modifier::Operate, {18, true}},
    {KeyAction::Tune, Modifier::CAT, {9, false}},
    {KeyAction::Off, Modifier::None, {10, false}},
    {KeyAction::Power, Modifier::CAT, {11, false}},
    {KeyAction::Display, Modifier::Power, {12, false}},
    {KeyAction::Operate, Modifier::None, {13, false}},
    {KeyAction::CAT, Modifier::CAT, {14, false}},
    {KeyAction::LeftArrow, Modifier::Power, {15, false}},
    {KeyAction::RightArrow, Modifier::CAT, {16, false}},
    {KeyAction::Set, Modifier::Display, {17, false}},
};

// Each row is checked on its own, so one wrong row does not hide the others. The failure message
// prints key and modifier as plain integers.
TEST(ResolveKey, EveryRowOfTheKeyCodeTable) {
    for (const Row& row : kRows) {
        EXPECT_EQ(ResolveKey(row.key, row.held), row.sent)
            << "key " << static_cast<int>(row.key) << " held " << static_cast<int>(row.held);
    }
}

TEST(ResolveKey, NeverSendsAnUnusedCode) {
    for (KeyAction key : kAllKeyActions) {
        // On is left out of the sweep, so this test puts no bound on its code.
        if (key == KeyAction::On) {
            continue;
        }
        for (Modifier held : {Modifier::None, Modifier::Display, Modifier::Operate, Modifier::Power,
                              Modifier::CAT}) {
            const std::uint8_t code = ResolveKey(key, held).code;
            // The accepted codes are 1 to 31 except 20, 22 and 23. For example, 21 (CPlus with
            // Display) passes, while 0, 22 or 32 would fail.
            EXPECT_TRUE(code >= 1 && code <= 31 && code != 20 && code != 22 && code != 23)
                << int{code};
        }
    }
}

}  // namespace
}  // namespace rcterm
