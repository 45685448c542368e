#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/connection_window.h"
#include "display/display_colors.h"
#include "settings/settings_values.h"

class QMenu;

namespace rcterm {

class ConnectionControl;
class D2xx;
class DisplayArea;
class DisplayImage;
class EventLog;
class EventLogWindow;
class FirmwareUpdate;
class KeyCommands;
class KeypadPlacement;
class MainActions;
class MainKeyboard;
class PendingClose;
class PortFolder;
class Prompts;
class QtWindowThread;
class StatusPanels;
class StillImage;
class THelpDlg;
class TKeyboardHelp;
class TJKeypad;
class TKeyForm;
class TWaitForm;
class TdlgCom;
class TdlgPreferences;
class WindowOuterSize;
struct ProgramDescription;

// The main window: the mirror of the amplifier's display, its status bar, menus and actions.
// It owns the parts and wires them; each part does its own job.
class TForm1 final : public QMainWindow, public ConnectionWindow {
    Q_OBJECT

  public:
    // FormCreate: loads the settings, sizes the window by the current preset, creates the
    // display image and the other windows. usbDevices lists the FTDI devices for the USB
    // ID-string dialog; null where there is no device list.
    TForm1(const ProgramDescription& description, Prompts& prompts, QtWindowThread& windowThread,
           D2xx* usbDevices = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    const ProgramDescription& Description() const { return description_; }
    MainActions& Actions() { return *actions_; }
    ConnectionControl& Connection() { return *connection_; }
    FirmwareUpdate& FwUpdate() { return *firmwareUpdate_; }
    SettingsValues& Settings() { return settings_; }
    TWaitForm& WaitForm() { return *waitForm_; }
    TKeyForm& KeyForm() { return *keyForm_; }
    TJKeypad& JKeypad() { return *jKeypad_; }
    THelpDlg& HelpDlg() { return *helpDlg_; }
    // The connection dialog of the program: the COM port dialog in a program with a COM port,
    // the ID-string dialog in the USB program; the other one does not exist.
    TdlgCom& ComDialog() { return *dlgCom_; }
    TdlgPreferences& PreferencesDialog() { return *dlgPreferences_; }
    // What happened, for the event log's file and window; any part may add to it.
    EventLog& Log() { return *eventLog_; }
    EventLogWindow& EventLogForm() { return *eventLogWindow_; }
    const QImage& Picture() const;
    QString StatusText(int panel) const;
    QRect DisplayRect() const;

    // The display image; false when it showed that already, so that there is nothing to paint.
    bool ClearDisplay();
    bool DrawScreen(std::span<const std::uint8_t> screen);
    void ShowProgressText(const std::string& text) override;
    void SetDisplayOnline(bool online);
    Rgb PaperColor() const;

    // Status bar, hint and picture, then the size recording of the current preset.
    void FormPaint();
    void SelectPreset(int n);
    void actPresetExecute(int n);
    void actDefPresetExecute(int n);
    void actFreezeExecute();
    // Saves the still image: the bitmap, or a PNG file at the window's size.
    void actSaveExecute();
    void actConfigureConnectionExecute();
    // The About box, modal.
    void About1Click();
    // The event log window, not modal.
    void ShowEventLog();
    // The keyboard help, beside the other windows.
    void Keyboard1Click();
    TKeyboardHelp& KeyboardHelp() { return *keyboardHelp_; }

    // The outer size of the window, frame included, as the presets keep it; fitted between the
    // minimum and the screen's size, and kept while the window manager frames the window.
    QSize OuterSize() const;
    void SetOuterHeight(int height);
    void SetOuterWidth(int width);

    // The front-panel key actions as one group; the keypads' lamps.
    void EnableKeyActions();
    void DisableKeyActions();
    void SetLamps(std::uint8_t bits);
    void AddLampDisplay(std::function<void(std::uint8_t)> setLamps);

    // Runs the connection at start, once the event loop runs.
    void RequestConnectNow();
    // Restores, raises and activates the window (a second copy asked for it).
    void BringToFront();
    // Closes the window for the system (a termination signal) as Exit does, without a
    // question: open dialogs are dismissed, a firmware update under way is let finish first.
    void CloseOnRequest();

    // What the connection and the firmware update show and offer (mainform_link_states.cpp).
    LinkTarget Target() const override;
    int BaudIndex() const override;
    QPoint Origin() const override;
    void ShowLinkState(LinkState state) override;
    void ShowReply(const std::array<std::uint8_t, kReplyBufferSize>& reply,
                   std::uint8_t statusByte) override;
    void ClearReply() override;
    void ShowUpdateRunning(bool keepBasicKeypad) override;
    void ShowUpdateEnded(bool online) override;
    void ConfigureConnection() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void CreateStatusBar();
    void CreateWindows(D2xx* usbDevices);
    void WireActions();
    void ApplyLoadedSettings();
    void CreateKeypads();
    void ApplyPresetSize(int n);
    void RefreshStatusBar();
    void RecordPresetSize();
    void CollectWindowPlacement();

    const ProgramDescription& description_;
    Prompts& prompts_;
    // First: the parts made after it write to it.
    std::unique_ptr<EventLog> eventLog_;
    SettingsValues settings_;
    std::unique_ptr<DisplayImage> displayImage_;
    std::unique_ptr<StillImage> stillImage_;
    DisplayArea* displayArea_;
    MainActions* actions_;
    QMenu* popupMenu_;
    StatusPanels* panels_;
    WindowOuterSize* outerSize_;
    TWaitForm* waitForm_;
    THelpDlg* helpDlg_;
    EventLogWindow* eventLogWindow_ = nullptr;
    TKeyboardHelp* keyboardHelp_;
    TKeyForm* keyForm_ = nullptr;
    TJKeypad* jKeypad_ = nullptr;
    KeyCommands* keyCommands_ = nullptr;
    std::unique_ptr<KeypadPlacement> placement_;
    std::unique_ptr<MainKeyboard> keyboard_;
    std::unique_ptr<PortFolder> portFolder_;
    TdlgCom* dlgCom_ = nullptr;
    TdlgPreferences* dlgPreferences_ = nullptr;
    ConnectionControl* connection_;
    std::unique_ptr<FirmwareUpdate> firmwareUpdate_;
    PendingClose* pendingClose_;
    std::vector<std::function<void(std::uint8_t)>> lampDisplays_;
    bool closed_ = false;
};

}  // namespace rcterm
