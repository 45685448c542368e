/*
 * Builds the keyboard help from the tables and widgets the windows themselves use, so the help
 * follows the key codes and accelerators. KeySendsText resolves a key plainly and with each of the
 * four modifiers to list every code it can send. The section builders walk the typed keys, the
 * stepping letters, each keypad's buttons, and the menu bar and window actions. Each becomes a row
 * of keys, what they act on and what is sent.
 */
#include "app/keyboard_help_rows.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "app/main_actions.h"
#include "app/main_keyboard.h"
#include "keys/keypad_button.h"
#include "keys/keypad_window.h"

namespace rcterm {

namespace {

// The keys whose held state can change what other keys send; KeySendsText tries each in this
// order.
constexpr KeyAction kModifierKeys[] = {KeyAction::Display, KeyAction::Operate, KeyAction::Power,
                                       KeyAction::CAT};

// Decimal, then two upper-case hex digits: 10 becomes "10 (0x0A)", since "a" is upper-cased and
// padded to "0A".
QString Code(std::uint8_t code) {
    return QString("%1 (0x%2)")
        .arg(code)
        .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

QString Name(KeyAction key) {
    return QString::fromLatin1(KeyName(key));
}

QString Letter(char letter) {
    return QString(QLatin1Char(letter));
}

// The key action a button or item executes, by its place in the action list.
std::optional<KeyAction> KeyOfAction(const MainActions& actions, const QAction* action) {
    // A button whose action matches no key action gives nullopt and is left out of the help.
    for (KeyAction key : kAllKeyActions) {
        if (actions.Key(key) == action) {
            return key;
        }
    }
    return std::nullopt;
}

// The Ctrl letters of the stepping keys; both the main window and the full keypad take them.
void AddSteppingRows(std::vector<KeyHelpRow>& rows) {
    for (const SteppingLetter& stepping : kSteppingLetters) {
        // The row is labelled and described by the pair's minus key.
        rows.push_back({"Ctrl+" + Letter(stepping.letter), Name(stepping.minus),
                        KeySendsText(stepping.minus)});
    }
}

// Held down, a modifier's letter holds it; with Ctrl, its release latches or unlatches it.
void AddModifierRows(std::vector<KeyHelpRow>& rows, char letter, KeyAction key) {
    rows.push_back({Letter(letter) + " held down", Name(key) + " held",
                    "the keys typed meanwhile send their combinations with " + Name(key)});
    rows.push_back({"Ctrl+" + Letter(letter), Name(key) + " latched or unlatched", "nothing"});
}

KeyHelpSection MainWindowSection() {
    KeyHelpSection section{"Main window", {}};
    for (const TypedKey& typed : kTypedKeys) {
        section.rows.push_back({Letter(typed.character), Name(typed.key), KeySendsText(typed.key)});
        // A modifier key gets two more rows after its own: holding its letter, and latching it
        // with Ctrl.
        if (ModifierOf(typed.key) != Modifier::None) {
            AddModifierRows(section.rows, typed.character, typed.key);
        }
    }
    AddSteppingRows(section.rows);
    section.rows.push_back({QKeySequence(kOffKey).toString() + ", on release", Name(KeyAction::Off),
                            KeySendsText(KeyAction::Off)});
    section.rows.push_back(
        {QKeySequence(kFrontKey).toString(), "the visible keypad window to the front", "nothing"});
    return section;
}

// A keypad types the accelerator letters of its buttons, with or without Alt.
KeyHelpSection KeypadSection(const QString& title, const MainActions& actions,
                             const KeypadWindow& keypad) {
    KeyHelpSection section{title, {}};
    // Buttons without a key action or an accelerator are skipped; the rest are sorted below, as
    // child order means nothing here.
    for (const KeypadButton* button : keypad.findChildren<KeypadButton*>()) {
        const std::optional<KeyAction> key = KeyOfAction(actions, &button->Action());
        if (!key || button->Accelerator().isNull()) {
            continue;
        }
        section.rows.push_back({QString(button->Accelerator()), Name(*key), KeySendsText(*key)});
    }
    // Sorted by the accelerator's text as QString compares it, so digits come before upper-case
    // letters and those before lower-case.
    std::sort(section.rows.begin(), section.rows.end(),
              [](const KeyHelpRow& a, const KeyHelpRow& b) { return a.keys < b.keys; });
    return section;
}

KeyHelpSection MenuSection(const MainActions& actions, const QMenuBar& menuBar) {
    KeyHelpSection section{"Menus", {}};
    for (const QAction* menu : menuBar.actions()) {
        // The &-marked letter of a menu title gives its Alt sequence, e.g. "&File" gives Alt+F; a
        // title with none gives no row.
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        if (!mnemonic.isEmpty()) {
            section.rows.push_back(
                {mnemonic.toString(), QString(menu->text()).remove('&') + " menu", QString()});
        }
    }
    // Shortcuts are read from the actions added to the widget that owns MainActions.
    const QWidget* window = qobject_cast<const QWidget*>(actions.parent());
    for (const QAction* action : window->actions()) {
        if (action->shortcut().isEmpty()) {
            continue;
        }
        // An action with no text is captioned by its tooltip; otherwise by its icon text, which Qt
        // derives from the text when none is set.
        const QString caption = action->text().isEmpty() ? action->toolTip() : action->iconText();
        section.rows.push_back({action->shortcut().toString(), caption, QString()});
    }
    return section;
}

}  // namespace

QString KeySendsText(KeyAction key) {
    // ON sends no code, so it is answered before ResolveKey is asked.
    if (key == KeyAction::On) {
        return "no code: pulses the amplifier's power-on line";
    }
    const KeyCommand plain = ResolveKey(key, Modifier::None);
    QString text = Code(plain.code);
    // OFF is listed with its plain code only, no combinations.
    if (key == KeyAction::Off) {
        return text + ", after Yes to the question";
    }
    for (KeyAction modifierKey : kModifierKeys) {
        const KeyCommand combined = ResolveKey(key, ModifierOf(modifierKey));
        // A modifier is named only where it changes the code; if a key sends the same code with
        // DISPLAY held, DISPLAY is not mentioned.
        if (combined.code != plain.code) {
            text += QString("; with %1 held: %2").arg(Name(modifierKey), Code(combined.code));
            if (combined.releaseModifier) {
                text += ", then " + Name(modifierKey) + " released";
            }
        }
    }
    return text;
}

std::vector<KeyHelpSection> KeyboardHelpSections(const MainActions& actions,
                                                 const QMenuBar& menuBar,
                                                 const KeypadWindow& fullKeypad,
                                                 const KeypadWindow& basicKeypad) {
    // The accelerator rows are sorted inside KeypadSection; the stepping, modifier and mouse rows
    // added after them stay unsorted at the end.
    KeyHelpSection full = KeypadSection("Full keypad window", actions, fullKeypad);
    AddSteppingRows(full.rows);
    for (const TypedKey& typed : kTypedKeys) {
        if (ModifierOf(typed.key) != Modifier::None) {
            AddModifierRows(full.rows, typed.character, typed.key);
        }
    }
    full.rows.push_back({"Right click on DISPLAY, OPERATE, POWER or CAT",
                         "that modifier latched or unlatched", "nothing"});
    full.rows.push_back({"Mouse wheel over BAND, L, C or -/+", "one step down or up per notch",
                         "the code of that key"});
    // Sections appear as main window, full keypad, basic keypad, menus.
    return {MainWindowSection(), full, KeypadSection("Basic keypad window", actions, basicKeypad),
            MenuSection(actions, menuBar)};
}

}  // namespace rcterm
