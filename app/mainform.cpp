#include "app/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>

#include "app/baud_rates.h"
#include "app/connection_control.h"
#include "app/display_area.h"
#include "app/load_settings.h"
#include "app/main_actions.h"
#include "app/program_description.h"
#include "app/prompts.h"
#include "app/qsettings_store.h"
#include "app/qt_window_thread.h"
#include "app/save_settings.h"
#include "dialogs/dlg_com_port.h"
#include "display/display_image.h"
#include "display/display_presets.h"
#include "link/wait_form.h"

namespace rcterm {

namespace {

constexpr int kStatusBarHeight = 19;
constexpr int kDialogOffsetX = 8;
constexpr int kDialogOffsetY = 50;
constexpr int kProgressRow = 3;

QColor ToQColor(Rgb color) {
    return QColor(color.r, color.g, color.b);
}

}  // namespace

TForm1::TForm1(const ProgramDescription& description, Prompts& prompts,
               QtWindowThread& windowThread, QWidget* parent)
    : QMainWindow(parent),
      description_(description),
      prompts_(prompts),
      displayImage_(std::make_unique<DisplayImage>()) {
    setObjectName("Form1");
    setWindowTitle(QString::fromStdString(description.windowCaption));
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    font.setBold(description.boldFont);
    setFont(font);

    displayArea_ = new DisplayArea(displayImage_->Image(), this);
    displayArea_->SetBeforePaint([this] {
        RefreshStatusBar();
        RecordPresetSize();
    });
    setCentralWidget(displayArea_);
    CreateStatusBar();

    actions_ = new MainActions(description, this);
    popupMenu_ = new QMenu(this);
    actions_->BuildMenus(menuBar(), popupMenu_);
    WireActions();

    waitForm_ = new TWaitForm(description, this);
    dlgCom_ = new TdlgCom(prompts, this);
    connection_ =
        new ConnectionControl(*this, description, prompts, windowThread.Dispatcher(), *waitForm_);

    QSettingsStore store(description);
    LoadSettings(store, description, settings_);
    ApplyLoadedSettings();
    setMinimumSize(kMinimumWindowWidth, kMinimumWindowHeight);

    SetDisplayOnline(false);
    DisableKeyActions();
}

TForm1::~TForm1() {
    connection_->Shutdown();
}

void TForm1::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(true);
    for (const StatusPanel& panel : description_.statusPanels) {
        auto* label = new QLabel(bar);
        label->setFixedWidth(panel.width);
        label->setAlignment((panel.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label);
        panels_.push_back(label);
    }
}

void TForm1::WireActions() {
    MainActions& a = *actions_;
    connect(a.actOpen, &QAction::triggered, this, [this] { connection_->actOpenExecute(); });
    connect(a.actClose, &QAction::triggered, this, [this] { connection_->actCloseExecute(); });
    connect(a.actConfigureConnection, &QAction::triggered, this,
            &TForm1::actConfigureConnectionExecute);
    connect(a.actExit, &QAction::triggered, this, &QWidget::close);
    connect(a.actFreeze, &QAction::triggered, this, &TForm1::actFreezeExecute);
    connect(a.actSave, &QAction::triggered, this, &TForm1::actSaveExecute);
    for (int i = 0; i < kPresetCount; ++i) {
        connect(a.actPreset[i], &QAction::triggered, this, [this, i] { actPresetExecute(i + 1); });
        connect(a.actDefPreset[i], &QAction::triggered, this,
                [this, i] { actDefPresetExecute(i + 1); });
    }
}

void TForm1::ApplyLoadedSettings() {
    move(settings_.mainLeft, settings_.mainTop);
    ApplyPresetSize(settings_.presetItem);
    SelectPreset(settings_.presetItem);
}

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
    return panel >= 0 && panel < static_cast<int>(panels_.size()) ? panels_[panel]->text()
                                                                  : QString();
}

QRect TForm1::DisplayRect() const {
    return displayArea_->DisplayRect();
}

void TForm1::ClearDisplay() {
    displayImage_->Canvas().ClearDisplay();
}

void TForm1::DrawScreen(std::span<const std::uint8_t> screen) {
    displayImage_->Canvas().DrawScreen(screen);
}

void TForm1::ShowProgressText(const std::string& text) {
    DisplayCanvas& canvas = displayImage_->Canvas();
    canvas.ClearMessageRows();
    canvas.WriteText(0, kProgressRow, kTextMode, text);
    FormPaint();
}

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

void TForm1::FormPaint() {
    if (displayArea_->isVisible()) {
        displayArea_->repaint();
    } else {
        RefreshStatusBar();
        RecordPresetSize();
    }
}

