/*
 * Tests the Telnet server with the Com Port option by feeding it client bytes directly, with no
 * socket. A RecordingDevice serves as the serial line: it logs data and purges in order, records
 * control values, and applies a setting only when in range, returning what it then holds. Server
 * pairs that device with a TelnetComPortServer and returns the answer bytes of each feed. The
 * tests cover option negotiation, IAC doubling, the answer to each Com Port command, stream order
 * across any split of the input, and random input.
 */
#include "sim/telnet_com_port_server.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "link/telnet_codes.h"
#include "link/telnet_reader.h"

namespace rcterm::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace t = telnet;
namespace cp = telnet::comport;

// A line that takes every setting it is given and writes down, in order, what reached it.
class RecordingDevice : public ComPortDevice {
  public:
    // Each write becomes one event, so data split across several writes shows up as several
    // events.
    void write(const std::uint8_t* bytes, std::size_t count) override {
        std::string text = "data";
        for (std::size_t i = 0; i < count; ++i) {
            text += " " + std::to_string(bytes[i]);
        }
        events.push_back(text);
    }
    std::uint32_t setBaudRate(std::uint32_t rate) override {
        // A rate of 0 changes nothing and returns the current rate, which the server then answers
        // as a baud query.
        baud = rate != 0 ? rate : baud;
        return baud;
    }
    std::uint8_t setDataSize(std::uint8_t size) override {
        // Sizes 5 to 8 are taken; anything else, such as 0 or 9, leaves the size as it was.
        dataSize = size >= 5 && size <= 8 ? size : dataSize;
        return dataSize;
    }
    std::uint8_t setParity(std::uint8_t value) override {
        parity = value >= 1 && value <= 5 ? value : parity;
        return parity;
    }
    std::uint8_t setStopSize(std::uint8_t value) override {
        // Only 1 and 2 are taken; 3 leaves the stop size unchanged.
        stopSize = value == 1 || value == 2 ? value : stopSize;
        return stopSize;
    }
    void purge(bool fromDevice, bool toDevice) override {
        events.push_back(std::string("purge") + (fromDevice ? " received" : "") +
                         (toDevice ? " sent" : ""));
    }
    // Control values are only recorded here, so the DTR state in the answers is kept by the
    // server.
    void control(std::uint8_t value) override { controls.push_back(value); }

    std::vector<std::string> events;
    Bytes controls;
    std::uint32_t baud = 9600;
    std::uint8_t dataSize = 8;
    std::uint8_t parity = 1;
    std::uint8_t stopSize = 1;
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes option(std::uint8_t verb, std::uint8_t code) {
    return t::OptionCommand(verb, code);
}

Bytes comPort(const Bytes& parameters) {
    return t::Subnegotiation(t::kOptionComPort, parameters);
}

struct Server {
    Bytes feed(const Bytes& bytes) {
        Bytes answers;
        // Answers the server produces go to answers, while the device sees only data and settings.
        server.fromClient(bytes.data(), bytes.size(), answers);
        return answers;
    }
    // The greeting of a client that wants the Com Port option.
    void agree() { feed(option(t::kWill, t::kOptionComPort)); }

