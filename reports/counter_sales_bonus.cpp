/*
 * Lists counter-sale campaign lines for every dealer that sold in a period and works out the
 * support due on them. btnListeleClick() checks the input, asks Dealers() for the codes, calls the
 * server once per dealer and keeps the rows in memory; only then does it run the acceptance pass
 * and let appendRows() fill TblSonuc, which the grid and the Excel export use. Events are
 * processed between dealers, so the window stays usable, and the flags m_running, m_cancel and
 * m_closeAsked carry a cancel or close request into the loop. The window therefore must not go
 * away while a run is on the call stack.
 */
#include "reports/counter_sales_bonus.h"

#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/report_framework.h"
#include "reports/reports_services.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The listing's columns that CampaignListingRow does not carry, kept beside each row.
const char *const kCsbExtraColumns[] = {"KDV", "PAKETNO", "CLAIMNO", "SATIS_NO"};

// Describes one column of the result table. The entries are filled by position, so a new member
// belongs at the end, with a default.
struct CsbColumn {
    const char *field;
    QMetaType::Type type;
    // Decoded as UTF-8 because of the Turkish letters, whereas field names are read as Latin-1.
    const char *caption;
    // Null leaves the field's own display format; a hidden column without a format has to spell
    // out nullptr to reach the next member.
    const char *format = nullptr;
    // A hidden column is still created and filled by appendRows(); it just does not start out
    // visible.
    bool hidden = false;
};

// The list's order is the order in which the fields are added to TblSonuc. Each name that
// appendRows() sets must appear here, the four of kCsbExtraColumns included.
const QVector<CsbColumn> &csbColumns()
{
    static const QVector<CsbColumn> c{
        {"SERVIS_KOD", QMetaType::QString, "Bayi Kod"},
        {"BAYI_ADI", QMetaType::QString, "Bayi Adı"},
        {"ISEMRI_NO", QMetaType::QString, "İş Emri No"},
        {"FAT_NO", QMetaType::QString, "Fatura No"},
        {"ARAC_GIRIS_TRH", QMetaType::QDateTime, "Fatura Tarih", "dd.MM.yyyy"},
        {"SIRANO", QMetaType::Int, "SıraNo"},
        {"PARCA_ISCILIK", QMetaType::QString, "P/I"},
        {"STOK_KOD_NO", QMetaType::QString, "Kodu"},
        {"STOK_ADI", QMetaType::QString, "Adı"},
        {"MIKTAR", QMetaType::Double, "Miktar", ",0.##"},
        {"BIRIM_FIYAT", QMetaType::Double, "Son Alış Fiyat", ",0.00"},
        {"SAT_FYT", QMetaType::Double, "Satış Liste Fiyat", ",0.00"},
        {"ALIS_FYT", QMetaType::Double, "Alış Liste Fiyat", ",0.00"},
        {"ISK_ORAN", QMetaType::Double, "Müş.İsk.", ",0.00"},
        {"MUS_TUTAR", QMetaType::Double, "Müş.Tutar", ",0.00"},
        {"MER_FAT", QMetaType::Double, "Mer.Destek Oran", ",0.00"},
        {"MER_KBL_ADET", QMetaType::Double, "Kabul Adet", ",0.##"},
        {"MER_KBL", QMetaType::Double, "Kabul Oran", ",0.00"},
        {"DESTEK_TUTAR", QMetaType::Double, "Destek Tutar", ",0.00"},
        {"ALIS_ADET", QMetaType::Double, "Alış Adet", ",0.##"},
        {"SERVIS_ADET", QMetaType::Double, "Servis Çıkış Adet", ",0.##"},
        {"OZEL_ALIS_ADET", QMetaType::Double, "Özel Alış Adet", ",0.##"},
        {"ORG_TIP", QMetaType::Int, "YP.Org."},
        {"FIRMA_ADI", QMetaType::QString, "Müşteri Adı"},
        {"KDV", QMetaType::Double, "KDV", ",0.##"},
        {"ALT_TIP", QMetaType::QString, "Kamp.Grubu"},
        {"EX_NO", QMetaType::Double, "Ext.No", "0"},
        {"SASE_NO", QMetaType::QString, "Şase No", nullptr, true},
        {"ARAC_TIP", QMetaType::QString, "Araç Model", nullptr, true},
        {"KM", QMetaType::Double, "Km", ",0", true},
        {"GARANTI_TIPI", QMetaType::QString, "GrnTip", nullptr, true},
        {"KAMPNO", QMetaType::Double, "Kamp.No", "0", true},
        {"PAKETNO", QMetaType::Double, "Paket No", "0", true},
        {"CLAIMNO", QMetaType::Double, "Claim No", "0", true},
        {"ISK_MUS", QMetaType::Double, "Kamp.Müş.İsk.", ",0.00", true},
        {"IE_ISK", QMetaType::Double, "İE.İsk", ",0.00", true},
        {"PAY", QMetaType::QString, "Ana Grup", nullptr, true},
        {"UA_VAR", QMetaType::QString, "Ürün Ağacında Var", nullptr, true},
        {"DOC_VAR", QMetaType::Int, "Döküman Var", nullptr, true},
        {"SATIS_NO", QMetaType::QString, "Fatura Ref.", nullptr, true},
    };
    return c;
}

