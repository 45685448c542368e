#pragma once

namespace rcterm {

// A self-pipe: any thread may Signal(); the owning thread's event loop watches ReadFd() and
// drains it. The only edge between a worker and the window thread's event loop, so that no
// toolkit call is ever made from a worker.
class WakePipe {
  public:
    WakePipe();  // throws std::runtime_error when no pipe can be made
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int ReadFd() const { return readFd_; }
    void Signal();
    void Drain();

  private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace rcterm
