/*
 * Shows two modeless call-back reports, each filled by a stored procedure that takes a date range,
 * a dealer and the user's login. An entry routine reuses an existing window or creates one, and
 * only a new one loads its dealer list. The constructor describes the query's fields and lays out
 * the grid; the list button then turns the criteria into parameters and reopens the query. In the
 * maintenance report, a double click on a vehicle count turns that row and the current criteria
 * into a search record and hands it to another module's list.
 */
#include "workshop/callback_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "workshop/callback_progress.h"
#include "workshop/work_order.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Latest date that still counts as "no date entered". The comparison below is strict, so
// 09.04.1900 itself is unset and 10.04.1900 is the first usable date.
const QDate kRaporFirstReal(1900, 4, 9);
const QDate kSinceStart(2013, 1, 1);   // "since the beginning" of the drill-downs

bool raporDateSet(const QDateEdit *d) { return d->date() > kRaporFirstReal; }

// Dealer selector and date range in the criteria panel; the dealer list runs on `conn`.
TakipReportCriteria buildCriteria(QDialog *form, QHBoxLayout *lay, PgConnection *conn, const QString &dateCaption)
{
    // The dealer query gets its SQL here but is not opened, and the combo box stays empty until
    // openDealers() runs. Dataset and widgets belong to the form, so the returned struct only
    // carries pointers and may be copied freely while the form lives.
    TakipReportCriteria c;
    c.QBayi = new Dataset(conn, form);
    c.QBayi->setObjectName(QStringLiteral("QBayi"));
    c.QBayi->setReadOnly(true);
    c.QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI, SER_ADI2, SEHIR, SER_CARIKOD, ORG_TIP, (ORG_TIP & 1) AS ORG_OM, "
                                   "(ORG_TIP & 2) AS ORG_OB, BOLGE FROM SERVISLR WHERE COALESCE(BOLGE, '') <> '' "
                                   "ORDER BY SER_ADI2"));
    c.cbBayi = new QComboBox(form);
    c.cbBayi->setObjectName(QStringLiteral("cbBayi"));
    c.cbBayi->setMinimumWidth(240);
    c.deBas = OptionalDateBox(form, "deBas");
    c.deBit = OptionalDateBox(form, "deBit");
    lay->addWidget(new QLabel(QStringLiteral("Bayi"), form));
    lay->addWidget(c.cbBayi);
    lay->addWidget(new QLabel(dateCaption, form));
    lay->addWidget(c.deBas);
    lay->addWidget(c.deBit);
    lay->addStretch(1);
    return c;
}

// Opens the dealer list, bus dealers offered.
void openDealers(TakipReportCriteria &c)
{
    c.QBayi->open();
    // The filter needs the opened rows and must be in place before the loop below copies them into
    // the combo box, which is not refreshed afterwards.
    FilterLookupByOrg(*c.QBayi, QStringLiteral("2"));
    c.cbBayi->clear();
    // The blank first entry means "all dealers offered no restriction": its empty code becomes a
    // null parameter in setCriteriaParams(). The other entries show name and city but carry
    // SER_KOD as their data, which is what the query receives.
    c.cbBayi->addItem(QString(), QString());
    for (int r = 0; r < c.QBayi->recordCount(); ++r)
        c.cbBayi->addItem(c.QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString() + QStringLiteral(" - ")
                              + c.QBayi->rowValue(r, QStringLiteral("SEHIR")).toString(),
                          c.QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString());
}

// Fills the four parameters that both report procedures share; the names must match the
// placeholders in their SQL. Unset dates and an unchosen dealer are passed as typed nulls, so the
// parameter keeps its date-time or string type even without a value.
void setCriteriaParams(Dataset *q, const TakipReportCriteria &c)
{
    QVariant start, end;
    TakipReportDates(c, start, end);
    const QString dealer = c.cbBayi->currentData().toString();
    q->setParam(QStringLiteral("TRH_BAS"), start);
    q->setParam(QStringLiteral("TRH_BIT"), end);
    q->setParam(QStringLiteral("BAYI_KOD"), dealer.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(dealer));
    q->setParam(QStringLiteral("USERID"), CurrentUser.login);
}

// One visible report column. The texts are UTF-8 literals, and an empty format string means that
// no display format is set; the pointer itself must not be null because its first character is
// read.
struct ReportColumn {
    const char *name;
    const char *caption;
    const char *format;
};

