/*
 * Tests the ID-string preferences dialog against a fake device list and a prompt recorder,
 * checking its layout, how acquisition fills the ID and check box, and what OK or Cancel hands
 * back. Each test opens the dialog through Execute. Execute queues the test's actions with a
 * zero-delay timer, so they run inside the dialog's own event loop, and those actions must close
 * the dialog or Execute never returns. Prompts are recorded as "kind|title|text" strings and
 * compared whole with the constants below. One fixture dialog is reused across cases and across
 * the several Execute calls in a test.
 */
#include "dialogs/dlg_preferences.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "support/device_list_d2xx.h"
#include "support/recording_prompts.h"

namespace rcterm {
namespace {

using test::Device;

// This prompt is expected both for an empty device list and when the dialog is built with no
// device list at all.
const QString kNoDevice =
    "error|Term_QX_FENTIX_USB|There is no USB device linked to the system.\nPlease connect an "
    "ZELTRA linear amplifier\nand try pressing \"Acquire ID string\" again.";
const QString kSeveralDevices =
    "error|Term_QX_FENTIX_USB|There is more than 1 USB device linked to the system.\nPlease "
    "disconnect all but the ZELTRA linear amplifier\nand try pressing \"Acquire ID string\" "
    "again.";
const QString kAcquisitionError =
    "error|Term_QX_FENTIX_USB|Data acquisition error thru the USB data-link.\nTry pressing "
    "\"Acquire ID string\" again.";

// Both italic and strike-out must hold, so a label with only one of them counts as neither
// StruckOut nor Plain.
bool StruckOut(const QLabel& label) {
    return label.font().italic() && label.font().strikeOut();
}

bool Plain(const QLabel& label) {
    return !label.font().italic() && !label.font().strikeOut();
}

// The ID-string dialog over a device list the test fills.
class IdStringDialog : public testing::Test {
  protected:
    // Runs Execute while whileOpen acts on the open dialog; whileOpen must close it.
    bool Execute(std::string& id, bool& addressing, std::function<void()> whileOpen) {
        // The timer fires only once the event loop runs, which is after dialog_.Execute has shown
        // the dialog; using dialog_ as the context ties the queued call to the dialog's lifetime.
        QTimer::singleShot(0, &dialog_, std::move(whileOpen));
        return dialog_.Execute(id, addressing);
    }
    // Meant to be called from inside whileOpen, while the dialog is shown.
    void Acquire() { QTest::mouseClick(dialog_.btnAcquire, Qt::LeftButton); }

