#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rcterm {

// The master side of a POSIX pseudo-terminal, raw and non-blocking, with a wake-up for waiters.
class PseudoTerminal {
  public:
    // What a wait saw: the master has bytes to read, room to write, or Wake() was called.
    struct WaitResult {
        bool readable = false;
        bool writable = false;
        bool woken = false;
    };

    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair and keeps a slave descriptor open, so that the master never sees EIO or
    // a hang-up while a client opens and closes the slave. Throws std::runtime_error.
    void Open();
    void Close();
    bool IsOpen() const { return master_ >= 0; }

    // The slave device, e.g. /dev/pts/7; empty while closed.
    const std::string& SlavePath() const { return slavePath_; }

    // Bytes read from the master: 0 when none are waiting. Throws std::runtime_error on failure.
    std::size_t Read(std::uint8_t* buffer, std::size_t count);
    // Bytes the master took: 0 when its buffer is full. Throws std::runtime_error on failure.
    std::size_t Write(const std::uint8_t* buffer, std::size_t count);

    // Blocks until the master is readable (or writable, when asked), Wake() is called, or the
    // timeout passes; no timeout waits without limit. A wake-up is consumed by the wait it ends.
    WaitResult Wait(bool wantWritable, std::optional<std::chrono::nanoseconds> timeout);
    // Ends the current or the next Wait(); safe from any thread while the terminal is open.
    void Wake();

  private:
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string slavePath_;
};

}  // namespace rcterm
