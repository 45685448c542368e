/*
 * Checks IsUtf8 on sample byte strings, then RawIniValue and WithRawIniValue, which read and
 * replace a key's unescaped value in the general part of an INI text.
 */
#include "settings/ini_lines.h"

#include <gtest/gtest.h>

namespace rcterm {
namespace {

// Each false row holds bytes that the UTF-8 standard does not allow, so IsUtf8 must refuse the
// whole string.
TEST(IniLines, TellsUtf8FromOtherBytes) {
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"AMP00001", true},
        {"Zo\xc3\xab", true},
        {"\xe2\x82\xac", true},
        {"\xf0\x9f\x93\xbb", true},
        {"A1B\xe9\xff"
         "2",
         false},
        {"\xc3", false},
        {"\xc0\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
    }
}

TEST(IniLines, FindsAndReplacesPlainLinesOfTheGeneralSection) {
    const std::string file =
        "[General]\r\nFTDI_ID=x\r\nFTDI_ID_String=A1B\xe9\r\nQuoted=\"a;b\"\r\n"
        "[Other]\r\nFTDI_ID_String=elsewhere\r\n";
    EXPECT_EQ(RawIniValue(file, "FTDI_ID_String"), "A1B\xe9");
    EXPECT_EQ(RawIniValue(file, "FTDI_ID"), "x");
    EXPECT_EQ(RawIniValue(file, "Quoted"), std::nullopt) << "escaped values are QSettings' own";
    EXPECT_EQ(RawIniValue(file, "Missing"), std::nullopt);
    EXPECT_EQ(RawIniValue("Top=1", "Top"), "1") << "lines before any section are general";

    // Only the General line changes, while the CRLF endings and the same key in [Other] stay as
    // they were; a missing key yields nullopt rather than an added line.
    EXPECT_EQ(WithRawIniValue(file, "FTDI_ID_String", "\xff"),
              "[General]\r\nFTDI_ID=x\r\nFTDI_ID_String=\xff\r\nQuoted=\"a;b\"\r\n"
              "[Other]\r\nFTDI_ID_String=elsewhere\r\n");
    EXPECT_EQ(WithRawIniValue(file, "Missing", "1"), std::nullopt);
}

}  // namespace
}  // namespace rcterm
