/*
 * Keeps a process-wide register of the table columns that hold a master row's key, and searches
 * those columns in the database to tell whether a given key is still used. The register starts
 * with the core's own entries at its first use, DeclareRecordReferences() adds to it, and the
 * lookups copy from it under the same lock. IsRecordInUse() takes such a copy, lets the catalogue
 * narrow it to the columns present, then queries these one by one until one holds the key.
 * DeleteTargetOf() reads from a delete statement the names a caller needs to ask that question.
 */
#include "core/db/record_use.h"

#include "core/db/pg_connection.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Shared by all threads: hold the lock for refs and masters alike, since one declaration may
// change both.
struct Registry {
    QMutex lock;
    QHash<QString, QVector<RecordReference>> refs;   // key: "TABLE.COLUMN"
    QVector<std::pair<QString, QString>> masters;
};

void declareCore(Registry &r);

// The first call fills the registry inside a static's initializer, which C++ runs once even when
// several threads arrive together, so declareCore() works without the lock. The object is not
// deleted and stays usable while other statics are destroyed at exit.
Registry &registry()
{
    static Registry *r = [] {
        auto *x = new Registry;
        declareCore(*x);
        return x;
    }();
    return *r;
}

// Matches upper-case names only ("servislr" fails), so callers convert first. IsRecordInUse()
// joins these names with commas and puts them into SQL text, where a comma, blank or quote inside
// a name would break the statement.
bool isName(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z_][A-Z0-9_]*(\\.[A-Z_][A-Z0-9_]*)?$"));
    return re.match(s).hasMatch();
}

// Drops a schema ("norvam.SERVISLR" -> "SERVISLR") so a master is found however it is named.
QString bareName(const QString &table)
{
    const QString t = table.trimmed().toUpper();
    // Without a dot lastIndexOf() gives -1, and mid(0) keeps the whole name.
    return t.mid(t.lastIndexOf(u'.') + 1);
}

// Declarations and lookups share this key, so case, outer blanks and the master's schema make no
// difference: "norvam.servislr" with "ser_kod" gives "SERVISLR.SER_KOD".
QString keyOf(const QString &table, const QString &column) { return bareName(table) + u'.' + column.trimmed().toUpper(); }

void add(Registry &r, const QString &table, const QString &keyColumn, const QVector<RecordReference> &refs)
{
    const QString k = keyOf(table, keyColumn);
    // Has to come before refs[k], which would insert an empty entry for a refused name.
    if (!isName(bareName(table)) || !isName(keyColumn.trimmed().toUpper())) return;
    auto &list = r.refs[k];
    if (list.isEmpty()) r.masters.push_back({bareName(table), keyColumn.trimmed().toUpper()});
    for (const RecordReference &ref : refs) {
        const RecordReference up{ref.table.trimmed().toUpper(), ref.column.trimmed().toUpper()};
        if (!isName(up.table) || !isName(up.column)) continue;
        // A pair declared twice is kept once, so the same column is not searched twice.
        bool have = false;
        for (const RecordReference &x : list) have = have || (x.table == up.table && x.column == up.column);
        if (!have) list.push_back(up);
    }
}

// The core's own master lists and the rows of the suite that refer to them.
void declareCore(Registry &r)
{
    // Dealers and service points: their work orders, labour lines, claims, invoices, sales,
    // vehicles, staff, accounts, rights and databases.
    add(r, QStringLiteral("SERVISLR"), QStringLiteral("SER_KOD"),
        {{QStringLiteral("ISEMRI"), QStringLiteral("SERVIS_KOD")},
         {QStringLiteral("ISCILIK"), QStringLiteral("SERVIS_KOD")},
         {QStringLiteral("ISEAYRIN"), QStringLiteral("SERVIS_KOD")},
         {QStringLiteral("ISCIUSTA"), QStringLiteral("SERVIS_KOD")},
         {QStringLiteral("CLAIMM"), QStringLiteral("CL_BAYI")},
         {QStringLiteral("SERFAT"), QStringLiteral("BAYI_KOD")},
         {QStringLiteral("BASATIS"), QStringLiteral("BAYI")},
         {QStringLiteral("ARAC"), QStringLiteral("BAYI_KOD")},
         {QStringLiteral("CARI"), QStringLiteral("BAYI_KOD")},
         {QStringLiteral("BAYIRT"), QStringLiteral("BAYI_KOD")},
         {QStringLiteral("BAYIDB"), QStringLiteral("BAYI")}});
}

} // namespace

