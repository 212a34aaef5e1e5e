#pragma once
// The warranty parts store "Garanti Parça Takip  listesi" (TFormGarantiParcaTakip): the part
// lines of the decided claims that stay with the dealers, the store status, who destroyed a
// part and whether it is asked back, set for the selected lines at once, the grid print with
// its summary form and the dealer's part request form. A new window on every call.

#include "core/forms/editor_form.h"
#include "core/print/letterhead.h"
#include "core/print/report_print.h"

#include <QString>
#include <QStringList>

class Dataset;
class DatasetModel;
class GridView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;



class TFormGarantiParcaTakip : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormGarantiParcaTakip(QWidget *parent = nullptr);
    ~TFormGarantiParcaTakip() override;

    void btnListeleClick();
    // Sets the panel's choices on the selected rows, all in one transaction.
    void assignToSelected();
    PrintDocument gridPrint(bool summary);
    // The part request form of the listed dealer with the chosen sender location (0..3).
    PrintDocument requestForm(int sender) const;
    // "Dıosyaya Kaydet", "Ön İzleme", "E-mail".
    void sendRequestForm(const QString &how);
    QString filterDescription() const { return m_description; }

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBBandedTableView1;
    QComboBox *lcBayi, *cbOrg, *cbDepoStatu, *cbAranan;
    QDateEdit *dtBayiEx1, *dtBayiEx2, *dtUrtEx1, *dtUrtEx2;
    QLineEdit *edAranan;
    QPushButton *btnListele, *btnExcel, *btnYazdir, *btnSecilenlereAta, *btnKapat;
    QCheckBox *chkOzet;
    QToolButton *btnParcaTalep;
    QComboBox *cbSevkAdres;
    // The assignment panel.
    QGroupBox *pnlAta;
    QComboBox *cbAtaDepo, *cbAtaImha, *cbAtaIste;
    QPushButton *btnAta, *btnAtaVazgec;

private:
    bool mayWrite() const;
    void stampStoreDate(Dataset &d);
    QString m_description, m_dealerTitle, m_listedDealer, m_dealerName;
    bool m_orgFiltered = false, m_dealerFiltered = false;
    int m_logoOrg = 1;
};

// A new window "Garanti Parça Takip  listesi", shown non-modally.
void ShowWarrantyPartsTracking();
