// Rights rules and the click of a main-window command.

#include "velmora/commands.h"

#include "core/services/action_log.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>

RightsRule operator&&(RightsRule a, RightsRule b)
{
    return RightsRule([a = std::move(a), b = std::move(b)](const t_user &u) { return a(u) && b(u); });
}

RightsRule operator||(RightsRule a, RightsRule b)
{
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
        return letter.size() == 1 && allowed.contains(letter);
    });
}

RightsRule OrgIs(std::initializer_list<int> orgTypes)
{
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

void RunMainCommand(const MainCommand &command, QWidget &mainWindow)
{
    if (!command.isConnected())
        return;
    if (command.recheckOnClick && !command.rule(CurrentUser))
        return;
    if (!command.logName.isEmpty())
        WriteLog(mainWindow.objectName(), command.logName, QString(), 0);
    command.run(mainWindow);
}

QString SqlTraceKey(const QString &login)
{
    return TDM1::applicationNameFor(login);
}

const std::vector<MainMenuRule> &MainMenuRules()
{
    static const std::vector<MainMenuRule> rules{
        {QStringLiteral("Pazarlama"), Among(&t_user::diger05, "Y")},
        {QStringLiteral("Rapor"), Granted(&t_user::diger07)},
    };
    return rules;
}

namespace {

QObject *findItem(QWidget &mainWindow, const QString &component)
{
    if (auto *action = mainWindow.findChild<QAction *>(component))
        return action;
    return mainWindow.findChild<QWidget *>(component);
}

void setState(QObject *item, bool visible, bool enabled)
{
    if (auto *action = qobject_cast<QAction *>(item)) {
        action->setVisible(visible);
        action->setEnabled(enabled);
    } else if (auto *widget = qobject_cast<QWidget *>(item)) {
        widget->setVisible(visible);
        widget->setEnabled(enabled);
    }
}

bool isVisible(QObject *item)
{
    if (auto *action = qobject_cast<QAction *>(item))
        return action->isVisible();
    if (auto *widget = qobject_cast<QWidget *>(item))
        return !widget->isHidden();
    return false;
}

} // namespace

void ApplyMainWindowCommands(QWidget &mainWindow, const t_user &user)
{
    for (const MainCommand &c : MainWindowCommands()) {
        if (c.isSubmenu)
            continue;
        QObject *item = findItem(mainWindow, c.component);
        if (!item)
            continue;
        const bool allowed = c.rule(user);
        if (c.effect == RuleEffect::Show)
            setState(item, allowed, c.isConnected());
        else
            setState(item, isVisible(item), allowed && c.isConnected());

        QWidget *window = &mainWindow;
        const MainCommand *command = &c;
        if (auto *action = qobject_cast<QAction *>(item))
            QObject::connect(action, &QAction::triggered, window, [command, window] { RunMainCommand(*command, *window); });
        else if (auto *button = qobject_cast<QAbstractButton *>(item))
            QObject::connect(button, &QAbstractButton::clicked, window, [command, window] { RunMainCommand(*command, *window); });
    }
    for (const MainMenuRule &m : MainMenuRules()) {
        for (QMenu *menu : mainWindow.findChildren<QMenu *>()) {
            if (menu->title() == m.menu)
                menu->menuAction()->setEnabled(m.rule(user));
        }
    }
}
