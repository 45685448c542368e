#include "platform/network_port.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "link/command_frame.h"
#include "link/display_poll.h"
#include "link/telnet_codes.h"
#include "link/telnet_reader.h"
#include "platform/serial_port_opener.h"
#include "sim/amp_simulator.h"
#include "sim/network_listener.h"
#include "sim/ser2net_server.h"
#include "support/latency_proxy.h"

namespace rcterm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Mode = sim::Ser2netServer::Mode;

// Far below the time-outs a cut read or write would otherwise wait, and generous for CI.
constexpr auto kPromptly = 1s;

// The simulator on its pseudo-terminal, served by a real ser2net.
struct RemoteSite {
    explicit RemoteSite(Mode mode = Mode::Rfc2217) {
        sim.start();
        server = std::make_unique<sim::Ser2netServer>(sim.devicePath(), mode);
    }

    std::unique_ptr<Transport> Connect() {
        std::string failure;
        std::unique_ptr<Transport> link = OpenNetworkPort(server->Address(), 115200, failure);
        EXPECT_NE(link, nullptr) << failure;
        return link;
    }

    sim::AmpSimulator sim;
    std::unique_ptr<sim::Ser2netServer> server;
};

PollOutcome Poll(Transport& link) {
    std::array<std::uint8_t, kReplyBufferSize> reply{};
    std::uint8_t status = 0;
    return ExchangeDisplayPoll(link, LinkKind::Serial, reply, status);
}

class NetworkPortSer2net : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!sim::Ser2netServer::Installed()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/test installs it)";
        }
    }
};

TEST_F(NetworkPortSer2net, PollsKeysAndFirmwareBytesPassThroughRfc2217) {
    RemoteSite site;
    std::unique_ptr<Transport> link = site.Connect();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(static_cast<NetworkPort&>(*link).ControlsLines());
    EXPECT_EQ(link->PowerLineUnavailable(), "");
    std::array<std::uint8_t, kReplyBufferSize> reply{};
    std::uint8_t status = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(ExchangeDisplayPoll(*link, LinkKind::Serial, reply, status),
                  PollOutcome::ScreenReady);
    }
    const auto screen = site.sim.screen();
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), reply.begin()));
    // A firmware block full of 0xFF and 0x00: Telnet's escape byte must arrive as data.
    std::array<std::uint8_t, kFirmwareBlockSize> block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = (i % 3 == 0) ? 0xFF : static_cast<std::uint8_t>(i);
    }
    site.sim.clearFrames();
    const std::vector<std::uint8_t> frame = DataFrame(block);
    EXPECT_EQ(link->LinkWrite(frame.data(), frame.size(), kNoLocation).count, frame.size());
    SendKey(*link, LinkKind::Serial, 0x05);
    ASSERT_TRUE(site.sim.waitForFrames(2, 5s));
    const auto frames = site.sim.frames();
    EXPECT_TRUE(frames[0].checkOk);
    EXPECT_TRUE(
        std::equal(block.begin(), block.end(), frames[0].payload.begin(), frames[0].payload.end()));
    EXPECT_EQ(frames[1].payload, std::vector<std::uint8_t>{0x05});
}

// A reply that has arrived but was not read is gone after a purge, as on a serial port; the
// next poll reads its own reply.
TEST_F(NetworkPortSer2net, APurgeDropsWhatArrivedBeforeIt) {
    for (const Mode mode : {Mode::Rfc2217, Mode::Raw}) {
        SCOPED_TRACE(mode == Mode::Raw ? "raw" : "rfc2217");
        RemoteSite site(mode);
        std::unique_ptr<Transport> link = site.Connect();
        ASSERT_NE(link, nullptr);
        const std::vector<std::uint8_t> poll = DisplayPollFrame(LinkKind::Serial);
        link->LinkWrite(poll.data(), poll.size(), kNoLocation);
        const auto answered = Clock::now() + 5s;
        while (site.sim.pollCount() == 0 && Clock::now() < answered) {
            std::this_thread::sleep_for(10ms);
        }
        std::this_thread::sleep_for(300ms);  // the reply is here by now
        link->PurgeLink(kNoLocation);
        std::array<std::uint8_t, 3> sync{};
        EXPECT_EQ(link->LinkRead(sync.data(), sync.size(), kNoLocation).count, 0U);
        EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);
    }
}

TEST_F(NetworkPortSer2net, ARawServerPollsButCannotPulseTheLine) {
    RemoteSite site(Mode::Raw);
    std::unique_ptr<Transport> link = site.Connect();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);
    const std::string why = link->PowerLineUnavailable();
    EXPECT_NE(why.find(site.server->Address()), std::string::npos) << why;
    EXPECT_NE(why.find("DTR"), std::string::npos) << why;
}

