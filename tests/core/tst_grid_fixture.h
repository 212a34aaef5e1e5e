/*
 * makeGridFixture builds a new eight-row, seven-column model on each call: it registers the status
 * value list, writes the header roles of each column from one table and then fills the cells from
 * another. setFixtureCell stores every cell as edit data, and GridFixtureModel hands that same
 * value back under FieldRole::Value. The value list goes into the shared ValueLists instance, not
 * into the model. The model belongs to the parent passed in or, without one, to the caller.
 */
#pragma once
// A small claims-like table shared by the grid, export and print tests: a standard item
// model that answers the field roles the dataset adapter gives (name, format, visibility,
// value list, type) and keeps raw values under FieldRole::Value.

#include "core/data/field_roles.h"
#include "core/data/value_lists.h"

#include <QDate>
#include <QStandardItemModel>

struct GridFixtureField {
    const char *name;
    const char *caption;
    // A QMetaType type id, written as a plain int under FieldRole::FieldType.
    int type;
    const char *format;
    const char *valueList;
    bool visible;
    bool hiddenFromChooser;
};

inline void registerFixtureLists()
{
    ValueLists::instance().put(QStringLiteral("cxTestDurum"),
                               ValueLists::pairs({{1, QStringLiteral("Açık")}, {2, QStringLiteral("Kapalı")}}));
}

// Raw values answer FieldRole::Value from the edit data, as the dataset adapter does.
class GridFixtureModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // No cell stores anything under FieldRole::Value itself, so without this branch the role
        // would answer an invalid QVariant.
        if (role == FieldRole::Value) return QStandardItemModel::data(index, Qt::EditRole);
        return QStandardItemModel::data(index, role);
    }
};

inline void setFixtureCell(QStandardItemModel *m, int r, int c, const QVariant &v)
{
    // setItem passes ownership of the item to the model, which also deletes an item already in
    // that cell.
    auto *it = new QStandardItem;
    it->setData(v, Qt::EditRole);
    m->setItem(r, c, it);
}

// Columns: BAYI_KOD, FIRMA, TARIH, TUTAR (",0.00"), ADET, DURUM (value list), NOTU (hidden,
// never offered in the column chooser).
inline QStandardItemModel *makeGridFixture(QObject *parent = nullptr)
{
    registerFixtureLists();
    // The order here fixes the column numbers 0 to 6 that the cell loop below writes to; move both
    // together.
    static const GridFixtureField fields[] = {
        {"BAYI_KOD", "Bayi", QMetaType::QString, "", "", true, false},
        {"FIRMA", "Firma Adı", QMetaType::QString, "", "", true, false},
        {"TARIH", "Tarih", QMetaType::QDate, "", "", true, false},
        {"TUTAR", "Tutar", QMetaType::Double, ",0.00", "", true, false},
        {"ADET", "Adet", QMetaType::Int, "", "", true, false},
        {"DURUM", "Durum", QMetaType::Int, "", "cxTestDurum", true, false},
        {"NOTU", "Not", QMetaType::QString, "", "", false, true},
    };
    struct Row { const char *dealer; const char *name; QDate date; QVariant amount; int qty; int status; };
    // Tests compare against sums of these rows: B01 has 1234.5 + 100.25 = 1334.75. The last row
    // has neither date nor amount, to cover empty cells.
    const QVector<Row> rows = {
        {"B01", "Çınar Otomotiv", QDate(2026, 1, 5), 1234.5, 3, 1},
        {"B01", "Cem Servis", QDate(2026, 1, 20), 100.25, 1, 2},
        {"B02", "İnci Motor", QDate(2026, 2, 3), 2000.0, 5, 1},
        {"B02", "Ilgaz Oto", QDate(2026, 2, 14), 50.75, 2, 2},
        {"B02", "Şule Ticaret", QDate(2026, 3, 1), 0.0, 0, 1},
        {"B03", "Sema Araç", QDate(2026, 3, 15), 999.99, 4, 2},
        {"B03", "Ömer Yedek Parça", QDate(2026, 3, 31), 10.0, 1, 1},
        {"B03", "Ozan Kaporta", QDate(), QVariant(QMetaType(QMetaType::Double)), 2, 1},
    };
    // The 7 here and in the loop must match the number of entries in fields.
    auto *m = new GridFixtureModel(int(rows.size()), 7, parent);
    for (int c = 0; c < 7; ++c) {
        const auto &f = fields[c];
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(f.caption), Qt::DisplayRole);
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(f.name), FieldRole::Name);
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(f.format), FieldRole::DisplayFormat);
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(f.valueList), FieldRole::ValueListName);
        m->setHeaderData(c, Qt::Horizontal, f.type, FieldRole::FieldType);
        m->setHeaderData(c, Qt::Horizontal, f.visible, FieldRole::Visible);
        m->setHeaderData(c, Qt::Horizontal, f.hiddenFromChooser, FieldRole::HiddenFromChooser);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        setFixtureCell(m, r, 0, QString::fromUtf8(row.dealer));
        setFixtureCell(m, r, 1, QString::fromUtf8(row.name));
        // A missing date becomes a null variant that keeps the QDate type; QVariant(QDate()) would
        // not count as null in Qt 6.
        setFixtureCell(m, r, 2, row.date.isValid() ? QVariant(row.date) : QVariant(QMetaType(QMetaType::QDate)));
        setFixtureCell(m, r, 3, row.amount);
        setFixtureCell(m, r, 4, row.qty);
        setFixtureCell(m, r, 5, row.status);
        setFixtureCell(m, r, 6, QStringLiteral("not %1").arg(r));
    }
    return m;
}
