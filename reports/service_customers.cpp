/*
 * Builds two report dialogs over the service data: vehicles that stayed away from service in a
 * period, and the customers of each vehicle's latest work order. In both, the criteria boxes feed
 * a const buildQuery, which fills the brace slots of a fixed SQL text; btnListClick runs it into
 * Query1 and then captions the columns. The vehicle organisation box drives the contents of the
 * model, campaign and fleet boxes. The two entry routines at the end preset a form before showing
 * it, and a preset campaign makes showEvent start the list without a click.
 */
#include "reports/service_customers.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/text/text_helpers.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/check_combo.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/service_visits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// ARAC with the latest work order (VW_SON_ISEMRI2), its visit count and first visit, the
// dealer's customer of that work order, the model (the work order's, else the vehicle's) and
// S2: per chassis the latest visit that the previous-visit slot allows. Every visit test goes
// through VW_SERVIS_ZIYARET. {where} is the main filter line, {prev} the previous-visit line.
const QString kScNotComeSql = uR"(SELECT COALESCE(IE.SASI_NO, A.SASE_NO) AS SASE_NO, IE.SERVIS_KOD, SR.SER_ADI2,
       COALESCE(A.GARANTI_BAS, IE.TESLIM_TRH) AS GARANTI_BAS, IE.ARAC_GIRIS_TRH AS SON_GELIS, S2.SON_GELIS2,
       IE.KM, A.GARANTI_BIT, A.GARANTI_KM, IE.CARI_KOD, C.FIRMA_ADI, C.FIRMA_ADI2, C.YETKILI_ADI, C.YETKILI_SOYAD,
       C.ADRES_1, C.ADRES_2, C.SEMT, C.ILI, C.TEL1, C.TEL2, C.TEL3, C.TEL4, C.FAKS, C.EMAIL,
       F.GIRIS_ADET AS ADET, COALESCE(IE.ARAC_TIP, A.ARC_MODEL_KODU) AS MODEL_KOD, IE.PLAKA_NO,
       M.MODEL AS ANA_MODEL, COALESCE(IE.ARAC_MODEL, CAST(A.ARC_MODEL_TRH AS varchar)) AS MODEL_YIL
  FROM ARAC A
  LEFT JOIN VW_SON_ISEMRI2 IE ON IE.SASI_NO = A.SASE_NO
  LEFT JOIN VW_SERVISFREKANS3 F ON F.SASI_NO = A.SASE_NO
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = IE.SERVIS_KOD AND C.CARI_KOD = IE.CARI_KOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = COALESCE(IE.ARAC_TIP, A.ARC_MODEL_KODU)
  LEFT JOIN SERVISLR SR ON SR.SER_KOD = IE.SERVIS_KOD
  LEFT JOIN (SELECT V.SASI_NO, MAX(V.ARAC_GIRIS_TRH) AS SON_GELIS2 FROM VW_SERVIS_ZIYARET V
              WHERE 1 = 1 {prev} GROUP BY V.SASI_NO) S2 ON S2.SASI_NO = A.SASE_NO
 WHERE 1 = 1 {where}
 ORDER BY IE.CARI_KOD, 1)"_s;

// The latest work order per chassis of the scChosen workshop ({view}, from a fixed list), its
// customer, model, most-visited dealer, vehicle and dealer, and the number of visit days in
// the entry period ({freq}); at most one row more than the list shows, to tell a cut list.
const QString kScServiceCustomersSql = uR"(SELECT IE.SERVIS_KOD, SR.SER_ADI2, IE.SASI_NO, IE.PLAKA_NO, IE.IS_EMRI_NO,
       IE.ARAC_GIRIS_TRH, IE.TESLIM_TRH, IE.KM, IE.IE_TIP,
       CASE IE.IE_TIP WHEN 'H' THEN 'K/B' WHEN 'G' THEN 'Garanti' ELSE 'Mekanik' END AS ATOLYE,
       IE.ARAC_TIP, IE.ARAC_MODEL, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI, IE.CARI_KOD, CR.FIRMA_ADI, CR.FIRMA_ADI2,
       CR.YETKILI_ADI, CR.YETKILI_SOYAD, CR.CINSIYET, CR.ADRES_1, CR.ADRES_2, CR.SEMT, CR.ILI, CR.TEL1, CR.TEL2,
       CR.TEL3, CR.TEL4, CR.FAKS, CR.EMAIL, CR.VD, CR.VN, IE.TESLIM_EDEN, IE.MUSTALIM_1, IE.MUSTALIM_2, IE.MUSTALIM_3,
       A.GARANTI_BAS, A.GARANTI_BIT, A.EK_GARANTIGUN,
       A.GARANTI_BIT + COALESCE(A.EK_GARANTIGUN, 0) * INTERVAL '1 day' AS GARANTI_BIT_REEL,
       A.GARANTI_KM, A.UZ_GRN_BAS, A.UZ_GRN_BIT, FR.SERVIS_FREKANS, MX.SERVIS_KOD AS MAX_SERVIS,
       MS.SER_ADI2 AS MAX_SERVIS_ADI, MX.GIRIS_ADET AS MAX_GIRIS
  FROM {view} IE
  JOIN (SELECT V.SASI_NO, CAST(COUNT(DISTINCT CAST(V.ARAC_GIRIS_TRH AS date)) AS integer) AS SERVIS_FREKANS
          FROM VW_SERVIS_ZIYARET V WHERE 1 = 1 {freq} GROUP BY V.SASI_NO) FR ON FR.SASI_NO = IE.SASI_NO
  LEFT JOIN BAYICARI CR ON CR.BAYI_KOD = IE.SERVIS_KOD AND CR.CARI_KOD = IE.CARI_KOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = IE.ARAC_TIP
  LEFT JOIN VW_SERVISFREKANS_BY_MAXGIRIS MX ON MX.SASI_NO = IE.SASI_NO
  LEFT JOIN SERVISLR MS ON MS.SER_KOD = MX.SERVIS_KOD
  LEFT JOIN ARAC A ON A.SASE_NO = IE.SASI_NO
  LEFT JOIN SERVISLR SR ON SR.SER_KOD = IE.SERVIS_KOD
 WHERE 1 = 1 {where}
 ORDER BY CR.FIRMA_ADI, IE.SASI_NO
 LIMIT {limit})"_s;

// "Atölye": the view of each workshop choice.
const char *const kScWorkshopViews[] = {"VW_SON_ISEMRI", "VW_SON_ISEMRI_MK", "VW_SON_ISEMRI_KB"};

