#pragma once

#include <string>
#include <utility>

#include "eventlog/log_files.h"

namespace rcterm {

// The event log's files in a folder: the current file at path, its copies beside it as
// path.1, path.2 ... The folders on the way are made when missing, private to the user (0700),
// and the files too (0600). Only regular files are written: a FIFO or a device put there is
// refused without being opened for writing.
class FolderLogFiles final : public LogFiles {
  public:
    explicit FolderLogFiles(std::string path) : path_(std::move(path)) {}

    std::string Name() const override { return path_; }
    std::uint64_t Size() override;
    void Append(std::string_view text) override;
    void Move(int from, int to) override;

  private:
    std::string CopyName(int copy) const;

    std::string path_;
};

}  // namespace rcterm
