/*
 * Runs an AmpSimulator behind a NetworkListener on a free local port and talks to it over TCP, in
 * RFC 2217 Telnet mode and in raw mode. The tests check the option greeting, the com-port answers,
 * and the DTR changes written to the simulator's frame log. They also check that display replies
 * come back whole, that one client is served at a time, that random noise leaves the listener
 * serving, and that stop returns while a command is half sent. A last test spawns the simulator
 * program and reads its printed address from a pipe.
 */
#include "sim/network_listener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/telnet_codes.h"
#include "link/telnet_reader.h"
#include "raw_line.h"
#include "sim/amp_simulator.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tcp_test_client.h"

namespace rcterm::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test::TcpTestClient;
namespace t = telnet;
namespace cp = telnet::comport;

// Three 0xAA bytes, two length bytes, two complement bytes, 362 counted bytes and two sum bytes: 3
// + 2 + 2 + 362 + 2 = 371.
constexpr std::size_t kDisplayReplySize = 371;

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Doubles each 0xFF, so the data crosses the Telnet connection unchanged.
Bytes escaped(const Bytes& data) {
    Bytes out;
    t::AppendEscaped(data.data(), data.size(), out);
    return out;
}

// A com-port subnegotiation is IAC, SB, the option, the parameters, IAC, SE: 10 bytes with four
// parameters and 7 with one.
Bytes comPort(const Bytes& parameters) {
    return t::Subnegotiation(t::kOptionComPort, parameters);
}

const Bytes kGreeting = concat({t::OptionCommand(t::kWill, 0), t::OptionCommand(t::kDo, 0),
                                t::OptionCommand(t::kWill, 3), t::OptionCommand(t::kDo, 3),
                                t::OptionCommand(t::kWill, 44)});
// The listener must agree to each request in the same order, answering DO to WILL and WILL to DO.
const Bytes kGreetingAnswer =
    concat({t::OptionCommand(t::kDo, 0), t::OptionCommand(t::kWill, 0), t::OptionCommand(t::kDo, 3),
            t::OptionCommand(t::kWill, 3), t::OptionCommand(t::kDo, 44)});

// The data of a Telnet connection, IAC doubling undone, until count bytes have come.
Bytes readTelnetData(TcpTestClient& client, std::size_t count, std::chrono::milliseconds limit) {
    // Asks only for what is still missing, 100 ms at a time, and stops once count data bytes have
    // come or the limit passes, so a timeout returns fewer bytes; Telnet commands found in between
    // are collected and dropped.
    t::TelnetReader reader;
    Bytes data;
    std::vector<t::Command> commands;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (data.size() < count && std::chrono::steady_clock::now() < end) {
        const Bytes piece = client.read(count - data.size(), 100ms);
        reader.Feed(piece.data(), piece.size(), data, commands);
    }
    return data;
}

// A started simulator served by a listener on a free port of 127.0.0.1, with its frame log.
struct Served {
    // folder is declared before sim, so it already exists when sim's options are built from its
    // path. The listener is made only after sim.start(), because it needs sim.devicePath(). Port 0
    // lets the system choose the port, which port() reads back. Notes from the listener go into
    // the simulator's log, which the DTR tests read.
    explicit Served(ListenMode mode)
        : folder("rcterm-sim-listen"), sim([&] {
              SimOptions options;
              options.logPath = (folder.Path() / "frames.log").string();
              return options;
          }()) {
        sim.start();
        listener = std::make_unique<NetworkListener>(
            ListenOptions{"127.0.0.1", 0, mode}, sim.devicePath(),
            [this](const std::string& text) { sim.logNote(text); });
        listener->start();
    }

