/*
 * Gives each test its own settings and state folders through XDG_CONFIG_HOME, XDG_STATE_HOME and
 * the QSettings user paths, and starts the simulator as COM 5 before any window exists. The main
 * window is built only on demand by CreateForm or ConnectToSimulator, so it reads settings from
 * the fixture's folder, and TearDown takes everything down in reverse order. The helpers wait for
 * polls by watching the simulator's poll count, read the event log's file, cancel the COM dialog
 * on a 20 ms timer and pick key codes out of the frames the simulator received.
 */
#include "app/terminal_fixture.h"

#include <QFile>
#include <QSettings>
#include <QTest>

#include "app/connection_control.h"
#include "dialogs/dlg_com_port.h"
#include "eventlog/event_log.h"
#include "program/program_description.h"

namespace rcterm::test {

using namespace std::chrono_literals;

void TerminalFixture::SetUp() {
    ASSERT_TRUE(configDir_.isValid());
    configHome_.emplace("XDG_CONFIG_HOME", configDir_.path().toStdString());
    ASSERT_TRUE(stateDir_.isValid());
    stateHome_.emplace("XDG_STATE_HOME", stateDir_.path().toStdString());
    // QSettings reads XDG_CONFIG_HOME once per process; each test has a folder of its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir_.path());
    // Both native and INI formats are pointed at the folder, so settings land there whichever
    // format the window uses.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
    sim::SimOptions options;
    options.comNumber = kSimComNumber;
    sim_ = std::make_unique<sim::AmpSimulator>(options);
    sim_->start();
}

void TerminalFixture::TearDown() {
    // The window is closed and destroyed before the simulator goes, so it is not left talking to a
    // link that has vanished; the environment variables are restored last.
    if (form_) {
        form_->close();
        form_.reset();
    }
    sim_.reset();
    stateHome_.reset();
    configHome_.reset();
}

void TerminalFixture::CreateForm() {
    form_ = std::make_unique<TForm1>(SerialProgram(), prompts_, windowThread_);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
}

void TerminalFixture::ConnectToSimulator() {
    if (!form_) {
        CreateForm();
    }
    form_->Settings().comNumber = kSimComNumber;
    form_->Settings().baudIndex = 6;
    form_->RequestConnectNow();
    // Online shows at once; the going-online code and the poller follow on the connect task.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form_->Connection().Online() && !form_->Connection().Connecting(); }, 5000));
}

void TerminalFixture::WaitForPolls(std::size_t polls) {
    // The poller hands each reply to the window thread before it polls again: once the
    // simulator sees one more poll, the window has drawn the replies before it.
    const std::size_t target = sim_->pollCount() + polls + 1;
    // Example: with 10 polls counted and polls = 2 the target is 13, so the reply to poll 12 has
    // been drawn once poll 13 arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_->pollCount() >= target; }, 10000));
}

QString TerminalFixture::SettingsFile() const {
    return configDir_.path() + "/Dravik/" + QString::fromStdString(SerialProgram().settingsKey) +
           ".conf";
}

std::vector<std::string> TerminalFixture::EventLogFileLines() const {
    std::vector<std::string> lines;
    // Gives an empty list when there is no window or the log is not written within 5 s.
    if (!form_ || !form_->Log().WaitUntilWritten(std::chrono::milliseconds(5000))) {
        return lines;
    }
    QFile file(QString::fromStdString(form_->Log().FileName()));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                lines.push_back(line.toStdString());
            }
        }
    }
    return lines;
}

void TerminalFixture::CloseComDialogWhenItOpens() {
    QObject::connect(&comDialogCloser_, &QTimer::timeout, [this] {
        if (form_ && form_->ComDialog().isVisible()) {
            comDialogSeen_ = true;
            form_->ComDialog().reject();
        }
    });
    comDialogCloser_.start(20);
}

std::vector<std::uint8_t> TerminalFixture::KeyCodesReceived() const {
    std::vector<std::uint8_t> codes;
    for (const sim::ReceivedFrame& frame : sim_->frames()) {
        // One-byte frames only, so longer frames never count as keys.
        if (frame.payload.size() == 1 && frame.payload[0] != 0x80 && frame.payload[0] != 0x65) {
            codes.push_back(frame.payload[0]);
        }
    }
    return codes;
}

}  // namespace rcterm::test
