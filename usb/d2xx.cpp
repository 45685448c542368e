#include "usb/d2xx.h"

namespace rcterm {

D2xx::~D2xx() = default;

void D2xx::CancelTransfers(FT_HANDLE /*handle*/) {}

void D2xx::AllowTransfers(FT_HANDLE /*handle*/) {}

}  // namespace rcterm
