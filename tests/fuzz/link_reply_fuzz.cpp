#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/display_poll.h"
#include "link/short_replies.h"
#include "support/memory_transport.h"

// The first byte picks the reader, the rest is what the amplifier sent.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t selector = data[0];
    std::vector<std::uint8_t> incoming(data + 1, data + size);
    rcterm::test::MemoryTransport link(std::move(incoming));
    switch (selector % 4) {
        case 0: {
            // Heap-allocated at its exact size, so a write past the end trips AddressSanitizer.
            auto replyBuffer =
                std::make_unique<std::array<std::uint8_t, rcterm::kReplyBufferSize>>();
            std::uint8_t status = 0;
            rcterm::ExchangeDisplayPoll(link, rcterm::LinkKind::Serial, *replyBuffer, status);
            break;
        }
        case 1:
            rcterm::ReadShortReply(link);
            break;
        case 2:
            rcterm::WaitAck(link);
            break;
        default:
            rcterm::WaitSum(link, 0x01020304u);
            break;
    }
    return 0;
}
