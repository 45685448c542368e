#include <QAction>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/connection_control.h"
#include "app/expected_picture.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "keys/key_codes.h"
#include "sim/ser2net_server.h"

namespace rcterm::test {
namespace {

using namespace std::chrono_literals;
using Mode = sim::Ser2netServer::Mode;

// The amplifier at a remote site: the simulator behind a real ser2net, and COM 5 of the
// terminal a file in the ports folder holding the server's address.
class RemoteStation : public TerminalFixture {
  protected:
    void SetUp() override {
        if (!sim::Ser2netServer::Installed()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/test installs it)";
        }
        TerminalFixture::SetUp();
    }

    void ServeThrough(Mode mode) {
        server_ = std::make_unique<sim::Ser2netServer>(sim_->devicePath(), mode);
        const std::filesystem::path entry =
            configDir_.path().toStdString() + "/Dravik/ports/com" + std::to_string(kSimComNumber);
        std::filesystem::remove(entry);
        std::ofstream(entry) << server_->Address() << "\n";
    }

    std::unique_ptr<sim::Ser2netServer> server_;
};

TEST_F(RemoteStation, MirrorsTheAmplifierAndSendsKeysThroughTheServer) {
    ServeThrough(Mode::Rfc2217);
    ConnectToSimulator();
    WaitForPolls(2);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");

    form_->Actions().Key(KeyAction::Tune)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !KeyCodesReceived().empty(); }, 5000));
    EXPECT_EQ(KeyCodesReceived().back(), ResolveKey(KeyAction::Tune, Modifier::None).code);

    // ON goes through the server's DTR control and polling goes on after it.
    form_->Actions().Key(KeyAction::On)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().PollerRunning(); }, 5000));
    WaitForPolls(1);
    EXPECT_TRUE(prompts_.asked.isEmpty()) << prompts_.asked.join("\n").toStdString();

    form_->Actions().actClose->trigger();
    EXPECT_FALSE(form_->Connection().Online());
    form_->Actions().actOpen->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 5000));
    WaitForPolls(1);
}

// The server stops mid-poll: as with a serial adapter pulled out, the display blanks and the
// health panel says NO REPLY, without a crash; once the server is back, connecting again mirrors
// as before.
TEST_F(RemoteStation, AServerStoppedMidPollShowsNoReplyAndConnectingAgainWorks) {
    ServeThrough(Mode::Rfc2217);
    ConnectToSimulator();
    WaitForPolls(1);
    server_->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->StatusText(7) == "NO REPLY"; }, 10000));
    EXPECT_TRUE(prompts_.asked.isEmpty()) << prompts_.asked.join("\n").toStdString();

    server_->Start();
    form_->Actions().actClose->trigger();
    form_->Actions().actOpen->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 5000));
    WaitForPolls(1);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->StatusText(7).isEmpty(); }, 5000));
}

// A raw TCP server mirrors too, but has no way to the DTR line: ON says so and sends nothing.
TEST_F(RemoteStation, OnThroughARawServerSaysItCannotReachTheLine) {
    ServeThrough(Mode::Raw);
    ConnectToSimulator();
    WaitForPolls(1);
    form_->Actions().Key(KeyAction::On)->trigger();
    ASSERT_EQ(prompts_.asked.size(), 1);
    EXPECT_TRUE(prompts_.asked[0].contains("passes bytes only, not the DTR line"))
        << prompts_.asked[0].toStdString();
    EXPECT_TRUE(prompts_.asked[0].contains(QString::fromStdString(server_->Address())));
    EXPECT_TRUE(form_->Connection().PollerRunning());
    WaitForPolls(1);
    // The event log's connect line says so as well.
    const std::vector<std::string> log = EventLogFileLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Connected to") != std::string::npos &&
               line.find("passes bytes only") != std::string::npos;
    }));
}

}  // namespace
}  // namespace rcterm::test
