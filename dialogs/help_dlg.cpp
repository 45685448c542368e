/*
 * Builds the About box at fixed positions: a bevelled frame, the program icon at 32 pixels, three
 * centred lines taken from the program description and the version, and a default OK button that
 * accepts. The width comes from the description, and the height is fixed at 214. setVisible
 * centres the box on the screen each time it is shown.
 */
#include "dialogs/help_dlg.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "dialogs/program_icon.h"
#include "dialogs/screen_centre.h"
#include "program/program_description.h"
#include "program/version.h"

namespace rcterm {

namespace {

constexpr int kClientHeight = 214;
constexpr int kIconSize = 32;

// Makes a centred label at a fixed place. emphasis sets bold and italic together, so the title and
// subtitle get both and the version line neither.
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
    icon->setPixmap(ProgramIcon().pixmap(kIconSize));
    // The icon spans x 141 to 173, its middle at 157, near the bevel's middle at 7 + 297 / 2,
    // about 155.
    icon->setGeometry(141, 20, kIconSize, kIconSize);

    // The text spans x 12 to 299, inside the bevel's 7 to 304.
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
