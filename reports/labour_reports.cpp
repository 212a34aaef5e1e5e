/*
 * Builds and shows two labour reports: performed labour in one of six layouts, and labour codes as
 * they appear on invoices. For the first, GetLabourReportCriteria fills a TSorgu, whose sec4 picks
 * an entry of the table in LabourReportKinds; that entry supplies the statement, the grouping and
 * the totals. ShowLabourReport then builds TFormIscilikRapor and calls run(), and the dialog opens
 * only if run() found rows. The second report, TFormRttRapor, reads its own criteria widgets and
 * puts the same conditions on a detail and a summary statement, shown on two tabs. The statements
 * of both carry a {where} mark, which ReportQuery fills with the conditions.
 */
#include "reports/labour_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/print/report_print.h"
#include "core/runtime/records.h"
#include "core/services/neighbours.h"
#include "core/text/text_helpers.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/service_visits.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- performed labour ---------------------------------------------------------------------

namespace {

// Every type reads the labour lines with their work order, the code's workshop group and the
// work order's model.
const QString kLrLabourFrom = uR"(
  FROM ISCILIK I
  JOIN ISEMRI E ON E.SERVIS_KOD = I.SERVIS_KOD AND E.IS_EMRI_NO = I.ISEMRI_NO
  LEFT JOIN FRT1 F ON F.FRT_KODU = I.ARIZA_KODU
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP)"_s;

// Time per unit times quantity, so SURE 1.5 with QTY 2 gives 3.0. A null factor counts as 0;
// without COALESCE it would turn the product null and drop the line from the sums.
const QString kLrDuration = u"COALESCE(I.SURE, 0) * COALESCE(I.QTY, 0)"_s;
// Price times the duration above, so a price of 100 with SURE 1.5 and QTY 2 gives 300. The two
// expressions must change together, or T_SURE and TOPLAM no longer describe the same work.
const QString kLrAmount = u"COALESCE(I.ISCILIK_B_FIYATI, 0) * COALESCE(I.SURE, 0) * COALESCE(I.QTY, 0)"_s;
// The workshop group's name; a value outside the list, or none, is "Diğer".
const QString kLrGroupName =
    u"CASE F.KBMY WHEN 'K' THEN 'Kaporta' WHEN 'B' THEN 'Boya' WHEN 'M' THEN 'Mekanik' WHEN 'I' THEN 'Dış İşçilik' "
    "WHEN 'Y' THEN 'Yol Yardımı' WHEN 'H' THEN 'Hizmet-Masraf' ELSE 'Diğer' END"_s;

// Type 0 (and the pivot): every line with the invoice figures of its labour line (the lrSums
// over the invoice lines of the same dealer, work order and line with a positive amount) and
// the technician who did the work.
QString lrDetailStatement()
{
    // The invoice lines are summed in the subquery before the join, so a labour line invoiced in
    // two parts of 60 and 40 stays one row with FAT_TUT 100. Joined directly, it would appear
    // twice and double T_SURE and TOPLAM. The left join keeps labour that has not been invoiced,
    // with null invoice columns.
    return u"SELECT I.SERVIS_KOD, S.SER_ADI2, I.ARIZA_KODU, I.ARIZA_ADI, F.KBMY, "_s + kLrGroupName +
           u" AS KBMY_ADI, I.ISEMRI_NO, E.PLAKA_NO, E.ARAC_GIRIS_TRH, E.ARAC_TIP, E.ARAC_MODEL, M.MODEL AS ANA_MODEL, "_s +
           kLrDuration + u" AS T_SURE, "_s + kLrAmount +
           uR"( AS TOPLAM, U.ISCI_ADI, FT.FAT_TRH, FT.FAT_TUT, FT.ISK_TUT, FT.FAT_MIKTAR,
       CAST(EXTRACT(YEAR FROM FT.FAT_TRH) AS integer) AS FAT_YIL, CAST(EXTRACT(MONTH FROM FT.FAT_TRH) AS integer) AS FAT_AY)"_s +
           kLrLabourFrom + uR"(
  LEFT JOIN SERVISLR S ON S.SER_KOD = I.SERVIS_KOD
  LEFT JOIN ISCIUSTA U ON U.SERVIS_KOD = I.SERVIS_KOD AND U.ISCI_KOD = I.ONARAN_KISI
  LEFT JOIN (SELECT D.BAYI_KOD, D.IENO, D.REFSIRA, MAX(SF.TARIH) AS FAT_TRH, SUM(D.GER_TUT) AS FAT_TUT,
                    SUM(D.ISK_TUT) AS ISK_TUT, SUM(D.MIKTAR) AS FAT_MIKTAR
               FROM SERFATDT D
               JOIN SERFAT SF ON SF.BAYI_KOD = D.BAYI_KOD AND SF.SATIS_NO = D.SATIS_NO AND SF.FYILI = D.FYILI
              WHERE D.PARCA_ISCILIK = 'I' AND D.GER_TUT > 0
              GROUP BY D.BAYI_KOD, D.IENO, D.REFSIRA) FT
         ON FT.BAYI_KOD = I.SERVIS_KOD AND FT.IENO = I.ISEMRI_NO AND FT.REFSIRA = I.SIRANO
 WHERE 1 = 1 {where}
 ORDER BY I.SERVIS_KOD, I.ARIZA_KODU, E.ARAC_GIRIS_TRH, I.ISEMRI_NO, I.SIRANO)"_s;
}

QString lrSums() { return u"CAST(SUM(COALESCE(I.QTY, 0)) AS integer) AS ADET, SUM("_s + kLrDuration + u") AS T_SURE, SUM("_s + kLrAmount + u") AS TOPLAM"_s; }

