/*
 * Runs the terminal: it builds the application, hooks termination signals where it can, and hands
 * over to an already running copy if there is one. Otherwise it builds the main window, starts the
 * connection and runs the event loop. Signals then reach the window through a wake notifier and
 * close it as File -> Exit would.
 */
#include "app/rcterm_main.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <optional>

#include "app/desktop_identity.h"
#include "app/mainform.h"
#include "app/single_instance.h"
#include "dialogs/qt_prompts.h"
#include "platform/qt_wake_notifier.h"
#include "platform/termination_signals.h"
#include "program/program_description.h"
#include "threads/qt_window_thread.h"

namespace rcterm {

int RunTerminal(int argc, char** argv, const ProgramDescription& description, D2xx* usbDevices) {
    QApplication app(argc, argv);
    ApplyDesktopIdentity(app, description);
    // From here on, logout, shutdown and Ctrl+C end the program as File -> Exit does.
    std::optional<TerminationSignals> termination;
    // If the signals cannot be hooked, the program still runs, only without the orderly close on
    // them.
    try {
        termination.emplace();
    } catch (const std::exception& error) {
        qWarning("rcterm: %s; termination signals end the program at once", error.what());
    }
    SingleInstance instance(description);
    // Another copy holds the lock: it is asked to come to the front, and this one ends without a
    // window.
    if (!instance.TryAcquire()) {
        instance.AskRunningCopyToFront();
        return 0;
    }
    try {
        QtWindowThread windowThread;
        QtPrompts prompts;
        TForm1 form(description, prompts, windowThread, usbDevices);
        // The prompts get their owner only once the window exists.
        prompts.SetOwner(&form);
        QObject::connect(&instance, &SingleInstance::bringToFrontRequested, &form,
                         &TForm1::BringToFront);
        std::optional<QtWakeNotifier> onSignal;
        if (termination) {
            onSignal.emplace(*termination);
            QObject::connect(&*onSignal, &QtWakeNotifier::Woken, &form, &TForm1::CloseOnRequest);
        }
        form.show();
        form.RequestConnectNow();
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString::fromStdString(description.messageCaption),
                              QString::fromUtf8(error.what()));
    }
    return 0;
}

}  // namespace rcterm
