/*
 * Builds two dealer stock reports: a stock list with a grid and two printouts, and a core stock
 * report that compares target quantities with what dealers hold. For the list, a criteria record
 * becomes a query, the query fills the form's dataset, and the grid and both printouts read that
 * dataset. The core dialog builds its query from its own controls and goes straight to a preview.
 * The printouts gather rows into dealer groups by looking at neighbouring rows, so both statements
 * must keep ordering by dealer first. The core difference is target minus stock throughout, so a
 * positive value is a shortage.
 */
#include "reports/service_stock.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/parts_report_kit.h"
#include "reports/reports_launcher.h"
#include "core/ui/check_combo.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Lives for the whole program run and is handed to the criteria dialog on each call, next to the
// caller's own record.
TSorgu g_serviceStockCriteria;

// The part data comes through a lateral join with LIMIT 1, so several STOK rows with one code
// cannot multiply a dealer's stock line and inflate the totals. CORE_FARK and CORE_YOK stay null
// when the target is not above zero, which keeps such parts out of both the surplus and the
// shortage filter. A target of 4 with a stock of 0.5 gives CORE_FARK 3.5 and CORE_YOK 1, since any
// stock below 1 counts as missing here.
const QString kSsServiceStockSql = uR"(SELECT R.SER_KOD, S.SER_ADI2, S.SEHIR, R.STOK_KOD, K.STOK_ADI_TR, K.ORG_KOD, R.MIKTAR,
       G.AL_MIK, G.GAR_MIK, G.SAT_MIK, G.KALAN_MIK, R.MALIYET, R.HEDEF_SEV, K.KDV, K.SAT_FYT_TL,
       CASE WHEN R.HEDEF_SEV > 0 THEN R.HEDEF_SEV - COALESCE(R.MIKTAR, 0) END AS CORE_FARK,
       CASE WHEN R.HEDEF_SEV > 0 THEN CASE WHEN COALESCE(R.MIKTAR, 0) < 1 THEN 1 ELSE 0 END END AS CORE_YOK,
       R.ATIL, K.PAY AS ANA_GRUP, K.GRUP_NO, GR.GRUP_ADI, R.UPTRH
  FROM SERSTK R
  LEFT JOIN LATERAL (SELECT X.STOK_ADI_TR, X.ORG_KOD, X.KDV, X.SAT_FYT_TL, X.PAY, X.GRUP_NO, X.KAYNAK
                       FROM STOK X WHERE X.STOK_KOD_NO = R.STOK_KOD LIMIT 1) K ON true
  LEFT JOIN GRUP GR ON GR.GRUP_KODU = K.GRUP_NO
  LEFT JOIN SERVISLR S ON S.SER_KOD = R.SER_KOD
  LEFT JOIN FN_GET_CLAIMYP_MIKTAR(CAST({dealer} AS varchar), NULL, CAST({org} AS integer)) G ON G.STOK_KOD = R.STOK_KOD
 WHERE R.SER_KOD IS NOT NULL {where}
 ORDER BY R.SER_KOD, R.STOK_KOD)"_s;

// Every dealer with each part of its core definition: the core rows of its kind whose vehicle
// group shares a bit with the dealer's vehicle groups (only one group when one is chosen).
const QString kSsCoreStockSql = uR"(SELECT S.SER_KOD, S.SER_ADI2, C.STOK_KOD, K.STOK_ADI_TR, R.MIKTAR, R.MALIYET, R.UPTRH, R.ATIL,
       C.HEDEF_SEV, C.CORE_OM, C.CORE_HT, C.CORE_OB, K.SAT_FYT_TL,
       C.HEDEF_SEV - COALESCE(R.MIKTAR, 0) AS CORE_FARK,
       CASE WHEN C.HEDEF_SEV > 0 AND COALESCE(R.MIKTAR, 0) > 0 THEN 1 ELSE 0 END AS CORE_VAR,
       CASE WHEN C.HEDEF_SEV > 0 AND COALESCE(R.MIKTAR, 0) <= 0 THEN 1 ELSE 0 END AS CORE_YOK
  FROM SERVISLR S
  JOIN LATERAL (SELECT T.STOK_KOD, SUM(COALESCE(T.CORE_MIK, 0)) AS HEDEF_SEV,
                       SUM(CASE WHEN T.ARAC_GRP = 1 THEN COALESCE(T.CORE_MIK, 0) ELSE 0 END) AS CORE_OM,
                       SUM(CASE WHEN T.ARAC_GRP = 2 THEN COALESCE(T.CORE_MIK, 0) ELSE 0 END) AS CORE_HT,
                       SUM(CASE WHEN T.ARAC_GRP = 4 THEN COALESCE(T.CORE_MIK, 0) ELSE 0 END) AS CORE_OB
                  FROM STOKC T
                 WHERE T.BAYI_TIP = S.TIP AND (T.ARAC_GRP & COALESCE(S.ARAC_GRP, 0)) > 0 {core}
                 GROUP BY T.STOK_KOD) C ON true
  LEFT JOIN SERSTK R ON R.SER_KOD = S.SER_KOD AND R.STOK_KOD = C.STOK_KOD
  LEFT JOIN LATERAL (SELECT X.STOK_ADI_TR, X.SAT_FYT_TL, X.ORG_KOD FROM STOK X WHERE X.STOK_KOD_NO = C.STOK_KOD LIMIT 1) K ON true
 WHERE 1 = 1 {where}
 ORDER BY S.SER_KOD, C.STOK_KOD)"_s;

