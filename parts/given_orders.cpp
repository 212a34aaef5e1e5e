/*
 * Shows the given orders, newest first, with the lines of the current one below, and lets the user
 * open, create, delete, export or pick an order. The list query is assembled in reread from a
 * fixed dealer filter, the conditions of the filter panel and one key condition, either an order
 * number or a dealer. The filter handlers change their conditions and then call reread. The first
 * read waits until the window is shown, so ShowPartsOrderList can set the dealer and the mode
 * after construction; it then either shows a free window or runs a modal picker.
 */
#include "parts/given_orders.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/order_document.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Ends in WHERE 1 = 1 so that any number of " AND ..." conditions can be appended. The left join
// keeps orders whose CARI_KODU has no CARI row. GON_SAAT is the time since TED_AKTRH in hours by
// the server's clock, so 9000 seconds give 2.5; it is null unless TED_AKTAR is 11 and TED_AKTRH is
// set.
const char *kListSelect =
    "SELECT M.SIP_NO_MAL, M.SIPARIS_NO, M.SIPARIS_TRH, M.SIPARIS_TURU, M.CARI_KODU, C.FIRMA_ADI AS MUH_AD, M.ORG_TIP,"
    " M.TOPLAM_TUTAR, M.ODE_TIP, M.KDV_TUTAR, M.GENEL_TOPLAM, M.TED_AKTAR, M.TED_AKTRH, M.DIST_SIPNO, M.HATALI,"
    " M.KAMP_KOD, M.ISK_TUTAR, M.NET_TUTAR, M.VF_ORAN, M.VF_TUTAR, M.SEVK_YERI, M.PER_KOD, M.UPD_DATE, M.UPD_USER,"
    " CASE WHEN M.TED_AKTAR = 11 AND M.TED_AKTRH IS NOT NULL"
    " THEN CAST(EXTRACT(EPOCH FROM (clock_timestamp() - M.TED_AKTRH)) / 3600 AS double precision) END AS GON_SAAT"
    " FROM VERSIPMA M LEFT JOIN CARI C ON C.CARI_KOD = M.CARI_KODU WHERE 1 = 1";
}

// Late means state 11 for more than 4 hours: 4.5 is late, exactly 4 is not. Null hours are never
// late.
bool TFormSipVerBak::IsLate(const QVariant &tedAktar, const QVariant &hours)
{
    return tedAktar.toInt() == 11 && !hours.isNull() && hours.toDouble() > 4;
}

