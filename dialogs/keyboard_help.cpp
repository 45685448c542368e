/*
 * Lists key help in a three-column tree. ShowSections rebuilds it with one bold, column-spanning
 * title per section and one child row per key, then expands everything. While the window is hidden
 * it also widens the window to fit. The window is then shown, raised and activated, so a later
 * call refreshes an open window without resizing it. FitWidthToColumns measures the header hints
 * and the row texts to get a width, capped at 90% of the screen.
 */
#include "dialogs/keyboard_help.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "dialogs/screen_centre.h"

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
    // Columns size to their contents, and the last column takes whatever width is left.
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
    // Only while hidden, so a window the user has already sized is not resized under them.
    if (!isVisible()) {
        FitWidthToColumns();
    }
    show();
    raise();
    activateWindow();
}

void TKeyboardHelp::setVisible(bool visible) {
    if (visible) {
        MoveToScreenCentreOnce(*this);
    }
    QDialog::setVisible(visible);
}

void TKeyboardHelp::FitWidthToColumns() {
    // The widest text of each column, with room for the cell's padding.
    constexpr int kCellPadding = 16;
    const QFontMetrics metrics(list_->font());
    std::vector<int> columns(static_cast<std::size_t>(list_->columnCount()), 0);
    for (int column = 0; column < list_->columnCount(); ++column) {
        // Starts from the header's hint, so a column is never narrower than its title.
        columns[column] = list_->header()->sectionSizeHint(column);
    }
    for (QTreeWidgetItemIterator it(list_); *it != nullptr; ++it) {
        if ((*it)->parent() == nullptr) {
            continue;  // a section's title spans the columns
        }
        for (int column = 0; column < list_->columnCount(); ++column) {
            columns[column] = std::max(
                columns[column], metrics.horizontalAdvance((*it)->text(column)) + kCellPadding);
        }
    }
    const QMargins margins = layout()->contentsMargins();
    // The columns' sum plus the indentation, both frame edges, a vertical scroll bar and the
    // layout's side margins.
    int wanted = list_->indentation() + 2 * list_->frameWidth() +
                 list_->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    for (const int column : columns) {
        wanted += column;
    }
    int widest = wanted;
    if (const QScreen* display = screen()) {
        // A screen caps the width at 90% of its free area: 1920 * 9 / 10 = 1728 pixels.
        widest = display->availableGeometry().width() * 9 / 10;
    }
    // Only grows, because the lower bound is the current width. Wanted 500 with a width of 640
    // stays 640. Wanted 2000 under a 1728 cap becomes 1728. A cap below the current width leaves
    // the width as it is.
    resize(std::clamp(wanted, width(), std::max(width(), widest)), height());
}

}  // namespace rcterm
