#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "program/program_description.h"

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

}  // namespace
}  // namespace rcterm::test
