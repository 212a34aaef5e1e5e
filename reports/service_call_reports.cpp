/*
 * Lists the dealers' service telephone reports on one form, beside a count per survey answer, an
 * average score per dealer and survey and, on request, the answers of the current report.
 * addFilter() turns the criteria boxes into conditions, and the three list statements all go
 * through it, so their tabs cover the same reports. btnListClick() runs the summary, the scores
 * and then the report list, and stops when one is cancelled. The detail dataset has Query1 as its
 * master and is released before a new run or the closing. printDocument() builds the printout from
 * the loaded rows and reads just the answers afresh.
 */
#include "reports/service_call_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/service_visits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every statement reads the reports as R with their model M and dealer SR, so that one
// filter fits all of them.
const QString kStRaporFrom = uR"(SRTELRAP R
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = R.MODEL_KOD
  LEFT JOIN SERVISLR SR ON SR.SER_KOD = R.BAYI_KOD)"_s;

// The condition 1 = 1 lets what fills {where} start with AND, and leaves a valid statement when no
// criterion is set. R.* also brings BAYI_KOD and RAP_NO, which the detail and the printout need to
// find a report's answers.
const QString kStReportsSql = u"SELECT R.*, M.MARKA, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI, SR.SER_ADI2\n  FROM "_s +
                              kStRaporFrom + u"\n WHERE 1 = 1 {where}\n ORDER BY R.ISEMRI_NO, R.BAYI_KOD, R.RAP_NO"_s;

// Per survey, question and answer the answers given in the filtered reports, beside the
// number of filtered reports of the survey (the same filter on both levels).
const QString kStSummarySql =
    u"SELECT R.ANKET_ID, MAX(A.ANK_ACIKLAMA) AS ANK_ACIKLAMA, C.SORU_ID, MAX(SO.SORU_TXT) AS SORU_TXT, C.CEVAP_ID, "
    "MAX(CV.CEV_TXT) AS CEV_TXT, MIN(CS.SEC_ID) AS SEC_ID, CAST(COUNT(*) AS integer) AS CADET, "
    "MAX(N.ANKETADET) AS ANKETADET\n  FROM SRTELCEVAP C\n  JOIN "_s +
    kStRaporFrom + uR"( ON R.BAYI_KOD = C.BAYI_KOD AND R.RAP_NO = C.RAP_NO
  JOIN (SELECT R.ANKET_ID, CAST(COUNT(*) AS integer) AS ANKETADET FROM )"_s +
    kStRaporFrom + uR"( WHERE 1 = 1 {survey} GROUP BY R.ANKET_ID) N ON N.ANKET_ID = R.ANKET_ID
  LEFT JOIN ANKET A ON A.ANK_ID = R.ANKET_ID
  LEFT JOIN SORULAR SO ON SO.SORU_ID = C.SORU_ID
  LEFT JOIN CEVAPLAR CV ON CV.CEV_ID = C.CEVAP_ID
  LEFT JOIN CEVAPSEC CS ON CS.SORU_ID = C.SORU_ID AND CS.CEV_ID = C.CEVAP_ID
 WHERE 1 = 1 {where}
 GROUP BY R.ANKET_ID, C.SORU_ID, C.CEVAP_ID
 ORDER BY R.ANKET_ID, C.SORU_ID, MIN(CS.SEC_ID), C.CEVAP_ID)"_s;

// A report's score is the sum of its answers' scores; per dealer and survey the reports and
// their average score.
const QString kStScoreSql =
    u"SELECT P.BAYI_KOD, MAX(S2.SER_ADI2) AS SER_ADI2, P.ANKET_ID, MAX(A.ANK_ACIKLAMA) AS ANK_ACIKLAMA, "
    "CAST(COUNT(*) AS integer) AS ANKETADET, AVG(P.PUAN) AS PUAN_ORT\n"
    "  FROM (SELECT R.BAYI_KOD, R.RAP_NO, R.ANKET_ID, CAST(COALESCE(SUM(CS.PUAN), 0) AS double precision) AS PUAN\n"
    "          FROM "_s +
    kStRaporFrom + uR"(
          LEFT JOIN SRTELCEVAP C ON C.BAYI_KOD = R.BAYI_KOD AND C.RAP_NO = R.RAP_NO
          LEFT JOIN CEVAPSEC CS ON CS.SORU_ID = C.SORU_ID AND CS.CEV_ID = C.CEVAP_ID
         WHERE 1 = 1 {where}
         GROUP BY R.BAYI_KOD, R.RAP_NO, R.ANKET_ID) P
  LEFT JOIN ANKET A ON A.ANK_ID = P.ANKET_ID
  LEFT JOIN SERVISLR S2 ON S2.SER_KOD = P.BAYI_KOD
 GROUP BY P.BAYI_KOD, P.ANKET_ID
 ORDER BY P.BAYI_KOD, P.ANKET_ID)"_s;