// Returns an empty string for acceptable input and the message to show otherwise. Blank input is
// accepted because the limit is optional. A decimal comma is turned into a dot before parsing, so
// "2,5" passes as 2.5, while "1.234,5" becomes "1.234.5" and is rejected.
QString ssQuantityCheck(const QVariant &v)
{
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    QString(t).replace(u',', u'.').toDouble(&ok);
    return ok ? QString() : u"Miktar sınırı bir sayı olmalıdır: "_s + t;
}

// Parses with the same comma rule as ssQuantityCheck but has no error result: text that is no
// number gives 0. Callers test for blank text first, otherwise an unused limit would turn into a
// limit of 0.
double ssNumber(const QString &t) { return QString(t.trimmed()).replace(u',', u'.').toDouble(); }

QString ssMoney(double v) { return FormatDisplayValue(v, u",0.00"_s); }

// One dealer's share of a printout. The rows are indexes into the dataset, not copies of its
// values, so they are valid just as long as the dataset keeps its current result.
struct ssDealerRows {
    QString code, name;
    QVector<int> rows;
};

// Makes one pass and keeps the given row order inside each group. Rows of a dealer must be
// adjacent: codes A, A, B give two groups, but A, B, A would give three and print dealer A twice
// with split totals. No rows give no groups.
QVector<ssDealerRows> ssGroupByDealer(const Dataset *d, const QVector<int> &rows)
{
    QVector<ssDealerRows> out;
    for (int r : rows) {
        const QString code = d->rowValue(r, u"SER_KOD"_s).toString();
        // Compares with the last group alone, which is what ties the result to the ordering of the
        // statement. The name is taken from the first row of the dealer.
        if (out.isEmpty() || out.last().code != code) out.append({code, d->rowValue(r, u"SER_ADI2"_s).toString(), {}});
        out.last().rows << r;
    }
    return out;
}

}   // namespace

// --- criteria dialog ------------------------------------------------------------------------

QVector<CriteriaItem> ServiceStockCriteriaItems()
{
    // Ties each dialog control to a field of the criteria record through a member pointer.
    // ServiceStockQuery reads the same fields, several of which have neutral names such as str1 or
    // sec2, so rebinding an item here needs the matching change there.
    QVector<CriteriaItem> items;
    items << PartsOrgCriteria("cbBayiOrg", u"Bayi Organizasyon"_s, &TSorgu::BayiOrg);
    items << PartsOrgCriteria("cbYPOrg", u"YP Organizasyon"_s, &TSorgu::YPOrg);
    CriteriaItem min;
    min.name = u"edMiktar1"_s;
    min.caption = u"Miktarı >="_s;
    min.text = &TSorgu::SorguSecStr;
    min.check = ssQuantityCheck;
    items << min;
    // Copying the lower limit carries its number check over to the upper one, so both accept the
    // same notation. Just the name, the caption and the target field differ.
    CriteriaItem max = min;
    max.name = u"edMiktar2"_s;
    max.caption = u"Miktarı <="_s;
    max.text = &TSorgu::SorguSecItem;
    items << max;
    CriteriaItem codes;
    codes.control = CriteriaControl::List;
    codes.name = u"mmStokKod"_s;
    codes.caption = u"Stok Kodu"_s;
    codes.text = &TSorgu::str2;
    codes.picker = [] { return PickPartCode(); };
    codes.pickerCaption = u"Ekle"_s;
    items << codes;
    CriteriaItem origin;
    origin.control = CriteriaControl::Choice;
    origin.name = u"cbMensei"_s;
    origin.caption = u"Menşei"_s;
    origin.text = &TSorgu::SorguStrQ;
    // The stored letter is compared directly with K.KAYNAK in the statement, so these values have
    // to stay equal to what that column holds.
    origin.values = {{u"T"_s, u"T"_s}, {u"D"_s, u"D"_s}};
    items << origin;
    CriteriaItem group;
    group.control = CriteriaControl::Lookup;
    group.name = u"lcGrup"_s;
    group.caption = u"Grubu"_s;
    group.text = &TSorgu::SorguStrX;
    group.lookupSql = u"SELECT GRUP_KODU, GRUP_KODU || ' - ' || COALESCE(GRUP_ADI, '') FROM GRUP ORDER BY GRUP_KODU"_s;
    items << group;
    items << PartsDealerCriteria("lcBayi", &TSorgu::SorguStrY);
    CriteriaItem idle;
    idle.control = CriteriaControl::Check;
    idle.name = u"chAtil"_s;
    idle.caption = u"Atıl Stoklar"_s;
    idle.number = &TSorgu::sec1;
    items << idle;
    CriteriaItem main;
    main.control = CriteriaControl::CheckList;
    main.name = u"ccAnaGrup"_s;
    main.caption = u"Ana Grubu"_s;
    main.text = &TSorgu::str1;
    // The letters are the values that ServiceStockQuery compares with K.PAY, and it gives D an
    // extra meaning. A letter changed here has to be changed there too.
    main.fillItems = [](CheckCombo *cc, const QVariant &) {
        cc->clearItems();
        const QList<QPair<QString, QString>> groups{{u"P"_s, u"Yedek Parça"_s}, {u"A"_s, u"Aksesuar"_s}, {u"Y"_s, u"Yağ"_s},
                                                    {u"S"_s, u"Sarf"_s},        {u"E"_s, u"Tavrel"_s},   {u"L"_s, u"Lastik"_s},
                                                    {u"C"_s, u"Promosyon"_s},   {u"B"_s, u"Demirbaş"_s}, {u"M"_s, u"Makine"_s},
                                                    {u"D"_s, u"Diğer"_s}};
        for (const auto &g : groups) cc->addCheckItem(g.first, g.second, g.first);
    };
    items << main;
    CriteriaItem warranty;
    warranty.control = CriteriaControl::Check;
    warranty.name = u"chGaranti"_s;
    warranty.caption = u"Garanti Prosedürüne Göre Stok Mevcudu Hesapla"_s;
    warranty.number = &TSorgu::sec2;
    // The rule spans two controls, so it reads their current values through the dialog instead of
    // checking its own text. Ticking the warranty calculation without a dealer gives a message,
    // because ServiceStockQuery passes a dealer to the warranty function only when one is chosen.
    // An empty string means there is no objection.
    warranty.checkWith = [](const ReportCriteriaDialog &d) {
        if (d.currentValue(u"chGaranti"_s).toInt() == 1 && d.currentValue(u"lcBayi"_s).toString().trimmed().isEmpty())
            return u"Garanti prosedürüne göre hesaplama için lütfen bayi seçiniz!"_s;
        return QString();
    };
    items << warranty;
    return items;
}

void GetServiceStockCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FromSerStkBilSor"_s, u"Servis Stokları  Sorgusu"_s, ServiceStockCriteriaItems(),
                              g_serviceStockCriteria, criteria);
}

// Turns the criteria record into the list statement. Conditions are added only when GeriDon is
// 'T'; any other value yields the unfiltered list of all dealers. The dealer and org values are
// set before that test because the statement refers to them in either case.
ReportQuery ServiceStockQuery(const TSorgu &s)
{
    ReportQuery q(kSsServiceStockSql);
    const bool applied = s.GeriDon == u"T"_s;
    // An unapplied record counts as having no dealer, even if a code is still in it. The trimmed
    // code serves both the warranty function and the dealer condition, so the two cannot disagree.
    const QString dealer = applied ? s.SorguStrY.trimmed() : QString();
    // The warranty-procedure figures are read only when they are shown.
    q.setValue(u"dealer"_s, applied && s.sec2 == 1 && !dealer.isEmpty() ? QVariant(dealer) : QVariant(QMetaType(QMetaType::QString)));
    // The function's argument is cast to an integer and gets a value in every case: a positive
    // YPOrg is passed on, while 0, a negative value or an unapplied record gives 3.
    q.setValue(u"org"_s, applied && s.YPOrg > 0 ? s.YPOrg : 3);
    if (!applied) return q;
    const QString w = u"where"_s;
    // A negative value means no restriction for both organisation masks; 0 still adds the
    // condition here, unlike in the core stock dialog, which requires a value above 0.
    if (s.BayiOrg >= 0) q.addOrgMask(w, u"S.ORG_TIP"_s, s.BayiOrg);
    if (s.YPOrg >= 0) q.addOrgMask(w, u"K.ORG_KOD"_s, s.YPOrg);
    // Both limits are inclusive, so 5 in each selects exactly 5. A stock row whose MIKTAR is null
    // fails either comparison and drops out as soon as one limit is given.
    if (!s.SorguSecStr.trimmed().isEmpty()) q.add(w, u"R.MIKTAR >= %1"_s, {ssNumber(s.SorguSecStr)});
    if (!s.SorguSecItem.trimmed().isEmpty()) q.add(w, u"R.MIKTAR <= %1"_s, {ssNumber(s.SorguSecItem)});
    q.addEquals(w, u"K.GRUP_NO"_s, s.SorguStrX);
    q.addEquals(w, u"R.SER_KOD"_s, dealer);
    // Codes may be separated by commas or line breaks, since commas are turned into line breaks
    // before the split. "A1,B2" followed by "C3" on a new line gives three codes.
    q.addIn(w, u"R.STOK_KOD"_s, QString(s.str2).replace(u',', u'\n').split(u'\n'));
    // K comes from a left join, so a stock row without a matching part has null here and cannot
    // satisfy an equality on the origin.
    q.addEquals(w, u"K.KAYNAK"_s, s.SorguStrQ.trimmed());
    if (s.sec1 == 1) q.add(w, u"R.ATIL = 'E'"_s);
    // Blank entries are dropped first, because splitting an empty string still yields one empty
    // element, which would otherwise become a main group to search for.
    QStringList letters;
    for (const QString &l : s.str1.split(u'\n'))
        if (!l.trimmed().isEmpty()) letters << l.trimmed();
    if (!letters.isEmpty()) {
        QStringList marks;
        QVariantList values;
        // The markers count from 1 and follow the order of the values, so marker and value always
        // pair up. With P and D chosen the condition reads K.PAY IN (%1, %2), and the D branch
        // below then appends the test for an empty group.
        for (int i = 0; i < letters.size(); ++i) {
            marks << u"%"_s + QString::number(i + 1);
            values << letters[i];
        }
        // "Diğer" also takes the parts without a main group.
        QString cond = u"K.PAY IN ("_s + marks.join(u", "_s) + u')';
        if (letters.contains(u"D"_s)) cond += u" OR COALESCE(K.PAY, '') = ''"_s;
        q.add(w, cond, values);
    }
    return q;
}

