/*
 * Builds the dealer dashboard, the dealer performance report and the KPI tabs of the service
 * analysis window. They follow one path: control values become statement parameters, the dataset
 * is opened, captions and visibility are set on its fields, and the charts, grid or pivot are then
 * fed from it. KpiStatement, BindKpiParams and CaptionKpiFields are shared by the dashboard and
 * three of the five tabs. A tab's number, held in `which`, decides its controls, statement and
 * layout, and the tabs take dealer, region and dealer organisation from the header of the window
 * they belong to.
 */
#include "reports/dealer_kpi.h"

#include "core/app/application.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/services/report_rights.h"
#include "core/ui/check_combo.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/report_framework.h"
#include "reports/reports_services.h"
#include "reports/service_field_reports.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// In calendar order, because the dashboard reads the month number from the position in its box.
// The texts are UTF-8 and have to go through QString::fromUtf8.
const char *const kMonths[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                               "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralik"};

// An invalid date becomes a null that still carries the date-time type, so the parameter is bound
// as a typed null.
QVariant nullable(const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime)); }
// Turns an empty text into a typed null. Statements that test for '' instead, such as the vehicle
// sales one, must be given the plain string.
QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
// Keeps "not set" apart from zero: an unset value gives a null integer, while a QVariant holding 0
// stays 0.
QVariant intOrNull(const QVariant &v) { return v.isValid() && !v.isNull() ? QVariant(v.toInt()) : QVariant(QMetaType(QMetaType::Int)); }

// {1, 2} gives "1,2", the form KpiStatement splits again at the commas. An empty list gives an
// empty text, which text() then turns into null.
QString joined(const QList<int> &l)
{
    QStringList s;
    for (int v : l) s << QString::number(v);
    return s.join(u',');
}

// A date box's date, or nothing when it is blank.
QDateTime dateOf(QDateEdit *e)
{
    // A missing box counts as blank too, and so does a date at or before kNoDate.
    if (!e || e->date() <= kNoDate) return {};
    // The result is the start of the day; a statement that should include the whole day has to
    // allow for that itself.
    return QDateTime(e->date(), QTime(0, 0));
}

// One row per dealer, year, month and model; the dashboard adds the models up again. A null BBS
// counts as 'K'. An empty :BAYI or a 0 in :YIL or :AY switches that condition off, so these must
// be bound as '' and 0: a null would make the test null and drop the rows. The quoted aliases
// "Arac Adet" and "Tutar" are looked up by name in the dashboard's list().
const QString kVehicleSalesSql = uR"(SELECT S.SER_ADI2, extract(year FROM B.FATARIH)::integer AS YIL,
       extract(month FROM B.FATARIH)::integer AS AY, M.MODEL,
       count(DISTINCT B.SASE_NO) AS "Arac Adet", sum(COALESCE(B.BRUTTUT, 0) - COALESCE(B.INR_YUZD, 0)) AS "Tutar"
  FROM BASATIS B
  JOIN MODEL M ON M.ARC_MODEL_KODU = B.MODEL_KOD
  JOIN SERVISLR S ON S.SER_KOD = B.BAYI
 WHERE COALESCE(B.BBS, 'K') IN ('K', 'F') AND B.TIP IN ('F', 'R') AND B.TERSKAYIT IS NULL
   AND (COALESCE(M.ORG_TIP, 0) & :ORG_TIP) > 0
   AND (:BAYI = '' OR B.BAYI = :BAYI)
   AND (:YIL = 0 OR extract(year FROM B.FATARIH) = :YIL)
   AND (:AY = 0 OR extract(month FROM B.FATARIH) = :AY)
 GROUP BY S.SER_ADI2, extract(year FROM B.FATARIH), extract(month FROM B.FATARIH), M.MODEL
 ORDER BY S.SER_ADI2, 2, 3, M.MODEL)"_s;

// Staff employed on the reference day (the last day of the chosen month, else today): started
// on or before it and not left by it; without a month, staff without a leaving date.
const QString kStaffSql = uR"(SELECT S.SER_KOD, S.SER_ADI2, count(*) AS TOPLAM,
       count(*) FILTER (WHERE P.GRUBU = 'A') AS SATIS, count(*) FILTER (WHERE P.GRUBU = 'S') AS SERVIS,
       count(*) FILTER (WHERE COALESCE(P.GRUBU, '') NOT IN ('A', 'S')) AS DIGER,
       count(*) FILTER (WHERE G.NUM2 = 1) AS DIREKT
  FROM ISCIUSTA P
  JOIN SERVISLR S ON S.SER_KOD = P.SERVIS_KOD
  LEFT JOIN LATERAL (SELECT L.NUM2 FROM PARAMLIST L WHERE L.KEY3 = '_GOREV' AND CAST(L.KEY1 AS varchar) = P.GOREV1
                      ORDER BY L.PRM_ID LIMIT 1) G ON true
 WHERE (:BAYI = '' OR P.SERVIS_KOD = :BAYI)
   AND CASE WHEN :YIL > 0 AND :AY > 0
            THEN P.IS_BAS_TRH < :TARIH + interval '1 day' AND (P.AYRILIS_TRH IS NULL OR P.AYRILIS_TRH > :TARIH)
            ELSE P.AYRILIS_TRH IS NULL END
   AND S.ORG_TIP = :ORG_TIP AND S.DURUM = '1'
 GROUP BY S.SER_KOD, S.SER_ADI2
 ORDER BY S.SER_ADI2)"_s;

// A category text per dealer, month and year for the dashboard's monthly charts.
void periodCategories(Dataset &d, ChartView *chart, const QStringList &values, const QStringList &names,
                      const QString &monthField = u"FAT_AY"_s, const QString &yearField = u"FAT_YIL"_s)
{
    // The values are held as values[series][category]; `values` names the field behind each series
    // and `names` its legend text, in the same order.
    ChartData data;
    data.seriesNames = names;
    // Gives each series its own list before the rows are read, so the loops below can index them
    // and an empty result still has its series.
    data.values.resize(values.size());
    for (int r = 0; r < d.recordCount(); ++r) {
        // Dealer, month and year make up the key, for example "X 3/2024" for dealer X in March
        // 2024.
        const QString cat = d.rowValue(r, u"SER_ADI2"_s).toString() + u" "_s + d.rowValue(r, monthField).toString() + u"/"_s +
                            d.rowValue(r, yearField).toString();
        // Rows with the same key share one category and are summed. Two sales rows of one dealer
        // and month, for two models with 3 and 4 vehicles, end as one bar of 7.
        int at = int(data.categories.indexOf(cat));
        if (at < 0) {
            data.categories << cat;
            // A new category adds a zero to each series, which keeps the series as long as the
            // category list and gives the += below a slot to add to.
            for (auto &s : data.values) s << 0;
            at = int(data.categories.size()) - 1;
        }
        for (int v = 0; v < values.size(); ++v) data.values[v][at] += d.rowValue(r, values[v]).toDouble();
    }
    chart->setData(data);
}