// Applies captions, formats and visibility to the dataset fields and the grid. The order of
// `shown` becomes the column order. A name the query does not return is left out of that order, so
// describeFields() must have run before this call.
void applyReportColumns(Dataset *q, GridView *grid, const QList<ReportColumn> &shown, const QStringList &hidden)
{
    QStringList order;
    for (const ReportColumn &c : shown) {
        Field *f = q->findField(QLatin1String(c.name));
        if (!f) continue;
        f->setVisible(true).setDisplayLabel(QString::fromUtf8(c.caption));
        if (*c.format) f->setDisplayFormat(QLatin1String(c.format));
        order << f->name();
    }
    // The base's grid took its columns before the fields were described: the captions and
    // formats go to the grid as well.
    for (const ReportColumn &c : shown) {
        grid->setColumnCaption(QLatin1String(c.name), QString::fromUtf8(c.caption));
        if (*c.format) grid->setColumnFormat(QLatin1String(c.name), QLatin1String(c.format));
    }
    for (const QString &h : hidden)
        if (Field *f = q->findField(h)) f->setVisible(false);
    grid->showOnly(order);
}

// Looks for an open window by object name and by class, so a namesake of another type is passed
// over. Top-level windows are tried first; the second pass over all widgets also finds a form that
// is embedded in another widget. Returns null when there is none.
template <class T>
T *findReport(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            if (auto *t = qobject_cast<T *>(w)) return t;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name)
            if (auto *t = qobject_cast<T *>(w)) return t;
    return nullptr;
}

void bringForward(QDialog *f)
{
    // A minimized window has to be restored first, because raising and activating it would not
    // bring back its contents.
    if (f->isMinimized()) f->showNormal();
    f->show();
    f->raise();
    f->activateWindow();
}

} // namespace

// Turns the two date boxes into bounds that cover whole days: with 05.03.2024 in both, the range
// runs from 05.03.2024 00:00:00 to 05.03.2024 23:59:59. Each bound is decided on its own, so one
// may be null while the other is set.
void TakipReportDates(const TakipReportCriteria &c, QVariant &start, QVariant &end)
{
    start = raporDateSet(c.deBas) ? QVariant(QDateTime(c.deBas->date(), QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
    end = raporDateSet(c.deBit) ? QVariant(QDateTime(c.deBit->date(), QTime(23, 59, 59))) : QVariant(QMetaType(QMetaType::QDateTime));
}

// ---------------------------------------------------------------- 72-hour summary

TFormServisTakipReport::TFormServisTakipReport(QWidget *parent) : TFormRaporStandartU(parent)
{
    setObjectName(QStringLiteral("FormServisTakipReport"));
    setWindowTitle(QStringLiteral("72 Saat Müşteri Memnuniyeti Geri Aramaları – Özet Raporu"));
    // Query1 is bound before its SQL is set and its fields are described. The dealer list below is
    // given the same connection, so both read from one database.
    bindConnection(&DM1().UniConnection1());
    criteria = buildCriteria(this, criteriaLayout(), &DM1().UniConnection1(), QStringLiteral("Arama Trh"));
    Query1->setSql(QStringLiteral("SELECT * FROM SP_GET_SERVISTAKIPPERFORMANS(CAST(:TRH_BAS AS timestamp), "
                                  "CAST(:TRH_BIT AS timestamp), CAST(:BAYI_KOD AS varchar), CAST(:USERID AS varchar))"));
    Query1->describeFields();
    applyReportColumns(Query1, cxGrid1DBTableView1,
                       {{"BAKIM_SERVIS_KOD", "Servis Kod", ""},
                        {"SER_ADI2", "Servis Adı", ""},
                        {"SEHIR", "Şehir", ""},
                        {"BOLGE", "Bölge", ""},
                        {"PER_SAHACI", "DPSM", ""},
                        {"T_ARAMA_ADET", "Oluşturulan Anket Sayısı Adedi", ""},
                        {"T_ARANAN", "Tamamlanan Anket Sayısı Adedi", ""},
                        {"T_ARANMAYAN", "Açık Anket Sayısı Adedi", ""},
                        {"T_ARANMA_YUZDE", "Anket Tamamlama Performansı", ""},
                        {"ARAMA_ADET", "Oluşturulan Geri Arama Adedi", ""},
                        {"ARANAN", "Tamamlanan Geri Arama Adedi", ""},
                        {"ARANMAYAN", "Açık Geri Arama Adedi", ""},
                        {"ARANMA_YUZDE", "Tamamlanan Anket Performansı %", ""},
                        {"T_NPS_PUAN", "NPS Puanı", ""},
                        {"T_OLUMSUZ", "Olumsuz Tavsiye Skoru Adedi", ""},
                        {"T_EVET_YUZDE", "Tek Seferde Onarım Oranı", ""},
                        {"NPS_PUAN", "NTS Skoru", ""},
                        {"OLUMSUZ", "0-6 Puan Veren Müşteri Sayısı  (Tavsiye Etmeyen Müşteri)", ""},
                        {"EVET_YUZDE", "Tek Seferde Onarım Skoru %", ""},
                        {"OLUMLU", "9-10 Puan Veren Müşteri Sayısı (Tavsiye Eden Müşteri)", ""},
                        {"PASIF", "7-8 Puan Veren Müşteri Sayısı   (Pasif Müşteri)  ", ""},
                        {"ANKET_ADET", "Tamamlanan Anket Adet", ""}},
                       {QStringLiteral("T_TUTAR"), QStringLiteral("TUTAR"), QStringLiteral("EVET"), QStringLiteral("T_OLUMLU"),
                        QStringLiteral("T_PASIF"), QStringLiteral("T_EVET")});
    // Columns are looked up by name at this moment and the delegate is tied to the resulting
    // column number, so this comes after the layout is settled. Names that are not found are
    // skipped.
    ShowAsProgressBars(cxGrid1DBTableView1, {QStringLiteral("T_ARANMA_YUZDE"), QStringLiteral("ARANMA_YUZDE"),
                                             QStringLiteral("NPS_PUAN"), QStringLiteral("EVET_YUZDE")});
    connect(btnList, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnListClick(); }); });
}

