/*
 * Drives UsbLinkProcedure against RecordingD2xx, which records each D2XX call as a text line, can
 * refuse chosen calls with a given status and hands out queued read chunks. Each test connects
 * first, with a CountingObserver standing in for the pauses between open attempts. It then checks
 * the exact call sequence, the resulting link or outcome, and the message that RaiseConnectFailure
 * or a caught FT_Exception gives. Poll tests build one display reply with Reply and split it or
 * fail a read to reach each PollOutcome and each failure location.
 */
#include "program/usb_link_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ft_exception.h"
#include "link/locations.h"
#include "link/port_opener.h"
#include "program/program_description.h"
#include "support/recording_d2xx.h"
#include "usb/d2xx_link.h"

namespace rcterm::test {
namespace {

// Counts the attempts and pauses; the abort comes at a given pause (never when 0).
class CountingObserver final : public ConnectObserver {
  public:
    // With the default 0 the observer never aborts: pauses.size() is at least 1 once a pause is
    // recorded, so it never equals 0.
    explicit CountingObserver(int abortAtPause = 0) : abortAtPause_(abortAtPause) {}

    void AttemptMade() override { ++attempts; }
    // Returns false at the abortAtPause_-th pause; with 3, the first two pauses return true and
    // the third ends the connect, so AbortAndALateOpen sees three attempts.
    bool PauseUnlessAborted(std::chrono::milliseconds pause) override {
        pauses.push_back(pause);
        return static_cast<int>(pauses.size()) != abortAtPause_;
    }

    int attempts = 0;
    std::vector<std::chrono::milliseconds> pauses;

