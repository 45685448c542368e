#include "support/memory_transport.h"

#include <algorithm>

namespace rcterm::test {

MemoryTransport::MemoryTransport(std::vector<std::uint8_t> incoming)
    : incoming_(std::move(incoming)) {}

Transfer MemoryTransport::LinkRead(std::uint8_t* buffer, std::size_t count, int) {
    const std::size_t n = std::min(count, incoming_.size() - readPos_);
    std::copy_n(incoming_.begin() + static_cast<std::ptrdiff_t>(readPos_), n, buffer);
    readPos_ += n;
    return {n, kStatusOk};
}

Transfer MemoryTransport::LinkWrite(const std::uint8_t* buffer, std::size_t count, int) {
    written_.insert(written_.end(), buffer, buffer + count);
    return {count, kStatusOk};
}

// The reply is already "on the way": a purge before the poll must not eat it.
void MemoryTransport::PurgeLink(int) {
    ++purges_;
}

}  // namespace rcterm::test
