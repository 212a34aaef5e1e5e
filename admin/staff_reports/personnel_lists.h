#pragma once
// "Personel Listeleri": the criteria form of the dealers' staff list and of the personnel
// efficiency report over the dealers' time cards (body-and-paint or mechanical staff).
//
// The efficiency statement counts each time card's hours once (the time records are summed
// per card before they meet the card), weights the records' actual hours per category, and
// takes an empty break as 0.5 hours when it is paid and 0 otherwise without writing the cards.

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"
#include "core/runtime/records.h"

#include <QVariantMap>

class Dataset;
class DatasetModel;
class GridView;
class OrgDealerBoxes;
class QCheckBox;
class QDateEdit;
class QPushButton;

// The staff list's criteria: dealer code (empty all), 'A' sales / 'S' service / empty all,
// Durum 1 only working staff, the organisation (-1 any).
struct TSerSec {
    QString SerKod;
    int GrupIdx = 0;
    QString SecItem;
    int Durum = 0;
    bool Tamam = false;
    int BayiOrg = -1;
};

// The staff list statement with its parameters.
QString StaffListStatement(const TSerSec &c, QVariantMap &params);
// The efficiency statement for the criteria (SorguStrA dealer, SorguStrB "K" or "M", trh1 and
// trh2, sec1 1 only working staff, BayiOrg) with its parameters.
QString PersonnelEfficiencyStatement(const TSorgu &c, QVariantMap &params);
// A percentage of the print: 0 when the divisor is 0.
double PersonnelRate(double part, double whole);

class TFormPersonelBilgi : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPersonelBilgi(const TSerSec &criteria, QWidget *parent = nullptr);
    ~TFormPersonelBilgi() override;
    Dataset *QPersonel;
    DatasetModel *DsPersonel;
    GridView *cxGrid1;
    QPushButton *btnExcel, *btnYazdir, *btnKapat;
    PrintDocument staffPrint() const;
};

class TFormPerVerList : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPerVerList(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormPerVerList() override;
    Dataset *QVerim;
    DatasetModel *DsVerim;
    GridView *cxGrid1;
    QPushButton *btnListe, *btnKapat;
    bool run();
    PrintDocument efficiencyPrint() const;

private:
    TSorgu m_criteria;
    QString m_heading;
};

class TFormPersonelListeler : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPersonelListeler(QWidget *parent = nullptr);
    QDateEdit *deBas, *deBit;
    OrgDealerBoxes *bayi;
    QCheckBox *cbCalisanlar;
    QPushButton *btnPersonelListesi, *btnVerimKaporta, *btnVerimMekanik, *btnKapat;
    TSerSec staffCriteria() const;
    TSorgu efficiencyCriteria(const QString &department) const;
};

// The staff list, modal.
void ShowDealerStaffList(const TSerSec &criteria);
// The efficiency report, modal; "Sorguya Dahil Bilgi Yok" when it has no rows.
void ShowPersonnelEfficiency(const TSorgu &criteria);
