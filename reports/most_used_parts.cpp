/*
 * Shows and prints which spare parts the workshops used, by summing the part lines (ISEAYRIN) of
 * the work orders (ISEMRI). Each query is a text template with marks such as {where}; a
 * ReportQuery fills the marks from the form's controls, is applied to a closed dataset, and only
 * then runs. In the first dialog, Listele opens the parts list, and the current row of that list
 * drives two focus lists, the models and the dealers using that part. The printouts walk the
 * listed parts and run the same focus queries into datasets of their own, so they need a list
 * opened beforehand. The second dialog runs a single query per part, model and dealer, and lets
 * the grid do the grouping and the totals.
 */
#include "reports/most_used_parts.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/print_export.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/parts_report_kit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Lines are grouped by part number alone. MIN picks one name where the lines of a part carry
// different ones, so a part never splits into two rows. The part number as second sort key settles
// ties, so the same data gives the same rows at the cut made by {top}.
const QString kMuPartsSql = uR"(SELECT A.STOK_KOD_NO, MIN(A.YEDEK_P_ADI) AS ADI, SUM(COALESCE(A.VERILEN_MIKTAR, 0)) AS VERMIK
  FROM ISEMRI E
  JOIN ISEAYRIN A ON A.SERVIS_KOD = E.SERVIS_KOD AND A.ISEMRI_NO = E.IS_EMRI_NO
 WHERE 1 = 1 {where}
 GROUP BY A.STOK_KOD_NO
 ORDER BY VERMIK DESC, A.STOK_KOD_NO
 LIMIT {top})"_s;

// The left join keeps vehicles whose ARAC_TIP has no MODEL row and gathers them under 'Diğer'. A
// line counts once per matching MODEL row, so the quantities depend on ARC_MODEL_KODU being unique
// there. The 1, 2 in the sort are the first two output columns, which settle ties before the cut
// at ten rows.
const QString kMuModelsSql = uR"(SELECT COALESCE(M.MODEL, 'Diğer') AS MODEL, E.ARAC_MODEL, SUM(COALESCE(A.VERILEN_MIKTAR, 0)) AS VERMIK
  FROM ISEMRI E
  JOIN ISEAYRIN A ON A.SERVIS_KOD = E.SERVIS_KOD AND A.ISEMRI_NO = E.IS_EMRI_NO
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
 WHERE 1 = 1 {where}
 GROUP BY COALESCE(M.MODEL, 'Diğer'), E.ARAC_MODEL
 ORDER BY VERMIK DESC, 1, 2
 LIMIT 10)"_s;

// Has no limit, unlike the models query, so every dealer with a matching line is returned. A
// dealer without a SERVISLR row stays in the list with a null name.
const QString kMuDealersSql = uR"(SELECT E.SERVIS_KOD, S.SER_ADI, SUM(COALESCE(A.VERILEN_MIKTAR, 0)) AS VERMIK
  FROM ISEMRI E
  JOIN ISEAYRIN A ON A.SERVIS_KOD = E.SERVIS_KOD AND A.ISEMRI_NO = E.IS_EMRI_NO
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
 WHERE 1 = 1 {where}
 GROUP BY E.SERVIS_KOD, S.SER_ADI
 ORDER BY VERMIK DESC, E.SERVIS_KOD)"_s;

// The quantities are summed in the inner select, before any name is joined, so the joins for names
// cannot multiply them. The lateral join takes a single STOK row per part for the same reason.
// Both outer joins are inner joins: a part without a STOK row or a dealer without a SERVISLR row
// drops out. Conditions on E, A and M belong in {inner}, those on S in {outer}, since each alias
// is visible only there. It sums STOK_MIKTAR, while the other three queries sum VERILEN_MIKTAR, so
// totals of the two dialogs need not agree.
const QString kMuPartModelSql = uR"(SELECT T.STOK_KOD_NO, K.STOK_ADI_TR, T.MODEL, T.SERVIS_KOD, S.SER_ADI2, T.TOPLAM
  FROM (SELECT A.STOK_KOD_NO, M.MODEL, E.SERVIS_KOD, SUM(COALESCE(A.STOK_MIKTAR, 0)) AS TOPLAM
          FROM ISEMRI E
          JOIN ISEAYRIN A ON A.SERVIS_KOD = E.SERVIS_KOD AND A.ISEMRI_NO = E.IS_EMRI_NO
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
         WHERE 1 = 1 {inner}
         GROUP BY A.STOK_KOD_NO, M.MODEL, E.SERVIS_KOD) T
  JOIN LATERAL (SELECT X.STOK_ADI_TR FROM STOK X WHERE X.STOK_KOD_NO = T.STOK_KOD_NO LIMIT 1) K ON true
  JOIN SERVISLR S ON S.SER_KOD = T.SERVIS_KOD
 WHERE 1 = 1 {outer}
 ORDER BY T.STOK_KOD_NO, T.MODEL, T.SERVIS_KOD)"_s;

