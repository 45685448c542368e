#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace rcterm::test {

// A named pipe at path, for code that must refuse it instead of opening it. Should a reader
// block opening it anyway, after releaseAfter the pipe is opened for writing and closed again,
// so that the reader sees an empty file and a regression fails instead of hanging.
class Fifo {
  public:
    explicit Fifo(std::string path,
                  std::chrono::milliseconds releaseAfter = std::chrono::seconds(10));
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const std::string& Path() const { return path_; }

  private:
    void ReleaseBlockedReaders(std::chrono::milliseconds after);

    std::string path_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread releaser_;
};

}  // namespace rcterm::test
