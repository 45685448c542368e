/*
 * Builds the ID-string dialog at fixed pixel positions. Execute hands it the main window's ID
 * string and ID-addressing flag, restores both on Cancel, and on OK turns addressing off whenever
 * no ID string is shown. btnAcquireClick asks the device list for the device count and reads
 * device 0's details only when the count is exactly one. cbIDClick keeps the check box off while
 * the label is empty and restyles the label. It stays idle until showEvent sets activated_, and
 * hideEvent clears it, so the filling Execute does before exec() is not checked there.
 */
#include "dialogs/dlg_preferences.h"

#include <QHideEvent>
#include <QShowEvent>
#include <algorithm>
#include <cstdint>

#include "dialogs/readout_style.h"
#include "dialogs/screen_centre.h"
#include "usb/d2xx.h"

namespace rcterm {

namespace {

const QString kCaption = QStringLiteral("Term_QX_FENTIX_USB");

const QString kNoDevice = QStringLiteral(
    "There is no USB device linked to the system.\n"
    "Please connect an ZELTRA linear amplifier\n"
    "and try pressing \"Acquire ID string\" again.");
const QString kSeveralDevices = QStringLiteral(
    "There is more than 1 USB device linked to the system.\n"
    "Please disconnect all but the ZELTRA linear amplifier\n"
    "and try pressing \"Acquire ID string\" again.");
const QString kAcquisitionError = QStringLiteral(
    "Data acquisition error thru the USB data-link.\n"
    "Try pressing \"Acquire ID string\" again.");
const QString kAcquired = QStringLiteral(
    "USB_ID string [%1] has been\n"
    "correctly acquired thru the USB data-link.");

// The edge of the bevel: the check box may grow up to it where the form font runs wide.
constexpr int kBevelRight = 17 + 297;
// Left edge of the check box, which leaves it at most 314 - 176 = 138 pixels up to the bevel's
// edge.
constexpr int kCheckBoxLeft = 176;

// A fixed-pitch face for the ID string at 13 pixels; the TypeWriter hint lets Qt match another
// monospace font where Courier is missing.
QFont IdFont() {
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    return font;
}

}  // namespace

TdlgPreferences::TdlgPreferences(Prompts& prompts, D2xx* devices, QWidget* parent)
    : QDialog(parent),
      Bevel1(new QFrame(this)),
      StaticText1(new QLabel(QStringLiteral("FTDI device ID string"), this)),
      stID(new QLabel(this)),
      cbID(new QCheckBox(QStringLiteral("&Enable ID Addressing"), this)),
      btnAcquire(new QPushButton(QStringLiteral("&Acquire ID string"), this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this)),
      prompts_(prompts),
      devices_(devices) {
    setObjectName(QStringLiteral("dlgPreferences"));
    setWindowTitle(QStringLiteral("Term_QX_FENTIX_USB: Set connection"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogFont());
    setFixedSize(329, 158);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Spans x 17 to 314, the kBevelRight that the check box's width is held to.
    Bevel1->setGeometry(17, 8, 297, 105);

    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->move(36, 15);
    StaticText1->adjustSize();

    stID->setObjectName(QStringLiteral("stID"));
    stID->setTextFormat(Qt::PlainText);
    stID->setAlignment(Qt::AlignCenter);
    stID->setFrameStyle(QFrame::Box | QFrame::Plain);
    stID->setLineWidth(1);
    stID->setFont(IdFont());
    stID->setAutoFillBackground(true);
    // White background with black text, whatever the style's palette; autoFillBackground above
    // makes the label paint the Window colour.
    QPalette white = stID->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    stID->setPalette(white);
    stID->setGeometry(28, 35, 129, 17);

    cbID->setObjectName(QStringLiteral("cbID"));
    // The check box takes its hinted width within 128..138: a hint of 150 gives 138, and a hint of
    // 100 gives 128.
    cbID->setGeometry(kCheckBoxLeft, 35,
                      std::clamp(cbID->sizeHint().width(), 128, kBevelRight - kCheckBoxLeft), 17);
    // Set by a click or by the acquisition alike, as the check box's click handler runs for both.
    connect(cbID, &QCheckBox::toggled, this, &TdlgPreferences::cbIDClick);

    btnAcquire->setObjectName(QStringLiteral("btnAcquire"));
    btnAcquire->setGeometry(28, 73, 129, 25);
    connect(btnAcquire, &QPushButton::clicked, this, &TdlgPreferences::btnAcquireClick);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(79, 124, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(167, 124, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Focus runs OK, Cancel, the check box, then Acquire.
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, cbID);
    setTabOrder(cbID, btnAcquire);
}

bool TdlgPreferences::Execute(std::string& idString, bool& idAddressing) {
    // Kept so that Cancel can put them back, since Acquire and the check box may change the
    // widgets while the dialog runs.
    const bool rememberedCheck = idAddressing;
    const QString rememberedId = QString::fromStdString(idString);
    // Set before exec(), while activated_ is false, so cbIDClick does not uncheck the box for an
    // empty ID; the style follows in showEvent.
    cbID->setChecked(rememberedCheck);
    stID->setText(rememberedId);
    if (exec() != QDialog::Accepted) {
        // This runs after the dialog has hidden, so cbIDClick stays idle and the label's style is
        // set anew at the next showing.
        cbID->setChecked(rememberedCheck);
        stID->setText(rememberedId);
        return false;
    }
    // An empty ID string cannot be addressed, so OK leaves addressing off, for example when the
    // remembered check came with an empty remembered ID.
    if (stID->text().isEmpty()) {
        cbID->setChecked(false);
    }
    idAddressing = cbID->isChecked();
    idString = stID->text().toStdString();
    return true;
}

void TdlgPreferences::btnAcquireClick() {
    // With no device list the count stays 0, and the user sees the no-device message.
    std::uint32_t count = 0;
    if (devices_ != nullptr) {
        devices_->FT_CreateDeviceInfoList(&count);
    }
    if (count == 0) {
        prompts_.ShowError(kCaption, kNoDevice);
        return;
    }
    // With several devices index 0 below would not say which one, so nothing is read.
    if (count > 1) {
        prompts_.ShowError(kCaption, kSeveralDevices);
        return;
    }
    FtDeviceInfo info;
    // A device without a serial number cannot be addressed by it: taking an empty ID string
    // and calling it acquired would mislead.
    if (devices_->FT_GetDeviceInfoDetail(0, &info) != FT_OK || info.flags != 0 ||
        info.serialNumber.empty()) {
        prompts_.ShowError(kCaption, kAcquisitionError);
        return;
    }
    const QString serial = QString::fromStdString(info.serialNumber);
    // Checking the box runs cbIDClick through toggled; it now finds a non-empty ID and shows the
    // label plain.
    stID->setText(serial);
    cbID->setChecked(true);
    prompts_.ShowInformation(kCaption, kAcquired.arg(serial));
}

void TdlgPreferences::cbIDClick() {
    if (!activated_) {
        return;
    }
    // Only a checked box with an empty ID is undone; unchecking with an empty ID goes on to the
    // restyle.
    if (stID->text().isEmpty() && cbID->isChecked()) {
        cbID->setChecked(false);  // runs this handler once more, unchecked
        return;
    }
    ShowIdStyle();
}

// Centred on the screen just before the base class shows it, at every showing.
void TdlgPreferences::setVisible(bool visible) {
    if (visible) {
        MoveToScreenCentre(*this);
    }
    QDialog::setVisible(visible);
}

void TdlgPreferences::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimised, not from
    // exec(); they leave the style and activated_ as they were.
    if (event->spontaneous()) {
        return;
    }
    ShowIdStyle();
    activated_ = true;
}

void TdlgPreferences::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Only the dialog's own closing ends activation; a spontaneous hide, such as minimising, keeps
    // the handler working.
    if (!event->spontaneous()) {
        activated_ = false;
    }
}

// Plain while ID addressing is on; italic and struck out while the ID string goes unused.
void TdlgPreferences::ShowIdStyle() {
    // Starts from the label's current font, the IdFont, so that only italic and strike-out change.
    QFont font = stID->font();
    const bool unused = !cbID->isChecked();
    font.setItalic(unused);
    font.setStrikeOut(unused);
    stID->setFont(font);
}

}  // namespace rcterm
