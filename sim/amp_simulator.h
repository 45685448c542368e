#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/faults.h"
#include "sim/received_frame.h"
#include "sim/reply_piece.h"

namespace rcterm::sim {

// How a simulator starts.
struct SimOptions {
    // 0: unpaced; else pace output (and account input) like a real line at baud, 10 bits a byte.
    int baud = 0;
    // The value of the identity reply.
    std::uint8_t modelByte = 0x00;
    // Above 0: create the comN link at start, remove it at stop.
    int comNumber = 0;
    // Both non-empty: create the entry ftdiSerial of the simulated FTDI devices' folder
    // ftdiSimFolder at start, remove it at stop.
    std::string ftdiSimFolder{};
    std::string ftdiSerial{};
    // Non-empty: append one line per received frame (timestamp + hex).
    std::string logPath{};
    // Non-empty: write the received image there on restart and at stop.
    std::string firmwareOutPath{};
    // Random faults are repeatable for one seed.
    unsigned seed = 1;
    // Every display reply shows the poll count, so that the screen changes at every poll.
    bool changingScreen = false;
};

// The amplifier and its boot loader on a pseudo-terminal, answered from a thread of its own.
class AmpSimulator {
  public:
    using Piece = ReplyPiece;

    // Throws std::invalid_argument for a negative baud rate.
    explicit AmpSimulator(SimOptions options = {});
    ~AmpSimulator();  // stops, removes the link
    AmpSimulator(const AmpSimulator&) = delete;
    AmpSimulator& operator=(const AmpSimulator&) = delete;

    // Opens the pty, makes the link, starts the thread; does nothing while running.
    // Throws std::runtime_error with a clear message.
    void start();
    // Stops the thread, writes the firmware image if one was received, removes the link.
    void stop();

    std::string devicePath() const;    // the slave path, e.g. /dev/pts/7
    std::string comLinkPath() const;   // the comN link made, or empty
    std::string ftdiLinkPath() const;  // the simulated FTDI device's entry made, or empty

    std::vector<ReceivedFrame> frames() const;  // copy of the record, in arrival order
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearFrames();

    // Thread-safe; applies to the display replies from now on. Throws std::invalid_argument
    // for a piece size of 0, a negative gap or a damage fraction outside 0..1.
    void setReplyFault(const ReplyFaultConfig& config);
    void setBootFault(BootFault fault);
    void setBaud(int baud);  // Throws std::invalid_argument when negative.
    void setModelByte(std::uint8_t value);
    // Lights AL and drops operate, or clears the alarm.
    void setAlarm(bool on);
    // The next display poll is answered with these pieces instead of a display reply; each
    // is written after delayMs, counted from the end of the previous piece or the poll.
    void scriptNextPollReply(std::vector<Piece> pieces);

    std::vector<std::uint8_t> firmwareImage() const;  // stored blocks in order, 4096 bytes each
    std::vector<std::uint8_t> blockIds() const;
    std::array<std::uint8_t, 360> screen() const;  // current screen payload
    std::uint8_t statusByte() const;
    bool inBootLoader() const;
    std::size_t pollCount() const;

    // Bytes received outside any frame, or in a frame abandoned after a silence.
    std::size_t discardedBytes() const;
    // Adds a line of text to the frame log file (not to the record of frames), e.g. "DTR ON".
    // Thread-safe; a failure to write shows in lastError().
    void logNote(const std::string& text);

    // The last failure of the thread or of a file it writes; empty when none happened.
    std::string lastError() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rcterm::sim
