#pragma once

#include <stdexcept>
#include <string>

namespace rcterm {

// A failure of the device link; carries only its ready message text.
class FT_Exception : public std::runtime_error {
  public:
    explicit FT_Exception(const std::string& message);
};

}  // namespace rcterm
