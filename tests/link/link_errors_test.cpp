/*
 * Tests RaiseLinkError and LinkErrorText. Statuses 0 and -3 raise nothing. Positive statuses throw
 * FT_Exception with the table text for the link kind, followed by "  #[location]" unless the
 * location is -1. Statuses 21, 22 and 1000 give "PROCESS ABORTED...", the same text LinkErrorText
 * returns for index -1. The serial and USB tables differ in exactly two entries.
 */
#include "link/link_errors.h"

#include <gtest/gtest.h>

#include "link/ft_exception.h"

namespace rcterm {
namespace {

struct RaiseCase {
    LinkKind kind;
    int status;
    int location;
    // A null message means the call must not throw at all.
    const char* message;  // nullptr: nothing is raised
};

class RaiseLinkErrorTest : public testing::TestWithParam<RaiseCase> {};

TEST_P(RaiseLinkErrorTest, RaisesTheFormattedTableText) {
    const RaiseCase& c = GetParam();
    if (c.message == nullptr) {
        EXPECT_NO_THROW(RaiseLinkError(c.kind, c.status, c.location));
        return;
    }
    try {
        RaiseLinkError(c.kind, c.status, c.location);
        // FAIL is reached only if nothing was thrown; an exception of any other type escapes the
        // catch and fails the test.
        FAIL() << "nothing raised";
    } catch (const FT_Exception& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RaiseLinkErrorTest,
    testing::Values(RaiseCase{LinkKind::Serial, 0, 1071, nullptr},
                    RaiseCase{LinkKind::Serial, -3, 1071, nullptr},
                    RaiseCase{LinkKind::Serial, 1000, 1071, "PROCESS ABORTED...  #[1071]"},
                    RaiseCase{LinkKind::Serial, 22, 1071, "PROCESS ABORTED...  #[1071]"},
                    RaiseCase{LinkKind::Serial, 21, -1, "PROCESS ABORTED..."},
                    RaiseCase{LinkKind::Serial, 5, -1, "FT_INSUFFICIENT_RESOURCES"},
                    RaiseCase{LinkKind::Serial, 1, 1071, "CAN'T OPEN SERIAL LINK...  #[1071]"},
                    RaiseCase{LinkKind::Usb, 1, 1027, "CAN'T OPEN USB LINK...  #[1027]"},
                    RaiseCase{LinkKind::Serial, 4, 0, "FATAL ERROR ON SERIAL LINK...  #[0]"},
                    RaiseCase{LinkKind::Usb, 4, 1280, "FATAL ERROR ON USB LINK...  #[1280]"},
                    RaiseCase{LinkKind::Usb, 2, 1027, "USB DEVICE NOT FOUND...  #[1027]"},
                    RaiseCase{LinkKind::Usb, 19, -1, "FT_DEVICE_LIST_NOT_READY"},
                    RaiseCase{LinkKind::Serial, 20, -1, "FT_UNKNOWN_ERROR"}));

TEST(LinkErrorText, BothProgramsShareAllButTwoTexts) {
    int differing = 0;
    for (int i = 0; i < kLinkErrorCount; ++i) {
        // Each comparison adds 0 or 1. The differing entries are 1 and 4, which name SERIAL or
        // USB, as the raised messages above show.
        differing += LinkErrorText(LinkKind::Serial, i) != LinkErrorText(LinkKind::Usb, i);
    }
    EXPECT_EQ(differing, 2);
    EXPECT_EQ(LinkErrorText(LinkKind::Serial, 0), "FT_OK");
    // Index -1 is accepted and yields the abort text.
    EXPECT_EQ(LinkErrorText(LinkKind::Serial, -1), "PROCESS ABORTED...");
}

}  // namespace
}  // namespace rcterm
