#pragma once

#include <stdexcept>
#include <string>

namespace rcterm {

// A failure of the firmware package or of the boot loader; carries only its ready message text.
class Upd_Exception : public std::runtime_error {
  public:
    explicit Upd_Exception(const std::string& message);
};

}  // namespace rcterm
