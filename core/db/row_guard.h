#pragma once
// A save writes only over the row it read. Before an UPDATE or DELETE of a row that a form
// read, the row is read again as it is now, locked inside the save's transaction
// (SELECT ... FOR UPDATE with the statement's own WHERE); when it is gone, or a column the form
// read holds another value now, the save is refused with RowChangedText() and writes nothing.
// The columns in which the server records who and when (INS_USER, UPD_DATE...) are not
// compared: its triggers set them on every write. What the server sets as part of a save
// (stamps, numbers, totals) comes back into the form's copy through the written row (RETURNING),
// so the next save of the same copy is not taken for another user's change.
//
// The dataset does this for every row it writes through its update statements; a form that
// writes a row with statements of its own locks it with LockRowAsRead() first.

#include "core/db/pg_connection.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class Dataset;

// "Kayıt siz açtıktan sonra başka bir kullanıcı tarafından değiştirildi. ..."
QString RowChangedText();
// The refusal of a save whose row another session changed or deleted (SQLSTATE 40001).
DbError RowChangedError();
bool IsRowChangedError(const DbError &error);

// The row an UPDATE or DELETE writes, as its statement names it: the table, the name its
// columns go by (the alias, else the table), the statement's FROM / USING list and WHERE
// condition. Empty for another kind of statement.
struct WriteTarget {
    enum Kind { None, Update, Delete, Insert };
    Kind kind = None;
    QString table, alias, from, where;
    bool returning = false;   // the statement has a RETURNING list of its own
    QString ref() const { return alias.isEmpty() ? table : alias; }
    bool isValid() const { return kind != None && !table.isEmpty(); }
};
WriteTarget WriteTargetOf(const QString &sql);

// "SELECT <columns> FROM <table> ... WHERE <where> FOR UPDATE": the rows the statement writes,
// locked, with the given select list (by default every column). Empty when the statement has
// no WHERE.
QString LockStatementOf(const WriteTarget &target, const QString &columns = {});
// The statement with `columns` appended to what it returns: "... RETURNING <own list>, 0 AS
// <RowFollowsColumn()>, <columns>". The statement unchanged when it is no INSERT or UPDATE.
QString WithWrittenRow(const QString &sql, const WriteTarget &target, const QString &columns);
QString RowFollowsColumn();

// A column in which the server records who wrote a row or when (INS_USER, UPD_DATE,
// TEK_UPD_DATE...).
bool IsServerStampColumn(const QString &column);

// For a form's own statements on its dataset's current row (a list's delete of the row it
// shows): locks the row `where` names in `table` (parameters as in an update statement of the
// dataset: :FIELD, :OLD_FIELD, the dataset's parameters) inside the caller's transaction and
// compares it with the row as the dataset read it; `check` (the form's own rule on the row's
// state) reads it as it is now first. Throws RowChangedError() when the row is gone or changed;
// returns its columns as they are now (names upper case).
QVariantMap LockRowAsRead(Dataset &dataset, const QString &table, const QString &where,
                          const std::function<void(const QVariantMap &now)> &check = {});
