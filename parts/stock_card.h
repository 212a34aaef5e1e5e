#pragma once
// TFormStokSakla "Stok Kayıt": one part of STOK with its prices per organisation, its labour
// operations (read only) and its notes; it can ask the ERP for the part's price.

#include "core/forms/editor_form.h"
#include "core/services/erp_request.h"

#include <QHash>

class Dataset;
class DatasetModel;
class DBEdit;
class GridView;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QWidget;

// Escape is "&Vazgeç"; every other way out but "&Sakla" drops what was typed and gives back
// nothing.
class TFormStokSakla : public EditorDialog {
public:
    TFormStokSakla(bool newPart, double stokNo, QWidget *parent = nullptr);
    ~TFormStokSakla() override;

    QString result;   // the part code when left with "&Vazgeç"
    Dataset *QStokKart = nullptr, *QGrupList = nullptr, *QDovizList = nullptr, *QStokFrt = nullptr;
    DatasetModel *DSStokFrt = nullptr;
    GridView *gridIscilik = nullptr;
    QTabWidget *pages = nullptr;
    QGroupBox *panelOM = nullptr, *panelOB = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnDovizKuru = nullptr, *btnSapFiyat = nullptr;
    ErpRun *CheckTimer = nullptr;

    // The editor of a column (objectName "ed" + the column name).
    QWidget *editor(const QString &column) const { return m_editors.value(column.toUpper()); }

    void btnSaklaClick();
    void btnVazgecClick();
    void btnDovizKuruClick();
    void btnSapFiyatClick();
    // Rules while editing, also called by the editors' signals.
    void partCodeLeft(const QString &code);
    void purchasePriceEntered();
    void barcodeLeft(const QString &barcode);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void openRow(double stokNo);
    void copyLiraPrice(const QString &priceField, const QString &currencyField, const QString &liraField);
    bool writable() const;

    bool m_new = false;
    bool m_copying = false;
    QHash<QString, QWidget *> m_editors;
};

// The ERP request that asks for a part's definition and price: answered when the ERP has
// updated the part's row (UPDATE_TRH) at or after the request.
ErpRun::Steps PartUpdateSteps(const QString &code);
