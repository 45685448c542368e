// The main window's picture, its size presets and the status bar that tells them.
#include <QAction>
#include <QPalette>

#include "app/connection_control.h"
#include "app/display_area.h"
#include "app/main_actions.h"
#include "app/mainform.h"
#include "app/status_panels.h"
#include "display/display_image.h"
#include "display/display_presets.h"
#include "link/baud_rates.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

constexpr int kProgressRow = 3;

QColor ToQColor(Rgb color) {
    return QColor(color.r, color.g, color.b);
}

}  // namespace

// Does nothing unless n is a 1-based preset number from 1 to kPresetCount, so a bad number leaves
// the window size as it is. The height is set before the width.
void TForm1::ApplyPresetSize(int n) {
    if (n >= 1 && n <= kPresetCount) {
        SetOuterHeight(settings_.presets[n - 1].height);
        SetOuterWidth(settings_.presets[n - 1].width);
    }
}

const QImage& TForm1::Picture() const {
    return displayImage_->Image();
}

QString TForm1::StatusText(int panel) const {
    return panels_->Text(panel);
}

QRect TForm1::DisplayRect() const {
    return displayArea_->DisplayRect();
}

bool TForm1::ClearDisplay() {
    return displayImage_->Canvas().ClearDisplay();
}

bool TForm1::DrawScreen(std::span<const std::uint8_t> screen) {
    return displayImage_->Canvas().DrawScreen(screen);
}

// The old message rows are cleared first, so a shorter message leaves no tail of the last one.
// FormPaint then shows the text at once rather than at the next poll.
void TForm1::ShowProgressText(const std::string& text) {
    DisplayCanvas& canvas = displayImage_->Canvas();
    canvas.ClearMessageRows();
    canvas.WriteText(0, kProgressRow, kTextMode, text);
    FormPaint();
}

// The area's window colour and the canvas paper get the same colour, so any background around the
// picture matches the image. The canvas is cleared in the new colours, and update() only schedules
// the paint.
void TForm1::SetDisplayOnline(bool online) {
    const Rgb paper = online ? OnlineColor : OfflineColor;
    QPalette colours = displayArea_->palette();
    colours.setColor(QPalette::Window, ToQColor(paper));
    displayArea_->setPalette(colours);
    DisplayCanvas& canvas = displayImage_->Canvas();
    canvas.SetPaperColor(paper);
    canvas.SetInkColor(InkColor);
    canvas.ClearDisplay();
    displayArea_->update();
}

Rgb TForm1::PaperColor() const {
    return displayImage_->Canvas().PaperColor();
}

// A hidden area gets no paint events, so in that case the status bar and the preset size are
// brought up to date here directly.
void TForm1::FormPaint() {
    if (displayArea_->isVisible()) {
        displayArea_->repaint();
    } else {
        RefreshStatusBar();
        RecordPresetSize();
    }
}

// Each size panel shows the display rectangle's size plus one: a rectangle 639 wide reads "W:
// 640". Panel 0 shows the link state, 1 the preset, 2 and 3 the size, and 4 to 6 the connection;
// COM number 0 means no port.
void TForm1::RefreshStatusBar() {
    const QRect rect = displayArea_->DisplayRect();
    const int w = rect.width() + 1;
    const int h = rect.height() + 1;
    panels_->SetText(1, QString::asprintf("F%1d", settings_.presetItem));
    panels_->SetText(2, QString::asprintf("W: %4d", w));
    panels_->SetText(3, QString::asprintf("H: %4d", h));
    if (description_.hasComPort) {
        if (settings_.comNumber != 0) {
            panels_->SetText(4, QString::asprintf("Port: COM%d", settings_.comNumber));
            panels_->SetText(
                5, QString::asprintf("Baud Rate: %d", BaudRateOfIndex(settings_.baudIndex)));
            panels_->SetText(6, "8, 1, N");
        } else {
            panels_->SetText(4, "Port: NONE");
            panels_->SetText(5, QString());
        }
    } else if (settings_.FTDI_ID_StringEnable) {
        panels_->SetText(
            4, QString("USB_ID: [%1]").arg(QString::fromStdString(settings_.FTDI_ID_String)));
    } else {
        panels_->SetText(4, "USB_ID: Not enabled");
    }
    displayArea_->setToolTip(QString::asprintf("W: %4d; H: %4d", w, h));
    MainActions& a = *actions_;
    // Save is enabled only while online with Freeze checked. Offline, Save is left as it was.
    if (connection_->Online() && a.actFreeze->isChecked()) {
        panels_->SetText(0, "STILL IMAGE");
        a.actSave->setEnabled(true);
    } else if (connection_->Online()) {
        panels_->SetText(0, "ON-LINE");
        a.actSave->setEnabled(false);
    } else {
        panels_->SetText(0, "OFF-LINE");
    }
}

// The current preset follows the window: its slot takes the outer size at each call. With no valid
// preset selected (outside 1..kPresetCount), nothing is recorded.
void TForm1::RecordPresetSize() {
    const int preset = settings_.presetItem;
    if (preset < 1 || preset > kPresetCount) {
        return;
    }
    const QSize outer = OuterSize();
    settings_.presets[preset - 1] = PresetSize{outer.height(), outer.width()};
}

// All preset actions are unchecked first, so exactly one stays checked. A bad n changes neither
// the checks nor presetItem.
void TForm1::SelectPreset(int n) {
    if (n < 1 || n > kPresetCount) {
        return;
    }
    for (QAction* preset : actions_->actPreset) {
        preset->setChecked(false);
    }
    actions_->actPreset[n - 1]->setChecked(true);
    settings_.presetItem = n;
    // A preset of the same size as the last one resizes nothing, and polls paint only new
    // screens: the status bar shows the preset at this paint.
    displayArea_->update();
}

void TForm1::actPresetExecute(int n) {
    ApplyPresetSize(n);
    SelectPreset(n);
}

// n must lie in 1..kPresetCount, since it indexes the factory table unchecked. The stored preset
// takes the factory size only when RecordPresetSize later runs with n current.
void TForm1::actDefPresetExecute(int n) {
    const PresetSize factory = FactoryPresets()[n - 1];
    SetOuterHeight(factory.height);
    SetOuterWidth(factory.width);
}

}  // namespace rcterm
