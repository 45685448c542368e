#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/libftdi_api.h"

namespace rcterm::test {

// One attached device as the fake library shows it. The library lists device i on bus 1 at
// address 10 + i.
struct FakeUsb {
    std::string serial;
    std::string description = "FT232R USB UART";
    std::uint16_t product = 0x6001;
    bool stringsReadable = true;  // false: no access to the device node
    int openResult = 0;           // ftdi_usb_open_dev's result
};

struct FakeContext {
    int detachMode = 0;  // libftdi's default: detach and never give back
    bool open = false;
};

// A read of the script: bytes the chip delivers, or a return code (0: nothing buffered).
using ReadStep = std::variant<std::string, int>;

// The library and its chips in memory: records every call, answers reads from a script and
// returns nothing once the script is used up.
class FakeLibFtdi final : public LibFtdiApi {
  public:
    static constexpr std::uint8_t kBus = 1;
    static constexpr std::uint8_t kFirstAddress = 10;

    std::vector<FakeUsb> devices;
    std::deque<ReadStep> reads;
    bool newFails = false;
    int writeResult = 0;  // 0: the piece is sent
    int controlResult = 0;

    std::vector<std::string> Calls();
    int Count(const std::string& call);
    int LiveContexts();

    ftdi_context* ftdi_new() override;
    void ftdi_free(ftdi_context* ftdi) override;
    void ftdi_set_module_detach_mode(ftdi_context* ftdi, FtdiDetachMode mode) override;
    void ftdi_set_usb_write_timeout(ftdi_context*, int milliseconds) override;
    int ftdi_usb_find_all(ftdi_context*, std::vector<FtdiUsbDevice>* list, int vendor,
                          int product) override;
    void ftdi_list_free(std::vector<FtdiUsbDevice>* list) override;
    int ftdi_usb_get_strings(ftdi_context*, libusb_device* device, std::string* description,
                             std::string* serial) override;
    int ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* device) override;
    int ftdi_usb_close(ftdi_context* ftdi) override;
    int ftdi_usb_reset(ftdi_context*) override;
    int ftdi_tciflush(ftdi_context*) override;
    int ftdi_tcoflush(ftdi_context*) override;
    int ftdi_tcioflush(ftdi_context*) override;
    int ftdi_set_baudrate(ftdi_context*, int baudrate) override;
    int ftdi_set_line_property(ftdi_context*, int bits, int stopBits, int parity) override;
    int ftdi_setflowctrl(ftdi_context*, int flowControl) override;
    int ftdi_setdtr(ftdi_context*, int state) override;
    int ftdi_setrts(ftdi_context*, int state) override;
    int ftdi_read_data(ftdi_context* ftdi, std::uint8_t* buffer, int size) override;
    int ftdi_write_data(ftdi_context*, const std::uint8_t*, int size) override;
    int libusb_reset_device(ftdi_context*) override;

  private:
    static FakeContext* Context(ftdi_context* ftdi);
    int Record(const std::string& call);

    static constexpr int kReadLimit = 100000;

    std::mutex mutex_;
    int readCalls_ = 0;
    std::vector<std::string> calls_;
    std::list<FakeContext> contexts_;
};

}  // namespace rcterm::test
