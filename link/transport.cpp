#include "link/transport.h"

namespace rcterm {

Transport::~Transport() = default;

}  // namespace rcterm