// Assembles a grouped statement. The select part must not end in a comma, tail holds GROUP BY and
// ORDER BY, and extraJoin must begin with white space because it is appended straight after the
// last join.
QString lrGrouped(const QString &select, const QString &tail, const QString &extraJoin = {})
{
    // The constant condition 1 = 1 lets any number of AND conditions follow, including none. The
    // {where} mark stands before the GROUP BY, so the criteria drop single labour lines before
    // they are summed.
    return u"SELECT "_s + select + u", "_s + lrSums() + kLrLabourFrom + extraJoin + u"\n WHERE 1 = 1 {where}\n "_s + tail;
}

// The columns of every type (field, caption, format).
struct LabourColumn {
    // Plain literals encoded as UTF-8; format is nullptr for columns that carry no display format.
    const char *field, *caption, *format;
};
// The union of the columns of the six types. run() passes the whole list whichever type is open,
// so it also contains fields that the current statement does not return. A column added to a
// statement needs its entry here to get a caption.
const LabourColumn kLrColumns[] = {
    {"SERVIS_KOD", "Servis Kod", nullptr},     {"SER_ADI2", "Servis Adı", nullptr},
    {"ARIZA_KODU", "İşçilik Kodu", nullptr},   {"ARIZA_ADI", "İşçilik Adı", nullptr},
    {"KBMY", "Grup", nullptr},                 {"KBMY_ADI", "Grup Adı", nullptr},
    {"ISEMRI_NO", "İş Emri No", nullptr},      {"PLAKA_NO", "Plaka", nullptr},
    {"ARAC_GIRIS_TRH", "Giriş Tarihi", "dd.MM.yyyy"}, {"ARAC_TIP", "Model Kod", nullptr},
    {"ARAC_MODEL", "Model Yıl", nullptr},      {"ANA_MODEL", "Ana Model", nullptr},
    {"ARC_MODEL_ADI", "Model Adı", nullptr},   {"SASI_NO", "Şase No", nullptr},
    {"FIRMA_ADI", "Müşteri", nullptr},         {"ADET", "Adet", ",0"},
    {"ARAC_ADET", "Araç Adet", ",0"},          {"T_SURE", "Süre", ",0.00"},
    {"TOPLAM", "Tutar", ",0.00"},              {"ISCI_ADI", "Teknisyen", nullptr},
    {"FAT_TRH", "Fatura Tarihi", "dd.MM.yyyy"}, {"FAT_TUT", "Fatura Tutarı", ",0.00"},
    {"ISK_TUT", "İskonto", ",0.00"},           {"FAT_MIKTAR", "Fatura Miktar", ",0.00"},
    {"FAT_YIL", "Fatura Yılı", "0"},           {"FAT_AY", "Fatura Ayı", "0"},
};

// Blanks of the plate pattern stand for any text in between; the pattern's own wildcard
// characters match themselves.
QString lrPlatePattern(const QString &pattern)
{
    // Repeated blanks collapse first, so "34  AB 12" becomes 34%AB%12. No wildcard is put at
    // either end: the plate must begin with the first part and end with the last one.
    QStringList parts = pattern.simplified().split(u' ', Qt::SkipEmptyParts);
    // The backslash has to be doubled first; done last, it would also double the backslashes just
    // placed before % and _. "A_1" becomes A\_1, which relies on the ESCAPE clause in BuildQuery.
    for (QString &p : parts) p.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    return parts.join(u'%');
}

}   // namespace

// Built on the first call and kept for the life of the program, so references and pointers into it
// stay valid. The statements are put together from string constants of this file that are
// initialised at start-up, so no static initialiser of another source file may call this.
const QVector<LabourReportKind> &LabourReportKinds()
{
    // Kinds 0 and 5 share one statement, and 5 leaves its lists empty because the pivot is laid
    // out in run(). In the grouped types, MAX over a name or group yields one row per key even
    // where the stored texts differ. ARAC_ADET counts distinct chassis within a row: one vehicle
    // with two work orders for the same code gives 1 there, while ADET adds both quantities.
    static const QVector<LabourReportKind> kinds = {
        {0, u"Detaylı İşçilik Listesi"_s, lrDetailStatement(), {u"ARIZA_KODU"_s}, {u"T_SURE"_s, u"TOPLAM"_s},
         {u"ISEMRI_NO"_s, u"ARIZA_KODU"_s}},
        {1, u"Özet İşçilik Raporu"_s,
         lrGrouped(u"I.ARIZA_KODU, MAX(I.ARIZA_ADI) AS ARIZA_ADI, MAX(F.KBMY) AS KBMY"_s,
                 u"GROUP BY I.ARIZA_KODU ORDER BY I.ARIZA_KODU"_s),
         {}, {u"ADET"_s, u"T_SURE"_s, u"TOPLAM"_s}, {}},
        {2, u"Şase Bazlı İşçilik Toplam"_s,
         lrGrouped(u"E.SASI_NO, MAX(E.PLAKA_NO) AS PLAKA_NO, MAX(C.FIRMA_ADI) AS FIRMA_ADI, I.ARIZA_KODU, "
                 "MAX(I.ARIZA_ADI) AS ARIZA_ADI, MAX(F.KBMY) AS KBMY"_s,
                 u"GROUP BY E.SASI_NO, I.ARIZA_KODU ORDER BY E.SASI_NO, I.ARIZA_KODU"_s,
                 u"\n  LEFT JOIN CARI C ON C.CARI_KOD = E.CARI_KOD"_s),
         {u"SASI_NO"_s}, {u"ADET"_s, u"T_SURE"_s, u"TOPLAM"_s}, {}},
        {3, u"Model Bazlı İşçilik Toplam"_s,
         lrGrouped(u"M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI, I.ARIZA_KODU, MAX(I.ARIZA_ADI) AS ARIZA_ADI, "
                 "MAX(F.KBMY) AS KBMY, CAST(COUNT(DISTINCT E.SASI_NO) AS integer) AS ARAC_ADET"_s,
                 u"GROUP BY M.MODEL, M.ARC_MODEL_ADI, I.ARIZA_KODU ORDER BY M.MODEL, M.ARC_MODEL_ADI, I.ARIZA_KODU"_s),
         {u"ANA_MODEL"_s}, {u"ADET"_s, u"ARAC_ADET"_s, u"T_SURE"_s, u"TOPLAM"_s}, {}},
        // Grouped by the stored code: lines without a group and lines of 'D' are two groups.
        {4, u"Atelye Bazlı İşçilik Toplam"_s,
         lrGrouped(u"F.KBMY, MAX("_s + kLrGroupName + u") AS KBMY_ADI, M.MODEL AS ANA_MODEL, "
                 "CAST(COUNT(DISTINCT E.SASI_NO) AS integer) AS ARAC_ADET"_s,
                 u"GROUP BY F.KBMY, M.MODEL ORDER BY F.KBMY, M.MODEL"_s),
         {u"KBMY"_s}, {u"ADET"_s, u"ARAC_ADET"_s, u"T_SURE"_s, u"TOPLAM"_s}, {}},
        {5, u"Pivot Rapor"_s, lrDetailStatement(), {}, {}, {}},
    };
    return kinds;
}

