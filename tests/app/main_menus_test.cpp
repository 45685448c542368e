/*
 * Checks the main window's menu bar, its popup menu and the actions behind them. This covers
 * captions, shortcuts, categories and start states, and check marks that stay in step between the
 * View menu and the popup. It also covers the still-image actions the two menus share, radio marks
 * versus check marks, and opening the popup by right-click. Items and Marks flatten a menu into
 * strings so that a whole menu compares in one EXPECT_EQ. The fixture creates the form and waits
 * for it to be active before each test.
 */
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"

namespace rcterm::test {
namespace {

class MainMenus : public TerminalFixture {
  protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        CreateForm();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Popup is found by object name and is nullptr if no such menu exists, which some tests assert
    // before use. MainMenu indexes the menu bar: 0 File, 1 View, 2 Help, as the first test checks.
    QMenu* Popup() const { return form_->findChild<QMenu*>("PopupMenu1"); }
    QMenu* MainMenu(int index) const { return form_->menuBar()->actions().at(index)->menu(); }
};

// Each item as the menu shows it: caption and shortcut, "-" for a separator.
QStringList Items(const QMenu* menu) {
    // For example, Connect becomes "&Connect\tCtrl+Q", and an item with no shortcut is just its
    // caption. Only the primary shortcut is listed.
    QStringList items;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            items << "-";
        } else if (item->shortcut().isEmpty()) {
            items << item->text();
        } else {
            items << item->text() + "\t" + item->shortcut().toString();
        }
    }
    return items;
}

// The check marks of a view menu's checkable items, in menu order: "1" checked, "0" not.
QString Marks(const QMenu* menu) {
    // Items that are not checkable add nothing, so the View menu yields 8 characters: basic
    // keypad, full keypad, presets 1 to 5, and freeze.
    QString marks;
    for (const QAction* item : menu->actions()) {
        if (item->isCheckable()) {
            marks += item->isChecked() ? '1' : '0';
        }
    }
    return marks;
}

TEST_F(MainMenus, MenusListTheirItemsInOrderWithShortcuts) {
    QStringList titles;
    for (const QAction* menu : form_->menuBar()->actions()) {
        titles << menu->text();
    }
    // Captions keep their & access markers, so they are compared exactly as set.
    EXPECT_EQ(titles, QStringList({"&File", "&View", "&Help"}));
    EXPECT_EQ(Items(MainMenu(0)),
              QStringList({"&Connect\tCtrl+Q", "&Disconnect\tCtrl+S",
                           "&Virtual Com Port setting...\tCtrl+Z", "Reconnect &automatically", "-",
                           "&Firmware update\tCtrl+U", "-", "&Exit"}));
    // The popup is compared against this same list, item for item. Here "&&" shows as a literal
    // ampersand.
    const QStringList view = {"&Home display && keypad\tCtrl+H",
                              "&Park keypad near display\tCtrl+N",
                              "-",
                              "&Basic keypad On/Off\tCtrl+J",
                              "&Full keypad On/Off\tCtrl+K",
                              "-",
                              "Display Preset &1\tF1",
                              "Display Preset &2\tF2",
                              "Display Preset &3\tF3",
                              "Display Preset &4\tF4",
                              "Display Preset &5\tF5",
                              "-",
                              "&Freeze display\tCtrl+F",
                              "&Save STLL IMAGE\tCtrl+V",
                              "&Copy still image"};
    EXPECT_EQ(Items(MainMenu(1)), view);
    EXPECT_EQ(Items(MainMenu(2)), QStringList({"&Keyboard", "&Event log", "&About..."}));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Items(Popup()), view);
}

