/*
 * Defines the out-of-line destructor of the package file interface.
 */
#include "firmware/package_file.h"

namespace rcterm {

PackageFile::~PackageFile() = default;

}  // namespace rcterm