// The caption is shown and the value kept as item data, so readers must use currentData() and not
// the index.
QComboBox *valueCombo(QWidget *parent, const char *name, const QList<std::pair<QVariant, QString>> &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const auto &[v, t] : items) c->addItem(t, v);
    return c;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption, bool on = false)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    // Set before the caller connects any handler, so the starting state triggers none.
    c->setChecked(on);
    return c;
}

}   // namespace

// The function's arguments are positional, so their order here must stay that of SP_GET_BAYIKPI.
// The casts give a type to parameters that may be null. Lists travel as one text each: the class
// lists are split at commas, models and vehicle kinds at line feeds, chr(10), so a comma inside a
// name does no harm. A null text gives a null array.
QString KpiStatement()
{
    return uR"(SELECT * FROM SP_GET_BAYIKPI(CAST(:ORG_TIP AS integer), CAST(:YIL AS integer), CAST(:AY AS integer),
       CAST(:TRH1 AS timestamp), CAST(:TRH2 AS timestamp), CAST(:BAYI AS varchar), CAST(:TUMBAYI AS integer),
       CAST(:ATOLYE AS integer), CAST(:BAYI_TIP AS integer), CAST(:AYLIK AS integer), CAST(:MKAYNAK AS integer),
       CAST(:OZET AS integer), CAST(:KPI_AKTIF AS integer), CAST(:GRN_KAPSAM AS integer), CAST(:MODEL_VAR AS integer),
       CAST(:BOLGE AS varchar), CAST(:BOLGEKIRILIM AS integer),
       CAST(string_to_array(CAST(:FAT_SINIF AS text), ',') AS integer[]),
       CAST(string_to_array(CAST(:GIRIS_SINIF AS text), ',') AS integer[]),
       CAST(string_to_array(CAST(:MODELLER AS text), chr(10)) AS varchar[]),
       CAST(string_to_array(CAST(:CINSLER AS text), chr(10)) AS varchar[]),
       CAST(:MODEL_YIL1 AS varchar), CAST(:MODEL_YIL2 AS varchar), CAST(:GRN_BAS2 AS timestamp),
       CAST(:SAHA AS integer), CAST(:KIRILIM AS integer)))"_s;
}

// Sets every parameter KpiStatement names on each call, so nothing is left over from an earlier
// run. Optional values that are unset go in as null, while the plain switches are bound as the
// numbers they hold. A parameter added to the statement needs its line here.
void BindKpiParams(Dataset &d, const KpiParams &p)
{
    d.setParam(u"ORG_TIP"_s, intOrNull(p.orgTip));
    d.setParam(u"YIL"_s, intOrNull(p.yil));
    d.setParam(u"AY"_s, intOrNull(p.ay));
    d.setParam(u"TRH1"_s, nullable(p.trh1));
    d.setParam(u"TRH2"_s, nullable(p.trh2));
    d.setParam(u"BAYI"_s, text(p.bayi));
    d.setParam(u"TUMBAYI"_s, p.tumBayi);
    d.setParam(u"ATOLYE"_s, intOrNull(p.atolye));
    d.setParam(u"BAYI_TIP"_s, intOrNull(p.bayiTip));
    d.setParam(u"AYLIK"_s, p.aylik);
    d.setParam(u"MKAYNAK"_s, p.mKaynak);
    d.setParam(u"OZET"_s, p.ozet);
    d.setParam(u"KPI_AKTIF"_s, p.kpiAktif);
    d.setParam(u"GRN_KAPSAM"_s, p.grnKapsam);
    d.setParam(u"MODEL_VAR"_s, p.modelVar);
    d.setParam(u"BOLGE"_s, text(p.bolge));
    d.setParam(u"BOLGEKIRILIM"_s, p.bolgeKirilim);
    // An empty class list ends as null and not as an empty array: joined() gives an empty text and
    // text() makes it null.
    d.setParam(u"FAT_SINIF"_s, text(joined(p.fatSinif)));
    d.setParam(u"GIRIS_SINIF"_s, text(joined(p.girisSinif)));
    // The line feed is the separator that KpiStatement splits at with chr(10); the two must change
    // together.
    d.setParam(u"MODELLER"_s, text(p.modeller.join(u'\n')));
    d.setParam(u"CINSLER"_s, text(p.cinsler.join(u'\n')));
    d.setParam(u"MODEL_YIL1"_s, text(p.modelYil1));
    d.setParam(u"MODEL_YIL2"_s, text(p.modelYil2));
    d.setParam(u"GRN_BAS2"_s, nullable(p.grnBas2));
    d.setParam(u"SAHA"_s, p.saha);
    d.setParam(u"KIRILIM"_s, p.kirilim);
}

void CaptionKpiFields(Dataset &d, const QString &yearCaption, const QString &monthCaption)
{
    // Field name, caption and display format; a null format is passed on as none.
    struct C {
        const char *field, *caption, *format;
    };
    static const C captions[] = {
        {"BAYI_KOD", "Bayi Kod", nullptr}, {"SER_ADI2", "Bayi Adı", nullptr}, {"BOLGE", "Bölge", nullptr},
        {"ATOLYE", "Atölye", nullptr}, {"CINS", "Cins", nullptr}, {"ANA_MODEL", "Ana Model", nullptr},
        {"MODEL_KOD", "Model Kodu", nullptr}, {"MODEL_ADI", "Model Adı", nullptr}, {"YP_ORG_KOD", "YP Org.", nullptr},
        {"SG_TUR", "Sigorta Türü", nullptr}, {"SG_ADI", "Sigorta Şirketi", nullptr},
        {"ARAC_ADET", "Ft.Araç Adet", ",0"}, {"ISEMRI_ADET", "Ft.İş Emri Adet", ",0"}, {"FATURA_ADET", "Fatura Adet", ",0"},
        {"IE_ISC", "Servis İşçilik", ",0.00"}, {"IE_YP", "Servis Yedek Parça", ",0.00"}, {"IE_YAG", "Servis Yağ", ",0.00"},
        {"BANKO_YP", "Banko Yedek Parça", ",0.00"}, {"BANKO_YAG", "Banko Yağ", ",0.00"},
        {"SATIS_CIRO", "Toplam Ciro", ",0.00"}, {"SATIS_ISK", "Toplam İskonto", ",0.00"},
        {"IE_ISC_ISK", "Srv İşçilik İsk.", ",0.00"}, {"IE_YP_ISK", "Srv. Yp. İsk", ",0.00"},
        {"IE_YAG_ISK", "Srv. Yağ İsk.", ",0.00"}, {"BANKO_YP_ISK", "Banko YP. İsk.", ",0.00"},
        {"ISK_ORAN", "İskonto Oranı", ",0"}, {"ALIS_HEDEF", "Alım Hedefi", ",0.00"}, {"NET_ALIS", "Net Alış", ",0.00"},
        {"DIS_ALIM", "Dış Alım", ",0.00"}, {"STOK_TUTAR", "Stok Tutarı", ",0.00"}, {"OLU_TUTAR", "Ölü Stok", ",0.00"},
        {"ACIK_IE", "Açık İş Emri", ",0"}, {"GIRIS_IE_ADET", "Giriş İş Emri Adet", ",0"},
        {"GIRIS_ARAC_ADET", "Giriş Araç Adet", ",0"}, {"GELMEYEN_ARAC", "1 Yıldır Gelmeyen Araçlar", ",0"},
        {"SERVIS_VAR", "Servis", nullptr}, {"ARAC_SAT", "Satış", nullptr}, {"SER_TIP", "Ser.Snf", nullptr},
        {"SAT_TIP", "Sat.Snf", nullptr}, {"ORG_TIP", "Organizasyon", nullptr}, {"DURUM", "Aktif", nullptr},
        {"KILIT_3", "Rapor Aktif", nullptr}};
    // Runs after the dataset is open, as the captions are set on the fields of the result. Callers
    // that want other labels or visibility set them after this function.
    for (const C &c : captions) SetFieldCaption(&d, c.field, c.caption, c.format);
    // Year and month captions come from the caller, since the tabs name them as invoice year and
    // month. The test skips a result without the field.
    if (Field *f = d.findField(u"FAT_YIL"_s)) f->setDisplayLabel(yearCaption);
    if (Field *f = d.findField(u"FAT_AY"_s)) f->setDisplayLabel(monthCaption);
    if (Field *f = d.findField(u"BANKO_YAG"_s)) f->setVisible(false);
    // Shows the workshop codes as texts, from the same value list that fills the tabs' workshop
    // box.
    if (Field *f = d.findField(u"ATOLYE"_s)) f->setValueList(u"cxAtolye"_s);
}

