#pragma once

#include <filesystem>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace rcterm::test {

// A fresh folder for one test with XDG_CONFIG_HOME pointing into it, so that the user's own
// ports folder is never touched. Beside it: a by-id folder and a sysfs tree of the test's own.
class TempConfig {
  public:
    TempConfig();

    const std::filesystem::path& Root() const { return folder_.Path(); }
    std::filesystem::path Ports() const;
    std::filesystem::path ById() const;
    std::filesystem::path Sysfs() const;

    // A symbolic link at path leading to target; missing parent folders are made.
    static void Link(const std::filesystem::path& path, const std::filesystem::path& target);

  private:
    TempFolder folder_;
    ScopedEnv configHome_;
};

}  // namespace rcterm::test
