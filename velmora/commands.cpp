// Rights rules and the click of a main-window command.

#include "velmora/commands.h"

#include "core/services/action_log.h"
#include "core/dm/data_module.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"


#include <algorithm>

RightsRule operator&&(RightsRule a, RightsRule b)
{
    // Both sides become one rule that stops at a failing left side. An empty rule holds for
    // everyone, so it leaves the other side to decide.
    return RightsRule([a = std::move(a), b = std::move(b)](const t_user &u) { return a(u) && b(u); });
}

RightsRule operator||(RightsRule a, RightsRule b)
{
    // An empty rule on either side makes the whole rule hold for everyone.
    return RightsRule([a = std::move(a), b = std::move(b)](const t_user &u) { return a(u) || b(u); });
}

RightsRule Granted(RightsLetter right)
{
    return RightsRule([right](const t_user &u) {
        const QString &letter = u.*right;
        return !letter.isEmpty() && letter != QLatin1String("H");
    });
}

RightsRule Among(RightsLetter right, const char *letters)
{
    const QString allowed = QString::fromLatin1(letters);
    return RightsRule([right, allowed](const t_user &u) {
        const QString &letter = u.*right;
        // The length test is needed because contains() is true for an empty string and for a run
        // such as "OY" itself.
        return letter.size() == 1 && allowed.contains(letter);
    });
}

RightsRule OrgIs(std::initializer_list<int> orgTypes)
{
    // The list's backing array ends with the caller's expression, so the rule keeps its own copy.
    const std::vector<int> types(orgTypes);
    return RightsRule([types](const t_user &u) {
        return std::find(types.begin(), types.end(), int(u.org_tip)) != types.end();
    });
}

RightsRule OrgHasBit(int bit)
{
    return RightsRule([bit](const t_user &u) { return (u.org_tip & bit) != 0; });
}

bool CommandAvailable(const MainCommand &command, const t_user &user)
{
    return command.isConnected() && command.rule(user);
}

void RunMainCommand(const MainCommand &command, TAnaForm &mainWindow)
{
    if (!command.isConnected())
        return;
    if (command.recheckOnClick && !command.rule(CurrentUser))
        return;
    // The row is written before the entry runs, so the click is logged even when the entry throws.
    if (!command.logName.isEmpty())
        WriteLog(mainWindow.objectName(), command.logName, QString(), 0);
    command.run(mainWindow);
}

QString SqlTraceKey(const QString &login)
{
    return TDM1::applicationNameFor(login);
}

void ApplyMainWindowCommands(TAnaForm &mainWindow)
{
    TAnaForm *window = &mainWindow;
    for (const MainCommand &c : MainWindowCommands()) {
        if (c.isSubmenu)
            continue;
        // The click handler keeps this address, so the table's elements must stay in place as long
        // as the window can be clicked.
        const MainCommand *command = &c;
        if (c.isConnected())
            window->setCommand(c.component, [command, window] { RunMainCommand(*command, *window); });
        window->setAvailable(c.component, c.rule(CurrentUser));
    }
}
