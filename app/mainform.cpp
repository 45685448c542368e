#include "app/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <algorithm>

#include "app/connection_control.h"
#include "app/display_area.h"
#include "app/firmware_update.h"
#include "app/key_commands.h"
#include "app/keyboard_help_rows.h"
#include "app/keypad_placement.h"
#include "app/link_health_view.h"
#include "app/main_actions.h"
#include "app/main_keyboard.h"
#include "app/main_menu_bar.h"
#include "app/pending_close.h"
#include "app/screen_fit.h"
#include "app/status_panels.h"
#include "app/still_image.h"
#include "app/window_outer_size.h"
#include "dialogs/dlg_com_port.h"
#include "dialogs/dlg_preferences.h"
#include "dialogs/event_log_window.h"
#include "dialogs/help_dlg.h"
#include "dialogs/prompts.h"
#include "dialogs/wait_form.h"
#include "display/display_image.h"
#include "display/display_presets.h"
#include "eventlog/event_entries.h"
#include "eventlog/event_log.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"
#include "platform/system_event_log.h"
#include "platform/system_port_folder.h"
#include "program/program_description.h"
#include "program/version.h"
#include "settings/load_settings.h"
#include "settings/option_settings.h"
#include "settings/qsettings_store.h"
#include "settings/save_settings.h"
#include "threads/qt_window_thread.h"

namespace rcterm {

namespace {

constexpr int kStatusBarHeight = 19;
constexpr int kDialogOffsetX = 8;
constexpr int kDialogOffsetY = 50;

}  // namespace

TForm1::TForm1(const ProgramDescription& description, Prompts& prompts,
               QtWindowThread& windowThread, D2xx* usbDevices, QWidget* parent)
    : QMainWindow(parent),
      description_(description),
      prompts_(prompts),
      eventLog_(MakeSystemEventLog(description.programName)),
      displayImage_(std::make_unique<DisplayImage>()) {
    eventLog_->Add(description.programName + " " + kProgramVersion + " started");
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
    stillImage_ = std::make_unique<StillImage>(description, prompts, *displayImage_,
                                               [this] { return DisplayRect().size(); });
    CreateStatusBar();

    actions_ = new MainActions(description, this);
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName("PopupMenu1");
    // The menu stays in the window, where the presets' outer sizes count it, also on desktops
    // with a menu bar of their own (asking for that one would also start a D-Bus thread).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    auto* menuBar = new MainMenuBar(this);
    setMenuBar(menuBar);
    actions_->BuildMenus(menuBar, popupMenu_);
    WireActions();

    CreateWindows(usbDevices);
    connection_ = new ConnectionControl(*this, description, prompts, windowThread.Dispatcher(),
                                        *waitForm_, *eventLog_, this, usbDevices);
    firmwareUpdate_ = std::make_unique<FirmwareUpdate>(*this, *connection_, description, prompts,
                                                       windowThread.Dispatcher(), *eventLog_);
    connect(actions_->actLoadUpdate, &QAction::triggered, this,
            [this] { firmwareUpdate_->actLoadUpdateExecute(); });
    pendingClose_ = new PendingClose(
        *this, [this] { return firmwareUpdate_->Running(); }, this);

    QSettingsStore store(description);
    LoadSettings(store, description, settings_);
    LoadOptionSettings(store, settings_);
    outerSize_ = new WindowOuterSize(*this, QSize(kMinimumWindowWidth, kMinimumWindowHeight));
    ApplyLoadedSettings();
    CreateKeypads();
    new LinkHealthView(description, *actions_, *panels_->Panel(panels_->Count() - 1), *connection_,
                       settings_, this);
    // The window itself gets every key that is no shortcut: none of its parts takes the focus.
    for (QWidget* part : findChildren<QWidget*>()) {
        if (part->window() == this) {
            part->setFocusPolicy(Qt::NoFocus);
        }
    }

    SetDisplayOnline(false);
    DisableKeyActions();
}

TForm1::~TForm1() {
    firmwareUpdate_->WaitForEnd();
    connection_->Shutdown();
    // The log goes before the child windows: its window lets go of it first.
    delete eventLogWindow_;
}

void TForm1::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(true);
    // Not in the bar's layout: the row takes the bar's whole height itself.
    panels_ = new StatusPanels(description_.statusPanels, bar);
}

