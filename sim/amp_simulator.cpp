/*
 * Runs an AmpResponder behind a pseudo-terminal on a thread of its own. The thread reads bytes and
 * gives each the time it would end on a line at the current baud rate. It then decodes frames and
 * holds each until that time has passed, asks the responder for the reply and queues it in an
 * OutputPacer, which releases bytes when they are due. The responder, the discarded count and the
 * last error sit behind one mutex that the public setters and getters also take; the baud rate is
 * an atomic read at each chunk and reply. start opens the terminal, links and log and launches the
 * thread; stop joins it and undoes them.
 */
#include "sim/amp_simulator.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/pseudo_terminal.h"
#include "sim/amp_responder.h"
#include "sim/com_link.h"
#include "sim/frame_decoder.h"
#include "sim/frame_log.h"
#include "sim/input_pacer.h"
#include "sim/output_pacer.h"

namespace rcterm::sim {

namespace {

using Clock = std::chrono::steady_clock;

// 0 is allowed and means unpaced.
void checkBaud(int baud) {
    if (baud < 0) {
        throw std::invalid_argument("the baud rate must not be negative, got " +
                                    std::to_string(baud));
    }
}

}  // namespace

struct AmpSimulator::Impl {
    explicit Impl(SimOptions opts)
        : options(std::move(opts)),
          baud(options.baud),
          responder(options.seed, options.modelByte, options.changingScreen) {}

    void run();
    void readAvailable(FrameDecoder& decoder, InputPacer& input,
                       std::deque<ReceivedFrame>& pending);
    void handle(ReceivedFrame frame, OutputPacer& output);
    // Writes what is due; returns true when the line took less than offered.
    bool writeDue(OutputPacer& output);
    void saveFirmware();
    void fail(std::string message);

    const SimOptions options;
    PseudoTerminal pty;
    ComLink link;
    ComLink ftdiLink;
    FrameLog log;
    std::string devicePath;
    std::thread thread;
    std::atomic<bool> stopping{false};
    // Atomic so setBaud can change it from another thread without the mutex; a new rate applies
    // from the next chunk read or reply queued.
    std::atomic<int> baud;

