#pragma once
// Temporary model adapter between a dataset and item views (display text, raw values,
// header roles, cursor kept in step with the view). Replaced by the full adapter.

#include <QAbstractTableModel>
#include <QPointer>

class Dataset;
class QAbstractItemView;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_ds; }
    int fieldIndexOfColumn(int column) const;
    int columnOfField(const QString &fieldName) const;
    void bindView(QAbstractItemView *view);
    // In-grid editing (setData edits and posts the row); default off.
    void setEditable(bool editable) { m_editable = editable; }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void rebuildColumns();
    QPointer<Dataset> m_ds;
    QVector<int> m_cols;
    QList<QMetaObject::Connection> m_conns;
    bool m_editable = false;
};