// The other windows, each created once, in the order the program has always made them: the
// ID-string dialog comes before the basic keypad, the COM port dialog after it.
void TForm1::CreateWindows(D2xx* usbDevices) {
    const KeyActionList& keys = actions_->keyActions;
    keyForm_ = new TKeyForm(description_, keys, this);
    waitForm_ = new TWaitForm(description_, this);
    helpDlg_ = new THelpDlg(description_, this);
    keyboardHelp_ = new TKeyboardHelp(this);
    switch (description_.connectionDialog) {
        case ConnectionDialog::UsbIdString:
            dlgPreferences_ = new TdlgPreferences(prompts_, usbDevices, this);
            jKeypad_ = new TJKeypad(description_, keys, this);
            break;
        case ConnectionDialog::ComPort:
            jKeypad_ = new TJKeypad(description_, keys, this);
            portFolder_ = MakeSystemPortFolder();
            dlgCom_ = new TdlgCom(prompts_, *portFolder_, this);
            break;
    }
    eventLogWindow_ = new EventLogWindow(*eventLog_, this);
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
    connect(a.actCopyImage, &QAction::triggered, this,
            [this] { stillImage_->actCopyImageExecute(); });
    connect(a.About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(a.Keyboard1, &QAction::triggered, this, &TForm1::Keyboard1Click);
    connect(a.EventLog1, &QAction::triggered, this, &TForm1::ShowEventLog);
    for (int i = 0; i < kPresetCount; ++i) {
        connect(a.actPreset[i], &QAction::triggered, this, [this, i] { actPresetExecute(i + 1); });
        connect(a.actDefPreset[i], &QAction::triggered, this,
                [this, i] { actDefPresetExecute(i + 1); });
    }
}

void TForm1::ApplyLoadedSettings() {
    // A damaged or hand-edited key may hold any place and size: the window gets a size the
    // screen holds, at a place where it can be reached.
    const QList<QRect> screens = AvailableScreenAreas();
    const QPoint stored(settings_.mainLeft, settings_.mainTop);
    const PresetSize preset =
        settings_.presets[std::clamp(settings_.presetItem, 1, kPresetCount) - 1];
    const QSize outer = FitOuterSize(QSize(preset.width, preset.height),
                                     QSize(kMinimumWindowWidth, kMinimumWindowHeight),
                                     NearestArea(stored, screens));
    move(PlaceOnScreens(stored, outer, screens));
    ApplyPresetSize(settings_.presetItem);
    SelectPreset(settings_.presetItem);
}

// The keypad windows open where they were left, the chosen one shown; the basic keypad has a
// place of its own only where the settings keep one for it.
void TForm1::CreateKeypads() {
    MainActions& a = *actions_;
    a.actKeypad->setChecked(settings_.actKeypad);
    a.actJKeypad->setChecked(settings_.actJKeypad);
    const QList<QRect> screens = AvailableScreenAreas();
    const QPoint full = PlaceOnScreens(QPoint(settings_.keypadLeft, settings_.keypadTop),
                                       keyForm_->frameGeometry().size(), screens);
    keyForm_->Place(full.y(), full.x(), a.actKeypad->isChecked());
    // Without a COM port both keypads share the full keypad's place.
    const QPoint basicStored = description_.hasComPort
                                   ? QPoint(settings_.jkeypadLeft, settings_.jkeypadTop)
                                   : QPoint(settings_.keypadLeft, settings_.keypadTop);
    const QPoint basic = PlaceOnScreens(basicStored, jKeypad_->frameGeometry().size(), screens);
    jKeypad_->Place(basic.y(), basic.x(), a.actJKeypad->isChecked());
    // The full keypad's modifier buttons make the combination codes of the key actions.
    keyCommands_ = new KeyCommands(description_, a, *connection_, prompts_, this);
    keyCommands_->SetModifierKeys(keyForm_);
    AddLampDisplay([this](std::uint8_t bits) { keyForm_->SetLamps(bits); });
    AddLampDisplay([this](std::uint8_t bits) { jKeypad_->SetLamps(bits); });

    placement_ =
        std::make_unique<KeypadPlacement>(description_, a, *this, *keyForm_, *jKeypad_, *waitForm_);
    keyboard_ = std::make_unique<MainKeyboard>(a, *connection_, *placement_, *keyForm_, *jKeypad_);
    KeypadPlacement& place = *placement_;
    connect(a.actHome, &QAction::triggered, this, [&place] { place.actHomeExecute(); });
    connect(a.actPark, &QAction::triggered, this, [&place] { place.actParkExecute(); });
    connect(a.actKeypad, &QAction::triggered, this, [&place] { place.actKeypadExecute(); });
    connect(a.actJKeypad, &QAction::triggered, this, [&place] { place.actJKeypadExecute(); });
    connect(keyForm_, &TKeyForm::closeBoxPressed, this, [&place] { place.KeyFormCloseBox(); });
    connect(jKeypad_, &TJKeypad::closeBoxPressed, this, [&place] { place.JKeypadCloseBox(); });
}

void TForm1::actFreezeExecute() {
    connection_->SetPollerPaused(actions_->actFreeze->isChecked());
    FormPaint();
}

void TForm1::actSaveExecute() {
    stillImage_->actSaveExecute();
}

void TForm1::actConfigureConnectionExecute() {
    if (dlgPreferences_ != nullptr) {
        dlgPreferences_->Execute(settings_.FTDI_ID_String, settings_.FTDI_ID_StringEnable);
    } else if (dlgCom_ != nullptr) {
        dlgCom_->move(x() + kDialogOffsetX, y() + kDialogOffsetY);
        dlgCom_->Execute(settings_.comNumber, settings_.baudIndex);
    }
    FormPaint();
}

void TForm1::About1Click() {
    helpDlg_->exec();
}

void TForm1::ShowEventLog() {
    eventLogWindow_->show();
    eventLogWindow_->raise();
    eventLogWindow_->activateWindow();
}

void TForm1::Keyboard1Click() {
    keyboardHelp_->ShowSections(KeyboardHelpSections(*actions_, *menuBar(), *keyForm_, *jKeypad_));
}

void TForm1::CollectWindowPlacement() {
    const QSize outer = OuterSize();
    settings_.mainTop = y();
    settings_.mainLeft = x();
    settings_.mainHeight = outer.height();
    settings_.mainWidth = outer.width();
    settings_.keypadTop = keyForm_->y();
    settings_.keypadLeft = keyForm_->x();
    settings_.jkeypadTop = jKeypad_->y();
    settings_.jkeypadLeft = jKeypad_->x();
    settings_.actKeypad = actions_->actKeypad->isChecked();
    settings_.actJKeypad = actions_->actJKeypad->isChecked();
}

QSize TForm1::OuterSize() const {
    return outerSize_->Size();
}

void TForm1::SetOuterHeight(int height) {
    outerSize_->SetSize(QSize(OuterSize().width(), height));
}

void TForm1::SetOuterWidth(int width) {
    outerSize_->SetSize(QSize(width, OuterSize().height()));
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

void TForm1::CloseOnRequest() {
    // Nothing new may start meanwhile: no connection, no link error box, no COM port dialog.
    connection_->BeginShutdown();
    pendingClose_->Request();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Breaking off a transfer can leave the amplifier without firmware: the update ends first.
    if (firmwareUpdate_->Running()) {
        if (pendingClose_->Requested()) {
            event->ignore();  // closed by the pending request once the update has ended
            return;
        }
        firmwareUpdate_->ShowStillRunning();
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        // Nothing may draw into the picture once the window is going: stop the workers first.
        connection_->Shutdown();
        waitForm_->hide();
        eventLogWindow_->hide();
        CollectWindowPlacement();
        QSettingsStore store(description_);
        SaveSettings(store, description_, settings_,
                     KeypadWindowsShown{keyForm_->isVisible(), jKeypad_->isVisible()});
        SaveOptionSettings(store, settings_);
        if (const std::optional<QString> error = store.Sync()) {
            eventLog_->Add(SettingsNotSavedEntry(error->toStdString()));
            prompts_.ShowError(QString::fromStdString(description_.messageCaption), *error);
        }
        eventLog_->Add(description_.programName + " closed");
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    update();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    keyboard_->FormKeyDown(event->key(), modifiers);
    // With Alt a key types no character, and with Ctrl only control characters, none of them
    // a key of the amplifier.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const QChar typed : event->text()) {
            keyboard_->FormKeyPress(typed, event->isAutoRepeat());
        }
    }
    event->accept();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat repeats the key-down only; the key-up comes once, when the key is let go.
    if (!event->isAutoRepeat()) {
        keyboard_->FormKeyUp(event->key(), event->modifiers());
    }
    event->accept();
}

}  // namespace rcterm
