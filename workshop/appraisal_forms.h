#pragma once
// The dealers' used-bus appraisals (ARACEKSPERTIZ): the list TFormOBEkspertizFormBr and the
// editor TFormOBAracEkspertiz with its check list, repair costs, parts lines, vehicle check,
// vehicle data refresh and printout. ShowAppraisalFormList is declared in
// workshop_services.h with ShowAppraisalForm.

#include "core/lists/liste_br.h"
#include "core/print/report_print.h"
#include "workshop/document_forms.h"
#include "workshop/workshop_services.h"

#include <QString>

class Dataset;
class DBEdit;
class GridView;
class QPushButton;
class QTabWidget;
class QWidget;

// The amounts of an appraisal parts line: the distributor discount is taken on the dealer
// discount amount.
struct AppraisalLineAmounts {
    double tutar = 0, tutar2 = 0, customerPercent = 0, customerAmount = 0;
};
AppraisalLineAmounts AppraisalLineFigures(double quantity, double price, double dealerPercent, double distributorPercent);
// The vehicle age: the server year minus the model year, 0 when the model year is below 1.
int VehicleAge(int serverYear, int modelYear);

class TFormOBEkspertizFormBr : public TFormListeBr {
    Q_OBJECT
public:
    TFormOBEkspertizFormBr(int formType, QWidget *parent = nullptr);
    void setsomethings() override;

public Q_SLOTS:
    void btnEditClick() override;

private:
    int m_type;
};

class TFormOBAracEkspertiz : public DealerFormEditor {
    Q_OBJECT
public:
    TFormOBAracEkspertiz(int formType, int formNo, QWidget *parent = nullptr);

    void reload() override;
    bool save();
    void addPart();
    void checkVehicle();
    // Takes the vehicle, customer and model data of the chassis from the vehicle table.
    bool refreshVehicleData();
    void recomputeCostTotal();
    void openDocuments();
    PrintDocument printDocument() const;
    void printClick();

    GridView *gridParca = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *tabEk = nullptr, *tabKontrol = nullptr, *tabParca = nullptr, *pnlPrint = nullptr;
    QList<DBEdit *> costEditors;
    QPushButton *btnKaydet = nullptr, *btnVazgec = nullptr, *btnKapat = nullptr, *btnParcaEkle = nullptr,
                *btnSorgula = nullptr, *btnDokuman = nullptr, *btnYazdir = nullptr;

protected:
    // Headquarters changes an appraisal only while it is a draft (0) or "Düzeltme Yap" (30).
    QString statusRefusal(int status) const override;

private:
    void build();
    bool vehicleAgrees();
    void vehicleCardAndRefresh();
};
