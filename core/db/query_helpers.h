#pragma once
// Ad-hoc statements on the main connection and the builders of variable statement parts.
// Values are bound by name, {{"NAME", value}} for :NAME; a parameter of the statement without
// a value is refused before the statement is sent (an explicit null QVariant binds NULL).

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Dataset;

// Runs the statement once.
void ExecSql(const QString &sql, const QVariantMap &params = {});
// First column of the first row; `defaultValue` when there is no row or the value is null.
QVariant SelectValue(const QString &sql, const QVariantMap &params, const QVariant &defaultValue);
// Values of the first row in column order (nulls when there is no row).
QVariantList SelectRow(const QString &sql, const QVariantMap &params = {});
// A new, unopened dataset on the main connection with the values bound. With captions (one
// text or a list) the fields are described from the statement and caption i labels column i.
// The caller opens it.
std::unique_ptr<Dataset> OpenQuery(const QString &sql, const QVariantMap &params = {}, const QVariant &captions = {});
// Binds one value (integers as int unless they need 64 bits, floats as double, null clears).
void SetParamValue(Dataset &query, const QString &param, const QVariant &value);
void ClearQueryParams(Dataset &query);
// Appends " " + text to statement line `line` (-1: a new line; missing lines are added as
// empty ones; clear empties the line first). Returns the line used.
int AddSqlLine(Dataset &query, int line, const QString &text, bool clear = false);
// AddSqlLine with a condition, then binds the condition's own parameters by name.
int AddSqlCondition(Dataset &query, int line, const QString &condition, bool clear, const QVariantMap &params);
// Items trimmed and joined with ","; quoted: each in apostrophes with apostrophes doubled;
// unquoted: numbers as they are, anything else quoted.
QString ListToSqlIn(const QStringList &items, bool unquoted = false);
QString TextToSqlIn(const QString &lines, bool unquoted = false);   // one item per non-empty line
// Copies the columns of the same names (except the names listed in `excluded`) from each
// source row into a new target row and posts it; currentOnly: the first source row into the
// target's current row, left in edit for the caller to post. Errors of single columns are skipped.
void CopyRecords(Dataset &source, Dataset &target, const QString &excluded, bool currentOnly);
// Shows the rows of a dataset (opened when needed) in the grid viewer the grid module installs.
void ShowQueryResult(Dataset &query);
void SetQueryResultViewer(std::function<void(Dataset &)> viewer);
// The value as SetParamValue binds it.
QVariant BindableValue(const QVariant &value);
