/*
 * Drives the simulator's boot loader over the raw line as a terminal would: enter with a key
 * frame, select a block id, send its data, verify the package sum and leave. Session wraps each
 * step as an exchange with its own reply size and timeout. The tests compare sum replies with sums
 * computed here over generated blocks, then read back the stored image, the block ids and the
 * output file. Fault tests set a BootFault before entering and check which reply goes missing or
 * wrong.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/command_frame.h"
#include "running_sim.h"

namespace rcterm::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test::commandFrame;
using test::keyFrame;
using test::RunningSim;

const Bytes kAck = {0x55, 0x55, 0x55, 0x01, 0x06, 0x06};

// Fills one firmware block with (i * 31 + seed) mod 256, so seed 1 gives 1, 32, 63 and so on, and
// different seeds give different contents.
Bytes block(std::uint8_t seed) {
    Bytes data(kFirmwareBlockSize);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 31 + seed);
    }
    return data;
}

// Plain unsigned 32-bit byte sum, the value a block's sum reply is compared against.
std::uint32_t sumOf(const Bytes& data) {
    std::uint32_t sum = 0;
    for (const std::uint8_t b : data) {
        sum += b;
    }
    return sum;
}

// The 32-bit sum in bytes 4 to 7 of a 9-byte sum reply; fails the test on a short reply.
std::uint32_t sumReply(const Bytes& reply) {
    EXPECT_EQ(reply.size(), 9U);
    if (reply.size() != 9) {
        return 0;
    }
    // Little-endian, so bytes 4 to 7 of 0x10 0x20 0x00 0x00 give 0x2010. Byte 7 is widened first
    // because shifting a promoted int left by 24 could run into its sign bit.
    return reply[4] | (reply[5] << 8) | (reply[6] << 16) |
           (static_cast<std::uint32_t>(reply[7]) << 24);
}

// The terminal's side of a boot-loader session, frame by frame.
struct Session {
    explicit Session(RunningSim& sim) : s(sim) {}
    Bytes enter() { return s.exchange(keyFrame(0x66), 6, 500ms); }
    Bytes select(std::uint8_t id) { return s.exchange(commandFrame({0xC0, id}), 6, 500ms); }
    Bytes data(const Bytes& bytes, bool goodCheck = true) {
        Bytes frame = commandFrame(bytes);
        if (!goodCheck) {
            // Flipping every bit of the last byte spoils the frame's check byte and leaves the
            // payload as it was.
            frame.back() ^= 0xFF;
        }
        return s.exchange(frame, 9, 1s);
    }
    Bytes verify() { return s.exchange(keyFrame(0xCF), 9, 500ms); }
    RunningSim& s;
};

TEST(BootLoader, SessionStoresTheImageAndWritesItOut) {
    const auto out = std::filesystem::temp_directory_path() /
                     ("rcterm_sim_fw_" + std::to_string(::getpid()) + ".bin");
    // Removes a leftover file so the final comparison sees only this session's output; the pid in
    // the name keeps parallel runs apart.
    std::filesystem::remove(out);
    RunningSim s(SimOptions{.firmwareOutPath = out.string()});
    Session boot(s);
    s.send(keyFrame(0x64));
    EXPECT_EQ(s.poll().status, 0xFE);  // standby allows the update
    EXPECT_EQ(boot.enter(), kAck);
    EXPECT_TRUE(s.sim.inBootLoader());
    const Bytes blocks[3] = {block(1), block(2), block(3)};
    const std::uint8_t ids[3] = {0x10, 0x11, 0x12};
    std::uint32_t packageSum = 0;
    // Each block goes under its own id, and the package sum adds up the per-block sums that the
    // verify reply must match.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boot.select(ids[i]), kAck);
        EXPECT_EQ(sumReply(boot.data(blocks[i])), sumOf(blocks[i]));
        packageSum += sumOf(blocks[i]);
    }
    // The boot loader knows no display poll.
    EXPECT_TRUE(s.exchange(keyFrame(0x80), 1, 200ms).empty());
    EXPECT_EQ(sumReply(boot.verify()), packageSum);
    // This key code leaves the boot loader, after which display polls are answered again.
    s.send(keyFrame(0x67));
    EXPECT_FALSE(s.sim.inBootLoader());
    EXPECT_EQ(s.poll().status, 0xFE);

    Bytes image;
    for (const Bytes& b : blocks) {
        image.insert(image.end(), b.begin(), b.end());
    }
    // The expected image is the three blocks joined in the order they were sent.
    EXPECT_EQ(s.sim.firmwareImage(), image);
    EXPECT_EQ(s.sim.blockIds(), Bytes(std::begin(ids), std::end(ids)));
    std::ifstream file(out, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(file), {}), image);
    std::filesystem::remove(out);
}

TEST(BootLoader, DataWithABadCheckIsRefusedWithTheComplementedSum) {
    RunningSim s;
    Session boot(s);
    boot.enter();
    boot.select(1);
    const Bytes data = block(9);
    // With a spoiled check, the reply carries the bitwise complement of the data's sum and nothing
    // is stored. The same data resent with a good check is then accepted.
    EXPECT_EQ(sumReply(boot.data(data, false)), ~sumOf(data));
    EXPECT_TRUE(s.sim.firmwareImage().empty());
    EXPECT_EQ(sumReply(boot.data(data)), sumOf(data));
    EXPECT_EQ(s.sim.firmwareImage(), data);
}

TEST(BootLoader, OnlineCodeLeavesItSoPollingWorksAgain) {
    RunningSim s;
    Session boot(s);
    boot.enter();
    s.send(keyFrame(0x65));
    EXPECT_FALSE(s.sim.inBootLoader());
    EXPECT_EQ(s.poll().status, 0xFE);
}

TEST(BootLoaderFault, NoAckOnEntryKeepsTheApplication) {
    RunningSim s;
    s.sim.setBootFault(BootFault::NoAckOnEntry);
    Session boot(s);
    EXPECT_TRUE(boot.enter().empty());
    EXPECT_FALSE(s.sim.inBootLoader());
}

TEST(BootLoaderFault, NoAckOnBlockSelect) {
    RunningSim s;
    s.sim.setBootFault(BootFault::NoAckOnBlockSelect);
    Session boot(s);
    EXPECT_EQ(boot.enter(), kAck);
    EXPECT_TRUE(boot.select(1).empty());
}

TEST(BootLoaderFault, WrongSumOnceThenRightAndTheResendReplacesTheBlock) {
    RunningSim s;
    s.sim.setBootFault(BootFault::WrongSumOnce);
    Session boot(s);
    boot.enter();
    boot.select(4);
    const Bytes data = block(4);
    // The first data frame gets a wrong sum. Resending the same block under the same id replaces
    // it, so the image holds one copy and blockIds lists 4 once.
    EXPECT_NE(sumReply(boot.data(data)), sumOf(data));
    EXPECT_EQ(sumReply(boot.data(data)), sumOf(data));
    EXPECT_EQ(s.sim.firmwareImage(), data);
    EXPECT_EQ(s.sim.blockIds(), Bytes{4});
}

TEST(BootLoaderFault, WrongSumAlways) {
    RunningSim s;
    s.sim.setBootFault(BootFault::WrongSumAlways);
    Session boot(s);
    boot.enter();
    boot.select(4);
    const Bytes data = block(4);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_NE(sumReply(boot.data(data)), sumOf(data)) << attempt;
    }
}

TEST(BootLoaderFault, WrongFinalSum) {
    RunningSim s;
    s.sim.setBootFault(BootFault::WrongFinalSum);
    Session boot(s);
    boot.enter();
    boot.select(4);
    const Bytes data = block(4);
    EXPECT_EQ(sumReply(boot.data(data)), sumOf(data));
    // Block sums stay right here; only the package sum in the verify reply is wrong.
    EXPECT_NE(sumReply(boot.verify()), sumOf(data));
}

TEST(BootLoader, PacedBlockTakesAtLeastItsWireTime) {
    RunningSim s(SimOptions{.baud = 115200});
    Session boot(s);
    boot.enter();
    boot.select(1);
    const Bytes data = block(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sumReply(boot.data(data)), sumOf(data));
    // 4101 bytes out, 9 back, ten bits each.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(356771));
}

}  // namespace
}  // namespace rcterm::sim