// A box at or below kNoDate counts as empty and gives an invalid QDateTime, which callers test
// with isValid. A filled box gives midnight at the start of its day, so an end date used with
// "less than" needs one day added to include that day.
QDateTime scDateOf(const QDateEdit *d) { return d->date() > kNoDate ? QDateTime(d->date(), QTime(0, 0)) : QDateTime(); }

// An invalid date, or one up to 9 April 1900, leaves the box as it was, so callers can pass a
// missing date without testing it first.
void scSetDate(QDateEdit *d, const QDateTime &v)
{
    if (v.isValid() && v.date() > QDate(1900, 4, 9)) d->setDate(v.date());
}

// Adds no items: the caller fills the box, and has to put the empty item first because scChosen
// reads index 0 as no choice. A width of 0 leaves the minimum width alone.
QComboBox *scCombo(QWidget *parent, const char *name, int width = 0)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    if (width > 0) cb->setMinimumWidth(width);
    return cb;
}

// Items (value, caption) of a statement, after an empty item; the scChosen value is kept when
// it is listed again.
void scFillCombo(QComboBox *cb, const QString &sql, const QVariantList &values)
{
    // The choice has to be read before clear, which drops the items and their data.
    const QVariant keep = cb->currentData();
    // Signals stay blocked until the function returns, so neither the clearing nor the restored
    // choice fires currentIndexChanged at a half-filled box.
    const QSignalBlocker block(cb);
    cb->clear();
    cb->addItem(QString());
    Dataset d;
    d.setSql(sql);
    const QStringList names = d.paramNames();
    // Values go to the parameter names by position and the loop stops at the shorter list, so a
    // surplus value is ignored.
    for (int i = 0; i < names.size() && i < values.size(); ++i) d.setParam(names[i], values[i]);
    d.open();
    // Column 0 of the statement becomes the item's data and column 1 its caption; a statement
    // passed in here must select them in that order.
    for (int r = 0; r < d.recordCount(); ++r)
        cb->addItem(d.rowValue(r, 1).toString(), d.rowValue(r, 0));
    // A former choice that is no longer listed gives -1 and falls back to index 0, the empty item,
    // so the filter is dropped instead of moving to another entry.
    const int i = keep.isValid() ? cb->findData(keep) : -1;
    cb->setCurrentIndex(i < 0 ? 0 : i);
}

// Index 0 is the empty item and -1 means no item at all; both give an invalid QVariant, which
// buildQuery takes as no condition.
QVariant scChosen(const QComboBox *cb) { return cb->currentIndex() > 0 ? cb->currentData() : QVariant(); }

// Main models of the organisation (all for none).
void scFillModels(CheckCombo *cc, int organisation)
{
    // Ticks are saved before the items go and handed back once the new ones are in, so models
    // common to both organisations can stay ticked when the organisation changes.
    const QVariantList ticked = cc->checkedValues();
    cc->clearItems();
    Dataset d;
    d.setSql(u"SELECT MODEL_KOD, MODEL_AD FROM MODELKOD WHERE :ORG < 0 OR ORG_TIP = :ORG ORDER BY MODEL_KOD"_s);
    // The statement treats a negative organisation as no restriction; zero or more must equal
    // ORG_TIP.
    d.setParam(u"ORG"_s, organisation);
    d.open();
    for (int r = 0; r < d.recordCount(); ++r)
        cc->addCheckItem(d.rowValue(r, 0), d.rowValue(r, 1).toString(), d.rowValue(r, 0).toString());
    cc->setCheckedValues(ticked);
}

// The inner cast to bigint drops the decimals of the number, so 1234.0 is captioned "1234 - name".
// COALESCE keeps the caption when ADI is null, since joining text with null would make the whole
// caption null. Passing -1 as ORG lists the campaigns of all organisations, which the presets use
// as a fallback.
const QString kScCampaignSql =
    u"SELECT SNO, CAST(CAST(SNO AS bigint) AS text) || ' - ' || COALESCE(ADI, '') FROM MKAMPIE "
    "WHERE :ORG < 0 OR ORG_TIP = :ORG ORDER BY SNO DESC"_s;
// Column order follows what scFillCombo expects: MUS_ID as the data, MUS_ADI1 as the caption. A
// negative ORG again lists everything.
const QString kScFleetSql =
    u"SELECT MUS_ID, MUS_ADI1 FROM MUSTERI WHERE :ORG < 0 OR ORG_TIP = :ORG ORDER BY MUS_ADI1"_s;

// Takes the columns col and col + 1, and col + 2 as well when a second box is given. A pair placed
// at column 0 therefore pushes the next caption to column 3, which is how the rows of both forms
// are numbered.
void scLabelled(QGridLayout *g, int row, int col, QWidget *parent, const QString &caption, QWidget *w, QWidget *w2 = nullptr)
{
    g->addWidget(new QLabel(caption, parent), row, col);
    g->addWidget(w, row, col + 1);
    if (w2) g->addWidget(w2, row, col + 2);
}

// The object name is set along with the caption, so the box can be found by name among the form's
// children.
QCheckBox *scCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// One grid line per memo line, trimmed, blanks dropped; spaces removed when asked.
QStringList scMemoLines(const QPlainTextEdit *m, bool removeSpaces)
{
    // With removeSpaces "34 ABC 123" becomes "34ABC123". The conditions that use it strip the
    // spaces of the database column too, so both sides are compared in the same form.
    QStringList out;
    for (QString l : m->toPlainText().split(u'\n')) {
        l = l.trimmed();
        if (removeSpaces) l.remove(u' ');
        if (!l.isEmpty()) out << l;
    }
    return out;
}

// Each entry holds the field name, the caption and the display format, with nullptr where no
// format is given. The fields belong to the dataset, so a view shows the captions after
// ApplyFieldCaptions has been called for it.
void scCaptions(Dataset *q, std::initializer_list<std::array<const char *, 3>> list)
{
    for (const auto &c : list) SetFieldCaption(q, c[0], c[1], c[2]);
}

}   // namespace

QString ServiceCustomersCutText()
{
    // Takes the number from the same kMaxRows that sets the statement's limit, so the message
    // stays right when the constant changes.
    return u"Liste %1 kayıtta kesildi; tüm kayıtlar gösterilmiyor. Ölçütleri daraltınız."_s.arg(
        TFormSrvMusList::kMaxRows);
}

// --- vehicles not come to service -----------------------------------------------------------

