#include "firmware/pk4_commands.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "firmware/file_name.h"
#include "firmware/firmware_flasher.h"
#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "firmware/package_reader.h"
#include "firmware/pk4_command_line.h"
#include "firmware/upd_exception.h"
#include "link/baud_rates.h"
#include "link/display_poll.h"
#include "link/ft_exception.h"
#include "link/transport.h"
#include "platform/regular_file.h"
#include "platform/serial_port_opener.h"
#include "platform/whole_file.h"
#include "program/command_line_texts.h"
#include "program/link_procedure.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

constexpr char kProgram[] = "rcterm-pk4";

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// How the header is stored and the header key that opens it, as the update would compute it.
struct HeaderKind {
    std::string description;
    std::uint8_t headerKey = kHeaderMask;
};

HeaderKind ClassifyHeader(const std::string& path) {
    const std::unique_ptr<RegularFile> file = RegularFile::Open(path);
    RaisePackageError(!file, kPackageOpenError, path);
    PackageHeader header{};
    RaisePackageError(file->Read(header.data(), header.size()) != header.size(), kPackageReadError,
                      path);
    if (HasHeaderTag(header)) {
        return {"plain", kHeaderMask};
    }
    // Descrambling must turn the first byte into the tag's first byte, so only one key can
    // work.
    const auto key = static_cast<std::uint8_t>(header[0] ^ kHeaderTag[0]);
    const auto model = static_cast<std::uint8_t>(key ^ kHeaderMask);
    if (HeaderAccepted(header, key)) {
        return {"scrambled for model byte " + Hex(model, 2), model};
    }
    return {"neither plain nor scrambled for any model byte", kHeaderMask};
}

int Info(const Pk4CommandLine& line, std::ostream& out) {
    const HeaderKind kind = ClassifyHeader(line.input);
    out << "header: " << kind.description << '\n';
    PackageReader reader;
    reader.OpenPackage(RegularFile::Open(line.input), line.input, kind.headerKey, false);
    const int count = reader.ValidatePackage();
    out << "blocks: " << count << '\n';
    for (int i = 1; i <= count; ++i) {
        const PackageBlock& block = reader.ReadNextBlock();
        out << "  block " << i << ": id " << Hex(block.id, 2) << ", sum " << Hex(block.sum, 8)
            << '\n';
    }
    out << "package sum: " << Hex(reader.PackageSum(), 8) << '\n';
    return 0;
}

int Verify(const Pk4CommandLine& line, std::ostream& out) {
    PackageReader reader;
    reader.OpenPackage(RegularFile::Open(line.input), line.input, line.model.value_or(kHeaderMask),
                       line.usb);
    const int count = reader.ValidatePackage();
    out << "valid: " << count << (count == 1 ? " block" : " blocks") << ", package sum "
        << Hex(reader.PackageSum(), 8) << '\n';
    return 0;
}

int Build(const Pk4CommandLine& line, std::ostream& out) {
    const std::filesystem::path input = PathFromUtf8(line.input);
    const std::filesystem::path output = PathFromUtf8(line.output);
    const std::vector<std::uint8_t> image = ReadWholeFile(input);
    // Whatever the names, writing over the image would lose it.
    if (SameFile(input, output)) {
        throw std::invalid_argument("the output " + line.output + " is the input image");
    }
    const std::vector<std::uint8_t> package =
        BuildPackage(image, {line.blockIds, line.scrambleModel});
    ReplaceWholeFile(output, package);
    const std::size_t blocks = (package.size() - kPackageHeaderSize - 5) / kBlockSize;
    out << "wrote " << line.output << ": " << blocks << (blocks == 1 ? " block" : " blocks")
        << '\n';
    return 0;
}

// The update's course as lines: the display's status texts without their centring spaces on
// out, the terminal's messages on err.
class PrintedFlashReport final : public FlashReport {
  public:
    PrintedFlashReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    void Status(const std::string& text) override {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos) {
                out_ << line.substr(first, line.find_last_not_of(' ') + 1 - first) << '\n';
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        out_.flush();
    }
    void PackageFailed(const std::string& message) override { err_ << message << '\n'; }
    void LinkFailed(const std::string& message) override { err_ << message << '\n'; }

  private:
    std::ostream& out_;
    std::ostream& err_;
};

// A lost or damaged reply is polled again, as the terminal's next poll would.
constexpr int kGatePolls = 3;
constexpr const char* kUpdateNotAllowedText =
    "rcterm-pk4: the amplifier does not allow a firmware update now: it must be on, with its "
    "ALARM, TUNE, SET and OP lamps off";