// The answers of one report with their scores.
const QString kStDetailSql = uR"(SELECT C.SORU_ID, MAX(SO.SORU_TXT) AS SORU_TXT, C.CEVAP_ID, MAX(CV.CEV_TXT) AS CEV_TXT,
       CAST(COUNT(*) AS integer) AS ADET, SUM(CS.PUAN) AS PUAN
  FROM SRTELCEVAP C
  LEFT JOIN SORULAR SO ON SO.SORU_ID = C.SORU_ID
  LEFT JOIN CEVAPLAR CV ON CV.CEV_ID = C.CEVAP_ID
  LEFT JOIN CEVAPSEC CS ON CS.SORU_ID = C.SORU_ID AND CS.CEV_ID = C.CEVAP_ID
 WHERE C.BAYI_KOD = :BAYI_KOD AND C.RAP_NO = :RAP_NO
 GROUP BY C.SORU_ID, C.CEVAP_ID
 ORDER BY C.SORU_ID, C.CEVAP_ID)"_s;

// A box at or below kNoDate counts as empty: this gives a null QDateTime for it, and stText an
// empty string.
QDateTime stDay(const QDateEdit *d) { return d->date() > kNoDate ? QDateTime(d->date(), QTime(0, 0)) : QDateTime(); }
QString stText(const QDateEdit *d) { return d->date() > kNoDate ? d->date().toString(u"dd.MM.yyyy"_s) : QString(); }

// The statement must give the key in column 0 and the text in column 1. Entry 0 is a blank one
// without a key and becomes the current entry, which means "no choice". Signals are blocked during
// the refill, so a box that depends on this one has to be refilled by the caller.
void stFill(QComboBox *cb, const QString &sql, const QVariantMap &params)
{
    const QSignalBlocker block(cb);
    cb->clear();
    cb->addItem(QString());
    Dataset d;
    d.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) d.setParam(it.key(), it.value());
    d.open();
    for (int r = 0; r < d.recordCount(); ++r) cb->addItem(d.rowValue(r, 1).toString(), d.rowValue(r, 0));
}

// Gives an invalid QVariant for the blank entry and for an empty box, so callers test isValid()
// instead of comparing with a key that could exist.
QVariant stChosen(const QComboBox *cb) { return cb->currentIndex() > 0 ? cb->currentData() : QVariant(); }

// The grid belongs to the parent widget but its model to the owner, so the two can die at
// different times; the form's destructor settles the order.
GridView *stGrid(QWidget *parent, const char *name, Dataset *d, QObject *owner)
{
    auto *m = new DatasetModel(d, owner);
    m->setShowHiddenFields(true);
    auto *g = new GridView(parent, QString::fromLatin1(name));
    g->setModel(m);
    g->setFooterVisible(true);
    return g;
}

