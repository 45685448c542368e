#pragma once

#include "threads/poller_handle.h"
#include "threads/window_thread_dispatcher.h"

namespace rcterm {

// Ends the running poller, if any, suspended or not, without another cycle: asks it to end,
// forgets it and waits for its end. On the window thread the synchronised calls run meanwhile.
void StopPoller(PollerHandle& poller, WindowThreadDispatcher& dispatcher);

}  // namespace rcterm
