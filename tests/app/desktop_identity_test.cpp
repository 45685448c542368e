#include "app/desktop_identity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "dialogs/help_dlg.h"
#include "program/program_description.h"
#include "support/temp_folder.h"

namespace rcterm::test {
namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString DesktopFolder() {
    return QStringLiteral(RCTERM_DESKTOP_FOLDER);
}

// Each program's window class, desktop id and icon are those its installed desktop entry names.
TEST(DesktopIdentity, NamesTheProgramAsItsDesktopEntryDoes) {
    for (const ProgramDescription* description : {&SerialProgram(), &UsbProgram()}) {
        SCOPED_TRACE(description->desktopId);
        ApplyDesktopIdentity(*qApp, *description);
        EXPECT_EQ(QApplication::applicationName().toStdString(), description->programName);
        EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), description->desktopId);

        const QString entryFile =
            DesktopFolder() + "/" + QString::fromStdString(description->desktopId) + ".desktop";
        QSettings entry(entryFile, QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        ASSERT_EQ(entry.status(), QSettings::NoError) << entryFile.toStdString();
        EXPECT_EQ(entry.value("StartupWMClass").toString().toStdString(), description->programName);
        EXPECT_EQ(entry.value("Exec").toString().toStdString(), description->programName);
        EXPECT_EQ(entry.value("Icon").toString(), "net.rcterm.Rcterm");

        // Every window without an icon of its own shows the program's, in every size drawn.
        QWidget window;
        const QIcon icon = window.windowIcon();
        for (const int size : kIconSizes) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        }
        EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(DesktopFolder() + "/icons/net.rcterm.Rcterm-32.png")
                      .convertToFormat(QImage::Format_ARGB32));
    }
}

// The About box shows the same picture, at 32 pixels in its own place.
TEST(DesktopIdentity, AboutBoxShowsTheProgramIcon) {
    THelpDlg dialog(SerialProgram(), nullptr);
    const auto* icon = dialog.findChild<QLabel*>("ProgramIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(DesktopFolder() + "/icons/net.rcterm.Rcterm-32.png")
                  .convertToFormat(QImage::Format_ARGB32));
}

// The PNG files kept in git are what render_icons.sh makes of the SVG now: after a change to the
// SVG, run the script. A small difference per channel passes, as another version of the
// renderer may round its edges differently.
TEST(ProgramIconFiles, AreInStepWithTheSvg) {
    const TempFolder rendered("rcterm-icons");
    const std::string command = "'" + DesktopFolder().toStdString() + "/render_icons.sh' '" +
                                rendered.Path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("net.rcterm.Rcterm-%1.png").arg(size);
        const QImage kept =
            QImage(DesktopFolder() + "/icons/" + name).convertToFormat(QImage::Format_ARGB32);
        const QImage fresh = QImage(QString::fromStdString(rendered.Path().string()) + "/" + name)
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(kept.size(), QSize(size, size));
        ASSERT_EQ(fresh.size(), QSize(size, size));
        int worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = kept.pixel(x, y);
                const QRgb b = fresh.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        EXPECT_LE(worst, 2) << name.toStdString() << ": run packaging/desktop/render_icons.sh";
    }
}

}  // namespace
}  // namespace rcterm::test
