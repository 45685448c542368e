#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mainform.h"
#include "sim/amp_simulator.h"
#include "support/recording_prompts.h"
#include "support/scoped_env.h"
#include "threads/qt_window_thread.h"

namespace rcterm::test {

// The COM number the simulator's link gets in the fixture's own ports folder.
inline constexpr int kSimComNumber = 5;

// A fresh settings folder (XDG_CONFIG_HOME) and state folder (XDG_STATE_HOME, the event log),
// the simulator as COM 5 there, and the real main window of rcterm-serial, shown headless, with
// prompts that answer as the test says.
class TerminalFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main window (FormCreate reads the settings of the fixture's folder).
    void CreateForm();
    // Connect with the simulator's COM number and wait until online.
    void ConnectToSimulator();
    // Waits until the simulator has answered this many more polls and the window drew them.
    void WaitForPolls(std::size_t polls);

    QString SettingsFile() const;
    // The lines of the event log's file, once what the window logged so far is written.
    std::vector<std::string> EventLogFileLines() const;
    // Cancels the COM port dialog whenever it opens (it is modal); comDialogSeen_ tells it did.
    void CloseComDialogWhenItOpens();

    // The one-byte codes the simulator received, polls and the going-online code left out.
    std::vector<std::uint8_t> KeyCodesReceived() const;

    QTemporaryDir configDir_;
    std::optional<ScopedEnv> configHome_;
    QTemporaryDir stateDir_;
    std::optional<ScopedEnv> stateHome_;
    std::unique_ptr<sim::AmpSimulator> sim_;
    QtWindowThread windowThread_;
    RecordingPrompts prompts_;
    std::unique_ptr<TForm1> form_;
    QTimer comDialogCloser_;
    bool comDialogSeen_ = false;
};

}  // namespace rcterm::test
