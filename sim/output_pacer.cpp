/*
 * OutputPacer queues one job per reply: its pieces, its trigger time and its baud rate. Only the
 * front job is active, and pieceIndex_, offset_ and pieceStart_ mark how far it has got. A caller
 * waits until nextDue, writes what dueBytes offers, and reports with written. written moves on
 * through pieces and jobs and records lineFree_, so a later reply never starts before the earlier
 * one is done.
 */
#include "sim/output_pacer.h"

#include <algorithm>
#include <utility>

#include "sim/wire_time.h"

namespace rcterm::sim {

namespace {

std::chrono::milliseconds delayOf(const ReplyPiece& piece) {
    return std::chrono::milliseconds{std::max(0, piece.delayMs)};
}

}  // namespace

void OutputPacer::enqueue(std::vector<ReplyPiece> pieces, TimePoint trigger, int baud) {
    // An empty piece is only a pause: its delay moves to the piece after it.
    std::vector<ReplyPiece> kept;
    int carried = 0;
    // Example: {empty, 100 ms} then {"A", 20 ms} keeps only "A", with 120 ms. The delay of
    // trailing empty pieces is dropped.
    for (ReplyPiece& piece : pieces) {
        if (piece.bytes.empty()) {
            carried += std::max(0, piece.delayMs);
            continue;
        }
        piece.delayMs = std::max(0, piece.delayMs) + carried;
        carried = 0;
        kept.push_back(std::move(piece));
    }
    if (kept.empty()) {
        return;
    }
    jobs_.push_back(Job{std::move(kept), trigger, baud});
    // Only a job that finds the queue empty starts here; written starts the next job when the one
    // ahead finishes.
    if (jobs_.size() == 1) {
        startJob();
    }
}

void OutputPacer::startJob() {
    pieceIndex_ = 0;
    offset_ = 0;
    const Job& job = jobs_.front();
    // A reply starts at the later of its trigger and the end of the previous reply, plus its first
    // piece's delay.
    pieceStart_ = std::max(job.trigger, lineFree_) + delayOf(job.pieces.front());
}

OutputPacer::TimePoint OutputPacer::dueAfter(std::size_t bytes) const {
    return pieceStart_ + wireTime(bytes, jobs_.front().baud);
}

std::optional<OutputPacer::TimePoint> OutputPacer::nextDue() const {
    if (jobs_.empty()) {
        return std::nullopt;
    }
    if (jobs_.front().baud <= 0) {
        return pieceStart_;
    }
    // Paced output waits for the last byte of the next chunk of up to kChunk bytes, or of whatever
    // is left of the piece.
    return dueAfter(std::min(piece().bytes.size(), offset_ + kChunk));
}

std::span<const std::uint8_t> OutputPacer::dueBytes(TimePoint now) const {
    if (jobs_.empty() || now < pieceStart_) {
        return {};
    }
    const std::vector<std::uint8_t>& bytes = piece().bytes;
    std::size_t end = bytes.size();
    if (jobs_.front().baud > 0) {
        // The largest count whose last byte is due, found by stepping from what is written.
        end = offset_;
        while (end < bytes.size() && dueAfter(end + 1) <= now) {
            ++end;
        }
    }
    return std::span<const std::uint8_t>(bytes).subspan(offset_, end - offset_);
}

void OutputPacer::written(std::size_t count, TimePoint now) {
    if (jobs_.empty()) {
        return;
    }
    offset_ += count;
    if (offset_ < piece().bytes.size()) {
        return;
    }
    offset_ = 0;
    ++pieceIndex_;
    if (pieceIndex_ < jobs_.front().pieces.size()) {
        // The next piece's delay counts from when the last write happened, not from when it was
        // due.
        pieceStart_ = now + delayOf(piece());
        return;
    }
    lineFree_ = now;
    jobs_.pop_front();
    if (!jobs_.empty()) {
        startJob();
    }
}

}  // namespace rcterm::sim
