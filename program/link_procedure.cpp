#include "program/link_procedure.h"

#include "program/program_description.h"
#include "program/serial_link_procedure.h"

namespace rcterm {

ConnectObserver::~ConnectObserver() = default;

LinkProcedure::~LinkProcedure() = default;

std::unique_ptr<LinkProcedure> MakeLinkProcedure(const ProgramDescription& description,
                                                 PortOpener& serialPorts) {
    switch (description.link) {
        case LinkKind::Serial:
            return std::make_unique<SerialLinkProcedure>(serialPorts);
        case LinkKind::Usb:
            // rcterm-usb's procedure comes with its D2XX link.
            break;
    }
    return nullptr;
}

}  // namespace rcterm
