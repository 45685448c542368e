/*
 * Gives LinkProcedure's update and link-lost hooks empty defaults, and picks the concrete
 * procedure from the description's link kind.
 */
#include "program/link_procedure.h"

#include "program/program_description.h"
#include "program/serial_link_procedure.h"
#include "program/usb_link_procedure.h"

namespace rcterm {

ConnectObserver::~ConnectObserver() = default;

LinkProcedure::~LinkProcedure() = default;

void LinkProcedure::BeginUpdate(Transport&) {}

void LinkProcedure::EndUpdate(Transport&) {}

void LinkProcedure::LinkLost(Transport&) {}

std::unique_ptr<LinkProcedure> MakeLinkProcedure(const ProgramDescription& description,
                                                 PortOpener& serialPorts, D2xx* usbDevices) {
    switch (description.link) {
        case LinkKind::Serial:
            return std::make_unique<SerialLinkProcedure>(serialPorts);
        case LinkKind::Usb:
            // A USB description without a device library gets null, as does any kind the switch
            // does not return for.
            if (usbDevices != nullptr) {
                return std::make_unique<UsbLinkProcedure>(*usbDevices);
            }
            break;
    }
    return nullptr;
}

}  // namespace rcterm