void TFormServisTakipReport::btnListClick()
{
    // The query is closed before the parameters change, and reopening it runs the procedure with
    // the criteria as they stand at this click.
    Query1->close();
    setCriteriaParams(Query1, criteria);
    Query1->open();
}

// ---------------------------------------------------------------- maintenance performance

TFormBakimTakipReport::TFormBakimTakipReport(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(QStringLiteral("FormBakimTakipReport"));
    setWindowTitle(QStringLiteral("Bakım Takip Raporu"));
    criteria = buildCriteria(this, criteriaLayout(), &MainConnection(), QStringLiteral("Tahmini Geliş Trh"));
    Query1->setSql(QStringLiteral("SELECT * FROM SP_GET_BAKIPTAKIPPERFORMANS(CAST(:TRH_BAS AS timestamp), "
                                  "CAST(:TRH_BIT AS timestamp), CAST(:BAYI_KOD AS varchar), CAST(:USERID AS varchar))"));
    Query1->describeFields();
    // Several captions occur twice, once for a plain field and once for its T_ counterpart, such
    // as ARAMA_ADET and T_ARAMA_ADET. The band headings set below tell the chosen period from the
    // "since the beginning" figures.
    applyReportColumns(Query1, cxGrid1DBTableView1,
                       {{"BAKIM_SERVIS_KOD", "Servis Kod", ""},
                        {"SER_ADI2", "Servis Adı", ""},
                        {"SEHIR", "Şehir", ""},
                        {"BOLGE", "Bölge", ""},
                        {"PER_SAHACI", "DPSM", ""},
                        {"ARAMA_ADET", "Oluşturulan Geri Arama Adedi", ""},
                        {"ARANAN", "Tamamlanan Geri Arama Adedi", ""},
                        {"ARANMAYAN", "Açık Geri Arama Adedi", ""},
                        {"ARANMA_YUZDE", "Geri Arama Tamamlanma Performansı", ""},
                        {"T_ARAMA_ADET", "Oluşturulan Geri Arama Adedi", ""},
                        {"T_ARANAN", "Tamamlanan Geri Arama Adedi", ""},
                        {"T_ARANMAYAN", "Açık Geri Arama Adedi", ""},
                        {"T_ARANMA_YUZDE", "Geri Arama Tamamlanma Performansı", ""},
                        {"GIRIS_ADET", "Araç Giriş Adet", ""},
                        {"ARAC_ADET", "Kazanılan Araç Adedi (Faturalı)", ""},
                        {"TUTAR_ISC", "İşçilik Cirosu (İskontolu ve KDV hariç)", ",0.00"},
                        {"TUTAR_YP", "Toplam Parça Cirosu (İskontolu ve KDV hariç)", ",0.00"},
                        {"TUTAR_ORJ", "Norva Parça Cirosu (SMM Fiyatından)", ",0.00"},
                        {"T_GIRIS_ADET", "Araç Giriş Adet", ""},
                        {"T_ARAC_ADET", "Kazanılan Araç Adedi(Faturalı)", ""},
                        {"T_TUTAR_ISC", "İşçilik Cirosu (İskontolu ve KDV hariç)", ",0.00"},
                        {"T_TUTAR_YP", "Toplam Parça Cirosu (İskontolu ve KDV hariç)", ",0.00"},
                        {"T_TUTAR_ORJ", "Norva Parça Cirosu (SMM Fiyatından)", ",0.00"}},
                       {QStringLiteral("TUTAR"), QStringLiteral("T_TUTAR")});
    cxGrid1DBTableView1->setViewKind(GridViewKind::Banded);
    // Bands refer to columns by field name and follow the same order as the column list above. A
    // column added there needs a place in one of these bands too.
    cxGrid1DBTableView1->setBands(
        {{QString(), {QStringLiteral("BAKIM_SERVIS_KOD"), QStringLiteral("SER_ADI2"), QStringLiteral("SEHIR"),
                      QStringLiteral("BOLGE"), QStringLiteral("PER_SAHACI")}, true, true},
         {QStringLiteral("İlgili Tarih aralığında oluşturulan Bakım Hatırlatma Geri Arama Performansı"),
          {QStringLiteral("ARAMA_ADET"), QStringLiteral("ARANAN"), QStringLiteral("ARANMAYAN"), QStringLiteral("ARANMA_YUZDE")},
          false, true},
         {QStringLiteral("En baştan beri oluşturulan Bakım Hatırlatma Geri Arama Performansı"),
          {QStringLiteral("T_ARAMA_ADET"), QStringLiteral("T_ARANAN"), QStringLiteral("T_ARANMAYAN"),
           QStringLiteral("T_ARANMA_YUZDE")},
          false, true},
         {QStringLiteral("İlgili Tarih aralığında oluşturulan Geri Aramalara göre Kazanım Performansı Mekanik Atölye İş Emri Satışları"),
          {QStringLiteral("GIRIS_ADET"), QStringLiteral("ARAC_ADET"), QStringLiteral("TUTAR_ISC"), QStringLiteral("TUTAR_YP"),
           QStringLiteral("TUTAR_ORJ")},
          false, true},
         {QStringLiteral("En Baştan beri oluşturulan Geri Aramalara göre Kazanım Performansı Mekanik Atölye İş Emri Satışları"),
          {QStringLiteral("T_GIRIS_ADET"), QStringLiteral("T_ARAC_ADET"), QStringLiteral("T_TUTAR_ISC"),
           QStringLiteral("T_TUTAR_YP"), QStringLiteral("T_TUTAR_ORJ")},
          false, true}});
    ShowAsProgressBars(cxGrid1DBTableView1, {QStringLiteral("ARANMA_YUZDE"), QStringLiteral("T_ARANMA_YUZDE")});
    connect(btnList, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnListClick(); }); });
    // The clicked position is in view terms, so the row is translated to the dataset row that
    // drillDown() reads, and the column to its field name. Clicks outside the data rows or field
    // columns are ignored.
    connect(cxGrid1DBTableView1->treeView(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        GridModel *m = cxGrid1DBTableView1->gridModel();
        const int row = m->sourceRow(i);
        if (row < 0 || i.column() < 0 || i.column() >= m->fieldCount()) return;
        const QString field = m->column(i.column()).fieldName;
        RunGuarded([&] { drillDown(row, field); });
    });
}