constexpr const char* kNoDisplayReplyText =
    "rcterm-pk4: the amplifier sent no display reply, so no update was started";

// Nobody aborts on the command line: the attempts run their course.
// The first pause means the port did not open at once: say so, or the silence of the remaining
// attempts looks like a hang.
class PatientObserver final : public ConnectObserver {
  public:
    explicit PatientObserver(std::ostream& err) : err_(err) {}
    void AttemptMade() override {}
    bool PauseUnlessAborted(std::chrono::milliseconds pause) override {
        if (!told_) {
            told_ = true;
            err_ << "rcterm-pk4: the port does not open yet; trying again for a while "
                    "(Ctrl+C stops)\n";
            err_.flush();
        }
        std::this_thread::sleep_for(pause);
        return true;
    }

  private:
    std::ostream& err_;
    bool told_ = false;
};

// The terminal offers an update only while the amplifier's status allows one; the command line
// asks the same of the first display replies. Empty when none came.
std::optional<bool> AmplifierAllowsUpdate(LinkProcedure& procedure, Transport& link) {
    std::array<std::uint8_t, kReplyBufferSize> reply{};
    for (int poll = 0; poll < kGatePolls; ++poll) {
        std::uint8_t statusByte = 0;
        if (procedure.Poll(link, reply, statusByte) == PollOutcome::ScreenReady) {
            return UpdateAllowed(statusByte);
        }
    }
    return std::nullopt;
}

// The terminal's steps from the port to the restart: connect with its attempts, go online,
// announce the update and send the package, at the baud rate the update needs.
int Flash(const Pk4CommandLine& line, std::ostream& out, std::ostream& err) {
    const ProgramDescription& program = SerialProgram();
    SerialPortOpener ports;
    const std::unique_ptr<LinkProcedure> procedure = MakeLinkProcedure(program, ports);
    PatientObserver observer(err);
    ConnectResult connected = procedure->Connect(
        {line.port, line.device}, BaudRateOfIndex(program.update.requiredBaudIndex), observer);
    if (!connected.link) {
        try {
            procedure->RaiseConnectFailure(connected.status);
        } catch (const FT_Exception& error) {
            err << error.what()
                << (connected.lastFailure.empty() ? "" : "\n" + connected.lastFailure) << '\n';
        }
        return 1;
    }
    Transport& link = *connected.link;
    PrintedFlashReport report(out, err);
    bool done = false;
    try {
        procedure->GoOnline(link);
        const std::optional<bool> allowed = AmplifierAllowsUpdate(*procedure, link);
        if (allowed != true) {
            err << (allowed ? kUpdateNotAllowedText : kNoDisplayReplyText) << '\n';
            link.Close();
            return 1;
        }
        procedure->PrepareUpdate(link);
        const std::string path = line.input;
        done = procedure->Flash(link,
                                {program.link, program.update, path,
                                 [path] { return RegularFile::Open(PathFromUtf8(path)); }},
                                report);
    } catch (const FT_Exception& error) {
        report.LinkFailed(error.what());
    }
    link.Close();
    return done ? 0 : 1;
}

}  // namespace

int RunPk4(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Pk4CommandLine line;
    try {
        line = ParsePk4CommandLine(args);
    } catch (const Pk4ArgumentError& error) {
        const std::string command = Pk4CommandName(error.command);
        err << UsageErrorText(kProgram, error.what(), Pk4HelpText(error.command),
                              kProgram + (command.empty() ? "" : " " + command) + " --help");
        return 2;
    }
    if (line.help || line.version) {
        out << (line.help ? Pk4HelpText(line.command) : VersionText(kProgram));
        out.flush();
        return out ? 0 : 1;
    }
    try {
        switch (line.command) {
            case Pk4CommandLine::Command::Info:
                return Info(line, out);
            case Pk4CommandLine::Command::Verify:
                return Verify(line, out);
            case Pk4CommandLine::Command::Build:
                return Build(line, out);
            case Pk4CommandLine::Command::Flash:
                return Flash(line, out, err);
            case Pk4CommandLine::Command::None:
                break;
        }
    } catch (const Upd_Exception& error) {
        // The terminal's own message, unchanged, so that it can be compared with the box text.
        err << error.what() << '\n';
        return 1;
    } catch (const std::invalid_argument& error) {
        err << "rcterm-pk4: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        err << "rcterm-pk4: " << error.what() << '\n';
        return 1;
    }
    return 2;
}

}  // namespace rcterm
