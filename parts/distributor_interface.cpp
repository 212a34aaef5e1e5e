/*
 * Compares an order with its rows in the interface table BAYIYPSP, copies the answers found there
 * into the order, and shows the rows in a dialog from which the order can be withdrawn.
 * statusQuery drives it: it turns away an order that is being edited or has changed, fills the
 * dialog's rows, synchronises, asks for the document flow and runs the dialog. The dialog takes
 * the account and display number from the order window at each read, so both sides look at the
 * same rows. Synchronisation and withdrawal each use one transaction and reload the order header
 * only after the commit.
 */
#include "parts/distributor_interface.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/order_document.h"
#include "parts/parts_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString SentOrderStatusText(int statu)
{
    switch (statu) {
    case 0: return QStringLiteral("AKTARILMAYI BEKLİYOR");
    case 1: return QStringLiteral("AKTARILDI");
    case 2: return QStringLiteral("AKTARILAMADI (Mesajlara göre siparişi düzelttikten sonra silip gönderiniz)");
    // States outside 0 to 2, such as the 11 that updatesipsorgula handles, show only a dash.
    default: return QStringLiteral("-");
    }
}

// --- status query and synchronisation of the order window -----------------------------------

void TFormsipver::statusQuery()
{
    if (!Table1->hasCurrentRow()) return;
    if (isEditingSomething()) {   // the query reloads the order
        ShowWarning(QStringLiteral("Değişikliği Saklayın yada İptal Ediniz!"));
        return;
    }
    // Another save since the order was loaded: the exact time decides.
    const QVariant stored =
        SelectValue(QStringLiteral("SELECT UPD_DATE FROM VERSIPMA WHERE SIPARIS_NO = :N"), {{"N", orderNo()}}, QVariant());
    // Any difference counts, whether the stored time is later or earlier. A null result, from a
    // missing row or an empty UPD_DATE, passes as unchanged. On a mismatch the header is reloaded
    // and the query ends, so the user sees the other save before starting again.
    if (!stored.isNull() && stored.toDateTime() != m_loadedUpdDate) {
        ShowWarning(QStringLiteral("Sipariş başkası tarafından değişiklik yapılmıştır. Lütfen kontrol edip tekrar göndermeyi deneyiniz!"));
        reopenHeader();
        return;
    }
    if (!Rights::CanWrite(CurrentUser.al_sip)) return;
    if (TableAyrinti->isEmpty()) {
        ShowError(QStringLiteral("Aktarılacak Parça Bilgisi Bulunamadı!"));
        return;
    }
    TFormGonderilenSip w(this);
    w.readRows();
    updatesipsorgula();
    // Read after updatesipsorgula, which may just have stored this number and reloaded the header.
    // The request below must also precede openFlowAndMessages, which calls SP_STOKMIK_REQ_WAIT
    // before it opens the document query.
    const QString dist = Table1->field(QStringLiteral("DIST_SIPNO")).asString().trimmed();
    if (!dist.isEmpty())
        ExecSql(QStringLiteral("SELECT * FROM SP_STOKMIK_REQ(:KOD, 'ZZ', 'B', :ORG)"),
                {{"KOD", dist}, {"ORG", organisation() == 1 ? QStringLiteral("OM") : QStringLiteral("OB")}});
    w.openFlowAndMessages();
    w.refreshStatus();
    Ui().execDialog(&w);
    w.closeFlowAndMessages();
}