// The line settings and the ON pulse as SET-CONTROL commands, seen by a server that records
// them (the simulator's own listener): no flow control, DTR and RTS low at the open, then DTR
// high and low again.
TEST(NetworkPortControl, TheOpenAndTheOnPulseSendTheirControlCommands) {
    sim::AmpSimulator amplifier;
    amplifier.start();
    sim::NetworkListener listener({}, amplifier.devicePath());
    listener.start();
    std::string failure;
    std::unique_ptr<Transport> link = OpenNetworkPort(listener.address(), 115200, failure);
    ASSERT_NE(link, nullptr) << failure;
    EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);
    link->PulseDtr();
    EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);  // the answers are read on the way
    EXPECT_EQ(listener.controlCommands(), (std::vector<std::uint8_t>{1, 9, 12, 8, 9}));
    link->Close();
    listener.stop();
}

// The pulse goes through ser2net (which cannot move a pseudo-terminal's DTR and does not answer
// it) without stalling the link.
TEST_F(NetworkPortSer2net, ThePowerOnPulseLeavesTheLinkWorking) {
    RemoteSite site;
    std::unique_ptr<Transport> link = site.Connect();
    ASSERT_NE(link, nullptr);
    const auto start = Clock::now();
    link->PulseDtr();
    EXPECT_GE(Clock::now() - start, 1s);
    EXPECT_LT(Clock::now() - start, 1s + kPromptly);
    EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);
}

TEST_F(NetworkPortSer2net, AServerThatStopsFailsTheReadAndCanBeReachedAgain) {
    RemoteSite site;
    std::unique_ptr<Transport> link = site.Connect();
    ASSERT_NE(link, nullptr);
    site.sim.setReplyFault({sim::ReplyFault::CutShort, 9});
    auto poll = std::async(std::launch::async, [&] { return Poll(*link); });
    std::this_thread::sleep_for(500ms);  // inside the payload's long read
    site.server->Stop();
    ASSERT_EQ(poll.wait_for(kPromptly), std::future_status::ready);
    EXPECT_NE(poll.get(), PollOutcome::ScreenReady);
    std::array<std::uint8_t, 3> bytes{};
    EXPECT_EQ(link->LinkRead(bytes.data(), bytes.size(), kNoLocation).status, kStatusIoError);

    std::string failure;
    EXPECT_EQ(OpenNetworkPort(site.server->Address(), 115200, failure), nullptr);
    EXPECT_EQ(failure, site.server->Address() + ": Connection refused");

    site.server->Start();
    site.sim.setReplyFault({sim::ReplyFault::None});
    link = site.Connect();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);
}

TEST_F(NetworkPortSer2net, CancelAndCloseEndALongReadAtOnce) {
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "Close" : "CancelTransfers");
        RemoteSite site;
        std::unique_ptr<Transport> link = site.Connect();
        ASSERT_NE(link, nullptr);
        site.sim.setReplyFault({sim::ReplyFault::CutShort, 9});
        auto poll = std::async(std::launch::async, [&] { return Poll(*link); });
        std::this_thread::sleep_for(500ms);
        const auto start = Clock::now();
        if (byClose) {
            link->Close();
        } else {
            link->CancelTransfers();
        }
        EXPECT_LT(Clock::now() - start, kPromptly);
        ASSERT_EQ(poll.wait_for(kPromptly), std::future_status::ready);
        EXPECT_EQ(poll.get(), PollOutcome::Discarded);
    }
}

// A remote site 100 ms away with 30 ms of jitter: every poll is answered within the link's
// time-outs, and keys arrive in the order they were pressed.
TEST_F(NetworkPortSer2net, ALongNetworkPathKeepsPollsAnsweredAndKeysInOrder) {
    RemoteSite site;
    const test::LatencyProxy path(site.server->Port(), 50ms, 15ms);
    std::string failure;
    std::unique_ptr<Transport> link =
        OpenNetworkPort("rfc2217://127.0.0.1:" + std::to_string(path.Port()), 115200, failure);
    ASSERT_NE(link, nullptr) << failure;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Poll(*link), PollOutcome::ScreenReady) << "poll " << i;
    }
    site.sim.clearFrames();
    const std::vector<std::uint8_t> keys{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    for (const std::uint8_t key : keys) {
        SendKey(*link, LinkKind::Serial, key);
    }
    ASSERT_TRUE(site.sim.waitForFrames(keys.size(), 5s));
    std::vector<std::uint8_t> arrived;
    for (const auto& frame : site.sim.frames()) {
        arrived.push_back(frame.payload.at(0));
    }
    EXPECT_EQ(arrived, keys);
    EXPECT_EQ(Poll(*link), PollOutcome::ScreenReady);
}