// --- the dashboard -----------------------------------------------------------------------

TFormBayiDashboard::TFormBayiDashboard(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(u"FormBayiDashboard"_s);
    setWindowTitle(u"Bayi DashBoard"_s);
    setWindowState(Qt::WindowMaximized);
    resize(1400, 900);
    auto *top = new QHBoxLayout;
    contentLayout()->addLayout(top);
    // No region box here. The choice lays its own controls out in `top`, so it stands to the left
    // of the year and month added below.
    Header = new DealerChoice(this, top, false, u"Organizasyon"_s);
    cbYil = new QComboBox(this);
    cbYil->setObjectName(u"cbYil"_s);
    cbYil->addItem(QString());
    cbYil->addItems(YearsUpToNow(1990));
    cbYil->setCurrentText(QString::number(AppClock().today().year()));
    cbAy = new QComboBox(this);
    cbAy->setObjectName(u"cbAy"_s);
    cbAy->addItem(QString());
    for (const char *m : kMonths) cbAy->addItem(QString::fromUtf8(m));
    // The blank entry takes index 0, so a month's index equals its number: March is 3.
    cbAy->setCurrentIndex(AppClock().today().month());
    top->addWidget(new QLabel(u"Yıl"_s, this));
    top->addWidget(cbYil);
    top->addWidget(new QLabel(u"Ay"_s, this));
    top->addWidget(cbAy);
    btnListele = AddFormButton(this, top, "btnListele", u"Listele"_s);
    top->addStretch();

    // The three statements are set once; list() only changes their parameters and opens them
    // again.
    QKpi = new Dataset(this);
    QKpi->setObjectName(u"QKpi"_s);
    QKpi->setSql(KpiStatement());
    QSatis = new Dataset(this);
    QSatis->setObjectName(u"QSatis"_s);
    QSatis->setSql(kVehicleSalesSql);
    QPersonel = new Dataset(this);
    QPersonel->setObjectName(u"QPersonel"_s);
    QPersonel->setSql(kStaffSql);

    sbCharts = new QScrollArea(this);
    sbCharts->setObjectName(u"sbCharts"_s);
    // The panel fills the visible area but does not shrink below its minimum size, so a greater
    // minimum height set in list() makes the area scroll.
    sbCharts->setWidgetResizable(true);
    pnlCharts = new QWidget;
    pnlCharts->setObjectName(u"pnlCharts"_s);
    auto *cl = new QHBoxLayout(pnlCharts);
    pcCharts = nullptr;
    // Makes a chart in the next column, all with the same stretch. At 320 pixels minimum each, the
    // four charts need at least 1280 pixels before the area scrolls sideways.
    auto chart = [&](const char *name, const QString &title) {
        auto *c = new ChartView(pnlCharts, QLatin1String(name));
        c->setTitle(title);
        c->setMinimumWidth(320);
        cl->addWidget(c, 1);
        return c;
    };
    chGiris = chart("chGiris", u"Aylık Servis Araç Girişleri"_s);
    chCiro = chart("chCiro", u"Aylık Servis Ciroları"_s);
    chPersonel = chart("chPersonel", u"Bayi Personel Sayısı"_s);
    chSatis = chart("chSatis", u"Araç Satışları"_s);
    for (ChartView *c : {chGiris, chCiro, chPersonel, chSatis}) c->setKind(ChartKind::HorizontalBar);
    // Set after the panel has its layout and charts. The scroll area takes ownership of the panel,
    // which was made without a parent.
    sbCharts->setWidget(pnlCharts);
    contentLayout()->addWidget(sbCharts, 1);
    btnCikis = addCloseButton(u"&Çıkış"_s, "btnCikis");
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
}