TFormSipVerBak::TFormSipVerBak(QWidget *parent) : EditorDialog(parent)
{
    EnsureOrderValueLists();
    setObjectName(QStringLiteral("FormSipVerBak"));
    setWindowTitle(QStringLiteral("Verilen Siparişler"));
    resize(1180, 720);

    QSip = new Dataset(this);
    QSip->setObjectName(QStringLiteral("QSip"));
    QSip->setReadOnly(true);
    // This text only serves describeFields; reread sets its own before the list is opened.
    QSip->setSql(QLatin1String(kListSelect) + QStringLiteral(" ORDER BY M.SIPARIS_TRH DESC, M.SIPARIS_NO DESC"));
    QSip->describeFields();
    // Everything is hidden first and the loop below shows the chosen columns. Hidden fields such
    // as GON_SAAT can still be read by the code.
    for (int i = 0; i < QSip->fieldCount(); ++i) QSip->fieldAt(i).setVisible(false);
    struct Col { const char *f; const char *c; int w; const char *fmt; };
    for (const Col &c : {Col{"SIP_NO_MAL", "Sipariş No", 14, ""}, Col{"SIPARIS_NO", "Sip.Sıra No", 8, "000000"},
                         Col{"SIPARIS_TRH", "Tarih", 10, "dd.MM.yyyy"}, Col{"SIPARIS_TURU", "Tür", 5, ""},
                         Col{"CARI_KODU", "Bayi Kodu", 11, ""}, Col{"MUH_AD", "Bayi Adı", 28, ""},
                         Col{"ORG_TIP", "Org.", 4, ""}, Col{"TOPLAM_TUTAR", "Brüt Tutar", 11, "#,##0.00"},
                         Col{"ODE_TIP", "Ödeme Şartı", 6, ""}, Col{"KDV_TUTAR", "KDV", 10, "#,##0.00"},
                         Col{"GENEL_TOPLAM", "Genel Toplam", 11, "#,##0.00"}, Col{"TED_AKTAR", "Aktarım", 10, ""}}) {
        Field &f = QSip->field(QLatin1String(c.f));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.c)).setDisplayWidth(c.w);
        // An empty format string leaves the field's default format in place.
        if (*c.fmt) f.setDisplayFormat(QLatin1String(c.fmt));
    }
    QSip->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxYpSipOrg"));
    QSip->field(QStringLiteral("TED_AKTAR")).setValueList(QStringLiteral("cxYpTedAktar"));
    gridSip = DatasetGrid(this, "gridSip", QSip, false);
    // The style is worked out from the row being drawn, not the current one. The hours were
    // computed by the query, so an order that passes the limit while the list is open turns red
    // only after the next reread.
    gridSip->setRowStyleFunction([this](int row) {
        return IsLate(QSip->rowValue(row, QStringLiteral("TED_AKTAR")), QSip->rowValue(row, QStringLiteral("GON_SAAT")))
                   ? QStringLiteral("cxStyleRed") : QString();
    });

    QDetay = new Dataset(this);
    QDetay->setReadOnly(true);
    // The parameter bears the name of QSip's SIPARIS_NO field; its value comes through setMaster
    // below, as no code here sets it.
    QDetay->setSql(QStringLiteral("SELECT SIP_NO, SIRA_NO, STOK_KODU, STOK_ADI, SIP_MIK, BRM_FYT, SIP_TUTAR, BO_DURUM, ACIKLAMA"
                                  " FROM VERSIPDE WHERE SIP_NO = :SIPARIS_NO ORDER BY SIRA_NO"));
    QDetay->describeFields();
    QDetay->field(QStringLiteral("SIP_NO")).setVisible(false);
    for (const Col &c : {Col{"SIRA_NO", "Sıra", 5, ""}, Col{"STOK_KODU", "Parça Kodu", 18, ""}, Col{"STOK_ADI", "Parça Adı", 30, ""},
                         Col{"SIP_MIK", "Miktar", 7, ""}, Col{"BRM_FYT", "Birim Fiyat", 10, "#,##0.00"},
                         Col{"SIP_TUTAR", "Tutar", 11, "#,##0.00"}, Col{"BO_DURUM", "B/O Durum", 6, ""},
                         Col{"ACIKLAMA", "Açıklama", 20, ""}}) {
        Field &f = QDetay->field(QLatin1String(c.f));
        f.setDisplayLabel(QString::fromUtf8(c.c)).setDisplayWidth(c.w);
        if (*c.fmt) f.setDisplayFormat(QLatin1String(c.fmt));
    }
    QDetay->setMaster(QSip);
    gridDetay = new GridView(this, QStringLiteral("gridDetay"));
    gridDetay->setModel(new DatasetModel(QDetay, this));

    // Filter panel.
    auto *panel = new QGroupBox(this);
    auto *g = new QGridLayout(panel);
    QBayi = new Dataset(this);
    QBayi->setReadOnly(true);
    // Keeps dealers whose ORG_TIP has the bit of value 2 set: 2 and 3 pass, 1 and null do not.
    // CARI_KOD falls back to SER_KOD when SER_CARIKOD is null or blank, so each entry has a code
    // to compare with the orders' CARI_KODU.
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI, SEHIR, ORG_TIP, COALESCE(NULLIF(btrim(SER_CARIKOD), ''), SER_KOD) AS CARI_KOD"
                                 " FROM SERVISLR WHERE (COALESCE(ORG_TIP, 0) & 2) <> 0 ORDER BY SER_ADI"));
    QBayi->open();
    cbBayi = new QComboBox(panel);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    // The blank first entry carries an empty code, which dealerChosen takes as no dealer
    // condition.
    cbBayi->addItem(QString(), QString());
    for (int r = 0; r < QBayi->recordCount(); ++r)
        cbBayi->addItem(QBayi->rowValue(r, QStringLiteral("SER_ADI")).toString() + QStringLiteral(" - ") +
                            QBayi->rowValue(r, QStringLiteral("SEHIR")).toString() + QStringLiteral(" - ") +
                            QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString(),
                        QBayi->rowValue(r, QStringLiteral("CARI_KOD")).toString());
    edSipNo = new QLineEdit(panel);
    edSipNo->setObjectName(QStringLiteral("edSipNo"));
    cbTur = new QComboBox(panel);
    cbTur->setObjectName(QStringLiteral("cbTur"));
    // The filter compares only the first letter of these texts with SIPARIS_TURU. The letters S,
    // A, K, T, V and C are all different, and a new entry needs an unused one.
    cbTur->addItems({QString(), QStringLiteral("Stok"), QStringLiteral("Acil"), QStringLiteral("Kampanya"),
                     QStringLiteral("Tavsiye"), QStringLiteral("VOR"), QStringLiteral("Cekirdek Stok")});
    edParca = new QLineEdit(panel);
    edParca->setObjectName(QStringLiteral("edParca"));
    edParca->setMaxLength(25);
    btnParcaSec = ActionButton(panel, "btnParcaSec", QStringLiteral("Seç"), [this] { btnParcaSecClick(); });
    const auto date = [panel](const char *name) {
        auto *d = new QDateEdit(panel);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(1900, 1, 1));
        // The minimum date stands for "no date" and is shown as blank. The text is a single space
        // because Qt treats an empty special value text as none and would show the date itself.
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(d->minimumDate());
        return d;
    };
    edTarih1 = date("edTarih1");
    edTarih2 = date("edTarih2");
    // The first list therefore starts 30 days back and has no upper limit.
    edTarih1->setDate(QDate::currentDate().addDays(-30));
    btnFiltrele = ActionButton(panel, "btnFiltrele", QStringLiteral("Filtrele"), [this] { btnFiltreleClick(); });
    btnFiltreKaldir =
        ActionButton(panel, "btnFiltreKaldir", QStringLiteral("Filtreyi Kaldır"), [this] { btnFiltreKaldirClick(); });
    g->addWidget(new QLabel(QStringLiteral("Bayi"), panel), 0, 0);
    g->addWidget(cbBayi, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Sipariş No"), panel), 0, 4);
    g->addWidget(edSipNo, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Sipariş Türü"), panel), 1, 0);
    g->addWidget(cbTur, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Parça Kodu"), panel), 1, 2);
    g->addWidget(edParca, 1, 3);
    g->addWidget(btnParcaSec, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Tarih"), panel), 2, 0);
    g->addWidget(edTarih1, 2, 1);
    g->addWidget(edTarih2, 2, 2);
    g->addWidget(btnFiltrele, 2, 4);
    g->addWidget(btnFiltreKaldir, 2, 5);

    btnYeni = addLeftButton("btnYeni", QStringLiteral("Yeni Sipariş"), [this] { btnYeniClick(); });
    btnDetay = addLeftButton("btnDetay", QStringLiteral("Sipariş Detay"), [this] { btnDetayClick(); });
    btnSil = addLeftButton("btnSil", QStringLiteral("Sipariş Sil"), [this] { btnSilClick(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("&Excele Aktar"), [this] { btnExcelClick(); });
    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] {
        if (QSip->hasCurrentRow()) chosen = QSip->field(QStringLiteral("SIPARIS_NO")).asFloat();
        accept();
    });
    btnSec->setVisible(false);
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));

    QVBoxLayout *lay = contentLayout();
    lay->addWidget(panel);
    lay->addWidget(gridSip, 3);
    lay->addWidget(gridDetay, 2);
    // The signal used for the dealer box, activated, fires only on a user's choice, so setting the
    // index from code would not start a query.
    connect(edSipNo, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { sipNoEntered(); }); });
    connect(cbBayi, &QComboBox::activated, this, [this](int) { RunGuarded([this] { dealerChosen(); }); });
    // The button's enabled state carries the write right set in applyRights, so choosing a row
    // cannot open an order that the button would not.
    OnRowChosen(gridSip, this, [this] {
        if (btnDetay->isEnabled()) btnDetayClick();
    });
    applyRights();
}

