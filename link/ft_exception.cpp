/*
 * Constructs the link failure exception, passing the message unchanged to std::runtime_error.
 */
#include "link/ft_exception.h"

namespace rcterm {

FT_Exception::FT_Exception(const std::string& message) : std::runtime_error(message) {}

}  // namespace rcterm