// Uses the same mask as the quantity columns of the grids; change them together or print and
// screen will differ.
QString muQty(const QVariant &v) { return FormatDisplayValue(v, u",0.##"_s); }

}   // namespace

// --- most used parts -------------------------------------------------------------------------

TFormEnCokParca::TFormEnCokParca(QWidget *parent) : QDialog(parent)
{
    // The datasets are created first because the grids below are built on them. No list is opened
    // here; the three stay closed until Listele.
    setObjectName(u"FormEnCokParca"_s);
    setWindowTitle(u"En Çok Kullanılan Yedek Parçalar"_s);
    resize(1150, 700);
    QParca = new Dataset(this);
    QParca->setObjectName(u"QParca"_s);
    QParca->setReadOnly(true);
    QModel = new Dataset(this);
    QModel->setObjectName(u"QModel"_s);
    QModel->setReadOnly(true);
    QServis = new Dataset(this);
    QServis->setObjectName(u"QServis"_s);
    QServis->setReadOnly(true);
    auto *l = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    l->addLayout(g);
    auto *dealerRow = new QHBoxLayout;
    dealer = new DealerChoice(this, dealerRow, false, u"Bayi Organizasyon"_s);
    g->addLayout(dealerRow, 0, 0, 1, 4);
    cbYPOrg = PartsOrgBox(this, "cbYPOrg");
    g->addWidget(new QLabel(u"YP Organizasyon"_s, this), 1, 0);
    g->addWidget(cbYPOrg, 1, 1);
    dtGiris1 = PartsDateBox(this, "dtGiris1");
    dtGiris2 = PartsDateBox(this, "dtGiris2");
    const QDate today = AppClock().today();
    // The period starts out as the last 180 days up to today: on 30 June 2024 it runs from 2
    // January 2024 to 30 June 2024.
    dtGiris1->setDate(today.addDays(-180));
    dtGiris2->setDate(today);
    g->addWidget(new QLabel(u"Araç Giriş Tarihi"_s, this), 2, 0);
    g->addWidget(dtGiris1, 2, 1);
    g->addWidget(dtGiris2, 2, 2);
    seTop = new QSpinBox(this);
    seTop->setObjectName(u"seTop"_s);
    // The value goes into the statement's LIMIT, so the lower bound of 1 rules out a zero or
    // negative limit.
    seTop->setRange(1, 50000000);
    seTop->setValue(10);
    g->addWidget(new QLabel(u"En Çok Kulanılan ilk"_s, this), 1, 2);
    g->addWidget(seTop, 1, 3);
    edParca = new QLineEdit(this);
    edParca->setObjectName(u"edParca"_s);
    edParca->setMaxLength(18);
    btnParcaSec = NamedButton(this, "btnParcaSec", u"Seç"_s);
    g->addWidget(new QLabel(u"Parça Kod"_s, this), 3, 0);
    g->addWidget(edParca, 3, 1);
    g->addWidget(btnParcaSec, 3, 2);
    auto *warranty = new QGroupBox(u" Garanti Tipine Göre Filtre "_s, this);
    warranty->setObjectName(u"rgGaranti"_s);
    auto *wl = new QHBoxLayout(warranty);
    rgGaranti = new QButtonGroup(this);
    const QStringList kinds{u"Tümü"_s, u"Garanti"_s, u"Garanti Dışı"_s};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i], warranty);
        r->setObjectName(u"rbGaranti"_s + QString::number(i));
        // The button's id is its place in kinds. addConditions tests for ids 1 and 2, and
        // printTitle uses the id as an index into its own texts, so a change of order here has to
        // be made in both.
        rgGaranti->addButton(r, i);
        wl->addWidget(r);
    }
    rgGaranti->button(0)->setChecked(true);
    g->addWidget(warranty, 2, 3, 2, 1);
    cbYazim = new QComboBox(this);
    cbYazim->setObjectName(u"cbYazim"_s);
    // The order matters: print() works on the index, not on the text. 0 is the preview, 4 the
    // cross report, and 1 to 3 are cast straight to PrintFileKind.
    cbYazim->addItems({u"Ön İzleme"_s, u"Word"_s, u"Excel"_s, u"Text"_s, u"Cross Table"_s});
    g->addWidget(new QLabel(u"Yazım Seçenekleri"_s, this), 4, 0);
    g->addWidget(cbYazim, 4, 1);
    pnlBaslik = new QLabel(this);
    pnlBaslik->setObjectName(u"pnlBaslik"_s);
    pnlBaslik->setAlignment(Qt::AlignCenter);
    pnlBaslik->setStyleSheet(u"font-weight: bold; background: #dfe8f5; padding: 4px;"_s);
    l->addWidget(pnlBaslik);
    auto *split = new QSplitter(Qt::Horizontal, this);
    gridParca = DatasetGrid(split, "gridParca", QParca, false);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(u"Seçili Y.Parçanın En Çok Kullanıldığı Modeller"_s, right));
    gridModel = DatasetGrid(right, "gridModel", QModel, false);
    rl->addWidget(gridModel, 1);
    rl->addWidget(new QLabel(u"Seçili Y.Parçayı En Çok Kullanan Servisler"_s, right));
    gridServis = DatasetGrid(right, "gridServis", QServis, false);
    rl->addWidget(gridServis, 1);
    split->addWidget(gridParca);
    split->addWidget(right);
    l->addWidget(split, 1);
    auto *bottom = new QHBoxLayout;
    btnListele = AddFormButton(this, bottom, "btnListele", u"Listele"_s);
    btnYazdir = AddFormButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    btnOzet = AddFormButton(this, bottom, "btnOzet", u"Özet Yazdır"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    // The parts query groups by part number, so one chosen code can give one row at most, and the
    // count is set to 1 to match. An empty code leaves both fields as they were. Typing a code by
    // hand does not touch the count.
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] {
                const QString code = PickPartCode();
                if (code.isEmpty()) return;
                edParca->setText(code);
                seTop->setValue(1);
            }));
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { print(false); }));
    connect(btnOzet, &QPushButton::clicked, this, Guarded([this] { print(true); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    // Each move to another part runs both focus queries again.
    connect(QParca, &Dataset::currentRowChanged, this, [this] { RunGuarded([this] { followPart(); }); });
}

TFormEnCokParca::~TFormEnCokParca()
{
    // The grids go before the datasets they show. Left to the dialog's own clean-up of its
    // children, the datasets, which were created earlier, could be destroyed while the grids still
    // refer to them.
    delete gridParca;
    delete gridModel;
    delete gridServis;
}

// The filter shared by the parts query and both focus queries, which is why all three templates
// name their tables E and A and have a {where} mark. The controls are read anew at every call.
// withPart is false for the focus queries, since they add the part of the row instead of the one
// typed in the box.
void TFormEnCokParca::addConditions(ReportQuery &q, bool withPart) const
{
    const QString w = u"where"_s;
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, PartsDateValue(dtGiris1));
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, PartsDateValue(dtGiris2));
    q.addEquals(w, u"E.SERVIS_KOD"_s, dealer->dealerCode());
    // The organisation is a bit mask, and a dealer passes when it shares at least one bit with the
    // choice: ORG_TIP 5 passes for 4 (5 & 4 = 4) but not for 2 (5 & 2 = 0). A null ORG_TIP counts
    // as 0 and never passes. A choice of 0 or less adds no condition.
    const int dealerOrg = dealer->organisation();
    if (dealerOrg > 0)
        q.add(w, u"E.SERVIS_KOD IN (SELECT SER_KOD FROM SERVISLR WHERE (COALESCE(ORG_TIP, 0) & %1) > 0)"_s, {dealerOrg});
    if (withPart) q.addEquals(w, u"A.STOK_KOD_NO"_s, edParca->text().trimmed());
    // The same bit test, this time on the part's ORG_KOD in STOK; a part number with no STOK row
    // fails it.
    const int partOrg = PartsOrgValue(cbYPOrg);
    if (partOrg > 0)
        q.add(w, u"A.STOK_KOD_NO IN (SELECT STOK_KOD_NO FROM STOK WHERE (COALESCE(ORG_KOD, 0) & %1) > 0)"_s, {partOrg});
    // COALESCE puts lines with a null GARANTI_TIPI among those outside warranty; a bare <> would
    // be null for them and drop them from both choices. Together the two conditions therefore
    // split the lines completely, and id 0 adds neither.
    if (rgGaranti->checkedId() == 1) q.add(w, u"A.GARANTI_TIPI = 'G'"_s);
    else if (rgGaranti->checkedId() == 2) q.add(w, u"COALESCE(A.GARANTI_TIPI, '') <> 'G'"_s);
}

