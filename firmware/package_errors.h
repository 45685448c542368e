#pragma once

#include <string>

namespace rcterm {

// Failure codes of the package and the boot loader; each selects a message prefix.
inline constexpr int kPackageOpenError = 0;
inline constexpr int kPackageReadError = 1;
inline constexpr int kPackageAuthError = 2;
inline constexpr int kPackageConsistencyError = 3;

// Location numbers of the consistency failures found in the package itself.
inline constexpr int kBlockSumLocation = 1519;
inline constexpr int kPackageSumLocation = 1527;

// The prefix of the code followed by the path; with usbFormat and a location > 0 the message
// ends in " \r#[location]".
std::string PackageErrorMessage(int code, const std::string& path, int location, bool usbFormat);

// Throws Upd_Exception with PackageErrorMessage when the condition holds.
void RaisePackageError(bool condition, int code, const std::string& path, int location = 0,
                       bool usbFormat = false);

}  // namespace rcterm
