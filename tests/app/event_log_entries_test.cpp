#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <string>
#include <vector>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "dialogs/event_log_window.h"
#include "eventlog/event_log.h"
#include "keys/key_codes.h"
#include "program/version.h"

namespace rcterm::test {
namespace {

using EventLogEntries = TerminalFixture;

// The entries of the file without their times; each line must begin with its local time.
std::vector<std::string> WithoutTimes(const std::vector<std::string>& lines) {
    static const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  )");
    std::vector<std::string> entries;
    for (const std::string& line : lines) {
        const QRegularExpressionMatch match = stamp.match(QString::fromStdString(line));
        EXPECT_TRUE(match.hasMatch()) << line;
        entries.push_back(match.hasMatch() ? line.substr(match.capturedLength()) : line);
    }
    return entries;
}

TEST_F(EventLogEntries, ConnectDisconnectAndAFailedConnectAreWrittenWithWhereAndWhy) {
    ConnectToSimulator();
    WaitForPolls(1);
    form_->Actions().actClose->trigger();
    // No port chosen: the connect fails at once with its message, then the COM port dialog.
    CloseComDialogWhenItOpens();
    form_->Settings().comNumber = 0;
    form_->RequestConnectNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comDialogSeen_; }, 5000));

    const std::vector<std::string> entries = WithoutTimes(EventLogFileLines());
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[0], std::string("rcterm-serial ") + kProgramVersion + " started");
    EXPECT_TRUE(QRegularExpression(R"(^Connected to COM5 \(/dev/pts/\d+\) at 115200 baud$)")
                    .match(QString::fromStdString(entries[1]))
                    .hasMatch())
        << entries[1];
    EXPECT_EQ(entries[2], "Disconnected by the user");
    EXPECT_EQ(entries[3],
              "Connecting to no COM port failed: CAN'T OPEN SERIAL LINK...  #[1071] / no COM "
              "port chosen");

    // The window shows the same lines, and closing adds the end of the run.
    form_->Actions().EventLog1->trigger();
    EventLogWindow& window = form_->EventLogForm();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Event log");
    EXPECT_TRUE(window.memLog->toPlainText().endsWith(QString::fromStdString(entries[3])));
    ConnectToSimulator();
    form_->close();
    const std::vector<std::string> atEnd = WithoutTimes(EventLogFileLines());
    ASSERT_EQ(atEnd.size(), 7U);
    EXPECT_EQ(atEnd[5], "Disconnected as the program closes");
    EXPECT_EQ(atEnd[6], "rcterm-serial closed");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(EventLogEntries, SettingsThatCannotBeSavedAreWrittenWithTheirMessage) {
    CreateForm();
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));  // a folder where the file goes
    form_->close();
    const std::vector<std::string> entries = WithoutTimes(EventLogFileLines());
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[1], "Settings not saved: The settings could not be saved to \"" +
                              SettingsFile().toStdString() +
                              "\": the file or its folder cannot be written.");
    EXPECT_EQ(entries[2], "rcterm-serial closed");
    EXPECT_EQ(prompts_.asked.filter("error|").size(), 1);
}

// A state folder that cannot be made (a file stands in its place): the terminal connects,
// mirrors and sends keys as ever, no box interrupts, and the log's window says why its file
// stays empty.
TEST_F(EventLogEntries, ALogThatCannotBeWrittenLeavesTheTerminalWorking) {
    QFile blocker(stateDir_.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    stateHome_.emplace("XDG_STATE_HOME", blocker.fileName().toStdString());
    ConnectToSimulator();
    WaitForPolls(2);
    form_->Actions().Key(KeyAction::Input)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !KeyCodesReceived().empty(); }, 5000));
    EXPECT_EQ(KeyCodesReceived().size(), 1U);
    ASSERT_TRUE(form_->Log().WaitUntilWritten(std::chrono::milliseconds(5000)));
    EXPECT_TRUE(prompts_.asked.isEmpty()) << prompts_.asked.join("\n").toStdString();
    EXPECT_TRUE(form_->Connection().Online());
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");
    EXPECT_TRUE(form_->EventLogForm().memLog->toPlainText().contains(
        "The event log cannot be written: cannot make the folder " + blocker.fileName() +
        "/Dravik: Not a directory"));
    EXPECT_FALSE(QFile::exists(blocker.fileName() + "/Dravik/rcterm-serial.log"));
}

}  // namespace
}  // namespace rcterm::test
