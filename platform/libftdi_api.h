#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ftdi_context;
struct libusb_device;

namespace rcterm {

// One attached USB device of FTDI's vendor id, as the enumeration found it.
struct FtdiUsbDevice {
    libusb_device* device = nullptr;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t bcdDevice = 0;  // the chip's release number, which tells its type
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
};

// libftdi1's kernel-driver modes (enum ftdi_module_detach_mode).
enum class FtdiDetachMode : int {
    AutoDetachSioModule = 0,
    DontDetachSioModule = 1,
    AutoDetachReattachSioModule = 2,
};

// libusb's result codes that the backend tells apart.
inline constexpr int kLibusbErrorNotFound = -5;
inline constexpr int kLibusbErrorTimeout = -7;

// The libftdi1 calls of the D2XX backend, one method each with the library's arguments and
// return codes, so that tests can stand in for the library and the chip.
class LibFtdiApi {
  public:
    virtual ~LibFtdiApi();

    virtual ftdi_context* ftdi_new() = 0;
    virtual void ftdi_free(ftdi_context* ftdi) = 0;
    // Debian's libftdi1 1.5 has no setter: this is the context field module_detach_mode.
    virtual void ftdi_set_module_detach_mode(ftdi_context* ftdi, FtdiDetachMode mode) = 0;
    // The context field usb_write_timeout, in milliseconds (0: none).
    virtual void ftdi_set_usb_write_timeout(ftdi_context* ftdi, int milliseconds) = 0;
    // As ftdi_usb_find_all, except that product 0 with a vendor lists every product of that
    // vendor (the library would take 0 for a product id). Returns the count or a negative code;
    // the devices stay referenced until ftdi_list_free.
    virtual int ftdi_usb_find_all(ftdi_context* ftdi, std::vector<FtdiUsbDevice>* devices,
                                  int vendor, int product) = 0;
    virtual void ftdi_list_free(std::vector<FtdiUsbDevice>* devices) = 0;
    virtual int ftdi_usb_get_strings(ftdi_context* ftdi, libusb_device* device,
                                     std::string* description, std::string* serial) = 0;
    virtual int ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* device) = 0;
    virtual int ftdi_usb_close(ftdi_context* ftdi) = 0;
    virtual int ftdi_usb_reset(ftdi_context* ftdi) = 0;
    virtual int ftdi_tciflush(ftdi_context* ftdi) = 0;
    virtual int ftdi_tcoflush(ftdi_context* ftdi) = 0;
    virtual int ftdi_tcioflush(ftdi_context* ftdi) = 0;
    virtual int ftdi_set_baudrate(ftdi_context* ftdi, int baudrate) = 0;
    // bits, stop bits and parity with the library's enum values, which are the D2XX ones.
    virtual int ftdi_set_line_property(ftdi_context* ftdi, int bits, int stopBits, int parity) = 0;
    virtual int ftdi_setflowctrl(ftdi_context* ftdi, int flowControl) = 0;
    virtual int ftdi_setdtr(ftdi_context* ftdi, int state) = 0;
    virtual int ftdi_setrts(ftdi_context* ftdi, int state) = 0;
    virtual int ftdi_read_data(ftdi_context* ftdi, std::uint8_t* buffer, int size) = 0;
    virtual int ftdi_write_data(ftdi_context* ftdi, const std::uint8_t* buffer, int size) = 0;
    // libusb_reset_device on the context's open device.
    virtual int libusb_reset_device(ftdi_context* ftdi) = 0;
};

// The real library.
std::unique_ptr<LibFtdiApi> MakeLibFtdiApi();

}  // namespace rcterm
