#pragma once
// The order administration tables, each a list that edits its rows in the grid itself:
// TFormSipTipBr (order types SIPTIP), TFormIskontoBr (automotive discount rates ISKORAN),
// TFormRabatBr (bus rebates RABAT) and TFormSipOdeBr (payment types SIPODE). Writes need
// the list's write right; without it the grid is read only and the edit buttons are off.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

class Dataset;
class DatasetModel;
class GridView;
class QPushButton;
class QLabel;

class TFormOrderTableBr : public EditorDialog {
public:
    TFormOrderTableBr(const QString &objectName, const QString &caption, bool canWrite, QWidget *parent = nullptr);
    ~TFormOrderTableBr() override;

    // Mode 1 shows "Seç".
    void setMode(int mode);
    bool canWrite() const { return m_canWrite; }

    TSorgu result;   // the list's own record; SorguInt 0 after "Seç"
    Dataset *QTable = nullptr;
    DatasetModel *DSTable = nullptr;
    GridView *grid = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr,
                *btnKapat = nullptr;

    virtual void btnSecClick();
    virtual void btnYeniClick();
    virtual void btnDegistirClick();
    virtual void btnSilClick();
    // Posts a pending row; false (with the message shown, the row kept) when refused.
    bool postPending();

protected:
    // Opens the list on its first row (the lookups first).
    virtual void openTables();
    virtual void closeTables();
    // The column of a field shows and edits through a value list.
    void useValueList(const QString &field, const QString &list);
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The close rule: the pending row posted, the tables closed.
    bool mayClose();

    int m_mode = 0;
    bool m_canWrite = false;
    bool m_opened = false;
};

// "SİPARİŞ TİPİ KAYITLARI": needs a user of type "A" to write. The code column is editable
// after opening, on a new row and after a cancel, and locked once a row is saved.
class TFormSipTipBr : public TFormOrderTableBr {
public:
    explicit TFormSipTipBr(QWidget *parent = nullptr);
    bool codeLocked() const;
    void btnSecClick() override;
};

// "İSKONTO ORANLARI KAYITLARI": read only unless the user's type is "A".
class TFormIskontoBr : public TFormOrderTableBr {
public:
    explicit TFormIskontoBr(QWidget *parent = nullptr);
    void btnSecClick() override;

protected:
    void openTables() override;
};

// "Yedek Parça Rabatları": needs `stok` "Y" to write; every new row's BAYI_KOD is "ZZ".
class TFormRabatBr : public TFormOrderTableBr {
public:
    explicit TFormRabatBr(QWidget *parent = nullptr);
    void btnSecClick() override {}
    void btnDegistirClick() override;
    void btnSilClick() override;

protected:
    void openTables() override;
};

// "SİPARİŞ ÖDEME KAYITLARI": needs a user of type "A" to write.
class TFormSipOdeBr : public TFormOrderTableBr {
public:
    explicit TFormSipOdeBr(QWidget *parent = nullptr);
    void btnSecClick() override;
};

// Fills the value list "cxYPSipTip" (SIPTIP_KOD -> SIPTIP_AD) from the order types.
void ReadOrderTypeList();