// Only builds the statement from the controls; list() applies and runs it.
ReportQuery TFormEnCokParca::partsQuery() const
{
    ReportQuery q(kMuPartsSql);
    addConditions(q, true);
    // The first N, N bound as the statement's limit.
    q.setValue(u"top"_s, qlonglong(seTop->value()));
    return q;
}

// The count in seTop plays no part here: models stop at the ten fixed in their template, and
// dealers are not cut. The part code is passed as a value for %1, not pasted into the text.
ReportQuery TFormEnCokParca::focusQuery(bool models, const QString &partCode) const
{
    ReportQuery q(models ? kMuModelsSql : kMuDealersSql);
    addConditions(q, false);
    q.add(u"where"_s, u"A.STOK_KOD_NO = %1"_s, {partCode});
    return q;
}

// A null code means that no part is in focus and leaves the dataset closed; an empty but non-null
// code is still queried. Closing first lets a caller reuse one dataset for part after part, as the
// printouts do.
void TFormEnCokParca::openFocus(Dataset *d, bool models, const QString &partCode) const
{
    d->close();
    if (partCode.isNull()) return;
    focusQuery(models, partCode).applyTo(*d);
    d->open();
}

// Brings both focus lists in line with the current part. With no current row they are closed and
// nothing more is done. Otherwise the captions and number masks are set again after each opening.
void TFormEnCokParca::followPart()
{
    const QString part = QParca->hasCurrentRow() ? QParca->value(u"STOK_KOD_NO"_s).toString() : QString();
    openFocus(QModel, true, QParca->hasCurrentRow() ? part : QString());
    openFocus(QServis, false, QParca->hasCurrentRow() ? part : QString());
    if (!QParca->hasCurrentRow()) return;
    DefineFields(QModel, {{.name = "MODEL", .caption = "Model"},
                          {.name = "ARAC_MODEL", .caption = "Model Yılı"},
                          {.name = "VERMIK", .caption = "Miktar", .format = ",0.##"}});
    ApplyFieldCaptions(gridModel, QModel);
    DefineFields(QServis, {{.name = "SERVIS_KOD", .caption = "Servis Kodu"},
                           {.name = "SER_ADI", .caption = "Servis Adı"},
                           {.name = "VERMIK", .caption = "Miktar", .format = ",0.##"}});
    ApplyFieldCaptions(gridServis, QServis);
}