// An unset box gives an invalid QDateTime, which btnListeleClick() refuses through IsRealDate().
QDateTime csbDate(const QDateEdit *e) { return e->date() > kNoDate ? QDateTime(e->date(), QTime(0, 0)) : QDateTime(); }

}   // namespace

// Both days count in full: the upper limit is midnight after the last day, compared with "<", so
// for 1 to 31 May an invoice of 31 May 23:30 is still in. A null OZELKOD is turned into an empty
// text first, because null NOT IN (...) is not true in SQL and would drop the invoice.
QStringList TFormBankoPrim::Dealers(const QDate &from, const QDate &to)
{
    // Counter-sale invoices and returns with a positive total, without the sales between
    // dealers and the distributor's returns.
    const PgResult r = MainConnection().exec(
        u"SELECT DISTINCT B.BAYI FROM BSATIS B WHERE B.FATARIH >= :T1 AND B.FATARIH < :T2 AND B.TIP IN ('F', 'R') "
        "AND B.SAT_TIP = 'P' AND COALESCE(B.GER_TUT, 0) > 0 AND COALESCE(B.OZELKOD, '') NOT IN ('BB', 'DI') "
        "ORDER BY B.BAYI"_s,
        {{u"T1"_s, QDateTime(from, QTime(0, 0))}, {u"T2"_s, QDateTime(to.addDays(1), QTime(0, 0))}});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
    return out;
}

