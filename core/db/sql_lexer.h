#pragma once
// The lexical rule that the statement parser and the script splitter share.

#include <QString>

// The end of the quoted part that starts at `i` (string literal, quoted identifier, comment,
// dollar-quoted body), or `i` when none starts there.
int SkipSqlQuoted(const QString &sql, int i);
