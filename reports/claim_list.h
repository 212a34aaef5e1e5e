#pragma once
// The claim list "Garanti Talep Listesi" (TFormClaimAList): the dealers' claims chosen in the
// claim criteria dialog, each claim's items below the list, and the printout
// "GARANTİ TALEP DURUM RAPORU" grouped by dealer, with or without the items.

#include "core/forms/report_standart.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

class GridView;
class QCheckBox;
class QLabel;
class QPushButton;

class TFormClaimAList : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormClaimAList(QWidget *parent = nullptr);

    // The list's statement from the criteria; its criteria description in `description`.
    static ReportQuery BuildQuery(const TSorgu &criteria, QString *description = nullptr);
    // Runs the statement (the list opens also when nothing matches).
    void run(const TSorgu &criteria);
    // The printout: with the items under each claim when `detailed`.
    PrintDocument statusReport(bool detailed) const;

    Dataset *QClaimI;
    GridView *cxGridDetay;
    QLabel *lblBayiAdi;
    QCheckBox *chkGrubuAc;
    QPushButton *btnExcel, *btnListe, *btnAyrintili, *btnParca, *btnKapat;

private:
    void captionFields();
    ReportQuery m_query;
    QString m_description;
};

// Builds and runs the claim list from the criteria and shows it modally.
void ShowClaimListReport(TSorgu criteria);