// All three lists are closed before the new query is applied, so no focus list of an earlier run
// stays on screen beside a new parts list. The heading takes its count from seTop at this moment.
void TFormEnCokParca::list()
{
    QParca->close();
    QModel->close();
    QServis->close();
    pnlBaslik->setText(u"En Çok Kullanılan Yedek Parçalar TOP "_s + QString::number(seTop->value()) + u" LİSTESİ"_s);
    const ReportQuery q = partsQuery();
    q.applyTo(*QParca);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*QParca, o);
    DefineFields(QParca, {{.name = "STOK_KOD_NO", .caption = "Parça Kod"},
                          {.name = "ADI", .caption = "Parça Adı"},
                          {.name = "VERMIK", .caption = "Miktar", .format = ",0.##"}});
    ApplyFieldCaptions(gridParca, QParca);
    // Called outright, so that the focus lists are filled for the current row without relying on a
    // row change signal; an empty result leaves them closed.
    followPart();
}

// An unset date leaves its side of the dash blank. With 2 January to 30 June 2024, warranty id 1
// and a count of 10 it gives "02.01.24 - 30.06.24 Trh.Arasında En Çok Kullanılan GARANTİ Dahili
// Yedek Parçalar TOP 10 LİSTESİ".
QString TFormEnCokParca::printTitle() const
{
    const QString from = dtGiris1->isNull() ? QString() : dtGiris1->date().toString(u"dd.MM.yy"_s);
    const QString to = dtGiris2->isNull() ? QString() : dtGiris2->date().toString(u"dd.MM.yy"_s);
    static const QString warranty[] = {QString(), u" GARANTİ Dahili"_s, u" GARANTİ Harici"_s};
    // checkedId() is -1 when no button is checked; qBound turns that into 0, the empty text, and
    // keeps the index within the three entries.
    return from + u" - "_s + to + u" Trh.Arasında En Çok Kullanılan"_s + warranty[qBound(0, rgGaranti->checkedId(), 2)] +
           u" Yedek Parçalar "_s + u"TOP "_s + QString::number(seTop->value()) + u" LİSTESİ"_s;
}