// Searches by the kind value, not by position in the table. The result is null for an unknown
// kind, which BuildQuery and the form's constructor turn into a DbError.
const LabourReportKind *FindLabourReportKind(int kind)
{
    for (const LabourReportKind &k : LabourReportKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

// Binds each control to a TSorgu member through a member pointer. BuildQuery reads the same
// members, so a binding moved here must be moved there too: SorguStrP and SorguStrQ hold the code
// range, SorguStrY the group, SorguSecStr the warranty type, SorguStrX the model, sec3 the vehicle
// class and sec4 the report type.
QVector<CriteriaItem> LabourCriteriaItems()
{
    QVector<CriteriaItem> items;
    // Text criteria set the item's text member; the numeric ones below set number instead and are
    // built without this helper.
    const auto text = [](CriteriaControl c, const char *name, const QString &caption, QString TSorgu::*field) {
        CriteriaItem i = NewCriteriaItem(c, QString::fromLatin1(name), caption);
        i.text = field;
        return i;
    };
    // The picker is a hook that may be unset. An unset hook and a selection without a code both
    // give an empty string, which the first box's picker below takes as nothing chosen.
    const auto pickLabour = [] {
        TDonPara p;
        if (Neighbours().pickLabourOperation) Neighbours().pickLabourOperation(1, p);
        return p.KodStr.trimmed();
    };
    // "&Seç" fills both code boxes, "S&eç" only the second.
    CriteriaItem from = text(CriteriaControl::Picker, "edIscilik1", u"İşçilik"_s, &TSorgu::SorguStrP);
    from.pickerCaption = u"&Seç"_s;
    // The item does not know its dialog, so the second box is looked up in the active modal window
    // once the picker has returned. Picking "A10" sets the range to A10 through A10, replacing
    // whatever edIscilik2 held; an empty pick leaves that box alone. Renaming edIscilik2 would
    // silently stop the copying.
    from.picker = [pickLabour] {
        const QString code = pickLabour();
        if (!code.isEmpty())
            if (auto *dlg = qobject_cast<QWidget *>(QApplication::activeModalWidget()))
                if (auto *to = dlg->findChild<QLineEdit *>(u"edIscilik2"_s)) to->setText(code);
        return code;
    };
    CriteriaItem to = text(CriteriaControl::Picker, "edIscilik2", u"İşçilik (son)"_s, &TSorgu::SorguStrQ);
    to.pickerCaption = u"S&eç"_s;
    to.picker = pickLabour;
    CriteriaItem group = text(CriteriaControl::Choice, "cbAnaGrup", u"Ana Grup"_s, &TSorgu::SorguStrY);
    group.values = {{u"M"_s, u"Mekanik"_s}, {u"K"_s, u"Kaporta"_s}, {u"B"_s, u"Boya"_s}, {QString(), u"Diğer"_s}};
    CriteriaItem warranty = text(CriteriaControl::Choice, "cbGarantiTipi", u"Garanti Tipi"_s, &TSorgu::SorguSecStr);
    warranty.values = {{u"G"_s, u"Garanti"_s}, {u"I"_s, u"İyi Niyet"_s}, {u"S"_s, u"Servis"_s}, {u"M"_s, u"Müşteri"_s}};
    CriteriaItem model = text(CriteriaControl::Lookup, "lcModel", u"Araç Model"_s, &TSorgu::SorguStrX);
    model.lookupSql = u"SELECT MODEL_KOD, MODEL_AD FROM MODELKOD ORDER BY MODEL_KOD"_s;
    CriteriaItem kind = NewCriteriaItem(CriteriaControl::Choice, u"cbAracCinsi"_s, u"Araç Cinsi"_s);
    kind.number = &TSorgu::sec3;
    // These numbers are indexes into the kinds array of BuildQuery: 1 becomes OM, 2 HT and 3 OB. 0
    // adds no condition.
    kind.values = {{0, u"Tümü"_s}, {1, u"Binek"_s}, {2, u"Ticari"_s}, {3, u"Otobüs"_s}};
    kind.emptyNumber = 0;
    items << from << to << group << warranty << model << kind;
    items << DateItem(u"deAcilis1"_s, u"İşemri Açılış"_s, &TSorgu::trh1)
          << DateItem(u"deAcilis2"_s, u"İşemri Açılış (son)"_s, &TSorgu::trh2)
          << DateItem(u"deKapanis1"_s, u"İşemri Kapanış"_s, &TSorgu::trh3)
          << DateItem(u"deKapanis2"_s, u"İşemri Kapanış (son)"_s, &TSorgu::trh4);
    CriteriaItem customer = text(CriteriaControl::Picker, "edMusteri", u"Müşteri"_s, &TSorgu::str5);
    customer.pickerCaption = u"Seç"_s;
    // As with the labour picker, an unset hook yields an empty code instead of a call through an
    // empty function.
    customer.picker = [] {
        return Neighbours().pickAccountRecord ? Neighbours().pickAccountRecord(1, QString()).CariKod.trimmed() : QString();
    };
    items << customer << text(CriteriaControl::Text, "edPlaka", u"Plaka"_s, &TSorgu::str6)
          << text(CriteriaControl::Text, "edSase", u"Şase No"_s, &TSorgu::str7);
    CriteriaItem type = NewCriteriaItem(CriteriaControl::Radio, u"rgRaporTipi"_s, u"Rapor Tipi"_s);
    type.number = &TSorgu::sec4;
    // The choices come from the same table that BuildQuery searches, so a kind added there is
    // offered here without further change, and the dialog offers no number that lacks a statement.
    for (const LabourReportKind &k : LabourReportKinds()) type.values << QPair<QVariant, QString>(k.kind, k.caption);
    type.emptyNumber = 0;
    items << type;
    return items;
}

// The record handed to the dialog as its starting state is a local one, so its contents end with
// this call; the answer reaches the caller through criteria.
void GetLabourReportCriteria(TSorgu &criteria)
{
    // The dialog starts empty every time: no criterion survives from an earlier run.
    TSorgu kept = EmptySorgu();
    // BuildQuery applies the criteria only when GeriDon is "T", so this starting value stands for
    // a record without filters.
    kept.GeriDon = u"0"_s;
    ReportCriteriaDialog::Run(u"FormIscilikSor"_s, u"İşçilik Sorgusu"_s, LabourCriteriaItems(), kept, criteria);
}

// Starts from the statement of the chosen kind and fills its {where} mark. The conditions name the
// aliases I, E, F and M, which kLrLabourFrom gives to all six types; a new type has to keep those
// aliases or the shared filter fails.
ReportQuery TFormIscilikRapor::BuildQuery(const TSorgu &s)
{
    const LabourReportKind *k = FindLabourReportKind(s.sec4);
    if (!k) throw DbError(u"Bilinmeyen rapor tipi: %1"_s.arg(s.sec4));
    ReportQuery q(k->statement);
    // Without the "T" mark the statement goes out unfiltered, whatever the other members hold.
    if (s.GeriDon != u"T"_s) return q;
    const QString w = u"where"_s;
    q.addRange(w, u"I.ARIZA_KODU"_s, s.SorguStrP.trimmed(), s.SorguStrQ.trimmed());
    // F comes from a left join. Once a group is asked for, lines whose code has no FRT1 row drop
    // out, since null equals nothing. The condition on M.MODEL further down has the same effect on
    // lines without a model.
    q.addEquals(w, u"F.KBMY"_s, s.SorguStrY);
    q.addEquals(w, u"I.GARANTI_TIPI"_s, s.SorguSecStr);
    // The opening pair of dates bounds ARAC_GIRIS_TRH and the closing pair bounds TAHMINI_TES_TRH,
    // both columns of the work order and not of the labour line.
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, s.trh1);
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, s.trh2);
    q.addDateFrom(w, u"E.TAHMINI_TES_TRH"_s, s.trh3);
    q.addDateTo(w, u"E.TAHMINI_TES_TRH"_s, s.trh4);
    q.addEquals(w, u"M.MODEL"_s, s.SorguStrX);
    // Indexed by sec3. Entry 0 is a null placeholder that keeps the numbers aligned with the
    // dialog, and the range check keeps 0 and unknown numbers from reaching the array.
    static const char *const kinds[] = {nullptr, "OM", "HT", "OB"};
    if (s.sec3 >= 1 && s.sec3 <= 3) q.add(w, u"M.CINS = %1"_s, {QString::fromLatin1(kinds[s.sec3])});
    q.addEquals(w, u"E.CARI_KOD"_s, s.str5);
    // The blank test keeps an empty box from becoming an empty pattern, which would match only
    // empty plates. After C++ unescaping the clause reads ESCAPE '\', the character lrPlatePattern
    // puts before literal wildcards.
    if (!s.str6.trimmed().isEmpty()) q.add(w, u"E.PLAKA_NO LIKE %1 ESCAPE '\\'"_s, {lrPlatePattern(s.str6)});
    q.addEquals(w, u"E.SASI_NO"_s, s.str7);
    return q;
}