void TFormBakimTakipReport::btnListClick()
{
    Query1->close();
    setCriteriaParams(Query1, criteria);
    Query1->open();
}

// Opens the detail list behind a vehicle count: ARAC_ADET leads to the invoice statistics,
// GIRIS_ADET to the work-order list, each also in its T_ form. Returns true only when a list was
// called; other columns, a closed query or a row out of range give false and leave `built`
// untouched.
bool TFormBakimTakipReport::drillDown(int row, const QString &field, TSorgu *built)
{
    const QString f = field.toUpper();
    const bool invoices = f == QLatin1String("ARAC_ADET") || f == QLatin1String("T_ARAC_ADET");
    const bool entries = f == QLatin1String("GIRIS_ADET") || f == QLatin1String("T_GIRIS_ADET");
    if ((!invoices && !entries) || !Query1->isActive() || row < 0 || row >= Query1->recordCount()) return false;
    // The T_ prefix decides the start date: T_ARAC_ADET counts from kSinceStart whatever the form
    // says, while ARAC_ADET uses the form's start date, or no lower bound when that is unset.
    const bool sinceStart = f.startsWith(QLatin1String("T_"));
    const QString dealer = Query1->rowValue(row, QStringLiteral("BAKIM_SERVIS_KOD")).toString().trimmed();
    // A row without a dealer code is treated as a region row: the key is then BOLGE instead of the
    // dealer code, and SorguInt tells the receiver which of the two it got.
    const bool region = dealer.isEmpty();
    const QString key = region ? Query1->rowValue(row, QStringLiteral("BOLGE")).toString() : dealer;

    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = QStringLiteral("T");
    s.SorguInt = region ? 1 : 0;
    s.BayiOrg = -1;
    s.AracOrg = -1;
    s.sec10 = 1;
    const bool startSet = raporDateSet(criteria.deBas);
    if (sinceStart) s.trh1 = QDateTime(kSinceStart, QTime(0, 0));
    else if (startSet) s.trh1 = QDateTime(criteria.deBas->date(), QTime(0, 0));
    // A missing end date leaves the upper bound open.
    if (raporDateSet(criteria.deBit)) s.trh2 = QDateTime(criteria.deBit->date().addDays(30), QTime(23, 59, 59));
    // The two receivers read the key from different fields: str10 for invoices, SorguSecStr for
    // work orders. Only the work-order list also gets the dates as text, and its end text already
    // includes the 30 added days: an end date of 10.05.2024 gives "09.06.2024".
    if (invoices) {
        s.str10 = key;
        s.YPOrg = -1;
    } else {
        s.SorguSecStr = key;
        s.SorguStrP = sinceStart ? QStringLiteral("20130101") : (startSet ? criteria.deBas->text() : QString());
        // The upper entry date's text captions the list; Tip1 carries only work-order types.
        s.SorguStrQ = s.trh2.isValid() ? s.trh2.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    s.limitTexts();
    // The copy is taken before the receiver is looked up, so a caller can inspect the search
    // record even when no list is registered and the result is false.
    if (built) *built = s;
    const NeighbourServices &n = Neighbours();
    if (invoices) {
        if (!n.showServiceInvoiceStatistics) return false;
        n.showServiceInvoiceStatistics(s);
    } else {
        if (!n.showWorkOrderListReport) return false;
        n.showWorkOrderListReport(s);
    }
    return true;
}

// ---------------------------------------------------------------- entry routines

int ShowCallBackSummaryReport(int tag)
{
    auto *f = findReport<TFormServisTakipReport>(QStringLiteral("FormServisTakipReport"));
    if (!f) {
        f = new TFormServisTakipReport(WorkshopWindowOwner());
        f->setModal(false);
        // Only a new window is initialised and given its dealers. A reused one keeps its criteria,
        // its rows and the dealer list it loaded the first time.
        RunGuarded([f] {
            f->FormCreate();
            openDealers(f->criteria);
        });
    }
    f->setProperty("tag", tag);
    bringForward(f);
    return -1;
}

// Works like ShowCallBackSummaryReport(): the tag is replaced on each call, also for a reused
// window, and the result is -1 whether the window was found or created.
int ShowMaintenanceReminderReport(int tag)
{
    auto *f = findReport<TFormBakimTakipReport>(QStringLiteral("FormBakimTakipReport"));
    if (!f) {
        f = new TFormBakimTakipReport(WorkshopWindowOwner());
        f->setModal(false);
        RunGuarded([f] {
            f->FormCreate();
            openDealers(f->criteria);
        });
    }
    f->setProperty("tag", tag);
    bringForward(f);
    return -1;
}
