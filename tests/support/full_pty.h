#pragma once

#include <string>

namespace rcterm::test {

// Fills the output queue of the pseudo-terminal slave at slavePath until it takes no more
// bytes, so that a write to it blocks: a line whose far end nobody reads.
void FillUntilFull(const std::string& slavePath);

}  // namespace rcterm::test