void TFormBayiDashboard::list()
{
    // The year is required, while a blank month is allowed and means the whole year.
    if (cbYil->currentText().trimmed().isEmpty()) {
        ShowWarning(u"Yıl seçiniz!"_s);
        return;
    }
    const int year = cbYil->currentText().toInt();
    const int month = cbAy->currentIndex();   // 0: the whole year
    const QString dealer = Header->dealerCode();
    // All three are closed before any parameter changes, so the charts are filled from results of
    // the same choice.
    for (Dataset *d : {QKpi, QSatis, QPersonel}) d->close();
    // Without a dealer the category axis can hold many dealers, so the charts get a fixed 1280
    // pixels and scroll. With one dealer they are fitted to the visible height, less 16 pixels.
    m_chartHeight = dealer.isEmpty() ? 1280 : sbCharts->viewport()->height() - 16;
    pnlCharts->setMinimumHeight(m_chartHeight);

    // The bus organisation, month by month; an empty month box binds null: every month.
    KpiParams p;
    p.orgTip = 2;
    p.yil = year > 0 ? QVariant(year) : QVariant();
    p.ay = month > 0 ? QVariant(month) : QVariant();
    // An empty code becomes null in BindKpiParams, unlike the two statements below, which expect
    // ''.
    p.bayi = dealer;
    // Asks for the monthly breakdown; the chart categories are built from FAT_AY and FAT_YIL.
    p.aylik = 1;
    BindKpiParams(*QKpi, p);
    QKpi->open();
    CaptionKpiFields(*QKpi);
    // Vehicle sales of the chosen year (and month), staff on the reference day.
    QSatis->setParam(u"ORG_TIP"_s, 2);
    // Bound as the plain string, since the statement compares it with ''; a null here would empty
    // the result.
    QSatis->setParam(u"BAYI"_s, dealer);
    QSatis->setParam(u"YIL"_s, year);
    // A month of 0 satisfies ":AY = 0" and so lets the whole year through.
    QSatis->setParam(u"AY"_s, month);
    QSatis->open();
    // The last day of a month is the first of the next month less one day: February 2024 goes to 1
    // March and back to 29 February, leap year included. For a whole year the day is today, but
    // the statement then ignores it and looks for staff without a leaving date.
    const QDate ref = year > 0 && month > 0 ? QDate(year, month, 1).addMonths(1).addDays(-1) : AppClock().today();
    QPersonel->setParam(u"ORG_TIP"_s, 2);
    QPersonel->setParam(u"BAYI"_s, dealer);
    QPersonel->setParam(u"YIL"_s, year);
    QPersonel->setParam(u"AY"_s, month);
    // Midnight of the reference day. The statement adds one day to it for the starting date, so
    // staff who start at any hour of that day are counted.
    QPersonel->setParam(u"TARIH"_s, QDateTime(ref, QTime(0, 0)));
    QPersonel->open();

    // The fields and their legend texts are matched by position, here and in the calls below.
    periodCategories(*QKpi, chGiris, {u"GIRIS_ARAC_ADET"_s, u"GIRIS_IE_ADET"_s, u"ISEMRI_ADET"_s},
                     {u"Giriş Araç Adet"_s, u"Giriş İş Emri Adet"_s, u"Ft.İş Emri Adet"_s});
    periodCategories(*QKpi, chCiro, {u"SATIS_CIRO"_s, u"IE_YP"_s, u"IE_ISC"_s, u"BANKO_YP"_s},
                     {u"Toplam Ciro"_s, u"Servis Yedek Parça"_s, u"Servis İşçilik"_s, u"Banko Yedek Parça"_s});
    // Filled directly and not through periodCategories: the staff statement gives one row per
    // dealer, so there is no month in the key and nothing to merge.
    ChartData staff;
    staff.seriesNames = {u"Servis Personeli"_s, u"Satış Personeli"_s, u"Diğer Personel"_s, u"Toplam Personel"_s};
    staff.values.resize(4);
    for (int r = 0; r < QPersonel->recordCount(); ++r) {
        staff.categories << QPersonel->rowValue(r, u"SER_ADI2"_s).toString();
        int i = 0;
        // The field order must be that of the series names above, with the total last.
        for (const char *f : {"SERVIS", "SATIS", "DIGER", "TOPLAM"}) staff.values[i++] << QPersonel->rowValue(r, QLatin1String(f)).toDouble();
    }
    chPersonel->setData(staff);
    // The sales statement calls its month and year AY and YIL, so the default field names are
    // replaced.
    periodCategories(*QSatis, chSatis, {u"Arac Adet"_s, u"Tutar"_s}, {u"Arac Adet"_s, u"Net Tutar"_s}, u"AY"_s, u"YIL"_s);
}

void ShowDealerDashboard()
{
    // Checked before the form is built; without the right no window is made.
    if (!CheckReportRight(7, 1)) return;
    TFormBayiDashboard form;
    Ui().execDialog(&form);
}

// --- the performance report -------------------------------------------------------------

TFormBayiPerformansRapor::TFormBayiPerformansRapor(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(u"FormBayiPerformansRapor"_s);
    setWindowTitle(u"Bayi Performans Raporu"_s);
    resize(1300, 700);
    auto *top = new QHBoxLayout;
    contentLayout()->addLayout(top);
    auto *org = new QGroupBox(u"Org.Tip"_s, this);
    org->setObjectName(u"rgOrgTip"_s);
    auto *ol = new QHBoxLayout(org);
    rgOrgTip = new QButtonGroup(this);
    // The button ids are the organisation values themselves, so checkedId() can be used without a
    // lookup.
    for (auto [id, caption] : {std::pair{1, u"OM"_s}, std::pair{2, u"OB"_s}}) {
        auto *rb = new QRadioButton(caption, org);
        rb->setObjectName(u"rb"_s + caption);
        rgOrgTip->addButton(rb, id);
        ol->addWidget(rb);
    }
    // The default is set before the user's own organisation is applied, so it cannot overwrite
    // what that call selects.
    rgOrgTip->button(2)->setChecked(true);
    ApplyUserOrgType(rgOrgTip);
    // If one of the two buttons is locked there is nothing left to choose, and the whole group is
    // disabled.
    if (!rgOrgTip->button(1)->isEnabled() || !rgOrgTip->button(2)->isEnabled()) org->setEnabled(false);
    top->addWidget(org);
    cbYil = new QComboBox(this);
    cbYil->setObjectName(u"cbYil"_s);
    cbYil->addItems(YearsUpToNow(1999));
    // Starts at the firm year and not at today's. The box is not editable, so a firm year that is
    // not in the list leaves the first entry selected.
    cbYil->setCurrentText(QString::number(FirmYear));
    cbAy1 = new QComboBox(this);
    cbAy1->setObjectName(u"cbAy1"_s);
    cbAy2 = new QComboBox(this);
    cbAy2->setObjectName(u"cbAy2"_s);
    for (int m = 1; m <= 12; ++m) {
        cbAy1->addItem(QString::number(m));
        cbAy2->addItem(QString::number(m));
    }
    // Index 11 is month 12, while the first month stays at index 0, so the report starts out with
    // January to December.
    cbAy2->setCurrentIndex(11);
    for (auto [label, w] : {std::pair<QString, QWidget *>{u"Yıl"_s, cbYil}, {u"İlk Ay"_s, cbAy1}, {u"Son Ay"_s, cbAy2}}) {
        top->addWidget(new QLabel(label, this));
        top->addWidget(w);
    }
    btnListele = AddFormButton(this, top, "btnListele", u"Listele"_s);
    top->addStretch();
    QPerformans = new Dataset(this);
    QPerformans->setObjectName(u"QPerformans"_s);
    // Two month parameters, AY and AY2, take the first and last month boxes.
    QPerformans->setSql(u"SELECT * FROM SP_GET_BAYIPERFORMANS(CAST(:ORG_TIP AS integer), CAST(:YIL AS integer), "
                        "CAST(:AY AS integer), CAST(:AY2 AS integer))"_s);
    Grid = ReportGrid(this, "cxGrid1DBBandedTableView1", QPerformans);
    contentLayout()->addWidget(Grid, 1);
    btnYazdir = addButton("btnYazdir", u"Yazdır"_s, [this] { PreviewDocument(printDocument(), this); });
    btnExcel = addButton("btnExcel", u"Excele Aktar"_s, [this] { ExportGrid(u"E"_s, Grid, true); });
    btnKapat = addCloseButton(u"Kapat"_s);
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
}

