#include "firmware/firmware_flasher.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "firmware/file_name.h"
#include "firmware/package_errors.h"
#include "firmware/package_reader.h"
#include "firmware/upd_exception.h"
#include "link/command_frame.h"
#include "link/ft_exception.h"
#include "link/locations.h"
#include "link/short_replies.h"
#include "link/transport.h"

namespace rcterm {

namespace {

constexpr const char* kTextProgress = "    FIRMWARE UPDATE IN PROGRESS:%3d%%    ";

constexpr int kEntryAttempts = 10;
constexpr int kSelectAttempts = 3;
constexpr int kDataAttempts = 3;
// Full scale of the progress value: hundredths of a percent.
constexpr int kProgressScale = 10000;
// The amplifier needs this long after the identity query before it takes the next command.
constexpr std::chrono::milliseconds kIdentityWait{3000};

// Location numbers of the boot loader's failures in package messages.
constexpr int kLocEntry = 1560;
constexpr int kLocBlockSelect = 1604;
constexpr int kLocBlockData = 1634;
constexpr int kLocFinalSum = 1660;

}  // namespace

std::string FlashProgressText(int progress) {
    char text[48];
    std::snprintf(text, sizeof text, kTextProgress, progress / 100);
    return text;
}

FlashReport::~FlashReport() = default;

void FlashReport::BlocksSent(int, int) {}

FirmwareFlasher::FirmwareFlasher(Transport& link, FlashJob job, FlashReport& report)
    : link_(link), job_(std::move(job)), report_(report) {}

FirmwareFlasher::~FirmwareFlasher() = default;

// Every path ends with the package closed; what follows (the link back to the poller, the
// window's actions) is the caller's.
bool FirmwareFlasher::Run() {
    PackageReader reader;
    bool done = false;
    try {
        report_.Status(kFlashTextValidating);
        const std::uint8_t headerKey = QueryHeaderKey();
        reader.OpenPackage(job_.openPackage(), PathFromUtf8(job_.packagePath), headerKey,
                           !job_.rules.queriesIdentity);
        const int blocks = reader.ValidatePackage();
        report_.BlocksSent(0, blocks);
        report_.Status(kFlashTextStarting);
        EnterBootLoader();
        SendBlocks(reader, blocks);
        VerifyPackage(reader.PackageSum());
        report_.Status(kFlashTextSuccess);
        Restart();
        done = true;
    } catch (const Upd_Exception& error) {
        report_.Status(kFlashTextFailed);
        report_.PackageFailed(error.what());
        SendKey(link_, job_.link, kCodeGoOnline);
    } catch (const FT_Exception& error) {
        report_.Status(kFlashTextInterrupted);
        report_.LinkFailed(error.what());
    }
    reader.ClosePackage();
    return done;
}

// A package scrambled for one model opens only when that model answers; any other answer
// leaves the key neutral, so that only a plain header passes.
std::uint8_t FirmwareFlasher::QueryHeaderKey() {
    std::uint8_t headerKey = kHeaderMask;
    if (job_.rules.queriesIdentity) {
        const std::vector<std::uint8_t> query = IdentityQueryFrame();
        link_.LinkWrite(query.data(), query.size());
        if (const std::optional<std::uint8_t> model = ReadShortReply(link_)) {
            headerKey = *model;
        }
        std::this_thread::sleep_for(kIdentityWait);
    }
    link_.PurgeLink();
    return headerKey;
}

void FirmwareFlasher::ClearAfterFailedAttempt(bool) {
    link_.PurgeLink();
}

void FirmwareFlasher::WriteFrame(const std::vector<std::uint8_t>& frame, FlashFrame) {
    link_.LinkWrite(frame.data(), frame.size());
}

void FirmwareFlasher::EnterBootLoader() {
    for (int attempt = 0; attempt < kEntryAttempts; ++attempt) {
        SendKey(link_, job_.link, kCodeEnterBootLoader);
        if (WaitAck(link_, kLocWaitAck, &lastReply_)) {
            return;
        }
        ClearAfterFailedAttempt(false);
    }
    RaiseBootLoaderError(kLocEntry);
}

void FirmwareFlasher::SendBlocks(PackageReader& reader, int blocks) {
    const int step = kProgressScale / blocks;
    int progress = 0;
    for (int i = 0; i < blocks; ++i) {
        const PackageBlock& block = reader.ReadNextBlock();
        bool selected = false;
        for (int attempt = 0; attempt < kSelectAttempts && !selected; ++attempt) {
            WriteFrame(BlockSelectFrame(block.id), FlashFrame::BlockSelect);
            selected = WaitAck(link_, kLocWaitAck, &lastReply_);
            if (!selected) {
                ClearAfterFailedAttempt(false);
            }
        }
        if (!selected) {
            RaiseBootLoaderError(kLocBlockSelect);
        }
        bool confirmed = false;
        const std::vector<std::uint8_t> frame = DataFrame(block.data);
        for (int attempt = 0; attempt < kDataAttempts && !confirmed; ++attempt) {
            WriteFrame(frame, FlashFrame::Data);
            confirmed = WaitSum(link_, block.sum, kLocWaitSum, &lastReply_);
            if (!confirmed) {
                ClearAfterFailedAttempt(true);
            }
        }
        if (!confirmed) {
            RaiseBootLoaderError(kLocBlockData);
        }
        progress += step;
        report_.Status(FlashProgressText(progress));
        report_.BlocksSent(i + 1, blocks);
    }
}

void FirmwareFlasher::VerifyPackage(std::uint32_t packageSum) {
    WriteFrame(VerifyFrame(), FlashFrame::Verify);
    if (!WaitSum(link_, packageSum, kLocWaitSum, &lastReply_)) {
        RaiseBootLoaderError(kLocFinalSum);
    }
}

// The amplifier restarts into the new firmware on the power-on pulse.
void FirmwareFlasher::Restart() {
    WriteFrame(RestartFrame(job_.link), FlashFrame::Restart);
    link_.PulseDtr();
}

// The first line blames the data, as the boot loader's refusal does; where the last reply shows
// that nothing came back at all, a second line names the real cause, so that a valid package is
// not taken for a damaged one.
void FirmwareFlasher::RaiseBootLoaderError(int location) {
    std::string message = PackageErrorMessage(kPackageConsistencyError, job_.packagePath, location,
                                              job_.rules.messagesWithLocation);
    if (lastReply_.status != kStatusOk) {
        message += std::string("\n") + kFlashCauseLinkLost;
    } else if (lastReply_.count == 0) {
        message += std::string("\n") + kFlashCauseSilent;
    }
    throw Upd_Exception(message);
}

}  // namespace rcterm
