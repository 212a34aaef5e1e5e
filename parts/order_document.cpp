#include "parts/order_document.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/order_campaigns.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"
#include "parts/stock_comparison.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

// --- rules ---------------------------------------------------------------------------------

QString OrderDisplayNumber(double orderNo, const QString &orderType, const QString &campaignCode)
{
    const QString six = QStringLiteral("%1").arg(qlonglong(std::llround(orderNo)), 6, 10, QLatin1Char('0'));
    const QString letter = orderType.left(1).toUpper();
    if (letter == QLatin1String("K")) {
        const QString code = campaignCode.trimmed();
        if (!code.isEmpty()) return letter + code.left(7) + u'/' + six;
        return letter + six;
    }
    return six;
}

double RoundOrderQuantity(double quantity)
{
    const double f = std::floor(quantity);
    const double d = quantity - f;
    if (std::fabs(d - 0.5) < 1e-9) return std::fmod(f, 2.0) == 0 ? f : f + 1;
    return std::round(quantity);
}

QString NormaliseBoDurum(const QString &typed)
{
    const QString u = typed.trimmed().toUpper();
    if (u == QLatin1String("BO") || u == QLatin1String("LS") || u == QLatin1String("S")) return u;
    if (u.startsWith(u'L')) return QStringLiteral("LS");
    return QStringLiteral("BO");
}

OrderTotals ComputeOrderTotals(const QVector<OrderLineAmounts> &lines, double vfOran)
{
    OrderTotals t;
    for (const OrderLineAmounts &l : lines) {
        t.toplam += l.amount;
        t.isk += l.amount * l.discount / 100.0;
        t.kdv += l.amount * (100.0 - l.discount) / 100.0 * l.vat / 100.0;
    }
    t.vf = RoundTo2(vfOran * (t.toplam - t.isk) / 100.0);
    t.net = t.toplam - t.isk + t.vf;
    t.genel = t.net + t.kdv;
    return t;
}

namespace {

QString numberList(const QVector<double> &nos)
{
    QStringList l;
    for (double n : nos) l << QString::number(n, 'f', 0);
    return l.join(u',');
}

const char *kHeaderColumns =
    "SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, TOPLAM_TUTAR, ISK_TUTAR, NET_TUTAR, KDV_TUTAR,"
    " GENEL_TOPLAM, ISKONTO, VF_ORAN, VF_TUTAR, AKTARILDI, TED_AKTAR, TED_AKTRH, TED_AKUSR, DIST_SIPNO, HATALI,"
    " SIP_DURUM, SEVK_YERI, ODEYEN, ORG_TIP, ODE_TIP, PER_KOD, ONAY_PER, KAMP_KOD, TAM_TESLIM, SASENO, REF_BEL_ID,"
    " UPD_DATE, UPD_USER";

QString paramsOf(const QString &cols)
{
    QStringList out;
    for (const QString &c : cols.split(u',')) out << u':' + c.trimmed();
    return out.join(QStringLiteral(", "));
}
QString assignmentsOf(const QString &cols, const QStringList &skip)
{
    QStringList out;
    for (const QString &raw : cols.split(u',')) {
        const QString c = raw.trimmed();
        if (!skip.contains(c)) out << c + QStringLiteral(" = :") + c;
    }
    return out.join(QStringLiteral(", "));
}

const char *kLineColumns =
    "SIP_NO, SIRA_NO, STOK_NO, STOK_KODU, STOK_ADI, BRM_FYT, SIP_MIK, SIP_TUTAR, ISK_ORAN, KDV, GELEN_MIK,"
    " BACK_ORDER, SON_GELEN, BO_DURUM, TED_STATU, TAV_MIKTAR, ORJ_KOD, DEGIS_TIP, TESLIM_TRH, ACIKLAMA, UPD_DATE,"
    " UPD_USER";

void ensureOrderLists()
{
    ValueLists &v = ValueLists::instance();
    if (v.find(QStringLiteral("cxYpSipOrg"))) return;
    v.put(QStringLiteral("cxYpSipOrg"), ValueLists::pairs({{1, QStringLiteral("OM")}, {2, QStringLiteral("OB")}}));
    v.put(QStringLiteral("cxYpOrgKod"),
          ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("OM")}, {2, QStringLiteral("OB")},
                             {3, QStringLiteral("OM,OB")}, {4, QStringLiteral("IM")}, {5, QStringLiteral("OM,IM")},
                             {6, QStringLiteral("OB,IM")}, {7, QStringLiteral("OM,OB,IM")}}));
    v.put(QStringLiteral("cxYpTedAktar"),
          ValueLists::pairs({{0, QStringLiteral("Gönderilmedi")}, {1, QStringLiteral("Gönderildi")},
                             {2, QStringLiteral("Hatalı")}, {10, QStringLiteral("Sorgula")},
                             {11, QStringLiteral("Sorgulandı")}, {12, QStringLiteral("Kesinleştir")}}));
    v.put(QStringLiteral("cxYpSpStatu"),
          ValueLists::pairs({{0, QStringLiteral("Bekliyor")}, {1, QStringLiteral("Aktarıldı")},
                             {2, QStringLiteral("Hatalı")}, {3, QStringLiteral("Faturalandı")},
                             {4, QStringLiteral("İptal")}, {9, QStringLiteral("Onay Bekliyor")},
                             {10, QStringLiteral("Sorgu")}, {11, QStringLiteral("Sorgulandı")}}));
    v.put(QStringLiteral("cxYpSipTip"), ValueLists::pairs({{QStringLiteral("S"), QStringLiteral("Stok")},
                                                           {QStringLiteral("A"), QStringLiteral("Acil")}}));
    v.put(QStringLiteral("cxYpBoDurum"), ValueLists::pairs({{QString(), QString()},
                                                            {QStringLiteral("BO"), QStringLiteral("BO")},
                                                            {QStringLiteral("LS"), QStringLiteral("LS")},
                                                            {QStringLiteral("S"), QStringLiteral("S")}}));
}

}   // namespace

void EnsureOrderValueLists() { ensureOrderLists(); }

QHash<double, double> OrderDiscounts(const QString &orderType, const QString &paymentTerm, int org,
                                     const QString &account, const QVector<double> &stokNos)
{
    QHash<double, double> out;
    if (stokNos.isEmpty()) return out;
    if (paymentTerm.trimmed() == QLatin1String("0090")) {
        for (double n : stokNos) out.insert(n, 0);
        return out;
    }
    const QString sipTip = orderType.left(1).toUpper() == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("S");
    auto q = OpenQuery(QStringLiteral(
        "SELECT s.STOK_NO, COALESCE(ERP_ISK_ORAN(:BAYI, CAST(:ORG AS smallint), :TIP,"
        " CASE WHEN :ORG2 = 2 THEN s.RABAT ELSE s.RABAT1 END), 0) AS ISK"
        " FROM STOK s WHERE s.STOK_NO = ANY(CAST(string_to_array(:L, ',') AS double precision[]))"));
    q->setParam(QStringLiteral("BAYI"), account);
    q->setParam(QStringLiteral("ORG"), org);
    q->setParam(QStringLiteral("ORG2"), org);
    q->setParam(QStringLiteral("TIP"), sipTip);
    q->setParam(QStringLiteral("L"), numberList(stokNos));
    q->open();
    for (int r = 0; r < q->recordCount(); ++r)
        out.insert(q->rowValue(r, QStringLiteral("STOK_NO")).toDouble(), q->rowValue(r, QStringLiteral("ISK")).toDouble());
    for (double n : stokNos)
        if (!out.contains(n)) out.insert(n, 0);
    return out;
}

