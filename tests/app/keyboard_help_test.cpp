/*
 * Tests the keyboard help window. The fixture opens it through the Keyboard1 action. Rows flattens
 * one titled section of its tree into "keys|what|sends" strings. The tests build the expected
 * strings from the same sources the window uses (KeySendsText, KeyName, kTypedKeys, the keypad
 * buttons' accelerators and the form's action shortcuts), so the window and these sources must
 * agree text for text; one test checks how the window itself behaves.
 */
#include "dialogs/keyboard_help.h"

#include <QAction>
#include <QTest>
#include <QTreeWidget>

#include "app/keyboard_help_rows.h"
#include "app/main_actions.h"
#include "app/main_keyboard.h"
#include "app/terminal_fixture.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"
#include "keys/keypad_button.h"

namespace rcterm::test {
namespace {

class KeyboardHelp : public TerminalFixture {
  protected:
    // The base fixture must be set up before CreateForm. A failed exposure wait aborts the test
    // here, so every test starts with the help window already on screen.
    void SetUp() override {
        TerminalFixture::SetUp();
        CreateForm();
        form_->Actions().Keyboard1->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_->KeyboardHelp()));
    }

    // The rows of one section as the window lists them: "keys|what|sends".
    QStringList Rows(const QString& title) const {
        QStringList rows;
        const QTreeWidget* list = form_->KeyboardHelp().List();
        // Every top-level item whose column 0 equals the title contributes its children, so two
        // sections with one title would be merged. An unknown title yields an empty list, and then
        // every contains check fails.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* section = list->topLevelItem(i);
            if (section->text(0) != title) {
                continue;
            }
            for (int j = 0; j < section->childCount(); ++j) {
                const QTreeWidgetItem* row = section->child(j);
                rows << row->text(0) + "|" + row->text(1) + "|" + row->text(2);
            }
        }
        return rows;
    }
};

// The plain code is written in decimal and then hex, and each held-key combination follows after
// "; ". OFF adds its confirmation, and ON, which has no code, gets a sentence instead.
TEST(KeySendsText, GivesThePlainCodeAndEveryCombination) {
    EXPECT_EQ(KeySendsText(KeyAction::Ant), "4 (0x04)");
    EXPECT_EQ(KeySendsText(KeyAction::Input),
              "1 (0x01); with DISPLAY held: 19 (0x13), then DISPLAY released");
    EXPECT_EQ(KeySendsText(KeyAction::LPlus),
              "6 (0x06); with POWER held: 29 (0x1D); with CAT held: 31 (0x1F)");
    EXPECT_EQ(KeySendsText(KeyAction::CPlus),
              "8 (0x08); with DISPLAY held: 21 (0x15), then DISPLAY released; with POWER held: "
              "25 (0x19); with CAT held: 27 (0x1B)");
    EXPECT_EQ(KeySendsText(KeyAction::Off), "10 (0x0A), after Yes to the question");
    EXPECT_EQ(KeySendsText(KeyAction::On), "no code: pulses the amplifier's power-on line");
}

TEST_F(KeyboardHelp, ListsEveryTypedKeyOfTheMainWindowWithWhatItSends) {
    EXPECT_EQ(form_->KeyboardHelp().windowTitle(), "Keyboard");
    const QStringList rows = Rows("Main window");
    // Each row is rebuilt from the typed character, KeyName and KeySendsText, so renaming a key or
    // changing its codes changes both sides together.
    for (const TypedKey& typed : kTypedKeys) {
        SCOPED_TRACE(typed.character);
        const QString row = QString("%1|%2|%3")
                                .arg(QString(QLatin1Char(typed.character)),
                                     QString(KeyName(typed.key)), KeySendsText(typed.key));
        EXPECT_TRUE(rows.contains(row)) << row.toStdString();
    }
    // These rows are not covered by kTypedKeys: the Ctrl minus keys, OFF acting on release, and
    // the POWER latch, which sends nothing.
    for (const char* row :
         {"Ctrl+B|BAND-|2 (0x02)",
          "Ctrl+L|L-|5 (0x05); with POWER held: 28 (0x1C); with CAT held: 30 (0x1E)",
          "Ctrl+C|C-|7 (0x07); with POWER held: 24 (0x18); with CAT held: 26 (0x1A)",
          "F, on release|OFF|10 (0x0A), after Yes to the question",
          "Ctrl+P|POWER latched or unlatched|nothing"}) {
        EXPECT_TRUE(rows.contains(row)) << row;
    }
}

TEST_F(KeyboardHelp, ListsEveryButtonOfBothKeypadsByItsAccelerator) {
    const struct {
        const char* title;
        KeypadWindow* keypad;
        int buttons;
    } keypads[] = {{"Full keypad window", &form_->KeyForm(), 18},
                   {"Basic keypad window", &form_->JKeypad(), 8}};
    for (const auto& keypad : keypads) {
        SCOPED_TRACE(keypad.title);
        const QStringList rows = Rows(keypad.title);
        int listed = 0;
        // findChildren returns every KeypadButton below the keypad window, including nested ones.
        for (const KeypadButton* button : keypad.keypad->findChildren<KeypadButton*>()) {
            if (button->Accelerator().isNull()) {
                continue;  // the minus keys: Ctrl with the letter
            }
            ++listed;
            const QString start = QString(button->Accelerator()) + "|";
            // Only the "accelerator|" prefix is matched, because the what and sends columns differ
            // from button to button.
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
                return row.startsWith(start);
            })) << start.toStdString();
        }
        // The full keypad's 18 buttons include 3 without an accelerator, so 15 must be listed. All
        // 8 buttons of the basic keypad must be listed.
        EXPECT_EQ(listed, keypad.buttons - (keypad.buttons == 18 ? 3 : 0));
    }
    EXPECT_TRUE(Rows("Full keypad window").contains("Ctrl+B|BAND-|2 (0x02)"));
    EXPECT_TRUE(Rows("Basic keypad window")
                    .contains("U|TUNE|9 (0x09); with OPERATE held: 18 (0x12), "
                              "then OPERATE released"));
}

TEST_F(KeyboardHelp, ListsTheMenusAndEveryShortcutOfTheActions) {
    const QStringList rows = Rows("Menus");
    for (const char* row :
         {"Alt+F|File menu|", "Alt+V|View menu|", "Alt+H|Help menu|", "Ctrl+F|Freeze display|",
          "Ctrl+V|Save STLL IMAGE|", "Ctrl+U|Firmware update|", "Ctrl+H|Home display & keypad|",
          "F3|Display Preset 3|", "Ctrl+F1|Factory size of Display Preset 1|"}) {
        EXPECT_TRUE(rows.contains(row)) << row;
    }
    int shortcuts = 0;
    // Only actions added to the form itself are counted; shortcuts that live elsewhere would not
    // raise the expected size.
    for (const QAction* action : form_->actions()) {
        shortcuts += action->shortcut().isEmpty() ? 0 : 1;
    }
    // The 3 menu-mnemonic rows plus one row per shortcut; with 10 shortcut actions, for example,
    // the section must hold exactly 13 rows.
    EXPECT_EQ(rows.size(), 3 + shortcuts);
}

TEST_F(KeyboardHelp, IsReadOnlyResizableAndClosesWithEsc) {
    TKeyboardHelp& help = form_->KeyboardHelp();
    EXPECT_EQ(help.List()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(help.isSizeGripEnabled());
    help.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    // The window is activated and must be active first, so that Esc reaches it rather than the
    // main window.
    QTest::keyClick(help.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace rcterm::test
