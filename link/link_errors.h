#pragma once

#include <string>

#include "link/link_kind.h"

namespace rcterm {

// Entries of the link error table; 0..19 follow the FTDI D2XX status values.
inline constexpr int kLinkErrorCount = 22;
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusCantOpen = 1;
inline constexpr int kStatusDeviceNotFound = 2;
inline constexpr int kStatusIoError = 4;
inline constexpr int kStatusAborted = 1000;  // any status past the table reads "PROCESS ABORTED..."

// A location number < 0 means "no location" in a link error message.
inline constexpr int kNoLocation = -1;

// Table text for index 0..21 of the given program; out-of-range indexes give the last entry.
std::string LinkErrorText(LinkKind kind, int index);

// The message of a link error: the table text, and "  #[location]" when a location is given.
std::string LinkErrorMessage(LinkKind kind, int status, int location);

// Throws FT_Exception for a positive status; returns for 0 or a negative one.
void RaiseLinkError(LinkKind kind, int status, int location);

}  // namespace rcterm
