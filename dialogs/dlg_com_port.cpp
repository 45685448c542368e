#include "dialogs/dlg_com_port.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>

#include "dialogs/readout_style.h"
#include "link/baud_rates.h"
#include "link/com_numbers.h"

namespace rcterm {

namespace {

int ValidPort(int comNumber) {
    return comNumber >= kNoComPort && comNumber <= kHighestComNumber ? comNumber : kNoComPort;
}

// The device line and the list of ports sit under the scroll bar inside the bevel; the bevel,
// the buttons and the dialog grow by what they need beyond the bevel's own bottom margin.
constexpr int kDeviceLeft = 31;
constexpr int kDeviceTop = 92;
constexpr int kDeviceWidth = 268;
// What the port opens, what the device is; for a network server, whether it answers.
constexpr int kDeviceLines = 3;
// How often an awaited answer is looked for; the probe itself gives up after about 2 s.
constexpr int kProbeLookMs = 50;
constexpr int kListGap = 4;
constexpr int kListLines = 5;  // besides its header
constexpr int kBevelBottomMargin = 6;
constexpr int kBevelTop = 19;
constexpr int kBevelHeight = 86;

// The height of rows of text: the last one needs the font's whole height, not just its spacing.
int RowsHeight(const QFontMetrics& metrics, int rows) {
    return (rows - 1) * metrics.lineSpacing() + metrics.height();
}

}  // namespace

TdlgCom::TdlgCom(Prompts& prompts, PortFolder& ports, QWidget* parent)
    : QDialog(parent),
      Bevel1(new QFrame(this)),
      Label1(new QLabel(QStringLiteral("&COM Port:"), this)),
      stReadout(new QLabel(QStringLiteral("NONE"), this)),
      sbSet(new QScrollBar(Qt::Horizontal, this)),
      btnAdv(new QPushButton(QStringLiteral("&Advanced settings..."), this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this)),
      stDevice(new QLabel(this)),
      lblPorts(new QLabel(QStringLiteral("Serial &ports:"), this)),
      lvPorts(new PortListView(this)),
      dlgAdv(new TdlgAdv(this)),
      prompts_(prompts),
      ports_(ports),
      idxBaudRate_(kFallbackBaudIndex) {
    setObjectName(QStringLiteral("dlgCom"));
    setWindowTitle(QStringLiteral("Term_QX_FENTIX_232: Virtual Com Port "));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogFont());

    const QFontMetrics metrics(font());
    const int deviceHeight = RowsHeight(metrics, kDeviceLines);
    const int labelTop = kDeviceTop + deviceHeight + kListGap;
    const int listTop = labelTop + metrics.height() + kListGap / 2;
    // A line of the list is about a text line and its padding; the frame and header add one.
    const int listHeight = (kListLines + 1) * (metrics.lineSpacing() + 6) + 4;
    const int bevelHeight = listTop + listHeight + kBevelBottomMargin - kBevelTop;
    const int growth = std::max(0, bevelHeight - kBevelHeight);
    setFixedSize(324, 160 + growth);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(16, kBevelTop, 297, kBevelHeight + growth);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(41, 43);
    Label1->adjustSize();
    Label1->setBuddy(sbSet);

    stReadout->setObjectName(QStringLiteral("stReadout"));
    MakeReadout(*stReadout, true);
    stReadout->setGeometry(102, 40, 73, 20);