// Brings the order into line with its interface rows and returns whether anything was written.
// Only the first row, the lowest SIRA_NO and within it the oldest TARIH, supplies the state and
// the distributor number for the whole order; the other rows matter only when the lines are
// copied.
bool TFormsipver::updatesipsorgula()
{
    const double no = orderNo();
    const QString acc = account();
    const QString key = Table1->field(QStringLiteral("SIP_NO_MAL")).asString().trimmed();
    auto rows = OpenQuery(QStringLiteral(
        "SELECT SIP_KOD, SIRA_NO, STOK_KOD, MIKTAR, BO_DURUM, FIYAT, ORJ_KOD, DEGIS_TIP, STATU, SAP_SIPNO FROM BAYIYPSP"
        " WHERE BAYI_KOD = :B AND SIP_KOD = :S ORDER BY SIRA_NO, TARIH"));
    rows->setParam(QStringLiteral("B"), acc);
    rows->setParam(QStringLiteral("S"), key);
    rows->open();
    // Without rows the state is 0 and the number empty, so no branch below writes and the result
    // is false. A null STATU also becomes 0.
    const int first = rows->isEmpty() ? 0 : rows->rowValue(0, QStringLiteral("STATU")).toInt();
    const QString firstNo = rows->isEmpty() ? QString() : rows->rowValue(0, QStringLiteral("SAP_SIPNO")).toString().trimmed();
    const int ted = transferState();
    bool wrote = false;
    PgConnection &c = MainConnection();
    {
        // All of it or nothing: a failure leaves the lines, the state and the totals as they were.
        Transaction tx(c);
        // Order state 10 with answer 11 copies every interface row into the order's lines. The
        // header update then stores 11, so once transferState returns that value a further call
        // skips this branch and the lines are not applied again.
        if (ted == 10 && first == 11) {
            for (int r = 0; r < rows->recordCount(); ++r) {
                const auto v = [&](const char *n) { return rows->rowValue(r, QLatin1String(n)); };
                c.exec(
                    QStringLiteral("SELECT SP_UPD_VERSIPDE(:SIP_KOD, :SIRA_NO, :STOK_KOD, :MIKTAR, :BO_DURUM,"
                                   " :FIYAT, 0, :ORJ_KOD, :DEGIS_TIP, :SIPARIS_NO)"),
                    {{"SIP_KOD", v("SIP_KOD").toString()},
                     {"SIRA_NO", v("SIRA_NO").toInt()},
                     {"STOK_KOD", v("STOK_KOD").toString()},
                     {"MIKTAR", v("MIKTAR").isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v("MIKTAR").toDouble())},
                     {"BO_DURUM", v("BO_DURUM").toString()},
                     {"FIYAT", v("FIYAT").isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v("FIYAT").toDouble())},
                     {"ORJ_KOD", v("ORJ_KOD").toString()},
                     {"DEGIS_TIP", v("DEGIS_TIP").toString()},
                     {"SIPARIS_NO", no}});
            }
            // The totals by the window's rule, the maturity surcharge included.
            c.exec(
                QStringLiteral(
                    "UPDATE VERSIPMA m SET TED_AKTAR = 11, HATALI = 0, TOPLAM_TUTAR = t.T, ISK_TUTAR = t.I, VF_TUTAR = t.V,"
                    " NET_TUTAR = t.T - t.I + t.V, KDV_TUTAR = t.K, GENEL_TOPLAM = t.T - t.I + t.V + t.K"
                    " FROM (SELECT x.T, x.I, x.K, CAST(round(CAST(COALESCE(h.VF_ORAN, 0) * (x.T - x.I) / 100 AS numeric), 2)"
                    " AS double precision) AS V FROM VERSIPMA h, (SELECT COALESCE(sum(COALESCE(d.SIP_TUTAR, 0)), 0) AS T,"
                    " COALESCE(sum(COALESCE(d.SIP_TUTAR, 0) * COALESCE(d.ISK_ORAN, 0) / 100), 0) AS I,"
                    " COALESCE(sum(COALESCE(d.SIP_TUTAR, 0) * (100 - COALESCE(d.ISK_ORAN, 0)) / 100 * COALESCE(d.KDV, 0) / 100), 0) AS K"
                    " FROM VERSIPDE d WHERE d.SIP_NO = :N) x WHERE h.SIPARIS_NO = :N2) t WHERE m.SIPARIS_NO = :N3"),
                {{"N", no}, {"N2", no}, {"N3", no}});
            // Example for the totals: one line of 1000 with ISK_ORAN 10 and KDV 20, and VF_ORAN 2
            // on the header, give T = 1000, I = 100, V = 2 % of 900 = 18 and K = 180, hence
            // NET_TUTAR 918 and GENEL_TOPLAM 1098. V is rounded to two decimals and does not enter
            // K. An order without lines gets zeros, since the sums still return one row.
            wrote = true;
        } else if ((ted == 10 || ted == 11 || ted == 12) && first == 1) {
            // Answer 1 changes only the header; lines and totals stay as they are. State 1 is not
            // among the accepted starting states, so this step does not repeat either.
            c.exec(QStringLiteral("UPDATE VERSIPMA SET TED_AKTAR = 1, HATALI = 0 WHERE SIPARIS_NO = :N"), {{"N", no}});
            wrote = true;
        }
        // The number is filled in only while DIST_SIPNO is null or blank, so an existing one is
        // never replaced. The affected row count shows whether it was stored, which spares a
        // header reload when nothing changed.
        if (!firstNo.isEmpty()) {
            const PgResult r = c.exec(
                QStringLiteral(
                    "UPDATE VERSIPMA SET DIST_SIPNO = :D, HATALI = 0 WHERE SIPARIS_NO = :N AND COALESCE(btrim(DIST_SIPNO), '') = ''"),
                {{"D", firstNo.left(11)}, {"N", no}});
            if (r.affectedRows() > 0) wrote = true;
        }
        // Must follow the number update, which sets HATALI to 0: an order that receives its number
        // together with state 2 has to end with HATALI 1.
        if (first == 2) {
            c.exec(QStringLiteral("UPDATE VERSIPMA SET HATALI = 1 WHERE SIPARIS_NO = :N"), {{"N", no}});
            wrote = true;
        }
        tx.commit();
    }
    // Runs after the transaction block has closed, so the window reloads committed values.
    if (wrote) reopenHeader();
    return wrote;
}

