/*
 * Wraps another transport and forwards every call. Writes and DTR pulses are logged under a mutex,
 * so a test thread can read them while the link is in use.
 */
#include "support/recording_transport.h"

namespace rcterm::test {

RecordingTransport::RecordingTransport(std::unique_ptr<Transport> link) : link_(std::move(link)) {}

bool RecordingTransport::IsOpen() const {
    return link_->IsOpen();
}

Transfer RecordingTransport::LinkRead(std::uint8_t* buffer, std::size_t count, int location) {
    return link_->LinkRead(buffer, count, location);
}

Transfer RecordingTransport::LinkWrite(const std::uint8_t* buffer, std::size_t count,
                                       int location) {
    {
        const std::lock_guard lock(mutex_);
        // The entry is logged before forwarding, so the time is when the write began and a write
        // the link fails is still listed. The lock is released before the link call.
        writes_.push_back({Clock::now(), std::this_thread::get_id(), {buffer, buffer + count}});
    }
    return link_->LinkWrite(buffer, count, location);
}

void RecordingTransport::PurgeLink(int location) {
    link_->PurgeLink(location);
}

void RecordingTransport::PulseDtr() {
    // The start is taken before and the end after the inner pulse, so the recorded pulse spans the
    // whole call.
    const auto start = Clock::now();
    link_->PulseDtr();
    const std::lock_guard lock(mutex_);
    pulses_.push_back({start, Clock::now()});
}

void RecordingTransport::CancelTransfers() {
    link_->CancelTransfers();
}

void RecordingTransport::AllowTransfers() {
    link_->AllowTransfers();
}

void RecordingTransport::Close() {
    link_->Close();
}

std::vector<RecordingTransport::Pulse> RecordingTransport::Pulses() const {
    const std::lock_guard lock(mutex_);
    return pulses_;
}

std::vector<RecordingTransport::Write> RecordingTransport::Writes() const {
    const std::lock_guard lock(mutex_);
    return writes_;
}

}  // namespace rcterm::test
