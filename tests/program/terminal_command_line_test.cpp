#include "program/terminal_command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program/program_description.h"

namespace rcterm {
namespace {

// The arguments that open the window: none, or the restart of the desktop's session manager.
TEST(TerminalCommandLine, NoOptionOrASessionRestartOpensTheWindow) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-session", "10abc_1"}}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(AnswerTerminalCommandLine(UsbProgram(), args, out, err), std::nullopt)
            << testing::PrintToString(args);
        EXPECT_EQ(out.str() + err.str(), "");
    }
}

TEST(TerminalCommandLine, BadArgumentsEndWithStatusTwoAndTheUsage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"-x"}, {"settings.conf"}, {"-session"}, {"--help", "--bogus"}, {"--"},
    };
    for (const auto& args : bad) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(AnswerTerminalCommandLine(SerialProgram(), args, out, err), 2)
            << testing::PrintToString(args);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str().rfind("rcterm-serial: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find("\nUsage: rcterm-serial [OPTION]\n"), std::string::npos)
            << err.str();
    }
}

// A --version into a full disk or a closed pipe is not a success.
TEST(TerminalCommandLine, AnswerThatCannotBeWrittenEndsWithStatusOne) {
    for (const char* option : {"--help", "--version"}) {
        std::ostringstream out;
        out.setstate(std::ios::badbit);
        std::ostringstream err;
        EXPECT_EQ(AnswerTerminalCommandLine(SerialProgram(), {option}, out, err), 1) << option;
    }
}

// The help names each program's own settings file, event log and how it finds its device.
TEST(TerminalCommandLine, HelpNamesTheSettingsAndTheDevice) {
    const std::string serial = TerminalHelpText(SerialProgram());
    EXPECT_NE(serial.find("Dravik/Term_QZ_232.conf"), std::string::npos) << serial;
    EXPECT_NE(serial.find("comN"), std::string::npos) << serial;
    EXPECT_NE(serial.find("$XDG_STATE_HOME/Dravik/rcterm-serial.log"), std::string::npos) << serial;
    const std::string usb = TerminalHelpText(UsbProgram());
    EXPECT_NE(usb.find("Dravik/Term_QX_FENTIX_USB.conf"), std::string::npos) << usb;
    EXPECT_NE(usb.find("RCTERM_FTDI_SIM"), std::string::npos) << usb;
    EXPECT_NE(usb.find("$XDG_STATE_HOME/Dravik/rcterm-usb.log"), std::string::npos) << usb;
}

}  // namespace
}  // namespace rcterm
