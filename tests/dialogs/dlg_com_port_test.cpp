#include "dialogs/dlg_com_port.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/linux_port_folder.h"
#include "platform/pseudo_terminal.h"
#include "support/recording_prompts.h"
#include "support/temp_config.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using test::TempConfig;

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

// The lines of the port list as "COMn device product access".
QStringList ListedLines(const PortListView& list) {
    QStringList lines;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list.topLevelItem(row);
        lines << QStringList{item->text(PortListView::kNumber), item->text(PortListView::kDevice),
                             item->text(PortListView::kProduct), item->text(PortListView::kAccess)}
                     .join(' ');
    }
    return lines;
}

QColor TextColor(const QLabel& label) {
    return label.palette().color(QPalette::WindowText);
}

// One COM port dialog over the test's own ports and by-id folders.
class ComPortDialog : public testing::Test {
  protected:
    // Runs Execute while whileOpen acts on the open dialog; whileOpen must close it.
    bool Execute(int& comNumber, int& baudIndex, std::function<void()> whileOpen) {
        QTimer::singleShot(0, &dlgCom_, std::move(whileOpen));
        return dlgCom_.Execute(comNumber, baudIndex);
    }
    // Queues what to do once the baud-rate dialog is open, then opens it with a real click.
    void InBaudDialog(std::function<void()> whileOpen) {
        QTimer::singleShot(0, dlgCom_.dlgAdv, std::move(whileOpen));
        QTest::mouseClick(dlgCom_.btnAdv, Qt::LeftButton);
    }

    TempConfig config_;
    test::RecordingPrompts prompts_;
    // The test's own sysfs too, so the machine's serial ports never show in the list.
    LinuxPortFolder ports_{DeviceLookup{config_.Sysfs().string(), config_.ById().string(), {}}};
    TdlgCom dlgCom_{prompts_, ports_};
};

TEST_F(ComPortDialog, LaidOutAsDrawnWithRoomForTheDeviceLine) {
    EXPECT_EQ(dlgCom_.windowTitle(), "Term_QX_FENTIX_232: Virtual Com Port ");
    EXPECT_EQ(dlgCom_.width(), 324);
    EXPECT_EQ(dlgCom_.minimumSize(), dlgCom_.maximumSize());
    EXPECT_EQ(dlgCom_.stReadout->geometry(), QRect(102, 40, 73, 20));
    EXPECT_EQ(dlgCom_.sbSet->geometry(), QRect(31, 72, 154, 16));
    EXPECT_EQ(dlgCom_.btnAdv->geometry(), QRect(191, 40, 108, 48));
    EXPECT_EQ(dlgCom_.Label1->buddy(), dlgCom_.sbSet);
    EXPECT_TRUE(dlgCom_.OKBtn->isDefault());

    // The device line lies beneath the readout inside the bevel; the buttons moved down by
    // exactly what the dialog grew.
    const QRect bevel = dlgCom_.Bevel1->geometry();
    const QRect device = dlgCom_.stDevice->geometry();
    EXPECT_TRUE(bevel.contains(device)) << device.y() << "+" << device.height();
    EXPECT_GT(device.top(), dlgCom_.sbSet->geometry().bottom());
    EXPECT_GE(device.height(), 2 * QFontMetrics(dlgCom_.stDevice->font()).lineSpacing());
    const int growth = dlgCom_.height() - 160;
    EXPECT_GE(growth, 0);
    EXPECT_EQ(bevel, QRect(16, 19, 297, 86 + growth));
    EXPECT_EQ(dlgCom_.OKBtn->geometry(), QRect(72, 120 + growth, 75, 25));
    EXPECT_EQ(dlgCom_.CancelBtn->geometry(), QRect(183, 120 + growth, 75, 25));

    const TdlgAdv& adv = *dlgCom_.dlgAdv;
    EXPECT_EQ(adv.windowTitle(), "Term_QX_FENTIX_advanced settings");
    EXPECT_EQ(adv.size(), QSize(226, 145));
    EXPECT_EQ(adv.minimumSize(), adv.maximumSize());
    EXPECT_EQ(adv.stReadTimeout->geometry(), QRect(81, 26, 73, 20));
    EXPECT_EQ(adv.sbIdxBaudRate->geometry(), QRect(22, 58, 132, 17));
    EXPECT_EQ(adv.Label1->buddy(), adv.sbIdxBaudRate);
    EXPECT_EQ(adv.sbIdxBaudRate->minimum(), 0);
    EXPECT_EQ(adv.sbIdxBaudRate->maximum(), 6);
}

