/*
 * Tests the telnet layer used for network links: TelnetReader separates data from option commands,
 * the writer escapes IAC, Rfc2217Client negotiates options and tracks Com Port answers, and
 * ParseNetworkAddress reads the URL an operator types. Streams are built from OptionCommand and
 * Subnegotiation pieces and are fed in pieces of several sizes, so state held between Feed calls
 * is tested at every cut. Rfc2217Client::Feed puts data into one vector and the bytes it wants
 * sent back into another, and it keeps counts of the server's answers that tests query afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/network_address.h"
#include "link/rfc2217_client.h"
#include "link/telnet_codes.h"
#include "link/telnet_reader.h"

namespace rcterm {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace telnet;

// Concatenates frames and data so a test stream reads in the order a server would send it.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A server's answer to a Com Port command: the code plus 100 and the value.
Bytes Answer(std::uint8_t code, Bytes value) {
    value.insert(value.begin(), static_cast<std::uint8_t>(code + comport::kServerOffset));
    return Subnegotiation(kOptionComPort, value);
}

// Collects what the client separated from the stream: plain data bytes and the bytes it wants sent
// back to the server.
struct Fed {
    Bytes data;
    Bytes answers;
};

// Feeds the stream to the client in pieces of pieceSize bytes, so every split is tried.
Fed FeedInPieces(Rfc2217Client& client, const Bytes& stream, std::size_t pieceSize) {
    Fed fed;
    // The last piece takes whatever is left, so a stream whose length is not a multiple of
    // pieceSize is still fed whole.
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        const std::size_t n = std::min(pieceSize, stream.size() - at);
        client.Feed(stream.data() + at, n, fed.data, fed.answers);
    }
    return fed;
}

TEST(TelnetReader, DataWithDoubledIacAndCommandsComeApartWhereverTheStreamIsCut) {
    const Bytes stream = Join({{0x55, kIac, kIac, 0x01},
                               OptionCommand(kDo, kOptionComPort),
                               {0x02},
                               Subnegotiation(kOptionComPort, {101, 0, 0, 0xFF, 0x00}),
                               {kIac, 241 /* NOP */, 0x03}});
    // Every piece size from 1 to the whole stream gets a fresh reader, so a cut between IAC and
    // its next byte, or inside the subnegotiation, must be carried over to the next Feed.
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        TelnetReader reader;
        Bytes data;
        std::vector<Command> commands;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at), data, commands);
        }
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        // The doubled IAC becomes one 0xFF data byte, and the NOP gives neither data nor a
        // Command, which leaves exactly two commands.
        EXPECT_EQ(data, (Bytes{0x55, 0xFF, 0x01, 0x02, 0x03}));
        ASSERT_EQ(commands.size(), 2U);
        EXPECT_EQ(commands[0].verb, kDo);
        EXPECT_EQ(commands[0].option, kOptionComPort);
        // dataOffset counts the data bytes delivered before the command: 0x55, 0xFF and 0x01
        // precede the DO, and 0x02 makes four before the subnegotiation.
        EXPECT_EQ(commands[0].dataOffset, 3U);
        EXPECT_EQ(commands[1].verb, kSb);
        EXPECT_EQ(commands[1].parameters, (Bytes{101, 0, 0, 0xFF, 0x00}));
        EXPECT_EQ(commands[1].dataOffset, 4U);
    }
}

TEST(TelnetReader, AnOverlongOrMalformedSubnegotiationIsDroppedAndReadingGoesOn) {
    Bytes longOne{kIac, kSb, kOptionComPort};
    longOne.insert(longOne.end(), 100000, 0x41);
    // The first subnegotiation carries 100000 bytes before its IAC SE; the second is broken by IAC
    // followed by 7 inside its value. Neither is reported, and the data byte after each still gets
    // through.
    const Bytes stream = Join({longOne, {kIac, kSe, 0x10}, {kIac, kSb, 44, 1, kIac, 7, 0x11}});
    TelnetReader reader;
    Bytes data;
    std::vector<Command> commands;
    reader.Feed(stream.data(), stream.size(), data, commands);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(data, (Bytes{0x10, 0x11}));
}

