/*
 * Tests the serial LinkProcedure that MakeLinkProcedure builds from SerialProgram. ScriptedPorts
 * records every device and baud rate that is asked for and opens a MemoryTransport only at a
 * chosen attempt. CountingObserver counts attempts and records pauses, and aborts at a chosen
 * pause. Connect runs across a case table that checks status, attempts, last failure text and
 * pauses; other tests check the exception text of RaiseConnectFailure and the key frames written
 * by GoOnline and PrepareUpdate.
 */
#include "program/link_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/command_frame.h"
#include "link/ft_exception.h"
#include "link/locations.h"
#include "link/port_opener.h"
#include "program/program_description.h"
#include "support/memory_transport.h"

namespace rcterm::test {
namespace {

// Ports whose device opens at a given attempt (never when 0); records what was asked.
class ScriptedPorts final : public PortOpener {
  public:
    explicit ScriptedPorts(int opensAt) : opensAt_(opensAt) {}

    std::string DevicePath(int comNumber) const override {
        return "/dev/com" + std::to_string(comNumber);
    }
    // The device is pushed before the comparison, so the size is the 1-based attempt number; with
    // opensAt 3, attempts 1 and 2 fail with busy 1 and busy 2 and attempt 3 returns the transport,
    // while opensAt 0 never matches.
    std::unique_ptr<Transport> OpenAttempt(const std::string& device, int baudRate,
                                           std::string& failure) override {
        devices.push_back(device);
        baudRates.push_back(baudRate);
        if (static_cast<int>(devices.size()) == opensAt_) {
            return std::make_unique<MemoryTransport>();
        }
        // The failure names the device and the attempt number, so a case can tell which attempt's
        // message Connect kept as last.
        failure = device + ": busy " + std::to_string(devices.size());
        return nullptr;
    }

    std::vector<std::string> devices;
    std::vector<int> baudRates;

  private:
    int opensAt_;
};

// Counts the attempts and pauses; the abort comes at a given pause (never when 0).
class CountingObserver final : public ConnectObserver {
  public:
    explicit CountingObserver(int abortAtPause = 0) : abortAtPause_(abortAtPause) {}

    void AttemptMade() override { ++attempts; }
    // Returns false, meaning aborted, at pause number abortAtPause; with 2, the first pause
    // returns true, the second false, and Connect ends after two attempts with kStatusAborted.
    bool PauseUnlessAborted(std::chrono::milliseconds pause) override {
        pauses.push_back(pause);
        return static_cast<int>(pauses.size()) != abortAtPause_;
    }

    int attempts = 0;
    std::vector<std::chrono::milliseconds> pauses;

  private:
    int abortAtPause_;
};

struct ConnectCase {
    const char* name;
    LinkTarget target;
    int opensAt;
    int abortAtPause;
    int status;
    int attempts;
    std::string lastFailure;
    std::string device;
};

TEST(SerialLinkProcedure, ConnectAttemptsRetriesAndAborts) {
    // With opensAt 0, Connect gives up after 100 failed attempts; COM 0 with no device makes no
    // attempt, while COM 0 with a named device uses that device.
    const ConnectCase cases[] = {
        {"no port chosen", {0, {}}, 1, 0, kStatusCantOpen, 0, "no COM port chosen", ""},
        {"first attempt", {4, {}}, 1, 0, kStatusOk, 1, "", "/dev/com4"},
        {"third attempt", {4, {}}, 3, 0, kStatusOk, 3, "/dev/com4: busy 2", "/dev/com4"},
        {"never", {4, {}}, 0, 0, kStatusCantOpen, 100, "/dev/com4: busy 100", "/dev/com4"},
        {"aborted", {4, {}}, 0, 2, kStatusAborted, 2, "/dev/com4: busy 2", "/dev/com4"},
        {"device named",
         {0, "/dev/ttyUSB3"},
         2,
         0,
         kStatusOk,
         2,
         "/dev/ttyUSB3: busy 1",
         "/dev/ttyUSB3"},
    };
    for (const ConnectCase& c : cases) {
        ScriptedPorts ports(c.opensAt);
        CountingObserver observer(c.abortAtPause);
        const std::unique_ptr<LinkProcedure> procedure = MakeLinkProcedure(SerialProgram(), ports);
        const ConnectResult result = procedure->Connect(c.target, 115200, observer);

        EXPECT_EQ(result.status, c.status) << c.name;
        // A link comes back only on success.
        EXPECT_EQ(result.link != nullptr, c.status == kStatusOk) << c.name;
        EXPECT_EQ(observer.attempts, c.attempts) << c.name;
        EXPECT_EQ(result.lastFailure, c.lastFailure) << c.name;
        EXPECT_EQ(static_cast<int>(ports.devices.size()), c.attempts) << c.name;
        for (const std::string& device : ports.devices) {
            EXPECT_EQ(device, c.device) << c.name;
        }
        for (const int baud : ports.baudRates) {
            EXPECT_EQ(baud, 115200) << c.name;
        }
        // A pause follows every failed attempt, none a successful one.
        const int failed = c.attempts - (c.status == kStatusOk ? 1 : 0);
        // For example the third-attempt case makes 3 attempts, 2 of them failed, so it expects 2
        // pauses of 300 ms each.
        EXPECT_EQ(static_cast<int>(observer.pauses.size()), failed) << c.name;
        for (const std::chrono::milliseconds pause : observer.pauses) {
            EXPECT_EQ(pause, std::chrono::milliseconds(300)) << c.name;
        }
    }
}

TEST(SerialLinkProcedure, ConnectFailureRaisesTheProgramsMessage) {
    ScriptedPorts ports(1);
    const std::unique_ptr<LinkProcedure> procedure = MakeLinkProcedure(SerialProgram(), ports);
    // kStatusOk raises nothing; each failing status throws an FT_Exception whose text equals
    // LinkErrorMessage for a serial link at kLocSerialConnect.
    EXPECT_NO_THROW(procedure->RaiseConnectFailure(kStatusOk));
    for (const int status : {kStatusCantOpen, kStatusAborted}) {
        try {
            procedure->RaiseConnectFailure(status);
            ADD_FAILURE() << status;
        } catch (const FT_Exception& error) {
            EXPECT_EQ(error.what(), LinkErrorMessage(LinkKind::Serial, status, kLocSerialConnect));
        }
    }
}

TEST(SerialLinkProcedure, OnlineAndPrepareUpdateSendTheirKeyFrames) {
    ScriptedPorts ports(1);
    const std::unique_ptr<LinkProcedure> procedure = MakeLinkProcedure(SerialProgram(), ports);
    MemoryTransport link;
    procedure->GoOnline(link);
    procedure->PrepareUpdate(link);
    std::vector<std::uint8_t> expected = KeyFrame(LinkKind::Serial, kCodeGoOnline);
    const std::vector<std::uint8_t> prepare = KeyFrame(LinkKind::Serial, kCodePrepareUpdate);
    expected.insert(expected.end(), prepare.begin(), prepare.end());
    // Both frames appear back to back, in the order of the calls.
    EXPECT_EQ(link.written(), expected);
}

}  // namespace
}  // namespace rcterm::test