TEST_F(MainMenus, EveryActionHasItsCaptionShortcutCategoryAndStartState) {
    struct Expected {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* hint;  // nullptr: not looked at
        const char* category;
        bool checkable;
        bool enabled;
    };
    // Key actions have no shortcut; their tooltip names the key combination instead. The DefPreset
    // actions have no caption but carry Ctrl+F1 to Ctrl+F5. Key actions and Freeze start disabled,
    // while the menu actions that need no image start enabled.
    static const Expected kActions[] = {
        {"actOpen", "&Connect", "Ctrl+Q", nullptr, "FileGroup", false, true},
        {"actClose", "&Disconnect", "Ctrl+S", nullptr, "FileGroup", false, false},
        {"actConfigureConnection", "&Virtual Com Port setting...", "Ctrl+Z", nullptr, "FileGroup",
         false, true},
        {"actReconnect", "Reconnect &automatically", "", nullptr, "FileGroup", true, true},
        {"actLoadUpdate", "&Firmware update", "Ctrl+U", nullptr, "FileGroup", false, false},
        {"actSave", "&Save STLL IMAGE", "Ctrl+V", nullptr, "FileGroup", false, false},
        {"actCopyImage", "&Copy still image", "", nullptr, "FileGroup", false, false},
        {"actExit", "&Exit", "", nullptr, "FileGroup", false, true},
        {"actFreeze", "&Freeze display", "Ctrl+F", nullptr, "ViewGroup", true, false},
        {"actHome", "&Home display && keypad", "Ctrl+H", nullptr, "ViewGroup", false, true},
        {"actPark", "&Park keypad near display", "Ctrl+N", nullptr, "ViewGroup", false, true},
        {"actKeypad", "&Full keypad On/Off", "Ctrl+K", nullptr, "ViewGroup", true, true},
        {"actJKeypad", "&Basic keypad On/Off", "Ctrl+J", nullptr, "ViewGroup", true, true},
        {"actPreset1", "Display Preset &1", "F1", nullptr, "ViewGroup", true, true},
        {"actPreset2", "Display Preset &2", "F2", nullptr, "ViewGroup", true, true},
        {"actPreset3", "Display Preset &3", "F3", nullptr, "ViewGroup", true, true},
        {"actPreset4", "Display Preset &4", "F4", nullptr, "ViewGroup", true, true},
        {"actPreset5", "Display Preset &5", "F5", nullptr, "ViewGroup", true, true},
        {"actDefPreset1", "", "Ctrl+F1", nullptr, "ViewGroup", false, true},
        {"actDefPreset2", "", "Ctrl+F2", nullptr, "ViewGroup", false, true},
        {"actDefPreset3", "", "Ctrl+F3", nullptr, "ViewGroup", false, true},
        {"actDefPreset4", "", "Ctrl+F4", nullptr, "ViewGroup", false, true},
        {"actDefPreset5", "", "Ctrl+F5", nullptr, "ViewGroup", false, true},
        {"actInput", "&INPUT", "", "Alt+I", "LeftGroup", false, false},
        {"actAnt", "&ANT", "", "Alt+A", "LeftGroup", false, false},
        {"actLMinus", "L      ", "", "Ctrl+L", "LeftGroup", false, false},
        {"actLPlus", "      &L", "", "Alt+L", "LeftGroup", false, false},
        {"actBandMinus", "BAND", "", "Ctrl+B", "LeftGroup", false, false},
        {"actBandPlus", "&BAND", "", "Alt+B", "LeftGroup", false, false},
        {"actCMinus", "C      ", "", "Ctrl+C", "LeftGroup", false, false},
        {"actCPlus", "      &C", "", "Alt+C", "LeftGroup", false, false},
        {"actTune", "T&UNE", "", "Alt+U", "LeftGroup", false, false},
        {"actSet", "&SET", "", "Alt+S", "RightGroup", false, false},
        {"actLeftArrow", "&-    ", "", "Alt+-", "RightGroup", false, false},
        {"actRightArrow", "    &+", "", "Alt++", "RightGroup", false, false},
        {"actDisplay", "&DISPLAY", "", "Alt+D", "RightGroup", false, false},
        {"actPower", "&POWER", "", "Alt+P", "RightGroup", false, false},
        {"actOperate", "&OPERATE", "", "Alt+O", "RightGroup", false, false},
        {"actCAT", "CA&T", "", "Alt+T", "RightGroup", false, false},
        {"actOff", "O&FF", "", "Alt+F", "RightGroup", false, false},
        {"actOn", "O&N", "", "Alt+N", "RightGroup", false, false},
    };
    for (const Expected& expected : kActions) {
        SCOPED_TRACE(expected.name);
        // Looks each action up by object name. The ASSERT ends the whole test at the first action
        // that is missing.
        const auto* action = form_->findChild<QAction*>(expected.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), expected.caption);
        // An empty string gives an empty QKeySequence, so "" means no shortcut.
        EXPECT_EQ(action->shortcut(), QKeySequence(expected.shortcut));
        if (expected.hint != nullptr) {
            EXPECT_EQ(action->toolTip(), expected.hint);
        }
        // The category is read from a dynamic property on the action.
        EXPECT_EQ(action->property("category").toString(), expected.category);
        EXPECT_EQ(action->isCheckable(), expected.checkable);
        EXPECT_EQ(action->isEnabled(), expected.enabled);
    }
}