    mutable std::mutex mutex;  // guards everything below
    AmpResponder responder;
    std::size_t discarded = 0;
    std::string lastError;
};

// Keeps only the latest message; an earlier failure is overwritten.
void AmpSimulator::Impl::fail(std::string message) {
    std::lock_guard lock(mutex);
    lastError = std::move(message);
}

void AmpSimulator::Impl::saveFirmware() {
    if (options.firmwareOutPath.empty()) {
        return;
    }
    // The image is copied under the lock and written to the file after the lock is released, so
    // the file work does not hold up the setters.
    std::vector<std::uint8_t> image;
    {
        std::lock_guard lock(mutex);
        image = responder.bootLoader().image();
    }
    // With no blocks received, no file is written and an existing file at the path is left as it
    // was.
    if (image.empty()) {
        return;
    }
    std::ofstream file(options.firmwareOutPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    file.close();
    // Checked after close, so a failure while flushing the buffered bytes is caught too.
    if (!file) {
        fail("cannot write the firmware image to " + options.firmwareOutPath);
    }
}

void AmpSimulator::Impl::handle(ReceivedFrame frame, OutputPacer& output) {
    std::vector<ReplyPiece> reply;
    bool restarted = false;
    {
        // respond and takeRestart share one lock, so the restart flag read is the one this frame
        // set.
        std::lock_guard lock(mutex);
        reply = responder.respond(frame, frame.time);
        restarted = responder.takeRestart();
    }
    // The reply starts when the frame is complete on the wire, however late it was handled.
    output.enqueue(std::move(reply), frame.time, baud.load());
    if (!log.add(std::move(frame))) {
        fail("cannot write to the frame log " + options.logPath);
    }
    // This call stays outside the lock because saveFirmware takes the mutex itself, and std::mutex
    // is not recursive.
    if (restarted) {
        saveFirmware();
    }
}

void AmpSimulator::Impl::readAvailable(FrameDecoder& decoder, InputPacer& input,
                                       std::deque<ReceivedFrame>& pending) {
    std::uint8_t buffer[4096];
    // Reads until Read returns 0, so one readable wake-up drains everything waiting.
    for (;;) {
        const std::size_t count = pty.Read(buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        // Each chunk restarts the pacing at the time it arrived; nextByte then gives each byte of
        // it a later wire time.
        input.beginChunk(Clock::now(), baud.load());
        for (std::size_t i = 0; i < count; ++i) {
            if (auto frame = decoder.push(buffer[i], input.nextByte())) {
                pending.push_back(std::move(*frame));
            }
        }
    }
    std::lock_guard lock(mutex);
    // The decoder's running total replaces the value; this happens under the lock because
    // discardedBytes reads it from other threads.
    discarded = decoder.discardedBytes();
}

bool AmpSimulator::Impl::writeDue(OutputPacer& output) {
    // Returns false when nothing more is due. A partial write returns true at once; written has
    // told the pacer how many bytes went out and when.
    for (;;) {
        const auto due = output.dueBytes(Clock::now());
        if (due.empty()) {
            return false;
        }
        const std::size_t taken = pty.Write(due.data(), due.size());
        output.written(taken, Clock::now());
        if (taken < due.size()) {
            return true;
        }
    }
}

void AmpSimulator::Impl::run() {
    try {
        FrameDecoder decoder;
        InputPacer input;
        OutputPacer output;
        // Frames read but not yet complete on the simulated wire.
        std::deque<ReceivedFrame> pending;
        while (!stopping.load()) {
            // Frames are handled in arrival order, and only once their wire time has passed; a
            // frame read early waits here.
            while (!pending.empty() && pending.front().time <= Clock::now()) {
                ReceivedFrame frame = std::move(pending.front());
                pending.pop_front();
                handle(std::move(frame), output);
            }
            const bool blocked = writeDue(output);
            std::optional<Clock::time_point> deadline;
            if (!pending.empty()) {
                deadline = pending.front().time;
            }
            // While the line is blocked, the next output time does not shorten the wait; blocked
            // is passed to Wait instead.
            if (const auto due = output.nextDue(); due && !blocked) {
                deadline = deadline ? std::min(*deadline, *due) : *due;
            }
            std::optional<std::chrono::nanoseconds> timeout;
            if (deadline) {
                // A deadline already past gives a zero timeout rather than a negative one; with no
                // deadline, timeout stays empty.
                timeout = std::max(std::chrono::nanoseconds{0}, *deadline - Clock::now());
            }
            // stop sets stopping before calling Wake, so once this wait returns, the loop
            // condition ends the thread.
            if (pty.Wait(blocked, timeout).readable) {
                readAvailable(decoder, input, pending);
            }
        }
    } catch (const std::exception& error) {
        // Any exception ends the thread with the message in lastError; the thread stays joinable
        // until stop joins it.
        fail(std::string("the simulator stopped: ") + error.what());
    }
}

AmpSimulator::AmpSimulator(SimOptions options) {
    // Checked before Impl is built, so a bad rate throws before any terminal or thread exists.
    checkBaud(options.baud);
    impl_ = std::make_unique<Impl>(std::move(options));
}

AmpSimulator::~AmpSimulator() {
    stop();
}

void AmpSimulator::start() {
    Impl& s = *impl_;
    // A running thread, or one that ended on an error but was not yet joined, makes start do
    // nothing.
    if (s.thread.joinable()) {
        return;
    }
    // Outside the try: if opening fails, there is nothing yet to undo.
    s.pty.Open();
    try {
        s.devicePath = s.pty.SlavePath();
        s.log.openFile(s.options.logPath);
        if (s.options.comNumber > 0) {
            // The links point at the slave path, so the terminal must be open first.
            s.link.make(s.options.comNumber, s.devicePath);
        }
        if (!s.options.ftdiSimFolder.empty()) {
            s.ftdiLink.makeFtdiDevice(s.options.ftdiSimFolder, s.options.ftdiSerial, s.devicePath);
        }
        // Reset so that a simulator stopped earlier can start again.
        s.stopping = false;
        // The lambda refers to Impl by reference; the destructor calls stop, which joins the
        // thread before impl_ goes away.
        s.thread = std::thread([&s] { s.run(); });
    } catch (...) {
        // ComLink::remove does nothing for a link that was never made, so both links can be undone
        // whichever step threw.
        s.link.remove();
        s.ftdiLink.remove();
        s.log.closeFile();
        s.pty.Close();
        throw;
    }
}

void AmpSimulator::stop() {
    Impl& s = *impl_;
    if (!s.thread.joinable()) {
        return;
    }
    // Wake makes the thread's Wait return, so it sees stopping without waiting out its timeout.
    s.stopping = true;
    s.pty.Wake();
    s.thread.join();
    // Done after join, so the image is final and no further frame can change it.
    s.saveFirmware();
    s.link.remove();
    s.ftdiLink.remove();
    s.log.closeFile();
    s.pty.Close();
}

void AmpSimulator::logNote(const std::string& text) {
    if (!impl_->log.addNote(text)) {
        impl_->fail("cannot write to the frame log " + impl_->options.logPath);
    }
}

std::string AmpSimulator::devicePath() const {
    return impl_->devicePath;
}

std::string AmpSimulator::comLinkPath() const {
    return impl_->link.path();
}

std::string AmpSimulator::ftdiLinkPath() const {
    return impl_->ftdiLink.path();
}

std::vector<ReceivedFrame> AmpSimulator::frames() const {
    return impl_->log.frames();
}

bool AmpSimulator::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->log.waitFor(count, timeout);
}

void AmpSimulator::clearFrames() {
    impl_->log.clear();
}

void AmpSimulator::setReplyFault(const ReplyFaultConfig& config) {
    std::lock_guard lock(impl_->mutex);
    impl_->responder.setReplyFault(config);
}

void AmpSimulator::setBootFault(BootFault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->responder.setBootFault(fault);
}

void AmpSimulator::setBaud(int baud) {
    checkBaud(baud);
    // No lock is needed: baud is atomic, and the thread reads it at its next chunk or reply.
    impl_->baud = baud;
}

void AmpSimulator::setModelByte(std::uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->responder.setModelByte(value);
}

void AmpSimulator::setAlarm(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->responder.setAlarm(on);
}

void AmpSimulator::scriptNextPollReply(std::vector<Piece> pieces) {
    std::lock_guard lock(impl_->mutex);
    impl_->responder.scriptNextPollReply(std::move(pieces));
}

std::vector<std::uint8_t> AmpSimulator::firmwareImage() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->responder.bootLoader().image();
}

std::vector<std::uint8_t> AmpSimulator::blockIds() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->responder.bootLoader().blockIds();
}

std::array<std::uint8_t, 360> AmpSimulator::screen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->responder.screen(Clock::now());
}

std::uint8_t AmpSimulator::statusByte() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->responder.statusByte(Clock::now());
}

bool AmpSimulator::inBootLoader() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->responder.inBootLoader();
}

std::size_t AmpSimulator::pollCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->responder.pollCount();
}

std::size_t AmpSimulator::discardedBytes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->discarded;
}

std::string AmpSimulator::lastError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastError;
}

}  // namespace rcterm::sim