    sbSet->setObjectName(QStringLiteral("sbSet"));
    sbSet->setGeometry(31, 72, 154, 16);
    sbSet->setRange(kNoComPort, kHighestComNumber);
    sbSet->setSingleStep(1);
    sbSet->setPageStep(16);
    sbSet->setCursor(Qt::PointingHandCursor);
    sbSet->setFocusPolicy(Qt::StrongFocus);
    // Qt's scroll bars invert keys and wheel by default; here Left lowers the number as it reads.
    sbSet->setInvertedControls(false);
    connect(sbSet, &QScrollBar::valueChanged, this, &TdlgCom::sbSetChange);

    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    btnAdv->setGeometry(191, 40, 108, 48);
    connect(btnAdv, &QPushButton::clicked, this, &TdlgCom::btnAdvClick);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(72, 120 + growth, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(183, 120 + growth, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    stDevice->setObjectName(QStringLiteral("stDevice"));
    stDevice->setTextFormat(Qt::PlainText);
    stDevice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stDevice->setWordWrap(true);
    stDevice->setGeometry(kDeviceLeft, kDeviceTop, kDeviceWidth, deviceHeight);

    lblPorts->setObjectName(QStringLiteral("lblPorts"));
    lblPorts->move(kDeviceLeft, labelTop);
    lblPorts->adjustSize();
    lblPorts->setBuddy(lvPorts);

    lvPorts->setObjectName(QStringLiteral("lvPorts"));
    lvPorts->setGeometry(kDeviceLeft, listTop, kDeviceWidth, listHeight);
    connect(lvPorts, &PortListView::NumberPicked, sbSet, &QScrollBar::setValue);

    probeTimer_.setInterval(kProbeLookMs);
    connect(&probeTimer_, &QTimer::timeout, this, &TdlgCom::ShowServerAnswer);

    setTabOrder(sbSet, lvPorts);
    setTabOrder(lvPorts, btnAdv);
    setTabOrder(btnAdv, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
}

bool TdlgCom::Execute(int& comNumber, int& baudIndex) {
    SetIdxBaudRate(ValidBaudIndex(baudIndex));
    sbSet->setValue(ValidPort(comNumber));
    sbSetChange();
    dlgAdv->sbIdxBaudRateChange();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    comNumber = sbSet->value();
    baudIndex = idxBaudRate_;
    return true;
}

int TdlgCom::IdxBaudRate() const {
    return idxBaudRate_;
}

void TdlgCom::SetIdxBaudRate(int index) {
    idxBaudRate_ = ValidBaudIndex(index);
}

void TdlgCom::sbSetChange() {
    const int position = sbSet->value();
    if (position == kNoComPort) {
        stReadout->setText(QStringLiteral("NONE"));
        SetReadoutColor(*stReadout, kReadoutYellow);
    } else {
        stReadout->setText(QStringLiteral("COM%1").arg(position));
        SetReadoutColor(*stReadout, kReadoutLime);
    }
    ShowDevice();
    lvPorts->ShowNumber(position);
}

void TdlgCom::btnAdvClick() {
    const QRect frame = frameGeometry();
    dlgAdv->move(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
    dlgAdv->sbIdxBaudRate->setValue(idxBaudRate_);
    if (dlgAdv->exec() == QDialog::Accepted) {
        idxBaudRate_ = dlgAdv->sbIdxBaudRate->value();
    }
}

void TdlgCom::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    sbSet->setFocus();
    NumberNewAdapters();
    FillPortList();
}

void TdlgCom::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    probeTimer_.stop();
    probe_.Forget();
}

void TdlgCom::ShowDevice() {
    PortDescription port = ports_.DescribePort(sbSet->value());
    deviceText_ = std::move(port.text);
    server_ = std::move(port.server);
    ShowServerAnswer();
}

// Also run by the timer while an answer is awaited; only the server of the port on show is
// asked about, so an answer for a port scrolled away from waits unseen in the probe's results.
void TdlgCom::ShowServerAnswer() {
    std::string text = deviceText_;
    bool awaited = false;
    if (server_) {
        const NetworkProbe::Result answer = probe_.Check(*server_);
        awaited = answer.state == NetworkProbe::State::Checking;
        text += "\n" + ProbeText(answer);
    }
    SetDeviceText(QString::fromStdString(text));
    if (!awaited) {
        probeTimer_.stop();
    } else if (!probeTimer_.isActive()) {
        probeTimer_.start();
    }
}

// Long lines are shortened in the middle so their ends stay readable; a last line with rows to
// spare below it wraps into them instead, so a message about a mistaken address file can be read
// whole. The tool tip keeps the whole text.
void TdlgCom::SetDeviceText(const QString& text) {
    const QFontMetrics metrics(stDevice->font());
    const int width = stDevice->width();
    QStringList lines = text.split(QLatin1Char('\n'));
    const int spareRows = kDeviceLines - static_cast<int>(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && spareRows > 0) {
            const QRect wrapped =
                metrics.boundingRect(QRect(0, 0, width, 0xFFFF), Qt::TextWordWrap, lines[i]);
            if (wrapped.width() <= width &&
                wrapped.height() <= RowsHeight(metrics, spareRows + 1)) {
                continue;
            }
        }
        lines[i] = metrics.elidedText(lines[i], Qt::ElideMiddle, width);
    }
    stDevice->setText(lines.join(QLatin1Char('\n')));
    stDevice->setToolTip(text);
}

// An adapter plugged in since the last opening gets its number now, so the user can pick it.
// A failure is shown once the dialog is on screen, not from inside its showing.
void TdlgCom::NumberNewAdapters() {
    const AdapterNumbering numbering = ports_.NumberNewAdapters();
    if (!numbering.assigned.empty()) {
        ShowDevice();
    }
    if (numbering.errors.empty()) {
        return;
    }
    QStringList lines{QStringLiteral("A serial adapter could not be given a COM number.")};
    for (const std::string& error : numbering.errors) {
        lines << QString::fromStdString(error);
    }
    QTimer::singleShot(0, this, [this, text = lines.join(QLatin1Char('\n'))] {
        prompts_.ShowError(windowTitle().trimmed(), text);
    });
}

// Read anew at each opening, after the numbering, so a new adapter shows with its number. The
// lookup reads sysfs, the ports folder and the nodes' status only, which never waits on a device.
void TdlgCom::FillPortList() {
    lvPorts->Fill(ports_.ListPorts());
    lvPorts->ShowNumber(sbSet->value());
}

}  // namespace rcterm
