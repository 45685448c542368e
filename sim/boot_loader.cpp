/*
 * Simulates the boot loader's session. enter opens a session, and selectBlock names the block that
 * the next data frame fills. receiveBlock stores that block and answers with its byte sum, and
 * verify answers with the sum of all stored sums. A BootFault makes a chosen step silent or its
 * sum wrong.
 */
#include "sim/boot_loader.h"

#include "sim/reply_encoder.h"

namespace rcterm::sim {

namespace {

// Wraps modulo 2^32; a 4096-byte block sums to at most 4096 × 255 = 1044480, so one block never
// wraps.
std::uint32_t byteSum(const std::vector<std::uint8_t>& data) {
    std::uint32_t sum = 0;
    for (const std::uint8_t b : data) {
        sum += b;
    }
    return sum;
}

}  // namespace

std::vector<std::uint8_t> BootLoader::enter() {
    // The fault leaves the loader inactive as well as silent.
    if (fault_ == BootFault::NoAckOnEntry) {
        return {};
    }
    // Entering again while active only acknowledges; the session and its blocks are kept.
    if (!active_) {
        active_ = true;
        selected_.reset();
        stored_.reset();
        dataFrames_ = 0;
        blocks_.clear();
    }
    return encodeAck();
}

std::vector<std::uint8_t> BootLoader::selectBlock(std::uint8_t blockId) {
    if (fault_ == BootFault::NoAckOnBlockSelect) {
        return {};
    }
    selected_ = blockId;
    // Cleared so that the next accepted data frame is appended as a new block rather than
    // replacing the previous one.
    stored_.reset();
    return encodeAck();
}

std::vector<std::uint8_t> BootLoader::receiveBlock(const std::vector<std::uint8_t>& data,
                                                   bool checkOk) {
    const std::uint32_t sum = byteSum(data);
    if (!checkOk || !selected_ || data.size() != kFirmwareBlockSize) {
        // Nothing is stored or counted; for a sum of 4096 the reply is 0xFFFFEFFF, which never
        // equals the real sum.
        return encodeSumReply(~sum);
    }
    Block block{*selected_, data, sum};
    if (stored_) {
        blocks_[*stored_] = std::move(block);
    } else {
        stored_ = blocks_.size();
        blocks_.push_back(std::move(block));
    }
    ++dataFrames_;
    // dataFrames_ counts the session's accepted frames, so WrongSumOnce spoils only the first. The
    // block is stored either way, and its resend replaces it.
    const bool wrong = fault_ == BootFault::WrongSumAlways ||
                       (fault_ == BootFault::WrongSumOnce && dataFrames_ == 1);
    return encodeSumReply(wrong ? sum + 1 : sum);
}

std::vector<std::uint8_t> BootLoader::verify() {
    std::uint32_t packageSum = 0;
    for (const Block& block : blocks_) {
        packageSum += block.sum;
    }
    return encodeSumReply(fault_ == BootFault::WrongFinalSum ? packageSum + 1 : packageSum);
}

std::vector<std::uint8_t> BootLoader::image() const {
    std::vector<std::uint8_t> out;
    out.reserve(blocks_.size() * kFirmwareBlockSize);
    for (const Block& block : blocks_) {
        out.insert(out.end(), block.data.begin(), block.data.end());
    }
    return out;
}

std::vector<std::uint8_t> BootLoader::blockIds() const {
    std::vector<std::uint8_t> ids;
    ids.reserve(blocks_.size());
    for (const Block& block : blocks_) {
        ids.push_back(block.id);
    }
    return ids;
}

}  // namespace rcterm::sim
