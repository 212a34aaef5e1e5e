/*
 * Sums attendance hours on the server, turns the sums into productivity figures and shows these
 * per dealer and per person, as grids and as prints. GetPdksReportCriteria() collects period,
 * worked days, daily hours and dealer in the record that the two entry functions at the end take.
 * PEROKUG and PERWORKD yield the same column names, so one formula function, one caption routine
 * and one print serve both reports. The form's constructor prepares two datasets, run() fills in
 * the conditions and opens them, and the filter button calls run() again with a department.
 */
#include "admin/staff_reports/pdks_reports.h"

#include "admin/admin_services.h"
#include "admin/staff_reports/report_criteria.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_view.h"
#include "core/print/print_export.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Zero-based line numbers in the text from PdksStatement(): 0 SELECT, 1 FROM, 2 WHERE, 3 and 4 the
// blanks, 5 GROUP BY, 6 ORDER BY. Another line above the blanks would send the conditions of run()
// to the wrong place.
constexpr int kCriteriaLine = 3, kDepartmentLine = 4;

// Both branches use the same aliases, so sumsOf() and the captions need not know the source.
// PERWORKD is spread into columns by IS_TIP, while PEROKUG already has a column per type.
QString pdksSums(bool capacity)
{
    QStringList cols;
    if (capacity) {
        cols << QStringLiteral("SUM(COALESCE(D.SATILAN_SAAT, 0)) AS SATILAN_SURE")
             << QStringLiteral("SUM(COALESCE(D.FIILI_SAAT, 0)) AS FIIL_SURE");
        // Both %1 take the same number, so w = 5 sums the hours of type 'W5' as W5. ELSE 0 gives 0
        // rather than NULL for a group without that type.
        for (int w = 0; w <= 13; ++w)
            cols << QStringLiteral("SUM(CASE WHEN D.IS_TIP = 'W%1' THEN COALESCE(D.FIILI_SAAT, 0) ELSE 0 END) AS W%1").arg(w);
        cols << QStringLiteral("SUM(CASE WHEN D.IS_TIP IN ('M', 'G', 'D', 'P') THEN COALESCE(D.FIILI_SAAT, 0) ELSE 0 END) AS GVZ")
             << QStringLiteral("SUM(CASE WHEN D.IS_TIP = 'I' THEN COALESCE(D.FIILI_SAAT, 0) ELSE 0 END) AS I")
             << QStringLiteral("SUM(CASE WHEN D.IS_TIP = 'C' THEN COALESCE(D.FIILI_SAAT, 0) ELSE 0 END) AS C");
    } else {
        cols << QStringLiteral("SUM(COALESCE(P.SATILAN_SURE, 0)) AS SATILAN_SURE")
             << QStringLiteral("SUM(COALESCE(P.FIIL_SURE, 0)) AS FIIL_SURE");
        for (int w = 0; w <= 13; ++w) cols << QStringLiteral("SUM(COALESCE(P.W%1, 0)) AS W%1").arg(w);
        cols << QStringLiteral("SUM(COALESCE(P.GVZ, 0)) AS GVZ") << QStringLiteral("SUM(COALESCE(P.I, 0)) AS I")
             << QStringLiteral("SUM(COALESCE(P.C, 0)) AS C");
    }
    return cols.join(QStringLiteral(", "));
}


PdksSums sumsOf(const Dataset &d)
{
    PdksSums s;
    s.satilan = d.value(QStringLiteral("SATILAN_SURE")).toDouble();
    s.fiili = d.value(QStringLiteral("FIIL_SURE")).toDouble();
    s.gvz = d.value(QStringLiteral("GVZ")).toDouble();
    s.i = d.value(QStringLiteral("I")).toDouble();
    s.c = d.value(QStringLiteral("C")).toDouble();
    for (int w = 0; w <= 13; ++w) s.w[w] = d.value(QStringLiteral("W%1").arg(w)).toDouble();
    return s;
}