void TFormBayiPerformansRapor::list()
{
    QPerformans->close();
    // Anything but button 1 counts as organisation 2, including the case where no button is
    // checked.
    QPerformans->setParam(u"ORG_TIP"_s, rgOrgTip->checkedId() == 1 ? 1 : 2);
    // An empty box leaves its parameter as the previous run set it.
    if (!cbYil->currentText().isEmpty()) QPerformans->setParam(u"YIL"_s, cbYil->currentText().toInt());
    if (!cbAy1->currentText().isEmpty()) QPerformans->setParam(u"AY"_s, cbAy1->currentText().toInt());
    if (!cbAy2->currentText().isEmpty()) QPerformans->setParam(u"AY2"_s, cbAy2->currentText().toInt());
    QPerformans->open();
    struct C {
        const char *field, *caption, *format;
    };
    // The fields to show. Those with a format are the figures, and the same format is used for
    // their footer sums below.
    static const C shown[] = {{"SER_KOD", "Servis Kod", nullptr},
                              {"SER_ADI", "Servis Adı", nullptr},
                              {"IE_ADET", "Açılan İş Emri Adet", ",0"},
                              {"IE_ARAC_ADET", "Giren Araç Adet", ",0"},
                              {"GRN_ARAC_ADET", "Garantideki Araç Adet", ",0"},
                              {"GRN_ISLEM_ADET", "Garantili İş Emri Adet", ",0"},
                              {"SRV_BULTEN_ADET", "Servis Bülteni Adet", ",0"},
                              {"YP_ALIS_OB", "YP Alım Tutarı", ",0.00"},
                              {"CL_YPTUT", "Garanti YP Tutar", ",0.00"},
                              {"SRV_BULTEN_YP_TUTAR", "Servis Bülteni YP Tutar", ",0.00"},
                              {"SB_IPTAL_ADET", "İptal Edilen Servis Bülteni", ",0"},
                              {"STR_ANKET_ADET", "Yapılan Anket Sayısı", ",0"}};
    for (const C &c : shown) SetFieldCaption(QPerformans, c.field, c.caption, c.format);
    // Hidden in the grid and also kept out of the column chooser, so the user cannot bring them
    // back from there.
    for (const char *f : {"SER_ADI2", "ARAC_GRP", "ORG_TIP", "SERVIS_KOD", "YIL", "AY", "IE_ADET_MUS", "IE_ADET_GRN",
                          "IE_ADET_PDI", "MUS_ODE", "KAMP_BAYI", "BAYI_KOD"})
        if (Field *x = QPerformans->findField(QLatin1String(f))) x->setVisible(false).setHiddenFromChooser(true);
    // Must follow the caption and visibility changes above, because it applies the field settings
    // to the grid.
    ApplyFieldCaptions(Grid, QPerformans);
    Grid->setFooterVisible(true);
    Grid->setFooterSummary(u"SER_KOD"_s, SummaryKind::Count, u",0"_s);
    // The two text fields have no format and get no sum; SER_KOD already carries the dealer count.
    for (const C &c : shown)
        if (c.format) Grid->setFooterSummary(QLatin1String(c.field), SummaryKind::Sum, QLatin1String(c.format));
}

// Prints from the grid and not from a new query, so it needs list() to have run to contain any
// rows.
PrintDocument TFormBayiPerformansRapor::printDocument() const
{
    GridPrintOptions o;
    o.title = u"Bayi Performans Raporu"_s;
    return BuildGridPrint(Grid, o);
}

void ShowDealerPerformanceReport()
{
    TFormBayiPerformansRapor form;
    Ui().execDialog(&form);
}

// --- the KPI tabs -----------------------------------------------------------------------------

namespace {

// Has six parameters of its own, so list() binds them by hand and does not use BindKpiParams.
const QString kBayiKpiSql = uR"(SELECT * FROM SP_GET_BAYIBRUTKAR(CAST(:ORG_TIP AS integer), CAST(:TRH1 AS timestamp),
       CAST(:TRH2 AS timestamp), CAST(:BAYI AS varchar), CAST(:BOLGE AS varchar), CAST(:BAYI_TIP AS integer)))"_s;

// Contract service entries per dealer; the conditions go into the slot.
const QString kContractSql = uR"(SELECT E.SERVIS_KOD, S.SER_ADI2,
       count(*) AS TOPLAM_GIRIS, count(DISTINCT E.SASI_NO) AS TOPLAM_ARAC,
       count(*) FILTER (WHERE E.DURUM3 = 1) AS ANLASMALI_GIRIS,
       count(DISTINCT E.SASI_NO) FILTER (WHERE E.DURUM3 = 1) AS ANLASMALI_ARAC,
       count(*) FILTER (WHERE COALESCE(E.DURUM3, 0) = 0) AS ANLASMASIZ_GIRIS,
       count(DISTINCT E.SASI_NO) FILTER (WHERE COALESCE(E.DURUM3, 0) = 0) AS ANLASMASIZ_ARAC,
       round(100.0 * count(*) FILTER (WHERE E.DURUM3 = 1) / count(*))::integer AS ANLASMALI_GIRIS_ORAN,
       round(100.0 * count(DISTINCT E.SASI_NO) FILTER (WHERE E.DURUM3 = 1)
             / NULLIF(count(DISTINCT E.SASI_NO), 0))::integer AS ANLASMALI_ARAC_ORAN
  FROM ISEMRI E
  JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
 WHERE 1 = 1 {where}
 GROUP BY E.SERVIS_KOD, S.SER_ADI2
 ORDER BY S.SER_ADI2)"_s;

// Indexed by the tab number, 0 to 4. The order is tied to the tests on `which` in the constructor,
// params(), list() and printDocument().
const char *const kTabCaptions[] = {"Servis KPI", "Bayi KPI", "Atölye KPI", "Anlaşmalı Servis Girişleri", "Hasar Dosya Raporu"};

}   // namespace

// The tab becomes a child of the window's pcRaporlar, which then owns it. `which` must be 0 to 4,
// as the captions are indexed without a check.
QWidget *BuildKpiTab(TFormServisAnaliz &form, int which) { return new TKpiTab(form, which, form.pcRaporlar); }