// Walks the listed parts by row number, so the current row on screen, and with it the focus lists,
// stays where it is. The cells of each band must follow the order of its columns: name, code,
// quantity here, but code first in crossPrint.
PrintDocument TFormEnCokParca::partsPrint(bool summary)
{
    PrintDocument doc;
    doc.title = printTitle();
    doc.columns = {{u"Stok Adı"_s, 70}, {u"Stok Kodu"_s, 40}, {u"İ.E.de Kullanılan Miktar"_s, 30, Qt::AlignRight}};
    // The dealers' and the models' tables under each part.
    doc.columnSets = {{{u"Servis Adı"_s, 70}, {u"Servis Kodu"_s, 40}, {u"Miktar"_s, 30, Qt::AlignRight}},
                      {{u"Model"_s, 70}, {u"Yılı"_s, 40}, {u"Miktar"_s, 30, Qt::AlignRight}}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // Without an opened list the document holds just its title and column heading.
    if (!QParca->isActive()) return doc;
    // Separate from QModel and QServis, so printing does not disturb the lists on screen. Both are
    // refilled for each part, which costs two queries per row: ten parts make twenty.
    Dataset models, dealers;
    for (int r = 0; r < QParca->recordCount(); ++r) {
        const QString part = QParca->rowValue(r, u"STOK_KOD_NO"_s).toString();
        PrintBand p(PrintBand::Detail, 0, {},
                    {QParca->rowValue(r, u"ADI"_s).toString(), part, muQty(QParca->rowValue(r, u"VERMIK"_s))});
        doc.bands << p;
        if (summary) continue;
        openFocus(&dealers, false, part);
        openFocus(&models, true, part);
        for (int i = 0; i < dealers.recordCount(); ++i) {
            PrintBand b(PrintBand::Detail, 1, {},
                        {dealers.rowValue(i, u"SER_ADI"_s).toString(), dealers.rowValue(i, u"SERVIS_KOD"_s).toString(),
                         muQty(dealers.rowValue(i, u"VERMIK"_s))});
            // The index into doc.columnSets above: 0 is the dealers' set, 1 the models' set. It
            // has to match the number and order of the cells in the band.
            b.columnSet = 0;
            doc.bands << b;
        }
        for (int i = 0; i < models.recordCount(); ++i) {
            PrintBand b(PrintBand::Detail, 1, {},
                        {models.rowValue(i, u"MODEL"_s).toString(), models.rowValue(i, u"ARAC_MODEL"_s).toString(),
                         muQty(models.rowValue(i, u"VERMIK"_s))});
            b.columnSet = 1;
            doc.bands << b;
        }
    }
    return doc;
}

// Built like the full partsPrint, with the same two queries per part, but with a dealer shown by
// code alone. It has no summary form.
PrintDocument TFormEnCokParca::crossPrint()
{
    PrintDocument doc;
    doc.title = u"Yedek Parça Kullanın Raporu"_s;
    doc.columns = {{u"Y.Parça Kod"_s, 40}, {u"Y.Parça Adı"_s, 70}, {u"Toplam Kullanılan"_s, 30, Qt::AlignRight}};
    // The two sets differ in width: two cells for a dealer, three for a model. Bands with
    // columnSet 0 and 1 below must supply exactly those.
    doc.columnSets = {{{u"Bayi Kod"_s, 40}, {u"Miktar"_s, 30, Qt::AlignRight}},
                      {{u"Araç Model"_s, 40}, {u"Model Yıl"_s, 30}, {u"Miktar"_s, 30, Qt::AlignRight}}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    if (!QParca->isActive()) return doc;
    Dataset models, dealers;
    for (int r = 0; r < QParca->recordCount(); ++r) {
        const QString part = QParca->rowValue(r, u"STOK_KOD_NO"_s).toString();
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {part, QParca->rowValue(r, u"ADI"_s).toString(), muQty(QParca->rowValue(r, u"VERMIK"_s))});
        openFocus(&dealers, false, part);
        openFocus(&models, true, part);
        for (int i = 0; i < dealers.recordCount(); ++i) {
            PrintBand b(PrintBand::Detail, 1, {},
                        {dealers.rowValue(i, u"SERVIS_KOD"_s).toString(), muQty(dealers.rowValue(i, u"VERMIK"_s))});
            b.columnSet = 0;
            doc.bands << b;
        }
        for (int i = 0; i < models.recordCount(); ++i) {
            PrintBand b(PrintBand::Detail, 1, {},
                        {models.rowValue(i, u"MODEL"_s).toString(), models.rowValue(i, u"ARAC_MODEL"_s).toString(),
                         muQty(models.rowValue(i, u"VERMIK"_s))});
            b.columnSet = 1;
            doc.bands << b;
        }
    }
    return doc;
}

// Does nothing until a list has been opened. The output choice is looked at before summary, so
// with the cross table selected both print buttons lead to the same report.
void TFormEnCokParca::print(bool summary)
{
    if (!QParca->isActive()) return;
    const int choice = cbYazim->currentIndex();
    if (choice == 4) {
        // The cross report goes to the printer the user confirms.
        const PrintDocument doc = crossPrint();
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(u"PrintDialog"_s);
        // Cancelling ends the run without printing, though the document and its queries are
        // already done by then.
        if (Ui().execDialog(&dialog) != QDialog::Accepted) return;
        // The failure is thrown, not returned, and so leaves through the Guarded wrapper of the
        // button's slot.
        if (!PrintDocumentTo(doc, dialog.printer())) throw DbError(u"Yazıcıya yazdırılamadı."_s);
        return;
    }
    // The summary prints the parts alone: the focus lists are closed meanwhile.
    if (summary) {
        QModel->close();
        QServis->close();
    }
    const PrintDocument doc = partsPrint(summary);
    // Reopens the two lists for the current part once the document is built. It comes before the
    // preview and the file output, so the screen is complete again whatever happens there.
    if (summary) followPart();
    // Covers the preview at 0 and also -1, an empty selection, which must not reach the cast
    // below.
    if (choice <= 0) {
        PreviewDocument(doc, this);
        return;
    }
    // The index serves directly as the enum value, so Word, Excel and Text have to keep places 1
    // to 3 in cbYazim. An empty text back counts as success; any other is thrown as the message.
    const QString error = SavePrintAs(PrintFileKind(choice), doc);
    if (!error.isEmpty()) throw DbError(error);
}

// --- part / model ------------------------------------------------------------------------------

TFormParModel::TFormParModel(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormParModel"_s);
    setWindowTitle(u"Parça / Model Raporu"_s);
    resize(1100, 650);
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    // This is the bare template with its marks still in it; list() replaces it with the filled
    // statement before the query runs.
    Query1->setSql(kMuPartModelSql);
    auto *l = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    l->addLayout(g);
    auto *dealerRow = new QHBoxLayout;
    dealer = new DealerChoice(this, dealerRow, false, u"Bayi Organizasyon"_s);
    g->addLayout(dealerRow, 0, 0, 1, 4);
    cbAracOrg = PartsOrgBox(this, "cbAracOrg");
    g->addWidget(new QLabel(u"Araç Organizasyon"_s, this), 1, 0);
    g->addWidget(cbAracOrg, 1, 1);
    lcAracModel = new QComboBox(this);
    lcAracModel->setObjectName(u"lcAracModel"_s);
    g->addWidget(new QLabel(u"Araç Model"_s, this), 1, 2);
    g->addWidget(lcAracModel, 1, 3);
    dtTarih1 = PartsDateBox(this, "dtTarih1");
    dtTarih2 = PartsDateBox(this, "dtTarih2");
    g->addWidget(new QLabel(u"İşemri Açılış Trh"_s, this), 2, 0);
    g->addWidget(dtTarih1, 2, 1);
    g->addWidget(dtTarih2, 2, 2);
    edParca = new QLineEdit(this);
    edParca->setObjectName(u"edParca"_s);
    edParca->setMaxLength(18);
    btnParcaSec = NamedButton(this, "btnParcaSec", u"Seç"_s);
    g->addWidget(new QLabel(u"Y.Parça Kod"_s, this), 3, 0);
    g->addWidget(edParca, 3, 1);
    g->addWidget(btnParcaSec, 3, 2);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    cxGrid1DBTableView1->setFooterVisible(true);
    l->addWidget(cxGrid1DBTableView1, 1);
    auto *bottom = new QHBoxLayout;
    btnListele = AddFormButton(this, bottom, "btnListele", u"Listele"_s);
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"E&xcel"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"Kapat"_s);
    l->addLayout(bottom);
    // Needs both boxes to exist, so it comes after they are created. buildQuery takes entry 0 of
    // the model box as no choice, so a real model must not stand there.
    PartsModelBox(lcAracModel, cbAracOrg, PartsModelList::CodesAndNamesByCode);
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] {
                const QString code = PickPartCode();
                if (!code.isEmpty()) edParca->setText(code);
            }));
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, true); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