QString RecordInUseText() { return QStringLiteral("Bu Kayıt Kullanılmış. Silinemez!"); }

void DeclareRecordReferences(const QString &table, const QString &keyColumn, const QVector<RecordReference> &refs)
{
    Registry &r = registry();
    QMutexLocker l(&r.lock);
    add(r, table, keyColumn, refs);
}

QVector<RecordReference> RecordReferencesOf(const QString &table, const QString &keyColumn)
{
    Registry &r = registry();
    QMutexLocker l(&r.lock);
    // Returns a copy, so the lock is not held while the caller runs its queries. An undeclared
    // master gives an empty list.
    return r.refs.value(keyOf(table, keyColumn));
}

QVector<std::pair<QString, QString>> DeclaredRecordMasters()
{
    Registry &r = registry();
    QMutexLocker l(&r.lock);
    return r.masters;
}

bool IsRecordInUse(PgConnection &c, const QString &table, const QString &keyColumn, const QVariant &key)
{
    // A null or blank key counts as unused without asking the database.
    if (key.isNull() || (key.typeId() == QMetaType::QString && key.toString().trimmed().isEmpty())) return false;
    const QVector<RecordReference> refs = RecordReferencesOf(table, keyColumn);
    if (refs.isEmpty()) return false;
    // Only the referring columns this database has (one look at the catalogue for all).
    QStringList tables, columns;
    for (const RecordReference &ref : refs) {
        tables << ref.table.toLower();
        columns << ref.column.toLower();
    }
    // unnest() pairs the two lists by position, so item i of T belongs to item i of C. Only
    // schemas on the connection's search path count, as the query below names the table without
    // one.
    const PgResult present = c.exec(QStringLiteral(
        "SELECT r.t, r.c FROM unnest(string_to_array(:T, ','), string_to_array(:C, ',')) AS r(t, c)"
        " WHERE EXISTS (SELECT 1 FROM information_schema.columns i WHERE i.table_name::text = r.t"
        " AND i.column_name::text = r.c AND i.table_schema::name = ANY (current_schemas(false)))"),
        {{QStringLiteral("T"), tables.join(u',')}, {QStringLiteral("C"), columns.join(u',')}});
    // Text keys are trimmed here as the column is by TRIM() below: 'B12' padded to ten characters
    // still matches "B12".
    const QString value = key.typeId() == QMetaType::QString ? key.toString().trimmed() : key.toString();
    for (int i = 0; i < present.rowCount(); ++i) {
        const QString t = present.value(i, 0).toString().toUpper(), col = present.value(i, 1).toString().toUpper();
        if (!isName(t) || !isName(col)) continue;   // the names come from the fixed list above
        // Compared as text, so a code column of any width (or a number column) matches.
        const PgResult hit = c.exec(QStringLiteral("SELECT 1 FROM %1 WHERE TRIM(CAST(%2 AS text)) = :K LIMIT 1").arg(t, col),
                                    {{QStringLiteral("K"), value}});
        if (hit.rowCount() > 0) return true;
    }
    return false;
}

// The pattern is anchored at the start only, so conditions after the first parameter are accepted
// and ignored. "delete from isemri where no = :p and x = 1" gives ISEMRI, NO and P; a first
// condition without a named parameter gives an empty target.
DeleteTarget DeleteTargetOf(const QString &deleteSql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*DELETE\\s+FROM\\s+([A-Za-z_][\\w]*(?:\\.[A-Za-z_]\\w*)?)\\s+WHERE\\s+(?:\\w+\\.)?([A-Za-z_]\\w*)\\s*=\\s*:(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(deleteSql);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toUpper(), m.captured(2).toUpper(), m.captured(3).toUpper()};
}
