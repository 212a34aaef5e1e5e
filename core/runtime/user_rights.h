#pragma once
// The rights letters of t_user read one way. A right is one letter: "Y" write, "O" read only,
// "H" none, and module letters of their own; an empty letter is no right at all.

#include "core/runtime/runtime_state.h"

namespace Rights {
// The letter is one of the letters given ("NYT": N, Y or T); an empty letter never is.
inline bool Is(const QString &right, const char *letters)
{
    return right.size() == 1 && QLatin1String(letters).contains(right.at(0));
}
// "Y": the user may change what the right covers.
inline bool CanWrite(const QString &right) { return right == QLatin1String("Y"); }
// "Y" or "O": the user may see it.
inline bool CanRead(const QString &right) { return Is(right, "YO"); }
// The user type: "A" administrator, "S" supervisor, "K" user.
inline bool IsAdministrator(const t_user &u = CurrentUser) { return u.u_type == QLatin1String("A"); }
inline bool IsSupervisor(const t_user &u = CurrentUser) { return u.u_type == QLatin1String("S"); }
} // namespace Rights
