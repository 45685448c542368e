#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// GoogleTest under a QApplication, headless unless a platform was chosen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", RCTERM_OFFSCREEN_PLATFORM);
    }
    // No main window of a test writes its event log into the user's own state folder; the tests
    // that read the log set a folder of their own.
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    QApplication app(argc, argv);
    // The default Fusion style paints its gradients on Qt's own worker threads, which
    // ThreadSanitizer cannot see into; the plain style paints on the window thread only.
    QApplication::setStyle("Windows");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