// Called at the end of the constructor and again by ShowPartsOrderList once mode is set, because
// the visibility of btnSec depends on it.
void TFormSipVerBak::applyRights()
{
    const bool write = Rights::CanWrite(CurrentUser.al_sip);
    for (QPushButton *b : {btnYeni, btnDetay, btnSil, btnExcel}) b->setEnabled(write);
    btnSec->setVisible(mode > 0);
}

void TFormSipVerBak::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    // Only the first show runs the filter; showing the window again keeps the list as it was.
    // Reading in the constructor would be too early, since dealerFilter is not set by then.
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { btnFiltreleClick(); });
    }
}

// Builds the query from the dealer filter, m_panelSlot and m_keySlot, all joined by AND, and reads
// both grids again. The text of each slot and its parameter map must be changed together, or the
// query would name a parameter without a value.
void TFormSipVerBak::reread()
{
    QString sql = QLatin1String(kListSelect);
    QVariantMap params;
    if (!dealerFilter.isEmpty()) {
        sql += QStringLiteral(" AND M.CARI_KODU = :FILTRE_CARI");
        params.insert(QStringLiteral("FILTRE_CARI"), dealerFilter);
    }
    sql += m_panelSlot + m_keySlot + QStringLiteral(" ORDER BY M.SIPARIS_TRH DESC, M.SIPARIS_NO DESC");
    // The maps can be merged because the parameter names of the three sources are all different; a
    // name used twice would silently take the later value.
    for (auto it = m_panelParams.begin(); it != m_panelParams.end(); ++it) params.insert(it.key(), it.value());
    for (auto it = m_keyParams.begin(); it != m_keyParams.end(); ++it) params.insert(it.key(), it.value());
    QSip->close();
    QSip->setSql(sql);
    // Drops values left from the previous text, whose conditions may be gone from the new one.
    QSip->clearParams();
    for (auto it = params.begin(); it != params.end(); ++it) QSip->setParam(it.key(), it.value());
    QSip->open();
    // Reopened so that the lines belong to the order that is current after the new read.
    QDetay->close();
    QDetay->open();
}