// Makes only the controls the tab number calls for. The other control pointers have to be null,
// since params(), fillModels() and the print and export code test them to learn what the tab has.
// The form is kept by reference and must outlive the tab's use of its header.
TKpiTab::TKpiTab(TFormServisAnaliz &form, int w, QWidget *parent) : QWidget(parent), which(w), m_form(form)
{
    setWindowTitle(QString::fromUtf8(kTabCaptions[w]));
    auto *lay = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    lay->addLayout(grid);
    int col = 0, row = 0;
    // Places label and editor as a pair, five pairs to a row: the sixth editor goes to row 1,
    // column 1, with its label in column 0. The calls are made in the order of the layout, so
    // moving one shifts those after it.
    auto put = [&](const QString &label, QWidget *editor) {
        if (!label.isEmpty()) grid->addWidget(new QLabel(label, this), row, col * 2);
        grid->addWidget(editor, row, col * 2 + 1);
        if (++col == 5) {
            col = 0;
            ++row;
        }
    };
    // Made first because fillModels() reads its value.
    cbOrg = valueCombo(this, "cbOrg", {{0, u"-"_s}, {1, u"Otomotiv"_s}, {2, u"Otobüs"_s}});
    ApplyUserOrgType(cbOrg);
    put(which == 3 ? u"Araç Org."_s : u"Organizasyon"_s, cbOrg);
    const bool servis = which == 0, bayi = which == 1, atolye = which == 2, anlasma = which == 3, hasar = which == 4;
    if (servis || bayi || atolye) {
        cbBayiTip = valueCombo(this, "cbBayiTip", {{0, u"Tümü"_s}, {1, u"2S"_s}, {2, u"3S"_s}});
        put(u"Bayi Tipi"_s, cbBayiTip);
    }
    if (servis || atolye) {
        cbAtolye = new QComboBox(this);
        cbAtolye->setObjectName(u"cbAtolye"_s);
        CopyImageComboItems(cbAtolye, u"cxAtolye"_s, false);
        put(u"Atölye"_s, cbAtolye);
    }
    // All three invoice types start ticked, which params() treats as no restriction.
    if (servis) {
        cbGarantide = valueCombo(this, "cbGarantide", {{0, u"Tümü"_s}, {1, u"Evet"_s}, {2, u"Hayır"_s}});
        put(u"Garantide"_s, cbGarantide);
        auto *types = new QWidget(this);
        auto *tl = new QHBoxLayout(types);
        tl->setContentsMargins(0, 0, 0, 0);
        chMusteri = check(types, "chMusteri", u"Müşteri"_s, true);
        chSigorta = check(types, "chSigorta", u"Sigorta"_s, true);
        chGaranti = check(types, "chGaranti", u"Garanti"_s, true);
        for (QCheckBox *c : {chMusteri, chSigorta, chGaranti}) tl->addWidget(c);
        put(u"Fatura Tipi"_s, types);
    }
    if (atolye) {
        cbFatTur = valueCombo(this, "cbFatTur",
                              {{0, u"Tümü"_s}, {1, u"Müşteri"_s}, {2, u"Sigorta"_s}, {3, u"Garanti"_s}, {4, u"Müşteri+Sigorta"_s}});
        put(u"Fatura Tipi"_s, cbFatTur);
    }
    if (!bayi) {
        ccModel = new CheckCombo(this);
        ccModel->setObjectName(u"ccModel"_s);
        put(u"Model Grubu"_s, ccModel);
        // Filled once now for the preset organisation, and again whenever the organisation box
        // changes.
        fillModels();
        connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] { fillModels(); });
    }
    if (servis || atolye) {
        ccCins = new CheckCombo(this);
        ccCins->setObjectName(u"ccCins"_s);
        ccCins->setValueList(u"ccAracCinsi"_s);
        put(u"Araç Cinsi"_s, ccCins);
    }
    if (servis) {
        cbModelYil1 = new QComboBox(this);
        cbModelYil1->setObjectName(u"cbModelYil1"_s);
        cbModelYil2 = new QComboBox(this);
        cbModelYil2->setObjectName(u"cbModelYil2"_s);
        for (QComboBox *c : {cbModelYil1, cbModelYil2}) {
            // The blank entry comes first, so a new tab starts without a model year limit.
            c->addItem(QString());
            c->addItems(ReportYears(1990, true));
        }
        put(u"Model Yılı"_s, cbModelYil1);
        put(u"-"_s, cbModelYil2);
    }
    edTrh1 = OptionalDateBox(this, "edTrh1");
    edTrh2 = OptionalDateBox(this, "edTrh2");
    put(anlasma ? u"Giriş Tarihi"_s : u"Fatura Tarihi"_s, edTrh1);
    put(u"-"_s, edTrh2);
    if (atolye) {
        edGrnBas = OptionalDateBox(this, "edGrnBas");
        put(u"Garanti Başlangıcı <"_s, edGrnBas);
    }
    auto *checks = new QHBoxLayout;
    lay->addLayout(checks);
    if (servis) {
        chBayiKirilim = check(this, "chBayiKirilim", u"Bayi Kırılımlı"_s, true);
        chBolgeKirilim = check(this, "chBolgeKirilim", u"Bölge Kırılımlı"_s);
        chOzet = check(this, "chOzet", u"Özet Rapor"_s, true);
        // One breakdown at a time: ticking one unticks the other.
        connect(chBayiKirilim, &QCheckBox::toggled, this, [this](bool on) {
            if (on) chBolgeKirilim->setChecked(false);
        });
        // Unticking sends toggled(false), which neither handler acts on, so the two cannot call
        // each other in a loop. Both boxes may be off at the same time.
        connect(chBolgeKirilim, &QCheckBox::toggled, this, [this](bool on) {
            if (on) chBayiKirilim->setChecked(false);
        });
        for (QCheckBox *c : {chBayiKirilim, chBolgeKirilim, chOzet}) checks->addWidget(c);
    }
    if (servis || atolye) {
        chAylik = check(this, "chAylik", u"Aylık Kırılımlı"_s);
        chMerkezYP = check(this, "chMerkezYP", u"Merkez Kaynaklı YP"_s);
        checks->addWidget(chAylik);
        checks->addWidget(chMerkezYP);
    }
    if (servis || atolye || hasar) {
        chKpiAktif = check(this, "chKpiAktif", u"KPI Rapor Aktif Bayi"_s);
        checks->addWidget(chKpiAktif);
    }
    btnListele = AddFormButton(this, checks, "btnListele", u"Listele"_s);
    btnYazdir = AddFormButton(this, checks, "btnYazdir", u"Yazdir"_s);
    btnExcel = AddFormButton(this, checks, "btnExcel", u"Excel"_s);
    checks->addStretch();
    if (servis || bayi) {
        lblNot = new QLabel(servis ? u"Giriş Adetleri Servis Girişine Göre, Fatura Adetleri ve Tutarlar Fatura Tarihine göre alınmıştır."_s
                                   : u"Tutarlar Fatura Tarihine göre alınmıştır. Banko Satış dahil değildir"_s,
                            this);
        lblNot->setObjectName(u"lblNot"_s);
        lblNot->setStyleSheet(u"color: #a00000;"_s);
        lay->addWidget(lblNot);
    }
    Query = new Dataset(this);
    Query->setObjectName(u"Query"_s);
    // The contract statement still has its {where} slot here; list() replaces the text before it
    // opens the query.
    Query->setSql(bayi ? kBayiKpiSql : anlasma ? kContractSql : KpiStatement());
    // The workshop tab has the pivot alone, the damage tab has pivot and grid over the same query,
    // and the others have the grid alone.
    if (atolye || hasar) {
        Pivot = new PivotView(this, u"cxPivot"_s);
        // The model is a child of the pivot, so it is deleted along with it in the destructor.
        Pivot->setModel(new DatasetModel(Query, Pivot));
    }
    if (!atolye) Grid = ReportGrid(this, "cxGrid", Query);
    if (hasar) {
        pcSub = new QTabWidget(this);
        pcSub->setObjectName(u"pcHasar"_s);
        // The pivot has to stay the first page: printDocument() and exportExcel() take index 0 for
        // it.
        pcSub->addTab(Pivot, u"Pivot Rapor"_s);
        pcSub->addTab(Grid, u"Liste"_s);
        lay->addWidget(pcSub, 1);
    } else {
        lay->addWidget(Pivot ? static_cast<QWidget *>(Pivot) : Grid, 1);
    }
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] {
                // Logged before the query runs, so the press is on record even if the run fails.
                LogAction(btnListele);
                list();
            }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(printDocument(), this); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { exportExcel(); }));
}

// The pivot goes before its dataset, so that closing the dataset does not lay out a pivot
// that is being taken down.
TKpiTab::~TKpiTab() { delete Pivot; }