QString OrderOrganisationCheck(double orderNo, int org, bool packCheck)
{
    auto q = OpenQuery(QStringLiteral(
        "SELECT d.STOK_KODU, COALESCE(s.ORG_KOD, 0) AS ORG_KOD, d.SIP_MIK,"
        " CASE WHEN :ORG = 2 THEN s.QTY2 ELSE s.QTY END AS PAKET"
        " FROM VERSIPDE d LEFT JOIN LATERAL (SELECT x.ORG_KOD, x.QTY, x.QTY2 FROM STOK x WHERE x.STOK_NO = d.STOK_NO"
        " LIMIT 1) s ON true WHERE d.SIP_NO = :NO ORDER BY d.SIRA_NO"));
    q->setParam(QStringLiteral("ORG"), org);
    q->setParam(QStringLiteral("NO"), orderNo);
    q->open();
    QStringList lines;
    for (int r = 0; r < q->recordCount(); ++r) {
        const int partOrg = q->rowValue(r, QStringLiteral("ORG_KOD")).toInt();
        const double pack = q->rowValue(r, QStringLiteral("PAKET")).toDouble();
        const double qty = q->rowValue(r, QStringLiteral("SIP_MIK")).toDouble();
        bool listed = (partOrg & org) == 0;
        if (packCheck && pack > 1.00001) {
            const double ratio = qty / (pack + 0.0000001);
            if (std::fabs(ratio - std::round(ratio)) > 0.0001) listed = true;
        }
        if (!listed) continue;
        QString t = q->rowValue(r, QStringLiteral("STOK_KODU")).toString() + QStringLiteral(" : ") + QString::number(partOrg);
        if (packCheck) t += QStringLiteral("/ Paket Adedi:") + QString::number(pack);
        lines << t;
    }
    return lines.join(u'\n');
}

// --- the window ----------------------------------------------------------------------------

TFormsipver::TFormsipver(QWidget *parent) : EditorDialog(parent)
{
    setCloseRule([this] {
        if (!RefuseUnsaved({Table1, TableAyrinti}, QStringLiteral("Değişikliği Saklayın yada İptal Ediniz!"))()) return false;
        if (Oneri) Oneri->hide();
        return true;
    });
    ensureOrderLists();
    setObjectName(QStringLiteral("Formsipver"));
    setWindowTitle(QStringLiteral("Verilen Siparisler"));
    resize(1180, 760);

    QSipTip = new Dataset(this);
    QSipTip->setSql(QStringLiteral("SELECT SIPTIP_KOD, SIPTIP_AD FROM SIPTIP ORDER BY SIPTIP_KOD"));
    QSipTip->setReadOnly(true);
    QSipTip->open();
    QSipOde = new Dataset(this);
    QSipOde->setSql(QStringLiteral("SELECT btrim(SIPODE_KOD) AS SIPODE_KOD, SIPODE_AD FROM SIPODE ORDER BY SIPODE_KOD"));
    QSipOde->setReadOnly(true);
    QSipOde->open();

    buildHeader();
    buildSearch();
    buildLines();

    auto *buttons = new QHBoxLayout;
    btnDegistir = NamedButton(this, "btnDegistir", QStringLiteral("&Değiştir"));
    btnSakla = NamedButton(this, "btnSakla", QStringLiteral("&Sakla"));
    btnVazgec = NamedButton(this, "btnVazgec", QStringLiteral("&Vazgeç"));
    btnStokSorgula = NamedButton(this, "btnStokSorgula", QStringLiteral("Stok Sorgula"));
    btnBoListesi = NamedButton(this, "btnBoListesi", QStringLiteral("Norva B/O Listesi"));
    btnMerkezTeklif = NamedButton(this, "btnMerkezTeklif", QStringLiteral("Merkez Teklif Durumu"));
    btnYazdir = NamedButton(this, "btnYazdir", QStringLiteral("Yazdır"));
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("Kapat"));
    for (QPushButton *b : {btnDegistir, btnSakla, btnVazgec, btnStokSorgula, btnBoListesi, btnMerkezTeklif, btnYazdir})
        buttons->addWidget(b);
    buttons->addStretch(1);
    lblDurum = new QLabel(this);
    lblDurum->setObjectName(QStringLiteral("lblDurum"));
    lblDurum->setMinimumWidth(110);
    buttons->addWidget(lblDurum);
    buttons->addWidget(btnKapat);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pnlBaslik);
    auto *middle = new QHBoxLayout;
    auto *searchBox = new QVBoxLayout;
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(lblAraMod);
    modeRow->addWidget(edAra, 1);
    searchBox->addLayout(modeRow);
    searchBox->addWidget(dbgStok, 1);
    middle->addLayout(searchBox, 2);
    auto *linesBox = new QVBoxLayout;
    auto *lineTools = new QHBoxLayout;
    lineTools->addWidget(new QLabel(QStringLiteral("Aranan Parça Kodu"), this));
    lineTools->addWidget(edArananKod);
    lineTools->addWidget(new QLabel(QStringLiteral("Aranan Parça Adi"), this));
    lineTools->addWidget(edArananAd);
    for (QPushButton *b : {btnStokKarti, btnKampanya, btnExcel, btnFiyatGuncelle}) lineTools->addWidget(b);
    lineTools->addStretch(1);
    linesBox->addLayout(lineTools);
    linesBox->addWidget(dbgAyrinti, 1);
    middle->addLayout(linesBox, 5);
    lay->addLayout(middle, 1);
    lay->addLayout(buttons);

    const auto on = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [f] { RunGuarded(f); });
    };
    on(btnDegistir, [this] { btnDegistirClick(); });
    on(btnSakla, [this] { btnSaklaClick(); });
    on(btnVazgec, [this] { btnVazgecClick(); });
    on(btnStokSorgula, [this] { btnStokSorgulaClick(); });
    on(btnBoListesi, [this] { btnBoListesiClick(); });
    on(btnMerkezTeklif, [this] { btnMerkezTeklifClick(); });
    on(btnYazdir, [this] { btnYazdirClick(); });
    on(btnBayiSec, [this] { btnBayiSecClick(); });
    on(btnStokKarti, [this] { btnStokKartiClick(); });
    on(btnKampanya, [this] { btnKampanyaClick(); });
    on(btnExcel, [this] { btnExcelClick(); });
    on(btnFiyatGuncelle, [this] { btnFiyatGuncelleClick(); });
    connect(btnKapat, &QPushButton::clicked, this, [this] {
        if (isEditingSomething()) {
            ShowWarning(QStringLiteral("Değişikliği Saklayın yada İptal Ediniz!"));
            return;
        }
        result = orderNo();
        done(QDialog::Accepted);
    });

    Oneri = new TFormOneri(this);
    refreshStates();
}

TFormsipver::~TFormsipver()
{
    if (Oneri) Oneri->hide();
}

