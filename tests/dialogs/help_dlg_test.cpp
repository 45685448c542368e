/*
 * Checks the program's About box for both program descriptions: caption, fixed size, label texts,
 * fonts, widget positions and the default OK button. The labels are looked up by object name, so a
 * renamed widget makes the checks fail rather than crash. A fixture test opens the box from the
 * menu action, presses Return while it runs modally, and checks that it was centred on the screen
 * and accepted.
 */
#include "dialogs/help_dlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "program/program_description.h"
#include "program/version.h"

namespace rcterm::test {
namespace {

// Returns a default QFont when no label has that name, so the font checks fail instead of
// dereferencing null.
QFont FontOf(const THelpDlg& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(name);
    return label != nullptr ? label->font() : QFont();
}

// Returns "<missing>" when the label is absent, which no expected text equals.
QString TextOf(const THelpDlg& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString("<missing>");
}

TEST(AboutBox, ShowsTheProgramsNamesInItsLayout) {
    struct Case {
        const ProgramDescription* description;
        const char* caption;
        const char* title;
        const char* subtitle;
        int width;
    };
    // The two descriptions differ in texts and by one pixel in width; the height is 214 for both.
    const Case cases[] = {
        {&SerialProgram(), "Term_QX_FENTIX_232: Help", "Term_QX_FENTIX_232",
         "ZELTRA RS-232 terminal", 311},
        {&UsbProgram(), "Term_QX_USB: Help", "Term_QX_FENTIX_USB", "ZELTRA QX-Fentix USB terminal",
         310},
    };
    for (const Case& c : cases) {
        // Labels each failure with the caption of the case being checked.
        SCOPED_TRACE(c.caption);
        THelpDlg dialog(*c.description, nullptr);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        // Minimum and maximum sizes are equal, so the dialog cannot be resized.
        EXPECT_EQ(dialog.minimumSize(), QSize(c.width, 214));
        EXPECT_EQ(dialog.maximumSize(), QSize(c.width, 214));

        EXPECT_EQ(TextOf(dialog, "ProductName"), c.title);
        EXPECT_EQ(FontOf(dialog, "ProductName").pixelSize(), 19);
        EXPECT_TRUE(FontOf(dialog, "ProductName").bold());
        EXPECT_TRUE(FontOf(dialog, "ProductName").italic());
        EXPECT_EQ(TextOf(dialog, "Subtitle"), c.subtitle);
        EXPECT_EQ(FontOf(dialog, "Subtitle").pixelSize(), 16);
        EXPECT_TRUE(FontOf(dialog, "Subtitle").bold());
        EXPECT_TRUE(FontOf(dialog, "Subtitle").italic());
        EXPECT_EQ(FontOf(dialog, "Comments").pixelSize(), 11);
        EXPECT_FALSE(FontOf(dialog, "Comments").bold());
        // The notice carries the version on one line that fits the text width.
        const QString notice = TextOf(dialog, "Comments");
        EXPECT_TRUE(notice.startsWith(QString("Version %1 ").arg(kProgramVersion)))
            << notice.toStdString();
        EXPECT_FALSE(notice.contains('\n'));
        const QLabel* noticeLine = dialog.findChild<QLabel*>("Comments");
        ASSERT_NE(noticeLine, nullptr);
        EXPECT_EQ(noticeLine->geometry(), QRect(12, 128, 287, 16));
        // It still fits when the version grows.
        const QString longer = QString(notice).replace(kProgramVersion, "10.10.10");
        EXPECT_LE(QFontMetrics(noticeLine->font()).horizontalAdvance(longer),
                  noticeLine->contentsRect().width())
            << longer.toStdString();

        const auto* bevel = dialog.findChild<QFrame*>("Bevel1");
        ASSERT_NE(bevel, nullptr);
        EXPECT_EQ(bevel->geometry(), QRect(7, 8, 297, 161));
        EXPECT_EQ(bevel->frameShadow(), QFrame::Sunken);
        const auto* icon = dialog.findChild<QLabel*>("ProgramIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->geometry(), QRect(141, 20, 32, 32));
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
        // The text lines lie under the icon, inside the frame.
        for (const char* name : {"ProductName", "Subtitle", "Comments"}) {
            const QRect line = dialog.findChild<QLabel*>(name)->geometry();
            EXPECT_GT(line.top(), icon->geometry().bottom()) << name;
            EXPECT_TRUE(bevel->geometry().contains(line)) << name;
        }
        const auto* ok = dialog.findChild<QPushButton*>("OKButton");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(ok->geometry(), QRect(120, 180, 75, 25));
        EXPECT_TRUE(ok->isDefault());
    }
}

// Uses the terminal fixture so the About action of the main form can be triggered.
class AboutFromTheMenu : public TerminalFixture {};

TEST_F(AboutFromTheMenu, OpensModallyCentredAndOkClosesIt) {
    CreateForm();
    QWidget* modal = nullptr;
    QPoint centre;
    // The dialog runs modally, so trigger() returns only after it closes; a zero-delay single-shot
    // timer fires inside the modal event loop, where the open dialog can be seen and closed.
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        modal = QApplication::activeModalWidget();
        if (modal != nullptr) {
            centre = modal->geometry().center();
            // Return activates the default OK button, which closes the dialog and ends the modal
            // loop.
            QTest::keyClick(modal, Qt::Key_Return);  // the default button
        }
    });
    whileOpen.start(0);
    form_->Actions().About1->trigger();
    EXPECT_EQ(modal, &form_->HelpDlg());
    // Before its first showing the window's frame is unknown: a pixel or two either way.
    const QPoint offCentre = centre - form_->screen()->geometry().center();
    EXPECT_LE(std::abs(offCentre.x()), 2);
    EXPECT_LE(std::abs(offCentre.y()), 2);
    EXPECT_FALSE(form_->HelpDlg().isVisible());
    // Accepted shows the box was closed through OK and not rejected.
    EXPECT_EQ(form_->HelpDlg().result(), QDialog::Accepted);
}

}  // namespace
}  // namespace rcterm::test
