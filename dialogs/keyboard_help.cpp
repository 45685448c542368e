#include "dialogs/keyboard_help.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rcterm {

TKeyboardHelp::TKeyboardHelp(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      list_(new QTreeWidget(this)) {
    setObjectName("KeyboardHelp");
    setWindowTitle("Keyboard");
    setSizeGripEnabled(true);
    list_->setObjectName("KeyList");
    list_->setColumnCount(3);
    list_->setHeaderLabels({"Key", "Front-panel key or command", "Sends"});
    list_->setRootIsDecorated(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_);
    resize(640, 520);
}

void TKeyboardHelp::ShowSections(const std::vector<KeyHelpSection>& sections) {
    list_->clear();
    for (const KeyHelpSection& section : sections) {
        auto* title = new QTreeWidgetItem(list_, {section.title});
        QFont bold = title->font(0);
        bold.setBold(true);
        title->setFont(0, bold);
        title->setFirstColumnSpanned(true);
        for (const KeyHelpRow& row : section.rows) {
            new QTreeWidgetItem(title, {row.keys, row.what, row.sends});
        }
    }
    list_->expandAll();
    show();
    raise();
    activateWindow();
}

}  // namespace rcterm
