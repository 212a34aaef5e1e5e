#pragma once
// The commands of the main window: every tile and menu item with its caption, its click log
// name, its rights rule and the entry routine it runs. The table lives here, in the program,
// because only the program links every subsystem; the core's main window knows none of them.

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TAnaForm;
struct t_user;

// A rights rule over the logged-in user; an empty rule always holds.
class RightsRule {
public:
    RightsRule() = default;
    explicit RightsRule(std::function<bool(const t_user &)> test) : m_test(std::move(test)) {}
    bool operator()(const t_user &u) const { return !m_test || m_test(u); }
    bool isAlways() const { return !m_test; }
    friend RightsRule operator&&(RightsRule a, RightsRule b);
    friend RightsRule operator||(RightsRule a, RightsRule b);

private:
    std::function<bool(const t_user &)> m_test;
};

using RightsLetter = QString t_user::*;
// The right is granted: a letter other than "H". An empty letter means no right.
RightsRule Granted(RightsLetter right);
// The right holds exactly one of the letters, e.g. Among(&t_user::stok, "OY").
RightsRule Among(RightsLetter right, const char *letters);
// The user's organisation type is one of the values.
RightsRule OrgIs(std::initializer_list<int> orgTypes);
// The user's organisation type has the bit set (1 automotive, 2 bus).
RightsRule OrgHasBit(int bit);

// What the rule of an item switches: menu items are enabled or disabled, tiles and a few
// menu items are shown or hidden.
enum class RuleApplies { ToEnabled, ToVisible };

// The entry of an item: runs with the main window, which owns the forms it opens.
using CommandRun = std::function<void(TAnaForm &mainWindow)>;

// Where an item sits: a tile, an item of a top-level menu, or an item of the menu bar itself.
enum class CommandPlace { Tile, MenuItem, MenuBar };

struct MainCommand {
    CommandPlace place = CommandPlace::MenuItem;
    QString menu;        // caption of its top-level menu; empty for tiles and menu-bar items
    QString submenu;     // component of the submenu the item sits in; empty when none
    QString component;   // objectName of the tile or menu item
    QString caption;     // its text ("&" marks the access key)
    QString logName;     // detail of the click's log row; empty: the click is not logged
    RightsRule rule;     // when the item is enabled (or shown)
    RuleApplies applies = RuleApplies::ToEnabled;
    bool recheckOnClick = false;   // the rule is tested again on click: nothing happens when it fails
    bool isSubmenu = false;        // a menu item that only opens a submenu
    QString routine;     // the entry routine with its fixed arguments, as the item calls it
    CommandRun run;      // empty while the subsystem behind the item is not built

    bool isTile() const { return place == CommandPlace::Tile; }
    bool isConnected() const { return bool(run); }
};

// The table, in the order of the window: tiles, then the menus left to right.
const std::vector<MainCommand> &MainWindowCommands();
const MainCommand *FindMainCommand(const QString &component);

// The item may be used by the user: its rule holds and its entry is connected.
bool CommandAvailable(const MainCommand &command, const t_user &user);

// A click: re-checks the rule where the item asks for it, writes the click log row
// (module = the main window's component name, detail = the log name) and runs the entry.
void RunMainCommand(const MainCommand &command, TAnaForm &mainWindow);

// Applies the table to the main window: every connected item's click runs RunMainCommand,
// and an item whose rule fails for the logged-in user is made unavailable. The window's
// own rights view still decides what it shows; an item without an entry stays disabled.
void ApplyMainWindowCommands(TAnaForm &mainWindow);

// The SQL trace key: the application name the main connection reports to the server.
QString SqlTraceKey(const QString &login);