// One table serves all the datasets of the form, so a dataset is also asked for names it does not
// hold. The third entry is the display format, null where the field has none. It must run again
// after a dataset was opened with a new statement and before ApplyFieldCaptions() hands the texts
// to the grid.
void stCaptions(Dataset *d)
{
    static const char *const captions[][3] = {
        {"BAYI_KOD", "Bayi Kod", nullptr},      {"SER_ADI2", "Bayi Adı", nullptr},
        {"RAP_NO", "Rapor No", "0"},           {"CARI_KOD", "Cari Kod", nullptr},
        {"CARI_AD", "Müşteri Adı", nullptr},   {"TELEFON", "Telefon", nullptr},
        {"SASE_NO", "Şase No", nullptr},       {"PLAKA_NO", "Plaka No", nullptr},
        {"MODEL_KOD", "Model Kod", nullptr},   {"MODEL_YIL", "Model Yıl", "0"},
        {"ISEMRI_NO", "İşemri No", nullptr},   {"GELIS_TRH", "Geliş Trh", "dd.MM.yyyy"},
        {"ARAMA_TRH", "Arama Trh", "dd.MM.yyyy"}, {"PER_KOD", "Personel", nullptr},
        {"SER_1", "Soru 1", nullptr},          {"SER_2", "Soru 2", nullptr},
        {"SER_3", "Soru 3", nullptr},          {"SER_4", "Soru 4", nullptr},
        {"SER_5", "Soru 5", nullptr},          {"SER_6", "Soru 6", nullptr},
        {"GNL_1", "Soru 7", nullptr},          {"GNL_2", "Soru 8", nullptr},
        {"ACIKLAMA", "Açıklama", nullptr},     {"ANKET_ID", "Anket", "0"},
        {"MARKA", "Marka", nullptr},           {"ANA_MODEL", "Ana Model", nullptr},
        {"ARC_MODEL_ADI", "Model Adı", nullptr}, {"ANK_ACIKLAMA", "Anket", nullptr},
        {"SORU_ID", "Soru No", "0"},           {"SORU_TXT", "Soru", nullptr},
        {"CEVAP_ID", "Cevap No", "0"},         {"CEV_TXT", "Cevap", nullptr},
        {"SEC_ID", "Sıra", "0"},               {"CADET", "Cevap Adet", ",0"},
        {"ANKETADET", "Anket Adet ", ",0"},    {"PUAN_ORT", "Puan Ortalama", ",0.00"},
        {"ADET", "Adet", ",0"},                {"PUAN", "Puan", ",0"},
        {"MER_PM_ID", "PM No", "0"},
    };
    for (const auto &c : captions) SetFieldCaption(d, c[0], c[1], c[2]);
}

}   // namespace

