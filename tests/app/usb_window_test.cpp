/*
 * Builds the USB program's main window over a device list that the test fills, and checks its
 * captions, its File menu, which child windows it creates, and the ID-string panel. StoreId writes
 * the settings file before a window is created, so each window reads it at creation, and closing a
 * window saves settings back for the next one to read. PressCtrlZ sends a real Ctrl+Z and acts on
 * the modal dialog from inside its event loop.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "dialogs/dlg_preferences.h"
#include "dialogs/wait_form.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"
#include "program/program_description.h"
#include "support/device_list_d2xx.h"

namespace rcterm::test {
namespace {

// The main window of rcterm-usb over a device list the test fills.
class UsbWindow : public TerminalFixture {
  protected:
    void CreateUsbForm() {
        // The window's D2XX calls go to devices_, so Acquire finds the devices that the test
        // lists.
        form_ = std::make_unique<TForm1>(UsbProgram(), prompts_, windowThread_, &devices_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    QString UsbSettingsFile() const {
        return configDir_.path() + "/Dravik/" + QString::fromStdString(UsbProgram().settingsKey) +
               ".conf";
    }
    // Values are stored as they are read at start: a string and an int flag.
    void StoreId(const char* id, int enabled) {
        QSettings key(UsbSettingsFile(), QSettings::IniFormat);
        key.setValue("FTDI_ID_String", id);
        key.setValue("FTDI_ID_StringEnable", enabled);
    }
    // Ctrl+Z as the user presses it, with whileOpen acting on the modal dialog it opens.
    void PressCtrlZ(std::function<void()> whileOpen) {
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        bool opened = false;
        // A zero-delay timer fires inside the modal dialog's own loop, since keyClick returns only
        // once the dialog closes.
        QTimer::singleShot(0, form_.get(), [&] {
            opened = form_->PreferencesDialog().isVisible();
            whileOpen();
        });
        QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(opened) << "Ctrl+Z opened no ID-string dialog";
    }

    DeviceListD2xx devices_;
};

// The names of the program's other windows, in the order they were created.
QStringList WindowsInCreationOrder(const TForm1& form) {
    static const QStringList kWindows = {"KeyForm", "WaitForm", "HelpDlg",
                                         "JKeypad", "dlgCom",   "dlgPreferences"};
    QStringList names;
    // children() keeps creation order; names outside kWindows are skipped.
    for (const QObject* child : form.children()) {
        if (kWindows.contains(child->objectName())) {
            names << child->objectName();
        }
    }
    return names;
}

TEST_F(UsbWindow, CaptionsAndWindowsAreThoseOfTheUsbProgram) {
    CreateUsbForm();
    EXPECT_EQ(form_->windowTitle(), "Term_QX_FENTIX_USB - Rel. 060524_A");
    EXPECT_TRUE(form_->font().bold());
    QStringList file;
    for (const QAction* item : form_->menuBar()->actions().at(0)->menu()->actions()) {
        file << item->text();
    }
    EXPECT_EQ(file, QStringList({"&Connect", "&Disconnect", "&Configure USB connection...",
                                 "Reconnect &automatically", "", "&Firmware update", "", "&Exit"}));
    EXPECT_EQ(form_->Actions().actConfigureConnection->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(form_->WaitForm().windowTitle(), "Term_QX_FENTIX_USB: Connection in progress...");
    EXPECT_EQ(form_->KeyForm().windowTitle(), "Term_QX_FENTIX_USB: Keypad");
    EXPECT_EQ(form_->JKeypad().windowTitle(), "Term_QX_FENTIX_USB");
    // The USB program creates dlgPreferences and no dlgCom, and creates dlgPreferences before
    // JKeypad.
    EXPECT_EQ(WindowsInCreationOrder(*form_),
              QStringList({"KeyForm", "WaitForm", "HelpDlg", "dlgPreferences", "JKeypad"}));
    form_->close();
    form_.reset();

    // CreateForm builds the serial program's window, which has dlgCom instead.
    CreateForm();
    EXPECT_EQ(WindowsInCreationOrder(*form_),
              QStringList({"KeyForm", "WaitForm", "HelpDlg", "JKeypad", "dlgCom"}));
}

TEST_F(UsbWindow, StatusBarShowsTheIdStringOnlyWhileAddressingIsOn) {
    const struct {
        const char* id;
        int enabled;
        const char* shown;
    } cases[] = {
        {"", 0, "USB_ID: Not enabled"},
        {"A1B2C3", 0, "USB_ID: Not enabled"},
        {"A1B2C3", 1, "USB_ID: [A1B2C3]"},
        {"", 1, "USB_ID: Not enabled"},
    };
    // Each case builds and closes its own window, so each reads the settings just stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        StoreId(c.id, c.enabled);
        CreateUsbForm();
        form_->FormPaint();
        EXPECT_EQ(form_->StatusText(4), c.shown);
        EXPECT_EQ(form_->StatusText(5), "");
        EXPECT_EQ(form_->StatusText(6), "");  // the USB program has six panels
        form_->close();
        form_.reset();
    }
}

// Acquired in the dialog, shown in the status bar, saved at close and there again next time.
TEST_F(UsbWindow, CtrlZAcquiresTheIdStringThatTheNextStartAddresses) {
    // A single device, whose serial Acquire takes.
    devices_.devices = {Device("FT5X9KQ2")};
    CreateUsbForm();
    ASSERT_EQ(form_->StatusText(4), "USB_ID: Not enabled");
    PressCtrlZ([&] {
        TdlgPreferences& dialog = form_->PreferencesDialog();
        QTest::mouseClick(dialog.btnAcquire, Qt::LeftButton);
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form_->StatusText(4), "USB_ID: [FT5X9KQ2]");
    // Closing saves the acquired ID and its flag.
    form_->close();
    form_.reset();

    QSettings stored(UsbSettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("FTDI_ID_String").toString(), "FT5X9KQ2");
    EXPECT_EQ(stored.value("FTDI_ID_StringEnable").toInt(), 1);
    // The USB program stores no COM_ID.
    EXPECT_FALSE(stored.contains("COM_ID"));

    CreateUsbForm();
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(4), "USB_ID: [FT5X9KQ2]");
    EXPECT_EQ(form_->Settings().FTDI_ID_String, "FT5X9KQ2");
    EXPECT_TRUE(form_->Settings().FTDI_ID_StringEnable);

    // Switching addressing off keeps the ID string for later.
    PressCtrlZ([&] {
        TdlgPreferences& dialog = form_->PreferencesDialog();
        EXPECT_EQ(dialog.stID->text(), "FT5X9KQ2");
        // Clicking the box turns addressing off while the string stays stored.
        QTest::mouseClick(dialog.cbID, Qt::LeftButton);
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form_->StatusText(4), "USB_ID: Not enabled");
    EXPECT_EQ(form_->Settings().FTDI_ID_String, "FT5X9KQ2");
}

}  // namespace
}  // namespace rcterm::test
