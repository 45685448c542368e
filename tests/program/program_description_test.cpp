/*
 * Pins each text and behaviour setting that SerialProgram and UsbProgram describe, so that a
 * change to either description shows up as a named failing field. The first test walks a table of
 * string fields, each row holding both programs' actual and expected values. The second checks the
 * link kind, dialogs, sizes, status-bar panels and update flags one by one.
 */
#include "program/program_description.h"

#include <gtest/gtest.h>

#include <string>

namespace rcterm {
namespace {

// Every text of the two programs that the system registers, stores under or shows: a mistyped
// name would let the two programs meet at run time or lose the user's settings.
TEST(ProgramDescription, NamesAndCaptionsOfBothPrograms) {
    const ProgramDescription& serial = SerialProgram();
    const ProgramDescription& usb = UsbProgram();
    // Each row copies both values into std::string, so EXPECT_EQ compares text rather than
    // pointers to the expected C strings, and the field name travels with the row for the failure
    // message.
    const struct {
        const char* field;
        std::string serial;
        std::string usb;
        const char* serialExpected;
        const char* usbExpected;
    } rows[] = {
        {"programName", serial.programName, usb.programName, "rcterm-serial", "rcterm-usb"},
        {"mutexName", serial.mutexName, usb.mutexName, "OneInstanceTermQX_FentixAllowed",
         "OneInstance_TermQX_FENTIX_USB_Allowed"},
        {"bringToFrontMessage", serial.bringToFrontMessage, usb.bringToFrontMessage,
         "OnlyOneTermQX_Fentix", "OnlyOne_TermQX_FENTIX_USB"},
        {"connectNowMessage", serial.connectNowMessage, usb.connectNowMessage,
         "AutoOpenConnection_232", "AutoOpenConnection_USB"},
        {"openSettingsMessage", serial.openSettingsMessage, usb.openSettingsMessage,
         "AutoConfigConnection_232", ""},
        {"settingsKey", serial.settingsKey, usb.settingsKey, "Term_QZ_232", "Term_QX_FENTIX_USB"},
        {"windowCaption", serial.windowCaption, usb.windowCaption,
         "Term_QX_FENTIX_232 Rel.060524_A", "Term_QX_FENTIX_USB - Rel. 060524_A"},
        {"messageCaption", serial.messageCaption, usb.messageCaption, "Term_QX_Fentix_232",
         "Term_QX_FENTIX_USB"},
        {"configureActionCaption", serial.configureActionCaption, usb.configureActionCaption,
         "&Virtual Com Port setting...", "&Configure USB connection..."},
        {"waitCaption", serial.waitCaption, usb.waitCaption,
         "Term_QX_FENTIX_232: Connection in progress...",
         "Term_QX_FENTIX_USB: Connection in progress..."},
        {"keypadCaption", serial.keypadCaption, usb.keypadCaption, "Term_QX_FENTIX_232: Keypad",
         "Term_QX_FENTIX_USB: Keypad"},
        {"jkeypadCaption", serial.jkeypadCaption, usb.jkeypadCaption, "Term_QX_FENTIX_232: JKeypad",
         "Term_QX_FENTIX_USB"},
        {"aboutCaption", serial.aboutCaption, usb.aboutCaption, "Term_QX_FENTIX_232: Help",
         "Term_QX_USB: Help"},
        {"aboutTitle", serial.aboutTitle, usb.aboutTitle, "Term_QX_FENTIX_232",
         "Term_QX_FENTIX_USB"},
        {"aboutSubtitle", serial.aboutSubtitle, usb.aboutSubtitle, "ZELTRA RS-232 terminal",
         "ZELTRA QX-Fentix USB terminal"},
    };
    for (const auto& row : rows) {
        // Streaming the field name labels a failure, since every row of both programs goes through
        // the same two lines.
        EXPECT_EQ(row.serial, row.serialExpected) << row.field;
        EXPECT_EQ(row.usb, row.usbExpected) << row.field;
    }
}

// Each pair sets the serial value against the USB one; where only the USB value is checked, as for
// waitHeight and the jkeypad tune lamp, the serial value is left free.
TEST(ProgramDescription, BehaviourDifferencesOfTheUsbProgram) {
    const ProgramDescription& serial = SerialProgram();
    const ProgramDescription& usb = UsbProgram();
    EXPECT_EQ(serial.link, LinkKind::Serial);
    EXPECT_EQ(usb.link, LinkKind::Usb);
    EXPECT_EQ(serial.connectionDialog, ConnectionDialog::ComPort);
    EXPECT_EQ(usb.connectionDialog, ConnectionDialog::UsbIdString);
    EXPECT_TRUE(serial.hasComPort);
    EXPECT_FALSE(usb.hasComPort);
    // These are the preset items LoadSettings puts in place of a stored item outside 1 to 5, as
    // load_settings_test checks with 3 for serial and 1 for USB.
    EXPECT_EQ(serial.presetOutOfRangeFallback, 3);
    EXPECT_EQ(usb.presetOutOfRangeFallback, 1);
    EXPECT_TRUE(serial.keypadsPassPosition);
    EXPECT_FALSE(usb.keypadsPassPosition);
    EXPECT_FALSE(serial.boldFont);
    EXPECT_TRUE(usb.boldFont);
    EXPECT_EQ(serial.waitWidth, 245);
    EXPECT_EQ(usb.waitWidth, 411);
    EXPECT_EQ(usb.waitHeight, 101);
    EXPECT_EQ(serial.aboutClientWidth, 311);
    EXPECT_EQ(usb.aboutClientWidth, 310);
    const ControlBounds usbTune = usb.jkeypadTuneLamp;
    EXPECT_EQ(usbTune.left, 4);
    EXPECT_EQ(usbTune.width, 60);

    // The USB status bar: six panels, the link's two 150 wide, the last one left-aligned.
    ASSERT_EQ(serial.statusPanels.size(), 8u);
    // ASSERT stops the test on a wrong count, so the loop below never indexes past usbWidths' six
    // entries.
    ASSERT_EQ(usb.statusPanels.size(), 6u);
    const int usbWidths[] = {70, 30, 60, 60, 150, 150};
    for (std::size_t i = 0; i < usb.statusPanels.size(); ++i) {
        EXPECT_EQ(usb.statusPanels[i].width, usbWidths[i]) << i;
        // The expectation i != 5 marks every panel centred except the sixth, index 5.
        EXPECT_EQ(usb.statusPanels[i].centred, i != 5) << i;
    }
    EXPECT_EQ(usb.statusPanels[4].widestText, "USB_ID: Not enabled");

    // These update flags are checked for the USB program only; the serial program's update block
    // is left free here.
    EXPECT_EQ(usb.update.requiredBaudIndex, -1);
    EXPECT_FALSE(usb.update.queriesIdentity);
    EXPECT_TRUE(usb.update.keepsBasicKeypad);
    EXPECT_TRUE(usb.update.messagesWithLocation);
}

}  // namespace
}  // namespace rcterm