TFromSerTelRapSorPalix::TFromSerTelRapSorPalix(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FromSerTelRapSorPalix"_s);
    setWindowTitle(u"Telefon Raporu"_s);
    resize(1250, 700);
    StandardReportButtons(this, u"SERVİS TELEFON RAPORLARI"_s);
    btnExport->setText(u"Excel"_s);
    btnClose->setText(u"&Vazgeç"_s);
    QWidget *p = pnlCriteria;
    auto *g = new QGridLayout;
    criteriaLayout()->addLayout(g);
    bayi = new OrgDealerBoxes(p, "cbBayiOrg", "lcBayi");
    cbAracOrg = OrganisationCombo(p, "cbAracOrg");
    deGelis1 = OptionalDateBox(p, "deGelis1");
    deGelis2 = OptionalDateBox(p, "deGelis2");
    deArama1 = OptionalDateBox(p, "deArama1");
    deArama2 = OptionalDateBox(p, "deArama2");
    const auto box = [p](const char *name, int width) {
        auto *cb = new QComboBox(p);
        cb->setObjectName(QString::fromLatin1(name));
        cb->setMinimumWidth(width);
        return cb;
    };
    lcAnket = box("lcAnket", 200);
    lcSoru = box("lcSoru", 220);
    lcCevap = box("lcCevap", 160);
    cbAracCinsi = box("cbAracCinsi", 110);
    // addFilter() goes by the position of these entries, not by their text, so a new or moved
    // entry needs its change there too.
    cbAracCinsi->addItems({u"Tümü"_s, u"Binek"_s, u"Ticari"_s, u"Otobüs"_s, u"Yabancı Hariç"_s});
    chkDetay = new QCheckBox(u"Anket Detayı Göster"_s, p);
    chkDetay->setObjectName(u"chkDetay"_s);
    // A pair takes two columns, the label and its box, and a date range a third one. That is why
    // the range starting at column 0 pushes the next label to column 3, while single boxes follow
    // at column 2.
    const auto add = [&](int row, int col, const QString &caption, QWidget *w, QWidget *w2 = nullptr) {
        g->addWidget(new QLabel(caption, p), row, col);
        g->addWidget(w, row, col + 1);
        if (w2) g->addWidget(w2, row, col + 2);
    };
    add(0, 0, u"Bayi Organizasyon"_s, bayi->org);
    add(0, 2, u"Bayi"_s, bayi->dealer);
    add(0, 4, u"Araç Org."_s, cbAracOrg);
    add(0, 6, u"Araç Cinsi"_s, cbAracCinsi);
    add(1, 0, u"Ser.e Geliş Tarihi"_s, deGelis1, deGelis2);
    add(1, 3, u"Arama Tarihi"_s, deArama1, deArama2);
    add(2, 0, u"Anket"_s, lcAnket);
    add(2, 2, u"Soru"_s, lcSoru);
    add(2, 4, u"Cevap"_s, lcCevap);
    g->addWidget(chkDetay, 2, 6);
    ApplyUserOrgType(cbAracOrg);

    // The surveys of the service telephone calls, the first chosen.
    stFill(lcAnket, u"SELECT ANK_ID, ANK_ACIKLAMA FROM ANKET WHERE ANK_TIP = 2 ORDER BY ANK_ID"_s, {});
    // Entry 0 is the blank one, so the first survey is at 1; with no survey in the table the blank
    // stays chosen.
    if (lcAnket->count() > 1) lcAnket->setCurrentIndex(1);
    // Called by hand because the signals are connected only below; without it the question box
    // would stay empty until the survey is changed.
    refillQuestions();
    connect(lcAnket, &QComboBox::currentIndexChanged, this, Guarded([this] { refillQuestions(); }));
    connect(lcSoru, &QComboBox::currentIndexChanged, this, Guarded([this] { refillAnswers(); }));

    QueryOzet = new Dataset(&DM1().ReportConnection(), this);
    QueryPuan = new Dataset(&DM1().ReportConnection(), this);
    QueryDetay = new Dataset(this);
    for (Dataset *d : {QueryOzet, QueryPuan, QueryDetay}) d->setReadOnly(true);
    QueryDetay->setSql(kStDetailSql);
    // The cast is unchecked and needs the form's own layout to be a QVBoxLayout. The tab widget
    // must take the grid's place before addTab() moves the grid into it, since a grid with a new
    // parent is no longer in this layout and replaceWidget() would not find it.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    pcRapor = new QTabWidget(this);
    pcRapor->setObjectName(u"pcRapor"_s);
    outer->replaceWidget(cxGrid1DBTableView1, pcRapor);
    pcRapor->addTab(cxGrid1DBTableView1, u"Telefon Raporları"_s);
    cxGridOzet = stGrid(pcRapor, "cxGridOzet", QueryOzet, this);
    cxGridPuan = stGrid(pcRapor, "cxGridPuan", QueryPuan, this);
    cxGridDetay = stGrid(pcRapor, "cxGridDetay", QueryDetay, this);
    pcRapor->addTab(cxGridOzet, u"Özet Rapor"_s);
    pcRapor->addTab(cxGridPuan, u"Ortalama Puan"_s);
    pcRapor->addTab(cxGridDetay, u"Anket Detayı"_s);
    // The detail is the fourth tab, index 3, here and in setDetailShown(); a tab added before it
    // shifts both.
    pcRapor->setTabVisible(3, false);

    btnExcelOzet = NamedButton(this, "btnExcelOzet", u"Excel"_s);
    btnExcelPuan = NamedButton(this, "btnExcelPuan", u"Excel"_s);
    btnExcelOzet->setToolTip(u"Özet Rapor"_s);
    btnExcelPuan->setToolTip(u"Ortalama Puan"_s);
    auto *excelRow = new QHBoxLayout;
    excelRow->addStretch();
    excelRow->addWidget(new QLabel(u"Özet:"_s, this));
    excelRow->addWidget(btnExcelOzet);
    excelRow->addWidget(new QLabel(u"Ortalama Puan:"_s, this));
    excelRow->addWidget(btnExcelPuan);
    // Goes in before the last item of the layout, so what stood at the bottom of the form stays
    // there.
    outer->insertLayout(outer->count() - 1, excelRow);

    // Drops the connections this button already has to the form, so that one click does not also
    // run the earlier handler. The same is done for btnPreview below, which then previews this
    // form's own document.
    QObject::disconnect(btnExport, nullptr, this, nullptr);
    connect(btnExport, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, true); }));
    connect(btnExcelOzet, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGridOzet, true); }));
    connect(btnExcelPuan, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGridPuan, true); }));
    QObject::disconnect(btnPreview, nullptr, this, nullptr);
    connect(btnPreview, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(printDocument(), this); }));
    connect(chkDetay, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { setDetailShown(on); }); });
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// The grids go first, while the models and datasets they show still exist; those are children of
// the form and are destroyed only after this body.
TFromSerTelRapSorPalix::~TFromSerTelRapSorPalix()
{
    delete cxGridOzet;
    delete cxGridPuan;
    delete cxGridDetay;
}

