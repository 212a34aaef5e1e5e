#pragma once
// A read-only table model over a fetched statement result, with the header roles grids and
// exports read (field names upper case, types, display formats, captions). It serves the
// grid viewer and tests; forms bind grids to their dataset's model.

#include "core/db/pg_connection.h"

#include <QAbstractTableModel>
#include <QHash>

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject *parent = nullptr);
    ResultModel(PgResult &&result, QObject *parent = nullptr);
    void setResult(PgResult &&result);
    const PgResult &result() const { return m_res; }

    void setCaption(const QString &field, const QString &caption);
    void setFormat(const QString &field, const QString &format);
    void setValueList(const QString &field, const QString &valueList);
    void setVisible(const QString &field, bool visible);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Meta { QString caption, format, valueList; bool visible = true; };
    int col(const QString &field) const;
    PgResult m_res;
    QVector<Meta> m_meta;
};
