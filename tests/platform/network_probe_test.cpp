#include "platform/network_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux_port_folder.h"
#include "support/temp_config.h"

namespace rcterm {
namespace {

using namespace std::chrono_literals;
using test::TempConfig;

// A TCP socket on 127.0.0.1 at a port of the system's choice. Connections wait in its queue
// until taken, so a test can count them; with a backlog of 0 the queue holds one, and a
// server whose queue is full lets further connects go unanswered.
class Listener {
  public:
    explicit Listener(int backlog = 8) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        EXPECT_EQ(::listen(fd_, backlog), 0);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~Listener() {
        ::close(fd_);
        if (filler_ >= 0) {
            ::close(filler_);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::string Port() const { return std::to_string(port_); }
    // Raw TCP: this listener speaks no Telnet, so only the connect is asked about.
    NetworkAddress Address() const { return {NetworkAddress::Kind::RawTcp, "127.0.0.1", Port()}; }

    // The next connection, waited for up to 10 s; -1 when none came.
    int AcceptOne() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int fd = -1;
        while ((fd = ::accept(fd_, nullptr, nullptr)) < 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        return fd;
    }

    // Accepts and closes every connection waiting now.
    int TakeConnections() {
        int count = 0;
        for (int fd; (fd = ::accept(fd_, nullptr, nullptr)) >= 0; ++count) {
            ::close(fd);
        }
        return count;
    }

    // A connect from the test itself, kept open, so that a backlog of 0 is full.
    void FillQueue() {
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        ASSERT_EQ(::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

  private:
    int fd_;
    int filler_ = -1;
    unsigned short port_ = 0;
};

// A port that nobody listens on: it was listened on a moment ago.
NetworkAddress ClosedAddress() {
    const Listener gone;
    return gone.Address();
}

NetworkProbe::Result AnswerOf(NetworkProbe& probe, const NetworkAddress& server) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    NetworkProbe::Result result = probe.Check(server);
    while (result.state == NetworkProbe::State::Checking &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        result = probe.Check(server);
    }
    return result;
}

TEST(NetworkProbe, TellsWhetherTheServerAnswersAndAsksOnlyOnce) {
    Listener listener;
    NetworkProbe probe;
    const struct {
        NetworkAddress server;
        std::string text;
    } cases[] = {{listener.Address(), "answers"},
                 {ClosedAddress(), "does not answer: Connection refused"}};
    for (const auto& c : cases) {
        // The first look never waits for the answer.
        EXPECT_EQ(ProbeText(probe.Check(c.server)), "checking\u2026");
        EXPECT_EQ(ProbeText(AnswerOf(probe, c.server)), c.text);
    }
    for (int look = 0; look < 3; ++look) {
        EXPECT_EQ(probe.Check(listener.Address()).state, NetworkProbe::State::Answers);
    }
    EXPECT_EQ(listener.TakeConnections(), 1);

    probe.Forget();
    EXPECT_EQ(probe.Check(listener.Address()).state, NetworkProbe::State::Checking);
    EXPECT_EQ(AnswerOf(probe, listener.Address()).state, NetworkProbe::State::Answers);
    EXPECT_EQ(listener.TakeConnections(), 1);
}

// For rfc2217:// the probe also offers the Com Port option, as the terminal will: a server that
// takes it answers; one that refuses it, or says nothing to Telnet, answers with what that means.
TEST(NetworkProbe, TellsWhetherAnRfc2217ServerTakesTheComPortOption) {
    const struct {
        std::vector<std::uint8_t> serverSays;
        std::string text;
    } cases[] = {
        {{0xFF, 0xFD, 44}, "answers"},  // IAC DO COM-PORT-OPTION
        {{0xFF, 0xFE, 44}, "answers, but refuses the serial port option: raw bytes, no DTR"},
        {{}, "answers, but not to the Telnet options: raw bytes, no DTR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Listener listener;
        std::thread server([&] {
            const int client = listener.AcceptOne();
            if (client < 0) {
                return;
            }
            if (!c.serverSays.empty()) {
                ::send(client, c.serverSays.data(), c.serverSays.size(), MSG_NOSIGNAL);
            }
            std::uint8_t sink[64];
            while (::recv(client, sink, sizeof sink, 0) > 0) {
            }
            ::close(client);
        });
        NetworkProbe probe(500ms);
        const NetworkAddress address{NetworkAddress::Kind::Rfc2217, "127.0.0.1", listener.Port()};
        EXPECT_EQ(ProbeText(AnswerOf(probe, address)), c.text);
        server.join();
    }
}

// A server whose queue is full takes no new connection: the probe gives up at its time-out.
// The first probe is forgotten and its owner gone before it ends; the second, started later
// with the same time-out, ends after it, so a write into freed memory would show up here.
TEST(NetworkProbe, ASilentServerTimesOutEvenAfterItsOwnerIsGone) {
    Listener listener(0);
    listener.FillQueue();
    {
        NetworkProbe gone(300ms);
        EXPECT_EQ(gone.Check(listener.Address()).state, NetworkProbe::State::Checking);
    }
    NetworkProbe probe(300ms);
    EXPECT_EQ(ProbeText(AnswerOf(probe, listener.Address())),
              "does not answer: Connection timed out");
}

// Filling the COM port dialog's list and its device line asks nothing on the network.
TEST(ServerEntry, NeitherTheListNorTheDescriptionConnects) {
    TempConfig config;
    Listener listener;
    std::filesystem::create_directories(config.Ports());
    std::ofstream(config.Ports() / "com2") << "rfc2217://127.0.0.1:" << listener.Port() << "\n";
    LinuxPortFolder ports(DeviceLookup{config.Sysfs().string(), config.ById().string(), {}});

    const std::vector<PortListEntry> list = ports.ListPorts();
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].number, 2);
    EXPECT_EQ(list[0].device, "rfc2217://127.0.0.1:" + listener.Port());
    EXPECT_EQ(list[0].access, "network server");
    EXPECT_TRUE(list[0].present);

    const PortDescription description = ports.DescribePort(2);
    EXPECT_EQ(description.text,
              (config.Ports() / "com2").string() + "\nrfc2217://127.0.0.1:" + listener.Port());
    ASSERT_TRUE(description.server.has_value());
    EXPECT_EQ(description.server->Text(), "rfc2217://127.0.0.1:" + listener.Port());
    EXPECT_FALSE(ports.DescribePort(3).server.has_value());

    EXPECT_EQ(listener.TakeConnections(), 0);
}

}  // namespace
}  // namespace rcterm
