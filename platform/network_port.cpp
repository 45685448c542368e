#include "platform/network_port.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "link/link_timeouts.h"
#include "link/rfc2217_client.h"
#include "link/telnet_codes.h"
#include "platform/cancellable_descriptor.h"
#include "platform/tcp_connect.h"

namespace rcterm {

namespace {

using Clock = CancellableDescriptor::Clock;
using Wait = CancellableDescriptor::Wait;
using std::chrono::milliseconds;
namespace comport = telnet::comport;

constexpr milliseconds kConnectTimeout{3000};
// How long the server may take to answer the option offer and each command; a round trip to a
// remote site, with room for a loaded server.
constexpr milliseconds kAnswerWait{2000};
constexpr milliseconds kPowerPulse{1000};
// Bytes from the amplifier kept while no read takes them; a UART would have overrun long before.
constexpr std::size_t kMaxBuffered = 64 * 1024;
constexpr std::size_t kReceiveChunk = 4096;

// A server that sends without TCP_NODELAY (ser2net does) holds back the rest of a reply until
// its first piece is acknowledged; a delayed acknowledgement would cost each reply 40 ms.
void AcknowledgeAtOnce(int fd) {
#ifdef TCP_QUICKACK
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    (void)fd;
#endif
}

std::vector<std::uint8_t> Control(std::uint8_t value) {
    return Rfc2217Client::ComPortCommand(comport::kSetControl, value);
}

}  // namespace

struct NetworkPort::Connection {
    using Lease = CancellableDescriptor::Lease;

    Connection(int fd, NetworkAddress where) : socket(fd), address(std::move(where)) {}

    // Waits until the socket has bytes (or the deadline, or a cancel), then takes one piece.
    // Call with inbound held.
    Wait Pump(int fd, Clock::time_point deadline);
    // Takes whatever has arrived, without waiting. False when the connection is gone.
    bool TakeArrived(int fd);
    // Sends bytes whole, or fewer when the deadline passes or a cancel comes. Call with
    // outbound held.
    Transfer Send(int fd, const std::vector<std::uint8_t>& bytes, Clock::time_point deadline);
    // Sends Com Port commands and waits for an answer to each of their codes. Call with inbound
    // held.
    bool Command(int fd, const std::vector<std::vector<std::uint8_t>>& commands);
    // Sends a command without waiting for its answer: servers on a line without modem control
    // (ser2net on a pseudo-terminal) never answer a DTR or RTS change.
    bool SendCommand(int fd, const std::vector<std::uint8_t>& command);
    void DropDataBefore(std::uint64_t position);
    void Receive(const std::uint8_t* bytes, std::size_t count, int fd);

    CancellableDescriptor socket;
    const NetworkAddress address;
    bool telnet = false;
    bool controls = false;
    std::string note;

    std::mutex inbound;  // held by whoever reads the socket
    Rfc2217Client client;
    std::deque<std::uint8_t> data;
    std::uint64_t dataStart = 0;  // the stream position of data.front()
    // A purge sent and not yet answered: the count of purge answers that ends it, and when it
    // was sent. Until its answer, the bytes that arrive were sent before it and are not read.
    std::optional<unsigned> purgeAnswer;
    Clock::time_point purgeSent{};
    bool purgeUnanswered = false;  // the server never answered one: purges stay local

    // Whether the data may be read: no purge waits for its answer. A purge that has waited too
    // long is given up, and the server's purges with it.
    bool DataReadable();

    std::mutex outbound;  // held by a write until its frame is sent whole
};

void NetworkPort::Connection::Receive(const std::uint8_t* bytes, std::size_t count, int fd) {
    if (!telnet) {
        data.insert(data.end(), bytes, bytes + count);
    } else {
        std::vector<std::uint8_t> piece;
        std::vector<std::uint8_t> answers;
        client.Feed(bytes, count, piece, answers);
        data.insert(data.end(), piece.begin(), piece.end());
        if (!answers.empty()) {
            const std::lock_guard lock(outbound);
            Send(fd, answers, Clock::now() + kAnswerWait);
        }
        if (purgeAnswer && client.AnswerCount(comport::kPurgeData) >= *purgeAnswer) {
            purgeAnswer.reset();
            DropDataBefore(client.DataBeforeAnswer(comport::kPurgeData));
        }
    }
    if (data.size() > kMaxBuffered) {
        const std::size_t excess = data.size() - kMaxBuffered;
        data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(excess));
        dataStart += excess;
    }
}

