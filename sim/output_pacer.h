#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "sim/reply_piece.h"

namespace rcterm::sim {

// Schedules replies onto the line: at a baud rate, byte k of a piece is handed over no earlier
// than the piece's start plus (k + 1) byte times, in chunks of a few bytes; unpaced, at once.
class OutputPacer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Bytes handed over together when paced: a chunk goes when its last byte is due.
    static constexpr std::size_t kChunk = 4;

    // Queues the reply to a frame that arrived at trigger; it follows what is queued already.
    void enqueue(std::vector<ReplyPiece> pieces, TimePoint trigger, int baud);
    bool idle() const { return jobs_.empty(); }
    // When the next chunk is due; nothing when the queue is empty.
    std::optional<TimePoint> nextDue() const;
    // The bytes that may be handed to the line at now; empty when none is due yet.
    std::span<const std::uint8_t> dueBytes(TimePoint now) const;
    // The line took count of the due bytes at now.
    void written(std::size_t count, TimePoint now);
    // Forgets everything queued.
    void clear() { jobs_.clear(); }

  private:
    struct Job {
        std::vector<ReplyPiece> pieces;
        TimePoint trigger;
        int baud = 0;
    };

    const ReplyPiece& piece() const { return jobs_.front().pieces[pieceIndex_]; }
    TimePoint dueAfter(std::size_t bytes) const;
    void startJob();

    std::deque<Job> jobs_;
    std::size_t pieceIndex_ = 0;
    std::size_t offset_ = 0;
    TimePoint pieceStart_{};
    TimePoint lineFree_{};
};

}  // namespace rcterm::sim