void TFormsipver::buildHeader()
{
    Table1 = new Dataset(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setSql(QStringLiteral("SELECT ") + QLatin1String(kHeaderColumns) +
                   QStringLiteral(" FROM VERSIPMA WHERE SIPARIS_NO = :SIPARIS_NO"));
    Table1->setParam(QStringLiteral("SIPARIS_NO"), -1.0);
    const QString cols = QLatin1String(kHeaderColumns);
    Table1->setInsertSql(QStringLiteral("INSERT INTO VERSIPMA (") + cols + QStringLiteral(") VALUES (") + paramsOf(cols) +
                         u')');
    // The header is written only while it is as it was loaded: the last save's time and the
    // transfer state (another save, or the hand-over of the order, refuse this one).
    Table1->setModifySql(QStringLiteral("UPDATE VERSIPMA SET ") + assignmentsOf(cols, {QStringLiteral("SIPARIS_NO")}) +
                         QStringLiteral(" WHERE SIPARIS_NO = :OLD_SIPARIS_NO AND UPD_DATE IS NOT DISTINCT FROM"
                                        " :OLD_UPD_DATE AND COALESCE(TED_AKTAR, 0) = COALESCE(:OLD_TED_AKTAR, 0)"));
    Table1->setCachedUpdates(true);
    Table1->describeFields();
    const auto label = [this](const char *f, const QString &l) { Table1->field(QLatin1String(f)).setDisplayLabel(l); };
    label("SIPARIS_NO", QStringLiteral("Sip.Sıra No"));
    label("SIPARIS_TRH", QStringLiteral("Tarih"));
    label("SIPARIS_TURU", QStringLiteral("Sipariş Türü"));
    label("CARI_KODU", QStringLiteral("Bayi Kodu"));
    label("SIP_NO_MAL", QStringLiteral("Sipariş No"));
    label("ORG_TIP", QStringLiteral("Org.Tipi"));
    label("ODE_TIP", QStringLiteral("Ödeme Şartı"));
    for (const char *f : {"SIPARIS_NO", "SIPARIS_TRH", "SIPARIS_TURU", "CARI_KODU"}) Table1->field(QLatin1String(f)).setRequired(true);
    Table1->field(QStringLiteral("SIPARIS_NO")).setDisplayFormat(QStringLiteral("000000"));
    for (const char *f : {"TOPLAM_TUTAR", "ISK_TUTAR", "NET_TUTAR", "KDV_TUTAR", "GENEL_TOPLAM", "VF_TUTAR", "ISKONTO", "VF_ORAN"})
        Table1->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,##0.00"));
    Table1->beforeEdit = [this](Dataset &) { headerBeforeEdit(); };
    Table1->beforePost = [this](Dataset &) { headerBeforePost(); };
    connect(Table1, &Dataset::stateChanged, this, [this] { refreshStates(); });
    connect(Table1, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f) headerFieldChanged(f->name());
    });

    pnlBaslik = new QGroupBox(this);
    pnlBaslik->setObjectName(QStringLiteral("pnlBaslik"));
    auto *g = new QGridLayout(pnlBaslik);
    const auto edit = [this](const char *name, const char *field, bool ro) {
        auto *e = new DBEdit(pnlBaslik);
        e->setObjectName(QLatin1String(name));
        e->setDataBinding(Table1, QLatin1String(field));
        if (ro) e->link().setReadOnly(true);
        return e;
    };
    edTarih = new DBDateEdit(pnlBaslik);
    edTarih->setObjectName(QStringLiteral("edTarih"));
    edTarih->setDataBinding(Table1, QStringLiteral("SIPARIS_TRH"));
    cbSipTuru = new DBLookupCombo(pnlBaslik);
    cbSipTuru->setObjectName(QStringLiteral("cbSipTuru"));
    cbSipTuru->setListSource(QSipTip, QStringLiteral("SIPTIP_KOD"), QStringLiteral("SIPTIP_KOD;SIPTIP_AD"));
    cbSipTuru->setDataBinding(Table1, QStringLiteral("SIPARIS_TURU"));
    edCariKod = edit("edCariKod", "CARI_KODU", true);
    btnBayiSec = NamedButton(pnlBaslik, "btnBayiSec", QStringLiteral("Bayi Seç"));
    lblBayiAdi = new QLabel(pnlBaslik);
    lblBayiAdi->setObjectName(QStringLiteral("lblBayiAdi"));
    lblBayiAdi->setMinimumWidth(260);
    edSipNo = edit("edSipNo", "SIPARIS_NO", true);
    edSipNoMal = edit("edSipNoMal", "SIP_NO_MAL", true);
    cbOrgTip = new DBComboBox(pnlBaslik);
    cbOrgTip->setObjectName(QStringLiteral("cbOrgTip"));
    cbOrgTip->setValueList(QStringLiteral("cxYpSipOrg"));
    cbOrgTip->setDataBinding(Table1, QStringLiteral("ORG_TIP"));
    cbOdeTip = new DBLookupCombo(pnlBaslik);
    cbOdeTip->setObjectName(QStringLiteral("cbOdeTip"));
    cbOdeTip->setListSource(QSipOde, QStringLiteral("SIPODE_KOD"), QStringLiteral("SIPODE_KOD;SIPODE_AD"));
    cbOdeTip->setDataBinding(Table1, QStringLiteral("ODE_TIP"));
    edToplam = edit("edToplam", "TOPLAM_TUTAR", true);
    edIskonto = edit("edIskonto", "ISKONTO", false);
    edIskTutar = edit("edIskTutar", "ISK_TUTAR", true);
    edNet = edit("edNet", "NET_TUTAR", true);
    edKdv = edit("edKdv", "KDV_TUTAR", true);
    edGenel = edit("edGenel", "GENEL_TOPLAM", true);
    edVfOran = edit("edVfOran", "VF_ORAN", false);
    edVfTutar = edit("edVfTutar", "VF_TUTAR", true);

    int r = 0;
    const auto cap = [&](const QString &t, int row, int col) { g->addWidget(new QLabel(t, pnlBaslik), row, col); };
    cap(QStringLiteral("Tarih"), r, 0); g->addWidget(edTarih, r, 1);
    cap(QStringLiteral("Sipariş Türü"), r, 2); g->addWidget(cbSipTuru, r, 3);
    cap(QStringLiteral("Sip.Sıra No"), r, 4); g->addWidget(edSipNo, r, 5);
    cap(QStringLiteral("Brüt Tutar"), r, 6); g->addWidget(edToplam, r, 7, 1, 2);
    ++r;
    cap(QStringLiteral("Bayi Kodu"), r, 0); g->addWidget(edCariKod, r, 1);
    g->addWidget(btnBayiSec, r, 2);
    cap(QStringLiteral("Sipariş No"), r, 4); g->addWidget(edSipNoMal, r, 5);
    cap(QStringLiteral("İskonto Tutar"), r, 6); g->addWidget(edIskonto, r, 7); g->addWidget(edIskTutar, r, 8);
    ++r;
    cap(QStringLiteral("Bayi Adı"), r, 0); g->addWidget(lblBayiAdi, r, 1, 1, 3);
    cap(QStringLiteral("Org.Tipi"), r, 4); g->addWidget(cbOrgTip, r, 5);
    cap(QStringLiteral("Net Tutar"), r, 6); g->addWidget(edNet, r, 7, 1, 2);
    ++r;
    cap(QStringLiteral("Ödeme Şartı"), r, 4); g->addWidget(cbOdeTip, r, 5);
    cap(QStringLiteral("KDV Tutarı"), r, 6); g->addWidget(edKdv, r, 7, 1, 2);
    ++r;
    cap(QStringLiteral("Vade Farkı %-Tutar"), r, 0); g->addWidget(edVfOran, r, 1); g->addWidget(edVfTutar, r, 2);
    cap(QStringLiteral("Genel Toplam"), r, 6); g->addWidget(edGenel, r, 7, 1, 2);
}

