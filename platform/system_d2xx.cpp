/*
 * Chooses the FTDI backend from the environment: a non-empty kFtdiSimVariable selects the
 * simulator on that folder, and anything else wraps libftdi in the system backend.
 */
#include "platform/system_d2xx.h"

#include <cstdlib>

#include "platform/d2xx_libftdi.h"
#include "platform/d2xx_sim_backend.h"
#include "platform/d2xx_system_backend.h"

namespace rcterm {

std::unique_ptr<D2xx> MakeSimulatedD2xx(const std::string& folder) {
    return std::make_unique<D2xxSimBackend>(folder);
}

std::unique_ptr<D2xx> MakeSystemD2xx() {
    const char* folder = std::getenv(kFtdiSimVariable);
    // A variable set to an empty value counts as unset and gives the real devices.
    if (folder != nullptr && *folder != '\0') {
        return MakeSimulatedD2xx(folder);
    }
    return std::make_unique<D2xxSystemBackend>(std::make_unique<D2xxLibFtdi>(MakeLibFtdiApi()));
}

}  // namespace rcterm
