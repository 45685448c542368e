/*
 * Turns the three termination signals into a write on one process-wide wake pipe. The constructor
 * empties the pipe, arms the handler and installs it for each signal, saving the previous action;
 * the destructor restores those actions and then disarms. The handler checks the armed flag, so a
 * signal after teardown writes nothing, and it keeps errno as the interrupted code left it.
 */
#include "platform/termination_signals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "platform/wake_pipe.h"

namespace rcterm {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// Never freed: a signal handled on another thread while the object goes must not write into
// a closed descriptor.
WakePipe& Pipe() {
    static WakePipe* const pipe = new WakePipe;
    return *pipe;
}

std::atomic<bool> armed{false};
std::array<struct sigaction, kSignals.size()> previous{};
std::array<bool, kSignals.size()> installed{};

extern "C" void OnTerminationSignal(int) {
    const int savedErrno = errno;
    if (armed.load()) {
        Pipe().Signal();
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    Pipe().Clear();
    armed = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction old {};
        installed[i] = false;
        // A signal that is ignored, or whose action cannot be read, is left alone; installed stays
        // false, so the destructor does not touch it.
        if (sigaction(kSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // Calls interrupted by the signal are restarted instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        installed[i] = sigaction(kSignals[i], &action, &previous[i]) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (installed[i]) {
            sigaction(kSignals[i], &previous[i], nullptr);
        }
    }
    armed = false;
}

WakePipe& TerminationSignals::Wake() const {
    return Pipe();
}

}  // namespace rcterm
