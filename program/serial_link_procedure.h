#pragma once

#include "program/link_procedure.h"

namespace rcterm {

// rcterm-serial's link: a COM port opened with up to 100 attempts 300 ms apart, and the frames
// of the serial program.
class SerialLinkProcedure final : public LinkProcedure {
  public:
    explicit SerialLinkProcedure(PortOpener& ports) : ports_(ports) {}

    ConnectResult Connect(const LinkTarget& target, int baudRate,
                          ConnectObserver& observer) override;
    void RaiseConnectFailure(int status) override;
    void GoOnline(Transport& link) override;
    PollOutcome Poll(Transport& link, std::span<std::uint8_t, kReplyBufferSize> reply,
                     std::uint8_t& statusByte) override;
    void PrepareUpdate(Transport& link) override;
    bool Flash(Transport& link, FlashJob job, FlashReport& report) override;

  private:
    PortOpener& ports_;
};

}  // namespace rcterm
