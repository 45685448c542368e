/*
 * Relays one client's bytes to and from the simulator's pseudo-terminal. The caller learns from
 * the want* methods which directions can move and calls the matching read or write; false ends the
 * session with end_ set. In raw mode client bytes go straight to toDevice_. In Telnet mode
 * TelnetComPortServer::fromClient parses them and calls back through the ComPortDevice side, whose
 * write() fills toDevice_ and whose setters change the tty. Device data and the server's answers
 * share the toClient_ queue, counted by toClientBytes_.
 */
#include "sim/relay_session.h"

#include <utility>

#include "platform/descriptor_io.h"

namespace rcterm::sim {

namespace {

constexpr std::size_t kChunk = 4096;

// Parity and stop size as the Com Port option numbers them.
constexpr TtyLine::Parity kParities[] = {TtyLine::Parity::None, TtyLine::Parity::Odd,
                                         TtyLine::Parity::Even, TtyLine::Parity::Mark,
                                         TtyLine::Parity::Space};
constexpr std::uint8_t kStopOne = 1;
constexpr std::uint8_t kStopTwo = 2;

void dropFront(std::vector<std::uint8_t>& bytes, std::size_t count) {
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

RelaySession::RelaySession(int client, int device, bool telnet,
                           std::function<void(std::uint8_t)> onControl)
    : client_(client), device_(device), onControl_(std::move(onControl)) {
    if (telnet) {
        // The server gets this session as its device; the cast reaches the privately inherited
        // base, which only members can see.
        server_ = std::make_unique<TelnetComPortServer>(static_cast<ComPortDevice&>(*this));
    }
    if (const auto current = ReadTtyLine(device_)) {
        line_ = *current;
    }
    // Whatever an earlier client left on the line is not this client's business.
    FlushTty(device_, true, true);
}

RelaySession::~RelaySession() {
    CloseDescriptor(client_);
}

bool RelaySession::wantClientRead() const {
    // Reading the client can produce Telnet answers for the client as well as data for the device,
    // so either full queue stops it. Limits are checked before a read, so a queue can pass them by
    // one read's worth: 4096 bytes of 0xFF from the device become 8192 once escaped.
    return toClientBytes_ < kBufferLimit && toDevice_.size() < kBufferLimit;
}

bool RelaySession::wantClientWrite() const {
    return !toClient_.empty();
}

bool RelaySession::wantDeviceRead() const {
    return toClientBytes_ < kBufferLimit;
}

void RelaySession::queueForClient(bool fromDevice, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    toClientBytes_ += bytes.size();
    // Only a tail from the same source that has sent nothing takes more bytes: a partly sent piece
    // survives a purge whole, and new device data appended to it would survive with it.
    if (!toClient_.empty() && toClient_.back().fromDevice == fromDevice &&
        toClient_.back().sent == 0) {
        auto& tail = toClient_.back().bytes;
        tail.insert(tail.end(), bytes.begin(), bytes.end());
        return;
    }
    toClient_.push_back(Outgoing{fromDevice, std::move(bytes), 0});
}

bool RelaySession::wantDeviceWrite() const {
    return !toDevice_.empty();
}

bool RelaySession::fail(std::string reason, bool device) {
    end_ = std::move(reason);
    deviceFailed_ = device;
    return false;
}

bool RelaySession::readClient() {
    std::uint8_t buffer[kChunk];
    const IoResult result = ReadSome(client_, buffer, sizeof buffer);
    if (!result.error.empty()) {
        return fail("the client's connection failed: " + result.error, false);
    }
    // A clean close ends the session with end_ left empty.
    if (result.ended) {
        return false;
    }
    if (server_) {
        std::vector<std::uint8_t> answers;
        server_->fromClient(buffer, result.count, answers);
        queueForClient(false, std::move(answers));
    } else {
        write(buffer, result.count);
    }
    return true;
}

bool RelaySession::writeClient() {
    while (!toClient_.empty()) {
        Outgoing& head = toClient_.front();
        const std::size_t left = head.bytes.size() - head.sent;
        const IoResult result = SendSome(client_, head.bytes.data() + head.sent, left);
        if (!result.error.empty()) {
            return fail("the client's connection failed: " + result.error, false);
        }
        head.sent += result.count;
        toClientBytes_ -= result.count;
        // A short send means the socket is full; the piece stays at the front with sent marking
        // where to resume.
        if (result.count < left) {
            break;
        }
        toClient_.pop_front();
    }
    return true;
}

bool RelaySession::readDevice() {
    std::uint8_t buffer[kChunk];
    const IoResult result = ReadSome(device_, buffer, sizeof buffer);
    if (!result.error.empty()) {
        return fail("cannot read the pseudo-terminal: " + result.error, true);
    }
    if (result.ended) {
        return fail("the pseudo-terminal was closed", true);
    }
    std::vector<std::uint8_t> encoded;
    if (server_) {
        TelnetComPortServer::toClient(buffer, result.count, encoded);
    } else {
        encoded.assign(buffer, buffer + result.count);
    }
    queueForClient(true, std::move(encoded));
    return true;
}

bool RelaySession::writeDevice() {
    if (toDevice_.empty()) {
        return true;
    }
    const IoResult result = WriteSome(device_, toDevice_.data(), toDevice_.size());
    if (!result.error.empty()) {
        return fail("cannot write to the pseudo-terminal: " + result.error, true);
    }
    dropFront(toDevice_, result.count);
    return true;
}

void RelaySession::finish() {
    while (!toDevice_.empty()) {
        const std::size_t before = toDevice_.size();
        // Stops on a failure or on a write that took nothing, so a device that accepts no more
        // cannot make this spin.
        if (!writeDevice() || toDevice_.size() == before) {
            return;
        }
    }
}

void RelaySession::write(const std::uint8_t* bytes, std::size_t count) {
    toDevice_.insert(toDevice_.end(), bytes, bytes + count);
}

bool RelaySession::apply(const TtyLine& line) {
    if (!WriteTtyLine(device_, line)) {
        return false;
    }
    // line_ changes only after the device took the settings, so every setter reports what the line
    // really has; a refused change answers with the old value.
    line_ = line;
    return true;
}

std::uint32_t RelaySession::setBaudRate(std::uint32_t rate) {
    if (rate != 0) {
        TtyLine wanted = line_;
        wanted.baudRate = rate;
        apply(wanted);
    }
    return line_.baudRate;
}

std::uint8_t RelaySession::setDataSize(std::uint8_t size) {
    if (size != 0) {
        TtyLine wanted = line_;
        wanted.dataBits = size;
        apply(wanted);
    }
    return static_cast<std::uint8_t>(line_.dataBits);
}

std::uint8_t RelaySession::setParity(std::uint8_t parity) {
    // Option numbers 1 to 5 index kParities from 1; 0 or anything larger only asks. Example: 3
    // sets Even and answers 3.
    if (parity >= 1 && parity <= std::size(kParities)) {
        TtyLine wanted = line_;
        wanted.parity = kParities[parity - 1];
        apply(wanted);
    }
    for (std::size_t i = 0; i < std::size(kParities); ++i) {
        if (kParities[i] == line_.parity) {
            return static_cast<std::uint8_t>(i + 1);
        }
    }
    return 0;
}

std::uint8_t RelaySession::setStopSize(std::uint8_t stopSize) {
    // 1.5 stop bits (3) has no termios setting and leaves the line as it is.
    if (stopSize == kStopOne || stopSize == kStopTwo) {
        TtyLine wanted = line_;
        wanted.stopBits = stopSize;
        apply(wanted);
    }
    // Any stopBits other than 2 answers as 1.
    return line_.stopBits == 2 ? kStopTwo : kStopOne;
}

void RelaySession::purge(bool fromDevice, bool toDevice) {
    FlushTty(device_, fromDevice, toDevice);
    if (fromDevice) {
        // A piece already under way goes out whole: cutting it could split an escaped 0xFF.
        std::erase_if(toClient_, [this](const Outgoing& piece) {
            const bool drop = piece.fromDevice && piece.sent == 0;
            // Dropped pieces have sent nothing, so their whole size leaves the unsent total.
            toClientBytes_ -= drop ? piece.bytes.size() : 0;
            return drop;
        });
    }
    if (toDevice) {
        toDevice_.clear();
    }
}

void RelaySession::control(std::uint8_t value) {
    if (onControl_) {
        onControl_(value);
    }
}

}  // namespace rcterm::sim
