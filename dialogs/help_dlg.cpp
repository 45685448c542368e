#include "dialogs/help_dlg.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "dialogs/screen_centre.h"
#include "program/program_description.h"
#include "program/version.h"

namespace rcterm {

namespace {

constexpr int kClientHeight = 214;
constexpr int kIconSize = 32;

// The program's icon: the amplifier's front panel with its green display and two knobs.
QPixmap ProgramIcon() {
    QPixmap icon(kIconSize, kIconSize);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(90, 90, 100));
    painter.drawRoundedRect(QRectF(1.5, 5.5, 29, 21), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 200, 0));
    painter.drawRect(QRectF(5, 9, 22, 7));
    painter.setBrush(QColor(220, 220, 220));
    painter.drawEllipse(QPointF(9, 21), 2.5, 2.5);
    painter.drawEllipse(QPointF(23, 21), 2.5, 2.5);
    painter.setBrush(QColor(230, 0, 0));
    painter.drawEllipse(QPointF(16, 21), 1.5, 1.5);
    return icon;
}

QLabel* MakeText(const QString& name, const QString& text, int pixelSize, bool emphasis,
                 const QRect& place, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font("MS Sans Serif");
    font.setPixelSize(pixelSize);
    font.setBold(emphasis);
    font.setItalic(emphasis);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(place);
    return label;
}

}  // namespace

THelpDlg::THelpDlg(const ProgramDescription& description, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("HelpDlg");
    setWindowTitle(QString::fromStdString(description.aboutCaption));
    setFixedSize(description.aboutClientWidth, kClientHeight);

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(7, 8, 297, 161);

    auto* icon = new QLabel(this);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(ProgramIcon());
    icon->setGeometry(141, 20, kIconSize, kIconSize);

    const int textLeft = 12;
    const int textWidth = 287;
    MakeText("ProductName", QString::fromStdString(description.aboutTitle), 19, true,
             QRect(textLeft, 64, textWidth, 24), this);
    MakeText("Subtitle", QString::fromStdString(description.aboutSubtitle), 16, true,
             QRect(textLeft, 94, textWidth, 20), this);
    MakeText("Comments",
             QString("Version %1 - amplifier front panel on this PC.").arg(kProgramVersion), 11,
             false, QRect(textLeft, 128, textWidth, 16), this);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setGeometry(120, 180, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void THelpDlg::setVisible(bool visible) {
    if (visible) {
        MoveToScreenCentre(*this);
    }
    QDialog::setVisible(visible);
}

}  // namespace rcterm
