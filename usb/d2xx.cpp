#include "usb/d2xx.h"

namespace rcterm {

D2xx::~D2xx() = default;

}  // namespace rcterm