    test::DeviceListD2xx devices_;
    test::RecordingPrompts prompts_;
    // Declared last so the device list and prompt recorder it is given are constructed before it
    // and destroyed after it.
    TdlgPreferences dialog_{prompts_, &devices_};
};

TEST_F(IdStringDialog, LaidOutAsDrawn) {
    EXPECT_EQ(dialog_.objectName(), "dlgPreferences");
    EXPECT_EQ(dialog_.windowTitle(), "Term_QX_FENTIX_USB: Set connection");
    EXPECT_EQ(dialog_.minimumSize(), QSize(329, 158));
    EXPECT_EQ(dialog_.maximumSize(), QSize(329, 158));
    EXPECT_EQ(dialog_.Bevel1->geometry(), QRect(17, 8, 297, 105));
    EXPECT_EQ(dialog_.StaticText1->text(), "FTDI device ID string");
    EXPECT_EQ(dialog_.StaticText1->pos(), QPoint(36, 15));
    EXPECT_EQ(dialog_.stID->geometry(), QRect(28, 35, 129, 17));
    EXPECT_EQ(dialog_.stID->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dialog_.stID->font().pixelSize(), 13);
    EXPECT_EQ(dialog_.stID->font().family(), "Courier");
    EXPECT_EQ(dialog_.stID->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(dialog_.stID->autoFillBackground());
    EXPECT_EQ(dialog_.cbID->text(), "&Enable ID Addressing");
    EXPECT_EQ(dialog_.cbID->pos(), QPoint(176, 35));
    // The whole caption fits, and the box stays inside the bevel.
    EXPECT_GE(dialog_.cbID->width(), std::max(128, dialog_.cbID->sizeHint().width()));
    EXPECT_TRUE(dialog_.Bevel1->geometry().contains(dialog_.cbID->geometry()));
    EXPECT_EQ(dialog_.btnAcquire->text(), "&Acquire ID string");
    EXPECT_EQ(dialog_.btnAcquire->geometry(), QRect(28, 73, 129, 25));
    EXPECT_EQ(dialog_.OKBtn->geometry(), QRect(79, 124, 75, 25));
    EXPECT_TRUE(dialog_.OKBtn->isDefault());
    EXPECT_EQ(dialog_.CancelBtn->text(), "Cancel");
    EXPECT_EQ(dialog_.CancelBtn->geometry(), QRect(167, 124, 75, 25));

    // It opens in the middle of the screen, wherever the main window is (odd sizes round).
    std::string id;
    bool addressing = false;
    Execute(id, addressing, [&] {
        const QRect screen = dialog_.screen()->geometry();
        // Centring halves odd sizes, so each axis may be a pixel or two off; a Manhattan distance
        // of 4 allows for both axes.
        EXPECT_LE((dialog_.frameGeometry().center() - screen.center()).manhattanLength(), 4);
        dialog_.CancelBtn->click();
    });
}

// Whatever keeps the acquisition from naming one device shows its message and changes nothing.
TEST_F(IdStringDialog, FailedAcquisitionShowsItsMessageAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<FtDeviceInfo> devices;
        // This is the status the fake returns when the single listed device's details are asked
        // for.
        FT_STATUS detailStatus;
        QString message;
    };
    // Three of the cases list exactly one device, and that is why detailCalls must end at 3 below.
    const Case cases[] = {
        {"no device", {}, FT_OK, kNoDevice},
        {"two devices", {Device("A1"), Device("B2")}, FT_OK, kSeveralDevices},
        {"flags word not 0", {Device("A1", 2)}, FT_OK, kAcquisitionError},
        {"details fail", {Device("A1")}, FT_DEVICE_NOT_FOUND, kAcquisitionError},
        {"no serial number", {Device("")}, FT_OK, kAcquisitionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake and the prompt record are reset for each case because the same dialog and
        // fixture serve every case.
        devices_.devices = c.devices;
        devices_.detailStatus = c.detailStatus;
        prompts_.asked.clear();
        // The ID starts non-empty, so an unchanged text and value show that the failed acquisition
        // wrote nothing.
        std::string id = "OLD123";
        bool addressing = false;
        const bool accepted = Execute(id, addressing, [&] {
            Acquire();
            EXPECT_EQ(dialog_.stID->text(), "OLD123");
            EXPECT_FALSE(dialog_.cbID->isChecked());
            EXPECT_TRUE(StruckOut(*dialog_.stID));
            dialog_.OKBtn->click();
        });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(prompts_.asked, QStringList{c.message});
        EXPECT_EQ(id, "OLD123");
        EXPECT_FALSE(addressing);
    }
    // Only with exactly one device are its details asked for.
    EXPECT_EQ(devices_.detailCalls, 3);
}

TEST_F(IdStringDialog, WithoutADeviceListAcquiringFindsNoDevice) {
    // A null device list must behave like an empty one and give the no-device message rather than
    // fail.
    TdlgPreferences dialog(prompts_, nullptr);
    std::string id;
    bool addressing = false;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(dialog.btnAcquire, Qt::LeftButton);
        dialog.CancelBtn->click();
    });
    // Cancel closes this dialog, so Execute returns false even though acquisition was tried.
    EXPECT_FALSE(dialog.Execute(id, addressing));
    EXPECT_EQ(prompts_.asked, QStringList{kNoDevice});
}

TEST_F(IdStringDialog, AcquiredIdIsCheckedAndCancelPutsBackTheOldValues) {
    devices_.devices = {Device("FT5X9KQ2")};
    std::string id = "OLD123";
    bool addressing = false;
    const bool accepted = Execute(id, addressing, [&] {
        EXPECT_TRUE(StruckOut(*dialog_.stID));
        Acquire();
        EXPECT_EQ(dialog_.stID->text(), "FT5X9KQ2");
        EXPECT_TRUE(dialog_.cbID->isChecked());
        EXPECT_TRUE(Plain(*dialog_.stID));
        dialog_.CancelBtn->click();
    });
    // Cancel restores both the caller's values and the dialog's own widgets, as the next two
    // checks show.
    EXPECT_FALSE(accepted);
    EXPECT_EQ(prompts_.asked,
              QStringList{"info|Term_QX_FENTIX_USB|USB_ID string [FT5X9KQ2] has been\ncorrectly "
                          "acquired thru the USB data-link."});
    EXPECT_EQ(id, "OLD123");
    EXPECT_FALSE(addressing);
    EXPECT_EQ(dialog_.stID->text(), "OLD123");
    EXPECT_FALSE(dialog_.cbID->isChecked());

    // The same acquisition confirmed with OK reaches the main window's values.
    EXPECT_TRUE(Execute(id, addressing, [&] {
        // The fake still lists the one device, so this acquisition succeeds as before.
        Acquire();
        dialog_.OKBtn->click();
    }));
    EXPECT_EQ(id, "FT5X9KQ2");
    EXPECT_TRUE(addressing);
}

TEST_F(IdStringDialog, TheCheckBoxNeedsAnIdStringAndSetsTheStyle) {
    // An empty ID string: checking the box clears it again at once.
    std::string id;
    bool addressing = false;
    Execute(id, addressing, [&] {
        // With no ID string the click checks the box, and the dialog unchecks it again at once.
        QTest::mouseClick(dialog_.cbID, Qt::LeftButton);
        EXPECT_FALSE(dialog_.cbID->isChecked());
        EXPECT_TRUE(StruckOut(*dialog_.stID));
        dialog_.OKBtn->click();
    });
    EXPECT_FALSE(addressing);

    // With an ID string the box switches the text between plain and struck out.
    id = "A1B2C3";
    Execute(id, addressing, [&] {
        EXPECT_TRUE(StruckOut(*dialog_.stID));
        QTest::mouseClick(dialog_.cbID, Qt::LeftButton);
        EXPECT_TRUE(dialog_.cbID->isChecked());
        EXPECT_TRUE(Plain(*dialog_.stID));
        QTest::mouseClick(dialog_.cbID, Qt::LeftButton);
        EXPECT_FALSE(dialog_.cbID->isChecked());
        EXPECT_TRUE(StruckOut(*dialog_.stID));
        // The third click leaves the box checked, so OK hands back addressing as true.
        QTest::mouseClick(dialog_.cbID, Qt::LeftButton);
        dialog_.OKBtn->click();
    });
    EXPECT_TRUE(addressing);
    EXPECT_EQ(id, "A1B2C3");

    // Opened with addressing on, the text shows plain from the start.
    Execute(id, addressing, [&] {
        EXPECT_TRUE(dialog_.cbID->isChecked());
        EXPECT_TRUE(Plain(*dialog_.stID));
        dialog_.CancelBtn->click();
    });
}

// A stored flag without an ID string (a hand-edited key) never survives OK.
TEST_F(IdStringDialog, OkWithAnEmptyIdStringLeavesAddressingOff) {
    std::string id;
    // The box opens checked because of the stored flag, but OK with an empty ID must still write
    // false.
    bool addressing = true;
    EXPECT_TRUE(Execute(id, addressing, [&] {
        EXPECT_TRUE(dialog_.cbID->isChecked());
        dialog_.OKBtn->click();
    }));
    EXPECT_FALSE(addressing);
    EXPECT_EQ(id, "");
}

}  // namespace
}  // namespace rcterm