// --- the sent-order window -------------------------------------------------------------------

TFormGonderilenSip::TFormGonderilenSip(TFormsipver *order) : QDialog(order), m_order(order)
{
    EnsureOrderValueLists();
    setObjectName(QStringLiteral("FormGonderilenSip"));
    setWindowTitle(QStringLiteral("Gönderilmiş Sipariş Bilgileri"));
    resize(1000, 640);

    // Creates a read-only dataset with its grid and assigns it to the member passed by reference.
    // describeFields makes the fields available before the query is opened, so captions and
    // formats can be set here while the parameters B and S come later, from readRows and
    // openFlowAndMessages.
    const auto grid = [this](Dataset *&ds, const char *name, const QString &sql) {
        ds = new Dataset(this);
        ds->setReadOnly(true);
        ds->setSql(sql);
        ds->describeFields();
        auto *g = new GridView(this, QLatin1String(name));
        g->setModel(new DatasetModel(ds, this));
        return g;
    };
    gridKalem = grid(QSipDurum, "gridKalem", QStringLiteral(
        "SELECT TARIH, SIP_TIP, SIRA_NO, STOK_KOD, MIKTAR, FIYAT, BO_DURUM, SAP_SIPNO, STATU, TED_STATU, ACIKLAMA,"
        " ORJ_KOD, DEGIS_TIP, SIP_KOD FROM BAYIYPSP WHERE BAYI_KOD = :B AND SIP_KOD = :S ORDER BY SIRA_NO, TARIH"));
    struct Cap { const char *f; const char *c; };
    // The captions hold Turkish letters, hence fromUtf8 below; the field names are plain ASCII,
    // for which QLatin1String is enough.
    for (const Cap &c : {Cap{"TARIH", "Tarih"}, Cap{"SIP_TIP", "Tip"}, Cap{"SIRA_NO", "Sıra"}, Cap{"STOK_KOD", "Parça Kodu"},
                         Cap{"MIKTAR", "Miktar"}, Cap{"FIYAT", "Fiyat"}, Cap{"BO_DURUM", "B/O Durum"},
                         Cap{"SAP_SIPNO", "Merkez Sip.No"}, Cap{"STATU", "Durum"}, Cap{"TED_STATU", "Norva Stok"},
                         Cap{"ACIKLAMA", "Açıklama"}})
        QSipDurum->field(QLatin1String(c.f)).setDisplayLabel(QString::fromUtf8(c.c));
    QSipDurum->field(QStringLiteral("STATU")).setValueList(QStringLiteral("cxYpSpStatu"));
    QSipDurum->field(QStringLiteral("SIP_TIP")).setValueList(QStringLiteral("cxYpSipTip"));
    QSipDurum->field(QStringLiteral("FIYAT")).setDisplayFormat(QStringLiteral(",0.00"));
    QSipDurum->field(QStringLiteral("SIP_KOD")).setVisible(false);
    // Only the first letter of BELGE_TIP selects the text; a code starting with any other letter
    // is shown unchanged.
    gridBelge = grid(QBelge, "gridBelge", QStringLiteral(
        "SELECT TARIH, CASE left(BELGE_TIP, 1) WHEN 'C' THEN 'Sipariş' WHEN 'J' THEN 'Teslimat' WHEN 'M' THEN 'Fatura'"
        " WHEN 'R' THEN 'Mal Çıkışı' ELSE BELGE_TIP END AS BELGE_TIP, BELGE_NO, BELGE_SIRA, SAP_SIPNO, SAP_SIRANO, STATU"
        " FROM BAYIYPSS WHERE BAYI_KOD = :B AND BAYI_SIPNO = :S ORDER BY TARIH, REC_ID"));
    gridMesaj = grid(QMesaj, "gridMesaj", QStringLiteral(
        "SELECT TARIH, MES_0, MES_1, MES_2, MES_3, MES_4 FROM LOG_BAYIYPSP WHERE BAYI_KOD = :B AND SIP_KOD = :S"
        " ORDER BY TARIH, REC_ID"));
    QMesaj->field(QStringLiteral("MES_0")).setDisplayLabel(QStringLiteral("Mesaj"));

    lblDurum = new QLabel(this);
    lblDurum->setObjectName(QStringLiteral("lblDurum"));
    QFont bold = lblDurum->font();
    bold.setBold(true);
    lblDurum->setFont(bold);
    btnYenile = ActionButton(this, "btnYenile", QStringLiteral("Yenile"), [this] { btnYenileClick(); });
    btnSil = ActionButton(this, "btnSil", QStringLiteral("Siparişi Sil"), [this] { btnSilClick(); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("&Kapat"));
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);

    const auto box = [this](const QString &title, QWidget *w) {
        auto *g = new QGroupBox(title, this);
        auto *l = new QVBoxLayout(g);
        l->addWidget(w);
        return g;
    };
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(lblDurum, 1);
    top->addWidget(btnYenile);
    top->addWidget(btnSil);
    top->addWidget(btnKapat);
    lay->addLayout(top);
    lay->addWidget(box(QStringLiteral("Aktarılan Teklif Kalemleri"), gridKalem), 3);
    lay->addWidget(box(QStringLiteral("Belge Akışı"), gridBelge), 2);
    // The member keeps the group box, not the grid, so refreshStatus hides the title and the
    // messages together.
    pnlMesaj = box(QStringLiteral("Mesajlar"), gridMesaj);
    lay->addWidget(pnlMesaj, 2);
}