// The detail lets go of its master before the datasets are closed, so that nothing happening to
// Query1 in the meantime can make it read again.
void TFromSerTelRapSorPalix::done(int r)
{
    QueryDetay->setMaster(nullptr);
    for (Dataset *d : {QueryOzet, QueryPuan, QueryDetay}) d->close();
    TFormRaporStandart::done(r);
}

// Without a survey the key -1 is passed, which is meant to match no row, so just the blank entry
// remains. The answers are refilled here directly: stFill() blocks the signal of lcSoru that would
// otherwise do it, and answers of the former question would stay on offer.
void TFromSerTelRapSorPalix::refillQuestions()
{
    stFill(lcSoru,
           u"SELECT S.SORU_ID, S.SORU_TXT FROM ANKETSORU A JOIN SORULAR S ON S.SORU_ID = A.SORU_ID "
           "WHERE A.ANK_ID = :ANK ORDER BY A.SORU_NO"_s,
           {{u"ANK"_s, stChosen(lcAnket).isValid() ? stChosen(lcAnket) : QVariant(-1)}});
    refillAnswers();
}

// The answers depend on the question alone. After a change of survey the question is blank, so
// this leaves the blank answer only and an old answer cannot slip into the filter.
void TFromSerTelRapSorPalix::refillAnswers()
{
    stFill(lcCevap,
           u"SELECT C.CEV_ID, V.CEV_TXT FROM CEVAPSEC C LEFT JOIN CEVAPLAR V ON V.CEV_ID = C.CEV_ID "
           "WHERE C.SORU_ID = :SORU ORDER BY C.SEC_ID"_s,
           {{u"SORU"_s, stChosen(lcSoru).isValid() ? stChosen(lcSoru) : QVariant(-1)}});
}