TEST(TelnetWriter, EscapesIacInDataAndInSubnegotiationValues) {
    Bytes out;
    const Bytes data{0x00, 0xFF, 0xFF, 0x7F};
    AppendEscaped(data.data(), data.size(), out);
    // Each 0xFF data byte is doubled and the rest pass unchanged; in the baud-rate frame only the
    // value's final 0xFF is doubled, while the IACs that open and close the subnegotiation stay
    // single.
    EXPECT_EQ(out, (Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    // 0x0001C2FF: a baud rate whose last byte is 0xFF.
    EXPECT_EQ(Rfc2217Client::SetBaudRate(115455),
              (Bytes{kIac, kSb, kOptionComPort, 1, 0x00, 0x01, 0xC2, 0xFF, 0xFF, kIac, kSe}));
}

TEST(Rfc2217Client, OffersBinaryAndTheComPortOptionAndTakesTheServersAcceptance) {
    Rfc2217Client client;
    // The greeting offers binary, suppress-go-ahead and the Com Port option on the client's side
    // and asks the server for binary and suppress-go-ahead.
    const Bytes greeting = client.Greeting();
    EXPECT_EQ(
        greeting,
        Join({OptionCommand(kWill, kOptionBinary), OptionCommand(kWill, kOptionSuppressGoAhead),
              OptionCommand(kWill, kOptionComPort), OptionCommand(kDo, kOptionBinary),
              OptionCommand(kDo, kOptionSuppressGoAhead)}));
    // The server agrees, offers echo on its own and asks for a terminal type: both refused once;
    // its agreements are not answered (answering answers would never end).
    const Bytes stream = Join({OptionCommand(kDo, kOptionBinary),
                               OptionCommand(kWill, kOptionBinary),
                               OptionCommand(kWill, 1 /* echo */),
                               OptionCommand(kDo, 24),
                               OptionCommand(kDo, kOptionComPort),
                               {0x42}});
    // Each piece size gets a fresh client whose Greeting is called first, as in a session, so no
    // earlier feed colours the result.
    for (std::size_t piece : {1U, 2U, 100U}) {
        Rfc2217Client fresh;
        fresh.Greeting();
        const Fed fed = FeedInPieces(fresh, stream, piece);
        EXPECT_EQ(fresh.comPort(), Rfc2217Client::ComPort::Accepted);
        // Only the unrequested echo offer and the terminal-type request are answered, each with a
        // refusal, and 0x42 comes through as data.
        EXPECT_EQ(fed.answers, Join({OptionCommand(kDont, 1), OptionCommand(kWont, 24)}));
        EXPECT_EQ(fed.data, Bytes{0x42});
    }
}

TEST(Rfc2217Client, AServerThatRefusesTheOptionLeavesRawBytes) {
    Rfc2217Client client;
    client.Greeting();
    const Fed fed = FeedInPieces(client, OptionCommand(kDont, kOptionComPort), 1);
    // DONT for the Com Port option marks it Refused, and the refusal itself gets no reply.
    EXPECT_EQ(client.comPort(), Rfc2217Client::ComPort::Refused);
    EXPECT_TRUE(fed.answers.empty());
}

TEST(Rfc2217Client, CountsAnswersAndKnowsWhichDataCameBeforeThem) {
    Rfc2217Client client;
    client.Greeting();
    // An answer is a Com Port subnegotiation whose first byte is the command code plus the server
    // offset; the signature subnegotiation at the end uses the bare code and so counts as no
    // answer.
    const Bytes stream =
        Join({{0x01, 0x02},
              Answer(comport::kSetBaudRate, {0, 1, 0xC2, 0}),
              Answer(comport::kSetControl, {comport::kControlDtrOn}),
              {0x03},
              Answer(comport::kPurgeData, {comport::kPurgeReceive}),
              {0x04, 0xFF, 0xFF},
              Subnegotiation(kOptionComPort, {comport::kSignature}) /* a query, not an answer */});
    for (std::size_t piece : {1U, 3U, 100U}) {
        Rfc2217Client fresh;
        fresh.Greeting();
        const Fed fed = FeedInPieces(fresh, stream, piece);
        // The closing IAC IAC pair yields a single 0xFF, which makes five data bytes.
        EXPECT_EQ(fed.data, (Bytes{0x01, 0x02, 0x03, 0x04, 0xFF}));
        EXPECT_EQ(fresh.AnswerCount(comport::kSetBaudRate), 1U);
        EXPECT_EQ(fresh.AnswerCount(comport::kSetControl), 1U);
        EXPECT_EQ(fresh.AnswerCount(comport::kSignature), 0U);
        // Three data bytes, 0x01 to 0x03, came before the purge answer, whatever piece size cut
        // the stream.
        EXPECT_EQ(fresh.DataBeforeAnswer(comport::kPurgeData), 3U);
        EXPECT_EQ(fresh.DataProduced(), 5U);
    }
}

TEST(NetworkAddress, ParsesTheFormsAnOperatorWrites) {
    struct Case {
        const char* text;
        bool valid;
        NetworkAddress::Kind kind;
        const char* host;
        const char* port;
    };
    // Valid are rfc2217 and tcp URLs with host and port, where an IPv6 host drops its square
    // brackets. Invalid are a missing port or host, a port of 0 or above 65535, a space in the
    // host, an unclosed bracket, another scheme, or a plain device path.
    const Case cases[] = {
        {"rfc2217://remote-shack.example.net:7000", true, NetworkAddress::Kind::Rfc2217,
         "remote-shack.example.net", "7000"},
        {"tcp://192.168.1.20:4001", true, NetworkAddress::Kind::RawTcp, "192.168.1.20", "4001"},
        {"rfc2217://[::1]:2217", true, NetworkAddress::Kind::Rfc2217, "::1", "2217"},
        {"rfc2217://host", false, {}, "", ""},
        {"rfc2217://host:0", false, {}, "", ""},
        {"rfc2217://host:65536", false, {}, "", ""},
        {"rfc2217://:7000", false, {}, "", ""},
        {"rfc2217://bad host:7000", false, {}, "", ""},
        {"rfc2217://[::1:7000", false, {}, "", ""},
        {"telnet://host:23", false, {}, "", ""},
        {"/dev/ttyUSB0", false, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto address = ParseNetworkAddress(c.text, &error);
        ASSERT_EQ(address.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(address->kind, c.kind);
            EXPECT_EQ(address->host, c.host);
            EXPECT_EQ(address->port, c.port);
            // Text() must rebuild exactly the string that was parsed, brackets included.
            EXPECT_EQ(address->Text(), c.text);
        } else {
            // On failure the error message must quote the rejected input.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace rcterm