void TForm1::RefreshStatusBar() {
    const QRect rect = displayArea_->DisplayRect();
    const int w = rect.width() + 1;
    const int h = rect.height() + 1;
    panels_[1]->setText(QString::asprintf("F%1d", settings_.presetItem));
    panels_[2]->setText(QString::asprintf("W: %4d", w));
    panels_[3]->setText(QString::asprintf("H: %4d", h));
    if (description_.hasComPort) {
        if (settings_.comNumber != 0) {
            panels_[4]->setText(QString::asprintf("Port: COM%d", settings_.comNumber));
            panels_[5]->setText(
                QString::asprintf("Baud Rate: %d", BaudRateOfIndex(settings_.baudIndex)));
            panels_[6]->setText("8, 1, N");
        } else {
            panels_[4]->setText("Port: NONE");
            panels_[5]->setText(QString());
        }
    } else if (settings_.FTDI_ID_StringEnable) {
        panels_[4]->setText(
            QString("USB_ID: [%1]").arg(QString::fromStdString(settings_.FTDI_ID_String)));
    } else {
        panels_[4]->setText("USB_ID: Not enabled");
    }
    displayArea_->setToolTip(QString::asprintf("W: %4d; H: %4d", w, h));
    MainActions& a = *actions_;
    if (connection_->Online() && a.actFreeze->isChecked()) {
        panels_[0]->setText("STILL IMAGE");
        a.actSave->setEnabled(true);
    } else if (connection_->Online()) {
        panels_[0]->setText("ON-LINE");
        a.actSave->setEnabled(false);
    } else {
        panels_[0]->setText("OFF-LINE");
    }
}

void TForm1::RecordPresetSize() {
    const int preset = settings_.presetItem;
    if (preset < 1 || preset > kPresetCount) {
        return;
    }
    const QSize outer = OuterSize();
    settings_.presets[preset - 1] = PresetSize{outer.height(), outer.width()};
}

void TForm1::SelectPreset(int n) {
    if (n < 1 || n > kPresetCount) {
        return;
    }
    for (QAction* preset : actions_->actPreset) {
        preset->setChecked(false);
    }
    actions_->actPreset[n - 1]->setChecked(true);
    settings_.presetItem = n;
}

void TForm1::actPresetExecute(int n) {
    ApplyPresetSize(n);
    SelectPreset(n);
}

void TForm1::actDefPresetExecute(int n) {
    const PresetSize factory = FactoryPresets()[n - 1];
    SetOuterHeight(factory.height);
    SetOuterWidth(factory.width);
}

void TForm1::actFreezeExecute() {
    connection_->SetPollerPaused(actions_->actFreeze->isChecked());
    FormPaint();
}

void TForm1::actSaveExecute() {
    const std::optional<QString> path =
        prompts_.ChooseSaveFile("Save STILL IMAGE as", "Bitmap file (.bmp)|*.bmp", "bmp");
    if (!path) {
        return;
    }
    QString error;
    if (!displayImage_->SaveStillImage(*path, &error)) {
        prompts_.ShowError(QString::fromStdString(description_.messageCaption), error);
    }
}

void TForm1::actConfigureConnectionExecute() {
    if (!description_.hasComPort) {
        return;
    }
    dlgCom_->move(x() + kDialogOffsetX, y() + kDialogOffsetY);
    dlgCom_->Execute(settings_.comNumber, settings_.baudIndex);
    FormPaint();
}

void TForm1::CollectWindowPlacement() {
    const QSize outer = OuterSize();
    settings_.mainTop = y();
    settings_.mainLeft = x();
    settings_.mainHeight = outer.height();
    settings_.mainWidth = outer.width();
}

QSize TForm1::FrameExtra() const {
    return frameGeometry().size() - geometry().size();
}

QSize TForm1::OuterSize() const {
    return size() + FrameExtra();
}

void TForm1::SetOuterHeight(int height) {
    resize(width(), std::max(height - FrameExtra().height(), minimumHeight()));
}

void TForm1::SetOuterWidth(int width) {
    resize(std::max(width - FrameExtra().width(), minimumWidth()), height());
}

void TForm1::EnableKeyActions() {
    for (QAction* action : actions_->keyActions) {
        action->setEnabled(true);
    }
}

void TForm1::DisableKeyActions() {
    for (QAction* action : actions_->keyActions) {
        action->setEnabled(false);
    }
}

void TForm1::SetLamps(std::uint8_t bits) {
    for (const auto& setLamps : lampDisplays_) {
        setLamps(bits);
    }
}

void TForm1::AddLampDisplay(std::function<void(std::uint8_t)> setLamps) {
    lampDisplays_.push_back(std::move(setLamps));
}

void TForm1::RequestConnectNow() {
    QMetaObject::invokeMethod(
        this, [this] { connection_->actOpenExecute(); }, Qt::QueuedConnection);
}

void TForm1::BringToFront() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        // Nothing may draw into the picture once the window is going: stop the workers first.
        connection_->Shutdown();
        waitForm_->hide();
        CollectWindowPlacement();
        QSettingsStore store(description_);
        // Until the keypad windows exist, their check marks say which ones are shown.
        SaveSettings(store, description_, settings_,
                     KeypadWindowsShown{settings_.actKeypad, settings_.actJKeypad});
        if (const std::optional<QString> error = store.Sync()) {
            prompts_.ShowError(QString::fromStdString(description_.messageCaption), *error);
        }
    }
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // Only a shown window knows its frame: now the outer sizes can be met exactly.
        const QSize frame = FrameExtra();
        setMinimumSize(kMinimumWindowWidth - frame.width(), kMinimumWindowHeight - frame.height());
        ApplyPresetSize(settings_.presetItem);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    update();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
}

}  // namespace rcterm
