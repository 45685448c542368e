/*
 * Tests the lamps of the full keypad TKeyForm and of the smaller TJKeypad. The bits passed to
 * SetLamps choose a lit or dark colour for each lamp. Repeating the same bits must cause no
 * palette change on any lamp. Each test builds its own owner widget, actions and keypads. Colours
 * are compared as name strings so that a mismatch prints readably.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "keypad_fixture.h"
#include "keys/basic_keypad.h"
#include "keys/keypad_lamp.h"
#include "keys/keypad_style.h"
#include "support/event_counter.h"

namespace rcterm::test {
namespace {

// QColor::name gives "#rrggbb", which drops alpha and turns a failed comparison into readable
// text.
std::string Rgb(const QColor& color) {
    return color.name().toStdString();
}

// The lamps show the complement of the status byte: a set bit is a lit lamp.
TEST(KeyFormLamps, LitAndDarkColoursFollowTheBits) {
    QWidget owner;
    MainActions actions(SerialProgram(), &owner);
    TKeyForm form(SerialProgram(), actions.keyActions, &owner);
    // lamps, lit and dark are parallel arrays: index i of each belongs to the same lamp.
    const std::array<KeypadLamp*, 6> lamps = {form.stALARM, form.stTUNE, form.stSET,
                                              form.stON,    form.stOP,   form.stTX};
    const std::array<QRgb, 6> lit = {kLampRed,  kLampYellow, kLampLime,
                                     kLampLime, kLampYellow, kLampRed};
    const std::array<QRgb, 6> dark = {kLampMaroon, kLampOlive, kLampGreen,
                                      kLampGreen,  kLampOlive, kLampMaroon};
    const struct {
        const char* name;
        std::uint8_t bits;
        // Each case gives bits as the complement of its named status, for example 0x19 for status
        // 0xE6. Bits 0, 3 and 4 together light ON, OP and TX, while bit 3 alone lights nothing.
        std::array<bool, 6> on;  // AL, TUNE, SET, ON, OP, TX
    } cases[] = {
        {"status 0xE6: ON, OP, TX", 0x19, {false, false, false, true, true, true}},
        {"status 0xEE: ON, OP", 0x11, {false, false, false, true, true, false}},
        {"bit 3 alone", 0x08, {false, false, false, false, false, false}},
        {"bits 1 and 2 light nothing", 0x06, {false, false, false, false, false, false}},
        {"AL, TUNE, SET", 0xE0, {true, true, true, false, false, false}},
        {"lost reply", 0x00, {false, false, false, false, false, false}},
    };
    // A freshly built form shows every lamp dark before any call to SetLamps.
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        EXPECT_EQ(Rgb(lamps[i]->Color()), Rgb(QColor::fromRgb(dark[i]))) << "dark at creation";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in sequence on one form, so each case also checks that lamps lit by the
        // previous bits go dark again. For example, TX goes out when 0x19 is followed by 0x11.
        form.SetLamps(c.bits);
        for (std::size_t i = 0; i < lamps.size(); ++i) {
            SCOPED_TRACE(lamps[i]->objectName().toStdString());
            EXPECT_EQ(Rgb(lamps[i]->Color()), Rgb(QColor::fromRgb(c.on[i] ? lit[i] : dark[i])));
            EXPECT_EQ(Rgb(lamps[i]->CaptionColor()),
                      Rgb(QColor::fromRgb(c.on[i] ? kCaptionLit : kCaptionDark)));
        }
    }
    // The caption of one lamp and the geometry of two are pinned as well; TX and TUNE differ in
    // height by one pixel.
    EXPECT_EQ(form.stALARM->text(), QStringLiteral("AL"));
    EXPECT_EQ(form.stTX->geometry(), QRect(187, 100, 40, 15));
    EXPECT_EQ(form.stTUNE->geometry(), QRect(57, 100, 40, 16));
}

// OP is yellow with 0x11 but red with 0x19. The extra bit 3 therefore recolours OP on this keypad,
// where the full form lights a separate TX lamp. Lamps not lit fall back to green, olive or
// maroon.
TEST(JKeypadLamps, FourStripsWithOpRedWhileTransmitting) {
    QWidget owner;
    MainActions actions(SerialProgram(), &owner);
    TJKeypad keypad(SerialProgram(), actions.keyActions, &owner);
    const struct {
        const char* name;
        std::uint8_t bits;
        QRgb on, op, tune, alarm;
    } cases[] = {
        {"status 0xE6", 0x19, kLampLime, kLampRed, kLampOlive, kLampMaroon},
        {"status 0xEE", 0x11, kLampLime, kLampYellow, kLampOlive, kLampMaroon},
        {"bit 3 alone", 0x08, kLampGreen, kLampOlive, kLampOlive, kLampMaroon},
        {"TUNE and ALARM", 0xC0, kLampGreen, kLampOlive, kLampYellow, kLampRed},
        {"lost reply", 0x00, kLampGreen, kLampOlive, kLampOlive, kLampMaroon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keypad.SetLamps(c.bits);
        EXPECT_EQ(Rgb(keypad.stON->Color()), Rgb(QColor::fromRgb(c.on)));
        EXPECT_EQ(Rgb(keypad.stOP->Color()), Rgb(QColor::fromRgb(c.op)));
        EXPECT_EQ(Rgb(keypad.stTUNE->Color()), Rgb(QColor::fromRgb(c.tune)));
        EXPECT_EQ(Rgb(keypad.stALARM->Color()), Rgb(QColor::fromRgb(c.alarm)));
    }
    // Unlike the full form, whose AL lamp carries a caption, the lamps of this keypad show no
    // text.
    for (KeypadLamp* lamp : {keypad.stON, keypad.stOP, keypad.stTUNE, keypad.stALARM}) {
        EXPECT_TRUE(lamp->text().isEmpty());
    }
}

// Every poll passes the lamps on: the same bits again change no lamp, so that none is painted;
// the red OP lamp of a transmitting amplifier does not pass through yellow each time.
TEST(KeypadLamps, TheSameBitsAgainChangeNoLamp) {
    QWidget owner;
    MainActions actions(SerialProgram(), &owner);
    TKeyForm form(SerialProgram(), actions.keyActions, &owner);
    TJKeypad keypad(SerialProgram(), actions.keyActions, &owner);
    std::vector<QObject*> lamps;
    for (KeypadLamp* lamp : form.findChildren<KeypadLamp*>()) {
        lamps.push_back(lamp);
    }
    for (KeypadLamp* lamp : keypad.findChildren<KeypadLamp*>()) {
        lamps.push_back(lamp);
    }
    // The counter watches palette changes on every lamp of both keypads; this test uses that as
    // its measure of a lamp being changed.
    EventCounter changes(QEvent::PaletteChange, lamps);
    for (const std::uint8_t bits : std::initializer_list<std::uint8_t>{0x19, 0x11, 0xE0, 0x00}) {
        form.SetLamps(bits);
        keypad.SetLamps(bits);
        // The first call with each value may change lamps. The counter is reset after it, so only
        // the repeated call is measured.
        changes.Reset();
        form.SetLamps(bits);
        keypad.SetLamps(bits);
        EXPECT_EQ(changes.Count(), 0) << "bits " << int{bits};
    }
    // The last loop value leaves 0x00 in place. Moving to 0x01 must change exactly one lamp, ON of
    // the form, and only the form is called here.
    form.SetLamps(0x01);
    EXPECT_EQ(changes.CountOf(form.stON), 1);
    EXPECT_EQ(changes.Count(), 1);
}

}  // namespace
}  // namespace rcterm::test