// --- service stock list ------------------------------------------------------------------------

TFormSerStokListe::TFormSerStokListe(const TSorgu &criteria, QWidget *parent) : QDialog(parent), m_criteria(criteria)
{
    setObjectName(u"FormSerStokListe"_s);
    setWindowTitle(u"Servis Stokları"_s);
    resize(1250, 650);
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    auto *l = new QVBoxLayout(this);
    // The grid is created over Query1 and brings its own model; DsQuery1 just points at that
    // model, so grid and member share one view of the data.
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    DsQuery1 = qobject_cast<DatasetModel *>(cxGrid1DBTableView1->sourceModel());
    cxGrid1DBTableView1->setFooterVisible(true);
    l->addWidget(cxGrid1DBTableView1, 1);
    auto *bottom = new QHBoxLayout;
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excel"_s);
    auto *filterBox = new QWidget(this);
    filterBox->setObjectName(u"rgFiltre"_s);
    auto *fl = new QHBoxLayout(filterBox);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(new QLabel(u"Filtre"_s, filterBox));
    rgFiltre = new QButtonGroup(this);
    const QStringList filters{u"Core Stok Fazlası"_s, u"Core Stok Eksiği"_s, u"Hepsi"_s};
    // The button ids 0, 1 and 2 are cast to CoreStockFilter in filter(), so the order of these
    // captions is part of the logic: surplus, shortage, all.
    for (int i = 0; i < filters.size(); ++i) {
        auto *r = new QRadioButton(filters[i], filterBox);
        r->setObjectName(u"rbFiltre"_s + QString::number(i));
        rgFiltre->addButton(r, i);
        fl->addWidget(r);
    }
    // Starts with "Hepsi", so a printout made without touching the filter covers all rows shown in
    // the grid's dataset.
    rgFiltre->button(2)->setChecked(true);
    bottom->addWidget(filterBox);
    btnAyrintili = AddFormButton(this, bottom, "btnAyrintili", u"Ayrıntılı Liste"_s);
    btnOzet = AddFormButton(this, bottom, "btnOzet", u"Özet Liste"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ShowGridExportMenu(this, cxGrid1DBTableView1, 0, 0, true); }));
    connect(btnAyrintili, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(detailPrint(), this); }));
    connect(btnOzet, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(summaryPrint(), this); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

// Qt deletes child objects in the order they were created, which would destroy Query1 before the
// grid that displays it. Deleting the grid first reverses that, and a deleted child removes itself
// from its parent, so it is not deleted twice.
TFormSerStokListe::~TFormSerStokListe() { delete cxGrid1DBTableView1; }

// Accepting, rejecting and closing the window all pass through here, so the dataset is closed
// whichever way the dialog ends.
void TFormSerStokListe::done(int r)
{
    Query1->close();
    QDialog::done(r);
}

// Sets captions, formats and footers on the opened result, so it has to follow the query run. The
// four quantity columns from the warranty function are hidden unless that calculation was
// requested; without it they carry nothing useful.
void TFormSerStokListe::captionFields()
{
    const bool warranty = m_criteria.GeriDon == u"T"_s && m_criteria.sec2 == 1;
    DefineFields(Query1, {{.name = "SER_KOD", .caption = "Bayi"},
                          {.name = "SER_ADI2", .caption = "Bayi Adı"},
                          {.name = "SEHIR", .caption = "Şehir"},
                          {.name = "STOK_KOD", .caption = "Stok Kodu"},
                          {.name = "STOK_ADI_TR", .caption = "Stok Adı"},
                          {.name = "ORG_KOD", .caption = "Org."},
                          {.name = "MIKTAR", .caption = "Fiili Miktar", .format = ",0.##"},
                          {.name = "AL_MIK", .caption = "Alış Miktar", .format = ",0.##", .hidden = !warranty},
                          {.name = "GAR_MIK", .caption = "Garanti Miktar", .format = ",0.##", .hidden = !warranty},
                          {.name = "SAT_MIK", .caption = "Diğer Satış Mik", .format = ",0.##", .hidden = !warranty},
                          {.name = "KALAN_MIK", .caption = "Kalan Miktar", .format = ",0.##", .hidden = !warranty},
                          {.name = "MALIYET", .caption = "Maliyet", .format = ",0.00"},
                          {.name = "HEDEF_SEV", .caption = "Core Stok", .format = ",0.##"},
                          {.name = "KDV", .caption = "KDV"},
                          {.name = "SAT_FYT_TL", .caption = "Satış Fiyatı", .format = ",0.00"},
                          {.name = "CORE_FARK", .caption = "Core Stok Fark", .format = ",0.##"},
                          {.name = "CORE_YOK", .caption = "Core St.ta Olmayan"},
                          {.name = "ATIL", .caption = "Atıl"},
                          {.name = "ANA_GRUP", .caption = "Ana Grup"},
                          {.name = "GRUP_NO", .caption = "Grup Kodu"},
                          {.name = "GRUP_ADI", .caption = "Grup Adı"},
                          {.name = "UPTRH", .caption = "Güncelleme Tarihi"}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    cxGrid1DBTableView1->setFooterSummary(u"STOK_KOD"_s, SummaryKind::Count);
    cxGrid1DBTableView1->setFooterSummary(u"MIKTAR"_s, SummaryKind::Sum, u",0.##"_s);
}

// checkedId() returns -1 when no button is checked. The bound turns that into 0, so the cast
// always receives a value from 0 to 2.
CoreStockFilter TFormSerStokListe::filter() const { return CoreStockFilter(qBound(0, rgFiltre->checkedId(), 2)); }

// Picks the rows for both printouts; the radio buttons do not change what the grid shows. With a
// target of 10, a stock of 12 gives -2 and counts as surplus, a stock of 4 gives 6 and counts as
// shortage, and a stock of 10 gives 0 and appears under neither. Rows without a core target have a
// null difference and appear only under "Hepsi".
QVector<int> TFormSerStokListe::printedRows() const
{
    QVector<int> rows;
    const CoreStockFilter f = filter();
    for (int r = 0; r < Query1->recordCount(); ++r) {
        const QVariant diff = Query1->rowValue(r, u"CORE_FARK"_s);
        // The null test has to come with the comparison, since a null variant converts to 0 and
        // would look like a part that exactly meets its target.
        if (f == CoreStockFilter::Surplus && !(diff.isValid() && !diff.isNull() && diff.toDouble() < 0)) continue;
        if (f == CoreStockFilter::Shortage && !(diff.isValid() && !diff.isNull() && diff.toDouble() > 0)) continue;
        rows << r;
    }
    return rows;
}

// Prints a header, the part lines and a block of totals for each dealer, then the totals over all
// dealers. The totals are summed from the rows chosen by printedRows(), so they change with the
// radio buttons and may differ from the grid's footer.
PrintDocument TFormSerStokListe::detailPrint() const
{
    PrintDocument doc;
    doc.title = u"SERVİS STOK LİSTESİ"_s;
    doc.page.orientation = QPageLayout::Landscape;
    doc.columns = {{u"Stok Kodu"_s, 30}, {u"Stok Adı"_s, 55}, {u"Satış Fiyatı"_s, 20, Qt::AlignRight},
                   {u"Core Stok"_s, 16, Qt::AlignRight}, {u"Core Fark"_s, 16, Qt::AlignRight},
                   {u"Miktar"_s, 16, Qt::AlignRight}, {u"Maliyet"_s, 20, Qt::AlignRight}, {u"Güncelleme"_s, 20}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    const bool idle = m_criteria.GeriDon == u"T"_s && m_criteria.sec1 == 1;
    doc.bands << PrintBand(PrintBand::Criteria, 0, idle ? u"Atıl Stoklar"_s : QString());
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    double allSales = 0, allDiff = 0;
    for (const ssDealerRows &g : ssGroupByDealer(Query1, printedRows())) {
        doc.bands << PrintBand(PrintBand::GroupHeader, 0,
                               g.code + u"  "_s + g.name + u"    Güncel. Trh: "_s + DealerUploadTime(g.code, u"BYPA"_s));
        int coreLines = 0, shortLines = 0, missing = 0;
        double qtySum = 0, cost = 0, sales = 0, diffCost = 0, diffSales = 0, missingSales = 0;
        // Null columns read as 0 here, so a part without a price, cost or core target adds nothing
        // to the sums concerned but still counts as a stock line.
        for (int r : g.rows) {
            const double qty = Query1->rowValue(r, u"MIKTAR"_s).toDouble();
            const double unitCost = Query1->rowValue(r, u"MALIYET"_s).toDouble();
            const double price = Query1->rowValue(r, u"SAT_FYT_TL"_s).toDouble();
            const double core = Query1->rowValue(r, u"HEDEF_SEV"_s).toDouble();
            const double diff = Query1->rowValue(r, u"CORE_FARK"_s).toDouble();
            const int notIn = Query1->rowValue(r, u"CORE_YOK"_s).toInt();
            qtySum += qty;
            // MALIYET is a cost per unit, so it is multiplied by the quantity; the detail line
            // prints the unit cost itself.
            cost += qty * unitCost;
            sales += qty * price;
            if (core > 0) ++coreLines;
            if (diff > 0) ++shortLines;
            missing += notIn;
            // The difference keeps its sign, so surplus parts reduce the amount. At a price of 10,
            // a shortage of 6 and a surplus of 2 give 60 - 20 = 40 when all rows are printed.
            diffCost += unitCost * diff;
            diffSales += price * diff;
            missingSales += notIn * price;
            // Target and difference are passed on as read from the dataset rather than from the
            // doubles above, so a null is not turned into 0 before formatting.
            doc.bands << PrintBand(PrintBand::Detail, 0, {},
                                   {Query1->rowValue(r, u"STOK_KOD"_s).toString(), Query1->rowValue(r, u"STOK_ADI_TR"_s).toString(),
                                    ssMoney(price), FormatDisplayValue(Query1->rowValue(r, u"HEDEF_SEV"_s), u",0.##"_s),
                                    FormatDisplayValue(Query1->rowValue(r, u"CORE_FARK"_s), u",0.##"_s),
                                    FormatDisplayValue(qty, u",0.##"_s), ssMoney(unitCost),
                                    Query1->rowValue(r, u"UPTRH"_s).toDate().toString(u"dd.MM.yyyy"_s)});
        }
        allSales += sales;
        allDiff += diffSales;
        // Each arg() call fills the lowest markers still open, so the order of the calls decides
        // which value lands where. The row count takes %1, then the three formatted texts take %2
        // to %4 in a single step.
        PrintBand foot(PrintBand::Blocks, 0, {},
                       {u"Stok Kalemi : %1\nStok Adedi : %2\nMaliyet Tutarı : %3\nSatış Tutarı : %4"_s.arg(g.rows.size())
                            .arg(FormatDisplayValue(qtySum, u",0.##"_s), ssMoney(cost), ssMoney(sales)),
                        u"Core Stok Kalemi: %1\nCore Stok Eksiği Kalemi: %2\nCore Stoktan Bulunmayanlar Kalemi: %3"_s.arg(coreLines)
                            .arg(shortLines)
                            .arg(missing),
                        u"Core Stok Farkı Maliyet Tutarı : %1\nCore Stok Farkı Satış Tutarı : %2\n"
                        "Core Stok Bulunmayan Satış Tutarı : %3"_s.arg(ssMoney(diffCost), ssMoney(diffSales), ssMoney(missingSales))});
        doc.bands << foot;
    }
    doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                           {u"Servisler Stok Satış Tutarı : "_s + ssMoney(allSales),
                            u"Core Stok Farkı Tutarı : "_s + ssMoney(allDiff)});
    return doc;
}

// Uses the same row selection and grouping as detailPrint() but prints one line per dealer. Two
// parts with quantities 3 and 2 at prices 10 and 20 give a sales amount of 70, 2 stock lines and 5
// units.
PrintDocument TFormSerStokListe::summaryPrint() const
{
    PrintDocument doc;
    doc.title = u"SERVİS STOK ÖZET LİSTE"_s;
    doc.columns = {{u"Bayi"_s, 70}, {u"Satış Fiyatı Tutar"_s, 30, Qt::AlignRight}, {u"Stok Kalem"_s, 20, Qt::AlignRight},
                   {u"Adet Toplam"_s, 20, Qt::AlignRight}, {u"Maliyet Tutar"_s, 30, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    double allSales = 0, allCost = 0;
    for (const ssDealerRows &g : ssGroupByDealer(Query1, printedRows())) {
        double qty = 0, sales = 0, cost = 0;
        for (int r : g.rows) {
            const double q = Query1->rowValue(r, u"MIKTAR"_s).toDouble();
            qty += q;
            sales += q * Query1->rowValue(r, u"SAT_FYT_TL"_s).toDouble();
            cost += q * Query1->rowValue(r, u"MALIYET"_s).toDouble();
        }
        allSales += sales;
        allCost += cost;
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {g.code + u" "_s + g.name, ssMoney(sales), QString::number(g.rows.size()),
                                FormatDisplayValue(qty, u",0.##"_s), ssMoney(cost)});
    }
    doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                           {u"Servisler Stok Satış Tutarı : "_s + ssMoney(allSales),
                            u"Servisler Stok Maliyet Tutarı : "_s + ssMoney(allCost)});
    return doc;
}

// The form is created before the query because it owns the dataset the query runs on. The dialog
// opens only when the run returns rows; with any other outcome the function returns and the unseen
// form is destroyed. Captions are set between the run and the display.
void ShowServiceStockList(const TSorgu &criteria)
{
    TFormSerStokListe form(criteria);
    const ReportQuery q = ServiceStockQuery(criteria);
    q.applyTo(*form.Query1);
    ReportRunOptions o;
    o.noDataMessage = u"Bilgi Yok"_s;
    o.parent = &form;
    o.shownValues = q.boundValues();
    if (RunReportQuery(*form.Query1, o) != RunOutcome::Rows) return;
    form.captionFields();
    Ui().execDialog(&form);
}

// --- core stock ---------------------------------------------------------------------------------

TFromCoreStkBilSor::TFromCoreStkBilSor(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FromCoreStkBilSor"_s);
    setWindowTitle(u"Stok Bilgileri Sorgusu"_s);
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    auto *l = new QVBoxLayout(this);
    auto *heading = new QLabel(u"Core Stok Raporu"_s, this);
    heading->setObjectName(u"lblBaslik"_s);
    heading->setStyleSheet(u"font-weight: bold; font-size: 14pt;"_s);
    l->addWidget(heading);
    auto *g = new QGridLayout;
    l->addLayout(g);
    cbAracGrup = new QComboBox(this);
    cbAracGrup->setObjectName(u"cbAracGrup"_s);
    // The item data is what counts, not the position: 1, 2 and 4 are the vehicle group bits that
    // the core statement tests, and 0 leaves the choice open.
    cbAracGrup->addItem(u"-"_s, 0);
    cbAracGrup->addItem(u"Otomotiv"_s, 1);
    cbAracGrup->addItem(u"Midibüs"_s, 2);
    cbAracGrup->addItem(u"Otobüs"_s, 4);
    g->addWidget(new QLabel(u"Araç Grubu"_s, this), 0, 0);
    g->addWidget(cbAracGrup, 0, 1);
    auto *dealerRow = new QHBoxLayout;
    dealer = new DealerChoice(this, dealerRow, false, u"Bayi Organizasyon"_s);
    g->addLayout(dealerRow, 1, 0, 1, 2);
    cbYPOrg = PartsOrgBox(this, "cbYPOrg");
    g->addWidget(new QLabel(u"YP Organizasyon"_s, this), 2, 0);
    g->addWidget(cbYPOrg, 2, 1);
    cbFiltre = new QComboBox(this);
    cbFiltre->setObjectName(u"cbFiltre"_s);
    // The position of each entry is used as a number: buildQuery() switches on it and corePrint()
    // indexes its caption tables with it. Reordering or adding an entry means changing those
    // places too.
    cbFiltre->addItems({u"Tümü"_s, u"Core Stok Eksiği "_s, u"Core Stok Fazlası "_s});
    g->addWidget(new QLabel(u"Filtre Türü"_s, this), 3, 0);
    g->addWidget(cbFiltre, 3, 1);
    auto *bottom = new QHBoxLayout;
    btnTamam = AddFormButton(this, bottom, "btnTamam", u"Tamam"_s);
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excel"_s);
    btnExcel->setEnabled(false);   // nothing to write before the first run
    bottom->addStretch();
    btnVazgec = AddFormButton(this, bottom, "btnVazgec", u"&Vazgeç"_s);
    l->addLayout(bottom);
    connect(btnTamam, &QPushButton::clicked, this, Guarded([this] { run(); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] {
                if (Query1->isActive()) ExportDatasetToExcel(*Query1);
            }));
    connect(btnVazgec, &QPushButton::clicked, this, [this] {
        // Cancelling overwrites the "T" left by an earlier run, so the caller sees "0" even if a
        // report was already previewed.
        geriDon = u"0"_s;
        reject();
    });
}

TFromCoreStkBilSor::~TFromCoreStkBilSor() = default;

void TFromCoreStkBilSor::done(int r)
{
    Query1->close();
    QDialog::done(r);
}

// Builds the statement from the current state of the controls. A condition on the core definition
// goes into the {core} slot, and those on dealer, part or stock go into {where}.
ReportQuery TFromCoreStkBilSor::buildQuery() const
{
    ReportQuery q(kSsCoreStockSql);
    const int group = cbAracGrup->currentData().toInt();
    // The group must be restricted inside the subquery, before the quantities are summed, and T is
    // not visible outside it. If a dealer has groups 1 and 2 and a part has targets 3 and 2 for
    // them, the target is 5 without a choice and 3 with group 1 chosen.
    if (group == 1 || group == 2 || group == 4) q.add(u"core"_s, u"T.ARAC_GRP = %1"_s, {group});
    const QString w = u"where"_s;
    const int dealerOrg = dealer->organisation();
    if (dealerOrg > 0) q.addOrgMask(w, u"S.ORG_TIP"_s, dealerOrg);
    q.addEquals(w, u"S.SER_KOD"_s, dealer->dealerCode());
    const int partOrg = PartsOrgValue(cbYPOrg);
    if (partOrg > 0) q.addOrgMask(w, u"K.ORG_KOD"_s, partOrg);
    switch (cbFiltre->currentIndex()) {
    // A part the dealer has no stock row for counts as 0 and so as a shortage; without COALESCE
    // the comparison with null would drop exactly those parts.
    case 1: q.add(w, u"C.HEDEF_SEV > 0 AND COALESCE(R.MIKTAR, 0) < C.HEDEF_SEV"_s); break;
    // No COALESCE is needed here: a missing stock row makes the comparison null, and a part that
    // is not held cannot be a surplus.
    case 2: q.add(w, u"C.HEDEF_SEV > 0 AND R.MIKTAR > C.HEDEF_SEV"_s); break;
    default: q.add(w, u"C.HEDEF_SEV > 0"_s); break;
    }
    return q;
}

// Can be repeated with other choices, as nothing here closes the dialog. The old result is closed
// and the Excel button disabled first, so if an exception stops the run, the button does not offer
// an earlier result. The outcome of the query is not tested, because corePrint() copes with a
// dataset that is not open.
void TFromCoreStkBilSor::run()
{
    Query1->close();
    btnExcel->setEnabled(false);
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    geriDon = u"T"_s;
    btnExcel->setEnabled(Query1->isActive());
    PreviewDocument(corePrint(), this);
}

// Lays out the result of the last run by dealer. It takes every row, since the shortage or surplus
// choice is already part of the statement, and reads the filter box again for captions and counts.
// It therefore has to be called while the box still shows the choice that was queried, as run()
// does.
PrintDocument TFromCoreStkBilSor::corePrint() const
{
    PrintDocument doc;
    doc.title = u"CORE STOK LİSTESİ"_s;
    doc.page.orientation = QPageLayout::Landscape;
    doc.columns = {{u"Stok Kodu"_s, 30}, {u"Stok Adı"_s, 55}, {u"Core St."_s, 14, Qt::AlignRight},
                   {u"Satış Fiyatı"_s, 20, Qt::AlignRight}, {u"C.S.Fark"_s, 14, Qt::AlignRight},
                   {u"Miktar"_s, 14, Qt::AlignRight}, {u"Maliyet"_s, 20, Qt::AlignRight}, {u"Core Otom"_s, 14, Qt::AlignRight},
                   {u"Core Mid"_s, 14, Qt::AlignRight}, {u"Core Otob"_s, 14, Qt::AlignRight}};
    const int f = cbFiltre->currentIndex();
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0, cbFiltre->currentText().trimmed());
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // Without an open result the document ends after its title, criteria and column header.
    if (!Query1->isActive()) return doc;
    QVector<int> all;
    for (int r = 0; r < Query1->recordCount(); ++r) all << r;
    const auto num = [](const QVariant &v) { return FormatDisplayValue(v, u",0.##"_s); };
    for (const ssDealerRows &g : ssGroupByDealer(Query1, all)) {
        doc.bands << PrintBand(PrintBand::GroupHeader, 0,
                               g.code + u"  "_s + g.name + u"    Güncel. Trh: "_s + DealerUploadTime(g.code, u"BYPA"_s));
        double sales = 0, diffSales = 0, cost = 0, coreSales = 0, coreCost = 0;
        int lines = 0, second = 0;
        for (int r : g.rows) {
            const double qty = Query1->rowValue(r, u"MIKTAR"_s).toDouble();
            const double price = Query1->rowValue(r, u"SAT_FYT_TL"_s).toDouble();
            const double unitCost = Query1->rowValue(r, u"MALIYET"_s).toDouble();
            const double core = Query1->rowValue(r, u"HEDEF_SEV"_s).toDouble();
            const double diff = Query1->rowValue(r, u"CORE_FARK"_s).toDouble();
            sales += qty * price;
            // Negative for a surplus: a price of 10 with a target of 5 and a stock of 8 adds -30.
            diffSales += price * diff;
            cost += qty * unitCost;
            coreSales += price * core;
            coreCost += unitCost * core;
            ++lines;
            // The second count depends on the filter. For shortages it counts parts with no stock
            // at all: targets of 4 with stocks of 0 and 1 give 2 lines but a second count of 1.
            // Otherwise it counts parts in stock, and under the surplus filter that equals the
            // line count, because each such stock exceeds a positive target.
            second += Query1->rowValue(r, f == 1 ? u"CORE_YOK"_s : u"CORE_VAR"_s).toInt();
            doc.bands << PrintBand(PrintBand::Detail, 0, {},
                                   {Query1->rowValue(r, u"STOK_KOD"_s).toString(), Query1->rowValue(r, u"STOK_ADI_TR"_s).toString(),
                                    num(core), ssMoney(price), num(diff), num(qty), ssMoney(unitCost),
                                    num(Query1->rowValue(r, u"CORE_OM"_s)), num(Query1->rowValue(r, u"CORE_HT"_s)),
                                    num(Query1->rowValue(r, u"CORE_OB"_s))});
        }
        // Both tables are indexed by the position in the filter box and need one entry for each of
        // its choices. The texts contain Turkish letters, hence the conversion from UTF-8 further
        // down.
        static const char *const firstCaption[] = {"Core Stok Kalem :", "Core Stok Adet Eksiği Kalem :",
                                                   "Core Stok Adet Fazlası Kalem :"};
        static const char *const secondCaption[] = {"Stok Kalemi :", "Core Stok Olmayan Kalem :", "Core Stok Fazlası Kalem :"};
        QString amounts = u"Stok Satış Tutarı : "_s + ssMoney(sales);
        // The difference is printed only for a shortage or surplus run, where all differences have
        // one sign. Over all parts, shortages and surpluses would offset each other in this sum.
        if (f != 0) amounts += u"\nCore Stok Farkı Tutarı : "_s + ssMoney(diffSales);
        amounts += u"\nStok Maliyet Tutarı : "_s + ssMoney(cost);
        doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                               {amounts,
                                u"Olması Gereken Core Stok Satış Tutarı : "_s + ssMoney(coreSales) +
                                    u"\nOlması Gereken Core Stok Maliyet Tutarı : "_s + ssMoney(coreCost),
                                QString::fromUtf8(firstCaption[f]) + u' ' + QString::number(lines) + u'\n' +
                                    QString::fromUtf8(secondCaption[f]) + u' ' + QString::number(second)});
    }
    return doc;
}

// Runs the dialog modally and hands back only its closing state in GeriDon. The other fields of
// the record are neither read nor changed, so the dialog does not start from the caller's
// criteria.
void ShowCoreStockReport(TSorgu &criteria)
{
    TFromCoreStkBilSor form;
    Ui().execDialog(&form);
    criteria.GeriDon = form.geriDon;
}