// As in the other dialog, the grid has to go before the dataset it shows.
TFormParModel::~TFormParModel() { delete cxGrid1DBTableView1; }

// Splits the conditions between the two levels of the template. The dealer's organisation needs
// SERVISLR, which is joined only outside; everything else goes inside, where it limits the lines
// before they are summed.
ReportQuery TFormParModel::buildQuery() const
{
    ReportQuery q(kMuPartModelSql);
    const int dealerOrg = dealer->organisation();
    if (dealerOrg > 0) q.addOrgMask(u"outer"_s, u"S.ORG_TIP"_s, dealerOrg);
    const QString in = u"inner"_s;
    q.addEquals(in, u"E.SERVIS_KOD"_s, dealer->dealerCode());
    const int vehicleOrg = PartsOrgValue(cbAracOrg);
    // The vehicle organisation is compared as a whole value, whereas the dealer's goes in as a
    // mask. A condition on M, here or on the model below, also removes vehicles without a MODEL
    // row, because their M columns are null.
    if (vehicleOrg > 0) q.add(in, u"M.ORG_TIP = %1"_s, {vehicleOrg});
    // Index 0 and -1 both mean no model chosen. The condition uses the entry's data, not the text
    // shown.
    if (lcAracModel->currentIndex() > 0) q.add(in, u"M.MODEL = %1"_s, {lcAracModel->currentData()});
    q.addDateFrom(in, u"E.ARAC_GIRIS_TRH"_s, PartsDateValue(dtTarih1));
    q.addDateTo(in, u"E.ARAC_GIRIS_TRH"_s, PartsDateValue(dtTarih2));
    q.addEquals(in, u"A.STOK_KOD_NO"_s, edParca->text().trimmed());
    return q;
}