// The kind is looked up in the initialiser list, and an unknown one throws before any query or
// view is created. From then on m_kind is not null, which buildPage(), run() and print() rely on.
TFormIscilikRapor::TFormIscilikRapor(const TSorgu &criteria, QWidget *parent)
    : QDialog(parent), m_criteria(criteria), m_kind(FindLabourReportKind(criteria.sec4))
{
    setObjectName(u"FormIscilikRapor"_s);
    setWindowTitle(u"İşçilik Raporu"_s);
    resize(1200, 680);
    if (!m_kind) throw DbError(u"Bilinmeyen rapor tipi: %1"_s.arg(criteria.sec4));
    // Query and its model are children of the dialog, and the view created in buildPage() shows
    // that model.
    Query = new Dataset(&DM1().ReportConnection(), this);
    Query->setReadOnly(true);
    m_model = new DatasetModel(Query, this);
    m_model->setShowHiddenFields(true);
    auto *l = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName(u"cxPageControl1"_s);
    l->addWidget(pages, 1);
    auto *bottom = new QHBoxLayout;
    btnDokum = AddFormButton(this, bottom, "btnDokum", u"Liste Dökümü"_s);
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excel"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    connect(btnDokum, &QPushButton::clicked, this, Guarded([this] { print(); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { excel(); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    // Has to come last, because it uses m_kind, m_model and pages.
    buildPage();
}

// The views go before the query they show.
TFormIscilikRapor::~TFormIscilikRapor()
{
    // Left to the base destructor, the children would go in the order they were added, with Query
    // ahead of the page holding the view. One of the two pointers is null here, and deleting null
    // does nothing.
    delete grid;
    delete pivot;
}

