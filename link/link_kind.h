#pragma once

namespace rcterm {

// The two programs share every frame but differ in the sync run of some of them
// and in two texts of the error table.
enum class LinkKind { Serial, Usb };

// Number of 0x55 bytes before LEN in the display poll, key frames and the restart command.
int KeyFrameSyncCount(LinkKind kind);

}  // namespace rcterm
