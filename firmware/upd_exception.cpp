/*
 * Keeps the finished message as the exception's what() text.
 */
#include "firmware/upd_exception.h"

namespace rcterm {

Upd_Exception::Upd_Exception(const std::string& message) : std::runtime_error(message) {}

}  // namespace rcterm
