/*
 * Builds the fixed-size wait tool window from the program description and turns both its close box
 * and its Abort button into the single abortRequested signal.
 */
#include "dialogs/wait_form.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>

#include "program/program_description.h"

namespace rcterm {

TWaitForm::TWaitForm(const ProgramDescription& description, QWidget* parent)
    : QWidget(parent, Qt::Tool), pbWait(new QProgressBar(this)), btnAbort(new QPushButton(this)) {
    setObjectName("WaitForm");
    setWindowTitle(QString::fromStdString(description.waitCaption));
    setFixedSize(description.waitWidth, description.waitHeight);
    pbWait->setObjectName("pbWait");
    pbWait->setRange(0, 300);
    pbWait->setValue(0);
    pbWait->setTextVisible(false);
    pbWait->setGeometry(8, 16, width() - 16, 20);
    btnAbort->setObjectName("btnAbort");
    btnAbort->setText("Abort process");
    // Centres the 120-pixel button: a form 300 pixels wide puts it at x = 90.
    btnAbort->setGeometry((width() - 120) / 2, 56, 120, 25);
    connect(btnAbort, &QPushButton::clicked, this, &TWaitForm::btnAbortClick);
}

void TWaitForm::closeEvent(QCloseEvent* event) {
    emit abortRequested();
    QWidget::closeEvent(event);
}

void TWaitForm::btnAbortClick() {
    emit abortRequested();
    // Hiding rather than closing keeps closeEvent from emitting abortRequested a second time.
    hide();
}

}  // namespace rcterm
