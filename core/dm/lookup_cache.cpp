/*
 * Runs a statement once and serves its rows from memory until it is closed, or serves rows that
 * were added by hand. open combines the stored parameters with the master's first row, executes
 * the statement and copies column names and values; reads then go through fieldIndex and rowValue.
 * Names are upper-cased both when stored and when looked up.
 */
#include "core/dm/lookup_cache.h"

#include "core/db/pg_connection.h"

LookupCache::LookupCache(PgConnection *connection, QObject *parent) : QObject(parent), m_conn(connection) {}

QStringList LookupCache::paramNames() const { return parseStatement(m_sql).names; }

void LookupCache::setParam(const QString &name, const QVariant &value) { m_params.insert(name.toUpper(), value); }

QVariant LookupCache::param(const QString &name) const { return m_params.value(name.toUpper()); }

void LookupCache::open()
{
    if (m_memory) {
        m_active = true;
        return;
    }
    // An open lookup keeps its rows: a changed parameter or master row takes effect after close or
    // refresh.
    if (m_active) return;
    // Master values go into a copy, where they override stored ones of the same name for this run
    // and leave m_params as it was.
    QVariantMap params = m_params;
    if (m_master && m_master->isActive() && m_master->recordCount() > 0)
        for (const QString &p : paramNames()) {
            const int i = m_master->fieldIndex(p);
            if (i >= 0) params.insert(p.toUpper(), m_master->rowValue(0, i));
        }
    PgResult r = m_conn->exec(m_sql, params);
    m_fields.clear();
    for (const auto &c : r.columns()) m_fields << c.name.toUpper();
    m_rows.clear();
    m_rows.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) m_rows.push_back(r.rowValues(i));
    m_active = true;
}

void LookupCache::close()
{
    m_active = false;
    // Rows of a memory table survive closing, since no statement could load them again.
    if (!m_memory) m_rows.clear();
}

int LookupCache::fieldIndex(const QString &name) const
{
    const QString n = name.toUpper();
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == n) return i;
    return -1;
}

const QVariant &LookupCache::rowValue(int row, int fieldIndex) const
{
    // The method returns a reference, so the null for a closed lookup or a bad index must outlive
    // the call.
    static const QVariant null;
    if (!m_active || row < 0 || row >= m_rows.size() || fieldIndex < 0 || fieldIndex >= m_rows[row].size())
        return null;
    return m_rows[row][fieldIndex];
}

QVariant LookupCache::value(int row, const QString &field) const { return rowValue(row, fieldIndex(field)); }

void LookupCache::addField(const QString &name)
{
    m_memory = true;
    m_fields << name.toUpper();
}

void LookupCache::appendRow(const QVariantList &values)
{
    m_memory = true;
    m_rows.push_back(values);
}