TEST_F(ComPortDialog, ReadoutShowsNoneInYellowAndPortsInLimeAndPagesBySixteen) {
    int com = 0;
    int baud = 6;
    const bool accepted = Execute(com, baud, [&] {
        EXPECT_EQ(dlgCom_.focusWidget(), dlgCom_.sbSet);
        EXPECT_EQ(dlgCom_.stReadout->text(), "NONE");
        EXPECT_EQ(TextColor(*dlgCom_.stReadout), kYellow);
        EXPECT_EQ(dlgCom_.stReadout->font().pixelSize(), 13);
        EXPECT_TRUE(dlgCom_.stReadout->font().bold());

        dlgCom_.sbSet->setValue(12);
        EXPECT_EQ(dlgCom_.stReadout->text(), "COM12");
        EXPECT_EQ(TextColor(*dlgCom_.stReadout), kLime);

        // A click into the trough, then the keys: both page by 16, Left lowers by one.
        dlgCom_.sbSet->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(dlgCom_.stReadout->text(), "COM28");
        QTest::keyClick(dlgCom_.sbSet, Qt::Key_PageUp);
        EXPECT_EQ(dlgCom_.stReadout->text(), "COM44");
        QTest::keyClick(dlgCom_.sbSet, Qt::Key_PageDown);
        QTest::keyClick(dlgCom_.sbSet, Qt::Key_Left);
        EXPECT_EQ(dlgCom_.stReadout->text(), "COM27");
        QTest::keyClick(dlgCom_.sbSet, Qt::Key_Return);  // the default button: OK
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(com, 27);
    EXPECT_EQ(baud, 6);
}

TEST_F(ComPortDialog, DeviceLineFollowsThePort) {
    PseudoTerminal pty;
    pty.Open();
    TempConfig::Link(config_.Ports() / "com12", pty.SlavePath());
    TempConfig::Link(config_.Ports() / "com13", "/dev/no-such-tty");
    const std::string ports = config_.Ports().string();

    int com = 12;
    int baud = 6;
    Execute(com, baud, [&] {
        EXPECT_EQ(dlgCom_.stDevice->toolTip().toStdString(), ports + "/com12\n" + pty.SlavePath());
        dlgCom_.sbSet->setValue(13);
        EXPECT_EQ(dlgCom_.stDevice->toolTip().toStdString(), ports + "/com13\nnot present");
        // What does not fit is shortened in the middle, never cut off at the end.
        const QString shown = dlgCom_.stDevice->text();
        EXPECT_TRUE(shown.endsWith("com13\nnot present")) << shown.toStdString();
        dlgCom_.CancelBtn->click();
    });
}

// A port whose entry names a serial-over-network server: the line shows the address at once and
// whether the server answers once a connect, off the window thread, has found out. Answers are
// kept while the dialog is open and asked again at its next opening.
TEST_F(ComPortDialog, DeviceLineTellsWhetherANetworkServerAnswers) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&listening, &QTcpServer::newConnection, [&] {
        delete listening.nextPendingConnection();
        ++connections;
    });
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedPort = QString::number(closed.serverPort());
    closed.close();

    // Raw TCP: this server speaks no Telnet, so only the connect is asked about.
    const QString answering = QStringLiteral("tcp://127.0.0.1:%1").arg(listening.serverPort());
    const QString refusing = "tcp://127.0.0.1:" + closedPort;
    fs::create_directories(config_.Ports());
    std::ofstream(config_.Ports() / "com3") << answering.toStdString() << "\n";
    std::ofstream(config_.Ports() / "com4") << refusing.toStdString() << "\n";
    std::ofstream(config_.Ports() / "com5") << "telnet://127.0.0.1:23\n";
    const auto path = [&](int n) {
        return QString::fromStdString((config_.Ports() / ("com" + std::to_string(n))).string());
    };
    const auto line = [&] { return dlgCom_.stDevice->toolTip(); };
    const auto answered = [&](const QString& text) {
        return QTest::qWaitFor([&] { return line() == text; }, 10000);
    };

    for (int opening = 1; opening <= 2; ++opening) {
        int com = 3;
        int baud = 6;
        Execute(com, baud, [&] {
            // Set at once, never waiting for the answer; a server this near may have answered
            // already by the time the dialog shows.
            const auto checkingOr = [&](const QString& head, const QString& answer) {
                return line() == head + "\nchecking\u2026" || line() == head + "\n" + answer;
            };
            EXPECT_TRUE(checkingOr(path(3) + "\n" + answering, "answers")) << line().toStdString();
            EXPECT_TRUE(answered(path(3) + "\n" + answering + "\nanswers")) << line().toStdString();

            dlgCom_.sbSet->setValue(4);
            EXPECT_TRUE(
                checkingOr(path(4) + "\n" + refusing, "does not answer: Connection refused"))
                << line().toStdString();
            EXPECT_TRUE(
                answered(path(4) + "\n" + refusing + "\ndoes not answer: Connection refused"))
                << line().toStdString();

            // Back again: the answer is known and not asked for anew.
            dlgCom_.sbSet->setValue(3);
            EXPECT_EQ(line(), path(3) + "\n" + answering + "\nanswers");

            // A mistaken address file says what is wrong with it, in full even where the path
            // must be shortened.
            dlgCom_.sbSet->setValue(5);
            const QString error =
                "'telnet://127.0.0.1:23' is not a network address: it must start "
                "with rfc2217:// or tcp://";
            EXPECT_EQ(line(), path(5) + "\n" + error);
            EXPECT_TRUE(dlgCom_.stDevice->text().endsWith("\n" + error))
                << dlgCom_.stDevice->text().toStdString();

            EXPECT_EQ(ListedLines(*dlgCom_.lvPorts),
                      QStringList({"COM3 " + answering + "  network server",
                                   "COM4 " + refusing + "  network server",
                                   "COM5 telnet://127.0.0.1:23  no valid address"}));
            dlgCom_.CancelBtn->click();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return connections == opening; }));
        EXPECT_EQ(connections, opening);
    }
}