  private:
    int abortAtPause_;
};

// Builds a target with only the USB ID fields set; the rest of LinkTarget keeps its defaults.
LinkTarget UsbTarget(bool idEnabled, const std::string& id) {
    LinkTarget target;
    target.usbId = id;
    target.usbIdEnabled = idEnabled;
    return target;
}

// Expected text for a USB failure comes from LinkErrorMessage, so tests compare against the
// formatter rather than spelled-out wording.
std::string Message(int status, int location) {
    return LinkErrorMessage(LinkKind::Usb, status, location);
}

// The message RaiseConnectFailure gives for the last Connect, or "" when it raises nothing.
std::string ConnectMessage(UsbLinkProcedure& procedure, int status) {
    // A status with nothing to raise, such as kStatusOk after a good connect, falls through to the
    // empty string.
    try {
        procedure.RaiseConnectFailure(status);
    } catch (const FT_Exception& error) {
        return error.what();
    }
    return "";
}

// The eight settings Connect sends after the open, in the order the tests require; a configuration
// failure cuts this list off at the refused call.
const std::vector<std::string> kConfiguration = {"FT_SetResetPipeRetryCount 10000",
                                                 "FT_ResetDevice",
                                                 "FT_SetBaudRate 115200",
                                                 "FT_SetDataCharacteristics 8 0 0",
                                                 "FT_SetFlowControl 0 0 0",
                                                 "FT_SetTimeouts 1200 1200",
                                                 "FT_SetDtr",
                                                 "FT_ClrRts"};

// The baud rate written is 115200 although 9600 is passed, and one attempt with no pause means a
// first open that succeeds costs no wait.
TEST(UsbLinkProcedure, ConnectOpensTheFirstDeviceAndConfiguresItInOrder) {
    RecordingD2xx d2xx;
    UsbLinkProcedure procedure(d2xx);
    CountingObserver observer;
    const ConnectResult result = procedure.Connect(UsbTarget(false, ""), 9600, observer);

    ASSERT_NE(result.link, nullptr);
    EXPECT_EQ(result.status, kStatusOk);
    EXPECT_EQ(ConnectMessage(procedure, result.status), "");
    std::vector<std::string> expected = {"FT_Open 0"};
    expected.insert(expected.end(), kConfiguration.begin(), kConfiguration.end());
    EXPECT_EQ(d2xx.Calls(), expected);
    EXPECT_EQ(observer.attempts, 1);
    EXPECT_TRUE(observer.pauses.empty());
}

TEST(UsbLinkProcedure, IdAddressingChoosesTheDevice) {
    struct Case {
        const char* name;
        bool enabled;
        std::string id;
        std::string open;
        std::size_t device;
    };
    // With addressing on, FT_OpenEx opens the device by its ID, so the second listed device,
    // AMP00002, is the one opened; an empty ID falls back to FT_Open by index 0, as if addressing
    // were off.
    const Case cases[] = {
        {"addressing off, two devices", false, "AMP00002", "FT_Open 0", 0},
        {"addressing on", true, "AMP00002", "FT_OpenEx AMP00002 1", 1},
        {"addressing on, empty ID", true, "", "FT_Open 0", 0},
    };
    for (const Case& c : cases) {
        RecordingD2xx d2xx({"AMP00001", "AMP00002"});
        UsbLinkProcedure procedure(d2xx);
        CountingObserver observer;
        const ConnectResult result = procedure.Connect(UsbTarget(c.enabled, c.id), 0, observer);
        ASSERT_NE(result.link, nullptr) << c.name;
        EXPECT_EQ(d2xx.Calls().front(), c.open) << c.name;
        EXPECT_TRUE(d2xx.IsOpen(c.device)) << c.name;
        // 1 - c.device names the other of the two devices, checking that only one was opened.
        EXPECT_FALSE(d2xx.IsOpen(1 - c.device)) << c.name;
    }
}

// 100 attempts 300 ms apart, the last one's status in the message; the pauses go through the
// observer, so the test does not wait them.
TEST(UsbLinkProcedure, AMissingDeviceFailsAfterAHundredAttemptsWithTheLastStatus) {
    RecordingD2xx d2xx;
    // The failure is set on the hundredth FT_OpenEx, the last attempt, and the message carries
    // that attempt's status.
    d2xx.Fail("FT_OpenEx", 100, FT_IO_ERROR);
    UsbLinkProcedure procedure(d2xx);
    CountingObserver observer;
    const ConnectResult result = procedure.Connect(UsbTarget(true, "AMP09999"), 0, observer);

    EXPECT_EQ(result.link, nullptr);
    EXPECT_EQ(observer.attempts, 100);
    // Each attempt is followed by a 300 ms pause, the last one included, so 100 attempts give 100
    // pauses.
    EXPECT_EQ(observer.pauses,
              std::vector<std::chrono::milliseconds>(100, std::chrono::milliseconds(300)));
    EXPECT_EQ(d2xx.Calls(), std::vector<std::string>(100, "FT_OpenEx AMP09999 1"));
    EXPECT_EQ(ConnectMessage(procedure, result.status), "FATAL ERROR ON USB LINK...  #[1027]");

    // With an empty device list, running out of attempts gives the not-found wording instead of
    // the fatal one.
    RecordingD2xx none(std::vector<std::string>{});
    UsbLinkProcedure first(none);
    CountingObserver again;
    const ConnectResult missing = first.Connect(UsbTarget(false, ""), 0, again);
    EXPECT_EQ(ConnectMessage(first, missing.status), "USB DEVICE NOT FOUND...  #[1027]");
}

TEST(UsbLinkProcedure, AbortAndALateOpen) {
    RecordingD2xx d2xx(std::vector<std::string>{});
    UsbLinkProcedure procedure(d2xx);
    // Aborting at the third pause ends after three attempts, and the aborted status still carries
    // the open's location 1027.
    CountingObserver aborting(3);
    const ConnectResult aborted = procedure.Connect(UsbTarget(false, ""), 0, aborting);
    EXPECT_EQ(aborted.link, nullptr);
    EXPECT_EQ(aborting.attempts, 3);
    EXPECT_EQ(ConnectMessage(procedure, aborted.status), "PROCESS ABORTED...  #[1027]");

    RecordingD2xx late;
    // Two refused opens followed by a success: three attempts but only two pauses, since no pause
    // follows the open that succeeds.
    late.Fail("FT_Open", 1, FT_DEVICE_NOT_FOUND);
    late.Fail("FT_Open", 2, FT_DEVICE_NOT_OPENED);
    UsbLinkProcedure lateProcedure(late);
    CountingObserver observer;
    const ConnectResult result = lateProcedure.Connect(UsbTarget(false, ""), 0, observer);
    EXPECT_NE(result.link, nullptr);
    EXPECT_EQ(observer.attempts, 3);
    EXPECT_EQ(observer.pauses.size(), 2u);
}

// A refused setting ends the connect with its own location, and the device is closed again:
// a handle left open would make every later attempt of the program fail.
TEST(UsbLinkProcedure, AConfigurationFailureClosesTheDeviceAndNamesTheCall) {
    struct Case {
        std::string name;
        FT_STATUS status;
        int location;
    };
    // Locations run from 1029 for the first setting to 1036 for the eighth, one per call in
    // kConfiguration order, so case i fails kConfiguration[i].
    const Case cases[] = {
        {"FT_SetResetPipeRetryCount", FT_IO_ERROR, 1029},
        {"FT_ResetDevice", FT_DEVICE_NOT_FOUND, 1030},
        {"FT_SetBaudRate", FT_INVALID_BAUD_RATE, 1031},
        {"FT_SetDataCharacteristics", FT_INVALID_PARAMETER, 1032},
        {"FT_SetFlowControl", FT_INVALID_ARGS, 1033},
        {"FT_SetTimeouts", FT_OTHER_ERROR, 1034},
        {"FT_SetDtr", FT_NOT_SUPPORTED, 1035},
        {"FT_ClrRts", FT_IO_ERROR, 1036},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RecordingD2xx d2xx;
        d2xx.Fail(c.name, 1, c.status);
        UsbLinkProcedure procedure(d2xx);
        CountingObserver observer;
        const ConnectResult result = procedure.Connect(UsbTarget(false, ""), 0, observer);

        EXPECT_EQ(result.link, nullptr) << c.name;
        EXPECT_EQ(ConnectMessage(procedure, result.status), Message(c.status, c.location))
            << c.name;
        std::vector<std::string> expected = {"FT_Open 0"};
        // For i = 2, FT_SetBaudRate, the expected calls are FT_Open 0, the first three settings
        // and FT_Close: nothing after the refused call is sent.
        expected.insert(expected.end(), kConfiguration.begin(),
                        kConfiguration.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        expected.push_back("FT_Close");
        EXPECT_EQ(d2xx.Calls(), expected) << c.name;
        EXPECT_FALSE(d2xx.IsOpen(0)) << c.name;

        // The next connect opens the device again and reads the open's location once more.
        CountingObserver retry;
        const ConnectResult again = procedure.Connect(UsbTarget(false, ""), 0, retry);
        EXPECT_NE(again.link, nullptr) << c.name;
        EXPECT_EQ(retry.attempts, 1) << c.name;
        // Once the open is refused and the observer aborts at its first pause, the message must
        // carry 1027 again, so the failing setting's location is not left behind for the next
        // connect.
        d2xx.Fail("FT_Open", 0, FT_DEVICE_NOT_FOUND);
        CountingObserver aborting(1);
        const ConnectResult aborted = procedure.Connect(UsbTarget(false, ""), 0, aborting);
        EXPECT_EQ(ConnectMessage(procedure, aborted.status), Message(kStatusAborted, 1027))
            << c.name;
    }
}

TEST(UsbLinkProcedure, GoingOnlineWaitsAroundTheFiveSyncCode) {
    RecordingD2xx d2xx;
    std::vector<std::string> events;
    // The injected pause function replaces the real wait and records its length with the number of
    // D2XX calls made so far, which places each wait among the writes.
    UsbLinkProcedure procedure(d2xx, [&](std::chrono::milliseconds pause) {
        events.push_back("wait " + std::to_string(pause.count()) + " after " +
                         std::to_string(d2xx.Calls().size()) + " calls");
    });
    CountingObserver observer;
    ConnectResult result = procedure.Connect(UsbTarget(false, ""), 0, observer);
    ASSERT_NE(result.link, nullptr);
    procedure.GoOnline(*result.link);
    procedure.PrepareUpdate(*result.link);

    // Connect makes nine calls, so the first 1100 ms wait comes before GoOnline's write and the
    // second comes between the two writes.
    EXPECT_EQ(events,
              (std::vector<std::string>{"wait 1100 after 9 calls", "wait 1100 after 10 calls"}));
    EXPECT_EQ(d2xx.CallsOf({"FT_Write"}),
              (std::vector<std::string>{"FT_Write 55 55 55 55 55 01 65 65",
                                        "FT_Write 55 55 55 55 55 01 64 64"}));
}

// A display reply of LEN 4: TYPE 1, STATUS 0xF8, payload 'A' 'B', sum.
std::vector<std::uint8_t> Reply() {
    // 1 + 248 + 65 + 66 = 380, that is 0x017C, so the last two bytes are 0x7C and then 0x01.
    const std::uint16_t sum = 1 + 0xF8 + 'A' + 'B';
    return {0xAA,
            0xAA,
            0xAA,
            0x04,
            0x00,
            0xFB,
            0xFF,
            0x01,
            0xF8,
            'A',
            'B',
            static_cast<std::uint8_t>(sum & 0xFF),
            static_cast<std::uint8_t>(sum >> 8)};
}

struct Polled {
    PollOutcome outcome;
    std::string failure;
    std::vector<std::string> calls;
};

// The reply buffer is zeroed and the outcome starts at Discarded, which stands only when Poll
// throws; keeping just the purge, write and read calls drops the connect's configuration calls.
Polled PollWith(RecordingD2xx& d2xx) {
    UsbLinkProcedure procedure(d2xx);
    CountingObserver observer;
    ConnectResult result = procedure.Connect(UsbTarget(false, ""), 0, observer);
    std::array<std::uint8_t, kReplyBufferSize> reply{};
    std::uint8_t status = 0;
    Polled polled{PollOutcome::Discarded, "", {}};
    try {
        polled.outcome = procedure.Poll(*result.link, reply, status);
    } catch (const FT_Exception& error) {
        polled.failure = error.what();
    }
    polled.calls = d2xx.CallsOf({"FT_Purge", "FT_Write", "FT_Read"});
    return polled;
}

TEST(UsbLinkProcedure, PollSendsTheFiveSyncFrameAndReadsEachFieldOnce) {
    RecordingD2xx d2xx;
    const std::vector<std::uint8_t> reply = Reply();
    // The sync run in two pieces: the read gathers them.
    d2xx.QueueRead({0xAA});
    d2xx.QueueRead({reply.begin() + 1, reply.end()});
    const Polled polled = PollWith(d2xx);

    EXPECT_EQ(polled.outcome, PollOutcome::ScreenReady);
    EXPECT_EQ(polled.failure, "");
    // FT_Read 3 receives a single 0xAA, so an extra FT_Read 2 follows it for the missing two sync
    // bytes before the LEN read.
    EXPECT_EQ(polled.calls,
              (std::vector<std::string>{"FT_Purge 3", "FT_Write 55 55 55 55 55 01 80 80",
                                        "FT_Read 3", "FT_Read 2", "FT_Read 2", "FT_Read 2",
                                        "FT_Read 1", "FT_Read 1", "FT_Read 2", "FT_Read 2"}));
}

TEST(UsbLinkProcedure, PollOutcomesOfShortReplies) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> chunks;
        PollOutcome outcome;
    };
    const std::vector<std::uint8_t> reply = Reply();
    // Ten bytes reach through the first payload byte, so the payload read gets 'A' alone and
    // gathers 'B' from the next chunk; the four-byte chunk instead ends inside LEN, which is read
    // only once.
    const Case cases[] = {
        {"silent", {}, PollOutcome::ReplyLost},
        {"two sync bytes", {{0xAA, 0xAA}}, PollOutcome::ReplyLost},
        {"wrong sync", {{0xAA, 0x55, 0xAA}}, PollOutcome::ReplyLost},
        // One FT_Read per field: a LEN split over two reads is not gathered, although the
        // rest of the reply follows.
        {"LEN in two reads",
         {{reply.begin(), reply.begin() + 4}, {reply.begin() + 4, reply.end()}},
         PollOutcome::Discarded},
        // The payload is gathered over partial reads.
        {"payload in two reads",
         {{reply.begin(), reply.begin() + 10}, {reply.begin() + 10, reply.end()}},
         PollOutcome::ScreenReady},
    };
    for (const Case& c : cases) {
        RecordingD2xx d2xx;
        for (const std::vector<std::uint8_t>& chunk : c.chunks) {
            d2xx.QueueRead(chunk);
        }
        const Polled polled = PollWith(d2xx);
        EXPECT_EQ(polled.outcome, c.outcome) << c.name;
        EXPECT_EQ(polled.failure, "") << c.name;
    }
}

// Every tested call of the poll names itself; the payload's reads are not tested.
TEST(UsbLinkProcedure, EachFailingPollCallRaisesItsLocation) {
    struct Case {
        const char* call;
        int nth;
        FT_STATUS status;
        int location;
    };
    // Without a split, the reads go sync, LEN, the next two-byte field, TYPE, STATUS, payload and
    // sum, so the seventh FT_Read is the sum's and the sixth is the payload's.
    const Case cases[] = {
        {"FT_Purge", 1, FT_IO_ERROR, 1264},       {"FT_Write", 1, FT_IO_ERROR, 1265},
        {"FT_Read", 1, FT_IO_ERROR, 1280},        {"FT_Read", 2, FT_DEVICE_NOT_FOUND, 1294},
        {"FT_Read", 3, FT_IO_ERROR, 1302},        {"FT_Read", 4, FT_OTHER_ERROR, 1316},
        {"FT_Read", 5, FT_IO_ERROR, 1327},        {"FT_Read", 7, FT_IO_ERROR, 1361},
        {"FT_Read", 6, FT_IO_ERROR, kNoLocation},
    };
    for (const Case& c : cases) {
        RecordingD2xx d2xx;
        d2xx.QueueRead(Reply());
        d2xx.Fail(c.call, c.nth, c.status);
        const Polled polled = PollWith(d2xx);
        const std::string label = std::string(c.call) + " " + std::to_string(c.nth);
        // A refused payload read raises nothing and leaves the reply discarded.
        if (c.location == kNoLocation) {
            EXPECT_EQ(polled.failure, "") << label;
            EXPECT_EQ(polled.outcome, PollOutcome::Discarded) << label;
        } else {
            EXPECT_EQ(polled.failure, Message(c.status, c.location)) << label;
        }
    }
}

TEST(UsbLinkProcedure, UpdateTimeoutsAndTheLinkFailureStep) {
    RecordingD2xx d2xx;
    UsbLinkProcedure procedure(d2xx);
    CountingObserver observer;
    ConnectResult result = procedure.Connect(UsbTarget(false, ""), 0, observer);
    ASSERT_NE(result.link, nullptr);
    // BeginUpdate raises the time-outs to 3000, EndUpdate sets 1200 back, and LinkLost cycles the
    // port; the first 1200 pair in the expected calls comes from Connect.
    procedure.BeginUpdate(*result.link);
    procedure.EndUpdate(*result.link);
    procedure.LinkLost(*result.link);
    result.link->Close();
    EXPECT_EQ(d2xx.CallsOf({"FT_SetTimeouts", "FT_CyclePort", "FT_Close"}),
              (std::vector<std::string>{"FT_SetTimeouts 1200 1200", "FT_SetTimeouts 3000 3000",
                                        "FT_SetTimeouts 1200 1200", "FT_CyclePort", "FT_Close"}));

    // Setting the update's time-outs is tested; setting them back is not.
    RecordingD2xx failing;
    UsbLinkProcedure failingProcedure(failing);
    ConnectResult failed = failingProcedure.Connect(UsbTarget(false, ""), 0, observer);
    ASSERT_NE(failed.link, nullptr);
    // The refusal is set after Connect, so the connect's own time-outs succeed and only the
    // update's calls meet it; EndUpdate must absorb the failure.
    failing.Fail("FT_SetTimeouts", 0, FT_IO_ERROR);
    try {
        failingProcedure.BeginUpdate(*failed.link);
        ADD_FAILURE() << "no exception";
    } catch (const FT_Exception& error) {
        EXPECT_EQ(std::string(error.what()), "FATAL ERROR ON USB LINK...  #[1414]");
    }
    EXPECT_NO_THROW(failingProcedure.EndUpdate(*failed.link));
}

TEST(LinkProcedure, EachProgramGetsItsOwn) {
    class NoPorts final : public PortOpener {
      public:
        std::string DevicePath(int) const override { return ""; }
        std::unique_ptr<Transport> OpenAttempt(const std::string&, int, std::string&) override {
            return nullptr;
        }
    } ports;
    RecordingD2xx d2xx;
    // A USB program needs the D2XX pointer to get a UsbLinkProcedure and gets null without it; the
    // serial program gets a procedure even when a D2XX pointer is passed.
    EXPECT_NE(dynamic_cast<UsbLinkProcedure*>(MakeLinkProcedure(UsbProgram(), ports, &d2xx).get()),
              nullptr);
    EXPECT_EQ(MakeLinkProcedure(UsbProgram(), ports), nullptr);
    EXPECT_NE(MakeLinkProcedure(SerialProgram(), ports, &d2xx), nullptr);
}

}  // namespace
}  // namespace rcterm::test
