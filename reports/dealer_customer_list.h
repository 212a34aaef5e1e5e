#pragma once
// The dealer customer list "Servis Müşterileri" (TFormSrvCariList): the customer accounts the
// dealers keep for their workshops (BAYICARI), across all dealers, searched by name and by the
// dealer's organisation.

#include "core/forms/editor_form.h"
#include "reports/report_framework.h"

class Dataset;
class DatasetModel;
class GridView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFormSrvCariList : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormSrvCariList(QWidget *parent = nullptr);
    ~TFormSrvCariList() override;

    // The statement for a name part and a dealer organisation (-1: none).
    static ReportQuery BuildQuery(const QString &name, int dealerOrganisation);
    // "Listele": runs the statement of what the boxes hold.
    void btnListeleClick();

    Dataset *QCari;
    DatasetModel *DsCari;
    GridView *cxGrid1DBTableView1;
    QLineEdit *edMusteriAdi;
    QComboBox *cbBayiOrg;
    QCheckBox *chkGrupAc;
    QPushButton *btnListele, *btnExcel, *btnYazdir, *btnKapat;
};
