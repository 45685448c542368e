# Sources of the worker threads (TExecThread, TFW_UpdateThread) and the synchronised call.
target_sources(rcterm_core PRIVATE
  execunit.cpp
  fw_update.cpp
  stop_poller.cpp
  sync_call_queue.cpp
  thread_completion.cpp
  window_thread_dispatcher.cpp
  worker_thread.cpp
)