// A scripted Com Port server: agrees to the option, answers every command with its value and,
// on a purge, sends bytes from before the purge, then (unless it never answers purges) the
// answer, then bytes from after it, all in one piece.
class ScriptedServer {
  public:
    explicit ScriptedServer(bool answersPurges) : answersPurges_(answersPurges) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        thread_.join();
        ::close(listener_);
    }
    std::string Address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

  private:
    void Serve() {
        using namespace telnet;
        const int client = ::accept(listener_, nullptr, nullptr);
        TelnetReader reader;
        std::uint8_t buffer[512];
        ssize_t n = 0;
        while ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0) {
            std::vector<std::uint8_t> data;
            std::vector<Command> commands;
            reader.Feed(buffer, static_cast<std::size_t>(n), data, commands);
            std::vector<std::uint8_t> out;
            for (const Command& command : commands) {
                if (command.verb == kWill && command.option == kOptionComPort) {
                    out = OptionCommand(kDo, kOptionComPort);
                } else if (command.verb == kSb && !command.parameters.empty()) {
                    std::vector<std::uint8_t> answer = command.parameters;
                    answer[0] = static_cast<std::uint8_t>(answer[0] + comport::kServerOffset);
                    const bool purge = command.parameters[0] == comport::kPurgeData;
                    if (purge) {
                        out = {'o', 'l', 'd'};
                    }
                    if (!purge || answersPurges_) {
                        const auto bytes = Subnegotiation(kOptionComPort, answer);
                        out.insert(out.end(), bytes.begin(), bytes.end());
                    }
                    if (purge) {
                        out.insert(out.end(), {'n', 'e', 'w'});
                    }
                } else {
                    continue;
                }
                ::send(client, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
        ::close(client);
    }

    bool answersPurges_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Bytes that arrive after a purge but were sent before it are dropped when its answer comes;
// a server that never answers a purge has its purges kept local from then on.
TEST(NetworkPortPurge, WhatCameBeforeThePurgesAnswerIsDropped) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answered" : "never answered");
        ScriptedServer server(answers);
        std::string failure;
        std::unique_ptr<Transport> link = OpenNetworkPort(server.Address(), 115200, failure);
        ASSERT_NE(link, nullptr) << failure;
        std::array<std::uint8_t, 3> bytes{};
        link->PurgeLink(kNoLocation);
        const Transfer read = link->LinkRead(bytes.data(), bytes.size(), kNoLocation);
        if (answers) {
            EXPECT_EQ(read.count, 3U);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
        } else {
            // Nothing is read until the purge is given up; then the next purge stays here.
            EXPECT_EQ(read.count, 0U);
            std::this_thread::sleep_for(2500ms);
            link->PurgeLink(kNoLocation);
            EXPECT_EQ(link->LinkRead(bytes.data(), bytes.size(), kNoLocation).count, 0U);
        }
        link->Close();
    }
}

// Failures that need no server: each names the address and the system's reason.
TEST(NetworkPortOpen, FailuresNameTheAddressAndTheReason) {
    std::string failure;
    const std::string closed = "rfc2217://127.0.0.1:" + std::to_string(sim::FreeTcpPort());
    EXPECT_EQ(OpenNetworkPort(closed, 115200, failure), nullptr);
    EXPECT_EQ(failure, closed + ": Connection refused");
    EXPECT_EQ(OpenNetworkPort("rfc2217://no-such-host.invalid:7000", 115200, failure), nullptr);
    EXPECT_EQ(failure.rfind("rfc2217://no-such-host.invalid:7000: ", 0), 0U) << failure;
    EXPECT_EQ(OpenNetworkPort("rfc2217://shack", 115200, failure), nullptr);
    EXPECT_NE(failure.find("port is missing"), std::string::npos) << failure;
}

// A Telnet server that refuses the Com Port option, and one that takes the connection and then
// says nothing: both leave a raw link that says so; its reads end by their time-outs.
TEST(NetworkPortOpen, AServerWithoutTheOptionGivesARawLinkWithANote) {
    struct Case {
        std::vector<std::uint8_t> serverSays;
        const char* note;
    };
    const Case cases[] = {
        {{0xFF, 0xFE, 44}, "refused the serial port option"},  // IAC DONT COM-PORT-OPTION
        {{}, "did not answer the Telnet options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        std::thread server([listener, &c] {
            const int client = ::accept(listener, nullptr, nullptr);
            if (!c.serverSays.empty()) {
                ::send(client, c.serverSays.data(), c.serverSays.size(), MSG_NOSIGNAL);
            }
            std::uint8_t sink[256];
            while (::recv(client, sink, sizeof sink, 0) > 0) {
            }
            ::close(client);
        });
        const std::string text = "rfc2217://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        std::string failure;
        std::unique_ptr<Transport> link = OpenNetworkPort(text, 115200, failure);
        ASSERT_NE(link, nullptr) << failure;
        auto& port = static_cast<NetworkPort&>(*link);
        EXPECT_FALSE(port.ControlsLines());
        EXPECT_NE(port.Description().find(c.note), std::string::npos) << port.Description();
        EXPECT_NE(link->PowerLineUnavailable().find(c.note), std::string::npos);
        EXPECT_EQ(Poll(*link), PollOutcome::ReplyLost);
        link->Close();
        server.join();
        ::close(listener);
    }
}

}  // namespace
}  // namespace rcterm