void TKpiTab::fillModels()
{
    // The dealer KPI tab has no model box.
    if (!ccModel) return;
    // Organisation 0 lists the models of all organisations; any other value needs an exact match,
    // unlike the bit mask used elsewhere.
    FillComboFromSql(ccModel,
                     u"SELECT MODEL_KOD, MODEL_AD FROM MODELKOD WHERE ( :ORG_TIP = 0 OR ORG_TIP = :ORG_TIP ) ORDER BY ORG_TIP, MODEL_KOD"_s,
                     {cbOrg->currentData().toInt()});
}

// Turns the controls into the values BindKpiParams expects: first what the tabs have in common,
// then what depends on the tab number. The dealer KPI tab uses it too, but takes only six of the
// values.
KpiParams TKpiTab::params() const
{
    KpiParams p;
    const int org = cbOrg->currentData().toInt();
    // The "-" entry is 0 and leaves the organisation unset, so null is bound.
    if (org > 0) p.orgTip = org;
    // Dealer and region come from the window's header, so they apply to each tab that asks for
    // them here.
    p.bayi = m_form.Header->dealerCode();
    p.bolge = m_form.Header->region();
    p.trh1 = dateOf(edTrh1);
    p.trh2 = dateOf(edTrh2);
    p.saha = 1;
    // The test for the box comes first, as some tabs do not have it. "Tümü" is 0 and leaves the
    // value unset.
    if (cbBayiTip && cbBayiTip->currentData().toInt() > 0) p.bayiTip = cbBayiTip->currentData().toInt();
    if (cbAtolye && cbAtolye->currentData().toInt() > 0) p.atolye = cbAtolye->currentData().toInt();
    if (chMerkezYP) p.mKaynak = chMerkezYP->isChecked() ? 1 : 0;
    if (chKpiAktif) p.kpiAktif = chKpiAktif->isChecked() ? 1 : 0;
    if (chAylik) p.aylik = chAylik->isChecked() ? 1 : 0;
    if (ccModel)
        for (const QVariant &v : ccModel->checkedValues()) p.modeller << v.toString();
    if (ccCins)
        for (const QString &v : ccCins->checkedShortCaptions()) p.cinsler << v;
    // Must follow the filling of the model list, from which it is derived.
    p.modelVar = p.modeller.isEmpty() ? 0 : 1;
    switch (which) {
    case 0: {
        // The value is the reverse of the box: 0 with the dealer breakdown ticked, 1 without it.
        p.tumBayi = chBayiKirilim->isChecked() ? 0 : 1;
        p.bolgeKirilim = chBolgeKirilim->isChecked() ? 1 : 0;
        p.ozet = chOzet->isChecked() ? 1 : 0;
        p.grnKapsam = cbGarantide->currentData().toInt();
        // Classes are numbered by the order of the boxes: customer 1, insurance 2, warranty 3. The
        // counter also moves on for an unticked box, so warranty alone gives {3} and not {1}.
        int cls = 1;
        for (QCheckBox *c : {chMusteri, chSigorta, chGaranti}) {
            if (c->isChecked()) p.fatSinif << cls;
            ++cls;
        }
        // Nothing ticked keeps every class, as no condition is written then.
        if (p.fatSinif.size() == 3) p.fatSinif.clear();
        // Copied after the clearing above, so three ticks leave both lists empty and both are
        // bound as null.
        p.girisSinif = p.fatSinif;
        p.modelYil1 = cbModelYil1->currentText().trimmed();
        p.modelYil2 = cbModelYil2->currentText().trimmed();
        break;
    }
    case 2: {
        p.kirilim = 1;
        const int t = cbFatTur->currentData().toInt();
        // Choices 1 to 3 are the class numbers themselves; choice 4 stands for customer and
        // insurance together and becomes {1, 2}.
        if (t >= 1 && t <= 3) p.fatSinif = p.girisSinif = {t};
        if (t == 4) p.fatSinif = p.girisSinif = {1, 2};
        p.grnBas2 = dateOf(edGrnBas);
        break;
    }
    case 4:
        // Damage files: body-shop invoices other than warranty, damage entries; whole years.
        p.kirilim = 2;
        // Set after the common part, so these fixed values replace whatever was read from the
        // controls.
        p.atolye = 2;
        p.fatSinif = {1, 2};
        p.girisSinif = {2};
        p.aylik = 0;
        p.bayiTip = {};
        break;
    default: break;
    }
    return p;
}