// Adds the criteria to the named slot of a statement that must use the aliases R, M and SR of
// kStRaporFrom. Each criterion also adds its text for the printout, so a second call on the same
// query describes it a second time.
void TFromSerTelRapSorPalix::addFilter(ReportQuery &q, const QString &slot) const
{
    const int dealerOrg = bayi->organisation();
    // The dealer's ORG_TIP is tested as a bit mask: a choice of 2 finds dealers with 2 and with 3.
    // A dealer without a value counts as 0 and matches no choice.
    if (dealerOrg > 0) {
        q.add(slot, u"(COALESCE(SR.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
        q.describe(u"Bayi Org.: "_s, bayi->org->currentText());
    }
    const int vehicleOrg = OrganisationValue(cbAracOrg);
    // Here 0 is a value to filter by and a negative one means no choice, unlike the dealer
    // organisation above. The comparison is for equality, not by bits.
    if (vehicleOrg >= 0) {
        q.add(slot, u"M.ORG_TIP = %1"_s, {vehicleOrg});
        q.describe(u"Araç Org.: "_s, cbAracOrg->currentText());
    }
    if (!bayi->dealerCode().isEmpty()) {
        q.addEquals(slot, u"R.BAYI_KOD"_s, bayi->dealerCode());
        q.describe(u"Bayi: "_s, bayi->dealerCode());
    }
    q.addDateFrom(slot, u"R.GELIS_TRH"_s, stDay(deGelis1));
    q.addDateTo(slot, u"R.GELIS_TRH"_s, stDay(deGelis2));
    q.describeRange(u"Ser.e Geliş Tarihi: "_s, stText(deGelis1), stText(deGelis2));
    q.addDateFrom(slot, u"R.ARAMA_TRH"_s, stDay(deArama1));
    q.addDateTo(slot, u"R.ARAMA_TRH"_s, stDay(deArama2));
    q.describeRange(u"Arama Tarihi: "_s, stText(deArama1), stText(deArama2));
    const QVariant survey = stChosen(lcAnket), question = stChosen(lcSoru), answer = stChosen(lcCevap);
    if (survey.isValid()) {
        q.add(slot, u"R.ANKET_ID = %1"_s, {survey.toInt()});
        q.describe(u"Anket: "_s, lcAnket->currentText());
    }
    // Selects whole reports that hold such an answer, so the summary and the scores still take in
    // the other answers of those reports. With both chosen, one and the same answer row must match
    // both.
    if (question.isValid() || answer.isValid()) {
        QString cond = u"EXISTS (SELECT 1 FROM SRTELCEVAP X WHERE X.BAYI_KOD = R.BAYI_KOD AND X.RAP_NO = R.RAP_NO"_s;
        QVariantList values;
        if (question.isValid()) {
            values << question.toInt();
            // The placeholder number is the value's place in the list: question and answer give %1
            // and %2, and an answer alone gives %1.
            cond += u" AND X.SORU_ID = %"_s + QString::number(values.size());
            q.describe(u"Soru: "_s, lcSoru->currentText());
        }
        if (answer.isValid()) {
            values << answer.toInt();
            cond += u" AND X.CEVAP_ID = %"_s + QString::number(values.size());
            q.describe(u"Cevap: "_s, lcCevap->currentText());
        }
        q.add(slot, cond + u')', values);
    }
    // Index 0 adds no condition, 1 to 3 compare with the code at that index, and 4 leaves out
    // 'ZZ'. A report whose model is not in MODEL has a null CINS and therefore appears only under
    // index 0.
    static const char *const kinds[] = {nullptr, "OM", "HT", "OB"};
    const int kind = cbAracCinsi->currentIndex();
    if (kind >= 1 && kind <= 3) q.add(slot, u"M.CINS = %1"_s, {QString::fromLatin1(kinds[kind])});
    else if (kind == 4) q.addText(slot, u" AND M.CINS <> 'ZZ'"_s);
    if (kind > 0) q.describe(u"Araç Cinsi: "_s, cbAracCinsi->currentText());
}

ReportQuery TFromSerTelRapSorPalix::reportsQuery() const
{
    ReportQuery q(kStReportsSql);
    addFilter(q, u"where"_s);
    return q;
}

// Both slots need the same filter: {where} decides which answers are counted and {survey} how many
// reports they are measured against. If 40 reports of a survey pass and 25 of them gave an answer
// once, its row has CADET 25 and ANKETADET 40. A filter on one slot only would distort the shares
// in the printout.
ReportQuery TFromSerTelRapSorPalix::summaryQuery() const
{
    ReportQuery q(kStSummarySql);
    addFilter(q, u"where"_s);
    addFilter(q, u"survey"_s);
    return q;
}

// The filter works inside the inner select, before the reports are averaged. A report without
// scored answers counts with 0: three reports with the sums 10, 6 and none give ANKETADET 3 and a
// PUAN_ORT of 5.33.
ReportQuery TFromSerTelRapSorPalix::scoreQuery() const
{
    ReportQuery q(kStScoreSql);
    addFilter(q, u"where"_s);
    return q;
}

// Empties the three side datasets first, then fills them again in a fixed order. An outcome other
// than a cancel, such as a result without rows, lets the run go on to the next statement.
void TFromSerTelRapSorPalix::btnListClick()
{
    BusyCursor busy;
    QueryDetay->setMaster(nullptr);
    for (Dataset *d : {QueryOzet, QueryPuan, QueryDetay}) d->close();
    // The summary, the average scores, then the call reports.
    const auto run = [this](Dataset *d, const ReportQuery &q) {
        q.applyTo(*d);
        ReportRunOptions o;
        o.parent = this;
        o.shownValues = q.boundValues();
        return RunReportQuery(*d, o) != RunOutcome::Cancelled;
    };
    if (!run(QueryOzet, summaryQuery()) || !run(QueryPuan, scoreQuery())) return;
    const ReportQuery reports = reportsQuery();
    // Taken from the query on which addFilter() ran once; the summary's query has been through it
    // twice.
    m_criteriaText = reports.description();
    if (RunReportList(this, reports) == RunOutcome::Cancelled) return;
    for (Dataset *d : {Query1, QueryOzet, QueryPuan}) stCaptions(d);
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    ApplyFieldCaptions(cxGridOzet, QueryOzet);
    ApplyFieldCaptions(cxGridPuan, QueryPuan);
    // Hiding the key columns affects the grid only; printDocument() still reads ANKET_ID and
    // SORU_ID from the dataset to find its groups.
    cxGridOzet->showOnly({u"ANK_ACIKLAMA"_s, u"SORU_TXT"_s, u"CEV_TXT"_s, u"CADET"_s, u"ANKETADET"_s});
    cxGridPuan->showOnly({u"BAYI_KOD"_s, u"SER_ADI2"_s, u"ANK_ACIKLAMA"_s, u"ANKETADET"_s, u"PUAN_ORT"_s});
    cxGrid1DBTableView1->setFooterSummary(u"ISEMRI_NO"_s, SummaryKind::Count, u",0"_s);
    // The detail was closed at the start of the run, so a ticked box has to open it again for the
    // new reports.
    if (chkDetay->isChecked()) openDetail();
}

// Without a list there is no report to follow, so ticking the box early opens nothing and
// btnListClick() makes up for it. The master is set before the open because :BAYI_KOD and :RAP_NO
// are not set here by hand; they carry the names of Query1's fields. Callers come with the dataset
// closed.
void TFromSerTelRapSorPalix::openDetail()
{
    if (!Query1->isActive()) return;
    QueryDetay->setMaster(Query1);
    QueryDetay->open();
    stCaptions(QueryDetay);
    ApplyFieldCaptions(cxGridDetay, QueryDetay);
    cxGridDetay->setFooterSummary(u"PUAN"_s, SummaryKind::Sum, u",0"_s);
}

// Switching off also releases the master, so that moving through the reports no longer reads
// answers that nobody sees.
void TFromSerTelRapSorPalix::setDetailShown(bool on)
{
    pcRapor->setTabVisible(3, on);
    if (on) {
        openDetail();
    } else {
        QueryDetay->setMaster(nullptr);
        QueryDetay->close();
    }
}

// Puts the reports first and the survey results after them, from Query1 and QueryOzet as they are
// loaded. With nothing listed it still gives a document, with the heading and a count of 0.
PrintDocument TFromSerTelRapSorPalix::printDocument() const
{
    PrintDocument doc;
    doc.page = listPageSetup();
    doc.page.orientation = QPageLayout::Portrait;
    doc.title = u"SERVİS TELEFON RAPORLARI"_s;
    doc.columns = {{u"İşemriNo"_s, 12}, {u"Arama Trh"_s, 11}, {u"Müşteri Adı"_s, 28}, {u"Plaka No"_s, 11},
                   {u"Şase No"_s, 18}, {u"Geliş Trh"_s, 11}, {u"Araç Model / Yıl"_s, 16}};
    // The survey results: answer, count and share.
    doc.columnSets << QVector<PrintColumn>{{u"Cevap"_s, 60}, {u"Adet"_s, 15, Qt::AlignRight}, {u"%"_s, 15, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0, m_criteriaText);
    const int reports = Query1->isActive() ? Query1->recordCount() : 0;
    doc.bands << PrintBand(PrintBand::Criteria, 0, u"Rapor Adet : "_s + QString::number(reports));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // Each report's answers when the detail is on, read for all reports at once.
    QHash<QString, QStringList> answers;
    // One statement reads the answers of all filtered reports, instead of one per report. They are
    // kept under "dealer/report number", as a report is identified by both: report 12 of dealer 34
    // has the key "34/12".
    if (chkDetay->isChecked() && reports > 0) {
        Dataset a(&DM1().ReportConnection());
        ReportQuery q(u"SELECT C.BAYI_KOD, C.RAP_NO, SO.SORU_TXT, CV.CEV_TXT FROM SRTELCEVAP C JOIN "_s + kStRaporFrom +
                      u" ON R.BAYI_KOD = C.BAYI_KOD AND R.RAP_NO = C.RAP_NO LEFT JOIN SORULAR SO ON SO.SORU_ID = C.SORU_ID "
                      "LEFT JOIN CEVAPLAR CV ON CV.CEV_ID = C.CEVAP_ID WHERE 1 = 1 {where} ORDER BY C.SORU_ID, C.CEVAP_ID"_s);
        addFilter(q, u"where"_s);
        q.applyTo(a);
        a.open();
        for (int r = 0; r < a.recordCount(); ++r)
            answers[a.rowValue(r, 0).toString() + u'/' + a.rowValue(r, 1).toString()]
                << a.rowValue(r, 2).toString() + u": "_s + a.rowValue(r, 3).toString();
    }
    const auto day = [](const QVariant &v) { return v.toDateTime().date().toString(u"dd.MM.yyyy"_s); };
    for (int r = 0; r < reports; ++r) {
        const QString model = Query1->rowValue(r, u"MODEL_KOD"_s).toString() + u" / "_s +
                              Query1->rowValue(r, u"MODEL_YIL"_s).toString();
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {Query1->rowValue(r, u"ISEMRI_NO"_s).toString(), day(Query1->rowValue(r, u"ARAMA_TRH"_s)),
                                Query1->rowValue(r, u"CARI_AD"_s).toString(), Query1->rowValue(r, u"PLAKA_NO"_s).toString(),
                                Query1->rowValue(r, u"SASE_NO"_s).toString(), day(Query1->rowValue(r, u"GELIS_TRH"_s)), model});
        const QString key = Query1->rowValue(r, u"BAYI_KOD"_s).toString() + u'/' + Query1->rowValue(r, u"RAP_NO"_s).toString();
        // A report without answers is not in the hash; value() then gives an empty list and no
        // line is printed.
        for (const QString &line : answers.value(key)) doc.bands << PrintBand(PrintBand::GroupHeader, 1, u"    "_s + line);
    }
    // Survey results: per survey its report count, per question its answers with their share.
    QVariant survey, question;
    // The groups are found by comparing each row with the one before, which relies on the
    // statement's order by survey and question. Both variables start invalid, so the first row
    // opens a survey and a question.
    for (int r = 0; QueryOzet->isActive() && r < QueryOzet->recordCount(); ++r) {
        const QVariant s = QueryOzet->rowValue(r, u"ANKET_ID"_s), qn = QueryOzet->rowValue(r, u"SORU_ID"_s);
        const double count = QueryOzet->rowValue(r, u"ANKETADET"_s).toDouble();
        if (s != survey) {
            doc.bands << PrintBand(PrintBand::GroupHeader, 0,
                                   QueryOzet->rowValue(r, u"ANK_ACIKLAMA"_s).toString() + u"   "_s +
                                       QString::number(qint64(count)) + u" Adet anket yapıldı"_s);
            survey = s;
            // Cleared so that the next survey prints a question heading even if it starts with the
            // very question the last one ended with.
            question = QVariant();
        }
        if (qn != question) {
            PrintBand b(PrintBand::GroupHeader, 1, u"Soru: "_s + QueryOzet->rowValue(r, u"SORU_TXT"_s).toString());
            // Column set 0 is the answer, count and share set added above; the question, its
            // column header and its rows all have to name it to line up with one another.
            b.columnSet = 0;
            doc.bands << b;
            PrintBand h(PrintBand::ColumnHeader);
            h.columnSet = 0;
            doc.bands << h;
            question = qn;
        }
        const double answersGiven = QueryOzet->rowValue(r, u"CADET"_s).toDouble();
        // The share is measured against the reports of the survey, not against the answers to the
        // question: 15 answers in 60 reports print as 25,00. Where reports hold several answers to
        // one question, its shares can add up to more than 100. A count of 0 leaves the cell empty
        // instead of dividing.
        PrintBand d(PrintBand::Detail, 0, {},
                    {QueryOzet->rowValue(r, u"CEV_TXT"_s).toString(), QString::number(qint64(answersGiven)),
                     count > 0 ? QLocale(QLocale::Turkish).toString(answersGiven / count * 100, 'f', 2) : QString()});
        d.columnSet = 0;
        doc.bands << d;
    }
    return doc;
}

void ShowServiceCallReports(TSorgu &criteria)
{
    static TSorgu kept = EmptySorgu();
    {
        TFromSerTelRapSorPalix f;
        Ui().execDialog(&f);
    }
    criteria = kept;
}
