/*
 * Tests D2xxLink against a RecordingD2xx, which logs each call as text and can queue read data and
 * inject failures. The fixture opens device 0 and hands its handle to the link. CallsAfterOpen
 * drops that first FT_Open so that each test sees only the link's own calls. The cases cover
 * draining and gathering reads, which calls raise FT_Exception and with what message, the power-on
 * line pulse, cancelling and allowing transfers, and closing once.
 */
#include "usb/d2xx_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/ft_exception.h"
#include "support/recording_d2xx.h"

namespace rcterm::test {
namespace {

using Clock = std::chrono::steady_clock;

// An open device of the fake, its calls so far forgotten.
class D2xxLinkTest : public ::testing::Test {
  protected:
    D2xxLinkTest() {
        FT_HANDLE handle = nullptr;
        EXPECT_EQ(d2xx_.FT_Open(0, &handle), FT_OK);
        link_ = std::make_unique<D2xxLink>(d2xx_, handle);
    }

    // This assumes the first recorded call is the FT_Open made in the constructor.
    std::vector<std::string> CallsAfterOpen() const {
        std::vector<std::string> calls = d2xx_.Calls();
        calls.erase(calls.begin());
        return calls;
    }

    // Returns the FT_Exception message, or an empty string when step throws nothing; exceptions of
    // other types pass through.
    std::string FailureOf(const std::function<void()>& step) {
        try {
            step();
        } catch (const FT_Exception& error) {
            return error.what();
        }
        return "";
    }

    RecordingD2xx d2xx_;
    std::unique_ptr<D2xxLink> link_;
};

// Chunks of up to 512 bytes until a read brings nothing, however much came before.
TEST_F(D2xxLinkTest, DrainReadsUntilAReadBringsNothing) {
    d2xx_.QueueRead(std::vector<std::uint8_t>(700, 0x55));
    d2xx_.QueueRead({0x06});
    // Traced through the reads: they return 512 bytes, then 188, then the one queued byte, then
    // nothing, which makes four reads of 512.
    link_->DrainLink(1822);
    EXPECT_EQ(CallsAfterOpen(), (std::vector<std::string>{"FT_Read 512", "FT_Read 512",
                                                          "FT_Read 512", "FT_Read 512"}));

    d2xx_.QueueRead({0x01});
    d2xx_.Fail("FT_Read", 6, FT_IO_ERROR);
    // Because a location is passed, the failed read is raised as an FT_Exception that names 1822.
    EXPECT_EQ(FailureOf([&] { link_->DrainLink(1822); }), "FATAL ERROR ON USB LINK...  #[1822]");
}

// Statuses are tested only where the caller names the call; the read gathers partial reads.
TEST_F(D2xxLinkTest, ReadsAndWritesRaiseOnlyWithALocation) {
    d2xx_.QueueRead({1, 2});
    d2xx_.QueueRead({3});
    std::uint8_t buffer[4] = {};
    const Transfer gathered = link_->LinkRead(buffer, 4, 1758);
    EXPECT_EQ(gathered.count, 3u);
    // Each read asks only for what is still missing: first 4, then 4 - 2 = 2, then 2 - 1 = 1,
    // which brings nothing, so the count is 3.
    EXPECT_EQ(CallsAfterOpen(), (std::vector<std::string>{"FT_Read 4", "FT_Read 2", "FT_Read 1"}));

    d2xx_.Fail("FT_Read", 0, FT_IO_ERROR);
    d2xx_.Fail("FT_Write", 0, FT_FAILED_TO_WRITE_DEVICE);
    EXPECT_EQ(FailureOf([&] { link_->LinkRead(buffer, 4, 1794); }),
              "FATAL ERROR ON USB LINK...  #[1794]");
    EXPECT_EQ(FailureOf([&] { link_->LinkWrite(buffer, 4, 1659); }),
              "FT_FAILED_TO_WRITE_DEVICE  #[1659]");
    // Without a location, a failing call hands back its status and count instead of throwing.
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(link_->LinkRead(buffer, 4).status, FT_IO_ERROR); }), "");
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(link_->LinkWrite(buffer, 4).count, 0u); }), "");
    d2xx_.Fail("FT_Purge", 0, FT_IO_ERROR);
    EXPECT_EQ(FailureOf([&] { link_->PurgeLink(); }), "");
    EXPECT_EQ(FailureOf([&] { link_->PurgeLink(1264); }), "FATAL ERROR ON USB LINK...  #[1264]");
}

TEST_F(D2xxLinkTest, PowerOnPulseInvertsBothLinesForOneSecond) {
    const Clock::time_point start = Clock::now();
    link_->PulseDtr();
    // The hold falls after FT_SetRts: when it is cancelled, FT_SetDtr and FT_ClrRts still follow.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(990));
    EXPECT_EQ(CallsAfterOpen(),
              (std::vector<std::string>{"FT_ClrDtr", "FT_SetRts", "FT_SetDtr", "FT_ClrRts"}));
}

// A thread that stops the link's user does not wait out the pulse, and the lines still end as
// the connect left them; until AllowTransfers nothing reaches the device.
TEST_F(D2xxLinkTest, CancelEndsThePulseAndHoldsTransfersBack) {
    std::thread pulse([this] { link_->PulseDtr(); });
    // This polls until the pulse has set RTS, so the cancel lands inside the hold.
    while (d2xx_.CallsOf({"FT_SetRts"}).empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point cancelled = Clock::now();
    link_->CancelTransfers();
    pulse.join();
    EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(500));
    EXPECT_EQ(CallsAfterOpen(),
              (std::vector<std::string>{"FT_ClrDtr", "FT_SetRts", "FT_SetDtr", "FT_ClrRts"}));

    std::uint8_t buffer[3] = {};
    EXPECT_EQ(link_->LinkRead(buffer, 3, 1280).count, 0u);
    EXPECT_EQ(link_->LinkWrite(buffer, 3, 1265).count, 0u);
    // While transfers are cancelled, reads and writes return zero and no call reaches the fake.
    EXPECT_EQ(CallsAfterOpen().size(), 4u);
    link_->AllowTransfers();
    link_->LinkWrite(buffer, 3, 1265);
    // The fake logs written bytes in hex, here the three zeroed bytes of the buffer.
    EXPECT_EQ(CallsAfterOpen().back(), "FT_Write 00 00 00");
}

TEST_F(D2xxLinkTest, CloseGivesTheHandleBackOnce) {
    link_->Close();
    EXPECT_FALSE(link_->IsOpen());
    EXPECT_FALSE(d2xx_.IsOpen(0));
    std::uint8_t byte = 0;
    // After Close, the write, the pulse and the port cycle make no device calls, and destroying
    // the link does not close the handle again.
    EXPECT_EQ(link_->LinkWrite(&byte, 1, 1682).count, 0u);
    link_->PulseDtr();
    link_->CyclePort();
    link_.reset();
    EXPECT_EQ(CallsAfterOpen(), std::vector<std::string>{"FT_Close"});
}

}  // namespace
}  // namespace rcterm::test
