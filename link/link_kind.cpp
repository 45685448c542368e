/*
 * Gives the sync run length of key-type frames: five 0x55 bytes on USB, three on serial.
 */
#include "link/link_kind.h"

namespace rcterm {

int KeyFrameSyncCount(LinkKind kind) {
    return kind == LinkKind::Usb ? 5 : 3;
}

}  // namespace rcterm
