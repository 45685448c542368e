#include "sim/input_pacer.h"

#include <algorithm>

#include "sim/wire_time.h"

namespace rcterm::sim {

void InputPacer::beginChunk(TimePoint readTime, int baud) {
    baud_ = baud;
    index_ = 0;
    // Bytes still on the wire from an earlier chunk delay this one.
    chunkStart_ = baud > 0 ? std::max(readTime, lineFree_) : readTime;
}

InputPacer::TimePoint InputPacer::nextByte() {
    ++index_;
    const TimePoint arrival = chunkStart_ + wireTime(index_, baud_);
    lineFree_ = arrival;
    return arrival;
}

}  // namespace rcterm::sim
