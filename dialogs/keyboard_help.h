#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QTreeWidget;

namespace rcterm {

// One line of the keyboard help: the keys, the front-panel key or command they reach, and what
// goes to the amplifier.
struct KeyHelpRow {
    QString keys;
    QString what;
    QString sends;
};

// The keys of one window, or the menus' shortcuts.
struct KeyHelpSection {
    QString title;
    std::vector<KeyHelpRow> rows;
};

// The "Keyboard" window of the Help menu: every key of the main window and the keypads with what
// it sends, and the shortcuts of the menus. Read-only and resizable; Esc closes it.
class TKeyboardHelp final : public QDialog {
    Q_OBJECT

  public:
    explicit TKeyboardHelp(QWidget* parent);

    // Shows the sections (the window stays open beside the others) and brings it to the front.
    void ShowSections(const std::vector<KeyHelpSection>& sections);

    QTreeWidget* List() const { return list_; }
    void setVisible(bool visible) override;

  private:
    // Wide enough for every column, within the screen.
    void FitWidthToColumns();

    QTreeWidget* list_;
};

}  // namespace rcterm
