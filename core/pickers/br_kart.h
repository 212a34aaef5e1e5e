#pragma once
// TFormBrKart, the card picker: a read-only grid over any statement that returns the chosen
// row's key, and the fixed pick lists by kind.

#include <QDialog>
#include <QVariant>
#include <QVariantList>

class Dataset;
class DatasetModel;
class GridView;
class QPushButton;

class TFormBrKart : public QDialog {
    Q_OBJECT
public:
    explicit TFormBrKart(QWidget *parent = nullptr);
    ~TFormBrKart() override;

    // Sets the statement, creates the fields from its description, labels field i with
    // caption i (fields beyond the captions keep their names) and opens it.
    virtual void setQuery(const QString &statement, const QVariantList &captions);

    QString secField;   // name of the key field
    QVariant sec;       // the chosen key

    Dataset *Query1 = nullptr;
    DatasetModel *DataSource1 = nullptr;
    GridView *cxGrid1 = nullptr;
    QPushButton *btnSelect = nullptr;   // "Seç"
    QPushButton *btnClose = nullptr;    // "Kapat"

public Q_SLOTS:
    virtual void btnSelectClick();
    virtual void btnCloseClick();
};

// Shows `statement` in a card picker. When the user picks, `key` takes the chosen row's
// `keyField`; after Close it keeps its previous value.
void PickFromQuery(const QString &caption, const QString &statement, const QVariantList &captions,
                   const QString &keyField, int unused, QVariant &key);

// The fixed pick lists: "DEMIRBAS", "STOK", "CARI", "TEKNIK_KAMPANYA"; other kinds do nothing.
void PickRecordByKind(const QString &kind, bool unusedFlag, QVariant &key);
