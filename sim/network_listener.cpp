/*
 * NetworkListener's Impl holds everything its worker thread uses. start opens the pseudo-terminal,
 * listens and launches run, which calls turn until stopping is set or turn returns false. Each
 * turn waits on the wake pipe and the listening socket. While a session exists it also waits on
 * the client and the device, with the read and write interest the RelaySession asks for. It then
 * relays and accepts. stop sets stopping and signals the wake pipe to end the wait, joins, then
 * closes the socket and device. The mutex covers only what other threads read.
 */
#include "sim/network_listener.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/tcp_listen_socket.h"
#include "platform/tty_line.h"
#include "platform/tty_open.h"
#include "platform/wake_pipe.h"
#include "sim/relay_session.h"

namespace rcterm::sim {

struct NetworkListener::Impl {
    Impl(ListenOptions opts, std::string path, ControlNote controlNote)
        : options(std::move(opts)), devicePath(std::move(path)), note(std::move(controlNote)) {}

    void run();
    // One turn of the loop: waits, then moves what is ready. False when the loop must end.
    bool turn();
    void accept();
    void endSession();
    void onControl(std::uint8_t value);
    void fail(std::string message);

    const ListenOptions options;
    const std::string devicePath;
    const ControlNote note;
    TcpListenSocket socket;
    WakePipe wake;
    int device = -1;
    std::unique_ptr<RelaySession> session;
    std::thread thread;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;  // guards the two below
    std::vector<std::uint8_t> controls;
    std::string lastError;
};

void NetworkListener::Impl::fail(std::string message) {
    std::lock_guard lock(mutex);
    lastError = std::move(message);
}

// The value is recorded under the lock, but the note callback runs after the lock is released, so
// the callback never runs while the mutex is held. Queries are recorded too, but their empty text
// sends no note.
void NetworkListener::Impl::onControl(std::uint8_t value) {
    {
        std::lock_guard lock(mutex);
        controls.push_back(value);
    }
    if (const std::string text = controlText(value); !text.empty() && note) {
        note(text);
    }
}

void NetworkListener::Impl::accept() {
    const int client = socket.Accept();
    if (client < 0) {
        return;
    }
    // A second client is closed at once instead of being queued.
    if (session) {
        CloseDescriptor(client);  // the line has one user at a time, like a serial port
        return;
    }
    // The callback runs on the worker thread, which is why onControl takes the mutex.
    session = std::make_unique<RelaySession>(client, device, options.mode == ListenMode::Rfc2217,
                                             [this](std::uint8_t value) { onControl(value); });
}

void NetworkListener::Impl::endSession() {
    session->finish();
    // Only a device failure is recorded as an error; a client leaving on its own is not.
    if (session->deviceFailed()) {
        fail(session->end());
    }
    session.reset();
}

bool NetworkListener::Impl::turn() {
    enum { kWake, kListen, kClient, kDevice };
    std::vector<WaitEntry> entries(4);
    entries[kWake] = {wake.ReadFd(), true, false};
    entries[kListen] = {socket.Fd(), true, false};
    if (session) {
        entries[kClient] = {session->client(), session->wantClientRead(),
                            session->wantClientWrite()};
        entries[kDevice] = {device, session->wantDeviceRead(), session->wantDeviceWrite()};
    }
    // stop depends on the wake pipe turning readable to end this wait.
    WaitDescriptors(entries, std::nullopt);
    if (entries[kWake].readable) {
        wake.Clear();
        // A wake without stopping only starts the next turn.
        return !stopping.load();
    }
    if (session) {
        // Each step runs only while the earlier ones succeeded and its descriptor is ready. The
        // last term ends the session when the client has hung up and has nothing left to read.
        const bool going = (!entries[kDevice].readable || session->readDevice()) &&
                           (!entries[kClient].readable || session->readClient()) &&
                           (!entries[kDevice].writable || session->writeDevice()) &&
                           (!entries[kClient].writable || session->writeClient()) &&
                           !(entries[kClient].hungUp && !entries[kClient].readable);
        if (!going) {
            endSession();
        } else if (entries[kDevice].hungUp && !entries[kDevice].readable) {
            fail("the pseudo-terminal was closed");
            session.reset();
        }
    }
    // Accepting after relaying lets a client that is waiting take the line freed by a session that
    // ended in this same turn.
    if (entries[kListen].readable) {
        accept();
    }
    return true;
}

void NetworkListener::Impl::run() {
    try {
        while (!stopping.load() && turn()) {
        }
    } catch (const std::exception& error) {
        fail(std::string("the network listener stopped: ") + error.what());
    }
    // The session is dropped on the worker thread, whether the loop ended normally or by an
    // exception.
    session.reset();
}

NetworkListener::NetworkListener(ListenOptions options, std::string devicePath, ControlNote note)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(devicePath), std::move(note))) {}

NetworkListener::~NetworkListener() {
    stop();
}

void NetworkListener::start() {
    Impl& s = *impl_;
    if (s.thread.joinable()) {
        return;
    }
    std::string reason;
    s.device = OpenTtyExclusive(s.devicePath, &reason);
    if (s.device < 0) {
        throw std::runtime_error("cannot open " + s.devicePath + " to serve it: " + reason);
    }
    try {
        s.socket.Listen(s.options.host, s.options.port);
        // Clearing the pipe and resetting stopping keeps a signal left over from an earlier stop
        // from ending the new thread at once.
        s.wake.Clear();
        s.stopping = false;
        s.thread = std::thread([&s] { s.run(); });
    } catch (...) {
        s.socket.Close();
        CloseDescriptor(s.device);
        s.device = -1;
        throw;
    }
}

void NetworkListener::stop() {
    Impl& s = *impl_;
    if (!s.thread.joinable()) {
        return;
    }
    // stopping is set before the signal so the woken thread sees it when it reads the flag.
    s.stopping = true;
    s.wake.Signal();
    s.thread.join();
    s.socket.Close();
    // The device is closed only after join, because the worker thread uses it until then.
    ShareTty(s.device);
    CloseDescriptor(s.device);
    s.device = -1;
}

std::string NetworkListener::address() const {
    const Impl& s = *impl_;
    const char* scheme = s.options.mode == ListenMode::Rfc2217 ? "rfc2217://" : "tcp://";
    return scheme + s.socket.Host() + ":" + std::to_string(s.socket.Port());
}

std::uint16_t NetworkListener::port() const {
    return impl_->socket.Port();
}

std::vector<std::uint8_t> NetworkListener::controlCommands() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->controls;
}

std::string NetworkListener::lastError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastError;
}

std::string NetworkListener::controlText(std::uint8_t value) {
    // Values 0, 4, 7, 10 and 13 are queries and give empty text; a value not listed gives "CONTROL
    // n".
    switch (value) {
        case 1:
            return "FLOW NONE";
        case 2:
            return "FLOW XON/XOFF";
        case 3:
            return "FLOW HARDWARE";
        case 5:
            return "BREAK ON";
        case 6:
            return "BREAK OFF";
        case 8:
            return "DTR ON";
        case 9:
            return "DTR OFF";
        case 11:
            return "RTS ON";
        case 12:
            return "RTS OFF";
        case 14:
            return "INBOUND FLOW NONE";
        case 15:
            return "INBOUND FLOW XON/XOFF";
        case 16:
            return "INBOUND FLOW HARDWARE";
        case 0:
        case 4:
        case 7:
        case 10:
        case 13:
            return "";  // queries change nothing
        default:
            return "CONTROL " + std::to_string(value);
    }
}

}  // namespace rcterm::sim
