#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <vector>

#include "app/display_area.h"
#include "app/expected_picture.h"
#include "app/main_actions.h"
#include "app/status_panels.h"
#include "app/terminal_fixture.h"
#include "keys/full_keypad.h"
#include "keys/keypad_lamp.h"
#include "keys/keypad_style.h"
#include "support/event_counter.h"

namespace rcterm::test {
namespace {

// Polls of a panel that stands still cost no drawing: the picture, the status bar and the
// keypads' lamps are painted only when what they show changes, and then at once.
class StillScreen : public TerminalFixture {
  protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ConnectToSimulator();
        WaitForPolls(2);  // the first screen and lamps are shown
        area_ = form_->findChild<DisplayArea*>("DisplayArea");
        ASSERT_NE(area_, nullptr);
        std::vector<QObject*> watched = {area_};
        for (QLabel* panel : form_->findChild<StatusPanels*>()->findChildren<QLabel*>()) {
            watched.push_back(panel);
        }
        for (KeypadLamp* lamp : form_->KeyForm().findChildren<KeypadLamp*>()) {
            watched.push_back(lamp);
        }
        ASSERT_TRUE(form_->KeyForm().isVisible());
        paints_.emplace(QEvent::Paint, watched);
    }

    void TearDown() override {
        paints_.reset();
        TerminalFixture::TearDown();
    }

    DisplayArea* area_ = nullptr;
    std::optional<EventCounter> paints_;
};

TEST_F(StillScreen, PollsOfTheSameScreenAndStatusPaintNothing) {
    WaitForPolls(6);
    EXPECT_EQ(paints_->Count(), 0);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");
}

TEST_F(StillScreen, AChangedCellOrLampShowsAtTheNextPoll) {
    const QImage shown = form_->Picture().copy();
    // ANT changes a cell of the header and no lamp.
    form_->Actions().Key(KeyAction::Ant)->trigger();
    WaitForPolls(1);
    EXPECT_GE(paints_->CountOf(area_), 1);
    EXPECT_FALSE(SamePixels(form_->Picture(), shown));
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    EXPECT_EQ(paints_->Count(), paints_->CountOf(area_));

    // OPERATE lights the OP lamp.
    paints_->Reset();
    form_->Actions().Key(KeyAction::Operate)->trigger();
    WaitForPolls(1);
    EXPECT_GE(paints_->CountOf(form_->KeyForm().stOP), 1);
    EXPECT_EQ(form_->KeyForm().stOP->Color(), QColor::fromRgb(kLampYellow));

    // Standing still again, nothing is painted.
    WaitForPolls(1);
    paints_->Reset();
    WaitForPolls(4);
    EXPECT_EQ(paints_->Count(), 0);
}

// A lost reply blanks the picture once; further lost replies leave the blank picture alone,
// and the next good reply shows the screen again.
TEST_F(StillScreen, LostRepliesBlankThePictureOnceAndTheNextGoodReplyRedrawsIt) {
    const QImage shown = form_->Picture().copy();
    QImage blank(shown.size(), QImage::Format_RGB888);
    blank.fill(QColor(OnlineColor.r, OnlineColor.g, OnlineColor.b));
    sim_->setReplyFault({sim::ReplyFault::WrongSync});
    WaitForPolls(1);
    EXPECT_GE(paints_->CountOf(area_), 1);
    EXPECT_TRUE(SamePixels(form_->Picture(), blank));
    // The second lost reply puts NO REPLY in the status bar; from then on all stands still.
    WaitForPolls(1);
    paints_->Reset();
    WaitForPolls(4);
    EXPECT_EQ(paints_->Count(), 0);

    sim_->setReplyFault({});
    WaitForPolls(1);
    EXPECT_GE(paints_->CountOf(area_), 1);
    EXPECT_TRUE(SamePixels(form_->Picture(), shown));
}

// Freeze and a preset change repaint the window with no poll bringing anything new.
TEST_F(StillScreen, FreezeAndPresetsStillShowAtOnce) {
    form_->Actions().actFreeze->trigger();
    EXPECT_EQ(form_->StatusText(0), "STILL IMAGE");
    form_->Actions().actFreeze->trigger();
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");

    // Two presets of one size: choosing the other resizes nothing, yet the bar shows it.
    form_->Settings().presets[1] = form_->Settings().presets[2];
    paints_->Reset();
    form_->Actions().actPreset[1]->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->StatusText(1) == "F2"; }, 2000));
    EXPECT_GE(paints_->CountOf(area_), 1);
}

}  // namespace
}  // namespace rcterm::test
