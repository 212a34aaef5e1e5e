#pragma once
// A table of 100 000 rows x 20 columns for the grid benchmarks. The values are kept as a
// plain table and handed out as the dataset adapter hands out a dataset's values; each
// benchmark fills them with its own kinds of value and adds its own header roles.
#include "core/data/field_roles.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <functional>
#include <vector>

constexpr int kRows = 100000, kCols = 20;

class BenchTableModel : public QAbstractTableModel {
public:
    std::vector<QVariant> values;
    explicit BenchTableModel(const std::function<QVariant(int row, int col)> &value)
    {
        values.reserve(size_t(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) values.push_back(value(r, c));
    }
    int rowCount(const QModelIndex & = {}) const override { return kRows; }
    int columnCount(const QModelIndex & = {}) const override { return kCols; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role == FieldRole::Value || role == Qt::EditRole || role == Qt::DisplayRole)
            return values[size_t(i.row()) * kCols + size_t(i.column())];
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole || role == FieldRole::Name) return QStringLiteral("KOLON_%1").arg(s);
        return columnRole(s, role);
    }

protected:
    virtual QVariant columnRole(int column, int role) const { return {}; }
};
