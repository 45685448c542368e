#include <QTest>
#include <map>

#include "app/connection_control.h"
#include "app/terminal_fixture.h"
#include "support/qt_input.h"

// A thousand keys typed into the main window while the poller runs: every key frame reaches the
// amplifier whole and in order, and every poll reply is still judged good.
namespace rcterm::test {
namespace {

class TypedKeysStress : public TerminalFixture {};

TEST_F(TypedKeysStress, ThousandKeysArriveWholeAndInOrder) {
    ConnectToSimulator();
    WaitForPolls(1);
    struct Typed {
        int key;
        const char* text;
        std::uint8_t code;
    };
    const Typed keys[] = {{Qt::Key_I, "i", 1},     {Qt::Key_A, "a", 4},  {Qt::Key_B, "b", 3},
                          {Qt::Key_L, "l", 6},     {Qt::Key_C, "c", 8},  {Qt::Key_U, "u", 9},
                          {Qt::Key_S, "s", 17},    {Qt::Key_D, "d", 12}, {Qt::Key_P, "p", 11},
                          {Qt::Key_O, "o", 13},    {Qt::Key_T, "t", 14}, {Qt::Key_Plus, "+", 16},
                          {Qt::Key_Minus, "-", 15}};
    constexpr int kKeys = 1000;
    std::vector<std::uint8_t> expected;
    const std::size_t pollsBefore = sim_->pollCount();
    for (int i = 0; i < kKeys; ++i) {
        const Typed& typed = keys[i % std::size(keys)];
        TypeKey(*form_, typed.key, Qt::NoModifier, typed.text);
        expected.push_back(typed.code);
        // Let the window thread serve the poller between keys, so the two really interleave.
        QTest::qWait(2);
    }
    WaitForPolls(1);
    EXPECT_GT(sim_->pollCount() - pollsBefore, 5u) << "the poller kept running";

    std::vector<std::uint8_t> received;
    for (const sim::ReceivedFrame& frame : sim_->frames()) {
        ASSERT_TRUE(frame.checkOk);
        ASSERT_EQ(frame.payload.size(), 1u);
        if (frame.payload[0] != 0x80 && frame.payload[0] != 0x65) {
            received.push_back(frame.payload[0]);
        }
    }
    EXPECT_EQ(received, expected);
    EXPECT_EQ(sim_->discardedBytes(), 0u);
    const ConnectionControl::PollCounts counts = form_->Connection().Counts();
    EXPECT_EQ(counts.lost, 0u);
    EXPECT_EQ(counts.discarded, 0u);
    EXPECT_GT(counts.good, 5u);
}

}  // namespace
}  // namespace rcterm::test
