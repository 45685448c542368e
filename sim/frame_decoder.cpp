/*
 * Assembles command frames one byte at a time with a three-state machine. Hunting counts 0x55 sync
 * bytes until a length byte follows at least three of them. Payload collects that many bytes.
 * Check compares the next byte with the 8-bit sum of the payload and returns the frame whether the
 * sum matches or not, with checkOk recording which. Every byte, syncs included, is kept in
 * frame_.bytes, so an abandoned frame adds its whole length to discarded_.
 */
#include "sim/frame_decoder.h"

#include <utility>

#include "link/command_frame.h"

namespace rcterm::sim {

namespace {

constexpr std::uint8_t kSync = 0x55;
constexpr int kMinSync = 3;

}  // namespace

void FrameDecoder::abandon() {
    discarded_ += frame_.bytes.size();
    frame_ = ReceivedFrame{};
    state_ = State::Hunting;
}

std::optional<ReceivedFrame> FrameDecoder::push(std::uint8_t byte, Clock::time_point time) {
    // The gap only counts once a frame has begun. The late byte then starts a fresh hunt instead
    // of joining the stale frame.
    if (!frame_.bytes.empty() && time - lastByte_ > kSilenceLimit) {
        abandon();
    }
    lastByte_ = time;
    frame_.bytes.push_back(byte);
    switch (state_) {
        case State::Hunting:
            if (byte == kSync) {
                ++frame_.syncCount;
            } else if (frame_.syncCount >= kMinSync) {
                // A LEN byte equal to 0x55 is counted as one more sync, so it never reaches this
                // branch.
                payloadSize_ = byte == 0 ? kFirmwareBlockSize : byte;
                frame_.payload.reserve(payloadSize_);
                state_ = State::Payload;
            } else {
                // A stray byte before three syncs is dropped together with any syncs seen so far.
                abandon();
            }
            return std::nullopt;
        case State::Payload:
            frame_.payload.push_back(byte);
            if (frame_.payload.size() == payloadSize_) {
                state_ = State::Check;
            }
            return std::nullopt;
        case State::Check:
            break;
    }
    // The sum wraps modulo 256. Example: payload 0x81 0x90 sums to 0x11.
    std::uint8_t sum = 0;
    for (const std::uint8_t b : frame_.payload) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    frame_.checkOk = sum == byte;
    frame_.time = time;
    ReceivedFrame done = std::exchange(frame_, ReceivedFrame{});
    state_ = State::Hunting;
    return done;
}

}  // namespace rcterm::sim