// Both accept and reject end up here, so the result set is released when the dialog ends and not
// only when the form is destroyed.
void TFormIscilikRapor::done(int r)
{
    Query->close();
    QDialog::done(r);
}

// Creates either the pivot or the grid. The other methods tell the two cases apart by which
// pointer is set, so a page must not get both.
void TFormIscilikRapor::buildPage()
{
    // Only the chosen type's page exists; its tab is not shown.
    auto *page = new QWidget(pages);
    // The kind number goes into the object names: type 3 gives tsTip3 with cxGrid3DBTableView1.
    page->setObjectName(u"tsTip%1"_s.arg(m_kind->kind));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    if (m_kind->kind == 5) {
        pivot = new PivotView(page, u"cxPivot1"_s);
        pivot->setModel(m_model);
        l->addWidget(pivot);
    } else {
        grid = new GridView(page, u"cxGrid%1DBTableView1"_s.arg(m_kind->kind));
        grid->setModel(m_model);
        grid->setFooterVisible(true);
        l->addWidget(grid);
    }
    pages->addWidget(page);
    pages->setCurrentWidget(page);
}

// Runs the report and lays out its view. False means there is nothing to show, as with an empty
// result or a cancelled run, and the caller must then not open the dialog.
bool TFormIscilikRapor::run()
{
    BusyCursor busy;
    const ReportQuery q = BuildQuery(m_criteria);
    // The statement and its values have to be in Query before RunReportQuery below opens it.
    q.applyTo(*Query);
    ReportRunOptions o;
    o.noDataMessage = u"Sorguya Ait Bilgi Yok"_s;
    o.parent = this;
    o.shownValues = q.boundValues();
    if (RunReportQuery(*Query, o) != RunOutcome::Rows) return false;
    for (const LabourColumn &c : kLrColumns) SetFieldCaption(Query, c.field, c.caption, c.format);
    if (grid) {
        ApplyFieldCaptions(grid, Query);
        // The totals go both to the footer and to the group rows, so subtotals and grand total
        // cover the same fields.
        for (const QString &f : m_kind->sumFields) {
            grid->setFooterSummary(f, SummaryKind::Sum);
            grid->setGroupSummary(f, SummaryKind::Sum);
        }
        for (const QString &f : m_kind->countFields) {
            grid->setFooterSummary(f, SummaryKind::Count, u",0"_s);
            grid->setGroupSummary(f, SummaryKind::Count, u",0"_s);
        }
        // Type 1 has no group fields and stays a flat list. Expanding comes after grouping because
        // it acts on the groups just formed.
        if (!m_kind->groupFields.isEmpty()) {
            grid->groupBy(m_kind->groupFields);
            grid->expandAll();
        }
    }
    if (pivot) {
        // The two row fields nest in the order given: the dealer outside, its workshop groups
        // inside, with main models across the top.
        pivot->setArea(u"SERVIS_KOD"_s, PivotArea::Row);
        pivot->setArea(u"KBMY_ADI"_s, PivotArea::Row);
        pivot->setArea(u"ANA_MODEL"_s, PivotArea::Column);
        for (const char *f : {"ISEMRI_NO", "ARAC_GIRIS_TRH", "ARIZA_KODU", "PLAKA_NO", "FAT_TRH", "ISCI_ADI", "FAT_YIL",
                              "FAT_AY"})
            pivot->setArea(QString::fromLatin1(f), PivotArea::Filter);
        pivot->setArea(u"T_SURE"_s, PivotArea::Data);
        pivot->setArea(u"TOPLAM"_s, PivotArea::Data);
        pivot->setArea(u"FAT_TUT"_s, PivotArea::Data);
        // These must be the same fields that were placed in the data area above; a new data field
        // needs an entry in this list to get its sum and its format.
        for (const char *f : {"T_SURE", "TOPLAM", "FAT_TUT"}) {
            pivot->setSummary(QString::fromLatin1(f), SummaryKind::Sum);
            pivot->setFieldFormat(QString::fromLatin1(f), u",0.00"_s);
        }
        // The pivot gets its captions separately from those set on Query. Field names are ASCII,
        // but the captions hold Turkish letters and need the UTF-8 conversion.
        for (const LabourColumn &c : kLrColumns) pivot->setFieldCaption(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
        // Refreshed after areas, summaries and formats are set, so the result reflects them;
        // expanding follows because it works on the refreshed result.
        pivot->refresh();
        pivot->expandAll();
    }
    return true;
}

void TFormIscilikRapor::print()
{
    const QString title = u"İşçilik Raporu - "_s + m_kind->caption;
    if (pivot) {
        // The source is held in a local because BuildSourcePrint takes a reference to it, so it
        // has to live through the building of the print document.
        const auto source = pivot->exportSource(true);
        PreviewDocument(BuildSourcePrint(*source, title, listPageSetup()), this);
        return;
    }
    GridPrintOptions o;
    o.title = title;
    o.page = listPageSetup();
    o.expandGroups = true;
    PreviewGrid(grid, o);
}

// Exports the one view that buildPage() created; a null pivot means that the grid exists.
void TFormIscilikRapor::excel()
{
    if (pivot) ExportPivotGrid(u"E"_s, pivot, true);
    else ExportGrid(u"E"_s, grid, true);
}

// The form is declared outside the inner block so that it outlives the wait cursor of its
// construction; run() sets its own. An unknown report type surfaces here as the DbError thrown by
// the constructor.
void ShowLabourReport(const TSorgu &criteria)
{
    std::unique_ptr<TFormIscilikRapor> form;
    {
        BusyCursor busy;
        form = std::make_unique<TFormIscilikRapor>(criteria);
    }
    if (!form->run()) return;
    Ui().execDialog(form.get());
}

// --- labour-code usage ----------------------------------------------------------------------

namespace {

// The invoice labour lines of the warranty types that count, with their work order, whether
// the code is headquarters' (in FRT, the distinct codes so that a code of several models
// counts once) and the dealer. {where} takes the criteria.
const QString kLrUsageFrom = uR"(
  FROM SERFATDT D
  JOIN SERFAT SF ON SF.BAYI_KOD = D.BAYI_KOD AND SF.SATIS_NO = D.SATIS_NO AND SF.FYILI = D.FYILI
  LEFT JOIN ISEMRI E ON E.SERVIS_KOD = D.BAYI_KOD AND E.IS_EMRI_NO = D.IENO
  LEFT JOIN (SELECT DISTINCT FRT_KODU FROM FRT) R ON R.FRT_KODU = D.PI_KOD
  LEFT JOIN SERVISLR S ON S.SER_KOD = D.BAYI_KOD
 WHERE D.PARCA_ISCILIK = 'I' AND D.GARANTI_TIP IN ('M', 'I', 'K') {where})"_s;

// A null R.FRT_KODU means the code is not in FRT. Each line falls on exactly one side, so the two
// parts add up to the total: a line of 100 with a known code and one of 50 without give NORVA_ICI
// 100, NORVA_DISI 50 and TUMU 150, with counts 1, 1 and 2.
const QString kLrUsageSums = uR"(
       SUM(CASE WHEN R.FRT_KODU IS NULL THEN COALESCE(D.GER_TUT, 0) ELSE 0 END) AS NORVA_DISI,
       SUM(CASE WHEN R.FRT_KODU IS NULL THEN 0 ELSE COALESCE(D.GER_TUT, 0) END) AS NORVA_ICI,
       SUM(COALESCE(D.GER_TUT, 0)) AS TUMU,
       CAST(COUNT(*) FILTER (WHERE R.FRT_KODU IS NULL) AS integer) AS NORVA_DISI_KA,
       CAST(COUNT(*) FILTER (WHERE R.FRT_KODU IS NOT NULL) AS integer) AS NORVA_ICI_KA,
       CAST(COUNT(*) AS integer) AS TUMU_KA)"_s;