    // Reads the whole frame log into one string.
    std::string logText() const {
        std::ifstream file(folder.Path() / "frames.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    rcterm::test::TempFolder folder;
    AmpSimulator sim;
    // Declared last, so it is destroyed first, before the simulator it serves.
    std::unique_ptr<NetworkListener> listener;
};

TEST(NetworkListener, Rfc2217ClientGreetsSetsTheLinePollsAndPulsesDtr) {
    Served s(ListenMode::Rfc2217);
    EXPECT_EQ(s.listener->address(), "rfc2217://127.0.0.1:" + std::to_string(s.listener->port()));
    TcpTestClient client(s.listener->port());
    client.write(kGreeting);
    EXPECT_EQ(client.read(kGreetingAnswer.size(), 2s), kGreetingAnswer);

    // The answer carries the rate the pseudo-terminal took, read back after tcsetattr.
    client.write(comPort({cp::kSetBaudRate, 0x00, 0x01, 0xC2, 0x00}));
    // In RFC 2217 the server answers with the command code plus 100; 0x0001C200 is 115200,
    // big-endian.
    EXPECT_EQ(client.read(10, 2s), comPort({101, 0x00, 0x01, 0xC2, 0x00}));

    // keyFrame(0x80) gives the same six bytes as the poll frame, escaped for Telnet; the simulator
    // counts one poll and answers with one display reply.
    client.write(escaped(test::keyFrame(0x80)));
    const Bytes reply = readTelnetData(client, kDisplayReplySize, 2s);
    EXPECT_TRUE(test::isGoodDisplayReply(reply));
    EXPECT_EQ(s.sim.pollCount(), 1U);

    // Set-control 8 and then 9 turn DTR on and then off. Each answer is 7 bytes, 14 in all, and
    // the log must show ON before OFF.
    client.write(concat({comPort({cp::kSetControl, 8}), comPort({cp::kSetControl, 9})}));
    EXPECT_EQ(client.read(14, 2s), concat({comPort({105, 8}), comPort({105, 9})}));
    EXPECT_EQ(s.listener->controlCommands(), (Bytes{8, 9}));
    const std::string log = s.logText();
    const std::size_t on = log.find(" DTR ON\n");
    ASSERT_NE(on, std::string::npos) << log;
    EXPECT_NE(log.find(" DTR OFF\n", on), std::string::npos) << log;
    EXPECT_EQ(s.listener->lastError(), "");
}

TEST(NetworkListener, RawModeRelaysBytesUnchanged) {
    Served s(ListenMode::Raw);
    EXPECT_EQ(s.listener->address(), "tcp://127.0.0.1:" + std::to_string(s.listener->port()));
    TcpTestClient client(s.listener->port());
    // Telnet would take IAC IAC as one data byte and IAC DO 1 as a command: raw gives all four.
    client.write(concat({{0xFF, 0xFF, 0xFF, 0x01}, test::keyFrame(0x80)}));
    EXPECT_TRUE(test::isGoodDisplayReply(client.read(kDisplayReplySize, 2s)));
    // The four leading bytes form no frame, so the simulator's decoder discards them and then
    // answers the poll.
    EXPECT_EQ(s.sim.discardedBytes(), 4U);
    EXPECT_TRUE(s.listener->controlCommands().empty());
}

TEST(NetworkListener, ServesOneClientAtATimeAndTheNextAfterItLeaves) {
    Served s(ListenMode::Raw);
    auto first = std::make_unique<TcpTestClient>(s.listener->port());
    first->write(test::keyFrame(0x80));
    ASSERT_TRUE(test::isGoodDisplayReply(first->read(kDisplayReplySize, 2s)));

    // While the first client holds the line, the server closes a second one, and the first keeps
    // being served.
    TcpTestClient second(s.listener->port());
    EXPECT_TRUE(second.closedByServer(2s));
    first->write(test::keyFrame(0x80));
    EXPECT_TRUE(test::isGoodDisplayReply(first->read(kDisplayReplySize, 2s)));

    first.reset();
    // The listener may take the next client before it has seen the first one leave.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        // A fresh connection each round; a refused one reads no reply, and the loop tries again
        // until the deadline.
        TcpTestClient next(s.listener->port());
        next.write(test::keyFrame(0x80));
        answered = test::isGoodDisplayReply(next.read(kDisplayReplySize, 500ms));
    }
    EXPECT_TRUE(answered);
}

// Noise from the network reaches the amplifier as noise; the listener neither stops nor grows.
TEST(NetworkListener, GarbageFromAClientLeavesTheListenerServing) {
    Served s(ListenMode::Rfc2217);
    {
        TcpTestClient client(s.listener->port());
        client.write(kGreeting);
        // A fixed seed makes the noise the same on every run. byte(random) < 64 holds a quarter of
        // the time, so about one byte in four is 0xFF, and IAC sequences of every kind come up
        // often; 64 pieces of 4096 bytes make 256 KiB.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int piece = 0; piece < 64; ++piece) {
            Bytes noise(4096);
            for (std::uint8_t& b : noise) {
                b = static_cast<std::uint8_t>(byte(random) < 64 ? 0xFF : byte(random));
            }
            client.write(noise);
            client.read(1 << 20, 5ms);  // take the answers, so that neither side blocks
        }
    }
    // The noisy client has closed. Retry with new clients until one gets the greeting answer and a
    // good display reply, in case the listener has not yet let the old connection go.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        TcpTestClient next(s.listener->port());
        next.write(kGreeting);
        if (next.read(kGreetingAnswer.size(), 500ms) != kGreetingAnswer) {
            continue;
        }
        next.write(escaped(test::keyFrame(0x80)));
        answered = test::isGoodDisplayReply(readTelnetData(next, kDisplayReplySize, 1s));
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(s.listener->lastError(), "");
}

