/*
 * Records each call to the fake library as a short text entry, guarded by one mutex, so tests can
 * read Calls or Count while the code under test runs on another thread. Contexts live in a list,
 * so their addresses stay fixed while others are freed, and an ftdi_context pointer is only the
 * address of one FakeContext, cast back and forth. Device handles likewise point at entries of
 * devices, so devices must not be resized while the handles from ftdi_usb_find_all are in use.
 */
#include "support/fake_libftdi.h"

#include <algorithm>

namespace rcterm::test {

// Returns a copy taken under the lock, so the caller can scan it while calls go on.
std::vector<std::string> FakeLibFtdi::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Matches whole entries only: Count("write") finds nothing, because writes are recorded as "write"
// followed by their size.
int FakeLibFtdi::Count(const std::string& call) {
    const auto all = Calls();
    return static_cast<int>(std::count(all.begin(), all.end(), call));
}

int FakeLibFtdi::LiveContexts() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(contexts_.size());
}

ftdi_context* FakeLibFtdi::ftdi_new() {
    std::lock_guard lock(mutex_);
    calls_.push_back("new");
    if (newFails) {
        return nullptr;
    }
    contexts_.emplace_back();
    return reinterpret_cast<ftdi_context*>(&contexts_.back());
}

void FakeLibFtdi::ftdi_free(ftdi_context* ftdi) {
    std::lock_guard lock(mutex_);
    calls_.push_back("free");
    // Removes the context whose address matches; a pointer that matches none leaves the list as it
    // was, though the call is still recorded.
    contexts_.remove_if([&](const FakeContext& c) { return &c == Context(ftdi); });
}

// The mode stored here is what ftdi_usb_open_dev later puts in its entry, so tests can check that
// detaching was set before opening.
void FakeLibFtdi::ftdi_set_module_detach_mode(ftdi_context* ftdi, FtdiDetachMode mode) {
    Context(ftdi)->detachMode = static_cast<int>(mode);
    Record("detach " + std::to_string(static_cast<int>(mode)));
}

void FakeLibFtdi::ftdi_set_usb_write_timeout(ftdi_context*, int milliseconds) {
    Record("write timeout " + std::to_string(milliseconds));
}

int FakeLibFtdi::ftdi_usb_find_all(ftdi_context*, std::vector<FtdiUsbDevice>* list, int vendor,
                                   int product) {
    Record("find_all " + std::to_string(vendor) + " " + std::to_string(product));
    list->clear();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        FtdiUsbDevice device;
        device.device = reinterpret_cast<libusb_device*>(&devices[i]);
        device.vendor = 0x0403;
        device.product = devices[i].product;
        device.bcdDevice = 0x600;
        device.bus = kBus;
        // Addresses follow list order: with kFirstAddress 10, the third device (i = 2) gets
        // address 12.
        device.address = static_cast<std::uint8_t>(kFirstAddress + i);
        list->push_back(device);
    }
    return static_cast<int>(list->size());
}

void FakeLibFtdi::ftdi_list_free(std::vector<FtdiUsbDevice>* list) {
    list->clear();
}

int FakeLibFtdi::ftdi_usb_get_strings(ftdi_context*, libusb_device* device,
                                      std::string* description, std::string* serial) {
    const FakeUsb& usb = *reinterpret_cast<FakeUsb*>(device);
    if (!usb.stringsReadable) {
        return -4;  // libusb_open() failed
    }
    *description = usb.description;
    *serial = usb.serial;
    return 0;
}

int FakeLibFtdi::ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* device) {
    const FakeUsb& usb = *reinterpret_cast<FakeUsb*>(device);
    Record("open_dev " + usb.serial + " detach " + std::to_string(Context(ftdi)->detachMode));
    // The context counts as open only on a zero result; otherwise later reads on it return -666.
    Context(ftdi)->open = usb.openResult == 0;
    return usb.openResult;
}

int FakeLibFtdi::ftdi_usb_close(ftdi_context* ftdi) {
    Context(ftdi)->open = false;
    return Record("usb_close");
}

int FakeLibFtdi::ftdi_usb_reset(ftdi_context*) {
    return Record("usb_reset");
}

int FakeLibFtdi::ftdi_tciflush(ftdi_context*) {
    return Record("tciflush");
}

int FakeLibFtdi::ftdi_tcoflush(ftdi_context*) {
    return Record("tcoflush");
}

int FakeLibFtdi::ftdi_tcioflush(ftdi_context*) {
    return Record("tcioflush");
}

int FakeLibFtdi::ftdi_set_baudrate(ftdi_context*, int baudrate) {
    return Record("baudrate " + std::to_string(baudrate));
}

int FakeLibFtdi::ftdi_set_line_property(ftdi_context*, int bits, int stopBits, int parity) {
    return Record("line " + std::to_string(bits) + " " + std::to_string(stopBits) + " " +
                  std::to_string(parity));
}

int FakeLibFtdi::ftdi_setflowctrl(ftdi_context*, int flowControl) {
    return Record("flow " + std::to_string(flowControl));
}

int FakeLibFtdi::ftdi_setdtr(ftdi_context*, int state) {
    return Record("dtr " + std::to_string(state));
}

int FakeLibFtdi::ftdi_setrts(ftdi_context*, int state) {
    return Record("rts " + std::to_string(state));
}

int FakeLibFtdi::ftdi_read_data(ftdi_context* ftdi, std::uint8_t* buffer, int size) {
    std::lock_guard lock(mutex_);
    calls_.push_back("read");
    // readCalls_ is never reset, so the limit covers the whole life of the fake, across all
    // contexts.
    if (++readCalls_ > kReadLimit) {
        return -1;  // a loop that never pauses fails here instead of hanging the test
    }
    if (!Context(ftdi)->open) {
        return -666;  // the library's "USB device unavailable"
    }
    if (reads.empty()) {
        return 0;
    }
    ReadStep& step = reads.front();
    // A code step is used once and returned as it is, for example a negative error or 0 for an
    // empty buffer.
    if (const int* code = std::get_if<int>(&step)) {
        const int result = *code;
        reads.pop_front();
        return result;
    }
    std::string& bytes = std::get<std::string>(step);
    // A bytes step can be split across reads: with 10 bytes scripted and size 4, the reads return
    // 4, 4, then 2, and only the last one pops the step.
    const int n = std::min(size, static_cast<int>(bytes.size()));
    std::copy_n(bytes.begin(), n, buffer);
    bytes.erase(0, static_cast<std::size_t>(n));
    if (bytes.empty()) {
        reads.pop_front();
    }
    return n;
}

int FakeLibFtdi::ftdi_write_data(ftdi_context*, const std::uint8_t*, int size) {
    Record("write " + std::to_string(size));
    // Any non-negative writeResult means the whole size was written; only a negative value is
    // returned as an error.
    return writeResult < 0 ? writeResult : size;
}

int FakeLibFtdi::libusb_reset_device(ftdi_context*) {
    Record("libusb_reset_device");
    return kLibusbErrorNotFound;  // the device re-enumerates
}

FakeContext* FakeLibFtdi::Context(ftdi_context* ftdi) {
    return reinterpret_cast<FakeContext*>(ftdi);
}

// All control calls go through here, so they record under the same lock and all answer with
// controlResult.
int FakeLibFtdi::Record(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    return controlResult;
}

}  // namespace rcterm::test
