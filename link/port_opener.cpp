#include "link/port_opener.h"

namespace rcterm {

PortOpener::~PortOpener() = default;

}  // namespace rcterm
