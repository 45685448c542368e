#pragma once

#include <cstdint>
#include <vector>

#include "link/transport.h"

namespace rcterm::test {

// A link whose peer has already sent `incoming`: reads hand it out in order and come back short
// once it is used up, as a silent line would. Writes are recorded. No timing: byte-level cases
// only.
class MemoryTransport final : public Transport {
  public:
    explicit MemoryTransport(std::vector<std::uint8_t> incoming = {});

    bool IsOpen() const override { return true; }
    Transfer LinkRead(std::uint8_t* buffer, std::size_t count, int location) override;
    Transfer LinkWrite(const std::uint8_t* buffer, std::size_t count, int location) override;
    void PurgeLink(int location) override;
    void PulseDtr() override {}
    void CancelTransfers() override {}
    void AllowTransfers() override {}
    void Close() override {}

    const std::vector<std::uint8_t>& written() const { return written_; }
    int purges() const { return purges_; }

  private:
    std::vector<std::uint8_t> incoming_;
    std::size_t readPos_ = 0;
    std::vector<std::uint8_t> written_;
    int purges_ = 0;
};

}  // namespace rcterm::test
