#pragma once

#include <optional>
#include <string>

namespace rcterm::test {

// Sets an environment variable for a scope and puts back what was there before, or unsets it.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace rcterm::test