Wait NetworkPort::Connection::Pump(int fd, Clock::time_point deadline) {
    const Wait ready = socket.WaitReady(fd, POLLIN, deadline);
    if (ready != Wait::Ready) {
        return ready;
    }
    return TakeArrived(fd) ? Wait::Ready : Wait::Failed;
}

bool NetworkPort::Connection::TakeArrived(int fd) {
    std::uint8_t buffer[kReceiveChunk];
    // A server that floods the line is read a buffer's worth at a time, so the caller gets on.
    for (std::size_t pieces = 0; pieces < kMaxBuffered / kReceiveChunk;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            AcknowledgeAtOnce(fd);
            Receive(buffer, static_cast<std::size_t>(n), fd);
            ++pieces;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of stream is the server closing the connection: the line is gone.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

Transfer NetworkPort::Connection::Send(int fd, const std::vector<std::uint8_t>& bytes,
                                       Clock::time_point deadline) {
    Transfer result;
    while (result.count < bytes.size() && !socket.CancelRequested()) {
        const ssize_t n = ::send(fd, bytes.data() + result.count, bytes.size() - result.count,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Wait ready = socket.WaitReady(fd, POLLOUT, deadline);
            if (ready != Wait::Ready) {
                result.status = ready == Wait::Failed ? kStatusIoError : kStatusOk;
                break;
            }
        } else {
            result.status = kStatusIoError;
            break;
        }
    }
    return result;
}

bool NetworkPort::Connection::Command(int fd,
                                      const std::vector<std::vector<std::uint8_t>>& commands) {
    std::vector<std::pair<std::uint8_t, unsigned>> expected;  // code, answers needed
    std::vector<std::uint8_t> bytes;
    for (const auto& command : commands) {
        const std::uint8_t code = command[3];  // IAC SB option code ...
        auto known = std::find_if(expected.begin(), expected.end(),
                                  [code](const auto& entry) { return entry.first == code; });
        if (known == expected.end()) {
            expected.emplace_back(code, client.AnswerCount(code) + 1);
        } else {
            ++known->second;
        }
        bytes.insert(bytes.end(), command.begin(), command.end());
    }
    const auto deadline = Clock::now() + kAnswerWait;
    {
        const std::lock_guard lock(outbound);
        if (Send(fd, bytes, deadline).count != bytes.size()) {
            return false;
        }
    }
    const auto answered = [this, &expected] {
        return std::all_of(expected.begin(), expected.end(), [this](const auto& entry) {
            return client.AnswerCount(entry.first) >= entry.second;
        });
    };
    while (!answered()) {
        if (Pump(fd, deadline) != Wait::Ready) {
            return false;
        }
    }
    return true;
}

bool NetworkPort::Connection::DataReadable() {
    if (purgeAnswer && Clock::now() - purgeSent > kAnswerWait) {
        purgeAnswer.reset();
        purgeUnanswered = true;
    }
    return !purgeAnswer;
}

bool NetworkPort::Connection::SendCommand(int fd, const std::vector<std::uint8_t>& command) {
    const std::lock_guard lock(outbound);
    return Send(fd, command, Clock::now() + kAnswerWait).count == command.size();
}

void NetworkPort::Connection::DropDataBefore(std::uint64_t position) {
    if (position <= dataStart) {
        return;
    }
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(position - dataStart, static_cast<std::uint64_t>(data.size())));
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    dataStart += count;
}

std::unique_ptr<NetworkPort> NetworkPort::Open(const NetworkAddress& address, int baudRate,
                                               std::string& reason) {
    const int fd = ConnectTcp(address.host, address.port, kConnectTimeout, reason);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<Connection> connection;
    try {
        connection = std::make_unique<Connection>(fd, address);
    } catch (const std::runtime_error&) {
        ::close(fd);  // no cancel pipe: the process is out of descriptors
        reason = std::generic_category().message(EMFILE);
        return nullptr;
    }
    std::unique_ptr<NetworkPort> port(new NetworkPort(std::move(connection)));
    Connection& c = *port->connection_;
    if (address.kind == NetworkAddress::Kind::RawTcp) {
        return port;
    }
    c.telnet = true;
    const std::lock_guard lock(c.inbound);
    const auto deadline = Clock::now() + kAnswerWait;
    {
        const std::lock_guard out(c.outbound);
        if (c.Send(fd, c.client.Greeting(), deadline).status != kStatusOk) {
            reason = "the connection failed while the options were offered";
            return nullptr;
        }
    }
    while (c.client.comPort() == Rfc2217Client::ComPort::Pending) {
        const Wait wait = c.Pump(fd, deadline);
        if (wait == Wait::Failed) {
            reason = "the server closed the connection while the options were offered";
            return nullptr;
        }
        if (wait != Wait::Ready) {
            break;
        }
    }
    if (c.client.comPort() != Rfc2217Client::ComPort::Accepted) {
        c.note = c.client.comPort() == Rfc2217Client::ComPort::Refused
                     ? "the server refused the serial port option (RFC 2217), so only raw bytes "
                       "pass and DTR cannot be moved"
                     : "the server did not answer the Telnet options, so only raw bytes pass and "
                       "DTR cannot be moved";
        return port;
    }
    const bool set =
        c.Command(fd, {Rfc2217Client::SetBaudRate(static_cast<std::uint32_t>(baudRate)),
                       Rfc2217Client::ComPortCommand(comport::kSetDataSize, 8),
                       Rfc2217Client::ComPortCommand(comport::kSetParity, comport::kParityNone),
                       Rfc2217Client::ComPortCommand(comport::kSetStopSize, comport::kStopBitsOne),
                       Control(comport::kControlNoFlowControl)}) &&
        c.SendCommand(fd, Control(comport::kControlDtrOff)) &&
        c.SendCommand(fd, Control(comport::kControlRtsOff));
    if (!set) {
        reason = "the server did not answer the serial port settings";
        return nullptr;
    }
    c.controls = true;
    return port;
}

NetworkPort::NetworkPort(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

NetworkPort::~NetworkPort() {
    Close();
}

bool NetworkPort::ControlsLines() const {
    return connection_->controls;
}

std::string NetworkPort::Description() const {
    const std::string text = connection_->address.Text();
    return connection_->note.empty() ? text : text + " (" + connection_->note + ")";
}

bool NetworkPort::IsOpen() const {
    return connection_->socket.IsOpen();
}

Transfer NetworkPort::LinkRead(std::uint8_t* buffer, std::size_t count, int) {
    Connection& c = *connection_;
    const Connection::Lease lease(c.socket);
    const int fd = lease.fd();
    if (fd < 0) {
        return {0, kStatusIoError};
    }
    const std::lock_guard lock(c.inbound);
    Transfer total;
    // As on a serial port: one read ends when its count has arrived, after a gap longer than the
    // read interval between two bytes, or when its total time is used up; reads go on while
    // each brings something.
    while (total.count < count) {
        const std::size_t wanted = count - total.count;
        const auto totalDeadline = Clock::now() + kLinkTimeouts.ReadTotal(wanted);
        Clock::time_point lastByte{};
        std::size_t received = 0;
        int status = kStatusOk;
        while (received < wanted) {
            const std::size_t take =
                c.DataReadable() ? std::min(c.data.size(), wanted - received) : 0;
            if (take > 0) {
                std::copy_n(c.data.begin(), take, buffer + total.count + received);
                c.data.erase(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(take));
                c.dataStart += take;
                received += take;
                lastByte = Clock::now();
                continue;
            }
            auto deadline = totalDeadline;
            if (received > 0) {
                deadline = std::min(deadline, lastByte + kLinkTimeouts.readInterval);
            }
            const Wait wait = c.Pump(fd, deadline);
            if (wait == Wait::Failed) {
                status = kStatusIoError;
                break;
            }
            if (wait != Wait::Ready) {
                break;
            }
        }
        total.count += received;
        total.status = status;
        if (received == 0 || status != kStatusOk) {
            break;
        }
    }
    return total;
}

Transfer NetworkPort::LinkWrite(const std::uint8_t* buffer, std::size_t count, int) {
    Connection& c = *connection_;
    const Connection::Lease lease(c.socket);
    const int fd = lease.fd();
    if (fd < 0) {
        return {0, kStatusIoError};
    }
    std::vector<std::uint8_t> bytes;
    if (c.telnet) {
        telnet::AppendEscaped(buffer, count, bytes);
    } else {
        bytes.assign(buffer, buffer + count);
    }
    const std::lock_guard lock(c.outbound);
    const Transfer sent = c.Send(fd, bytes, Clock::now() + kLinkTimeouts.WriteTotal(count));
    if (sent.count == bytes.size()) {
        return {count, sent.status};
    }
    // Report the data bytes that went whole; an escaped 0xFF counts once both halves went.
    std::size_t whole = 0;
    std::size_t onWire = 0;
    for (; whole < count; ++whole) {
        onWire += (c.telnet && buffer[whole] == telnet::kIac) ? 2 : 1;
        if (onWire > sent.count) {
            break;
        }
    }
    return {whole, sent.status};
}

void NetworkPort::PurgeLink(int) {
    Connection& c = *connection_;
    const Connection::Lease lease(c.socket);
    const int fd = lease.fd();
    if (fd < 0) {
        return;
    }
    const std::lock_guard lock(c.inbound);
    c.TakeArrived(fd);
    c.DataReadable();  // gives up a purge that was never answered
    c.DropDataBefore(c.dataStart + c.data.size());
    if (c.controls && !c.purgeUnanswered) {
        // The server empties its buffer of bytes from the amplifier. What arrives here before
        // its answer was sent before the purge, and is dropped when the answer comes; the poll
        // goes out meanwhile, so a purge costs no round trip. The bytes to the amplifier are
        // left alone, so a frame written just before is never cut.
        const std::vector<std::uint8_t> purge =
            Rfc2217Client::ComPortCommand(comport::kPurgeData, comport::kPurgeReceive);
        if (c.SendCommand(fd, purge)) {
            // Behind a purge still unanswered, this one's answer is the one after its answer.
            c.purgeAnswer =
                (c.purgeAnswer ? *c.purgeAnswer : c.client.AnswerCount(comport::kPurgeData)) + 1;
            c.purgeSent = Clock::now();
        }
    }
}

void NetworkPort::PulseDtr() {
    Connection& c = *connection_;
    const Connection::Lease lease(c.socket);
    const int fd = lease.fd();
    if (fd < 0 || !c.controls) {
        return;
    }
    if (!c.SendCommand(fd, Control(comport::kControlDtrOn))) {
        return;  // cancelled or failed before the line went up
    }
    // A cancel ends the pulse early. The lowering goes out even then, without waiting: DTR must
    // not stay high.
    c.socket.WaitReady(-1, 0, Clock::now() + kPowerPulse);
    const std::vector<std::uint8_t> off = Control(comport::kControlDtrOff);
    const std::lock_guard lock(c.outbound);
    ::send(fd, off.data(), off.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string NetworkPort::PowerLineUnavailable() const {
    const Connection& c = *connection_;
    if (c.controls) {
        return {};
    }
    const std::string start =
        "ON cannot switch the amplifier on through " + c.address.Text() + ": ";
    if (!c.telnet) {
        return start +
               "the server passes bytes only, not the DTR line. Reach it with an rfc2217:// "
               "address for ON to work.";
    }
    return start + c.note + ".";
}

void NetworkPort::CancelTransfers() {
    connection_->socket.CancelTransfers();
}

void NetworkPort::AllowTransfers() {
    connection_->socket.AllowTransfers();
}

void NetworkPort::Close() {
    connection_->socket.Close();
}

}  // namespace rcterm
