/*
 * Freezes the terminal's picture after one poll of the simulator, then checks what Save and Copy
 * produce. ExpectWindowSizedPicture compares an image against the frozen picture: the size must be
 * the window's display rectangle, and pixels are scaled as sharp blocks. A save to a folder that
 * does not exist must be reported and must leave no file.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"

namespace rcterm::test {
namespace {

class StillImageCommands : public TerminalFixture {
  protected:
    // The picture must be frozen after at least one poll, so the still image holds the amplifier's
    // screen and not a blank one.
    void SetUp() override {
        TerminalFixture::SetUp();
        CreateForm();
        ConnectToSimulator();
        WaitForPolls(1);
        form_->Actions().actFreeze->trigger();
    }

    // The picture as the window shows it: each pixel of the display image a sharp block, the
    // size of the window's display rectangle, with no colour that the picture does not have.
    void ExpectWindowSizedPicture(const QImage& shown) {
        const QImage& picture = form_->Picture();
        const QSize size = form_->DisplayRect().size();
        ASSERT_EQ(shown.size(), size);
        // Smoothing would blend neighbouring colours into new ones. So every shown pixel must
        // carry one of the picture's own colours.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                colours.insert(picture.pixel(x, y));
            }
        }
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ASSERT_TRUE(colours.contains(shown.pixel(x, y))) << x << "," << y;
            }
        }
        for (int y = 0; y < picture.height(); y += 7) {
            for (int x = 0; x < picture.width(); x += 5) {
                // This maps picture pixel x to the centre of its block. For example, with the
                // picture 100 wide and the display 400 wide, x = 0 gives 1*400/200 = 2, inside
                // block 0..3. Every 5th column and 7th row is sampled.
                const int cx = (2 * x + 1) * size.width() / (2 * picture.width());
                const int cy = (2 * y + 1) * size.height() / (2 * picture.height());
                ASSERT_EQ(shown.pixel(cx, cy), picture.pixel(x, y)) << x << "," << y;
            }
        }
    }
};

TEST_F(StillImageCommands, PngIsThePictureAtTheWindowsSizeWithoutSmoothing) {
    // qWait(0) processes the pending resize, so DisplayRect has the new preset's size before
    // saving.
    form_->actPresetExecute(4);
    QTest::qWait(0);
    const QString path = configDir_.path() + "/still.png";
    prompts_.fileAnswers.push_back(path);
    form_->Actions().actSave->trigger();
    ASSERT_EQ(prompts_.asked.size(), 1) << prompts_.asked.join('\n').toStdString();
    QImage saved;
    ASSERT_TRUE(saved.load(path, "png"));
    ExpectWindowSizedPicture(saved.convertToFormat(QImage::Format_RGB32));
}

TEST_F(StillImageCommands, CopyPutsThePictureAtTheWindowsSizeOnTheClipboard) {
    QGuiApplication::clipboard()->clear();
    form_->Actions().actCopyImage->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ExpectWindowSizedPicture(copied.convertToFormat(QImage::Format_RGB32));
}

TEST_F(StillImageCommands, AFileThatCannotBeWrittenIsReportedAndNotLeftBehind) {
    for (const char* name : {"/missing/still.png", "/missing/still.bmp"}) {
        SCOPED_TRACE(name);
        prompts_.asked.clear();
        const QString path = configDir_.path() + name;
        prompts_.fileAnswers.push_back(path);
        form_->Actions().actSave->trigger();
        // The first prompt is the file question answered from fileAnswers; the second must be the
        // error.
        ASSERT_EQ(prompts_.asked.size(), 2);
        EXPECT_TRUE(prompts_.asked[1].startsWith(
            QString("error|Term_QX_Fentix_232|Cannot save the still image to \"%1\": ").arg(path)))
            << prompts_.asked[1].toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

}  // namespace
}  // namespace rcterm::test