TFormBankoPrim::TFormBankoPrim(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormBankoPrim"_s);
    setWindowTitle(u"Banko Prim Raporu"_s);
    resize(1150, 620);
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    deTarih1 = OptionalDateBox(this, "deTarih1");
    deTarih2 = OptionalDateBox(this, "deTarih2");
    edOran = new QLineEdit(u"5"_s, this);
    edOran->setObjectName(u"edOran"_s);
    edOran->setMaximumWidth(60);
    top->addWidget(new QLabel(u"Satış Baş.Tarih"_s, this));
    top->addWidget(deTarih1);
    top->addWidget(new QLabel(u"Satış Bit.Tarih"_s, this));
    top->addWidget(deTarih2);
    top->addWidget(new QLabel(u"YP Destek Oranı"_s, this));
    top->addWidget(edOran);
    btnListele = AddFormButton(this, top, "btnListele", u"Listele"_s);
    btnExcel = AddFormButton(this, top, "btnExcel", u"Excel Aktar"_s);
    pbBayi = new QProgressBar(this);
    pbBayi->setObjectName(u"pbBayi"_s);
    // Qt fills in the value and the maximum, so the bar reads "3 / 12 bayi" after the third of
    // twelve dealers.
    pbBayi->setFormat(u"%v / %m bayi"_s);
    pbBayi->hide();
    top->addWidget(pbBayi, 1);
    btnIptal = AddFormButton(this, top, "btnIptal", u"İptal"_s);
    // Usable only during a run; btnListeleClick() switches it on and its scope guard switches it
    // off again.
    btnIptal->setEnabled(false);
    top->addStretch();
    btnKapat = AddFormButton(this, top, "btnKapat", u"Kapat"_s);
    l->addLayout(top);

    TblSonuc = new Dataset(this);
    // The fields are defined before the table is opened, since no statement supplies them.
    for (const CsbColumn &c : csbColumns()) {
        Field &f = TblSonuc->addField(QString::fromLatin1(c.field), c.type);
        f.setDisplayLabel(QString::fromUtf8(c.caption));
        if (c.format) f.setDisplayFormat(QString::fromLatin1(c.format));
        if (c.hidden) f.setVisible(false);
    }
    TblSonuc->field(u"BAYI_ADI"_s).setReadOnly(true);
    TblSonuc->open();
    DsSonuc = new DatasetModel(TblSonuc, this);
    grid = new GridView(this, u"cxGrid1DBTableView1"_s);
    grid->setModel(DsSonuc);
    grid->setFooterVisible(true);
    for (const char *f : {"MUS_TUTAR", "DESTEK_TUTAR"}) grid->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
    // Counts the lines listed, next to the two amount totals.
    grid->setFooterSummary(u"STOK_KOD_NO"_s, SummaryKind::Count, u",0"_s);
    l->addWidget(grid, 1);

    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { btnListeleClick(); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { btnExcelClick(); }));
    connect(btnIptal, &QPushButton::clicked, this, [this] { cancelRun(); });
    // Goes through the overridden reject(), as Esc and the title bar's close button do in a
    // QDialog, so every way out respects a running listing.
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

// The grid goes first, while DsSonuc and TblSonuc, which it reads, still exist; these are freed
// afterwards as children of the dialog. Left to the child cleanup, it could outlive its model.
TFormBankoPrim::~TFormBankoPrim() { delete grid; }

// Returning without QDialog::reject() keeps the dialog visible and its event loop running, which
// matters because btnListeleClick() may be further down the call stack and still uses the members.
void TFormBankoPrim::reject()
{
    // A close during a run stops it after the current dealer; the window closes then.
    if (m_running) {
        m_cancel = true;
        m_closeAsked = true;
        return;
    }
    QDialog::reject();
}

