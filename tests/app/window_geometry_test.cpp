#include <QAction>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <map>

#include "app/main_actions.h"
#include "app/mainform.h"
#include "app/screen_fit.h"
#include "app/terminal_fixture.h"
#include "dialogs/event_log_window.h"
#include "dialogs/keyboard_help.h"
#include "keys/full_keypad.h"

namespace rcterm::test {
namespace {

// The sizes and places of the main window are outer ones (frame and caption included), also
// under a window manager that frames the window only after it is shown.
class WindowGeometry : public TerminalFixture {
  protected:
    // Waits until the window's real outer size is outer (the window manager frames it a little
    // after the show, and answers each resize a little later).
    ::testing::AssertionResult RealOuterSizeIs(QSize outer) {
        if (QTest::qWaitFor([&] { return form_->frameGeometry().size() == outer; }, 5000)) {
            return ::testing::AssertionSuccess();
        }
        const QSize real = form_->frameGeometry().size();
        return ::testing::AssertionFailure()
               << "outer size " << real.width() << " x " << real.height() << ", wanted "
               << outer.width() << " x " << outer.height();
    }

    // A complete key, as a normal close leaves it, with some values changed.
    void WriteSettings(const std::map<QString, qint64>& changed = {}) {
        std::map<QString, qint64> values = {{"ApplicationTop", 40},
                                            {"ApplicationLeft", 30},
                                            {"ApplicationHeight", 283},
                                            {"ApplicationWidth", 752},
                                            {"ApplicationKeypadTop", 400},
                                            {"ApplicationKeypadLeft", 30},
                                            {"ApplicationJKeypadTop", 400},
                                            {"ApplicationJKeypadLeft", 30},
                                            {"ApplicationKeypadVisible", 1},
                                            {"ApplicationJKeypadVisible", 0},
                                            {"ApplicationPreset1Height", 137},
                                            {"ApplicationPreset1Width", 259},
                                            {"ApplicationPreset2Height", 216},
                                            {"ApplicationPreset2Width", 508},
                                            {"ApplicationPreset3Height", 283},
                                            {"ApplicationPreset3Width", 752},
                                            {"ApplicationPreset4Height", 351},
                                            {"ApplicationPreset4Width", 1000},
                                            {"ApplicationPreset5Height", 488},
                                            {"ApplicationPreset5Width", 1424},
                                            {"ApplicationPresetItem", 3},
                                            {"COM_ID", 0},
                                            {"ComBaudRate", 6},
                                            {"FTDI_ID_StringEnable", 0}};
        for (const auto& [name, value] : changed) {
            values[name] = value;
        }
        QSettings key(SettingsFile(), QSettings::IniFormat);
        key.setValue("FTDI_ID_String", "");
        for (const auto& [name, value] : values) {
            key.setValue(name, value);
        }
    }

