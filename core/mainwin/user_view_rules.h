#pragma once
// The rights rules of the main window as data: each rule is a condition on the logged-in
// user and an effect on a list of tiles and menu items (by component name). The rules are
// applied in order; where an item is set twice, the later rule wins.

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

struct t_user;

enum class RuleEffect {
    HideWhen,        // condition true: hidden (and, for menu items, disabled)
    DisableWhen,     // condition true: disabled
    EnableExactly,   // enabled exactly when the condition holds
    ShowExactly,     // visible exactly when the condition holds
    Show,            // made visible (no condition)
};

struct UserViewRule {
    int order;
    RuleEffect effect;
    std::function<bool(const t_user &)> condition;
    QStringList components;
    std::function<bool(const t_user &)> applies = {};   // the rule counts only when this holds
};

const QList<UserViewRule> &UserViewRules();

struct RightsState {
    bool visible = true;
    bool enabled = true;
};

// The state of every component that a rule touches; components no rule touches stay
// visible and enabled.
QHash<QString, RightsState> EvaluateUserView(const t_user &user);

// A right letter grants nothing when it is empty or "H".
bool RightIsNone(const QString &letter);