// Joined from the two constants above when the program starts. Within one source file,
// initialisation follows the order of definition, so this must stay below them.
const QString kLrUsageDetailSql = u"SELECT D.BAYI_KOD, MAX(S.SER_ADI2) AS SER_ADI, D.PI_KOD, MAX(D.PI_AD) AS ISCILIK_ADI,"_s +
                                kLrUsageSums + kLrUsageFrom +
                                u"\n GROUP BY D.BAYI_KOD, D.PI_KOD\n ORDER BY D.BAYI_KOD, D.PI_KOD"_s;
// Same source and sums as the detail, grouped by dealer alone, so under equal conditions the
// detail rows of a dealer add up to its row here.
const QString kLrUsageSummarySql = u"SELECT D.BAYI_KOD, MAX(S.SER_ADI2) AS SER_ADI,"_s + kLrUsageSums + kLrUsageFrom +
                                 u"\n GROUP BY D.BAYI_KOD\n ORDER BY D.BAYI_KOD"_s;

// One list serves both queries, though their columns differ: the labour code and its name come
// only from the detail statement, and the four percentage fields are added only to QueryOzet.
void lrUsageCaptions(Dataset *q)
{
    SetFieldCaption(q, "BAYI_KOD", "Servis Kod");
    SetFieldCaption(q, "SER_ADI", "Servis Adı");
    SetFieldCaption(q, "PI_KOD", "İşçilik Kodu");
    SetFieldCaption(q, "ISCILIK_ADI", "İşçilik Adı");
    SetFieldCaption(q, "NORVA_DISI", "Bayi Tanımlı", ",0.00");
    SetFieldCaption(q, "NORVA_ICI", "Merkez Tanımlı", ",0.00");
    SetFieldCaption(q, "TUMU", "Toplam ", ",0.00");
    SetFieldCaption(q, "NORVA_DISI_KA", "Kalem Bayi Tnm.", ",0");
    SetFieldCaption(q, "NORVA_ICI_KA", "Kalem Merkez Tnm. ", ",0");
    SetFieldCaption(q, "TUMU_KA", "Kalem Tpl.", ",0");
    SetFieldCaption(q, "TDT_YUZ", "% Tut.Bayi", "0");
    SetFieldCaption(q, "TIT_YUZ", "% Tut.Mer.", "0");
    SetFieldCaption(q, "TDA_YUZ", "% Klm.Bayi", "0");
    SetFieldCaption(q, "TIA_YUZ", "% Klm.Mer.", "0");
}

// addConditions reads the choice by its index and not by its text, so the order of the items
// passed in carries meaning.
QComboBox *lrChoiceBox(QWidget *parent, const char *name, const QStringList &items, int current)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    cb->addItems(items);
    cb->setCurrentIndex(current);
    return cb;
}

}   // namespace

QVariant SharePercent(double part, double total)
{
    if (!(total > 0)) return {};
    return RoundHalfEven(part / total * 100.0);
}