// The criteria record of the dialog, one per program run.
TSorgu &pdksCriteria()
{
    // The lambda runs once, so both dates start as the day of the first call. BayiOrg -1 stands
    // for no organisation filter, since run() adds that condition from 0 upwards.
    static TSorgu s = [] {
        TSorgu c;
        c.trh1 = c.trh2 = QDateTime(QDate::currentDate(), QTime(0, 0));
        c.f1 = 0;
        c.f2 = 8.5;
        c.BayiOrg = -1;
        c.AracOrg = -1;
        return c;
    }();
    return s;
}

} // namespace

// ---------------------------------------------------------------- formulas and statements

PdksFigures ComputePdksFigures(const PdksSums &s, double workedDays, double dailyHours, bool perDealer)
{
    // Example per person: GVZ 100, W11 10, W12 10, W1 30, sold 90. VERIM is 120 and CALISILAN 150,
    // so URETKENLIK is 80, VERIMLILIK 75 and ETKINLIK 60. W0, W10, W13, C and the actual hours
    // enter none of the figures.
    PdksFigures f;
    f.verim = s.gvz + (perDealer ? s.i : 0) + s.w[11] + s.w[12];
    f.calisilan = f.verim + s.w[1] + s.w[2] + s.w[3] + s.w[4] + s.w[8] + s.w[9];
    f.uretkenlik = f.calisilan <= 0.001 ? 0 : f.verim / f.calisilan * 100;
    f.verimlilik = f.verim <= 0.001 ? 0 : s.satilan / f.verim * 100;
    f.etkinlik = f.calisilan <= 0.001 ? 0 : s.satilan / f.calisilan * 100;
    // 20 days at 8.5 hours are 170; less 10 hours in W5 that leaves 160, and 120 productive hours
    // give 75. With 0 days entered the same row divides by -10 and shows -1200.
    const double capacity = workedDays * dailyHours - s.w[5] - s.w[6] - s.w[7];
    f.kapasite = capacity == 0 ? 0 : f.verim / capacity * 100;
    return f;
}

QString PdksStatement(bool capacity, bool perDealer)
{
    const QString t = capacity ? QStringLiteral("D") : QStringLiteral("P");
    const QString dealer = capacity ? QStringLiteral("D.BAYI") : QStringLiteral("P.BAYI_KOD");
    QStringList lines;
    // Per person, rows are keyed by dealer and PER_KOD. MAX() picks one name and one department,
    // so a person renamed within the period still gets a single row.
    if (perDealer)
        lines << QStringLiteral("SELECT %1 AS BAYI_KOD, SERVISLR.SER_ADI2, %2").arg(dealer, pdksSums(capacity));
    else if (capacity)
        lines << QStringLiteral("SELECT D.BAYI AS BAYI_KOD, SERVISLR.SER_ADI2, D.PER_KOD, MAX(U.ISCI_ADI) AS PER_ADI, "
                                "MAX(U.BOLUMU) AS BOLUM, %1")
                     .arg(pdksSums(true));
    else
        lines << QStringLiteral("SELECT P.BAYI_KOD, SERVISLR.SER_ADI2, P.PER_KOD, MAX(P.PER_ADI) AS PER_ADI, "
                                "MAX(P.BOLUM) AS BOLUM, %1")
                     .arg(pdksSums(false));
    // The LEFT JOIN keeps time records whose person has no staff row; name and department are then
    // NULL. The sums hold as long as ISCIUSTA has one row per dealer and person code, since a
    // second match would count the hours twice.
    lines << (capacity ? QStringLiteral("FROM PERWORKD D JOIN SERVISLR ON SERVISLR.SER_KOD = D.BAYI "
                                        "LEFT JOIN ISCIUSTA U ON U.SERVIS_KOD = D.BAYI AND U.ISCI_KOD = D.PER_KOD")
                       : QStringLiteral("FROM PEROKUG P JOIN SERVISLR ON SERVISLR.SER_KOD = P.BAYI_KOD"));
    // Casting both sides to date makes the first and the last day count in full, whatever time
    // TARIH carries.
    lines << QStringLiteral("WHERE CAST(%1.TARIH AS date) BETWEEN CAST(:TRH1 AS date) AND CAST(:TRH2 AS date)").arg(t);
    // These blanks must stay after WHERE, because what goes into them starts with AND, and before
    // GROUP BY. Until they are filled the statement is valid as it stands.
    lines << QString() << QString();   // criteria, department
    if (perDealer) {
        lines << QStringLiteral("GROUP BY %1, SERVISLR.SER_ADI2").arg(dealer)
              << QStringLiteral("ORDER BY SERVISLR.SER_ADI2, %1").arg(dealer);
    } else {
        // Sorting by dealer name and then code keeps the people of one dealer together even when
        // two dealers share a name. The group headers in print() depend on that.
        lines << QStringLiteral("GROUP BY %1, SERVISLR.SER_ADI2, %2.PER_KOD").arg(dealer, t)
              << QStringLiteral("ORDER BY SERVISLR.SER_ADI2, %1, PER_ADI").arg(dealer);
    }
    return lines.join(QLatin1Char('\n'));
}

