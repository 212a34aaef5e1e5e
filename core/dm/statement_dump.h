#pragma once
// The statement dump of the active form (Ctrl+F11): for every dataset of the form its
// statement and its parameters. Values of secret parameters (names containing PASS, SIFRE or
// PAROLA) are never shown.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QObject;
class QWidget;

struct StatementInfo {
    QString name;                             // the dataset's component name
    QString sql;
    QList<QPair<QString, QVariant>> params;   // in order of appearance in the statement
};

// True for a parameter whose value is a secret.
bool IsSecretParamName(const QString &name);
// The text of the dump: name + ".Sql:", the statement and an empty line; then, when there
// are parameters, name + ".Params:" and one "NAME=value" line each; then an empty line.
QString FormatStatementDump(const QList<StatementInfo> &items);
// The statements of the datasets owned by `form`, in creation order.
QList<StatementInfo> CollectStatements(const QObject *form);
// Builds the dump of the active window and shows it in the message board when it is not
// empty; returns the text.
QString DumpActiveFormSql();
// Installs the application-wide Ctrl+F11 key handler that runs DumpActiveFormSql (once).
void InstallDumpHotkey();
