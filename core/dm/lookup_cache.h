#pragma once
// A read-only cached lookup of the data module: a parameterised statement whose rows are
// held in memory, or a memory table filled by the module. Its interface is the subset of the
// dataset class that the data module uses, with the same names, so the lookups can move onto
// datasets without touching their users.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class PgConnection;

class LookupCache : public QObject {
    Q_OBJECT
public:
    explicit LookupCache(PgConnection *connection, QObject *parent = nullptr);

    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql) { m_sql = sql; }
    QStringList paramNames() const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // A detail lookup takes its parameters from the master's current (first) row.
    void setMaster(LookupCache *master) { m_master = master; }
    LookupCache *master() const { return m_master; }

    void open();
    void close();
    void refresh() { close(); open(); }
    bool isActive() const { return m_active; }
    int recordCount() const { return int(m_rows.size()); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;   // case-insensitive; -1 when absent
    const QVariant &rowValue(int row, int fieldIndex) const;
    QVariant value(int row, const QString &field) const;

    // Memory tables: fields first, then rows in field order.
    void addField(const QString &name);
    void appendRow(const QVariantList &values);
    void clearRows() { m_rows.clear(); }

private:
    PgConnection *m_conn;
    QString m_sql;
    QVariantMap m_params;   // upper-case names
    QPointer<LookupCache> m_master;
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    bool m_active = false;
    bool m_memory = false;
};