TEST(NetworkListener, StopReturnsWithAClientConnectedInTheMiddleOfACommand) {
    Served s(ListenMode::Rfc2217);
    TcpTestClient client(s.listener->port());
    client.write(kGreeting);
    ASSERT_EQ(client.read(kGreetingAnswer.size(), 2s), kGreetingAnswer);
    // IAC, SB, the com-port option, set-baud-rate and one rate byte, with no IAC SE, so the
    // listener is in the middle of a subnegotiation when stop is called.
    client.write({t::kIac, t::kSb, t::kOptionComPort, cp::kSetBaudRate, 0x00});
    // stop runs on another thread, so a hang shows up as a timeout instead of blocking the test.
    auto stopped = std::async(std::launch::async, [&] { s.listener->stop(); });
    // A generous bound: this catches a stop that hangs, it measures nothing.
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(client.closedByServer(2s));
}

// The program prints the address on its own line and writes the control lines to its log.
TEST(NetworkListener, ProgramPrintsItsAddressAndLogsDtr) {
    // XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into the temp folder, so anything the program
    // finds through them stays inside this test.
    const rcterm::test::TempFolder root("rcterm-ampsim-listen");
    const rcterm::test::ScopedEnv config("XDG_CONFIG_HOME", (root.Path() / "config").string());
    const rcterm::test::ScopedEnv runtime("XDG_RUNTIME_DIR", root.Path().string());
    const std::string program = RCTERM_AMPSIM_PATH;
    const std::string log = (root.Path() / "frames.log").string();
    std::vector<std::string> args = {program, "--listen", "0", "--log", log};
    // argv points into the strings of args, which must outlive posix_spawn; it ends with the null
    // pointer that exec needs.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child, which sees only the copy that adddup2 makes
    // on its stdout. Closing the write end here lets read see end of file if the child exits.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char c = 0;
    // Reads one byte at a time until two lines have come: the device path, then the address.
    while (std::count(printed.begin(), printed.end(), '\n') < 2 && ::read(out[0], &c, 1) == 1) {
        printed += c;
    }
    ::close(out[0]);
    // second is the start of the second line; dropping its trailing newline leaves the address.
    const std::size_t second = printed.find('\n') + 1;
    const std::string address = printed.substr(second, printed.size() - second - 1);
    EXPECT_TRUE(printed.starts_with("/dev/pts/")) << printed;
    ASSERT_TRUE(address.starts_with("rfc2217://127.0.0.1:")) << printed;
    // The port is the text after the last colon.
    const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    {
        TcpTestClient client(port);
        // The greeting and a DTR pulse go in one write; the answer is the greeting answer plus the
        // 14 bytes of two set-control replies.
        client.write(
            concat({kGreeting, comPort({cp::kSetControl, 8}), comPort({cp::kSetControl, 9})}));
        EXPECT_EQ(client.read(kGreetingAnswer.size() + 14, 2s),
                  concat({kGreetingAnswer, comPort({105, 8}), comPort({105, 9})}));
    }
    ::kill(pid, SIGTERM);
    // After SIGTERM the program must exit on its own, with status 0, within 10 s.
    const std::optional<int> status = rcterm::test::WaitForExit(pid, 10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    std::ifstream file(log);
    std::string line;
    std::vector<std::string> notes;
    while (std::getline(file, line)) {
        // Drops the text up to the first space of each log line, leaving the note; the log must
        // hold exactly the two DTR notes.
        notes.push_back(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"DTR ON", "DTR OFF"}));
}

}  // namespace
}  // namespace rcterm::sim