void TFormsipver::buildLines()
{
    TableAyrinti = new Dataset(this);
    TableAyrinti->setObjectName(QStringLiteral("TableAyrinti"));
    const QString cols = QLatin1String(kLineColumns);
    TableAyrinti->setSql(QStringLiteral("SELECT ") + cols +
                         QStringLiteral(", INS_DATE, INS_USER FROM VERSIPDE WHERE SIP_NO = :SIP_NO ORDER BY SIRA_NO"));
    TableAyrinti->setParam(QStringLiteral("SIP_NO"), -1.0);
    TableAyrinti->setInsertSql(QStringLiteral("INSERT INTO VERSIPDE (") + cols + QStringLiteral(") VALUES (") +
                               paramsOf(cols) + QStringLiteral(") RETURNING INS_DATE, INS_USER"));
    // Old-value check: a line is written only while it is as it was read.
    TableAyrinti->setModifySql(QStringLiteral("UPDATE VERSIPDE SET ") +
                               assignmentsOf(cols, {QStringLiteral("SIP_NO"), QStringLiteral("SIRA_NO")}) +
                               QStringLiteral(" WHERE SIP_NO = :OLD_SIP_NO AND SIRA_NO = :OLD_SIRA_NO"
                                              " AND UPD_DATE IS NOT DISTINCT FROM :OLD_UPD_DATE"
                                              " AND SIP_MIK IS NOT DISTINCT FROM :OLD_SIP_MIK"
                                              " AND BRM_FYT IS NOT DISTINCT FROM :OLD_BRM_FYT"));
    TableAyrinti->setDeleteSql(QStringLiteral("DELETE FROM VERSIPDE WHERE SIP_NO = :OLD_SIP_NO AND SIRA_NO = :OLD_SIRA_NO"
                                              " AND UPD_DATE IS NOT DISTINCT FROM :OLD_UPD_DATE"));
    TableAyrinti->setCachedUpdates(true);
    TableAyrinti->describeFields();
    TableAyrinti->addCalculatedField(QStringLiteral("ISK_FIYAT"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("İsk.Fiyat")).setDisplayFormat(QStringLiteral("#,##0.00")).setReadOnly(true);
    TableAyrinti->addCalculatedField(QStringLiteral("BO_VAR"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("B/O da var")).setReadOnly(true);
    TableAyrinti->onCalcFields = [this](Dataset &ds) {
        const double p = ds.field(QStringLiteral("BRM_FYT")).asFloat();
        const double i = ds.field(QStringLiteral("ISK_ORAN")).asFloat();
        ds.setValue(QStringLiteral("ISK_FIYAT"), p * (100 - i) / 100);
        ds.setValue(QStringLiteral("BO_VAR"), m_boCodes.contains(ds.field(QStringLiteral("STOK_KODU")).asString().trimmed()) ? 1 : 0);
    };
    struct Col { const char *f; const char *l; int w; const char *fmt; bool ro; };
    const Col shown[] = {
        {"SIRA_NO", "Sıra", 5, "", true},        {"STOK_KODU", "Parça Kodu", 18, "", true},
        {"STOK_ADI", "Parça Adı", 28, "", true}, {"BRM_FYT", "Birim Fiyat", 10, "#,##0", false},
        {"SIP_MIK", "Miktar", 7, "", false},     {"GELEN_MIK", "Gelen Mik.", 7, "", false},
        {"ISK_ORAN", "İsk.%", 6, "0.##", false}, {"ISK_FIYAT", "İsk.Fiyat", 10, "#,##0.00", true},
        {"KDV", "KDV %", 5, "", false},          {"BACK_ORDER", "Kalan", 7, "", true},
        {"BO_DURUM", "B/O Durum", 6, "", false}, {"SIP_TUTAR", "Tutar", 11, "#,##0.00", true},
        {"BO_VAR", "B/O da var", 6, "", true},   {"ACIKLAMA", "Açıklama", 20, "", false},
        {"INS_DATE", "Kayıt Tarihi", 14, "dd.MM.yyyy HH:mm", true}, {"INS_USER", "Kaydeden", 10, "", true},
    };
    for (int i = 0; i < TableAyrinti->fieldCount(); ++i) TableAyrinti->fieldAt(i).setVisible(false);
    for (const Col &c : shown) {
        Field &f = TableAyrinti->field(QLatin1String(c.f));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.l)).setDisplayWidth(c.w).setReadOnly(c.ro);
        if (*c.fmt) f.setDisplayFormat(QLatin1String(c.fmt));
    }
    TableAyrinti->field(QStringLiteral("BO_DURUM")).setValueList(QStringLiteral("cxYpBoDurum"));
    TableAyrinti->field(QStringLiteral("TAV_MIKTAR")).setDisplayLabel(QStringLiteral("Oto.Sip.Mik"));
    TableAyrinti->beforeEdit = [this](Dataset &d) {
        m_boAtEditStart = d.field(QStringLiteral("BO_DURUM")).asString().trimmed();
        ensureHeaderEdit();
    };
    TableAyrinti->beforePost = [this](Dataset &) { lineBeforePost(); };
    TableAyrinti->afterPost = [this](Dataset &) { lineAfterPost(); };
    TableAyrinti->beforeDelete = [this](Dataset &) { lineBeforeDelete(); };
    TableAyrinti->afterOpen = [this](Dataset &) { refreshStates(); };

    DSAyrinti = new DatasetModel(TableAyrinti, this);
    DSAyrinti->setEditable(true);
    dbgAyrinti = new GridView(this, QStringLiteral("dbgAyrinti"));
    dbgAyrinti->setModel(DSAyrinti);
    dbgAyrinti->setEditable(true);
    dbgAyrinti->setFooterVisible(true);
    dbgAyrinti->setFooterSummary(QStringLiteral("STOK_KODU"), SummaryKind::Count);
    dbgAyrinti->setFooterSummary(QStringLiteral("SIP_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    LinkGridCursor(dbgAyrinti, TableAyrinti);
    dbgAyrinti->setToolTip(QStringLiteral("Sorgulamada Stokta mevcut (S) taki ürün BO/LS yapılamaz. LS yapmak için yeni sipariş giriniz."));
    connect(dbgAyrinti, &GridView::cellClicked, this, [this](int, const QString &) {});
    connect(dbgAyrinti->treeView(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &ix) {
        const int fi = DSAyrinti->fieldIndexOfColumn(ix.column());
        if (fi >= 0 && TableAyrinti->fieldAt(fi).name() == QLatin1String("ACIKLAMA")) RunGuarded([this] { editNote(); });
    });

    btnStokKarti = NamedButton(this, "btnStokKarti", QStringLiteral("Stok Kartı"));
    btnKampanya = NamedButton(this, "btnKampanya", QStringLiteral("Kampanya Listesinden Aktar"));
    btnExcel = NamedButton(this, "btnExcel", QStringLiteral("Excele Aktar"));
    btnFiyatGuncelle = NamedButton(this, "btnFiyatGuncelle", QStringLiteral("Fiyat Guncelle"));
    edArananKod = new QLineEdit(this);
    edArananKod->setObjectName(QStringLiteral("edArananKod"));
    edArananAd = new QLineEdit(this);
    edArananAd->setObjectName(QStringLiteral("edArananAd"));
    connect(edArananKod, &QLineEdit::returnPressed, this, [this] { locateLine(QStringLiteral("STOK_KODU"), edArananKod->text()); });
    connect(edArananAd, &QLineEdit::returnPressed, this, [this] { locateLine(QStringLiteral("STOK_ADI"), edArananAd->text()); });
}

// --- state ---------------------------------------------------------------------------------

double TFormsipver::orderNo() const
{
    return Table1->hasCurrentRow() ? Table1->field(QStringLiteral("SIPARIS_NO")).asFloat() : -1;
}
QString TFormsipver::account() const { return Table1->field(QStringLiteral("CARI_KODU")).asString().trimmed(); }
int TFormsipver::organisation() const { return Table1->field(QStringLiteral("ORG_TIP")).asInteger(); }
QString TFormsipver::orderType() const { return Table1->field(QStringLiteral("SIPARIS_TURU")).asString().left(1).toUpper(); }
int TFormsipver::transferState() const { return Table1->field(QStringLiteral("TED_AKTAR")).asInteger(); }

bool TFormsipver::isEditingSomething() const
{
    return Table1->isEditing() || TableAyrinti->isEditing() || TableAyrinti->updatesPending() || Table1->updatesPending();
}

void TFormsipver::openOrder(double no)
{
    Table1->close();
    Table1->setParam(QStringLiteral("SIPARIS_NO"), no);
    Table1->open();
    if (Table1->isEmpty()) throw DbError(QStringLiteral("Sipariş bulunamadı: %1").arg(no, 0, 'f', 0));
    afterHeaderOpen();
    const int ted = transferState();
    if (ted == 10 || ted == 12 || (ted == 1 && Table1->field(QStringLiteral("DIST_SIPNO")).asString().trimmed().isEmpty()))
        statusQuery();
}

void TFormsipver::reopenHeader()
{
    const double no = orderNo() > 0 ? orderNo() : Table1->param(QStringLiteral("SIPARIS_NO")).toDouble();
    Table1->cancelUpdates();
    Table1->close();
    Table1->setParam(QStringLiteral("SIPARIS_NO"), no);
    Table1->open();
    afterHeaderOpen();
}

void TFormsipver::afterHeaderOpen()
{
    m_loadedUpdDate = Table1->field(QStringLiteral("UPD_DATE")).asDateTime();
    TableAyrinti->cancelUpdates();
    TableAyrinti->close();
    TableAyrinti->setParam(QStringLiteral("SIP_NO"), orderNo());
    loadBackOrderMarks();
    TableAyrinti->open();
    showAccountName();
    refreshStates();
}

// The part codes on the account's back-order and open-order lists.
void TFormsipver::loadBackOrderMarks()
{
    m_boCodes.clear();
    const QString acc = account();
    if (acc.isEmpty()) return;
    auto q = OpenQuery(QStringLiteral(
        "SELECT MATNR FROM BAYIYPBO WHERE KUNNR = :K AND COALESCE(MATNR, '') <> '' AND ERFMG > 0"
        " UNION SELECT STOK_KOD FROM BAYIYPSDRM WHERE BAYI_KOD = :K2 AND COALESCE(STOK_KOD, '') <> '' AND MIKTAR > 0"));
    q->setParam(QStringLiteral("K"), acc);
    q->setParam(QStringLiteral("K2"), acc);
    q->open();
    for (int r = 0; r < q->recordCount(); ++r) m_boCodes.insert(q->rowValue(r, 0).toString().trimmed());
}

void TFormsipver::showAccountName()
{
    const QString acc = account();
    lblBayiAdi->setText(
        acc.isEmpty()
            ? QString()
            : SelectValue(QStringLiteral("SELECT FIRMA_ADI FROM CARI WHERE CARI_KOD = :K"), {{"K", acc}}, QString()).toString());
}

void TFormsipver::refreshStates()
{
    if (!Table1 || !TableAyrinti || !btnDegistir) return;
    const bool active = Table1->hasCurrentRow();
    const bool editing = Table1->isEditing();
    const int ted = transferState();
    btnDegistir->setEnabled(active && !editing);
    btnStokSorgula->setEnabled(active && !editing);
    pnlBaslik->setEnabled(ted != 11);
    const bool qtyEditable = ted < 10 || ted > 12;
    const bool noteEditable = ted == 0 || ted == 11;
    for (const auto &[name, ro] : {std::pair{"SIP_MIK", !qtyEditable}, std::pair{"ACIKLAMA", !noteEditable}}) {
        Field &f = TableAyrinti->field(QLatin1String(name));
        if (f.isReadOnly() != ro) f.setReadOnly(ro);
    }
    cbSipTuru->setEnabled(orderType() != QLatin1String("C"));
    cbOrgTip->setEnabled(Table1->state() == Dataset::Insert || organisation() <= 0);
    lblDurum->setText(active ? ValueLists::instance().find(QStringLiteral("cxYpTedAktar"))->captionOf(ted) : QString());
}

void TFormsipver::headerBeforeEdit()
{
    if (!Rights::CanWrite(CurrentUser.al_sip)) throw SilentAbort();
    if (m_forced) return;
    const int ted = transferState();
    if (ted == 0 || ted == 11) return;
    ShowWarning(QStringLiteral("Merkeze gönderilmiş sipariş değiştirilemez!"));
    throw SilentAbort();
}

void TFormsipver::ensureHeaderEdit()
{
    if (!Table1->isEditing()) Table1->edit();
}

void TFormsipver::headerBeforePost()
{
    Table1->setValue(QStringLiteral("SIP_NO_MAL"),
                     OrderDisplayNumber(orderNo(), Table1->field(QStringLiteral("SIPARIS_TURU")).asString(),
                                        Table1->field(QStringLiteral("KAMP_KOD")).asString()));
    if (Table1->field(QStringLiteral("ISKONTO")).isNull()) Table1->setValue(QStringLiteral("ISKONTO"), 0.0);
    Table1->setValue(QStringLiteral("AKTARILDI"), false);
    Table1->setValue(QStringLiteral("UPD_DATE"), ServerNow());
    Table1->setValue(QStringLiteral("UPD_USER"), CurrentUser.login);
}

void TFormsipver::headerFieldChanged(const QString &field)
{
    if (m_inFieldChange || !Table1->isEditing()) return;
    struct Guard { bool &b; explicit Guard(bool &x) : b(x) { b = true; } ~Guard() { b = false; } } guard(m_inFieldChange);
    if (field == QLatin1String("SIPARIS_TURU")) {
        const QString now = orderType();
        if (now == QLatin1String("T") && m_oldType != QLatin1String("T")) {   // "T" cannot be chosen by hand
            Table1->setValue(QStringLiteral("SIPARIS_TURU"), m_oldType.isEmpty() ? QVariant() : QVariant(m_oldType));
            return;
        }
        if (now != m_oldType) { m_oldType = now; iskontouygula(); }
    } else if (field == QLatin1String("ODE_TIP")) {
        const QString term = Table1->field(QStringLiteral("ODE_TIP")).asString().trimmed();
        if (term == QLatin1String("0090") && orderType() != QLatin1String("I"))
            ShowWarning(QStringLiteral("90 gün vade yalnız ihale satışta seçilebilir!"));
        if (term != m_oldTerm) { m_oldTerm = term; iskontouygula(); }
    } else if (field == QLatin1String("ORG_TIP")) {
        const int org = organisation();
        if (org > 0 && (org & CurrentUser.org_tip) == 0) ShowWarning(QStringLiteral("Bu Organizasyon tipini seçemezsiniz!"));
        if (org != m_oldOrg) { m_oldOrg = org; iskontouygula(); }
    }
}

// --- new order, account --------------------------------------------------------------------

void TFormsipver::newOrder()
{
    if (!Rights::CanWrite(CurrentUser.al_sip)) return;   // inserting needs the order right
    const double no = NextCounterOn(MainConnection(), QStringLiteral("NEWSPVER"), QStringLiteral("YENINO"));
    Table1->cancelUpdates();
    Table1->close();
    Table1->setParam(QStringLiteral("SIPARIS_NO"), no);
    Table1->open();
    TableAyrinti->cancelUpdates();
    TableAyrinti->close();
    TableAyrinti->setParam(QStringLiteral("SIP_NO"), no);
    TableAyrinti->open();
    m_inFieldChange = true;
    Table1->append();
    Table1->setValue(QStringLiteral("SIPARIS_NO"), no);
    Table1->setValue(QStringLiteral("SIPARIS_TRH"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    Table1->setValue(QStringLiteral("ORG_TIP"), CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? CurrentUser.org_tip : 2);
    Table1->setValue(QStringLiteral("TED_AKTAR"), 0);
    m_inFieldChange = false;
    m_oldOrg = organisation();
    m_oldType.clear();
    m_oldTerm.clear();
    m_loadedUpdDate = {};
    const QString code = PickAccount(1);
    if (!code.isEmpty()) Table1->setValue(QStringLiteral("CARI_KODU"), code);
    if (!code.isEmpty()) Table1->setValue(QStringLiteral("SEVK_YERI"), code);
    if (!CurrentUser.per_kod.isEmpty()) Table1->setValue(QStringLiteral("PER_KOD"), CurrentUser.per_kod.left(11));
    loadBackOrderMarks();
    showAccountName();
    refreshStates();
}

void TFormsipver::btnBayiSecClick()
{
    ensureHeaderEdit();
    const QString code = PickAccount(1);
    if (code.isEmpty()) return;
    Table1->setValue(QStringLiteral("CARI_KODU"), code);
    loadBackOrderMarks();
    TableAyrinti->refresh();
    showAccountName();
}

void TFormsipver::btnDegistirClick()
{
    if (!Table1->hasCurrentRow()) return;
    ensureHeaderEdit();
    m_oldType = orderType();
    m_oldTerm = Table1->field(QStringLiteral("ODE_TIP")).asString().trimmed();
    m_oldOrg = organisation();
}

// --- lines ---------------------------------------------------------------------------------

int TFormsipver::nextLineNumber() const
{
    int last = 0;
    for (int r = 0; r < TableAyrinti->recordCount(); ++r)
        last = std::max(last, TableAyrinti->rowValue(r, QStringLiteral("SIRA_NO")).toInt());
    return last / 10 * 10 + 10;
}

bool TFormsipver::lineInsertAllowed()
{
    const QString type = orderType();
    if (type == QLatin1String("K") && organisation() == 2 && !m_fromCampaign) {
        ShowInfo(QStringLiteral("Lütfen kampanya listesinden ürün ekleyiniz!!"));
        ShowCampaignPartsListFor(this);
        return false;
    }
    if (transferState() == 11) {
        ShowInfo(QStringLiteral("Kalem eklenemez!"));
        return false;
    }
    if (type == QLatin1String("C") && organisation() == 2 && !m_forced) {
        ShowInfo(QStringLiteral("Kritik stok siparişi değiştirilemez!"));
        return false;
    }
    return true;
}

void TFormsipver::lineBeforeDelete()
{
    const int ted = transferState();
    if (ted == 10 || ted == 11) {
        ShowInfo(QStringLiteral("Sorgulamaya gönderilmiş siparişte değişiklik yapılamaz!") + u'\n' +
                 QStringLiteral("Yalnız B/O durumunu LS yapabilirsiniz"));
        throw SilentAbort();
    }
    if (orderType() == QLatin1String("C") && organisation() == 2 && !m_forced) {
        ShowInfo(QStringLiteral("Kritik stok siparişi değiştirilemez!"));
        throw SilentAbort();
    }
    ensureHeaderEdit();
}

void TFormsipver::lineBeforePost()
{
    Dataset &d = *TableAyrinti;
    if (d.field(QStringLiteral("GELEN_MIK")).isNull()) d.setValue(QStringLiteral("GELEN_MIK"), 0.0);
    double qty = d.field(QStringLiteral("SIP_MIK")).asFloat();
    // The quantity is made whole before the amount and the remainder are computed, so that
    // they agree with the stored quantity.
    if (transferState() != 11 && std::fabs(qty - std::round(qty)) > 1e-9) {
        qty = RoundOrderQuantity(qty);
        d.setValue(QStringLiteral("SIP_MIK"), qty);
        ShowWarning(QStringLiteral("Küsüratlı Miktar Girilemez!"));
    }
    if (orderType() == QLatin1String("C") && organisation() == 2 && !m_forced &&
        qty < d.field(QStringLiteral("TAV_MIKTAR")).asFloat() - 0.1) {
        ShowWarning(QStringLiteral("Sipariş miktarı kritik stok tamamlama miktarından az olamaz!"));
        throw SilentAbort();
    }
    d.setValue(QStringLiteral("SIP_TUTAR"), qty * d.field(QStringLiteral("BRM_FYT")).asFloat());
    d.setValue(QStringLiteral("BACK_ORDER"), qty - d.field(QStringLiteral("GELEN_MIK")).asFloat());
    const QString stored = d.state() == Dataset::Edit ? m_boAtEditStart : QString();
    const QString typed = d.field(QStringLiteral("BO_DURUM")).asString();
    const QString norm = NormaliseBoDurum(typed);
    if (norm != stored || typed != norm) {
        if (stored == QLatin1String("S") && norm != stored) {
            ShowWarning(QStringLiteral("Stok (S) durumundaki kalem LS/BO yapılamaz!"));
            d.setValue(QStringLiteral("BO_DURUM"), QStringLiteral("S"));
        } else {
            d.setValue(QStringLiteral("BO_DURUM"), norm);
        }
    }
    if (d.state() == Dataset::Edit) {
        d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
        d.setValue(QStringLiteral("UPD_USER"), CurrentUser.login);
    }
}

void TFormsipver::lineAfterPost()
{
    if (!m_totalsSuspended) UpdateTotals();
}

void TFormsipver::UpdateTotals()
{
    QVector<OrderLineAmounts> lines;
    for (int r = 0; r < TableAyrinti->recordCount(); ++r)
        lines.push_back({TableAyrinti->rowValue(r, QStringLiteral("SIP_TUTAR")).toDouble(),
                         TableAyrinti->rowValue(r, QStringLiteral("ISK_ORAN")).toDouble(),
                         TableAyrinti->rowValue(r, QStringLiteral("KDV")).toDouble()});
    const OrderTotals t = ComputeOrderTotals(lines, Table1->field(QStringLiteral("VF_ORAN")).asFloat());
    ensureHeaderEdit();
    Table1->setValue(QStringLiteral("TOPLAM_TUTAR"), t.toplam);
    Table1->setValue(QStringLiteral("ISK_TUTAR"), t.isk);
    Table1->setValue(QStringLiteral("VF_TUTAR"), t.vf);
    Table1->setValue(QStringLiteral("NET_TUTAR"), t.net);
    Table1->setValue(QStringLiteral("KDV_TUTAR"), t.kdv);
    Table1->setValue(QStringLiteral("GENEL_TOPLAM"), t.genel);
}

int TFormsipver::lineIndexOfCode(const QString &code) const
{
    for (int r = 0; r < TableAyrinti->recordCount(); ++r)
        if (TableAyrinti->rowValue(r, QStringLiteral("STOK_KODU")).toString().trimmed() == code.trimmed()) return r;
    return -1;
}

double TFormsipver::addLine(double stokNo, const QString &code, const QString &name, double price, double vat,
                            double quantity, double discount, bool campaign)
{
    dbgAyrinti->commitEdits();   // a quantity still in its cell editor goes into its line first
    if (TableAyrinti->isEditing()) TableAyrinti->post();
    m_fromCampaign = campaign;
    struct Reset { bool &b; ~Reset() { b = false; } } reset{m_fromCampaign};
    if (!lineInsertAllowed()) return -1;
    ensureHeaderEdit();
    const int sira = nextLineNumber();
    // The grid follows the new row only once it is posted: a move of the grid while the row is
    // still empty would drop it.
    const QSignalBlocker quiet(dbgAyrinti);
    TableAyrinti->append();
    try {
        Dataset &d = *TableAyrinti;
        d.setValue(QStringLiteral("SIP_NO"), orderNo());
        d.setValue(QStringLiteral("SIRA_NO"), sira);
        d.setValue(QStringLiteral("SON_GELEN"), 0.0);
        d.setValue(QStringLiteral("STOK_NO"), stokNo);
        d.setValue(QStringLiteral("STOK_KODU"), code.left(18));
        d.setValue(QStringLiteral("STOK_ADI"), name.left(45));
        d.setValue(QStringLiteral("BRM_FYT"), price);
        d.setValue(QStringLiteral("KDV"), vat);
        d.setValue(QStringLiteral("ISK_ORAN"), discount);
        d.setValue(QStringLiteral("SIP_MIK"), quantity);
        d.setValue(QStringLiteral("GELEN_MIK"), 0.0);
        d.post();
    } catch (...) {
        if (TableAyrinti->isEditing()) TableAyrinti->cancel();
        throw;
    }
    return sira;
}

bool TFormsipver::addCampaignLine(double stokNo, const QString &code, const QString &name, double price, double vat,
                                  double quantity)
{
    return addLine(stokNo, code, name, price, vat, quantity, 0, true) > 0;
}

void TFormsipver::takeCampaignCode(const QString &code)
{
    if (!Table1->field(QStringLiteral("KAMP_KOD")).asString().trimmed().isEmpty() || code.trimmed().isEmpty()) return;
    ensureHeaderEdit();
    Table1->setValue(QStringLiteral("KAMP_KOD"), code.trimmed().left(10));
    Table1->setValue(QStringLiteral("SIP_NO_MAL"), OrderDisplayNumber(orderNo(), orderType(), code));
}

void TFormsipver::editNote()
{
    if (!TableAyrinti->hasCurrentRow()) return;
    const QString caption = TableAyrinti->field(QStringLiteral("ACIKLAMA")).displayLabel();
    QString text = TableAyrinti->field(QStringLiteral("ACIKLAMA")).asString();
    const QString before = text;
    if (!Ui().input(QStringLiteral("Giriş yapınız"), caption + QStringLiteral(" giriniz"), text) || text == before) return;
    m_forced = true;
    struct Reset { bool &b; ~Reset() { b = false; } } reset{m_forced};
    TableAyrinti->edit();
    TableAyrinti->setValue(QStringLiteral("ACIKLAMA"), text.left(30));
    TableAyrinti->post();
}

void TFormsipver::locateLine(const QString &field, const QString &typed)
{
    const QString t = typed.trimmed().toLower();
    if (t.isEmpty()) return;
    for (int r = 0; r < TableAyrinti->recordCount(); ++r)
        if (TableAyrinti->rowValue(r, field).toString().toLower().startsWith(t)) {
            TableAyrinti->setRecNo(r);
            return;
        }
}

// --- repricing -----------------------------------------------------------------------------

void TFormsipver::iskontouygula()
{
    if (!TableAyrinti->isActive()) return;
    dbgAyrinti->commitEdits();
    if (TableAyrinti->isEditing()) TableAyrinti->post();
    const QString type = orderType();
    const QString term = Table1->field(QStringLiteral("ODE_TIP")).asString().trimmed();
    m_totalsSuspended = true;
    struct Reset { bool &b; ~Reset() { b = false; } } reset{m_totalsSuspended};
    if (type != QLatin1String("P") && !TableAyrinti->isEmpty()) {
        QVector<double> nos;
        for (int r = 0; r < TableAyrinti->recordCount(); ++r) nos << TableAyrinti->rowValue(r, QStringLiteral("STOK_NO")).toDouble();
        const QHash<double, double> disc = OrderDiscounts(type, term, organisation(), account(), nos);
        const int keep = TableAyrinti->recNo();
        for (int r = 0; r < TableAyrinti->recordCount(); ++r) {
            TableAyrinti->setRecNo(r);
            TableAyrinti->edit();
            TableAyrinti->setValue(QStringLiteral("ISK_ORAN"), disc.value(TableAyrinti->field(QStringLiteral("STOK_NO")).asFloat()));
            TableAyrinti->post();
        }
        if (keep >= 0) TableAyrinti->setRecNo(keep);
    }
    ensureHeaderEdit();
    if (term == QLatin1String("0090")) Table1->setValue(QStringLiteral("VF_ORAN"), 6.0);
    else if (Table1->field(QStringLiteral("VF_ORAN")).asFloat() > 0) Table1->setValue(QStringLiteral("VF_ORAN"), 0.0);
    m_totalsSuspended = false;
    UpdateTotals();
}

// The price of the order's organisation: the bus price for organisation 2, the automotive
// price otherwise (the same rule as a new line).
void TFormsipver::btnFiyatGuncelleClick()
{
    if (!TableAyrinti->hasCurrentRow()) return;
    dbgAyrinti->commitEdits();
    if (TableAyrinti->isEditing()) TableAyrinti->post();
    QVector<double> nos;
    for (int r = 0; r < TableAyrinti->recordCount(); ++r) nos << TableAyrinti->rowValue(r, QStringLiteral("STOK_NO")).toDouble();
    auto q = OpenQuery(QStringLiteral("SELECT STOK_NO, CASE WHEN :ORG = 2 THEN SAT_FYT_TL2 ELSE SAT_FYT_TL END AS FIYAT"
                                      " FROM STOK WHERE STOK_NO = ANY(CAST(string_to_array(:L, ',') AS double precision[]))"));
    q->setParam(QStringLiteral("ORG"), organisation());
    q->setParam(QStringLiteral("L"), numberList(nos));
    q->open();
    QHash<double, double> price;
    for (int r = 0; r < q->recordCount(); ++r)
        price.insert(q->rowValue(r, QStringLiteral("STOK_NO")).toDouble(), q->rowValue(r, QStringLiteral("FIYAT")).toDouble());
    m_totalsSuspended = true;
    struct Reset { bool &b; ~Reset() { b = false; } } reset{m_totalsSuspended};
    for (int r = 0; r < TableAyrinti->recordCount(); ++r) {
        TableAyrinti->setRecNo(r);
        const double n = TableAyrinti->field(QStringLiteral("STOK_NO")).asFloat();
        if (!price.contains(n)) continue;
        TableAyrinti->edit();
        TableAyrinti->setValue(QStringLiteral("BRM_FYT"), price.value(n));
        TableAyrinti->post();
    }
    m_totalsSuspended = false;
    UpdateTotals();
    TableAyrinti->first();
}

// --- save and cancel -----------------------------------------------------------------------

bool TFormsipver::btnSaklaClick()
{
    dbgAyrinti->commitEdits();
    if (organisation() < 1) {
        ShowWarning(QStringLiteral("Lütfen Organizasyon Tipini Seçiniz."));
        cbOrgTip->setFocus();
        return false;
    }
    bool wrote = false;
    const bool editing = Table1->isEditing() || Table1->updatesPending() || TableAyrinti->updatesPending() ||
                         TableAyrinti->isEditing();
    if (editing) {
        bool valid = true;
        if (!Table1->isEditing()) ensureHeaderEdit();
        if (orderType() == QLatin1String("A")) {
            // The line rules run again on every line of an urgent order.
            if (TableAyrinti->isEditing()) TableAyrinti->post();
            m_totalsSuspended = true;
            struct Reset { bool &b; ~Reset() { b = false; } } reset{m_totalsSuspended};
            for (int r = 0; r < TableAyrinti->recordCount(); ++r) {
                TableAyrinti->setRecNo(r);
                TableAyrinti->edit();
                TableAyrinti->post();
            }
            m_totalsSuspended = false;
            UpdateTotals();
        }
        const QString term = Table1->field(QStringLiteral("ODE_TIP")).asString().trimmed();
        if (orderType().isEmpty()) {
            ShowInfo(QStringLiteral("Sipariş Türünü Belirtiniz!"));
            cbSipTuru->setFocus();
            valid = false;
        } else if (term.isEmpty()) {
            ShowInfo(QStringLiteral("Ödeme Şartını Belirtiniz!"));
            cbOdeTip->setFocus();
            valid = false;
        } else if (term == QLatin1String("0090") && orderType() != QLatin1String("I")) {
            ShowInfo(QStringLiteral("90 gün vade yalnız ihale satışta seçilebilir! Lütfen ödeme türünü değiştiriniz."));
            cbOdeTip->setFocus();
            valid = false;
        } else if (TableAyrinti->recordCount() > MaxOrderLines) {
            ShowWarning(QStringLiteral("Sipariş Kalem Sayısı 500 ü Geçemez!"));
            valid = false;
        }
        if (valid) {
            try {
                if (TableAyrinti->isEditing()) TableAyrinti->post();
                UpdateTotals();
                PgConnection &c = MainConnection();
                {
                    Transaction tx(c);
                    TableAyrinti->applyUpdates();
                    // The header is saved over only what was loaded: the check names the reason.
                    const bool isNew = Table1->state() == Dataset::Insert ||
                                       Table1->rowStatus(Table1->recNo()) == Dataset::RowStatus::Inserted;
                    if (!isNew) {
                        const QVariantList now = SelectRow(
                            QStringLiteral(
                                "SELECT UPD_DATE, COALESCE(TED_AKTAR, 0) FROM VERSIPMA WHERE SIPARIS_NO = :N FOR UPDATE"),
                            {{"N", orderNo()}});
                        if (now.value(0).isNull() && now.value(1).isNull())
                            throw DbError(QStringLiteral("Sipariş başka bir kullanıcı tarafından silinmiş."));
                        if (now.value(0).toDateTime() != m_loadedUpdDate)
                            throw DbError(QStringLiteral("Sipariş siz açtıktan sonra başka bir kullanıcı tarafından saklanmış; "
                                                         "siparişi kapatıp yeniden açınız."));
                        const int loadedTed = Table1->field(QStringLiteral("TED_AKTAR")).oldValue().toInt();
                        if (now.value(1).toInt() != loadedTed)
                            throw DbError(QStringLiteral("Siparişin aktarım durumu siz açtıktan sonra değişmiş (%1); "
                                                         "siparişi kapatıp yeniden açınız.").arg(now.value(1).toInt()));
                    }
                    Table1->post();
                    Table1->applyUpdates();
                    tx.commit();
                }
                TableAyrinti->commitUpdates();
                Table1->commitUpdates();
                wrote = true;
                reopenHeader();
            } catch (const SilentAbort &) {
                return false;
            } catch (const DbError &e) {
                ShowFailure(e.message());
                return false;
            }
        }
    }
    runChecks();
    return wrote;
}

void TFormsipver::runChecks()
{
    const int org = organisation();
    if (org > 0) {
        if (org != 1 && org != 2) {   // only the two organisations of an order are known to the check
            ShowWarning(QStringLiteral("Satış Org.Tipini Seçiniz."));
            return;
        }
        const bool pack = (orderType() == QLatin1String("A") || orderType() == QLatin1String("S")) && transferState() == 0;
        const QString listed = OrderOrganisationCheck(orderNo(), org, pack);
        if (!listed.isEmpty()) {
            ShowWarning((pack ? QStringLiteral("Satış Org.na Ait Olmayan/Paket Adeti Uyumsuz Parça Mevcut.")
                              : QStringLiteral("Satış Org.na Ait Olmayan Parça Mevcut.")) + u'\n' + listed);
            return;
        }
    }
    showBlockageDialog();
}

void TFormsipver::showBlockageDialog()
{
    TFormFiyatKontrol f(orderNo(), organisation(), this);
    if (f.QKontrol->isEmpty()) return;
    Ui().execDialog(&f);
}

void TFormsipver::btnVazgecClick()
{
    if (TableAyrinti->isEditing()) TableAyrinti->cancel();
    if (Table1->isEditing() || TableAyrinti->updatesPending()) {
        const bool inserting = Table1->state() == Dataset::Insert;
        TableAyrinti->cancelUpdates();
        Table1->cancel();
        Table1->cancelUpdates();
        if (inserting) {
            Table1->close();
            TableAyrinti->close();
            lblBayiAdi->clear();
        } else {
            reopenHeader();
        }
    }
    refreshStates();
}

// --- other buttons -------------------------------------------------------------------------

void TFormsipver::btnStokSorgulaClick() { ShowStockComparison(this); }

void TFormsipver::btnBoListesiClick() { BoDurumGoster(account(), organisation()); }

void TFormsipver::btnStokKartiClick() { ShowStockList(0); }

void TFormsipver::btnKampanyaClick()
{
    if (orderType() != QLatin1String("K")) {
        ShowWarning(QStringLiteral("Sipariş türü \"KAMPANYA\" olmalı"));
        return;
    }
    if (organisation() <= 0) {
        ShowWarning(QStringLiteral("Organizasyon seçiniz!"));
        return;
    }
    ShowCampaignPartsListFor(this);
}

void TFormsipver::btnMerkezTeklifClick() { statusQuery(); }

void TFormsipver::btnExcelClick() { ExportGrid(QStringLiteral("E"), dbgAyrinti, true); }

PrintDocument TFormsipver::buildPrint() const
{
    PrintDocument doc;
    doc.title = QStringLiteral("Sipariş Formu");
    doc.page.paper = QPageSize::A4;
    doc.page.orientation = QPageLayout::Portrait;
    const auto f = [this](const char *n) { return Table1->field(QLatin1String(n)); };
    const auto money = [](const Field &x) { return FormatDisplayValue(x.value(), QStringLiteral("#,##0.00")); };
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Sipariş No : ") + f("SIP_NO_MAL").asString() +
                                                       QStringLiteral("    Sipariş Trh : ") + f("SIPARIS_TRH").asDate().toString(QStringLiteral("dd.MM.yyyy")) +
                                                       QStringLiteral("    Sipariş Sıra No : ") + FormatDisplayValue(f("SIPARIS_NO").value(), QStringLiteral("000000")));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Cari Kodu : ") + f("CARI_KODU").asString() +
                                                       QStringLiteral("    Cari Adı : ") + lblBayiAdi->text());
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Brüt Toplam : ") + money(f("TOPLAM_TUTAR")) +
                                                       QStringLiteral("    İskonto % - Tutar : ") + money(f("ISKONTO")) +
                                                       QStringLiteral(" - ") + money(f("ISK_TUTAR")));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Net Tutar : ") + money(f("NET_TUTAR")) +
                                                       QStringLiteral("    Kdv Tutarı : ") + money(f("KDV_TUTAR")) +
                                                       QStringLiteral("    Genel Toplam : ") + money(f("GENEL_TOPLAM")));
    doc.columns = {{QStringLiteral("Sıra#"), 8}, {QStringLiteral("Stok Kodu"), 24}, {QStringLiteral("Stok Adı"), 44},
                   {QStringLiteral("Sip.Miktarı"), 12, Qt::AlignRight}, {QStringLiteral("Fiyatı"), 14, Qt::AlignRight},
                   {QStringLiteral("B/O"), 10, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    for (int r = 0; r < TableAyrinti->recordCount(); ++r) {
        const auto v = [&](const char *n) { return TableAyrinti->rowValue(r, QLatin1String(n)); };
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {v("SIRA_NO").toString(), v("STOK_KODU").toString(), v("STOK_ADI").toString(),
                                FormatDisplayValue(v("SIP_MIK"), QStringLiteral("#,##0.##")),
                                FormatDisplayValue(v("BRM_FYT"), QStringLiteral(",0.00")),
                                FormatDisplayValue(v("BACK_ORDER"), QStringLiteral("#,##0.##"))});
    }
    // The footer: the date, the page number and the history months.
    doc.page.printDateTime = false;
    doc.footerFields = {{doc.printedAt.toString(QStringLiteral("dd.MM.yyyy")), Qt::AlignLeft},
                        {QStringLiteral("Hist.Ay:") + QString::number(6), Qt::AlignRight}};
    return doc;
}

void TFormsipver::btnYazdirClick()
{
    PreviewDocument(buildPrint(), this);
    QStok->close();   // the parts list is empty until the next search
}

// --- dialogs -------------------------------------------------------------------------------

TFormFiyatKontrol::TFormFiyatKontrol(double orderNo, int org, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormFiyatKontrol"));
    setWindowTitle(QStringLiteral("Sipariş Stok Miktar/Blokaj Kontrol"));
    resize(760, 420);
    QKontrol = new Dataset(this);
    QKontrol->setSql(QStringLiteral(
        "SELECT d.SIRA_NO, d.STOK_KODU, d.STOK_ADI, d.SIP_MIK, s.MIKTAR,"
        " CASE WHEN EXISTS (SELECT 1 FROM YPBLOKAJ b WHERE b.STOK_KOD = d.STOK_KODU AND b.ORG_TIP = :ORG)"
        " THEN 'X' ELSE '' END AS BLOKE"
        " FROM VERSIPDE d LEFT JOIN LATERAL (SELECT x.MIKTAR FROM STOK x WHERE x.STOK_NO = d.STOK_NO LIMIT 1) s ON true"
        " WHERE d.SIP_NO = :NO ORDER BY d.SIRA_NO"));
    QKontrol->setParam(QStringLiteral("ORG"), org);
    QKontrol->setParam(QStringLiteral("NO"), orderNo);
    QKontrol->setReadOnly(true);
    QKontrol->open();
    QKontrol->field(QStringLiteral("MIKTAR")).setVisible(false);
    QKontrol->field(QStringLiteral("SIRA_NO")).setDisplayLabel(QStringLiteral("Sıra No"));
    QKontrol->field(QStringLiteral("STOK_KODU")).setDisplayLabel(QStringLiteral("Parça Kodu"));
    QKontrol->field(QStringLiteral("STOK_ADI")).setDisplayLabel(QStringLiteral("Parça Adı"));
    QKontrol->field(QStringLiteral("SIP_MIK")).setDisplayLabel(QStringLiteral("Miktar"));
    QKontrol->field(QStringLiteral("BLOKE")).setDisplayLabel(QStringLiteral("Blokaj"));
    auto *m = new DatasetModel(QKontrol, this);
    grid = new GridView(this, QStringLiteral("gridKontrol"));
    grid->setModel(m);
    grid->setRowStyleFunction([this](int row) {
        return QKontrol->rowValue(row, QStringLiteral("BLOKE")).toString() == QLatin1String("X") ? QStringLiteral("cxStyleRed")
                                                                                                   : QString();
    });
    contentLayout()->addWidget(grid, 1);
    btnKapat = addButton("btnKapat", QStringLiteral("&Kapat"), [this] { closeForm(QDialog::Accepted); });
}

// --- entry ---------------------------------------------------------------------------------

double SiparisAc(double orderNo)
{
    if (!Rights::CanWrite(CurrentUser.al_sip)) return -1;
    TFormsipver f;
    if (orderNo < 0) f.newOrder();
    else f.openOrder(orderNo);
    Ui().execDialog(&f);
    return f.result;
}
