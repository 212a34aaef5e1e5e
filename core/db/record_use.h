#pragma once
// Master records that other rows use are never deleted. Each master table declares, by its
// key column, the tables and columns whose rows refer to it; a delete through the core (a
// dataset's delete statement, a list's delete) first looks for one such row and refuses with
// "Bu Kayıt Kullanılmış. Silinemez!" when it finds one. Referring tables that the current
// database does not have are skipped.

#include <QString>
#include <QVariant>
#include <QVector>

class PgConnection;

struct RecordReference {
    QString table;    // the referring table ("ISEMRI")
    QString column;   // its column holding the master's key ("SERVIS_KOD")
};

// The text shown when a used record is to be deleted.
QString RecordInUseText();

// Adds referring columns of a master table's key (names are upper-cased; only letters, digits,
// underscores and one schema dot are accepted).
void DeclareRecordReferences(const QString &table, const QString &keyColumn, const QVector<RecordReference> &refs);
QVector<RecordReference> RecordReferencesOf(const QString &table, const QString &keyColumn);
// Every master (table, key column) with declared references.
QVector<std::pair<QString, QString>> DeclaredRecordMasters();

// True when a row of a declared referring table holds this key.
bool IsRecordInUse(PgConnection &c, const QString &table, const QString &keyColumn, const QVariant &key);

// A delete statement "DELETE FROM T WHERE K = :P ..." names its master and key: table T,
// column K, parameter P. Empty when the statement has another shape.
struct DeleteTarget {
    QString table, keyColumn, parameter;
    bool isValid() const { return !table.isEmpty(); }
};
DeleteTarget DeleteTargetOf(const QString &deleteSql);
