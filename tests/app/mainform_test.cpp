/*
 * Checks the main window's geometry and settings. This covers the fallback values on a first
 * start, the INI file written on close, and per-preset window sizes recorded on paint. It also
 * covers factory sizes clamped by the minimum size, and saving a frozen still image as a bottom-up
 * 24-bit BMP, or writing nothing when the save prompt gets no answer. prompts_ supplies scripted
 * answers and records every prompt that is asked.
 */
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "link/byte_order.h"

namespace rcterm::test {
namespace {

class MainWindow : public TerminalFixture {};

QSize Outer(TForm1& form) {
    return form.OuterSize();
}

TEST_F(MainWindow, FirstStartTakesTheFallbackAndCloseWritesEveryValue) {
    CreateForm();
    // A first start opens at the origin with the preset 3 size, 752 by 283. actPreset is
    // zero-based, so index 2 is preset 3, which the status bar shows as "F3".
    EXPECT_EQ(form_->pos(), QPoint(0, 0));
    EXPECT_EQ(Outer(*form_), QSize(752, 283));
    EXPECT_TRUE(form_->Actions().actPreset[2]->isChecked());
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "OFF-LINE");
    EXPECT_EQ(form_->StatusText(1), "F3");
    EXPECT_EQ(form_->StatusText(4), "Port: NONE");
    EXPECT_EQ(form_->StatusText(5), "");
    EXPECT_EQ(form_->Settings().baudIndex, 6);

    // Closing writes the settings, which QSettings then reads back from the same INI file.
    form_->close();
    QSettings stored(SettingsFile(), QSettings::IniFormat);
    const QStringList names = {"FTDI_ID_String",
                               "FTDI_ID_StringEnable",
                               "ApplicationTop",
                               "ApplicationLeft",
                               "ApplicationHeight",
                               "ApplicationWidth",
                               "ApplicationKeypadTop",
                               "ApplicationKeypadLeft",
                               "ApplicationJKeypadTop",
                               "ApplicationJKeypadLeft",
                               "ApplicationKeypadVisible",
                               "ApplicationJKeypadVisible",
                               "ApplicationPreset1Height",
                               "ApplicationPreset1Width",
                               "ApplicationPreset2Height",
                               "ApplicationPreset2Width",
                               "ApplicationPreset3Height",
                               "ApplicationPreset3Width",
                               "ApplicationPreset4Height",
                               "ApplicationPreset4Width",
                               "ApplicationPreset5Height",
                               "ApplicationPreset5Width",
                               "ApplicationPresetItem",
                               "COM_ID",
                               "ComBaudRate"};
    for (const QString& name : names) {
        EXPECT_TRUE(stored.contains(name)) << name.toStdString();
        // toInt sets the flag only when the whole text parses, so "752" passes and an empty value
        // fails. FTDI_ID_String is the one text value, so it is exempt.
        if (name != "FTDI_ID_String") {
            bool isInteger = false;
            stored.value(name).toString().toInt(&isInteger);
            EXPECT_TRUE(isInteger) << name.toStdString();
        }
    }
    EXPECT_EQ(stored.value("ApplicationPreset3Width").toInt(), 752);
    EXPECT_EQ(stored.value("ComBaudRate").toInt(), 6);
}

TEST_F(MainWindow, PresetsRememberTheSizeTheWindowHadWhileCurrent) {
    CreateForm();
    // Index 1 is preset 2, whose size is 508 by 216.
    form_->Actions().actPreset[1]->trigger();
    EXPECT_EQ(Outer(*form_), QSize(508, 216));
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(1), "F2");

    // Drag to a new size: the next paint records it for preset 2.
    form_->SetOuterWidth(600);
    // The size is recorded only on FormPaint, so leaving for preset 3 and coming back restores 600
    // by 300.
    form_->SetOuterHeight(300);
    form_->FormPaint();
    form_->Actions().actPreset[2]->trigger();
    EXPECT_EQ(Outer(*form_), QSize(752, 283));
    form_->Actions().actPreset[1]->trigger();
    EXPECT_EQ(Outer(*form_), QSize(600, 300));

    // A factory size lands in the current preset's slot; the preset stays.
    form_->Actions().actDefPreset[3]->trigger();
    // actDefPreset[3] applies factory preset 4, 1000 by 351, into the current slot, presets[1].
    // PresetSize lists the height first.
    EXPECT_EQ(Outer(*form_), QSize(1000, 351));
    form_->FormPaint();
    EXPECT_EQ(form_->Settings().presets[1], (PresetSize{351, 1000}));
    EXPECT_EQ(form_->StatusText(1), "F2");

    // Factory preset 1 is below the minimum size, which wins.
    form_->Actions().actDefPreset[0]->trigger();
    // The result is clamped to the minimum of 263 by 146, and that clamped size is what gets
    // stored.
    EXPECT_EQ(Outer(*form_), QSize(263, 146));
    form_->FormPaint();
    EXPECT_EQ(form_->Settings().presets[1], (PresetSize{146, 263}));
}

TEST_F(MainWindow, StillImageIsTheBareDisplayImage) {
    ConnectToSimulator();
    // Waits for one poll so there is a picture to freeze.
    WaitForPolls(1);
    form_->Actions().actFreeze->trigger();
    const QString path = configDir_.path() + "/still.bmp";
    // The queued path answers the save prompt, and the recorded prompt text lists the two offered
    // formats.
    prompts_.fileAnswers.push_back(path);
    form_->Actions().actSave->trigger();
    EXPECT_EQ(prompts_.asked.back(),
              "save|Save STILL IMAGE as|Bitmap file (.bmp)|*.bmp|PNG image at window size "
              "(.png)|*.png|bmp");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto data = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    // The file is a 54-byte header plus 244 × 68 pixels at 3 bytes each. Each row is 732 bytes, a
    // multiple of 4, so there is no row padding and the total is 49830.
    ASSERT_EQ(bytes.size(), 54 + 244 * 68 * 3);
    EXPECT_EQ(bytes.left(2), "BM");
    // In the BMP header the width is at offset 18, the height at offset 22 and the bits per pixel
    // at offset 28, all little-endian.
    EXPECT_EQ(ReadLe32(data, 18), 244u);
    EXPECT_EQ(ReadLe32(data, 22), 68u);  // positive: bottom-up rows
    EXPECT_EQ(ReadLe16(data, 28), 24u);
    // The first stored row is the picture's bottom row, pixels blue, green, red.
    const QImage& picture = form_->Picture();
    // Row 67, the picture's last row, is stored first, starting at offset 54.
    for (int x : {0, 100, 243}) {
        const QColor expected = picture.pixelColor(x, 67);
        const std::size_t at = 54 + 3 * static_cast<std::size_t>(x);
        EXPECT_EQ(data[at], expected.blue());
        EXPECT_EQ(data[at + 1], expected.green());
        EXPECT_EQ(data[at + 2], expected.red());
    }
}

TEST_F(MainWindow, CancelledSaveWritesNothing) {
    ConnectToSimulator();
    form_->Actions().actFreeze->trigger();
    form_->Actions().actSave->trigger();
    // With no file answer queued, exactly one prompt is expected and no .bmp may appear in the
    // config folder.
    EXPECT_EQ(prompts_.asked.size(), 1);
    EXPECT_TRUE(QDir(configDir_.path()).entryList({"*.bmp"}).isEmpty());
}

}  // namespace
}  // namespace rcterm::test
