/*
 * Checks that an EventLogWindow mirrors an EventLog: lines logged before the window exists show at
 * once, and lines added from another thread appear afterwards. It also checks that the view stays
 * on the newest line until the user scrolls away, that "Copy all" puts exactly the shown text on
 * the clipboard, and that Close hides the window. The fixed clock makes every line start with
 * "12:00" and two spaces, so expected text can be written out in full.
 */
#include "dialogs/event_log_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <thread>

#include "eventlog/event_log.h"

namespace rcterm::test {
namespace {

// A fixed clock, so every stamp is the same and expected lines can be spelled out.
std::string Stamp() {
    return "12:00";
}

// The window follows lines that any thread adds, without being asked, as long as the user has
// not scrolled back to read; "Copy all" copies what it shows.
TEST(EventLogWindowLines, FollowsNewLinesFromAnyThreadAndCopiesAll) {
    // With a null first argument the window's file label is expected to read "Kept in memory
    // only".
    EventLog log(nullptr, Stamp);
    // Logged before the window exists, so the window must pick up existing lines when it is built.
    log.Add("before the window");
    EventLogWindow window(log, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Event log");
    EXPECT_TRUE(window.memLog->isReadOnly());
    EXPECT_EQ(window.stFile->text(), "Kept in memory only");
    EXPECT_EQ(window.memLog->toPlainText(), "12:00  before the window");

    constexpr int kLines = 200;  // far more than the window shows at once
    // Lines come from a thread other than the GUI thread; the test then waits for them with
    // qWaitFor, which runs the event loop for up to 5000 ms.
    std::thread writer([&log] {
        for (int i = 0; i < kLines; ++i) {
            log.Add("line " + std::to_string(i));
        }
    });
    writer.join();
    // 200 thread lines plus the one logged earlier gives 201 blocks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.memLog->blockCount() == kLines + 1; }, 5000));
    QScrollBar* bar = window.memLog->verticalScrollBar();
    // A nonzero maximum proves the text is taller than the view, so following the end means
    // something.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the last line is in view";

    // Scrolling to the top stands for the user reading back.
    bar->setValue(0);
    log.Add("while reading");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.memLog->blockCount() == kLines + 2; }, 5000));
    EXPECT_EQ(bar->value(), 0) << "the view stays where the user scrolled to";

    // Cleared first so stale clipboard text cannot pass the comparison.
    QApplication::clipboard()->clear();
    QTest::mouseClick(window.btnCopyAll, Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, window.memLog->toPlainText());
    EXPECT_TRUE(copied.startsWith("12:00  before the window\n12:00  line 0\n"));
    EXPECT_TRUE(copied.endsWith("12:00  line 199\n12:00  while reading"));

    QTest::mouseClick(window.btnClose, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace rcterm::test