// The index in this list is also the radio button id and the argument of run().
const QVector<PdksDepartment> &PdksDepartments()
{
    // The first entry is a condition too: it admits rows without a department and the six letters
    // named. Rows with another letter show on first opening, when run() gets -1, and vanish once
    // this entry is applied.
    static const QVector<PdksDepartment> d{
        {QStringLiteral("Tümü"), QStringLiteral("AND (BOLUM IS NULL OR BOLUM IN ('M','E','K','B','Y','N'))")},
        {QStringLiteral("Kaporta-Boya"), QStringLiteral("AND BOLUM IN ('K','B')")},
        {QStringLiteral("Mekanik-Elektrik"), QStringLiteral("AND BOLUM IN ('M','E')")},
        {QStringLiteral("Kaporta-Boya-Mekanik-Elk."), QStringLiteral("AND BOLUM IN ('M','E','K','B')")},
    };
    return d;
}

// ---------------------------------------------------------------- criteria dialog

TFormPdksSor::TFormPdksSor(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormPdksSor"));
    setWindowTitle(QStringLiteral("PDKS Rapor"));
    auto *form = new QFormLayout;
    contentLayout()->addLayout(form);
    deTrh1 = new QDateEdit(this);
    deTrh1->setObjectName(QStringLiteral("deTrh1"));
    deTrh2 = new QDateEdit(this);
    deTrh2->setObjectName(QStringLiteral("deTrh2"));
    for (QDateEdit *e : {deTrh1, deTrh2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *dates = new QHBoxLayout;
    dates->addWidget(deTrh1);
    dates->addWidget(deTrh2);
    form->addRow(QStringLiteral("Tarih"), dates);
    edGun = new QDoubleSpinBox(this);
    edGun->setObjectName(QStringLiteral("edGun"));
    edGun->setRange(0, 366);
    edGun->setDecimals(0);
    form->addRow(QStringLiteral("Çalışılan Gün"), edGun);
    edKap = new QDoubleSpinBox(this);
    edKap->setObjectName(QStringLiteral("edKap"));
    edKap->setRange(0, 24);
    edKap->setDecimals(2);
    form->addRow(QStringLiteral("Günlük Çal.Kap"), edKap);
    bayi = new OrgDealerBoxes(this, "cbBayiOrg", "cbBayi");
    form->addRow(QStringLiteral("Bayi Organizasyon"), bayi->org);
    form->addRow(QStringLiteral("Bayi"), bayi->dealer);
    btnOk = addButton("btnOk", QStringLiteral("Tamam"), [this] { closeForm(QDialog::Accepted); });
    btnCancel = addCloseButton(QStringLiteral("Vazgeç"), "btnCancel");
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
}

void TFormPdksSor::load(const TSorgu &s)
{
    deTrh1->setDate(s.trh1.date());
    deTrh2->setDate(s.trh2.date());
    edGun->setValue(s.f1);
    edKap->setValue(s.f2);
    // A disabled organisation box keeps the choice it already has, and a stored value that is not
    // in the list leaves the current entry selected.
    if (bayi->org->isEnabled())
        for (int i = 0; i < bayi->org->count(); ++i)
            if (bayi->org->itemData(i).toInt() == s.BayiOrg) bayi->org->setCurrentIndex(i);
    // Looked up after the organisation is set, so the search runs on the dealer box as it stands
    // then. An empty code, or one findData() answers with -1, leaves the box alone.
    const int d = bayi->dealer->findData(s.Bayi);
    if (!s.Bayi.isEmpty() && d >= 0) bayi->dealer->setCurrentIndex(d);
}

// Counterpart of load(). AracOrg has no control here and gets the same -1 as the start record;
// GeriDon 'T' marks the values as confirmed.
TSorgu TFormPdksSor::values() const
{
    TSorgu s;
    s.trh1 = QDateTime(deTrh1->date(), QTime(0, 0));
    s.trh2 = QDateTime(deTrh2->date(), QTime(0, 0));
    s.f1 = edGun->value();
    s.f2 = edKap->value();
    s.Bayi = bayi->dealerCode();
    s.BayiOrg = bayi->organisation();
    s.AracOrg = -1;
    s.GeriDon = QStringLiteral("T");
    return s;
}

TSorgu GetPdksReportCriteria()
{
    TFormPdksSor dlg;
    dlg.load(pdksCriteria());
    // Cancelling marks a copy, so the stored record keeps the last confirmed values for the next
    // opening.
    if (Ui().execDialog(&dlg) != QDialog::Accepted) {
        TSorgu s = pdksCriteria();
        s.GeriDon = QStringLiteral("0");
        return s;
    }
    pdksCriteria() = dlg.values();
    return pdksCriteria();
}

// ---------------------------------------------------------------- report form

TFormPdksAylikVerList::TFormPdksAylikVerList(const TSorgu &criteria, bool capacity, QWidget *parent)
    : EditorDialog(parent), m_criteria(criteria), m_capacity(capacity)
{
    // m_capacity is set in the initialiser list because setupDataset() needs it to pick the
    // statement. Rows arrive with run(), not here.
    setObjectName(capacity ? QStringLiteral("FormPdksAylikKapasite") : QStringLiteral("FormPdksAylikVerList"));
    setWindowTitle(capacity ? QStringLiteral("AYLIK KAPASİTE RAPORU") : QStringLiteral("AYLIK PDKS PERSONEL VERİMLİLİK RAPORU"));
    resize(1200, 720);
    QPer = new Dataset(this);
    QBayi = new Dataset(this);
    setupDataset(QPer, false);
    setupDataset(QBayi, true);
    DsPer = new DatasetModel(QPer, this);
    DsBayi = new DatasetModel(QBayi, this);

    QVBoxLayout *root = contentLayout();
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *dealerBox = new QGroupBox(QStringLiteral("Bayiye Göre Toplamlar"), split);
    auto *dl = new QVBoxLayout(dealerBox);
    grdBayi = new GridView(dealerBox, QStringLiteral("grdBayi"));
    grdBayi->setModel(DsBayi);
    dl->addWidget(grdBayi);
    grdPer = new GridView(split, QStringLiteral("grdPer"));
    grdPer->setModel(DsPer);
    split->addWidget(dealerBox);
    split->addWidget(grdPer);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    // The department and output choices stand left of the buttons.
    QHBoxLayout *bottom = buttonBar();
    auto *depts = new QGroupBox(QStringLiteral("Bölüm"), this);
    auto *dh = new QHBoxLayout(depts);
    rgBolum = new QButtonGroup(this);
    // The id equals the index in PdksDepartments(), so btnFiltreClick() can pass checkedId()
    // straight to run().
    for (int i = 0; i < PdksDepartments().size(); ++i) {
        auto *r = new QRadioButton(PdksDepartments()[i].caption, depts);
        r->setObjectName(QStringLiteral("rbBolum%1").arg(i));
        rgBolum->addButton(r, i);
        dh->addWidget(r);
    }
    rgBolum->button(0)->setChecked(true);
    btnFiltre = ActionButton(depts, "btnFiltre", QStringLiteral("Filtrele"), [this] { btnFiltreClick(); });
    dh->addWidget(btnFiltre);
    bottom->insertWidget(0, depts);
    auto *outs = new QGroupBox(QStringLiteral("Yazım Seçenekleri"), this);
    auto *oh = new QHBoxLayout(outs);
    rgCikti = new QButtonGroup(this);
    // Ids run 0 preview, 1 Word, 2 Excel, 3 Text. output() casts 1 to 3 to PrintFileKind, so this
    // order has to match that enum.
    int id = 0;
    for (const QString &c : {QStringLiteral("Ön İzleme"), QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("Text")}) {
        auto *r = new QRadioButton(c, outs);
        r->setObjectName(QStringLiteral("rbCikti%1").arg(id));
        rgCikti->addButton(r, id++);
        oh->addWidget(r);
    }
    rgCikti->button(0)->setChecked(true);
    bottom->insertWidget(1, outs);
    btnYazdir = addButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    btnBayiToplam = addButton("btnBayiToplam", QStringLiteral("Bayi Aylık Toplamları"), [this] { btnBayiToplamClick(); });
    btnKapat = addCloseButton();

    // The heading equals the window title until a filter replaces it. print() tests for that
    // equality, so changing the title later would upset its criteria line.
    m_heading = windowTitle();
}

TFormPdksAylikVerList::~TFormPdksAylikVerList()
{
    // Qt deletes children in the order they were added, which would take datasets and models
    // before the splitter that holds the grids. Deleting the grids here lets them go while their
    // models exist; they also leave their parents' child lists, so nothing is deleted twice.
    delete grdBayi;
    delete grdPer;
}

// The order matters: describeFields() works on the statement just set, the calculated fields are
// added to the described ones, and the captions come last because they name both kinds.
void TFormPdksAylikVerList::setupDataset(Dataset *d, bool perDealer)
{
    d->setReadOnly(true);
    d->setSql(PdksStatement(m_capacity, perDealer));
    d->describeFields();
    for (const char *f : {"VERIM", "CALISILAN", "URETKENLIK", "VERIMLILIK", "ETKINLIK", "KAPASITE"})
        d->addCalculatedField(QLatin1String(f), QMetaType::Double);
    d->onCalcFields = [this, perDealer](Dataset &ds) {
        const PdksFigures f = ComputePdksFigures(sumsOf(ds), m_criteria.f1, m_criteria.f2, perDealer);
        ds.setValue(QStringLiteral("VERIM"), f.verim);
        ds.setValue(QStringLiteral("CALISILAN"), f.calisilan);
        ds.setValue(QStringLiteral("URETKENLIK"), f.uretkenlik);
        ds.setValue(QStringLiteral("VERIMLILIK"), f.verimlilik);
        ds.setValue(QStringLiteral("ETKINLIK"), f.etkinlik);
        ds.setValue(QStringLiteral("KAPASITE"), f.kapasite);
    };
    const char *hoursFmt = "0.00", *pctFmt = "0";
    SetFieldCaption(d, "BAYI_KOD", "Bayi Kodu");
    SetFieldCaption(d, "SER_ADI2", "Bayi");
    SetFieldCaption(d, "PER_KOD", "Personel Kodu");
    SetFieldCaption(d, "PER_ADI", "Personel");
    SetFieldCaption(d, "BOLUM", "Bölüm");
    SetFieldCaption(d, "I", "Atanmamış İE", hoursFmt);
    SetFieldCaption(d, "C", "Giriş Çıkış Süresi", hoursFmt);
    SetFieldCaption(d, "FIIL_SURE", "Fiili Süre", hoursFmt);
    for (int w = 0; w <= 13; ++w)
        SetFieldCaption(d, QStringLiteral("W%1").arg(w).toLatin1().constData(),
                        w == 10 ? "Ücretli İzin" : QStringLiteral("W%1").arg(w).toLatin1().constData(), hoursFmt);
    if (perDealer) {
        SetFieldCaption(d, "VERIM", "Verimli", hoursFmt);
        SetFieldCaption(d, "CALISILAN", "Çalışılan", hoursFmt);
        SetFieldCaption(d, "URETKENLIK", "Üret.lik", pctFmt);
        SetFieldCaption(d, "VERIMLILIK", "Verimlilik", pctFmt);
        SetFieldCaption(d, "ETKINLIK", "Etkinlik", pctFmt);
        SetFieldCaption(d, "KAPASITE", "Kapasite", pctFmt);
        SetFieldCaption(d, "GVZ", "G.V.Z.", hoursFmt);
        SetFieldCaption(d, "SATILAN_SURE", "Satılan (TU)", hoursFmt);
    } else {
        // Per person VERIMLILIK is headed "Etkin %" and ETKINLIK "Verim %", the pairing print()
        // uses as well, while the dealer grid heads them by their field names. Trace a figure by
        // field, not by caption.
        SetFieldCaption(d, "VERIM", "Verimli Süre", hoursFmt);
        SetFieldCaption(d, "CALISILAN", "Çaılışılan Saat", hoursFmt);
        SetFieldCaption(d, "URETKENLIK", "Üretkenlik %", pctFmt);
        SetFieldCaption(d, "VERIMLILIK", "Etkin %", pctFmt);
        SetFieldCaption(d, "ETKINLIK", "Verim %", pctFmt);
        SetFieldCaption(d, "KAPASITE", "Kapasite %", pctFmt);
        SetFieldCaption(d, "GVZ", "GVZ", hoursFmt);
        SetFieldCaption(d, "SATILAN_SURE", "Satılan Süre", hoursFmt);
    }
}

bool TFormPdksAylikVerList::run(int department)
{
    for (Dataset *d : {QPer, QBayi}) {
        d->close();
        // Both lines are emptied before they are filled, since a filter runs on the same
        // statements again and the former department would otherwise stay in force.
        AddSqlLine(*d, kCriteriaLine, QString(), true);
        AddSqlLine(*d, kDepartmentLine, QString(), true);
        ClearQueryParams(*d);
        d->setParam(QStringLiteral("TRH1"), m_criteria.trh1.date());
        d->setParam(QStringLiteral("TRH2"), m_criteria.trh2.date());
        // ORG_TIP is a bit mask: with BayiOrg 2 a dealer with ORG_TIP 6 stays and one with 4 drops
        // out. A mask of 0 matches no dealer, hence the negative value for no filter.
        if (m_criteria.BayiOrg >= 0)
            AddSqlCondition(*d, kCriteriaLine, QStringLiteral(" AND ( SERVISLR.ORG_TIP & :BAYI_ORG ) > 0 "), false,
                            {{"BAYI_ORG", m_criteria.BayiOrg}});
        if (!m_criteria.Bayi.isEmpty())
            AddSqlCondition(*d, kCriteriaLine, m_capacity ? QStringLiteral(" AND BAYI=:BAYI") : QStringLiteral(" AND BAYI_KOD=:BAYI"),
                            false, {{"BAYI", m_criteria.Bayi}});
        // The index must lie within PdksDepartments(), as at() does not accept another. With -1
        // the line stays blank.
        if (department >= 0) AddSqlLine(*d, kDepartmentLine, PdksDepartments().at(department).condition);
    }
    {
        BusyCursor busy;
        QPer->open();
        QBayi->open();
    }
    const QStringList dealerCols{"SER_ADI2", "BAYI_KOD", "SATILAN_SURE", "CALISILAN", "GVZ", "VERIM", "URETKENLIK", "KAPASITE",
                                 "VERIMLILIK", "ETKINLIK", "I", "W1", "W2", "W3", "W4", "W5", "W6", "W7", "W8", "W9",
                                 "W10", "W11", "W12", "W13", "W0", "FIIL_SURE", "C"};
    const QStringList personCols{"SER_ADI2", "BAYI_KOD", "PER_KOD", "PER_ADI", "BOLUM", "CALISILAN", "VERIM", "I", "GVZ",
                                 "SATILAN_SURE", "URETKENLIK", "VERIMLILIK", "ETKINLIK", "KAPASITE", "W0", "W1", "W2", "W3",
                                 "W4", "W5", "W6", "W7", "W8", "W9", "W10", "W11", "W12", "W13", "C", "FIIL_SURE"};
    ApplyFieldCaptions(grdBayi, QBayi);
    ApplyFieldCaptions(grdPer, QPer);
    grdBayi->showOnly(dealerCols);
    grdPer->showOnly(personCols);
    if (department >= 0)
        m_heading = PdksDepartments().at(department).caption + QStringLiteral(" (") + m_criteria.trh1.date().toString(QStringLiteral("dd.MM.yyyy")) +
                    QStringLiteral(" - ") + m_criteria.trh2.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(')');
    // Looking at the person rows is enough: the dealer rows are sums over the same records under
    // the same conditions.
    return !QPer->isEmpty();
}

// The result of run() is not looked at, so a department without rows leaves the form open with
// empty grids.
void TFormPdksAylikVerList::btnFiltreClick() { run(rgBolum->checkedId()); }

PrintDocument TFormPdksAylikVerList::print(bool perDealer) const
{
    const Dataset *d = perDealer ? QBayi : QPer;
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Landscape;
    doc.title = windowTitle();
    QStringList caps{perDealer ? QStringLiteral("Bayi") : QStringLiteral("Personel"), QStringLiteral("Çalışılan"),
                     QStringLiteral("GVZ"), QStringLiteral("Satılan")};
    for (int w = 1; w <= 10; ++w) caps << QStringLiteral("W%1").arg(w);
    caps << QStringLiteral("Etkin %") << QStringLiteral("Verim %");
    // Sixteen columns: 0 the name, 1 to 3 hours, 4 to 13 the narrower W1 to W10, 14 and 15 the
    // rates. The cells and totals further down must keep this count and order.
    for (int i = 0; i < caps.size(); ++i)
        doc.columns.append({caps[i], i == 0 ? kWeightTotalsColumn : (i < 4 || i > 13) ? 1.5 : 1.1, i == 0 ? Qt::AlignLeft : Qt::AlignRight});
    doc.bands.append(PrintBand(PrintBand::Title, 0, windowTitle()));
    doc.bands.append(PrintBand(PrintBand::Criteria, 0, m_heading == windowTitle()
                                                           ? m_criteria.trh1.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") +
                                                                 m_criteria.trh2.date().toString(QStringLiteral("dd.MM.yyyy"))
                                                           : m_heading));
    doc.bands.append(PrintBand(PrintBand::ColumnHeader));
    double sumWorked = 0, sumGvz = 0, sumSold = 0, sumW[11] = {}, sumEtkin = 0, sumVerim = 0;
    int n = 0;
    QString group;
    for (int r = 0; r < d->recordCount(); ++r) {
        const auto v = [&](const char *f) { return d->rowValue(r, QLatin1String(f)).toDouble(); };
        if (!perDealer) {
            const QString g = d->rowValue(r, QStringLiteral("BAYI_KOD")).toString() + QLatin1Char(' ') +
                              d->rowValue(r, QStringLiteral("SER_ADI2")).toString();
            // g holds at least the blank between code and name, so the first row differs from the
            // empty start value and opens a group. The assignment inside the argument remembers
            // the new dealer.
            if (g != group) doc.bands.append(PrintBand(PrintBand::GroupHeader, 0, group = g));
        }
        QStringList cells{perDealer ? d->rowValue(r, QStringLiteral("SER_ADI2")).toString()
                                    : d->rowValue(r, QStringLiteral("PER_ADI")).toString(),
                          HoursText(v("CALISILAN")), HoursText(v("GVZ")), HoursText(v("SATILAN_SURE"))};
        for (int w = 1; w <= 10; ++w) {
            const double x = d->rowValue(r, QStringLiteral("W%1").arg(w)).toDouble();
            cells << HoursText(x);
            sumW[w] += x;
        }
        cells << PercentText(v("VERIMLILIK")) << PercentText(v("ETKINLIK"));
        doc.bands.append(PrintBand(PrintBand::Detail, 0, {}, cells));
        sumWorked += v("CALISILAN");
        sumGvz += v("GVZ");
        sumSold += v("SATILAN_SURE");
        // The rates are added up for a plain average over the rows: 80 and 60 give 70, however
        // many hours stand behind them. With no rows, n stays 0 and the total shows 0 instead of
        // dividing.
        sumEtkin += v("VERIMLILIK");
        sumVerim += v("ETKINLIK");
        ++n;
    }
    QStringList total{QStringLiteral("Toplam"), HoursText(sumWorked), HoursText(sumGvz), HoursText(sumSold)};
    for (int w = 1; w <= 10; ++w) total << HoursText(sumW[w]);
    total << PercentText(n ? sumEtkin / n : 0) << PercentText(n ? sumVerim / n : 0);
    doc.bands.append(PrintBand(PrintBand::Summary, 0, {}, total));
    AppendWeightTotals(doc, sumW, 10);
    return doc;
}

PrintDocument TFormPdksAylikVerList::personPrint() const { return print(false); }
PrintDocument TFormPdksAylikVerList::dealerPrint() const { return print(true); }

void TFormPdksAylikVerList::output(const PrintDocument &doc)
{
    const int id = rgCikti->checkedId();
    if (id <= 0) {
        PreviewDocument(doc, this);
        return;
    }
    // Preview is dealt with above, so id is at least 1 here. SavePrintAs() reports failure as
    // text, and an empty text means success; the text leaves the click handler as an exception.
    const QString error = SavePrintAs(PrintFileKind(qMin(id, 3)), doc);
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

void TFormPdksAylikVerList::btnYazdirClick() { output(personPrint()); }
void TFormPdksAylikVerList::btnBayiToplamClick() { output(dealerPrint()); }

namespace {
// Form must be constructible from the criteria and offer run(). The rows are fetched before the
// dialog appears, so an empty period ends with a message; the unique_ptr frees the form either
// way.
template <class Form> void showPdks(const TSorgu &criteria)
{
    auto f = std::make_unique<Form>(criteria);
    if (!f->run()) return ShowInfo(QStringLiteral("Hareket Bilgisi Yok"));
    Ui().execDialog(f.get());
}
} // namespace

// Neither this path nor the form looks at GeriDon, so a cancelled criteria record has to be held
// back before the call.
void ShowPdksEfficiencyReport(const TSorgu &criteria) { showPdks<TFormPdksAylikVerList>(criteria); }
void PdksKapasite(const TSorgu &criteria) { showPdks<TFormPdksAylikKapasite>(criteria); }