// Closes the old result, applies the filled query, runs it, and then sets captions, grouping and
// sums on the grid again for the new rows.
void TFormParModel::list()
{
    Query1->close();
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    DefineFields(Query1, {{.name = "STOK_KOD_NO", .caption = "Parça Kodu"},
                          {.name = "STOK_ADI_TR", .caption = "Parça Adı"},
                          {.name = "MODEL", .caption = "Model"},
                          {.name = "SERVIS_KOD", .caption = "Bayi Kod"},
                          {.name = "SER_ADI2", .caption = "Bayi Adı"},
                          {.name = "TOPLAM", .caption = "Adet", .format = ",0.##"}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // One group per part, opened at once so the model and dealer rows are visible without a click.
    cxGrid1DBTableView1->groupBy({u"STOK_KOD_NO"_s});
    cxGrid1DBTableView1->expandAll();
    // The same column is summed twice, per part and over the whole grid: a part with rows of 3 and
    // 2.5 shows 5.5 on its group, and a second part with 4 brings the footer to 9.5.
    cxGrid1DBTableView1->setGroupSummary(u"TOPLAM"_s, SummaryKind::Sum, u",0.##"_s);
    cxGrid1DBTableView1->setFooterSummary(u"TOPLAM"_s, SummaryKind::Sum, u",0.##"_s);
}

void ShowMostUsedParts()
{
    // The form lives on the stack for the length of the modal dialog; its destructor then removes
    // the grids and datasets, so each call starts from the defaults.
    TFormEnCokParca form;
    Ui().execDialog(&form);
}

// Nothing of the criteria passes into the form, which starts from its own controls.
void ShowPartModelReport(TSorgu &)
{
    TFormParModel form;
    Ui().execDialog(&form);
}
