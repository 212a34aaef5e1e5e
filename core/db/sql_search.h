#pragma once
// The one helper that builds every text search: lower() of both sides (the database's
// Turkish rules), optionally accent-insensitive through unaccent, the value always bound.

#include <QString>
#include <QStringList>

enum class SearchKind { Contains, StartsWith, Equals };

// "lower(CAST(col AS text)) LIKE lower(:param) ESCAPE '\'" (Equals: "="); with ignoreAccents both sides go
// through unaccent after lower. `column` must be one of `allowedColumns` (else DbError).
QString SearchCondition(const QString &column, SearchKind kind, const QString &paramName,
                        const QStringList &allowedColumns, bool ignoreAccents = false);
// The value to bind for a kind: "%text%", "text%" (the text's own \, % and _ escaped, so that
// they match themselves) or the text unchanged.
QString SearchPattern(const QString &text, SearchKind kind);