// Rebuilds the panel conditions from the controls each time, so an emptied control simply adds
// nothing.
void TFormSipVerBak::btnFiltreleClick()
{
    m_panelSlot.clear();
    m_panelParams.clear();
    const QString type = cbTur->currentText().left(1);
    if (!type.isEmpty()) {
        m_panelSlot += QStringLiteral(" AND left(M.SIPARIS_TURU, 1) = :TUR");
        m_panelParams.insert(QStringLiteral("TUR"), type);
    }
    const QString part = edParca->text().trimmed();
    if (!part.isEmpty()) {
        // EXISTS instead of a join: an order with the part on several lines is still listed once.
        m_panelSlot += QStringLiteral(" AND EXISTS (SELECT 1 FROM VERSIPDE D WHERE D.SIP_NO = M.SIPARIS_NO AND D.STOK_KODU = :PARCA)");
        m_panelParams.insert(QStringLiteral("PARCA"), part);
    }
    if (edTarih1->date() > edTarih1->minimumDate()) {
        m_panelSlot += QStringLiteral(" AND M.SIPARIS_TRH >= :T1");
        m_panelParams.insert(QStringLiteral("T1"), QDateTime(edTarih1->date(), QTime(0, 0)));
    }
    if (edTarih2->date() > edTarih2->minimumDate()) {
        m_panelSlot += QStringLiteral(" AND M.SIPARIS_TRH < :T2");
        // The upper limit is midnight of the following day and is excluded. Choosing 31.03 gives
        // "< 01.04 00:00", which keeps orders entered at any hour of the 31st.
        m_panelParams.insert(QStringLiteral("T2"), QDateTime(edTarih2->date().addDays(1), QTime(0, 0)));
    }
    // The panel button also ends a search by order number or dealer; otherwise the old key would
    // go on narrowing the new result.
    m_keySlot.clear();
    m_keyParams.clear();
    reread();
}

// Puts each panel control at its "not set" value and applies the filter, which leaves dealerFilter
// as the only limit.
void TFormSipVerBak::btnFiltreKaldirClick()
{
    cbTur->setCurrentIndex(0);
    edParca->clear();
    edTarih1->setDate(edTarih1->minimumDate());
    edTarih2->setDate(edTarih2->minimumDate());
    btnFiltreleClick();
}

// Matches the order number exactly and replaces a dealer key, as both use the same slot. The panel
// conditions stay in force, so an order outside the chosen dates is not listed.
void TFormSipVerBak::sipNoEntered()
{
    m_keySlot = QStringLiteral(" AND M.SIP_NO_MAL = :SIPNOMAL");
    m_keyParams = {{QStringLiteral("SIPNOMAL"), edSipNo->text().trimmed()}};
    reread();
}

