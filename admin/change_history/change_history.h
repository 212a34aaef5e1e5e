#pragma once
// TFormChLogBr: the read-only change history of one record (or of every record) of a table
// kind, read from the change-log tables CLOG_<table> that the database-update module keeps.
// A kind may show a detail log of the record's lines, and work orders their labour log.
// Entry routine ShowChangeHistory (admin/admin_services.h).

#include "core/lists/liste_br.h"

#include <QStringList>

class Dataset;
class DatasetModel;
class GridView;
class QAction;

// One kind of record whose history can be shown.
struct ChangeLogKind {
    QString kind;           // first argument of ShowChangeHistory
    QString caption;        // the viewer's caption
    QString masterTable;    // its own change-log table
    QString keyField;       // the record's key in the master log
    QString masterSql;      // five lines: columns, FROM, WHERE key, search, ORDER BY
    QString detailTable;    // empty: no detail log
    QString detailSql;      // parameters named after master fields
    QStringList masterCaptions, detailCaptions;   // by position
};

// The kinds, in the order they are listed.
const QVector<ChangeLogKind> &ChangeLogKinds();
const ChangeLogKind *FindChangeLogKind(const QString &kind);

class TFormChLogBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormChLogBr(const ChangeLogKind &kind, QWidget *parent = nullptr);

    // Binds the key (or shows every record) and opens the logs.
    void openFor(const QVariant &key);
    bool hasDetail() const { return QDetay != nullptr; }

    Dataset *QDetay = nullptr;     // the detail log
    Dataset *QIscilik = nullptr;   // the labour log of work orders
    DatasetModel *DSDetay = nullptr, *DSIscilik = nullptr;
    GridView *cxGridDetay = nullptr, *cxGridIscilik = nullptr;
    QAction *actDetayYazdir = nullptr, *actDetayAktar = nullptr;

private:
    void applyCaptions(Dataset &ds, const QStringList &captions, const QString &alias);
    ChangeLogKind m_kind;
};