// Closes the query, binds the values for the tab's statement, opens it and then dresses the
// fields. Captions and visibility are set again on each run, after the open and before the grid or
// pivot takes them over.
void TKpiTab::list()
{
    Query->close();
    if (which == 1) {
        const KpiParams p = params();
        // Null stands for an unset value here as well, through the same helpers BindKpiParams
        // uses.
        Query->setParam(u"ORG_TIP"_s, intOrNull(p.orgTip));
        Query->setParam(u"TRH1"_s, nullable(p.trh1));
        Query->setParam(u"TRH2"_s, nullable(p.trh2));
        Query->setParam(u"BAYI"_s, text(p.bayi));
        Query->setParam(u"BOLGE"_s, text(p.bolge));
        Query->setParam(u"BAYI_TIP"_s, intOrNull(p.bayiTip));
        Query->open();
        SetFieldCaption(Query, "BAYI_KOD", "Bayi Kod");
        SetFieldCaption(Query, "TANIM", "Key");
        SetFieldCaption(Query, "SATIS_CIRO", "Ciro", ",0.00");
        SetFieldCaption(Query, "SATIS_MALIYET", "Maliyet", ",0.00");
        SetFieldCaption(Query, "BRUT_KAR", "Brüt Kar", ",0.00");
        SetFieldCaption(Query, "SER_TIP", "Ser.Snf");
        SetFieldCaption(Query, "SAT_TIP", "Sat.Snf");
        for (const char *f : {"BOLGE", "BAYI_TIP", "ORG_TIP", "FAT_YIL", "FAT_AY", "ID", "SER_ADI2", "ADET"})
            if (Field *x = Query->findField(QLatin1String(f))) x->setVisible(false);
        ApplyFieldCaptions(Grid, Query);
    } else if (which == 3) {
        // Starts from the constant on each run, so conditions from an earlier run do not pile up.
        ReportQuery q(kContractSql);
        const int dealerOrg = m_form.Header->organisation();
        // This is the dealer's organisation from the header. The tab's own box, used below,
        // filters by the organisation of the vehicle's model, and both can apply at once.
        if (dealerOrg > 0) q.addOrgMask(u"where"_s, u"S.ORG_TIP"_s, dealerOrg);
        q.addEquals(u"where"_s, u"E.SERVIS_KOD"_s, m_form.Header->dealerCode());
        // A condition on MODEL also drops entries without a matching model, which the LEFT JOIN
        // would otherwise keep.
        if (cbOrg->currentData().toInt() > 0) q.add(u"where"_s, u"M.ORG_TIP = %1"_s, {cbOrg->currentData().toInt()});
        q.addIn(u"where"_s, u"M.MODEL"_s, ccModel->checkedValues());
        q.addDateFrom(u"where"_s, u"E.ARAC_GIRIS_TRH"_s, dateOf(edTrh1));
        q.addDateTo(u"where"_s, u"E.ARAC_GIRIS_TRH"_s, dateOf(edTrh2));
        q.applyTo(*Query);
        Query->open();
        SetFieldCaption(Query, "SERVIS_KOD", "Bayi Kod");
        SetFieldCaption(Query, "SER_ADI2", "Bayi Adı");
        SetFieldCaption(Query, "TOPLAM_GIRIS", "Toplam Giriş", ",0");
        SetFieldCaption(Query, "TOPLAM_ARAC", "Toplam Araç", ",0");
        SetFieldCaption(Query, "ANLASMALI_GIRIS", "Anlaşmalı Giriş", ",0");
        SetFieldCaption(Query, "ANLASMALI_ARAC", "Anlaşmalı Araç", ",0");
        SetFieldCaption(Query, "ANLASMASIZ_GIRIS", "Anlaşmasız Giriş", ",0");
        SetFieldCaption(Query, "ANLASMASIZ_ARAC", "Anlaşmasız Araç", ",0");
        SetFieldCaption(Query, "ANLASMALI_GIRIS_ORAN", "Anlaşmalı Giriş Oran", ",0");
        SetFieldCaption(Query, "ANLASMALI_ARAC_ORAN", "Anlaşmalı Araç Oran", ",0");
        ApplyFieldCaptions(Grid, Query);
    } else {
        BindKpiParams(*Query, params());
        Query->open();
        CaptionKpiFields(*Query, u"Fatura Yıl"_s, u"Fatura Ay"_s);
        if (which == 0) {
            // The ticks decide which columns are shown. Visibility is set both ways, so a column
            // hidden by one run can return in the next.
            const bool ozet = chOzet->isChecked(), perDealer = chBayiKirilim->isChecked(),
                       perRegion = chBolgeKirilim->isChecked(), monthly = chAylik->isChecked();
            for (const char *f : {"ALIS_HEDEF", "NET_ALIS", "DIS_ALIM", "STOK_TUTAR", "OLU_TUTAR", "ACIK_IE", "GELMEYEN_ARAC"})
                if (Field *x = Query->findField(QLatin1String(f))) x->setVisible(!ozet);
            for (const char *f : {"BAYI_KOD", "SER_ADI2", "SERVIS_VAR", "ARAC_SAT", "SER_TIP", "SAT_TIP", "DURUM", "ORG_TIP", "KILIT_3"})
                if (Field *x = Query->findField(QLatin1String(f))) x->setVisible(perDealer);
            // The region column is useful in both breakdowns: as the key of the regional one and
            // as a property of the dealer in the other.
            if (Field *x = Query->findField(u"BOLGE"_s)) x->setVisible(perDealer || perRegion);
            if (Field *x = Query->findField(u"FAT_AY"_s)) x->setVisible(monthly);
            for (const char *f : {"ATOLYE", "CINS", "ANA_MODEL", "MODEL_KOD", "MODEL_ADI", "YP_ORG_KOD", "SG_TUR", "SG_ADI"})
                if (Field *x = Query->findField(QLatin1String(f))) x->setVisible(false).setHiddenFromChooser(true);
            ApplyFieldCaptions(Grid, Query);
            window()->raise();
        } else {
            // Replaces the label that CaptionKpiFields has just given, so it must come after that
            // call.
            if (Field *x = Query->findField(u"KILIT_3"_s)) x->setDisplayLabel(u"Aktif Bayi"_s);
            // The damage-file list shows its keys and the invoice and entry figures.
            if (which == 4)
                for (const char *f : {"MODEL_KOD", "MODEL_ADI", "YP_ORG_KOD", "FAT_AY", "BOLGE", "ALIS_HEDEF", "NET_ALIS", "DIS_ALIM",
                                      "STOK_TUTAR", "OLU_TUTAR", "ACIK_IE", "GELMEYEN_ARAC", "SERVIS_VAR", "ARAC_SAT", "SER_TIP",
                                      "SAT_TIP", "ORG_TIP", "DURUM", "KILIT_3", "BANKO_YP", "BANKO_YP_ISK", "IE_ISC_ISK",
                                      "IE_YP_ISK", "IE_YAG_ISK"})
                    if (Field *x = Query->findField(QLatin1String(f))) x->setVisible(false);
            // The workshop tab has no grid.
            if (Grid) ApplyFieldCaptions(Grid, Query);
            PivotView *pv = Pivot;
            // The pivot reads the fields of the newly opened query first, because the captions and
            // areas below refer to them by name.
            pv->engine().readFields();
            // Starting layouts: the workshop KPI per dealer across the workshops, the damage
            // files per insurance kind and company across the years.
            const QStringList rows = which == 2 ? QStringList{u"BAYI_KOD"_s, u"SER_ADI2"_s} : QStringList{u"SG_TUR"_s, u"SG_ADI"_s};
            const QStringList cols = which == 2 ? QStringList{u"ATOLYE"_s} : QStringList{u"FAT_YIL"_s};
            const QStringList data = which == 2 ? QStringList{u"SATIS_CIRO"_s, u"GIRIS_IE_ADET"_s, u"ISEMRI_ADET"_s}
                                                : QStringList{u"SATIS_CIRO"_s, u"GIRIS_IE_ADET"_s, u"GIRIS_ARAC_ADET"_s};
            // Copies the display labels to the pivot, which holds captions of its own. The list
            // has pointers into the query's fields and is used up before the query changes.
            for (const Field *f : [&] {
                     QList<const Field *> l;
                     for (int i = 0; i < Query->fieldCount(); ++i) l << &Query->fieldAt(i);
                     return l;
                 }())
                pv->setFieldCaption(f->name(), f->displayLabel());
            // Positions count from 0 within each area, so the counter starts again for columns and
            // data. This runs with each listing and puts these fields back in their starting
            // places.
            int i = 0;
            for (const QString &f : rows) pv->setArea(f, PivotArea::Row, i++);
            i = 0;
            for (const QString &f : cols) pv->setArea(f, PivotArea::Column, i++);
            i = 0;
            for (const QString &f : data) {
                pv->setArea(f, PivotArea::Data, i++);
                pv->setSummary(f, SummaryKind::Sum);
            }
            // Called once at the end, when captions, areas and summaries are in place.
            pv->refresh();
        }
    }
}

PrintDocument TKpiTab::printDocument() const
{
    const QString title = which == 3 ? u"Anlaşmalı Araç Giriş Oranları"_s : windowTitle();
    // The pivot is printed when it is the tab's only view or its page is in front; otherwise the
    // grid is. With the pivot on page 0 and the list on page 1, the damage tab prints what the
    // user sees.
    const bool pivot = Pivot && (!pcSub || pcSub->currentIndex() == 0);
    if (pivot) {
        auto src = Pivot->exportSource(true);
        return BuildSourcePrint(*src, title, listPageSetup());
    }
    GridPrintOptions o;
    o.title = title;
    return BuildGridPrint(Grid, o);
}

void TKpiTab::exportExcel()
{
    // The same choice as in printDocument(), so Excel gets the view that would be printed; a
    // change to one belongs in the other.
    const bool pivot = Pivot && (!pcSub || pcSub->currentIndex() == 0);
    if (pivot) ExportPivotGrid(u"E"_s, Pivot, true);
    else ExportGrid(u"E"_s, Grid, true);
}