// Expects rows on which the acceptance pass has already run, and one entry in extras for each row
// at the same index.
void TFormBankoPrim::appendRows(const QVector<CampaignListingRow> &rows, const QVector<QVariantList> &extras,
                                double statementNo)
{
    // Loaded at the first call and kept for the life of the window, so later dealers and later
    // runs cost no further query. A code that is not in the table gets an empty name.
    if (m_names.isEmpty()) {
        const PgResult n = MainConnection().exec(u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR"_s);
        for (int i = 0; i < n.rowCount(); ++i) m_names.insert(n.value(i, 0).toString(), n.value(i, 1).toString());
    }
    const auto num = [](double v) { return QVariant(v); };
    for (int i = 0; i < rows.size(); ++i) {
        // Each row is written between append() and post(). The customer amount is list price times
        // quantity less the discount: 20 percent off 50.00 for 3 pieces gives 0.8 * 50 * 3 = 120.
        const CampaignListingRow &r = rows[i];
        TblSonuc->append();
        const auto set = [&](const char *f, const QVariant &v) { TblSonuc->setValue(QString::fromLatin1(f), v); };
        set("SERVIS_KOD", r.SERVIS_KOD);
        set("BAYI_ADI", m_names.value(r.SERVIS_KOD));
        set("ISEMRI_NO", r.ISEMRI_NO);
        set("FAT_NO", r.FAT_NO);
        set("ARAC_GIRIS_TRH", r.ARAC_GIRIS_TRH);
        set("SIRANO", r.SIRANO);
        set("PARCA_ISCILIK", r.PARCA_ISCILIK);
        set("STOK_KOD_NO", r.STOK_KOD_NO);
        set("STOK_ADI", r.STOK_ADI);
        set("MIKTAR", num(r.MIKTAR));
        set("BIRIM_FIYAT", num(r.BIRIM_FIYAT));
        set("SAT_FYT", num(r.SAT_FYT));
        set("ALIS_FYT", num(r.ALIS_FYT));
        set("ISK_ORAN", num(r.ISK_ORAN));
        set("MUS_TUTAR", (100 - r.ISK_ORAN) / 100 * r.SAT_FYT * r.MIKTAR);
        set("MER_FAT", num(r.MER_FAT));
        // A line that was not accepted leaves the accepted rate, accepted quantity and support
        // amount unset instead of showing zeros. For an accepted one the support is the rate
        // applied to the last purchase price: 10 percent of 200.00 for 3 pieces gives 60.
        if (r.accepted) {
            set("MER_KBL", num(r.MER_KBL));
            // Only part lines have an accepted quantity of their own; other lines use the full
            // MIKTAR in the amount below.
            if (r.isPart()) set("MER_KBL_ADET", num(r.MER_KBL_ADET));
            set("DESTEK_TUTAR", r.MER_KBL / 100 * r.BIRIM_FIYAT * (r.isPart() ? r.MER_KBL_ADET : r.MIKTAR));
        }
        set("ALIS_ADET", num(r.ALIS_ADET));
        set("SERVIS_ADET", num(r.SERVIS_ADET));
        set("OZEL_ALIS_ADET", num(r.OZEL_ALIS_ADET));
        set("ORG_TIP", r.ORG_TIP);
        set("FIRMA_ADI", r.FIRMA_ADI);
        set("ALT_TIP", r.ALT_TIP);
        set("EX_NO", statementNo);
        set("SASE_NO", r.SASE_NO);
        set("ARAC_TIP", r.ARAC_TIP);
        set("KM", num(r.KM));
        set("GARANTI_TIPI", r.GARANTI_TIPI);
        set("KAMPNO", num(r.KAMPNO));
        set("ISK_MUS", num(r.ISK_MUS));
        set("IE_ISK", num(r.IE_ISK));
        set("PAY", r.PAY);
        set("UA_VAR", r.UA_VAR);
        set("DOC_VAR", r.DOC_VAR);
        const QVariantList &x = extras[i];
        // Matches by position, so btnListeleClick() must collect the values in the order of
        // kCsbExtraColumns.
        for (int k = 0; k < int(std::size(kCsbExtraColumns)); ++k) set(kCsbExtraColumns[k], x.value(k));
        TblSonuc->post();
    }
}

void TFormBankoPrim::btnListeleClick()
{
    // The loop below processes events, so this method could be entered again during a run; a
    // second run would reset the flags and the table under the first.
    if (m_running) return;
    const QDateTime from = csbDate(deTarih1), to = csbDate(deTarih2);
    if (!IsRealDate(from) || !IsRealDate(to)) return ShowWarning(u"Lütfen Başlangıç ve Bitiş Tarihini giriniz!"_s);
    const QString rateText = edOran->text().trimmed();
    if (rateText.isEmpty()) return ShowWarning(u"Lütfen YP.Destek Oranını giriniz!"_s);
    // The rate is checked before the first dealer, so that a bad one runs nothing.
    bool ok = false;
    // Whole numbers only: "5" passes, while "5.5" and "5,5" leave ok false.
    const int rate = rateText.toInt(&ok);
    if (!ok) {
        edOran->setFocus();
        return ShowWarning(u"YP Destek Oranı tam sayı olmalıdır: %1"_s.arg(rateText));
    }
    // Reached only with valid input, so a refused entry leaves the previous listing on screen.
    TblSonuc->close();
    TblSonuc->open();
    const QStringList dealers = Dealers(from.date(), to.date());
    m_running = true;
    // Clears requests left from an earlier run; a stale m_cancel would stop this one before its
    // first dealer.
    m_cancel = m_closeAsked = false;
    btnListele->setEnabled(false);
    btnIptal->setEnabled(true);
    pbBayi->setRange(0, int(dealers.size()));
    pbBayi->setValue(0);
    pbBayi->show();
    // Runs on every way out, exceptions included, so the buttons and m_running cannot stay in the
    // running state.
    const auto finish = qScopeGuard([this] {
        m_running = false;
        btnListele->setEnabled(true);
        btnIptal->setEnabled(false);
        pbBayi->hide();
    });
    // One listing per dealer, each with a statement number of its own from 100000: the lines
    // of every public counter-sale campaign, those on a statement included.
    Dataset call(&DM1().ReportConnection());
    call.setSql(u"SELECT * FROM SP_GET_BANKOKAMPANYADESTEK(:BAYI, 2, :TARIH1, :TARIH2, :ORAN, :EX_NO, 'B', 0, "
                "CAST(1 AS smallint))"_s);
    double statementNo = 100000;
    // Rows are held per dealer together with their statement number, because acceptance and
    // display start only after the last server call. perDealerExtras runs parallel to it by index.
    QList<QPair<double, QVector<CampaignListingRow>>> perDealer;
    QList<QVector<QVariantList>> perDealerExtras;
    for (const QString &dealer : dealers) {
        // Lets a click on btnIptal or a close request through, which the next line then acts on.
        // This is the point between two dealers where m_cancel takes effect.
        QApplication::processEvents();
        if (m_cancel) break;
        call.close();
        call.setParam(u"BAYI"_s, dealer);
        call.setParam(u"TARIH1"_s, from);
        call.setParam(u"TARIH2"_s, to);
        call.setParam(u"ORAN"_s, double(rate));
        call.setParam(u"EX_NO"_s, statementNo);
        ReportRunOptions o;
        o.parent = this;
        o.shownValues = {dealer, from, to, rate, statementNo};
        // Drops the dealer whose call was cancelled but keeps those before it; they still go
        // through acceptance and are shown.
        if (RunReportQuery(call, o) == RunOutcome::Cancelled) break;
        QVector<CampaignListingRow> rows;
        QVector<QVariantList> extras;
        for (int r = 0; r < call.recordCount(); ++r) {
            // A column missing from the result yields an empty QVariant instead of a failed
            // lookup.
            rows << ReadCampaignListingRow([&](const QString &f) { return call.findField(f) ? call.rowValue(r, f) : QVariant(); });
            QVariantList x;
            for (const char *f : kCsbExtraColumns) x << call.rowValue(r, QString::fromLatin1(f));
            extras << x;
        }
        perDealer << qMakePair(statementNo, rows);
        perDealerExtras << extras;
        // Advances also when a dealer returned no lines: the first has 100000, the third 100002.
        statementNo += 1;
        pbBayi->setValue(pbBayi->value() + 1);
    }
    // The acceptance of the statements, per dealer: part lines are limited by the purchases.
    BusyCursor busy;
    // Holds back repainting while the rows are added one by one.
    grid->setUpdatesEnabled(false);
    for (int i = 0; i < perDealer.size(); ++i) {
        // Has to come before appendRows(), which copies the acceptance flag, rate and quantity
        // from these rows.
        AcceptCampaignListing(perDealer[i].second, CampaignListingKind::CounterSale, true);
        appendRows(perDealer[i].second, perDealerExtras[i], perDealer[i].first);
        QApplication::processEvents();
    }
    grid->setUpdatesEnabled(true);
    TblSonuc->first();
    // Carries out the close that reject() put off. The base version is called because m_running is
    // still true until the scope guard runs, and the own reject() would merely set the flags
    // again.
    if (m_closeAsked) QDialog::reject();
}

void TFormBankoPrim::btnExcelClick() { ExportGrid(u"E"_s, grid, true); }

int ShowCounterSalesBonusReport()
{
    // Compares exactly, so a lower-case "y" is refused as well.
    if (CurrentUser.diger18 != u"Y"_s && CurrentUser.diger18 != u"E"_s) {
        ShowWarning(u"Yetkiniz yok!"_s);
        return -1;
    }
    // Lives on the stack, which works because execDialog() is modal and reject() holds the window
    // open until a run has ended.
    TFormBankoPrim form;
    Ui().execDialog(&form);
    return 0;
}