TEST_F(MainMenus, PopupAndViewMenuShowTheSameMarksAtAllTimes) {
    QMenu* view = MainMenu(1);
    QMenu* popup = Popup();
    ASSERT_NE(popup, nullptr);
    // Marks: basic keypad, full keypad, presets 1 to 5, freeze. A first start shows the full
    // keypad.
    EXPECT_EQ(Marks(view), "01001000");
    EXPECT_EQ(Marks(popup), Marks(view));

    // F2 moves the preset mark from position 5 to position 4: "01001000" becomes "01010000".
    // Ctrl+K then clears the full keypad mark, and Ctrl+J sets the basic keypad mark.
    QTest::keyClick(form_.get(), Qt::Key_F2);
    EXPECT_EQ(Marks(view), "01010000");
    EXPECT_EQ(Marks(popup), Marks(view));
    QTest::keyClick(form_.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Marks(view), "00010000");
    EXPECT_EQ(Marks(popup), Marks(view));
    QTest::keyClick(form_.get(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(Marks(view), "10010000");
    EXPECT_EQ(Marks(popup), Marks(view));
    QTest::keyClick(form_.get(), Qt::Key_F5);
    EXPECT_EQ(Marks(view), "10000010");
    EXPECT_EQ(Marks(popup), Marks(view));
    // The checked preset chosen again stays checked, in both menus.
    popup->actions().last()->trigger();
    EXPECT_EQ(Marks(view), "10000010");
    EXPECT_EQ(Marks(popup), Marks(view));
    // Index 7 of the popup is "Display Preset &2" (Home, Park, separator, Basic, Full, separator,
    // Preset 1, Preset 2), so presetItem becomes 2.
    popup->actions().at(7)->trigger();
    EXPECT_EQ(form_->Settings().presetItem, 2);
    EXPECT_EQ(Marks(view), "10010000");
    EXPECT_EQ(Marks(popup), Marks(view));
}

// Freeze, save and copy are the actions themselves in both menus: one shortcut, one enabling.
TEST_F(MainMenus, ViewMenuAndPopupHoldTheStillImageActionsThemselves) {
    // Both menus hold the same QAction objects, so a single enabling applies to both. Copy follows
    // Save's enabled state in both directions.
    MainActions& a = form_->Actions();
    for (QMenu* menu : {MainMenu(1), Popup()}) {
        const QList<QAction*> items = menu->actions();
        EXPECT_TRUE(items.contains(a.actFreeze));
        EXPECT_TRUE(items.contains(a.actSave));
        EXPECT_TRUE(items.contains(a.actCopyImage));
    }
    EXPECT_FALSE(a.actCopyImage->isEnabled());
    a.actSave->setEnabled(true);
    EXPECT_TRUE(a.actCopyImage->isEnabled());
    a.actSave->setEnabled(false);
    EXPECT_FALSE(a.actCopyImage->isEnabled());
}

TEST_F(MainMenus, PopupPresetsOneToFourShowRadioMarksTheMainMenuCheckMarks) {
    // Qt draws a radio mark for an item of an exclusive group, a check mark otherwise.
    const auto radio = [](const QAction* item) {
        return item->actionGroup() != nullptr && item->actionGroup()->isExclusive();
    };
    const QList<QAction*> popup = Popup()->actions();
    const QList<QAction*> view = MainMenu(1)->actions();
    // Indices 6 to 10 are presets 1 to 5. Only the popup's first four are in an exclusive group;
    // preset 5, at index 10, is not.
    for (int i = 6; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(radio(popup[i]), i < 10);
        EXPECT_FALSE(radio(view[i]));
    }
}

TEST_F(MainMenus, RightClickOpensThePopupWhoseItemsExecuteTheActions) {
    bool opened = false;
    // The single-shot timer fires from the event loop while the popup is open. It records whether
    // the open popup is this form's popup, then clicks Preset 2 at the centre of its item, which
    // closes the popup.
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        opened = menu != nullptr && menu == Popup();
        if (menu != nullptr) {
            QAction* preset2 = menu->actions().at(7);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(preset2).center());
        }
    });
    whileOpen.start(0);
    // Through the window, as the window system delivers it: only then comes a context menu event.
    QTest::mouseClick(form_->windowHandle(), Qt::RightButton, {}, QPoint(40, 60));
    // 508 by 216 is the preset 2 size, and the View menu's marks show preset 2 checked.
    EXPECT_TRUE(opened);
    EXPECT_EQ(form_->Settings().presetItem, 2);
    EXPECT_EQ(form_->OuterSize(), QSize(508, 216));
    EXPECT_EQ(Marks(MainMenu(1)), "01010000");
}

}  // namespace
}  // namespace rcterm::test
