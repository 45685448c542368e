#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/boot_loader.h"
#include "sim/fault_injector.h"
#include "sim/front_panel.h"
#include "sim/received_frame.h"
#include "sim/reply_piece.h"

namespace rcterm::sim {

// The amplifier's answer to each received frame: the application (front panel, display
// replies, identity) or, once entered, the boot loader. Not thread-safe: its owner locks.
class AmpResponder {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // changingScreen: every screen shows the poll count, so that each poll's screen is new.
    AmpResponder(unsigned seed, std::uint8_t modelByte, bool changingScreen = false);

    // The reply to one frame, as pieces written one after another; none for silence.
    std::vector<ReplyPiece> respond(const ReceivedFrame& frame, TimePoint now);

    void setModelByte(std::uint8_t value) { modelByte_ = value; }
    // Throws std::invalid_argument for impossible parameters.
    void setReplyFault(const ReplyFaultConfig& config) { faults_.setConfig(config); }
    void setBootFault(BootFault fault) { bootLoader_.setFault(fault); }
    void scriptNextPollReply(std::vector<ReplyPiece> pieces) { script_ = std::move(pieces); }
    void setAlarm(bool on) { panel_.setAlarm(on); }

    Screen screen(TimePoint now) const;
    std::uint8_t statusByte(TimePoint now) const;
    bool inBootLoader() const { return bootLoader_.active(); }
    std::size_t pollCount() const { return polls_; }
    const BootLoader& bootLoader() const { return bootLoader_; }

    // True once after each restart out of the boot loader, when the image is complete.
    bool takeRestart();

  private:
    std::vector<ReplyPiece> respondInApplication(const std::vector<std::uint8_t>& payload,
                                                 TimePoint now);
    std::vector<ReplyPiece> respondInBootLoader(const std::vector<std::uint8_t>& payload,
                                                TimePoint now);

    FrontPanel panel_;
    BootLoader bootLoader_;
    FaultInjector faults_;
    std::optional<std::vector<ReplyPiece>> script_;
    std::uint8_t modelByte_;
    const bool changingScreen_;
    std::size_t polls_ = 0;
    bool restarted_ = false;
};

}  // namespace rcterm::sim