TFormServiseGelmeyen::TFormServiseGelmeyen(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormServiseGelmeyen"_s);
    setWindowTitle(u"Servise Gelmeyen servis Müşterileri"_s);
    resize(1250, 700);
    StandardReportButtons(this, u"Servise Gelmeyen Araçlar Raporu"_s);
    btnExport->setText(u"Excel"_s);
    QWidget *p = pnlCriteria;
    auto *g = new QGridLayout;
    criteriaLayout()->addLayout(g);
    // The boxes read by refillForVehicleOrg (cbAracOrg, ccModel, lcKampanya, lcMusteri) must all
    // exist before its first call further down.
    cbAracOrg = OrganisationCombo(p, "cbAracOrg");
    bayi = new OrgDealerBoxes(p, "cbBayiOrg", "lcBayi");
    ccModel = new CheckCombo(p);
    ccModel->setObjectName(u"ccModel"_s);
    ccModel->setMinimumWidth(160);
    cbModelYil1 = scCombo(p, "cbModelYil1");
    cbModelYil2 = scCombo(p, "cbModelYil2");
    // Both year boxes begin with an empty item, so index 0 means an open bound on that side.
    for (QComboBox *cb : {cbModelYil1, cbModelYil2}) {
        cb->addItem(QString());
        for (const QString &y : ReportYears(1990, true)) cb->addItem(y, y);
    }
    deGarBas1 = OptionalDateBox(p, "deGarBas1");
    deGarBas2 = OptionalDateBox(p, "deGarBas2");
    deGelmedi1 = OptionalDateBox(p, "deGelmedi1");
    deGelmedi2 = OptionalDateBox(p, "deGelmedi2");
    deGeldi1 = OptionalDateBox(p, "deGeldi1");
    deGeldi2 = OptionalDateBox(p, "deGeldi2");
    lcKampanya = scCombo(p, "lcKampanya", 200);
    lcMusteri = scCombo(p, "lcMusteri", 200);
    scLabelled(g, 0, 0, p, u"Araç Org."_s, cbAracOrg);
    scLabelled(g, 0, 2, p, u"Bayi Org."_s, bayi->org);
    scLabelled(g, 0, 4, p, u"Bayi"_s, bayi->dealer);
    scLabelled(g, 0, 6, p, u"Model"_s, ccModel);
    scLabelled(g, 1, 0, p, u"Model Yılı"_s, cbModelYil1);
    g->addWidget(cbModelYil2, 1, 2);
    scLabelled(g, 1, 3, p, u"Garanti Başlangıç Tarihi"_s, deGarBas1, deGarBas2);
    scLabelled(g, 1, 6, p, u"Kampanya"_s, lcKampanya);
    scLabelled(g, 2, 0, p, u"Servise Gelmediği Tarih"_s, deGelmedi1, deGelmedi2);
    scLabelled(g, 2, 3, p, u"Servise Geldiği Tarih"_s, deGeldi1, deGeldi2);
    scLabelled(g, 2, 6, p, u"Filo Müşteri"_s, lcMusteri);
    // The user's organisation is applied and the dependent boxes are filled once by hand before
    // the signal is connected; connecting earlier could fill them twice while the form is being
    // built.
    ApplyUserOrgType(cbAracOrg);
    refillForVehicleOrg();
    connect(cbAracOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { refillForVehicleOrg(); }));

    // The grid moves into the first tab; the second shows the same rows in bands.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    pcGorunum = new QTabWidget(this);
    pcGorunum->setObjectName(u"pcGorunum"_s);
    // The tab widget takes the grid's place in the layout before addTab moves the grid. The other
    // way round, reparenting would already have taken the grid out of the layout and there would
    // be no place left to replace.
    outer->replaceWidget(cxGrid1DBTableView1, pcGorunum);
    pcGorunum->addTab(cxGrid1DBTableView1, u"Düz Liste "_s);
    cxGrid1BandedTableView1 = new GridView(pcGorunum, u"cxGrid1BandedTableView1"_s);
    // Both views read the same DsQuery1, so one run of the list fills both tabs and no second
    // query is needed.
    cxGrid1BandedTableView1->setModel(DsQuery1);
    cxGrid1BandedTableView1->setFooterVisible(true);
    pcGorunum->addTab(cxGrid1BandedTableView1, u"Çok Satırlı Liste "_s);
    // Print and export follow the view on show.
    QObject::disconnect(btnPreview, nullptr, this, nullptr);
    // The tab is looked up at the click, not when connecting; index 1 is the banded view, in the
    // order of the addTab calls above.
    connect(btnPreview, &QPushButton::clicked, this, Guarded([this] {
                GridPrintOptions o = printOptions();
                o.title = u"Servise Gelmeyen Araçlar Raporu"_s;
                PreviewGrid(pcGorunum->currentIndex() == 1 ? cxGrid1BandedTableView1 : cxGrid1DBTableView1, o);
            }));
    // Drops the connections from this button to the form before the new one is made. Without it an
    // earlier handler on the form would still run, and one click could export twice.
    QObject::disconnect(btnExport, nullptr, this, nullptr);
    connect(btnExport, &QPushButton::clicked, this, Guarded([this] {
                ExportGrid(u"E"_s, pcGorunum->currentIndex() == 1 ? cxGrid1BandedTableView1 : cxGrid1DBTableView1,
                           true);
            }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// Runs once from the constructor and then at each change of the vehicle organisation. Choices
// still present in the new lists survive, because the fill helpers save and restore them.
void TFormServiseGelmeyen::refillForVehicleOrg()
{
    const int org = OrganisationValue(cbAracOrg);
    scFillModels(ccModel, org);
    scFillCombo(lcKampanya, kScCampaignSql, {org});
    scFillCombo(lcMusteri, kScFleetSql, {org});
}

void TFormServiseGelmeyen::presetCampaign(double campaignNo)
{
    // Zero or less means that the caller asks for no campaign; the form then opens with an empty
    // list and waits for the button.
    if (campaignNo <= 0) return;
    int i = lcKampanya->findData(campaignNo);
    if (i < 0) {
        // A campaign of another organisation than the user's: listed all the same.
        scFillCombo(lcKampanya, kScCampaignSql, {-1});
        i = lcKampanya->findData(campaignNo);
    }
    // Not known for any organisation either: the bare number is added as an item, so the filter
    // still works on it. The cast to qint64 matters for the caption, as QString::number on a
    // double would print 1234567 as 1.23457e+06.
    if (i < 0) {
        lcKampanya->addItem(QString::number(qint64(campaignNo)), campaignNo);
        i = lcKampanya->count() - 1;
    }
    lcKampanya->setCurrentIndex(i);
    // A disabled combo box keeps its current item, so buildQuery still reads the campaign through
    // scChosen.
    lcKampanya->setEnabled(false);
    m_listOnShow = true;
}

void TFormServiseGelmeyen::showEvent(QShowEvent *e)
{
    TFormRaporStandart::showEvent(e);
    // A window can get more than one show event, for instance when it is restored after being
    // minimised. Clearing the flag first makes the automatic list run once.
    if (m_listOnShow) {
        m_listOnShow = false;
        // The zero timer puts the query off until control is back in the event loop, so it does
        // not run inside the show event.
        QTimer::singleShot(0, this, Guarded([this] { btnListClick(); }));
    }
}

// Reads the boxes without changing them and fills two slots: "where" for the main filter and
// "prev" for the subquery behind SON_GELIS2. Work order, model and dealer are left joined, so a
// comparison on IE, M or SR also drops vehicles that have no such row, because a comparison with
// null is not true.
ReportQuery TFormServiseGelmeyen::buildQuery() const
{
    ReportQuery q(kScNotComeSql);
    const QString w = u"where"_s;
    q.addIn(w, u"M.MODEL"_s, ccModel->checkedValues());
    const QVariant y1 = scChosen(cbModelYil1), y2 = scChosen(cbModelYil2);
    // The years are compared as text, which sorts four-digit years correctly.
    if (y1.isValid()) q.add(w, u"IE.ARAC_MODEL >= %1"_s, {y1.toString()});
    if (y2.isValid()) q.add(w, u"IE.ARAC_MODEL <= %1"_s, {y2.toString()});
    q.addDateFrom(w, u"IE.TESLIM_TRH"_s, scDateOf(deGarBas1));
    q.addDateTo(w, u"IE.TESLIM_TRH"_s, scDateOf(deGarBas2));
    q.addOrgEquals(w, u"M.ORG_TIP"_s, OrganisationValue(cbAracOrg));
    const int dealerOrg = bayi->organisation();
    // A bit test, not an equality: with 2 chosen, a dealer with ORG_TIP 3 passes (3 & 2 = 2) and
    // one with 1 does not. COALESCE turns a missing dealer into 0, which fails for every choice.
    if (dealerOrg > 0) q.add(w, u"(COALESCE(SR.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    q.addEquals(w, u"IE.SERVIS_KOD"_s, bayi->dealerCode());

    // Not come: no visit within the bounds; with a first date also a vehicle first seen
    // before it (or never seen at a visit).
    const QDateTime n1 = scDateOf(deGelmedi1), n2 = scDateOf(deGelmedi2);
    if (n1.isValid() || n2.isValid()) {
        // The text and the value list grow together, and each placeholder takes its number from
        // the list size after the append. With both dates these are %1 and %2; with the end date
        // alone it is %1.
        QString visit = u"V.SASI_NO = A.SASE_NO"_s;
        QVariantList values;
        if (n1.isValid()) {
            values << n1;
            visit += u" AND V.ARAC_GIRIS_TRH >= %"_s + QString::number(values.size());
        }
        if (n2.isValid()) {
            // The end day is included by testing for less than the next midnight: 31.03.2024
            // becomes earlier than 01.04.2024 00:00, so a visit at 16:30 on the 31st still counts.
            values << n2.addDays(1);
            visit += u" AND V.ARAC_GIRIS_TRH < %"_s + QString::number(values.size());
        }
        q.add(w, u"NOT EXISTS (SELECT 1 FROM VW_SERVIS_ZIYARET V WHERE "_s + visit + u')', values);
        // Leaves out vehicles that were not yet customers at the time. For March 2024, a vehicle
        // first seen on 15.04.2024 has no March visit but is not listed, while one first seen on
        // 10.01.2024 is. The null tests keep vehicles without a work order or a first visit.
        if (n1.isValid()) q.add(w, u"(IE.SASI_NO IS NULL OR F.ILKGELIS IS NULL OR F.ILKGELIS < %1)"_s, {n1});
    }
    const QDateTime c1 = scDateOf(deGeldi1), c2 = scDateOf(deGeldi2);
    // Independent of the not-come test and joined to it with AND: came in January and not in March
    // lists vehicles that meet both. Bounds and placeholder numbers are formed as above, with the
    // end day included.
    if (c1.isValid() || c2.isValid()) {
        QString visit = u"V.SASI_NO = A.SASE_NO"_s;
        QVariantList values;
        if (c1.isValid()) {
            values << c1;
            visit += u" AND V.ARAC_GIRIS_TRH >= %"_s + QString::number(values.size());
        }
        if (c2.isValid()) {
            values << c2.addDays(1);
            visit += u" AND V.ARAC_GIRIS_TRH < %"_s + QString::number(values.size());
        }
        q.add(w, u"EXISTS (SELECT 1 FROM VW_SERVIS_ZIYARET V WHERE "_s + visit + u')', values);
    }
    // EXISTS instead of a join keeps one line per vehicle, however many matching campaign rows it
    // has. Only rows with ONAY = 1 count.
    const QVariant campaign = scChosen(lcKampanya);
    if (campaign.isValid())
        q.add(w, u"EXISTS (SELECT 1 FROM MKAMPIEAY Y WHERE Y.SNO = %1 AND Y.ONAY = 1 AND Y.SASE_NO = A.SASE_NO)"_s,
              {campaign.toDouble()});
    // Tests whether the vehicle is in the customer's MUSTERIPARK rows, again without multiplying
    // lines.
    const QVariant fleet = scChosen(lcMusteri);
    if (fleet.isValid())
        q.add(w, u"EXISTS (SELECT 1 FROM MUSTERIPARK P WHERE P.MUS_ID = %1 AND P.SASE_NO = A.SASE_NO)"_s,
              {fleet.toInt()});

    // The previous visit: before the start of the came-period, else before the end of the
    // not-come period; otherwise simply the latest visit.
    if (c1.isValid()) q.add(u"prev"_s, u"V.ARAC_GIRIS_TRH < %1"_s, {c1});
    else if (n2.isValid()) q.add(u"prev"_s, u"V.ARAC_GIRIS_TRH < %1"_s, {n2.addDays(1)});

    // The description ends up in the tab captions, so the short model captions (the codes given in
    // scFillModels) are used to keep it brief.
    q.describe(u"Model:"_s, ccModel->checkedShortCaptions().join(u','));
    q.describeRange(u"Model Yıl:"_s, y1.toString(), y2.toString());
    return q;
}

// Builds the query once and uses the same object for the tab captions and for the run, so the
// captions describe the list on show. Both captions are written anew from the fixed text;
// appending to the old caption would pile up the filters of earlier runs.
void TFormServiseGelmeyen::btnListClick()
{
    const ReportQuery q = buildQuery();
    const QString filter = q.description().isEmpty() ? QString() : u" ("_s + q.description() + u')';
    pcGorunum->setTabText(0, u"Düz Liste "_s + filter);
    pcGorunum->setTabText(1, u"Çok Satırlı Liste "_s + filter);
    RunReportList(this, q);
    // Captions are set on the fields of Query1 after the run, then copied to both views. A name
    // here has to match a column or alias of kScNotComeSql.
    scCaptions(Query1, {{"SASE_NO", "Şase No", nullptr},
                      {"SERVIS_KOD", "Servis Kod", nullptr},
                      {"SER_ADI2", "Servis Adı", nullptr},
                      {"GARANTI_BAS", "Garanti Baş.", "dd.MM.yyyy"},
                      {"SON_GELIS", "Son Geliş", "dd.MM.yyyy"},
                      {"SON_GELIS2", "Önceki Geliş", "dd.MM.yyyy"},
                      {"KM", "Km", ",0"},
                      {"GARANTI_BIT", "Garanti Bit.", "dd.MM.yyyy"},
                      {"GARANTI_KM", "Garanti Km", ",0"},
                      {"CARI_KOD", "Cari Kod", nullptr},
                      {"FIRMA_ADI", "Firma Adı", nullptr},
                      {"FIRMA_ADI2", "Firma Adı 2", nullptr},
                      {"YETKILI_ADI", "Yetkili Adı", nullptr},
                      {"YETKILI_SOYAD", "Yetkili Soyadı", nullptr},
                      {"ADRES_1", "Adres 1", nullptr},
                      {"ADRES_2", "Adres 2", nullptr},
                      {"SEMT", "Semt", nullptr},
                      {"ILI", "İl", nullptr},
                      {"TEL1", "Tel 1", nullptr},
                      {"TEL2", "Tel 2", nullptr},
                      {"TEL3", "Tel 3", nullptr},
                      {"TEL4", "Tel 4", nullptr},
                      {"FAKS", "Faks", nullptr},
                      {"EMAIL", "E-Posta", nullptr},
                      {"ADET", "Giriş Adet", ",0"},
                      {"MODEL_KOD", "Model Kod", nullptr},
                      {"PLAKA_NO", "Plaka", nullptr},
                      {"ANA_MODEL", "Ana Model", nullptr},
                      {"MODEL_YIL", "Model Yıl", nullptr}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    ApplyFieldCaptions(cxGrid1BandedTableView1, Query1);
    cxGrid1DBTableView1->setFooterSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
    // Several lines per vehicle: the vehicle, its service and its customer in bands; the
    // dealer name and warranty dates stay in the flat list.
    GridView *b = cxGrid1BandedTableView1;
    b->setViewKind(GridViewKind::Banded);
    b->setBands({GridBand{u"Araç"_s, {u"SASE_NO"_s, u"PLAKA_NO"_s, u"MODEL_KOD"_s, u"ANA_MODEL"_s, u"MODEL_YIL"_s}, true, true},
                 GridBand{u"Servis"_s, {u"SERVIS_KOD"_s, u"SON_GELIS"_s, u"SON_GELIS2"_s, u"KM"_s, u"ADET"_s}, false, true},
                 GridBand{u"Müşteri"_s,
                          {u"CARI_KOD"_s, u"FIRMA_ADI"_s, u"YETKILI_ADI"_s, u"YETKILI_SOYAD"_s, u"ILI"_s, u"TEL1"_s,
                           u"TEL3"_s, u"EMAIL"_s},
                          false, true}});
    // Holds the same fields as the bands above. A column added to a band has to be added here as
    // well, or the two lists disagree about what the view shows.
    b->showOnly({u"SASE_NO"_s, u"PLAKA_NO"_s, u"MODEL_KOD"_s, u"ANA_MODEL"_s, u"MODEL_YIL"_s, u"SERVIS_KOD"_s,
                 u"SON_GELIS"_s, u"SON_GELIS2"_s, u"KM"_s, u"ADET"_s, u"CARI_KOD"_s, u"FIRMA_ADI"_s,
                 u"YETKILI_ADI"_s, u"YETKILI_SOYAD"_s, u"ILI"_s, u"TEL1"_s, u"TEL3"_s, u"EMAIL"_s});
    b->setFooterSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
}

// --- service customers ------------------------------------------------------------------------

TFormSrvMusList::TFormSrvMusList(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormSrvMusList"_s);
    setWindowTitle(u"Servis Müşterileri"_s);
    resize(1250, 720);
    // Takes the title from the window, so setWindowTitle has to come before it.
    StandardReportButtons(this, windowTitle());
    btnGridSave->show();
    btnExport->setText(u"Excel"_s);
    QObject::disconnect(btnExport, nullptr, this, nullptr);
    // The group box is read at the click, so the user can change it between two exports without
    // listing again.
    connect(btnExport, &QPushButton::clicked, this,
            Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, chkGrupAc->isChecked()); }));
    QWidget *p = pnlCriteria;
    auto *g = new QGridLayout;
    criteriaLayout()->addLayout(g);
    deGiris1 = OptionalDateBox(p, "deGiris1");
    deGiris2 = OptionalDateBox(p, "deGiris2");
    cbAtolye = ValueListBox(p, "cbAtolye", u"cxAtolye"_s, false);
    cbAracOrg = OrganisationCombo(p, "cbAracOrg");
    bayi = new OrgDealerBoxes(p, "cbBayiOrg", "lcBayi");
    ccModel = new CheckCombo(p);
    ccModel->setObjectName(u"ccModel"_s);
    ccModel->setMinimumWidth(150);
    ccKampanya = new CheckCombo(p);
    ccKampanya->setObjectName(u"ccKampanya"_s);
    ccKampanya->setMinimumWidth(180);
    lblKampanya = new QLabel(u"Kampanyadan Girişler"_s, p);
    lblKampanya->setObjectName(u"lblKampanya"_s);
    lcMusteri = scCombo(p, "lcMusteri", 180);
    chkKpi = scCheck(p, "chkKpi", u"KPI aktif bayiler"_s);
    chkKB = scCheck(p, "chkKB", u"K/B Atölyesi olanlar"_s);
    chkGarantide = scCheck(p, "chkGarantide", u"Garantideki Araçlar"_s);
    chkGrupAc = scCheck(p, "chkGrupAc", u"Grup Aç"_s);
    edMusteri = new QLineEdit(p);
    edMusteri->setObjectName(u"edMusteri"_s);
    edMinKm = new QSpinBox(p);
    edMinKm->setObjectName(u"edMinKm"_s);
    // The lower end 0 doubles as no minimum, since buildQuery adds the mileage condition only
    // above 0.
    edMinKm->setRange(0, 9999999);
    mmListe = new QPlainTextEdit(p);
    mmListe->setObjectName(u"mmListe"_s);
    mmListe->setMaximumHeight(70);
    mmListe->setMaximumWidth(170);
    rgListe = new QButtonGroup(this);
    auto *radios = new QVBoxLayout;
    const QStringList kinds{u"Şase"_s, u"Plaka"_s, u"Vergi No"_s};
    // The position in the list becomes the button id, and buildQuery switches on that id: 1
    // compares plates, 2 tax numbers, anything else chassis numbers. Reordering the captions means
    // changing that switch.
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i], p);
        r->setObjectName(u"rbListe"_s + QString::number(i));
        rgListe->addButton(r, i);
        radios->addWidget(r);
    }
    rgListe->button(0)->setChecked(true);
    auto *btnAracEkle = NamedButton(p, "btnAracEkle", u"Araç Ekle"_s);
    radios->addWidget(btnAracEkle);
    scLabelled(g, 0, 0, p, u"Servis Giriş Tarihi"_s, deGiris1, deGiris2);
    scLabelled(g, 0, 3, p, u"Atölye"_s, cbAtolye);
    scLabelled(g, 0, 5, p, u"Bayi Org."_s, bayi->org);
    scLabelled(g, 0, 7, p, u"Bayi"_s, bayi->dealer);
    scLabelled(g, 1, 0, p, u"Araç Org."_s, cbAracOrg);
    scLabelled(g, 1, 3, p, u"Model"_s, ccModel);
    g->addWidget(lblKampanya, 1, 5);
    g->addWidget(ccKampanya, 1, 6);
    scLabelled(g, 1, 7, p, u"Filo Müşteri"_s, lcMusteri);
    scLabelled(g, 2, 0, p, u"Müşteri Adı"_s, edMusteri);
    scLabelled(g, 2, 3, p, u"Minimum KM"_s, edMinKm);
    g->addWidget(chkKpi, 2, 5);
    g->addWidget(chkKB, 2, 6);
    g->addWidget(chkGarantide, 2, 7);
    g->addWidget(chkGrupAc, 2, 8);
    g->addWidget(mmListe, 0, 9, 3, 1);
    g->addLayout(radios, 0, 10, 3, 1);
    // Stays hidden until btnListClick finds more rows than the list may show.
    lblKesildi = new QLabel(this);
    lblKesildi->setObjectName(u"lblKesildi"_s);
    lblKesildi->setStyleSheet(u"color: #b00020; font-weight: bold"_s);
    lblKesildi->hide();
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, lblKesildi);
    // As in the other form, the organisation is set and the boxes are filled before the signal is
    // connected, so building the form fills them once.
    ApplyUserOrgType(cbAracOrg);
    refillForVehicleOrg();
    connect(cbAracOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { refillForVehicleOrg(); }));
    connect(btnAracEkle, &QPushButton::clicked, this, Guarded([this] { btnAracEkleClick(); }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
    // The saved layout needs the columns: they are described from the statement.
    Query1->setSql(QString(kScServiceCustomersSql).replace(u"{view}"_s, u"VW_SON_ISEMRI"_s)
                       .replace(u"{freq}"_s, QString()).replace(u"{where}"_s, QString())
                       .replace(u"{limit}"_s, u"0"_s));
    // The limit of 0 makes the statement yield its columns but no rows, and the empty slots leave
    // it without filters. Each brace slot has to be replaced here, as one left in place would not
    // be valid SQL.
    Query1->describeFields();
    captionFields();
    // Comes last because the columns and their captions must exist by then.
    FormCreate();
}

void TFormSrvMusList::refillForVehicleOrg()
{
    const int org = OrganisationValue(cbAracOrg);
    scFillModels(ccModel, org);
    // The campaign list is a check box list here, so scFillCombo does not fit; the ticks are
    // carried over the refill by hand in the same way.
    const QVariantList ticked = ccKampanya->checkedValues();
    ccKampanya->clearItems();
    Dataset d;
    d.setSql(kScCampaignSql);
    d.setParam(u"ORG"_s, org);
    d.open();
    // The short caption is the number alone, cast to qint64 so that a long campaign number is not
    // printed with an exponent.
    for (int r = 0; r < d.recordCount(); ++r)
        ccKampanya->addCheckItem(d.rowValue(r, 0), d.rowValue(r, 1).toString(),
                                 QString::number(qint64(d.rowValue(r, 0).toDouble())));
    ccKampanya->setCheckedValues(ticked);
    scFillCombo(lcMusteri, kScFleetSql, {org});
}

// Only stores the number. showEvent later locks the campaign box and starts the list, and
// buildQuery turns the number into a condition.
void TFormSrvMusList::presetCampaign(double campaignNo)
{
    if (campaignNo > 0) xKampNo = campaignNo;
}

// Searches the list of the current organisation first, then that of all organisations. A customer
// found in neither is not added, so the fleet filter stays unset; the box remains enabled in every
// case.
void TFormSrvMusList::presetFleetCustomer(int customerId)
{
    if (customerId <= 0) return;
    int i = lcMusteri->findData(customerId);
    if (i < 0) {
        scFillCombo(lcMusteri, kScFleetSql, {-1});
        i = lcMusteri->findData(customerId);
    }
    if (i >= 0) lcMusteri->setCurrentIndex(i);
}

void TFormSrvMusList::showEvent(QShowEvent *e)
{
    TFormRaporStandart::showEvent(e);
    // The enabled state of the campaign box doubles as the mark that this has already run: the
    // first show disables it, so later show events do not list again.
    if (xKampNo > 0 && ccKampanya->isEnabled()) {
        ccKampanya->setCheckedValues({});
        ccKampanya->setEnabled(false);
        lblKampanya->setEnabled(false);
        // Deferred to the event loop as in the other form. The date check in btnListClick still
        // applies, so a preset campaign without an entry date brings up the message instead of a
        // list.
        QTimer::singleShot(0, this, Guarded([this] { btnListClick(); }));
    }
}

ReportQuery TFormSrvMusList::buildQuery() const
{
    ReportQuery q(kScServiceCustomersSql);
    // The bound keeps the index inside the three views; a value that is not a number converts to 0
    // and picks VW_SON_ISEMRI. A view name cannot be a bound parameter, so it is written into the
    // statement as text, taken from the fixed list.
    const int workshop = qBound(0, BoxValue(cbAtolye).toInt(), 2);
    q.setText(u"view"_s, QString::fromLatin1(kScWorkshopViews[workshop]));
    // One row above the maximum is requested, so btnListClick can tell a list of exactly kMaxRows
    // from a longer one.
    q.setText(u"limit"_s, QString::number(kMaxRows + 1));
    const QDateTime d1 = scDateOf(deGiris1), d2 = scDateOf(deGiris2);
    // These bounds shape SERVIS_FREKANS, which counts distinct days: entries on 5 March at 09:00
    // and 15:00 and on 12 March give 2. The subquery is inner joined, so a vehicle without a visit
    // in the period drops out.
    q.addDateFrom(u"freq"_s, u"V.ARAC_GIRIS_TRH"_s, d1);
    q.addDateTo(u"freq"_s, u"V.ARAC_GIRIS_TRH"_s, d2);

    const QString w = u"where"_s;
    const int dealerOrg = bayi->organisation();
    if (dealerOrg > 0) q.add(w, u"(COALESCE(SR.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    // Conditions without a value go through addText and bring their own leading AND, while those
    // given to add leave it out.
    if (chkKpi->isChecked()) q.addText(w, u" AND SR.KILIT_3"_s);
    if (chkKB->isChecked()) q.addText(w, u" AND SR.BEYZ_KAP > 0"_s);
    q.addEquals(w, u"IE.SERVIS_KOD"_s, bayi->dealerCode());
    q.addOrgEquals(w, u"M.ORG_TIP"_s, OrganisationValue(cbAracOrg));
    q.addIn(w, u"M.MODEL"_s, ccModel->checkedValues());
    // First name and surname are searched as one text, so a full name can be found across the two
    // columns. COALESCE keeps the text when one of them is null.
    q.addContainsAny(w,
                     {u"CR.FIRMA_ADI"_s, u"CR.FIRMA_ADI2"_s,
                      u"COALESCE(CR.YETKILI_ADI, '') || ' ' || COALESCE(CR.YETKILI_SOYAD, '')"_s},
                     edMusteri->text(), true);
    // The preset campaign selects by its MKAMPIEAY rows with ONAY = 1, whether or not the vehicle
    // has come in for it. The ticked campaigns below look for work orders that carry the campaign
    // number instead.
    if (xKampNo > 0)
        q.add(w, u"EXISTS (SELECT 1 FROM MKAMPIEAY Y WHERE Y.SNO = %1 AND Y.ONAY = 1 AND Y.SASE_NO = IE.SASI_NO)"_s,
              {xKampNo});
    // A disabled box means that a preset campaign is in force; the ticks are then ignored and the
    // memo lines apply.
    const QVariantList campaigns = ccKampanya->isEnabled() ? ccKampanya->checkedValues() : QVariantList();
    if (!campaigns.isEmpty()) {
        QStringList marks;
        QVariantList values;
        // Builds one placeholder per campaign: three ticks give "%1, %2, %3" with three values in
        // the same order.
        for (const QVariant &c : campaigns) {
            values << c.toDouble();
            marks << u"%"_s + QString::number(values.size());
        }
        q.add(w,
              u"EXISTS (SELECT 1 FROM ISEMRI K WHERE K.SASI_NO = IE.SASI_NO AND K.KAMPIE_NO IN ("_s +
                  marks.join(u", "_s) + u"))"_s,
              values);
    } else {
        // Memo lines count only while no campaign is ticked.
        switch (rgListe->checkedId()) {
        case 1: q.addIn(w, u"replace(IE.PLAKA_NO, ' ', '')"_s, scMemoLines(mmListe, true)); break;
        case 2: q.addIn(w, u"replace(CR.VN, ' ', '')"_s, scMemoLines(mmListe, true)); break;
        default: q.addIn(w, u"IE.SASI_NO"_s, scMemoLines(mmListe, false)); break;
        }
    }
    // Either the warranty end plus the extra days or the extended warranty end must lie in the
    // future, and in both cases the mileage must be below GARANTI_KM. An end of 01.05.2024 with 30
    // extra days runs to 31.05.2024. A null mileage or limit fails the test and drops the vehicle.
    if (chkGarantide->isChecked())
        q.addText(w, u" AND ((A.GARANTI_BIT + COALESCE(A.EK_GARANTIGUN, 0) * INTERVAL '1 day' > clock_timestamp()"
                     " OR (A.UZ_GRN_BIT > TIMESTAMP '1900-04-10' AND A.UZ_GRN_BIT > clock_timestamp()))"
                     " AND IE.KM < A.GARANTI_KM)"_s);
    const QVariant fleet = scChosen(lcMusteri);
    // A fleet row without a VNO matches on the chassis alone; one with a VNO also requires the
    // customer of the work order to have the same VN.
    if (fleet.isValid())
        q.add(w,
              u"EXISTS (SELECT 1 FROM MUSTERIPARK P WHERE P.MUS_ID = %1 AND P.SASE_NO = IE.SASI_NO"
              " AND (COALESCE(P.VNO, '') = '' OR P.VNO = CR.VN))"_s,
              {fleet.toInt()});
    // The same period is applied to the latest work order itself. A vehicle that came in March and
    // again in May is therefore not listed for March, although its March visit would be counted.
    q.addDateFrom(w, u"IE.ARAC_GIRIS_TRH"_s, d1);
    q.addDateTo(w, u"IE.ARAC_GIRIS_TRH"_s, d2);
    if (edMinKm->value() > 0) q.add(w, u"IE.KM >= %1"_s, {double(edMinKm->value())});
    return q;
}

void TFormSrvMusList::btnListClick()
{
    // One of the two dates is enough; the search is refused only when both are empty, and the
    // previous list then stays as it is.
    if (!scDateOf(deGiris1).isValid() && !scDateOf(deGiris2).isValid()) {
        ShowInfo(u"Lütfen Servis giriş tarih aralığını belirtiniz!"_s);
        return;
    }
    RunReportList(this, buildQuery());
    // One row more than the limit says that the list was cut; that row is not shown.
    // Every row is another chassis, so the extra row is left out by its chassis.
    const bool cut = Query1->recordCount() > kMaxRows;
    if (cut) {
        // The extra chassis is read before the filter is set, while the last row can still be
        // reached by its index. The filter captures it by value, because it goes on being used
        // after this method has returned.
        const QVariant extra = Query1->rowValue(Query1->recordCount() - 1, u"SASI_NO"_s);
        Query1->setFilter([extra](const Dataset &d) { return d.value(u"SASI_NO"_s) != extra; });
    }
    // Text and visibility are set on both outcomes, so the warning of an earlier cut list
    // disappears when a narrower search fits.
    lblKesildi->setText(cut ? ServiceCustomersCutText() : QString());
    lblKesildi->setVisible(cut);
    captionFields();
}

// Called from the constructor on the described but empty query, and again after each run. It
// captions the fields first and then passes them to the grid, so the order of the two steps
// matters.
void TFormSrvMusList::captionFields()
{
    scCaptions(Query1, {{"SERVIS_KOD", "Servis Kod", nullptr},
                      {"SER_ADI2", "Servis Adı", nullptr},
                      {"SASI_NO", "Şase No", nullptr},
                      {"PLAKA_NO", "Plaka", nullptr},
                      {"IS_EMRI_NO", "İş Emri No", nullptr},
                      {"ARAC_GIRIS_TRH", "Son Giriş Tarihi", "dd.MM.yyyy"},
                      {"TESLIM_TRH", "Teslim Tarihi", "dd.MM.yyyy"},
                      {"KM", "Km", ",0"},
                      {"IE_TIP", "İ.E.Tip", nullptr},
                      {"ATOLYE", "Atölye", nullptr},
                      {"ARAC_TIP", "Model Kod", nullptr},
                      {"ARAC_MODEL", "Model Yıl", nullptr},
                      {"ANA_MODEL", "Ana Model", nullptr},
                      {"ARC_MODEL_ADI", "Model Adı", nullptr},
                      {"CARI_KOD", "Cari Kod", nullptr},
                      {"FIRMA_ADI", "Firma Adı", nullptr},
                      {"FIRMA_ADI2", "Firma Adı 2", nullptr},
                      {"YETKILI_ADI", "Yetkili Adı", nullptr},
                      {"YETKILI_SOYAD", "Yetkili Soyadı", nullptr},
                      {"CINSIYET", "Cinsiyet", nullptr},
                      {"ADRES_1", "Adres 1", nullptr},
                      {"ADRES_2", "Adres 2", nullptr},
                      {"SEMT", "Semt", nullptr},
                      {"ILI", "İl", nullptr},
                      {"TEL1", "Tel 1", nullptr},
                      {"TEL2", "Tel 2", nullptr},
                      {"TEL3", "Tel 3", nullptr},
                      {"TEL4", "Tel 4", nullptr},
                      {"FAKS", "Faks", nullptr},
                      {"EMAIL", "E-Posta", nullptr},
                      {"VD", "Vergi Dairesi", nullptr},
                      {"VN", "Vergi No", nullptr},
                      {"TESLIM_EDEN", "Teslim Eden", nullptr},
                      {"MUSTALIM_1", "Müşteri Talebi 1", nullptr},
                      {"MUSTALIM_2", "Müşteri Talebi 2", nullptr},
                      {"MUSTALIM_3", "Müşteri Talebi 3", nullptr},
                      {"GARANTI_BAS", "Garanti Baş.", "dd.MM.yyyy"},
                      {"GARANTI_BIT", "Garanti Bit.", "dd.MM.yyyy"},
                      {"EK_GARANTIGUN", "Ek Garanti Gün", ",0"},
                      {"GARANTI_BIT_REEL", "Garanti Bitiş (Reel)", "dd.MM.yyyy"},
                      {"GARANTI_KM", "Garanti Km", ",0"},
                      {"UZ_GRN_BAS", "Uzatılmış Garanti Baş.", "dd.MM.yyyy"},
                      {"UZ_GRN_BIT", "Uzatılmış Garanti Bit.", "dd.MM.yyyy"},
                      {"SERVIS_FREKANS", "Toplam Giriş Frekansı", ",0"},
                      {"MAX_SERVIS", "En Çok Gittiği Servis Kod", nullptr},
                      {"MAX_SERVIS_ADI", "En Çok Gittiği Servis", nullptr},
                      {"MAX_GIRIS", "En Çok Gittiği Servis Giriş", ",0"}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    cxGrid1DBTableView1->setFooterSummary(u"SASI_NO"_s, SummaryKind::Count, u",0"_s);
}

void TFormSrvMusList::btnAracEkleClick()
{
    // The vehicle picker is a replaceable callback; when none is set the button does nothing.
    if (!Neighbours().pickVehicle) return;
    const QString chassis = Neighbours().pickVehicle(1, 1, 0).trimmed();
    // An empty result adds no line and leaves the memo untouched.
    if (chassis.isEmpty()) return;
    QString text = mmListe->toPlainText();
    // Adds a line break only where one is needed, so the chassis gets a line of its own even when
    // the user left the last line open.
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    mmListe->setPlainText(text + chassis);
}

// --- entry routines ---------------------------------------------------------------------------

void ShowVehiclesNotInService(const QDateTime &from, const QDateTime &to, double campaignNo)
{
    // The form lives on the stack for the length of the dialog. The presets must come before
    // execDialog, because the show event reads the flag that presetCampaign sets.
    TFormServiseGelmeyen f;
    f.presetCampaign(campaignNo);
    scSetDate(f.deGelmedi1, from);
    scSetDate(f.deGelmedi2, to);
    Ui().execDialog(&f);
}

void ShowServiceCustomers(int fleetCustomerId, const QDateTime &entryFrom, const QDateTime &entryTo, double campaignNo)
{
    // Declared outside the inner block so that the form outlives the busy cursor: the cursor
    // covers the building and presetting, which run several queries, and is gone before the dialog
    // opens.
    std::unique_ptr<TFormSrvMusList> f;
    {
        BusyCursor busy;
        f = std::make_unique<TFormSrvMusList>();
        f->presetCampaign(campaignNo);
        scSetDate(f->deGiris1, entryFrom);
        scSetDate(f->deGiris2, entryTo);
        // Runs after the constructor has filled the fleet box, since it looks for the customer
        // among those items first.
        f->presetFleetCustomer(fleetCustomerId);
    }
    Ui().execDialog(f.get());
    // The query is closed while the form still exists; the form itself is destroyed when the
    // pointer goes out of scope.
    f->Query1->close();
}