    QByteArray SettingsBytes() const {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void CloseForm() {
        form_->close();
        form_.reset();
    }
};

TEST_F(WindowGeometry, PresetsAndTheMinimumAreRealOuterSizes) {
    CreateForm();
    EXPECT_TRUE(RealOuterSizeIs(QSize(752, 283)));
    MainActions& a = form_->Actions();

    // F1 with the factory table: 259 x 137 is raised to the minimum.
    a.actPreset[0]->trigger();
    EXPECT_TRUE(RealOuterSizeIs(QSize(263, 146)));
    form_->FormPaint();
    EXPECT_EQ(form_->Settings().presets[0], (PresetSize{146, 263}));

    a.actPreset[1]->trigger();
    EXPECT_TRUE(RealOuterSizeIs(QSize(508, 216)));
    a.actDefPreset[0]->trigger();
    EXPECT_TRUE(RealOuterSizeIs(QSize(263, 146)));
    form_->FormPaint();
    EXPECT_EQ(form_->Settings().presets[1], (PresetSize{146, 263}));
    EXPECT_EQ(form_->OuterSize(), QSize(263, 146));
}

TEST_F(WindowGeometry, StartExitCyclesChangeNoStoredValue) {
    WriteSettings();
    QByteArray first;
    for (int cycle = 0; cycle < 5; ++cycle) {
        CreateForm();
        ASSERT_TRUE(RealOuterSizeIs(QSize(752, 283))) << "cycle " << cycle;
        EXPECT_EQ(form_->pos(), QPoint(30, 40)) << "cycle " << cycle;
        form_->FormPaint();
        CloseForm();
        if (cycle == 0) {
            first = SettingsBytes();
            QSettings stored(SettingsFile(), QSettings::IniFormat);
            EXPECT_EQ(stored.value("ApplicationWidth").toInt(), 752);
            EXPECT_EQ(stored.value("ApplicationHeight").toInt(), 283);
            EXPECT_EQ(stored.value("ApplicationPreset3Width").toInt(), 752);
            EXPECT_EQ(stored.value("ApplicationPreset3Height").toInt(), 283);
            EXPECT_EQ(stored.value("ApplicationKeypadTop").toInt(), 400);
        } else {
            EXPECT_EQ(SettingsBytes(), first) << "cycle " << cycle;
        }
    }
}

TEST_F(WindowGeometry, DamagedSizesAndPlacesStayOnTheScreen) {
    WriteSettings({{"ApplicationPreset3Width", 2000000000},
                   {"ApplicationPreset3Height", 2000000000},
                   {"ApplicationPreset2Width", -7},
                   {"ApplicationTop", -2000000000},
                   {"ApplicationLeft", 2147483647},
                   {"ApplicationKeypadTop", 2147483647},
                   {"ApplicationKeypadLeft", -2147483647}});
    CreateForm();
    const QRect screen = form_->screen()->availableGeometry();
    // A preset larger than the screen is used at the screen's size, the window wholly on it.
    EXPECT_TRUE(RealOuterSizeIs(screen.size()));
    EXPECT_TRUE(screen.contains(form_->frameGeometry()));
    EXPECT_TRUE(screen.intersects(form_->KeyForm().frameGeometry()));

    form_->Actions().actPreset[1]->trigger();
    EXPECT_TRUE(RealOuterSizeIs(QSize(263, 216)));
    form_->Actions().actPreset[2]->trigger();
    EXPECT_TRUE(RealOuterSizeIs(screen.size()));
}

// The windows that stay open beside the main window come up whole on the screen, title bar
// included, even with the main window at the top of the screen (a window manager centring them
// on it put their title bars above the screen).
TEST_F(WindowGeometry, HelpWindowsOpenWithTheirTitleBarOnTheScreen) {
    WriteSettings({{"ApplicationTop", 0}, {"ApplicationLeft", 0}});
    CreateForm();
    const QRect screen = form_->screen()->availableGeometry();
    form_->Actions().Keyboard1->trigger();
    form_->Actions().EventLog1->trigger();
    for (QWidget* window : {static_cast<QWidget*>(&form_->KeyboardHelp()),
                            static_cast<QWidget*>(&form_->EventLogForm())}) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The window manager frames it a little after the show.
        QTest::qWait(200);
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->windowTitle().toStdString() << " at " << window->frameGeometry().y();
    }
}

TEST(ScreenFit, SizesAndPlacesStayOnTheScreens) {
    // Two screens side by side, the second one smaller.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QSize window(752, 283);
    struct Case {
        QPoint wanted;
        QPoint placed;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}},     // on a screen: stays
        {{2500, 500}, {2500, 500}},   // on the second screen
        {{1900, 100}, {1900, 100}},   // across both
        {{-700, 100}, {-700, 100}},   // mostly off, but 52 pixels in view
        {{100, -10}, {100, 0}},       // caption above the screen
        {{-5000, -5000}, {0, 0}},     // off every screen
        {{3300, 1100}, {2448, 741}},  // beyond the second screen's corner
        {{2147483647, 2147483647}, {2448, 741}},
        {{-2147483647, 500}, {0, 500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceOnScreens(c.wanted, window, screens), c.placed)
            << c.wanted.x() << ", " << c.wanted.y();
    }
    // Larger than a screen: its top left corner on it.
    EXPECT_EQ(PlaceOnScreens(QPoint(5000, 5000), QSize(3000, 2000), screens), QPoint(1920, 0));

    const QSize minimum(263, 146);
    const QRect area(0, 0, 1920, 1080);
    EXPECT_EQ(FitOuterSize(QSize(752, 283), minimum, area), QSize(752, 283));
    EXPECT_EQ(FitOuterSize(QSize(2000000000, 2000000000), minimum, area), QSize(1920, 1080));
    EXPECT_EQ(FitOuterSize(QSize(-7, 0), minimum, area), minimum);
}

}  // namespace
}  // namespace rcterm::test
