/*
 * Builds the text of package and boot-loader failures: a prefix chosen by the failure code, the
 * path indented below it, and in the USB format a location tag. RaisePackageError throws that text
 * as Upd_Exception when its condition holds.
 */
#include "firmware/package_errors.h"

#include "firmware/upd_exception.h"

namespace rcterm {

namespace {

// Each prefix ends in a line feed and two spaces so that the path stands indented below it.
const char* Prefix(int code) {
    switch (code) {
        case kPackageOpenError:
            return "I/O error while opening file:\n  ";
        case kPackageReadError:
            return "Read error while processing file:\n  ";
        case kPackageAuthError:
            return "Authentication failed while processing file:\n  ";
        case kPackageConsistencyError:
            return "Data consistency check failed while processing file:\n  ";
        // Any code other than the four known ones gets the general prefix.
        default:
            return "General I/O error on file:\n  ";
    }
}

}  // namespace

std::string PackageErrorMessage(int code, const std::string& path, int location, bool usbFormat) {
    std::string message = Prefix(code) + path;
    // A location of 0, the default, adds no tag even in the USB format.
    if (usbFormat && location > 0) {
        message += " \r#[" + std::to_string(location) + "]";
    }
    return message;
}

void RaisePackageError(bool condition, int code, const std::string& path, int location,
                       bool usbFormat) {
    if (condition) {
        throw Upd_Exception(PackageErrorMessage(code, path, location, usbFormat));
    }
}

}  // namespace rcterm
