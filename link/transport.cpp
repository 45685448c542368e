/*
 * Supplies Transport's destructor and the default empty PowerLineUnavailable answer.
 */
#include "link/transport.h"

namespace rcterm {

Transport::~Transport() = default;

std::string Transport::PowerLineUnavailable() const {
    return {};
}

}  // namespace rcterm
