#pragma once

#include <chrono>
#include <functional>

#include "firmware/firmware_flasher.h"

namespace rcterm {

class D2xxLink;

// rcterm-usb's update steps: the line is drained instead of purged (no identity query), a
// failed data block waits half a second more, and every frame goes out in the pieces whose
// writes are each tested.
class UsbFirmwareFlasher final : public FirmwareFlasher {
  public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    UsbFirmwareFlasher(D2xxLink& link, FlashJob job, FlashReport& report, Sleep sleep);

  protected:
    std::uint8_t QueryHeaderKey() override;
    void ClearAfterFailedAttempt(bool dataBlock) override;
    void WriteFrame(const std::vector<std::uint8_t>& frame, FlashFrame which) override;

  private:
    D2xxLink& usb_;
    Sleep sleep_;
};

}  // namespace rcterm
