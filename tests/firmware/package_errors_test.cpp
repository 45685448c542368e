/*
 * Checks the text of package error messages: a prefix chosen by the code, then a newline and the
 * path indented by two spaces. With usb set and a nonzero location, " \r#[n]" is appended.
 * RaisePackageError must throw an Upd_Exception carrying that text only when its condition is
 * true.
 */
#include "firmware/package_errors.h"

#include <gtest/gtest.h>

#include "firmware/upd_exception.h"

namespace rcterm {
namespace {

struct MessageCase {
    int code;
    int location;
    bool usb;
    const char* expected;
};

TEST(PackageErrors, MessagesArePrefixThenIndentedPath) {
    // Codes 0 to 3 have their own prefixes; 7 and -1 both fall to the general I/O text.
    const MessageCase cases[] = {
        {0, 0, false, "I/O error while opening file:\n  C:\\fw\\new.pk4"},
        {1, 0, false, "Read error while processing file:\n  C:\\fw\\new.pk4"},
        {2, 0, false, "Authentication failed while processing file:\n  C:\\fw\\new.pk4"},
        {3, 1519, false, "Data consistency check failed while processing file:\n  C:\\fw\\new.pk4"},
        {3, 1519, true,
         "Data consistency check failed while processing file:\n  C:\\fw\\new.pk4 \r#[1519]"},
        {3, 1660, true,
         "Data consistency check failed while processing file:\n  C:\\fw\\new.pk4 \r#[1660]"},
        {3, 0, true, "Data consistency check failed while processing file:\n  C:\\fw\\new.pk4"},
        {7, 0, false, "General I/O error on file:\n  C:\\fw\\new.pk4"},
        {-1, 0, false, "General I/O error on file:\n  C:\\fw\\new.pk4"},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(PackageErrorMessage(c.code, "C:\\fw\\new.pk4", c.location, c.usb), c.expected)
            << "code " << c.code << " location " << c.location << " usb " << c.usb;
    }
}

TEST(PackageErrors, RaisesOnlyWhenTheConditionHolds) {
    EXPECT_NO_THROW(RaisePackageError(false, kPackageConsistencyError, "p.pk4", 1604, true));
    try {
        // Fails through FAIL() if nothing is thrown, so the catch block must be reached.
        RaisePackageError(true, kPackageConsistencyError, "p.pk4", 1604, true);
        FAIL() << "no exception";
    } catch (const Upd_Exception& error) {
        EXPECT_STREQ(error.what(),
                     "Data consistency check failed while processing file:\n  p.pk4 \r#[1604]");
    }
}

}  // namespace
}  // namespace rcterm
