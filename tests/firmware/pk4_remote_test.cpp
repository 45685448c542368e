#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware/package_builder.h"
#include "firmware/pk4_commands.h"
#include "link/transport.h"
#include "package_files.h"
#include "platform/serial_port_opener.h"
#include "sim/amp_simulator.h"
#include "sim/ser2net_server.h"
#include "support/latency_proxy.h"

namespace rcterm {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kImageSize = 3 * kFirmwareBlockSize - 100;

class Pk4Remote : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!sim::Ser2netServer::Installed()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/test installs it)";
        }
        sim_.start();
        server_ = std::make_unique<sim::Ser2netServer>(sim_.devicePath());
        package_ = files_.Write("new.pk4", BuildPackage(test::TestImage(kImageSize)));
    }

    int Flash(const std::string& device, std::string& out, std::string& err) {
        std::ostringstream outStream;
        std::ostringstream errStream;
        const int status = RunPk4({"flash", package_, "--device", device}, outStream, errStream);
        out = outStream.str();
        err = errStream.str();
        return status;
    }

    std::vector<std::uint8_t> Expected() const {
        std::vector<std::uint8_t> image = test::TestImage(kImageSize);
        image.resize(3 * kFirmwareBlockSize, 0xFF);
        return image;
    }

    test::PackageFiles files_;
    sim::AmpSimulator sim_;
    std::unique_ptr<sim::Ser2netServer> server_;
    std::string package_;
};

// The whole update through ser2net, directly and over a path 100 ms long with 30 ms of jitter:
// the boot loader receives the image, 0xFF bytes and all.
TEST_F(Pk4Remote, FlashesThroughTheServerNearAndFar) {
    std::string out;
    std::string err;
    ASSERT_EQ(Flash(server_->Address(), out, err), 0) << out << err;
    EXPECT_EQ(sim_.firmwareImage(), Expected());

    const test::LatencyProxy path(server_->Port(), 50ms, 15ms);
    ASSERT_EQ(Flash("rfc2217://127.0.0.1:" + std::to_string(path.Port()), out, err), 0)
        << out << err;
    EXPECT_EQ(sim_.firmwareImage(), Expected());
}

// The server going away mid-update ends the update with the terminal's failure, naming the lost
// link; once the server is back it can be reached again (the amplifier's boot loader then waits
// for a new update).
TEST_F(Pk4Remote, AServerStoppedMidUpdateFailsItNamingTheLostLink) {
    sim_.setBaud(9600);  // about 4.5 s of wire time per block: time to pull the server away
    std::string out;
    std::string err;
    auto flash =
        std::async(std::launch::async, [&] { return Flash(server_->Address(), out, err); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (sim_.blockIds().empty() && !sim_.inBootLoader() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(500ms);
    server_->Stop();
    ASSERT_EQ(flash.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(flash.get(), 1);
    EXPECT_NE(out.find("FIRMWARE UPDATE ABORTED..."), std::string::npos) << out;
    EXPECT_NE(err, "");

    EXPECT_NE(err.find("The link to the amplifier was lost"), std::string::npos) << err;

    server_->Start();
    std::string failure;
    EXPECT_NE(OpenNetworkPort(server_->Address(), 115200, failure), nullptr) << failure;
}

}  // namespace
}  // namespace rcterm
