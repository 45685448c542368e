#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "program/program_description.h"
#include "support/device_list_d2xx.h"

namespace rcterm::test {
namespace {

class StatusBar : public TerminalFixture {};

// At every preset the panels sit side by side at their own widths, cut off at the right edge
// rather than squeezed over each other, and the state panel holds "STILL IMAGE" whole. Run at
// several desktop scale factors as well.
TEST_F(StatusBar, PanelsKeepTheirWidthsAndTheStateShowsWhole) {
    ConnectToSimulator();
    form_->Actions().actFreeze->trigger();
    ASSERT_EQ(form_->StatusText(0), "STILL IMAGE");
    const std::vector<StatusPanel>& widths = SerialProgram().statusPanels;
    const QList<QLabel*> panels = form_->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), static_cast<qsizetype>(widths.size()));

    for (int preset = 0; preset < kPresetCount; ++preset) {
        form_->Actions().actPreset[preset]->trigger();
        // The status bar is laid out once the window has its new size.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return form_->frameGeometry().size() == form_->OuterSize() &&
                       form_->statusBar()->width() == form_->width();
            },
            5000));
        for (qsizetype i = 0; i < panels.size(); ++i) {
            EXPECT_GE(panels[i]->width(), widths[i].width) << "F" << preset + 1 << " panel " << i;
            if (i > 0) {
                EXPECT_GT(panels[i]->geometry().left(), panels[i - 1]->geometry().right())
                    << "F" << preset + 1 << " panel " << i;
            }
        }
        QLabel& state = *panels[0];
        EXPECT_GE(state.contentsRect().width(),
                  state.fontMetrics().horizontalAdvance("STILL IMAGE"))
            << "F" << preset + 1;
        EXPECT_EQ(state.visibleRegion().boundingRect(), state.rect()) << "F" << preset + 1;
    }
}

// Each panel's text area holds its font's whole line, so underscores and descenders are not cut
// off at the bottom, in the bold font of rcterm-usb ("USB_ID: Not enabled") as in the plain one
// of rcterm-serial; and the status bar shows each panel whole.
TEST_F(StatusBar, PanelTextsKeepTheirDescenders) {
    DeviceListD2xx devices;
    for (const ProgramDescription* program : {&SerialProgram(), &UsbProgram()}) {
        SCOPED_TRACE(program->settingsKey);
        form_ = std::make_unique<TForm1>(*program, prompts_, windowThread_, &devices);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        const QList<QLabel*> panels = form_->statusBar()->findChildren<QLabel*>();
        ASSERT_EQ(panels.size(), static_cast<qsizetype>(program->statusPanels.size()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panels[4]->text().isEmpty(); }, 5000));
        EXPECT_EQ(panels[4]->font().bold(), program->boldFont);
        for (qsizetype i = 0; i < panels.size(); ++i) {
            const QFontMetrics metrics = panels[i]->fontMetrics();
            EXPECT_GE(panels[i]->contentsRect().height(), metrics.ascent() + metrics.descent())
                << "panel " << i << " \"" << panels[i]->text().toStdString() << "\"";
            EXPECT_EQ(panels[i]->visibleRegion().boundingRect().height(), panels[i]->height())
                << "panel " << i;
        }
        form_.reset();
    }
}

}  // namespace
}  // namespace rcterm::test