// Closes before setting the parameters, so it serves the first read and every reread. firstState,
// firstDistributorNo and refreshStatus work from these rows and need this call first.
void TFormGonderilenSip::readRows()
{
    if (!m_order) return;
    QSipDurum->close();
    QSipDurum->setParam(QStringLiteral("B"), m_order->account());
    QSipDurum->setParam(QStringLiteral("S"), m_order->Table1->field(QStringLiteral("SIP_NO_MAL")).asString().trimmed());
    QSipDurum->open();
}

// Opens the document flow only when the order window holds a DIST_SIPNO; otherwise QBelge stays
// closed and its grid empty. Messages are opened in either case. It does not close anything
// itself, so a caller that repeats it calls closeFlowAndMessages first.
void TFormGonderilenSip::openFlowAndMessages()
{
    if (!m_order) return;
    const QString acc = m_order->account();
    const QString key = m_order->Table1->field(QStringLiteral("SIP_NO_MAL")).asString().trimmed();
    if (!m_order->Table1->field(QStringLiteral("DIST_SIPNO")).asString().trimmed().isEmpty()) {
        ExecSql(QStringLiteral("SELECT SP_STOKMIK_REQ_WAIT()"));
        QBelge->setParam(QStringLiteral("B"), acc);
        QBelge->setParam(QStringLiteral("S"), key);
        QBelge->open();
    }
    QMesaj->setParam(QStringLiteral("B"), acc);
    QMesaj->setParam(QStringLiteral("S"), key);
    QMesaj->open();
}