TEST_F(ComPortDialog, CancelInTheBaudDialogKeepsTheRate) {
    dlgCom_.move(100, 200);
    int com = 5;
    int baud = 2;
    const bool accepted = Execute(com, baud, [&] {
        InBaudDialog([&] {
            const TdlgAdv& adv = *dlgCom_.dlgAdv;
            const QRect frame = dlgCom_.frameGeometry();
            EXPECT_EQ(adv.pos(), frame.topLeft() + QPoint(frame.width() / 2, frame.height() / 2));
            EXPECT_EQ(adv.sbIdxBaudRate->value(), 2);
            EXPECT_EQ(adv.stReadTimeout->text(), "19200");
            adv.sbIdxBaudRate->setValue(5);
            EXPECT_EQ(adv.stReadTimeout->text(), "57600");
            adv.CancelBtn->click();
        });
        EXPECT_EQ(dlgCom_.IdxBaudRate(), 2);
        dlgCom_.OKBtn->click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(com, 5);
    EXPECT_EQ(baud, 2);
}

TEST_F(ComPortDialog, RateConfirmedInTheBaudDialogCountsOnlyWithOk) {
    for (const bool ok : {true, false}) {
        int com = 5;
        int baud = 6;
        const bool accepted = Execute(com, baud, [&] {
            dlgCom_.sbSet->setValue(9);
            InBaudDialog([&] {
                dlgCom_.dlgAdv->sbIdxBaudRate->setValue(3);
                EXPECT_EQ(dlgCom_.dlgAdv->stReadTimeout->text(), "28800");
                dlgCom_.dlgAdv->OKBtn->click();
            });
            EXPECT_EQ(dlgCom_.IdxBaudRate(), 3);
            (ok ? dlgCom_.OKBtn : dlgCom_.CancelBtn)->click();
        });
        EXPECT_EQ(accepted, ok);
        EXPECT_EQ(com, ok ? 9 : 5);
        EXPECT_EQ(baud, ok ? 3 : 6);
    }
}

TEST_F(ComPortDialog, ValuesOutOfRangeFallBackBeforeReachingTheScrollBars) {
    const struct {
        int com;
        int baud;
        int shownCom;
        int shownBaud;
    } cases[] = {{300, 9, 0, 6}, {-1, -1, 0, 6}, {257, 7, 0, 6}, {256, 0, 256, 0}};
    for (const auto& c : cases) {
        int com = c.com;
        int baud = c.baud;
        Execute(com, baud, [&] {
            EXPECT_EQ(dlgCom_.sbSet->value(), c.shownCom);
            EXPECT_EQ(dlgCom_.IdxBaudRate(), c.shownBaud);
            dlgCom_.OKBtn->click();
        });
        EXPECT_EQ(com, c.shownCom) << c.com;
        EXPECT_EQ(baud, c.shownBaud) << c.baud;
    }
    dlgCom_.SetIdxBaudRate(42);
    EXPECT_EQ(dlgCom_.property("IdxBaudRate").toInt(), 6);
}

TEST_F(ComPortDialog, OpeningNumbersANewAdapterAndShowsIt) {
    TempConfig::Link(config_.ById() / "usb-Maker_Cable_X1-if00-port0", "/dev/null");
    int com = 1;
    int baud = 6;
    Execute(com, baud, [&] {
        EXPECT_EQ(dlgCom_.stDevice->toolTip().toStdString(),
                  (config_.Ports() / "com1").string() + "\n/dev/null: Maker Cable X1");
        dlgCom_.CancelBtn->click();
    });
    EXPECT_EQ(fs::read_symlink(config_.Ports() / "com1"),
              config_.ById() / "usb-Maker_Cable_X1-if00-port0");
    EXPECT_TRUE(prompts_.asked.isEmpty());
}

TEST_F(ComPortDialog, ANumberingFailureIsShownOnceTheDialogIsUp) {
    fs::create_directories(config_.Root() / "config");
    std::ofstream(config_.Root() / "config" / "Dravik") << "not a folder";
    TempConfig::Link(config_.ById() / "usb-A-if00", "/dev/null");

    dlgCom_.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts_.asked.isEmpty(); }));
    ASSERT_EQ(prompts_.asked.size(), 1);
    EXPECT_TRUE(prompts_.asked[0].startsWith(
        "error|Term_QX_FENTIX_232: Virtual Com Port|A serial adapter could not be given a COM "
        "number.\nCannot create the ports folder "))
        << prompts_.asked[0].toStdString();
    dlgCom_.reject();
}

