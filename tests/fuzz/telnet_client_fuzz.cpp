#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/rfc2217_client.h"

// Arbitrary bytes from a server, cut into pieces where the first byte says: the client never
// gives out more data than came in and never answers more than a few bytes per command.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 17;
    rcterm::Rfc2217Client client;
    client.Greeting();
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> answers;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        client.Feed(data + at, n, out, answers);
    }
    // Each answer is one three-byte command, sent for at most one three-byte request.
    if (out.size() > size || answers.size() > size || client.DataProduced() != out.size()) {
        std::abort();
    }
    return 0;
}
