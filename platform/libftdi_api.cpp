/*
 * Binds the LibFtdiApi interface to the system's libftdi and libusb. Most methods pass straight
 * through, and two set fields of ftdi_context directly. Device listing is done with libusb itself
 * into FtdiUsbDevice values, which hold a reference until ftdi_list_free. The static_asserts tie
 * the interface's own constants to the library's, so a mismatch fails the build instead of passing
 * wrong values through the casts.
 */
#include "platform/libftdi_api.h"

#include <ftdi.h>
#include <libusb.h>

#include <array>

namespace rcterm {

static_assert(kLibusbErrorNotFound == LIBUSB_ERROR_NOT_FOUND);
static_assert(kLibusbErrorTimeout == LIBUSB_ERROR_TIMEOUT);
static_assert(static_cast<int>(FtdiDetachMode::AutoDetachReattachSioModule) ==
              AUTO_DETACH_REATACH_SIO_MODULE);
static_assert(static_cast<int>(FtdiDetachMode::DontDetachSioModule) == DONT_DETACH_SIO_MODULE);

LibFtdiApi::~LibFtdiApi() = default;

namespace {

class SystemLibFtdi final : public LibFtdiApi {
  public:
    ftdi_context* ftdi_new() override { return ::ftdi_new(); }
    void ftdi_free(ftdi_context* ftdi) override { ::ftdi_free(ftdi); }

    void ftdi_set_module_detach_mode(ftdi_context* ftdi, FtdiDetachMode mode) override {
        ftdi->module_detach_mode = static_cast<ftdi_module_detach_mode>(mode);
    }

    void ftdi_set_usb_write_timeout(ftdi_context* ftdi, int milliseconds) override {
        ftdi->usb_write_timeout = milliseconds;
    }

    // A product of 0 matches every product of the vendor. Returns the number of devices kept, or a
    // negative value when libusb cannot list them.
    int ftdi_usb_find_all(ftdi_context* ftdi, std::vector<FtdiUsbDevice>* devices, int vendor,
                          int product) override {
        devices->clear();
        libusb_device** list = nullptr;
        if (libusb_get_device_list(ftdi->usb_ctx, &list) < 0) {
            return -5;
        }
        for (libusb_device** entry = list; *entry != nullptr; ++entry) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(*entry, &descriptor) < 0) {
                continue;
            }
            if (descriptor.idVendor != vendor ||
                (product != 0 && descriptor.idProduct != product)) {
                continue;
            }
            FtdiUsbDevice device;
            // The reference taken here keeps the device alive after the list is freed below with
            // unref set; ftdi_list_free gives it back.
            device.device = libusb_ref_device(*entry);
            device.vendor = descriptor.idVendor;
            device.product = descriptor.idProduct;
            device.bcdDevice = descriptor.bcdDevice;
            device.bus = libusb_get_bus_number(*entry);
            device.address = libusb_get_device_address(*entry);
            devices->push_back(device);
        }
        libusb_free_device_list(list, 1);
        return static_cast<int>(devices->size());
    }

    // Must be called on every filled list, or each listed device keeps its reference.
    void ftdi_list_free(std::vector<FtdiUsbDevice>* devices) override {
        for (const FtdiUsbDevice& device : *devices) {
            libusb_unref_device(device.device);
        }
        devices->clear();
    }

    int ftdi_usb_get_strings(ftdi_context* ftdi, libusb_device* device, std::string* description,
                             std::string* serial) override {
        // Zero-filled buffers of 128 characters each. Description and serial are only written when
        // the call returns 0; otherwise they keep their previous contents.
        std::array<char, 128> descriptionText{};
        std::array<char, 128> serialText{};
        const int result =
            ::ftdi_usb_get_strings(ftdi, device, nullptr, 0, descriptionText.data(),
                                   descriptionText.size(), serialText.data(), serialText.size());
        if (result == 0) {
            *description = descriptionText.data();
            *serial = serialText.data();
        }
        return result;
    }

    int ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* device) override {
        return ::ftdi_usb_open_dev(ftdi, device);
    }
    int ftdi_usb_close(ftdi_context* ftdi) override { return ::ftdi_usb_close(ftdi); }
    int ftdi_usb_reset(ftdi_context* ftdi) override { return ::ftdi_usb_reset(ftdi); }
    int ftdi_tciflush(ftdi_context* ftdi) override { return ::ftdi_tciflush(ftdi); }
    int ftdi_tcoflush(ftdi_context* ftdi) override { return ::ftdi_tcoflush(ftdi); }
    int ftdi_tcioflush(ftdi_context* ftdi) override { return ::ftdi_tcioflush(ftdi); }
    int ftdi_set_baudrate(ftdi_context* ftdi, int baudrate) override {
        return ::ftdi_set_baudrate(ftdi, baudrate);
    }

    int ftdi_set_line_property(ftdi_context* ftdi, int bits, int stopBits, int parity) override {
        return ::ftdi_set_line_property(ftdi, static_cast<ftdi_bits_type>(bits),
                                        static_cast<ftdi_stopbits_type>(stopBits),
                                        static_cast<ftdi_parity_type>(parity));
    }

    int ftdi_setflowctrl(ftdi_context* ftdi, int flowControl) override {
        return ::ftdi_setflowctrl(ftdi, flowControl);
    }
    int ftdi_setdtr(ftdi_context* ftdi, int state) override { return ::ftdi_setdtr(ftdi, state); }
    int ftdi_setrts(ftdi_context* ftdi, int state) override { return ::ftdi_setrts(ftdi, state); }

    int ftdi_read_data(ftdi_context* ftdi, std::uint8_t* buffer, int size) override {
        return ::ftdi_read_data(ftdi, buffer, size);
    }

    int ftdi_write_data(ftdi_context* ftdi, const std::uint8_t* buffer, int size) override {
        return ::ftdi_write_data(ftdi, buffer, size);
    }

    int libusb_reset_device(ftdi_context* ftdi) override {
        // Without an opened device, this returns LIBUSB_ERROR_NO_DEVICE without calling libusb.
        if (ftdi->usb_dev == nullptr) {
            return LIBUSB_ERROR_NO_DEVICE;
        }
        return ::libusb_reset_device(ftdi->usb_dev);
    }
};

}  // namespace

// Each call returns a new, separate instance.
std::unique_ptr<LibFtdiApi> MakeLibFtdiApi() {
    return std::make_unique<SystemLibFtdi>();
}

}  // namespace rcterm