// Extends the standard report form with criteria widgets, a second query and a second tab. Query1,
// the first grid and the buttons are not created here, so StandardReportButtons has to run before
// the code below rewires the buttons.
TFormRttRapor::TFormRttRapor(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormRttRapor"_s);
    setWindowTitle(u"İşçilik Kullanım Raporu"_s);
    resize(1150, 660);
    StandardReportButtons(this, u"İşçilik Kodları Kullanım Raporu"_s);
    QWidget *p = pnlCriteria;
    auto *g = new QGridLayout;
    criteriaLayout()->addLayout(g);
    deFatura1 = OptionalDateBox(p, "deFatura1");
    deFatura2 = OptionalDateBox(p, "deFatura2");
    cbAracOrg = OrganisationCombo(p, "cbAracOrg");
    cbBayiOrg = OrganisationCombo(p, "cbBayiOrg");
    lcBayi = new QComboBox(p);
    lcBayi->setObjectName(u"lcBayi"_s);
    lcBayi->setMinimumWidth(200);
    // The blank first entry stands for no dealer filter, which is why addConditions tests for an
    // index above 0. The entries after it show code and name but carry the bare code as data.
    lcBayi->addItem(QString());
    {
        Dataset d;
        d.setSql(u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_ADI2"_s);
        d.open();
        for (int r = 0; r < d.recordCount(); ++r)
            lcBayi->addItem(d.rowValue(r, 0).toString() + u" - "_s + d.rowValue(r, 1).toString(), d.rowValue(r, 0));
    }
    cbIsEmri = lrChoiceBox(p, "cbIsEmri", {u"Tümü"_s, u"Hasar Hariç"_s, u"Yalnız Hasar"_s}, 0);
    // Starts at index 1, so vehicles of the types YABANCI and TANIMSIZ are left out until the user
    // chooses otherwise.
    cbYabanci = lrChoiceBox(p, "cbYabanci", {u"Tümü"_s, u"Yabancı Araç Hariç"_s, u"Yalnız Yabancı Araç"_s}, 1);
    // A caption takes one column, its widget the next and an optional second widget the one after.
    // The date pair therefore fills columns 0 to 2, and the next caption starts at 3.
    const auto add = [&](int row, int col, const QString &caption, QWidget *w, QWidget *w2 = nullptr) {
        g->addWidget(new QLabel(caption, p), row, col);
        g->addWidget(w, row, col + 1);
        if (w2) g->addWidget(w2, row, col + 2);
    };
    add(0, 0, u"Fatura Tarihi"_s, deFatura1, deFatura2);
    add(0, 3, u"Araç Organizasyon"_s, cbAracOrg);
    add(0, 5, u"Bayi Organizasyon"_s, cbBayiOrg);
    add(1, 0, u"Bayi"_s, lcBayi);
    add(1, 3, u"İş Emri"_s, cbIsEmri);
    add(1, 5, u"Yabancı Araç"_s, cbYabanci);
    ApplyUserOrgType(cbAracOrg);
    ApplyUserOrgType(cbBayiOrg);

    QueryOzet = new Dataset(&DM1().ReportConnection(), this);
    QueryOzet->setReadOnly(true);
    // The summary statement does not return these four fields; the callback below computes them
    // for each row from the sums that it does return.
    for (const char *f : {"TDT_YUZ", "TIT_YUZ", "TDA_YUZ", "TIA_YUZ"})
        QueryOzet->addCalculatedField(QString::fromLatin1(f), QMetaType::Double);
    QueryOzet->onCalcFields = [](Dataset &d) {
        // Amount shares are measured against TUMU and line shares against TUMU_KA. A dealer's row
        // stands for at least one line, so the count is positive, but amounts can sum to 0, and
        // then the two amount shares stay empty.
        const double total = d.value(u"TUMU"_s).toDouble(), count = d.value(u"TUMU_KA"_s).toDouble();
        d.setValue(u"TDT_YUZ"_s, SharePercent(d.value(u"NORVA_DISI"_s).toDouble(), total));
        d.setValue(u"TIT_YUZ"_s, SharePercent(d.value(u"NORVA_ICI"_s).toDouble(), total));
        d.setValue(u"TDA_YUZ"_s, SharePercent(d.value(u"NORVA_DISI_KA"_s).toDouble(), count));
        d.setValue(u"TIA_YUZ"_s, SharePercent(d.value(u"NORVA_ICI_KA"_s).toDouble(), count));
    };
    m_ozetModel = new DatasetModel(QueryOzet, this);
    m_ozetModel->setShowHiddenFields(true);

    // The cast requires the base form's outer layout to be a QVBoxLayout. The tab widget must take
    // the grid's place first: addTab gives the grid a new parent, which takes it out of this
    // layout, and replaceWidget would no longer find it. The tab order matters too, as preview and
    // export treat index 1 as the summary.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    pcRapor = new QTabWidget(this);
    pcRapor->setObjectName(u"pcRapor"_s);
    outer->replaceWidget(cxGrid1DBTableView1, pcRapor);
    pcRapor->addTab(cxGrid1DBTableView1, u"Detaylı Rapor"_s);
    cxGrid2DBTableView1 = new GridView(pcRapor, u"cxGrid2DBTableView1"_s);
    cxGrid2DBTableView1->setModel(m_ozetModel);
    cxGrid2DBTableView1->setFooterVisible(true);
    pcRapor->addTab(cxGrid2DBTableView1, u"Özet Rapor"_s);

    // The dealer- and headquarters-defined lrSums of the detail footer carry their share of the
    // total in front.
    cxGrid1DBTableView1->gridModel()->setFooterTextFunction([this](const QString &field, const QString &text) {
        // Maps a footer field to its part and its total. Fields not listed, such as TUMU, keep
        // their plain text.
        static const QHash<QString, QPair<QString, QString>> shares = {
            {u"NORVA_DISI"_s, {u"NORVA_DISI"_s, u"TUMU"_s}},
            {u"NORVA_ICI"_s, {u"NORVA_ICI"_s, u"TUMU"_s}},
            {u"NORVA_DISI_KA"_s, {u"NORVA_DISI_KA"_s, u"TUMU_KA"_s}},
            {u"NORVA_ICI_KA"_s, {u"NORVA_ICI_KA"_s, u"TUMU_KA"_s}}};
        const auto it = shares.constFind(field.toUpper());
        if (it == shares.constEnd() || text.isEmpty()) return text;
        // The share is computed from the footer totals and not averaged over rows: totals of 50
        // and 150 put "(%33) " in front of the formatted 50. If the total is not positive, the
        // text stays as it was.
        const QVariant share = SharePercent(cxGrid1DBTableView1->footerValue(it->first).toDouble(),
                                            cxGrid1DBTableView1->footerValue(it->second).toDouble());
        return share.isNull() ? text : u"(%"_s + QString::number(share.toDouble(), 'f', 0) + u") "_s + text;
    });

    // Removes the button's existing connections to this form. Without this the earlier handler
    // would run as well as the new one, so it must stand before the connect. The export button
    // below is treated the same way.
    QObject::disconnect(btnPreview, nullptr, this, nullptr);
    connect(btnPreview, &QPushButton::clicked, this, Guarded([this] {
                GridPrintOptions o = printOptions();
                o.title = u"İşçilik Kodları Kullanım Raporu"_s;
                o.expandGroups = true;
                PreviewGrid(pcRapor->currentIndex() == 1 ? cxGrid2DBTableView1 : cxGrid1DBTableView1, o);
            }));
    QObject::disconnect(btnExport, nullptr, this, nullptr);
    connect(btnExport, &QPushButton::clicked, this, Guarded([this] {
                ExportGrid(u"E"_s, pcRapor->currentIndex() == 1 ? cxGrid2DBTableView1 : cxGrid1DBTableView1, true);
            }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// The summary grid goes while QueryOzet and its model, both children of the form, still exist.
TFormRttRapor::~TFormRttRapor() { delete cxGrid2DBTableView1; }

// Closes the query that this class added before handing over to the base form.
void TFormRttRapor::done(int r)
{
    QueryOzet->close();
    TFormRaporStandart::done(r);
}

// Used for both statements, so the two tabs cover the same invoice lines. The conditions rely on
// the aliases S, SF and E of kLrUsageFrom.
void TFormRttRapor::addConditions(ReportQuery &q) const
{
    const QString w = u"where"_s;
    const int dealerOrg = OrganisationValue(cbBayiOrg);
    // ORG_TIP of a dealer is tested as a bit mask: a stored 6 matches a choice of 2 or 4 but not
    // 1. A choice of 0 would match no dealer, so it adds no condition.
    if (dealerOrg > 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    if (lcBayi->currentIndex() > 0) q.add(w, u"SF.BAYI_KOD = %1"_s, {lcBayi->currentData().toString()});
    const int vehicleOrg = OrganisationValue(cbAracOrg);
    // Here the model's ORG_TIP is compared for equality, so 0 is a usable value and only negative
    // ones mean no filter.
    if (vehicleOrg >= 0)
        q.add(w, u"E.ARAC_TIP IN (SELECT MM.ARC_MODEL_KODU FROM MODEL MM WHERE MM.ORG_TIP = %1)"_s, {vehicleOrg});
    // A date box at kNoDate counts as empty and gives a null date-time; a filled one gives
    // midnight at the start of that day.
    const auto day = [](const QDateEdit *d) { return d->date() > kNoDate ? QDateTime(d->date(), QTime(0, 0)) : QDateTime(); };
    q.addDateFrom(w, u"SF.TARIH"_s, day(deFatura1));
    q.addDateTo(w, u"SF.TARIH"_s, day(deFatura2));
    // The work order comes from a left join, so the null test keeps invoice lines that have none
    // when damage orders are excluded.
    if (cbIsEmri->currentIndex() == 1) q.addText(w, u" AND (E.IE_TIP IS NULL OR E.IE_TIP <> 'H')"_s);
    else if (cbIsEmri->currentIndex() == 2) q.addText(w, u" AND E.IE_TIP = 'H'"_s);
    // A null vehicle type satisfies neither NOT IN nor IN, so with either choice the lines without
    // a work order are left out; index 0 keeps them.
    if (cbYabanci->currentIndex() == 1) q.addText(w, u" AND E.ARAC_TIP NOT IN ('YABANCI', 'TANIMSIZ')"_s);
    else if (cbYabanci->currentIndex() == 2) q.addText(w, u" AND E.ARAC_TIP IN ('YABANCI', 'TANIMSIZ')"_s);
}

ReportQuery TFormRttRapor::detailQuery() const
{
    ReportQuery q(kLrUsageDetailSql);
    addConditions(q);
    return q;
}

ReportQuery TFormRttRapor::summaryQuery() const
{
    ReportQuery q(kLrUsageSummarySql);
    addConditions(q);
    return q;
}

// Fills both tabs from the current criteria. The old summary is closed first, so it cannot remain
// beside a new detail list or after a cancelled run.
void TFormRttRapor::btnListClick()
{
    QueryOzet->close();
    // Only cancelling stops here; a detail list without rows still goes on to the summary.
    if (RunReportList(this, detailQuery()) == RunOutcome::Cancelled) return;
    const ReportQuery s = summaryQuery();
    s.applyTo(*QueryOzet);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = s.boundValues();
    RunReportQuery(*QueryOzet, o);
    // Captions go onto the fields first, and ApplyFieldCaptions then carries them over to the
    // grids.
    lrUsageCaptions(Query1);
    lrUsageCaptions(QueryOzet);
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    ApplyFieldCaptions(cxGrid2DBTableView1, QueryOzet);
    // Places the percentages next to the sums they are derived from: amounts first, then line
    // counts.
    cxGrid2DBTableView1->showOnly({u"BAYI_KOD"_s, u"SER_ADI"_s, u"NORVA_DISI"_s, u"NORVA_ICI"_s, u"TUMU"_s,
                                   u"TDT_YUZ"_s, u"TIT_YUZ"_s, u"NORVA_DISI_KA"_s, u"NORVA_ICI_KA"_s, u"TUMU_KA"_s,
                                   u"TDA_YUZ"_s, u"TIA_YUZ"_s});
    // The percentage columns get no footer, since shares of different dealers cannot be added up.
    for (const char *f : {"NORVA_DISI", "NORVA_ICI", "TUMU"}) {
        cxGrid1DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
        cxGrid2DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
    }
    for (const char *f : {"NORVA_DISI_KA", "NORVA_ICI_KA", "TUMU_KA"}) {
        cxGrid1DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
        cxGrid2DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
    }
}

// The form lives on the stack for the length of the modal dialog. Neither report query runs until
// the user presses the list button.
void ShowLabourCodeUsageReport()
{
    TFormRttRapor f;
    Ui().execDialog(&f);
}