// The blank entry clears the key slot, including an order number entered before. A dealer chosen
// here is combined with dealerFilter, so it can narrow a list opened for one dealer but not widen
// it.
void TFormSipVerBak::dealerChosen()
{
    const QString code = cbBayi->currentData().toString();
    if (code.isEmpty()) {
        m_keySlot.clear();
        m_keyParams.clear();
    } else {
        m_keySlot = QStringLiteral(" AND M.CARI_KODU = :BAYI");
        m_keyParams = {{QStringLiteral("BAYI"), code}};
    }
    reread();
}

void TFormSipVerBak::btnParcaSecClick()
{
    const TypeStok s = PickStockItem(1);
    // A negative StokNo or an empty code leaves the field as it was. The list is not reread until
    // the filter button is pressed.
    if (s.StokNo >= 0 && !s.StokKod.isEmpty()) edParca->setText(s.StokKod);
}

void TFormSipVerBak::btnYeniClick() { SiparisAc(-1); }

void TFormSipVerBak::btnDetayClick()
{
    if (!QSip->hasCurrentRow()) return;
    const double no = QSip->field(QStringLiteral("SIPARIS_NO")).asFloat();
    // Only positive numbers are passed on, since btnYeniClick uses -1 to start a new order.
    if (no > 0) SiparisAc(no);
}

void TFormSipVerBak::btnSilClick()
{
    if (!QSip->hasCurrentRow() || !Rights::CanWrite(CurrentUser.al_sip)) return;
    const QString refused = QStringLiteral("Aktarılmış sipariş silinemez!");
    // Tests the value from the last read, to refuse a transferred order before asking; the test
    // under the lock below decides.
    if (QSip->field(QStringLiteral("TED_AKTAR")).asInteger() > 0) {
        ShowWarning(refused);
        return;
    }
    if (!AskYesNo(QStringLiteral("Kayıt Silinsin mi?"))) return;
    const double no = QSip->field(QStringLiteral("SIPARIS_NO")).asFloat();
    PgConnection &c = MainConnection();
    {
        // The state is read again under a lock: the transfer may have taken the order since
        // the list was read, and a handed-over order keeps its lines and header.
        Transaction tx(c);
        // FOR UPDATE holds the header row until the transaction ends, so a concurrent change of
        // TED_AKTAR has to wait and cannot slip in between this test and the deletes.
        const PgResult r =
            c.exec(QStringLiteral("SELECT COALESCE(TED_AKTAR, 0) FROM VERSIPMA WHERE SIPARIS_NO = :N FOR UPDATE"), {{"N", no}});
        if (r.rowCount() > 0 && r.value(0, 0).toInt() > 0) {
            ShowWarning(refused);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM VERSIPDE WHERE SIP_NO = :N"), {{"N", no}});
        c.exec(QStringLiteral("DELETE FROM VERSIPMA WHERE SIPARIS_NO = :N"), {{"N", no}});
        tx.commit();
    }
    reread();
}

void TFormSipVerBak::btnExcelClick() { ExportGrid(QStringLiteral("E"), gridSip, true); }

// Opens the list for one dealer, or for all when the code is blank. With tag above 0 it blocks and
// returns the chosen SIPARIS_NO or -1; otherwise it shows a free window and returns 0 at once.
// Without the needed right nothing opens, and the result is the same as for a picker without a
// choice or a plain list.
int ShowPartsOrderList(const QString &dealerCode, int tag, bool multiSelect)
{
    if (!Rights::CanWrite(CurrentUser.al_sip) && !Rights::Is(CurrentUser.al_sip, "O")) return tag > 0 ? -1 : 0;
    auto *f = new TFormSipVerBak(nullptr);
    f->dealerFilter = dealerCode.trimmed();
    f->mode = tag;
    f->applyRights();
    if (multiSelect) f->gridSip->setMultiSelect(true);
    if (tag <= 0) {
        // Nobody keeps a pointer to the free window, so it deletes itself when closed.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        return 0;
    }
    Ui().execDialog(f);
    // Read before the delete below, as both the result and the number live in the dialog. The
    // number is held as a double and returned as an int, so 1234.0 becomes 1234.
    const int chosen = f->result() == QDialog::Accepted ? int(f->chosen) : -1;
    delete f;
    return chosen;
}