    RecordingDevice device;
    // Declared after device, so the device already exists when the server is built with a
    // reference to it.
    TelnetComPortServer server{device};
};

TEST(TelnetComPortServer, AgreesToTheLinkOptionsAndRefusesOthersWithoutEchoingAnswers) {
    struct Case {
        const char* what;
        Bytes from;
        Bytes answer;
    };
    const std::vector<Case> cases = {
        {"will binary", option(t::kWill, 0), option(t::kDo, 0)},
        {"do binary", option(t::kDo, 0), option(t::kWill, 0)},
        {"will sga", option(t::kWill, 3), option(t::kDo, 3)},
        {"do sga", option(t::kDo, 3), option(t::kWill, 3)},
        {"will com port", option(t::kWill, 44), option(t::kDo, 44)},
        {"do com port: the client is no access server", option(t::kDo, 44), option(t::kWont, 44)},
        {"will echo", option(t::kWill, 1), option(t::kDont, 1)},
        {"do terminal type", option(t::kDo, 24), option(t::kWont, 24)},
        // Answers to options that are off already: answering would start a loop.
        {"wont binary while off", option(t::kWont, 0), {}},
        {"dont sga while off", option(t::kDont, 3), {}},
    };
    for (const Case& c : cases) {
        Server s;
        // Each case gets a fresh server, so an earlier agreement cannot change the answer.
        EXPECT_EQ(s.feed(c.from), c.answer) << c.what;
    }

    // A request repeated, then withdrawn, then withdrawn again.
    Server s;
    EXPECT_EQ(s.feed(option(t::kWill, 0)), option(t::kDo, 0));
    // A request for an option already on gets no answer, and so does a refusal of one already off.
    EXPECT_EQ(s.feed(option(t::kWill, 0)), Bytes{});
    EXPECT_EQ(s.feed(option(t::kWont, 0)), option(t::kDont, 0));
    EXPECT_EQ(s.feed(option(t::kWont, 0)), Bytes{});
    EXPECT_EQ(s.feed(option(t::kDo, 3)), option(t::kWill, 3));
    EXPECT_EQ(s.feed(option(t::kDont, 3)), option(t::kWont, 3));
    EXPECT_EQ(s.feed(option(t::kDont, 3)), Bytes{});
}

TEST(TelnetComPortServer, UndoublesIacFromTheClientAndDoublesItTowardsIt) {
    Server s;
    // Doubled 0xFF pairs collapse to single data bytes: 55 FF FF 01 FF FF FF FF reaches the device
    // as 85 255 1 255 255, and nothing is answered.
    EXPECT_EQ(s.feed({0x55, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}), Bytes{});
    ASSERT_EQ(s.device.events, std::vector<std::string>{"data 85 255 1 255 255"});

    Bytes out;
    const Bytes reply = {0x55, 0xFF, 0x00, 0xFF, 0xFF};
    TelnetComPortServer::toClient(reply.data(), reply.size(), out);
    // toClient is static and doubles each 0xFF, so 0xFF 0x00 goes out as 0xFF 0xFF 0x00.
    EXPECT_EQ(out, (Bytes{0x55, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(TelnetComPortServer, AnswersEachComPortCommandWithWhatItApplied) {
    struct Case {
        const char* what;
        Bytes request;
        Bytes answer;
    };
    // Baud values are four big-endian bytes. 0x0001C200 is 115200, and 0x00002580 is 9600, the
    // device's initial rate, which comes back when the value is zero or of the wrong size. A
    // refused setting is answered with the value the device kept. A fresh server answers the DTR
    // query with 9 and reports flow control as 1.
    const std::vector<Case> cases = {
        {"baud 115200", {cp::kSetBaudRate, 0x00, 0x01, 0xC2, 0x00}, {101, 0x00, 0x01, 0xC2, 0x00}},
        // 0xFF inside the value: doubled on the wire both ways, whole in the device.
        {"baud with 0xFF", {cp::kSetBaudRate, 0x00, 0x00, 0xFF, 0xFF}, {101, 0, 0, 0xFF, 0xFF}},
        {"baud query", {cp::kSetBaudRate, 0, 0, 0, 0}, {101, 0x00, 0x00, 0x25, 0x80}},
        {"baud of a wrong size is a query", {cp::kSetBaudRate, 0x01}, {101, 0, 0, 0x25, 0x80}},
        {"data size 7", {cp::kSetDataSize, 7}, {102, 7}},
        {"data size 9 is refused", {cp::kSetDataSize, 9}, {102, 8}},
        {"parity even", {cp::kSetParity, 3}, {103, 3}},
        {"stop size 2", {cp::kSetStopSize, 2}, {104, 2}},
        {"stop size 1.5 is refused", {cp::kSetStopSize, 3}, {104, 1}},
        {"dtr on", {cp::kSetControl, 8}, {105, 8}},
        {"dtr query", {cp::kSetControl, 7}, {105, 9}},
        {"rts on", {cp::kSetControl, 11}, {105, 11}},
        {"no flow control", {cp::kSetControl, 1}, {105, 1}},
        {"hardware flow control stays off", {cp::kSetControl, 3}, {105, 1}},
        {"inbound flow query", {cp::kSetControl, 13}, {105, 14}},
        {"purge both", {cp::kPurgeData, 3}, {112, 3}},
        {"line state mask", {cp::kSetLineStateMask, 0x0F}, {110, 0x0F}},
    };
    // Each case agrees the option first, because Com Port commands sent before that are ignored.
    for (const Case& c : cases) {
        Server s;
        s.agree();
        EXPECT_EQ(s.feed(comPort(c.request)), comPort(c.answer)) << c.what;
    }

    Server s;
    s.agree();
    s.feed(comPort({cp::kSetBaudRate, 0x00, 0x00, 0xFF, 0xFF}));
    // The 0xFF bytes in the value reach the device whole, so 0x0000FFFF gives 65535.
    EXPECT_EQ(s.device.baud, 0xFFFFU);
    const Bytes signature = {100, 'r', 'c', 't', 'e', 'r', 'm', '-', 'a', 'm', 'p', 's', 'i', 'm'};
    // A signature request with no text is answered with code 100 followed by the text in
    // signature.
    EXPECT_EQ(s.feed(comPort({cp::kSignature})), comPort(signature));
}

TEST(TelnetComPortServer, RecordsEveryControlValueAndSwitchesDtr) {
    Server s;
    s.agree();
    const Bytes answers =
        s.feed(concat({comPort({cp::kSetControl, 8}), comPort({cp::kSetControl, 7}),
                       comPort({cp::kSetControl, 9}), comPort({cp::kSetControl, 7})}));
    // Queries reach the device too. The server answers each query with the last DTR value it set,
    // 8 after 8 and 9 after 9.
    EXPECT_EQ(s.device.controls, (Bytes{8, 7, 9, 7}));
    EXPECT_EQ(answers,
              concat({comPort({105, 8}), comPort({105, 8}), comPort({105, 9}), comPort({105, 9})}));
}

TEST(TelnetComPortServer, IgnoresComPortCommandsBeforeTheOptionIsAgreedAndServerCodes) {
    Server s;
    // Before the option is agreed, a command gets no answer and never reaches the device.
    EXPECT_EQ(s.feed(comPort({cp::kSetControl, 8})), Bytes{});
    s.agree();
    EXPECT_EQ(s.feed(comPort({105, 8})), Bytes{});  // a server's answer sent back to us
    // An empty subnegotiation and a flow-control suspend notice are both passed over without an
    // answer.
    EXPECT_EQ(s.feed(comPort({})), Bytes{});
    EXPECT_EQ(s.feed(comPort({cp::kFlowControlSuspend})), Bytes{});
    EXPECT_TRUE(s.device.controls.empty());
}

// A purge or a setting applies between the data around it, wherever the pieces were cut.
TEST(TelnetComPortServer, KeepsDataAndCommandsInStreamOrderAcrossAnySplit) {
    // The stream mixes a doubled 0xFF inside data, a purge, and a baud value containing 0xFF, so
    // cuts fall inside IAC pairs and inside subnegotiations.
    const Bytes stream = concat({option(t::kWill, 44),
                                 {0x41, 0xFF, 0xFF},
                                 comPort({cp::kPurgeData, 2}),
                                 {0x42},
                                 comPort({cp::kSetBaudRate, 0x00, 0x00, 0xFF, 0x00}),
                                 {0x43}});
    Server whole;
    // Feeding the whole stream at once gives the reference answers and event order.
    const Bytes expected = whole.feed(stream);
    ASSERT_EQ(whole.device.events,
              (std::vector<std::string>{"data 65 255", "purge sent", "data 66", "data 67"}));
    // Every cut from 1 to size - 1 is tried on a fresh server, and the answers from both feeds are
    // joined before comparing.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        Server split;
        Bytes answers = split.feed(Bytes(stream.begin(), stream.begin() + cut));
        const Bytes rest = split.feed(Bytes(stream.begin() + cut, stream.end()));
        answers.insert(answers.end(), rest.begin(), rest.end());
        EXPECT_EQ(answers, expected) << "cut at " << cut;
        EXPECT_EQ(split.device.baud, 0xFF00U) << "cut at " << cut;
        std::string data;
        for (const std::string& event : split.device.events) {
            // Neighbouring data events are merged, so a cut that splits data into two writes still
            // compares equal; only where the purge falls matters.
            data += event.starts_with("data") ? event.substr(4) : " | " + event + " |";
        }
        EXPECT_EQ(data, " 65 255 | purge sent | 66 67") << "cut at " << cut;
    }
}

// Whatever a client sends, the answers stay in proportion to it and the server stays usable.
TEST(TelnetComPortServer, SurvivesGarbage) {
    Server s;
    s.agree();
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes noise(200'000);
    for (std::uint8_t& b : noise) {
        // Many IACs, so that every state of the reader is reached.
        b = static_cast<std::uint8_t>(byte(random) < 64 ? 0xFF : byte(random));
    }
    const Bytes answers = s.feed(noise);
    // Answers below three times the input size show that no answer grows out of proportion to what
    // was sent.
    EXPECT_LT(answers.size(), noise.size() * 3);
    // Whatever state the noise left, two IAC SE end it; the noise may have withdrawn the option.
    s.feed({t::kIac, t::kSe, t::kIac, t::kSe});
    s.agree();
    // Data size 0 is out of range, so the answer must report the size the device holds, which
    // shows the server still parses and answers Com Port commands.
    EXPECT_EQ(s.feed(comPort({cp::kSetDataSize, 0})), comPort({102, s.device.dataSize}));
}

}  // namespace
}  // namespace rcterm::sim