void TFormGonderilenSip::closeFlowAndMessages()
{
    QBelge->close();
    QMesaj->close();
}

int TFormGonderilenSip::firstState() const
{
    // Row 0 is read whatever line the user has selected in the grid; hasCurrentRow only tells
    // whether there are rows.
    return QSipDurum->hasCurrentRow() ? QSipDurum->rowValue(0, QStringLiteral("STATU")).toInt() : 0;
}

QString TFormGonderilenSip::firstDistributorNo() const
{
    return QSipDurum->hasCurrentRow() ? QSipDurum->rowValue(0, QStringLiteral("SAP_SIPNO")).toString().trimmed()
                                                          : QString();
}

// Deletion is offered for states 0 and 2 only. An order without rows also counts as 0. The message
// query is open in other states too, but its panel appears only for 2.
void TFormGonderilenSip::refreshStatus()
{
    const int s = firstState();
    lblDurum->setText(SentOrderStatusText(s));
    btnSil->setEnabled(s == 0 || s == 2);
    pnlMesaj->setVisible(s == 2);
}

// The order of calls matters: fresh rows feed the caption, and the synchronisation may give the
// order its DIST_SIPNO, on which openFlowAndMessages decides whether to open the document flow.
void TFormGonderilenSip::btnYenileClick()
{
    if (!m_order) return;
    closeFlowAndMessages();
    readRows();
    m_order->updatesipsorgula();
    openFlowAndMessages();
    refreshStatus();
}

void TFormGonderilenSip::btnSilClick()
{
    if (!m_order) return;
    const QString refused =
        QStringLiteral("Merkez Teklif nosu almış spariş silinemez!. B/O Durumunu LS yapıp göndererek siparişi iptal edebilirsiniz.");
    // A quick check on the rows already read, which spares the user a pointless question. The
    // binding check is ENGEL, read inside the transaction below.
    if (!firstDistributorNo().isEmpty()) {
        ShowInfo(refused);
        return;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Merkezdeki Gönderilmiş sipariş silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return;
    const QString acc = m_order->account();
    const QString key = m_order->Table1->field(QStringLiteral("SIP_NO_MAL")).asString().trimmed();
    PgConnection &c = MainConnection();
    {
        // The rows are withdrawn and the order reset together, and only while the ERP has not
        // taken the order since the rows were read.
        Transaction tx(c);
        const PgResult r = c.exec(QStringLiteral("SELECT SILINEN, ENGEL FROM SP_DEL_BAYIYPSP(:B, :S)"), {{"B", acc}, {"S", key}});
        // Column 1 is ENGEL; anything but 0 refuses the withdrawal.
        if (r.value(0, 1).toInt() != 0) {
            // The transaction rolls back: nothing was deleted.
            ShowInfo(refused);
            // Shows the rows as they are now, so the caption and the delete button match the
            // refusal.
            readRows();
            refreshStatus();
            return;
        }
        // TED_AKTAR 0 makes the order deletable again in the order list, which refuses values
        // above 0. Clearing TED_AKTRH removes the start of the waiting time that the list
        // computes.
        c.exec(QStringLiteral("UPDATE VERSIPMA SET TED_AKTAR = 0, TED_AKTRH = NULL, HATALI = 0 WHERE SIPARIS_NO = :N"),
               {{"N", m_order->orderNo()}});
        tx.commit();
    }
    m_order->reopenHeader();
    ShowInfo(QStringLiteral("Sipariş Silindi Mevcut Siparişi Düzenleyip Tekrar Merkeze Gönderebilirisiniz.!"));
    reject();
}
