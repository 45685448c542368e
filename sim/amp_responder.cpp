/*
 * Turns each decoded frame into the simulated amplifier's reply pieces. respond sorts frames into
 * firmware data blocks, which only the boot loader takes, and commands, which go to the
 * application or the boot loader depending on BootLoader::active. The front panel supplies the
 * display, the fault injector alters display replies, and a scripted reply replaces one poll's
 * answer. A restart out of the boot loader sets a flag that takeRestart hands out once.
 */
#include "sim/amp_responder.h"

#include <utility>

#include "sim/command_codes.h"
#include "sim/panel_painter.h"
#include "sim/reply_encoder.h"

namespace rcterm::sim {

namespace {

constexpr std::uint8_t kLastKeyCode = 31;

// Empty bytes mean silence and give no pieces at all; anything else becomes one piece with no
// added delay.
std::vector<ReplyPiece> single(std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    return {ReplyPiece{0, std::move(bytes)}};
}

}  // namespace

AmpResponder::AmpResponder(unsigned seed, std::uint8_t modelByte, bool changingScreen)
    : faults_(seed), modelByte_(modelByte), changingScreen_(changingScreen) {}

std::vector<ReplyPiece> AmpResponder::respond(const ReceivedFrame& frame, TimePoint now) {
    const std::vector<std::uint8_t>& payload = frame.payload;
    // A frame is taken as firmware data purely by its length, kFirmwareBlockSize; a payload of any
    // other length is a command.
    const bool dataFrame = payload.size() == kFirmwareBlockSize;
    if (dataFrame) {
        if (!bootLoader_.active()) {
            return {};
        }
        // A data frame with a bad check byte still reaches receiveBlock, which refuses it with the
        // complemented sum rather than staying silent.
        return single(bootLoader_.receiveBlock(payload, frame.checkOk));
    }
    // A damaged command is not acted on; the terminal's time-out covers it.
    if (!frame.checkOk) {
        return {};
    }
    // Polls are counted before the mode is known. Polls sent to the boot loader, which it does not
    // answer, therefore still raise pollCount and the stamped number.
    if (payload.size() == 1 && payload[0] == code::kDisplayPoll) {
        ++polls_;
    }
    if (bootLoader_.active()) {
        return respondInBootLoader(payload, now);
    }
    return respondInApplication(payload, now);
}

std::vector<ReplyPiece> AmpResponder::respondInApplication(const std::vector<std::uint8_t>& payload,
                                                           TimePoint now) {
    // Application commands are exactly one byte; longer command frames get no reply.
    if (payload.size() != 1) {
        return {};
    }
    const std::uint8_t command = payload[0];
    switch (command) {
        case code::kDisplayPoll:
            if (script_) {
                // exchange empties script_, so the scripted pieces answer one poll only and later
                // polls get display replies again.
                return std::exchange(script_, std::nullopt).value();
            }
            return faults_.apply(encodeDisplayReply(panel_.statusByte(now), screen(now)));
        case code::kIdentity:
            return single(encodeShortReply(modelByte_));
        case code::kUpdateAhead:
            panel_.announceUpdate();
            return {};
        case code::kOnline:
            panel_.showStandby();
            return {};
        case code::kEnterLoader:
            return single(bootLoader_.enter());
        default:
            // Codes 1 to 31 that are not named commands count as keys; other unknown codes are
            // ignored without a reply.
            if (command >= 1 && command <= kLastKeyCode) {
                panel_.press(command, now);
            }
            return {};
    }
}

std::vector<ReplyPiece> AmpResponder::respondInBootLoader(const std::vector<std::uint8_t>& payload,
                                                          TimePoint now) {
    // A block select is the only two-byte command: the code, then the block id.
    if (payload.size() == 2 && payload[0] == code::kBlockSelect) {
        return single(bootLoader_.selectBlock(payload[1]));
    }
    if (payload.size() != 1) {
        return {};
    }
    switch (payload[0]) {
        case code::kEnterLoader:
            return single(bootLoader_.enter());
        case code::kVerify:
            return single(bootLoader_.verify());
        case code::kRestart:
            bootLoader_.leave();
            panel_.restartAfterUpdate(now);
            // Read and cleared by takeRestart, which the owner calls after each respond.
            restarted_ = true;
            return {};
        case code::kOnline:
            // The terminal gave up on the update: back to the application, so it can poll again.
            bootLoader_.leave();
            panel_.showStandby();
            return {};
        default:
            // The boot loader knows no display poll, keys or identity query.
            return {};
    }
}

Screen AmpResponder::screen(TimePoint now) const {
    if (bootLoader_.active()) {
        // In the boot loader, the screen shows the number of blocks stored instead of the panel.
        return paintBootLoader(bootLoader_.blockCount());
    }
    return changingScreen_ ? stampPollCount(panel_.screen(now), polls_) : panel_.screen(now);
}

std::uint8_t AmpResponder::statusByte(TimePoint now) const {
    return bootLoader_.active() ? std::uint8_t{0xFF} : panel_.statusByte(now);
}

bool AmpResponder::takeRestart() {
    return std::exchange(restarted_, false);
}

}  // namespace rcterm::sim
