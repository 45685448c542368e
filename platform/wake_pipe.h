#pragma once

namespace rcterm {

// A self-pipe: any thread may Signal(), and ReadFd() stays readable until Drain(). Whoever waits
// in poll() watches it beside its own descriptors, e.g. a serial port's calls for a cancel.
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
