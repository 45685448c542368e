/*
 * Turns a well-formed display reply into what goes on the line: a list of ReplyPieces, each with a
 * delay before it, chosen by the fault kind in config_. Most kinds edit the reply in place and end
 * in a single piece with no delay. Silence returns no pieces, and Pieces builds its own list. All
 * randomness comes from one mt19937 seeded at construction, so the same seed and the same sequence
 * of replies give the same damage.
 */
#include "sim/fault_injector.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace rcterm::sim {

namespace {

// Offsets in a display reply.
constexpr std::size_t kSyncBytes = 3;
constexpr std::size_t kNlenOffset = 5;
constexpr std::size_t kTypeOffset = 7;
// A reply must hold this header plus the two closing SUM bytes to be spoiled.
constexpr std::size_t kHeaderBytes = 9;

// Reads the little-endian SUM, adds delta modulo 65536 and writes it back. Example: bytes FF 00
// plus 1 become 00 01.
void addToSum(std::vector<std::uint8_t>& reply, int delta) {
    // The 16-bit SUM closes the reply, low byte first.
    const std::size_t at = reply.size() - 2;
    auto sum = static_cast<std::uint16_t>(reply[at] | (reply[at + 1] << 8));
    sum = static_cast<std::uint16_t>(sum + delta);
    reply[at] = static_cast<std::uint8_t>(sum & 0xFF);
    reply[at + 1] = static_cast<std::uint8_t>(sum >> 8);
}

}  // namespace

FaultInjector::FaultInjector(unsigned seed) : random_(seed) {}

void FaultInjector::setConfig(const ReplyFaultConfig& config) {
    if (config.pieceSize == 0) {
        throw std::invalid_argument("the piece size must be at least 1 byte");
    }
    if (config.gapMs < 0) {
        throw std::invalid_argument("the gap between pieces must not be negative");
    }
    if (!(config.damageFraction >= 0.0 && config.damageFraction <= 1.0)) {
        throw std::invalid_argument("the damage fraction must lie between 0 and 1");
    }
    config_ = config;
}

std::vector<ReplyPiece> FaultInjector::apply(std::vector<std::uint8_t> reply) {
    // Shorter replies pass through unchanged as one piece, even under Silence.
    if (reply.size() < kHeaderBytes + 2) {
        return {ReplyPiece{0, std::move(reply)}};
    }
    switch (config_.kind) {
        case ReplyFault::None:
            break;
        case ReplyFault::Silence:
            return {};
        case ReplyFault::WrongSync:
            std::fill_n(reply.begin(), kSyncBytes, std::uint8_t{0xA5});
            break;
        case ReplyFault::BadLength:
            // Flipping the lowest bit guarantees that NLEN no longer matches.
            reply[kNlenOffset] ^= 0x01;
            break;
        case ReplyFault::WrongType:
            // Only TYPE is wrong: SUM is made to match it.
            reply[kTypeOffset] = 0x02;
            addToSum(reply, 1);
            break;
        case ReplyFault::WrongSum:
            addToSum(reply, 1);
            break;
        case ReplyFault::CutShort:
            // Taking the minimum keeps a reply that is already shorter than cutAfter whole. A
            // cutAfter of 0 empties the reply, which then sends nothing, as Silence does.
            reply.resize(std::min(reply.size(), config_.cutAfter));
            break;
        case ReplyFault::Pieces: {
            std::vector<ReplyPiece> pieces;
            // Example: a 250-byte reply with a piece size of 100 gives [0,100) with no delay, then
            // [100,200) and [200,250), each preceded by gapMs.
            for (std::size_t at = 0; at < reply.size(); at += config_.pieceSize) {
                const std::size_t end = std::min(reply.size(), at + config_.pieceSize);
                pieces.push_back(ReplyPiece{at == 0 ? 0 : config_.gapMs,
                                            {reply.begin() + static_cast<std::ptrdiff_t>(at),
                                             reply.begin() + static_cast<std::ptrdiff_t>(end)}});
            }
            return pieces;
        }
        case ReplyFault::Garbage: {
            std::uniform_int_distribution<int> byte(0, 255);
            for (std::uint8_t& b : reply) {
                b = static_cast<std::uint8_t>(byte(random_));
            }
            // Random bytes must not pass for the reply sync by chance.
            if (reply[0] == 0xAA) {
                reply[0] = 0x2A;
            }
            break;
        }
        case ReplyFault::RandomDamage: {
            // One draw is made per reply. On a hit, one position is chosen uniformly and XORed
            // with a mask from 1 to 255, so the byte always changes.
            std::bernoulli_distribution damaged(config_.damageFraction);
            if (damaged(random_)) {
                std::uniform_int_distribution<std::size_t> where(0, reply.size() - 1);
                std::uniform_int_distribution<int> mask(1, 255);
                reply[where(random_)] ^= static_cast<std::uint8_t>(mask(random_));
            }
            break;
        }
    }
    // Only CutShort can leave the reply empty here.
    if (reply.empty()) {
        return {};
    }
    return {ReplyPiece{0, std::move(reply)}};
}

}  // namespace rcterm::sim