QString CurrentNumber(const PortListView& list) {
    return list.currentItem() != nullptr ? list.currentItem()->text(PortListView::kNumber)
                                         : QString("(none)");
}

TEST_F(ComPortDialog, ListsThePortsAndAClickOnALineSetsTheNumber) {
    TempConfig::Link(config_.ById() / "usb-Maker_Cable_X1-if00-port0", "/dev/null");
    TempConfig::Link(config_.Ports() / "com9", config_.ById() / "usb-Gone_Cable_Y2-if00-port0");
    int com = 5;
    int baud = 6;
    const bool accepted = Execute(com, baud, [&] {
        const PortListView& list = *dlgCom_.lvPorts;
        // The adapter was numbered as the dialog opened, so it is listed with its number.
        EXPECT_EQ(ListedLines(list),
                  QStringList({"COM1 /dev/null Maker Cable X1 yes",
                               "COM9 " +
                                   QString::fromStdString(
                                       (config_.ById() / "usb-Gone_Cable_Y2-if00-port0").string()) +
                                   " Gone Cable Y2 unplugged"}));
        EXPECT_EQ(CurrentNumber(list), "(none)");

        QTreeWidgetItem* gone = list.topLevelItem(1);
        // The line is wider than the list; its left end is in view.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(10, list.visualItemRect(gone).center().y()));
        EXPECT_EQ(dlgCom_.sbSet->value(), 9);
        EXPECT_EQ(dlgCom_.stReadout->text(), "COM9");
        EXPECT_EQ(dlgCom_.stDevice->toolTip().toStdString(),
                  (config_.Ports() / "com9").string() + "\nnot present");

        // The scroll bar leads the list: its line becomes current, or none.
        dlgCom_.sbSet->setValue(1);
        EXPECT_EQ(CurrentNumber(list), "COM1");
        dlgCom_.sbSet->setValue(2);
        EXPECT_EQ(CurrentNumber(list), "(none)");
        dlgCom_.OKBtn->click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(com, 2);
}

// The list is reached with Tab or Alt+P without picking anything; the arrows pick, and Return
// and Esc still end the dialog as its default and cancel buttons.
TEST_F(ComPortDialog, KeyboardReachesTheListAndKeepsReturnAndEscape) {
    TempConfig::Link(config_.Ports() / "com3", "/dev/null");
    TempConfig::Link(config_.Ports() / "com8", "/dev/zero");
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Escape}) {
        int com = 5;
        int baud = 6;
        const bool accepted = Execute(com, baud, [&] {
            // Alt+P is a shortcut of the active window.
            dlgCom_.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlgCom_));
            EXPECT_EQ(dlgCom_.focusWidget(), dlgCom_.sbSet);
            QTest::keyClick(dlgCom_.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(dlgCom_.focusWidget(), dlgCom_.lvPorts);
            QTest::keyClick(dlgCom_.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(dlgCom_.focusWidget(), dlgCom_.btnAdv);
            EXPECT_EQ(dlgCom_.sbSet->value(), 5);

            QTest::keyClick(dlgCom_.focusWidget(), Qt::Key_P, Qt::AltModifier);
            EXPECT_EQ(dlgCom_.focusWidget(), dlgCom_.lvPorts);
            EXPECT_EQ(dlgCom_.sbSet->value(), 5);
            QTest::keyClick(dlgCom_.lvPorts, Qt::Key_Down);
            EXPECT_EQ(dlgCom_.stReadout->text(), "COM3");
            QTest::keyClick(dlgCom_.lvPorts, Qt::Key_Down);
            EXPECT_EQ(dlgCom_.stReadout->text(), "COM8");
            QTest::keyClick(dlgCom_.lvPorts, end);
        });
        EXPECT_EQ(accepted, end == Qt::Key_Return);
        EXPECT_EQ(com, end == Qt::Key_Return ? 8 : 5);
    }
}

}  // namespace
}  // namespace rcterm
