/*
 * Builds a window that lists dealers' spare-part orders by state, shows the lines, messages and
 * documents of the selected one, and lets users approve, cancel, delete, export or print it. Two
 * parts of one SQL text are rewritten in place: the tab writes the document condition and the two
 * state parameters, the filter panel writes the other conditions, and the list is then read again.
 * Four detail datasets take their parameters from the current order, so they are closed and
 * reopened around each reread. Changes go straight to the database by dealer and order number and
 * end in a reread. Printing first copies the selected order into a plain structure, from which the
 * preview and the file writers work. The first reading waits until the form is shown.
 */
#include "parts/hq_order_tracking.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/print/print_export.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/text/text_helpers.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/order_document.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Statement lines of the orders list. The tab's document condition goes on kDocLine, the
// filter of "Filtrele" on kFilterLine. Lines of an order are grouped first and the 2000 newest
// orders kept; the dealer's name and parts officer are joined to those only.
constexpr int kDocLine = 4;
// Both numbers are zero-based positions in the list joined by ordersListSql, so they must move
// with any piece inserted or removed before them.
constexpr int kFilterLine = 5;

// G is the grouped subquery that kGroupColumns opens. A column added here from G must also be
// added there, and both list statements get it.
const QString kOrderColumns = QStringLiteral(
    "SELECT G.BAYI_KOD, SERVISLR.SER_ADI2, G.INS_DATE, G.SAP_SIPNO, G.BELGE_NO, G.SIP_KOD, G.BAYI_SIPNO, G.SIP_TIP,"
    " G.SEVK_YERI, PERSONEL.PERS_NAME AS SORUMLU, G.ODE_TIP, G.STATU, G.ORG_TIP, G.ACIKLAMA, G.SON_SATIR, G.TARIH");
// The subquery has one row per dealer and order number, so each other column is reduced with max.
// When the selected lines of an order differ, the highest value shows: lines in states 1 and 3
// appear as one order in state 3. The bracket opened here is closed by the GROUP BY piece of each
// statement.
const QString kGroupColumns = QStringLiteral(
    "FROM (SELECT BAYIYPSP.BAYI_KOD, BAYIYPSP.SIP_KOD, max(BAYIYPSP.INS_DATE) AS INS_DATE,"
    " max(BAYIYPSP.SAP_SIPNO) AS SAP_SIPNO, max(BAYIYPSS.BELGE_NO) AS BELGE_NO, max(BAYIYPSP.BAYI_SIPNO) AS BAYI_SIPNO,"
    " max(BAYIYPSP.SIP_TIP) AS SIP_TIP, max(BAYIYPSP.SEVK_YERI) AS SEVK_YERI, max(BAYIYPSP.ODE_TIP) AS ODE_TIP,"
    " max(BAYIYPSP.STATU) AS STATU, max(BAYIYPSP.ORG_TIP) AS ORG_TIP, max(BAYIYPSP.ACIKLAMA) AS ACIKLAMA,"
    " max(BAYIYPSP.SON_SATIR) AS SON_SATIR, max(BAYIYPSP.TARIH) AS TARIH");
// The ERP order created from the quotation: a 'C' document of the same dealer, quotation and
// order number.
const QString kFromWithDocument = QStringLiteral(
    "FROM BAYIYPSP LEFT JOIN BAYIYPSS ON BAYIYPSS.BAYI_KOD = BAYIYPSP.BAYI_KOD AND BAYIYPSS.SAP_SIPNO = BAYIYPSP.SAP_SIPNO"
    " AND BAYIYPSS.BAYI_SIPNO = BAYIYPSP.SIP_KOD AND BAYIYPSS.BELGE_TIP = 'C'");
// Left joins keep an order in the list when its dealer or the dealer's officer has no record; the
// names are then empty.
const QString kJoinNames = QStringLiteral(
    "LEFT JOIN SERVISLR ON SERVISLR.SER_KOD = G.BAYI_KOD LEFT JOIN PERSONEL ON PERSONEL.PERS_ID = SERVISLR.PER_YP");

// The joined text must keep one piece per line, with empty strings holding the places of the two
// conditions. A line break inside a piece, or leaving out an empty one, would send a later
// condition to the wrong line.
QString ordersListSql()
{
    // Both conditions stand before GROUP BY, so they choose order lines, not finished orders, and
    // they act before the limit: the newest orders are counted among those that match. A first
    // state of 99 switches the state test off. The order is given twice because the inner one
    // decides which orders survive the limit, while the joins outside do not promise to keep it.
    // NULLS LAST is needed since PostgreSQL puts nulls first in a descending sort.
    return QStringList{kOrderColumns,
                       kGroupColumns,
                       kFromWithDocument,
                       QStringLiteral("WHERE (BAYIYPSP.STATU = :STATU1 OR BAYIYPSP.STATU = :STATU2 OR :STATU1 = 99)"),
                       QString(),   // kDocLine
                       QString(),   // kFilterLine
                       QStringLiteral("GROUP BY BAYIYPSP.BAYI_KOD, BAYIYPSP.SIP_KOD"
                                      " ORDER BY max(BAYIYPSP.INS_DATE) DESC NULLS LAST LIMIT %1) G")
                           .arg(TFormYPPalixTakip::ListLimit),
                       kJoinNames,
                       QStringLiteral("ORDER BY G.INS_DATE DESC NULLS LAST, G.BAYI_KOD, G.SIP_KOD")}
        .join(u'\n');
}

// One day's orders, every state, without a row limit.
QString dayListSql(bool withOrg)
{
    // The day is a half-open range, from midnight up to but not including the next midnight, so
    // orders with a time of day are caught and none falls into two days. With withOrg the caller
    // must also bind ORG_TIP.
    return QStringList{kOrderColumns,
                       kGroupColumns,
                       kFromWithDocument,
                       QStringLiteral("WHERE BAYIYPSP.TARIH >= :pTARIH AND BAYIYPSP.TARIH < :pTARIH2"),
                       withOrg ? QStringLiteral("AND BAYIYPSP.ORG_TIP = :ORG_TIP") : QString(),
                       QStringLiteral("GROUP BY BAYIYPSP.BAYI_KOD, BAYIYPSP.SIP_KOD) G"),
                       kJoinNames,
                       QStringLiteral("ORDER BY G.INS_DATE DESC NULLS LAST, G.BAYI_KOD, G.SIP_KOD")}
        .join(u'\n');
}

// Serves the orders list and the day report, which share their select list; withDate additionally
// shows the order date.
void defineOrderColumns(Dataset *ds, bool withDate)
{
    // The field descriptions are needed before the dataset is opened, because captions, widths and
    // value lists are set on them here.
    ds->describeFields();
    // Everything is hidden first, so a column added to the SQL stays out of the grid until it is
    // listed below. BAYI_SIPNO stays hidden this way but is still read for the document reference,
    // as TARIH is for the print.
    for (int i = 0; i < ds->fieldCount(); ++i) ds->fieldAt(i).setVisible(false);
    struct Col { const char *f; const char *c; int w; const char *fmt; };
    for (const Col &c : {Col{"BAYI_KOD", "Bayi Kodu", 11, ""}, Col{"SER_ADI2", "Bayi Adı", 20, ""},
                         Col{"INS_DATE", "Gön.Trh", 17, "dd.MM.yyyy HH:mm"}, Col{"SAP_SIPNO", "SapTeklifNo", 11, ""},
                         Col{"BELGE_NO", "Belge No", 11, ""}, Col{"SIP_KOD", "Sip No", 14, ""},
                         Col{"SIP_TIP", "SipTip", 5, ""}, Col{"SEVK_YERI", "Sevk Yeri", 11, ""},
                         Col{"SORUMLU", "Sorumlusu", 16, ""}, Col{"ODE_TIP", "Ödeme Tip", 6, ""},
                         Col{"STATU", "Statü", 11, ""}, Col{"ORG_TIP", "Org.", 4, ""}, Col{"ACIKLAMA", "Açıklama", 24, ""},
                         Col{"SON_SATIR", "SonSatır", 6, ""}}) {
        Field &f = ds->field(QLatin1String(c.f));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.c)).setDisplayWidth(c.w);
        // An empty format string means that the field keeps its default display.
        if (*c.fmt) f.setDisplayFormat(QLatin1String(c.fmt));
    }
    if (withDate)
        ds->field(QStringLiteral("TARIH")).setVisible(true).setDisplayLabel(QStringLiteral("Sipariş Tarihi"))
            .setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The stored codes stay in the field and only their display comes from the named lists, so
    // code such as IptalClick can still read STATU as a number.
    ds->field(QStringLiteral("STATU")).setValueList(QStringLiteral("cxYpSpStatu"));
    ds->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxYpSipOrg"));
}

// The model is a child of the given parent, not of the grid, so it lives as long as the page that
// holds them both.
GridView *gridOver(QWidget *parent, Dataset *ds, const char *name)
{
    auto *g = new GridView(parent, QLatin1String(name));
    g->setModel(new DatasetModel(ds, parent));
    return g;
}

// Makes a read-only dataset that follows the master's current row. No code here binds its
// parameters: their names in the SQL must equal columns of the master, such as BAYI_KOD, SIP_KOD
// or SAP_SIPNO. The dataset is returned closed, and openList or reopenList opens it.
Dataset *detailQuery(QObject *parent, Dataset *master, const char *name, const QString &sql)
{
    auto *ds = new Dataset(parent);
    ds->setObjectName(QLatin1String(name));
    ds->setReadOnly(true);
    ds->setSql(sql);
    // Described before it is ever opened, so that the caller can set captions and formats at once.
    ds->describeFields();
    ds->setMaster(master);
    return ds;
}

// The captions are UTF-8 literals and the field names plain ASCII, hence the two different
// conversions.
void labels(Dataset *ds, std::initializer_list<std::pair<const char *, const char *>> captions)
{
    for (const auto &[f, c] : captions) ds->field(QLatin1String(f)).setDisplayLabel(QString::fromUtf8(c));
}

// A null date gives an empty text instead of an invalid date.
QString dateText(const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy")); }

// These five heads fix the order of the cells in each printed line, which selectedOrderPrint
// fills. The preview, the workbook and the text file all use them, and index 3, the quantity, is
// treated specially in each.
const QStringList kPrintHeads{QString(), QStringLiteral("Stok Kodu"), QStringLiteral("Stok Adı"),
                              QStringLiteral("Sip.Mik."), QStringLiteral("Durumu")};

// Caption and value pairs shared by the preview, the workbook and the text file, so a pair added
// here appears in all of them. PrintSource takes its row count from the size of this list.
QList<QPair<QString, QString>> printHeader(const TrackingOrderPrint &p)
{
    return {{QStringLiteral("Bayi Kodu"), p.dealerCode},      {QStringLiteral("Bayi Adı"), p.dealerName},
            {QStringLiteral("Sipariş Tarihi"), p.orderDate}, {QStringLiteral("SiparişTürü"), p.orderType},
            {QStringLiteral("Sipariş No"), p.orderNo}};
}

QString printDateText(const TrackingOrderPrint &p)
{
    return QStringLiteral("Döküm Trh: ") + p.printDate.toString(QStringLiteral("dd.MM.yyyy"));
}

// The rows of the print as an export source: the title, the header block, the column heads,
// the lines and the print date.
class PrintSource : public ExportSource {
public:
    // Only a reference is kept, so the order passed in must outlive this source.
    explicit PrintSource(const TrackingOrderPrint &p) : m_p(p) {}
    QVector<ExportColumn> columns() const override
    {
        QVector<ExportColumn> c(5);
        const int widths[] = {56, 140, 260, 70, 60};
        for (int i = 0; i < 5; ++i) {
            c[i].caption = kPrintHeads[i];
            c[i].widthPx = widths[i];
            // The quantity is declared as a number with its own format, to go with the numeric
            // value that next() puts into that cell; the other columns are text.
            c[i].fieldType = i == 3 ? QMetaType::Double : QMetaType::QString;
            if (i == 3) c[i].displayFormat = QStringLiteral("#,##0.##");
        }
        return c;
    }
    // Starts the rows again from the title; m_i is the only state of a pass.
    void rewind() override { m_i = 0; }
    bool next(ExportRow &row) override
    {
        const QList<QPair<QString, QString>> head = printHeader(m_p);
        const int heads = int(head.size());
        // The count is one title, the header pairs, one row of heads, the lines and one date row.
        // With five pairs and three lines n is 11: row 0 is the title, 1 to 5 the pairs, 6 the
        // heads, 7 to 9 the lines and 10 the print date.
        const int n = 1 + heads + 1 + int(m_p.lines.size()) + 1;
        if (m_i >= n) return false;
        row = ExportRow();
        // Fills the display texts and the values side by side, one value per text, so both lists
        // have the same length. It reads nothing from the column definitions.
        const auto texts = [&row](const QStringList &t) {
            row.kind = ExportRow::Data;
            row.texts = t;
            for (const QString &s : t) row.values << QVariant(s);
        };
        const int i = m_i++;
        if (i == 0) {
            row.kind = ExportRow::Group;
            row.groupText = QStringLiteral("Alınan Siparişler");
        } else if (i <= heads) {
            texts({head[i - 1].first, head[i - 1].second});
        } else if (i == heads + 1) {
            row.kind = ExportRow::Header;
            row.texts = kPrintHeads;
        } else if (i < n - 1) {
            const int line = i - heads - 2;
            texts(m_p.lines[line]);
            // The text cell keeps the formatted quantity while the value becomes the real number.
            // The size checks let a line without a matching quantity pass as plain text.
            if (line < m_p.quantities.size() && row.values.size() > 3) row.values[3] = m_p.quantities[line];
        } else {
            texts({printDateText(m_p)});
        }
        return true;
    }

private:
    // Not owned; see the constructor for how long it must live.
    const TrackingOrderPrint &m_p;
    int m_i = 0;
};

const QString kRefusedPersonnel = QStringLiteral("Personel kodunuz (%1) tam sayı değil; sipariş değiştirilmedi.");
const QString kStateMoved = QStringLiteral("Siparişin durumu bu arada değişmiş; hiçbir satır değiştirilmedi. Liste yeniden okundu.");

}   // namespace

// The position of a tab carries meaning elsewhere: 0 is refreshed by the timer, 1, 4 and 5 allow
// deleting, 5 allows approving, and the last one must list all states because the quotation search
// falls back to it. The two numbers are the states a tab accepts, the third says whether an order
// document must be missing (-1), present (1) or is not looked at (0). Reordering the rows means
// changing those checks as well.
const QVector<TrackingTab> &TrackingTabs()
{
    static const QVector<TrackingTab> tabs{
        {"Yeni Siparişler", 0, 0, 0},          {"Hatalı Siparişler", 2, 2, 0},
        {"Aktarılmamış Siparişler", 1, 3, -1}, {"Aktarılmış Siparişler", 1, 3, 1},
        {"İptal edilmiş Siparişler", 4, 4, 0}, {"Teknik Kampanya Siparişleri", 9, 9, 0},
        {"Sorgulama Talepleri", 10, 10, 0},    {"Sorgulama Sonucu", 11, 11, 0},
        {"Tümü", 99, 99, 0}};
    return tabs;
}

// --- the print and its files ------------------------------------------------------------------

PrintDocument BuildTrackingPrint(const TrackingOrderPrint &p)
{
    // The bands are printed in the order they are added: title, header pairs, column heads, one
    // band per line, and the print date last.
    PrintDocument doc;
    doc.title = QStringLiteral("Alınan Siparişler");
    doc.page.paper = QPageSize::A4;
    doc.page.orientation = QPageLayout::Portrait;
    // The date comes from the order copy and only the time of day from the clock, so the heading
    // agrees with the print date at the bottom.
    doc.printedAt = QDateTime(p.printDate, AppClock().now().time());
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    for (const auto &[caption, value] : printHeader(p))
        doc.bands << PrintBand(PrintBand::Criteria, 0, caption + QStringLiteral(" : ") + value);
    // One entry for each of the five cells of a line, in the same order.
    doc.columns = {{kPrintHeads[0], 8, Qt::AlignRight}, {kPrintHeads[1], 26}, {kPrintHeads[2], 46},
                   {kPrintHeads[3], 12, Qt::AlignRight}, {kPrintHeads[4], 10}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    for (const QStringList &l : p.lines) doc.bands << PrintBand(PrintBand::Detail, 0, {}, l);
    doc.bands << PrintBand(PrintBand::Criteria, 0, printDateText(p));
    return doc;
}

QString WriteTrackingXlsx(const TrackingOrderPrint &p, const QString &fileName)
{
    // The source refers to p, which the caller holds until the writing is finished.
    PrintSource src(p);
    // The error text is the result; btnSecileniDokClick takes an empty one as success.
    return WriteXlsx(src, fileName).error;
}

QString WriteTrackingText(const TrackingOrderPrint &p, const QString &fileName)
{
    // The order is captured by reference, and the text is produced by the callback on the stream
    // it is handed. The result is an error text, as for the workbook.
    return WriteTextViaTemporary(fileName, [&p](QTextStream &out) {
        out << QStringLiteral("Alınan Siparişler") << '\n' << '\n';
        for (const auto &[caption, value] : printHeader(p)) out << caption.leftJustified(16) << QStringLiteral(": ") << value << '\n';
        out << '\n';
        // One width per printed cell, read by cell index, so a line must not have more cells than
        // there are widths here.
        const int widths[] = {5, 20, 42, 10, 8};
        const auto line = [&](const QStringList &cells) {
            QString s;
            for (int c = 0; c < cells.size(); ++c)
                s += (c == 0 || c == 3 ? cells[c].rightJustified(widths[c]) : cells[c].leftJustified(widths[c])) + u' ';
            out << s.trimmed() << '\n';
        };
        line(kPrintHeads);
        for (const QStringList &l : p.lines) line(l);
        out << '\n' << printDateText(p) << '\n';
    }).error;
}

// --- the form -----------------------------------------------------------------------------------

TFormYPPalixTakip::TFormYPPalixTakip(QWidget *owner) : EditorDialog(owner)
{
    // Comes first because the field definitions below refer to value lists by name.
    EnsureOrderValueLists();
    setObjectName(QStringLiteral("FormYPPalixTakip"));
    setWindowTitle(QStringLiteral("Parça Sipariş Merkez Takip  Modülü "));
    resize(1280, 800);

    // The orders and what follows the selected one.
    QSipM = new Dataset(this);
    QSipM->setObjectName(QStringLiteral("QSipM"));
    QSipM->setReadOnly(true);
    QSipM->setSql(ordersListSql());
    // The states match the first tab, so the statement has both parameters when its fields are
    // described. TabControl1Change sets them again before the first opening.
    QSipM->setParam(QStringLiteral("STATU1"), 0);
    QSipM->setParam(QStringLiteral("STATU2"), 0);
    defineOrderColumns(QSipM, false);

    // The lateral subquery takes at most one stock record per part, the one with the lowest
    // STOK_NO. A plain join would repeat an order line for each stock record with the same code,
    // and the print would repeat it too. Lines whose part is not in the stock table remain, with
    // an empty name.
    QSipD = detailQuery(this, QSipM, "QSipD", QStringLiteral(
        "SELECT P.SIRA_NO, P.STOK_KOD, S.STOK_ADI_TR, P.MIKTAR, S.ORG_KOD, P.TED_STATU, P.AKTARILDI FROM BAYIYPSP P"
        " LEFT JOIN LATERAL (SELECT x.STOK_ADI_TR, x.ORG_KOD FROM STOK x WHERE x.STOK_KOD_NO = P.STOK_KOD"
        " ORDER BY x.STOK_NO LIMIT 1) S ON true"
        " WHERE P.BAYI_KOD = :BAYI_KOD AND P.SIP_KOD = :SIP_KOD ORDER BY P.SIRA_NO"));
    labels(QSipD, {{"SIRA_NO", "SıraNo"}, {"STOK_KOD", "Y.Parça Kodu"}, {"STOK_ADI_TR", "Y.Parça Adı"}, {"MIKTAR", "Miktar"},
                   {"ORG_KOD", "Org.Tipi"}, {"TED_STATU", "Stok Durum"}, {"AKTARILDI", "Aktarıldı"}});
    QSipD->field(QStringLiteral("ORG_KOD")).setValueList(QStringLiteral("cxYpOrgKod"));
    QSipD->field(QStringLiteral("STOK_KOD")).setDisplayWidth(18);
    QSipD->field(QStringLiteral("STOK_ADI_TR")).setDisplayWidth(34);
    // REC_ID breaks ties, so messages written at the same moment keep a steady order.
    QLog = detailQuery(this, QSipM, "QLog", QStringLiteral(
        "SELECT TARIH, MES_NO, MES_ID, MES_0, MES_1, MES_2, MES_3, MES_4 FROM LOG_BAYIYPSP"
        " WHERE BAYI_KOD = :BAYI_KOD AND SIP_KOD = :SIP_KOD ORDER BY TARIH, REC_ID"));
    labels(QLog, {{"TARIH", "Tarih"}, {"MES_NO", "Mesaj No"}, {"MES_ID", "Mesaj Id"}, {"MES_0", "Mesaj"}, {"MES_1", "Mesaj 1"},
                  {"MES_2", "Mesaj 2"}, {"MES_3", "Mesaj 3"}, {"MES_4", "Mesaj 4"}});
    QLog->field(QStringLiteral("TARIH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm")).setDisplayWidth(16);
    QLog->field(QStringLiteral("MES_0")).setDisplayWidth(40);
    QLog->field(QStringLiteral("MES_1")).setDisplayWidth(30);
    // A blank quotation number is turned into null, and a comparison with null matches nothing. An
    // order without a quotation therefore shows no documents, rather than those stored with an
    // empty number. Document types are named by their first letter, and an unknown one shows as
    // stored.
    QBelgeS = detailQuery(this, QSipM, "QBelgeS", QStringLiteral(
        "SELECT TARIH, CASE left(BELGE_TIP, 1) WHEN 'C' THEN 'Sipariş' WHEN 'J' THEN 'Teslimat' WHEN 'M' THEN 'Fatura'"
        " WHEN 'R' THEN 'Mal Çıkışı' ELSE BELGE_TIP END AS BELGE_TIP, BELGE_NO, BELGE_SIRA, SAP_SIPNO, SAP_SIRANO, STATU"
        " FROM BAYIYPSS WHERE SAP_SIPNO = NULLIF(btrim(:SAP_SIPNO), '') ORDER BY TARIH, REC_ID"));
    labels(QBelgeS, {{"TARIH", "Tarih"}, {"BELGE_TIP", "Belge Tipi"}, {"BELGE_NO", "Belge No"}, {"BELGE_SIRA", "Belge Sıra"},
                     {"SAP_SIPNO", "SapTeklifNo"}, {"SAP_SIRANO", "Sap Sıra"}, {"STATU", "Statü"}});
    // Follows the same quotation number, held here in TEK_NO, with the same handling of a blank.
    QBelgeB = detailQuery(this, QSipM, "QBelgeB", QStringLiteral(
        "SELECT TES_NO, TES_SIRA, FAT_NO, FAT_SIRA, FAT_MNO, SIP_NO, SIP_SIRA, TEK_NO, STOK_KOD, FIYAT, FIYAT_DVZ, MIKTAR, BIRIM,"
        " TARIH, SAAT, KAYIT_TRH, MUS_SIP, MUS_TES, MUS_ODE, STATU, STATU_2 FROM BAYIYPSPB"
        " WHERE TEK_NO = NULLIF(btrim(:SAP_SIPNO), '') ORDER BY SIP_NO, SIP_SIRA, TES_NO, TES_SIRA, FAT_NO, FAT_SIRA"));
    labels(QBelgeB, {{"TES_NO", "Teslimat No"}, {"TES_SIRA", "Tes.Sıra"}, {"FAT_NO", "Fatura No"}, {"FAT_SIRA", "Fat.Sıra"},
                     {"FAT_MNO", "Matbu No"}, {"SIP_NO", "Sap Sip.No"}, {"SIP_SIRA", "Sip.Sıra"}, {"TEK_NO", "Teklif No"},
                     {"STOK_KOD", "Parça Kodu"}, {"FIYAT", "Fiyat"}, {"FIYAT_DVZ", "Döviz"}, {"MIKTAR", "Miktar"},
                     {"BIRIM", "Birim"}, {"TARIH", "Tarih"}, {"SAAT", "Saat"}, {"KAYIT_TRH", "Kayıt Trh"},
                     {"MUS_SIP", "Sipariş Veren"}, {"MUS_TES", "Teslim Alan"}, {"MUS_ODE", "Ödeyen"},
                     {"STATU", "Statü (İrs)"}, {"STATU_2", "Statü (Fat)"}});
    QBelgeB->field(QStringLiteral("FIYAT")).setDisplayFormat(QStringLiteral(",0.00"));

    // Gets no statement here: btnSapKontrolClick writes one for each check, and no grid shows the
    // result.
    QCheckList = new Dataset(this);
    QCheckList->setObjectName(QStringLiteral("QCheckList"));
    QCheckList->setReadOnly(true);
    QRapor = new Dataset(this);
    QRapor->setObjectName(QStringLiteral("QRapor"));
    QRapor->setReadOnly(true);
    // This form of the statement serves to define the columns; btnListeleClick sets the text again
    // for each report. The select list is the same with or without the organisation condition.
    QRapor->setSql(dayListSql(false));
    defineOrderColumns(QRapor, true);

    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setReadOnly(true);
    // ORG_TIP is read as bits, so a dealer may belong to both organisations: a value of 3 gives
    // ORG_OM 1 and ORG_OB 2, a value of 2 gives 0 and 2. fillDealers compares with exactly these
    // results, which is why the second test uses 2 and not 1.
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2, SEHIR, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB FROM SERVISLR"
                                 " ORDER BY SER_ADI2, SER_KOD"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page "Siparişler": the filter panel, the tabs with the orders, the detail pages.
    auto *pageSip = new QWidget(PageControl1);
    pageSip->setObjectName(QStringLiteral("TabSiparisler"));
    auto *panel = new QGroupBox(pageSip);
    auto *g = new QGridLayout(panel);
    Edit1 = new QComboBox(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    cxBayiOrg = new QComboBox(panel);
    cxBayiOrg->setObjectName(QStringLiteral("cxBayiOrg"));
    // The item data is what counts: 0 means no restriction, while 1 and 2 are compared with the
    // ORG_TIP of the orders.
    cxBayiOrg->addItem(QString(), 0);
    cxBayiOrg->addItem(QStringLiteral("Otomotiv"), 1);
    cxBayiOrg->addItem(QStringLiteral("Otobüs"), 2);
    editTeklifNo = new QLineEdit(panel);
    editTeklifNo->setObjectName(QStringLiteral("editTeklifNo"));
    editTeklifNo->setMaxLength(10);
    btnFiltrele = ActionButton(panel, "btnFiltrele", QStringLiteral("Filtrele"), [this] { btnFiltreleClick(); });
    btnFiltreKaldir = ActionButton(panel, "btnFiltreKaldir", QStringLiteral("Filtre Kaldır"), [this] { btnFiltreKaldirClick(); });
    btnSil = ActionButton(panel, "btnSil", QStringLiteral("Sil"), [this] { btnSilClick(); });
    btnExcel = ActionButton(panel, "btnExcel", QStringLiteral("Excele Aktar"), [this] { btnExcelClick(); });
    btnSapKontrol = ActionButton(panel, "btnSapKontrol", QStringLiteral("Sap Kontrol"), [this] { btnSapKontrolClick(); });
    btnDokuman = ActionButton(panel, "btnDokuman", QStringLiteral("Doküman Eki"), [this] { btnDokumanClick(); });
    btnKapat = ActionButton(panel, "btnKapat", QStringLiteral("Kapat"), [this] { closeForm(); });
    cbYazim = new QComboBox(panel);
    cbYazim->setObjectName(QStringLiteral("cbYazim"));
    // btnSecileniDokClick works with the index, so the order matters: 0 is the preview and 1 to 3
    // are converted to a PrintFileKind.
    cbYazim->addItems({QStringLiteral("Ön İzleme"), QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("Text")});
    btnSecileniDok = ActionButton(panel, "btnSecileniDok", QStringLiteral("Seçileni Dök"), [this] { btnSecileniDokClick(); });
    g->addWidget(new QLabel(QStringLiteral("Bayi"), panel), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Organizasyon"), panel), 0, 4);
    g->addWidget(cxBayiOrg, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("SAP Teklif No"), panel), 0, 6);
    g->addWidget(editTeklifNo, 0, 7);
    g->addWidget(btnFiltrele, 0, 8);
    g->addWidget(btnFiltreKaldir, 0, 9);
    auto *yazim = new QGroupBox(QStringLiteral("Yazım Seçenekleri"), panel);
    auto *yl = new QHBoxLayout(yazim);
    yl->addWidget(cbYazim);
    yl->addWidget(btnSecileniDok);
    g->addWidget(yazim, 1, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnSil, btnExcel, btnSapKontrol, btnDokuman}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnKapat);
    g->addLayout(buttons, 1, 4, 1, 6);

    TabControl1 = new QTabBar(pageSip);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setExpanding(false);
    // One tab for each table row in the same order, since the tab index is used directly as the
    // table index.
    for (const TrackingTab &t : TrackingTabs()) TabControl1->addTab(QString::fromUtf8(t.caption));
    gridSipM = gridOver(pageSip, QSipM, "gridSipM");
    // Ties the grid's selection to the dataset's current row, which the details, the buttons and
    // the print all work on.
    LinkGridCursor(gridSipM, QSipM);

    pcDetay = new QTabWidget(pageSip);
    pcDetay->setObjectName(QStringLiteral("pcDetay"));
    auto *pageDetay = new QSplitter(Qt::Vertical, pcDetay);
    gridSipD = gridOver(pageDetay, QSipD, "gridSipD");
    gridLog = gridOver(pageDetay, QLog, "gridLog");
    pageDetay->addWidget(gridSipD);
    pageDetay->addWidget(gridLog);
    pcDetay->addTab(pageDetay, QStringLiteral("Sipariş Detay"));
    auto *pageBelge = new QSplitter(Qt::Vertical, pcDetay);
    gridBelgeB = gridOver(pageBelge, QBelgeB, "gridBelgeB");
    gridBelgeS = gridOver(pageBelge, QBelgeS, "gridBelgeS");
    pageBelge->addWidget(gridBelgeB);
    pageBelge->addWidget(gridBelgeS);
    pcDetay->addTab(pageBelge, QStringLiteral("Belge Akış"));

    auto *split = new QSplitter(Qt::Vertical, pageSip);
    auto *top = new QWidget(split);
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    tl->addWidget(TabControl1);
    tl->addWidget(gridSipM, 1);
    split->addWidget(top);
    split->addWidget(pcDetay);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *sl = new QVBoxLayout(pageSip);
    sl->addWidget(panel);
    sl->addWidget(split, 1);
    PageControl1->addTab(pageSip, QStringLiteral("Siparişler"));

    // Page "Raporlar": one day's orders.
    auto *pageRapor = new QWidget(PageControl1);
    pageRapor->setObjectName(QStringLiteral("TabRaporlar"));
    deRaporGun = new QDateEdit(pageRapor);
    deRaporGun->setObjectName(QStringLiteral("deRaporGun"));
    deRaporGun->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    deRaporGun->setCalendarPopup(true);
    // The report starts with today's date, but nothing is listed until the button is pressed.
    deRaporGun->setDate(AppClock().today());
    btnListele = ActionButton(pageRapor, "btnListele", QStringLiteral("Listele"), [this] { btnListeleClick(); });
    btnRaporExcel = ActionButton(pageRapor, "btnRaporExcel", QStringLiteral("Excele Aktar"), [this] { btnRaporExcelClick(); });
    btnRaporKapat = ActionButton(pageRapor, "btnRaporKapat", QStringLiteral("Kapat"), [this] { closeForm(); });
    gridRapor = gridOver(pageRapor, QRapor, "gridRapor");
    auto *rl = new QHBoxLayout;
    rl->addWidget(new QLabel(QStringLiteral("Rapor Gün"), pageRapor));
    rl->addWidget(deRaporGun);
    rl->addWidget(btnListele);
    rl->addWidget(btnRaporExcel);
    rl->addStretch(1);
    rl->addWidget(btnRaporKapat);
    auto *pl = new QVBoxLayout(pageRapor);
    pl->addLayout(rl);
    pl->addWidget(gridRapor, 1);
    PageControl1->addTab(pageRapor, QStringLiteral("Raporlar"));

    contentLayout()->addWidget(PageControl1);

    // The orders grid's context menu.
    const auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        // The shortcut works while the focus is anywhere inside the form, not just on the orders
        // grid; for this the action must also be added to the form itself.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    Iptal1 = action("Iptal1", QStringLiteral("İptal"));
    Yenile1 = action("Yenile1", QStringLiteral("Yenile"));
    Yenile1->setShortcut(QKeySequence(Qt::Key_F5));
    Onayla1 = action("Onayla1", QStringLiteral("Onayla"));
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addActions({Iptal1, Yenile1, Onayla1});
    // With this policy Qt only sends a signal. For a scrolling view the position is relative to
    // its viewport, so the viewport, not the view, converts it to screen coordinates.
    gridSipM->treeView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridSipM->treeView(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->exec(gridSipM->treeView()->viewport()->mapToGlobal(pos)); });

    const auto on = [this](auto *sender, auto signal, std::function<void()> f) {
        // Handlers connected through this helper run inside RunGuarded, as the timer and the first
        // reading do. The function is copied into the connection and may outlive the constructor.
        connect(sender, signal, this, [f] { RunGuarded(f); });
    };
    on(Iptal1, &QAction::triggered, [this] { IptalClick(); });
    on(Yenile1, &QAction::triggered, [this] { YenileClick(); });
    on(Onayla1, &QAction::triggered, [this] { OnaylaClick(); });
    on(editTeklifNo, &QLineEdit::returnPressed, [this] { btnFiltreleClick(); });
    // Connected after the tabs are added, and idle until m_ready is set in showEvent, so building
    // the form does not read the orders.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int) {
        if (m_ready) RunGuarded([this] { TabControl1Change(); });
    });

    // The document window is an optional callback; without one the button stays grey.
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
    // Must follow the creation of the buttons, the menu actions and the tabs, all of which it
    // changes.
    applyRights();
    RunGuarded([this] { fillDealers(); });

    // Ticks may come before the form is shown; Timer1Timer ignores them.
    Timer1 = AppClock().createTimer([this] { RunGuarded([this] { Timer1Timer(); }); });
    Timer1->start(TimerIntervalMs);
}

TFormYPPalixTakip::~TFormYPPalixTakip()
{
    // Stopped first, so that no tick reaches a form that is being taken apart.
    if (Timer1) Timer1->stop();
}

// "Y" gives the writing buttons and cancelling, "N" gives approving only, and other values give
// neither. The user's right also chooses the first tab: approvers start on tab 5, whose orders are
// in state 9, and everyone else on tab 0.
void TFormYPPalixTakip::applyRights()
{
    const QString r = CurrentUser.al_sip;
    const bool write = r == QLatin1String("Y");
    const bool approve = r == QLatin1String("N");
    btnSapKontrol->setVisible(write);
    btnSil->setVisible(write);
    Iptal1->setVisible(write);
    Iptal1->setEnabled(write);
    Onayla1->setVisible(approve);
    // The tab is set quietly: the list opens when the form is shown.
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(approve ? 5 : 0);
    const int tab = TabControl1->currentIndex();
    // Changing the tab quietly also skips TabControl1Change, so the tab-dependent buttons are set
    // here too. The tab numbers must stay the same in both places.
    Onayla1->setEnabled(approve && tab == 5);
    btnSil->setEnabled(write && (tab == 1 || tab == 4 || tab == 5));
    ApplyUserOrgType(cxBayiOrg);
}

// Opens the dealer table once, narrows it to the user's organisation and copies it into the
// drop-down. A later call fills the list again from the open dataset.
void TFormYPPalixTakip::fillDealers()
{
    if (!QBayi->isActive()) QBayi->open();
    // Users with another organisation value, such as 0, keep the full list.
    if (CurrentUser.org_tip == 1) FilterLookupByField(*QBayi, QStringLiteral("ORG_OM"), 1);
    else if (CurrentUser.org_tip == 2) FilterLookupByField(*QBayi, QStringLiteral("ORG_OB"), 2);
    Edit1->clear();
    // The first entry has an empty code, which chosenDealer returns and btnFiltreleClick reads as
    // no dealer filter.
    Edit1->addItem(QString(), QString());
    for (int r = 0; r < QBayi->recordCount(); ++r) {
        const QString code = QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString();
        // The code is kept as item data, so the filter never has to take it out of the visible
        // text.
        Edit1->addItem(code + QStringLiteral(" - ") + QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString() +
                           QStringLiteral(" - ") + QBayi->rowValue(r, QStringLiteral("SEHIR")).toString(),
                       code);
    }
}

void TFormYPPalixTakip::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    // Qt sends a show event each time the form becomes visible again, but the first reading must
    // happen once.
    if (m_shown) return;
    m_shown = true;
    // Opens the way for the tab signal, which from now on may read the list.
    m_ready = true;
    RunGuarded([this] {
        if (!QSipM->isActive()) {
            // With the list still closed this returns before reading. The tab change then adds its
            // states and document condition and opens the list once, with everything in place.
            btnFiltreleClick();   // prepares the filter line
            TabControl1Change();
        }
    });
}

int TFormYPPalixTakip::currentTab() const { return TabControl1->currentIndex(); }

// With nothing selected the item data is an invalid value, which turns into an empty text and so
// also means no dealer.
QString TFormYPPalixTakip::chosenDealer() const { return Edit1->currentData().toString().trimmed(); }

// No selection counts as 0, the same as the empty entry.
int TFormYPPalixTakip::chosenOrg() const { return cxBayiOrg->currentIndex() < 0 ? 0 : cxBayiOrg->currentData().toInt(); }

// Used after a tab change, when the list is already closed. The master opens first, because the
// details need its current row for their parameters.
void TFormYPPalixTakip::openList()
{
    QSipM->open();
    // The details follow the selected order; after a reread they are read again even when
    // the same order stays selected, so that new lines and messages show.
    for (Dataset *d : {QSipD, QLog, QBelgeS, QBelgeB}) {
        d->close();
        d->open();
    }
}

// Rereads with the same statement and tries to return to the same order. Used by the filter, the
// refresh, the timer and the changing actions.
void TFormYPPalixTakip::reopenList()
{
    QVariantList key;
    // The key is copied out before closing, as the fields have no current row afterwards. Both
    // parts are needed: orders are identified by dealer and order number together.
    if (QSipM->hasCurrentRow())
        key = {QSipM->field(QStringLiteral("BAYI_KOD")).value(), QSipM->field(QStringLiteral("SIP_KOD")).value()};
    // Closed before the master, so the details do not follow it through closing, reopening and the
    // search, but are read once at the end.
    for (Dataset *d : {QSipD, QLog, QBelgeS, QBelgeB}) d->close();
    QSipM->close();
    QSipM->open();
    // An order that has left the list, for instance after its approval, is not found; the result
    // is not checked and no message appears.
    if (!key.isEmpty()) QSipM->locate(QStringLiteral("BAYI_KOD;SIP_KOD"), key);
    for (Dataset *d : {QSipD, QLog, QBelgeS, QBelgeB}) d->open();
}

// Rewrites the tab's part of the statement and opens the list. The filter line stays as it was, so
// a chosen dealer still applies on the next tab.
void TFormYPPalixTakip::TabControl1Change()
{
    const int tab = currentTab();
    // An empty tab bar reports -1, which must not be used as an index.
    if (tab < 0 || tab >= TrackingTabs().size()) return;
    const TrackingTab &t = TrackingTabs()[tab];
    const bool write = Rights::CanWrite(CurrentUser.al_sip);
    Onayla1->setEnabled(Rights::Is(CurrentUser.al_sip, "N") && tab == 5);
    btnSil->setEnabled(write && (tab == 1 || tab == 4 || tab == 5));
    for (Dataset *d : {QSipD, QLog, QBelgeS, QBelgeB}) d->close();
    QSipM->close();
    // Written on each change, even when empty, so the condition of the tab just left does not
    // remain. Tab 2 keeps states 1 and 3 without a document number, tab 3 the same states with
    // one. A missing document from the left join and an empty number count alike through COALESCE.
    AddSqlLine(*QSipM, kDocLine, t.document < 0   ? QStringLiteral("AND COALESCE(BAYIYPSS.BELGE_NO, '') = ''")
                                 : t.document > 0 ? QStringLiteral("AND COALESCE(BAYIYPSS.BELGE_NO, '') <> ''")
                                                  : QString(),
               true);
    // A tab for one state passes it twice, and 99 in the first parameter lets all states through.
    QSipM->setParam(QStringLiteral("STATU1"), t.statu1);
    QSipM->setParam(QStringLiteral("STATU2"), t.statu2);
    openList();
}

void TFormYPPalixTakip::btnFiltreleClick()
{
    // Remembered before the statement is changed, since it decides below whether there is a list
    // to read again.
    const bool wasOpen = QSipM->isActive();
    // Starts from an empty line, then adds a condition for each filled control. Without this,
    // conditions from an earlier press would pile up.
    AddSqlLine(*QSipM, kFilterLine, QString(), true);
    const QString dealer = chosenDealer();
    if (!dealer.isEmpty())
        AddSqlCondition(*QSipM, kFilterLine, QStringLiteral("AND BAYIYPSP.BAYI_KOD = :BAYI_KOD"), false, {{"BAYI_KOD", dealer}});
    // The values travel as parameters next to their condition, so typed text does not become part
    // of the SQL.
    if (const int org = chosenOrg(); org > 0)
        AddSqlCondition(*QSipM, kFilterLine, QStringLiteral("AND BAYIYPSP.ORG_TIP = :ORG_TIP"), false, {{"ORG_TIP", org}});
    const QString quotation = editTeklifNo->text().trimmed();
    if (!quotation.isEmpty())
        AddSqlCondition(*QSipM, kFilterLine, QStringLiteral("AND BAYIYPSP.SAP_SIPNO = :SAP_SIPNO"), false,
                        {{"SAP_SIPNO", quotation}});
    if (!wasOpen) return;
    reopenList();
    // A quotation number is found in whatever state its order is.
    const int all = int(TrackingTabs().size()) - 1;
    // Moving to the last tab, index 8 of nine, fires TabControl1Change, which reads again with
    // state 99 and the filter line just written. The test for the current tab avoids a pointless
    // second move when the number is not found there either.
    if (!quotation.isEmpty() && currentTab() != all && QSipM->isEmpty()) TabControl1->setCurrentIndex(all);
}

void TFormYPPalixTakip::btnFiltreKaldirClick()
{
    Edit1->setCurrentIndex(0);
    btnFiltreleClick();
}

void TFormYPPalixTakip::YenileClick() { reopenList(); }

void TFormYPPalixTakip::Timer1Timer()
{
    // Refreshes only the new orders on the first page, and only while this window is active. An
    // open question or another window therefore does not have the current order changed behind it
    // by a tick.
    if (!m_shown || !isVisible() || PageControl1->currentIndex() != 0 || currentTab() != 0 || !isActiveWindow()) return;
    if (!QSipM->isActive()) return;
    reopenList();
}

// Turns the user's personnel code into the number stored with a state change. user is written only
// on success; on failure the message has already been shown and the caller just stops.
bool TFormYPPalixTakip::approvalUser(int &user) const
{
    const QString code = CurrentUser.per_kod.trimmed();
    bool ok = false;
    const int v = code.toInt(&ok);
    // The limits are those of a signed 16-bit integer: "1250" passes, while "40000", an empty code
    // or one with letters is refused before anything is asked or changed.
    if (!ok || v < -32768 || v > 32767) {
        ShowError(kRefusedPersonnel.arg(code));
        return false;
    }
    user = v;
    return true;
}

// Moves the lines of the selected order that are still in fromStatu to toStatu, and records who
// did it and when by the database clock. Needs a current row, which the callers check.
void TFormYPPalixTakip::changeState(int fromStatu, int toStatu, int user)
{
    // The old state in the condition guards against a change made by someone else since the list
    // was read: then no line matches, n is 0 and nothing is overwritten. n counts order lines, not
    // orders. The key is read from the fields here because the reread below may end on another
    // row.
    const int n = MainConnection()
                      .exec(QStringLiteral("UPDATE BAYIYPSP SET STATU = :NEW, ONAY_USER = :USR, ONAY_DATE = clock_timestamp()"
                                           " WHERE BAYI_KOD = :BAYI_KOD AND SIP_KOD = :SIP_KOD AND STATU = :OLD"),
                            {{QStringLiteral("NEW"), toStatu},
                             {QStringLiteral("USR"), user},
                             {QStringLiteral("BAYI_KOD"), QSipM->field(QStringLiteral("BAYI_KOD")).asString()},
                             {QStringLiteral("SIP_KOD"), QSipM->field(QStringLiteral("SIP_KOD")).asString()},
                             {QStringLiteral("OLD"), fromStatu}})
                      .affectedRows();
    reopenList();
    // Comes after the reread, because the message tells the user that the list has been read
    // again.
    if (n == 0) ShowWarning(kStateMoved);
}

// Approval takes an order from state 9 to state 0, so after the reread it is gone from tab 5 and
// belongs to tab 0.
void TFormYPPalixTakip::OnaylaClick()
{
    if (!Onayla1->isEnabled() || !Onayla1->isVisible() || !QSipM->hasCurrentRow()) return;
    int user = 0;
    // The personnel code is tested before the question, so a user who cannot be recorded is not
    // asked to confirm first.
    if (!approvalUser(user)) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Siparişi Onaylamak İstiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    changeState(9, 0, user);
}

void TFormYPPalixTakip::IptalClick()
{
    if (!Iptal1->isEnabled() || !Iptal1->isVisible() || !QSipM->hasCurrentRow()) return;
    int user = 0;
    if (!approvalUser(user)) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Sipariş İptal Edilecek ?"), BtnYesNoCancel) != Answer::Yes) return;
    // The old state is the one shown in the list, since cancelling is offered on each tab; 4 is
    // the state of the cancelled tab.
    changeState(QSipM->field(QStringLiteral("STATU")).asInteger(), 4, user);
}

// Deletes the order's lines without a personnel code, because nothing is recorded about who did
// it.
void TFormYPPalixTakip::btnSilClick()
{
    if (!btnSil->isEnabled() || btnSil->isHidden() || !QSipM->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Sipariş Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // The three states are those of tabs 1, 4 and 5, where the button is enabled. Repeating them
    // in the statement protects an order that has moved on since it was listed: its lines stay,
    // and the reread shows the new state.
    MainConnection().exec(
        QStringLiteral("DELETE FROM BAYIYPSP WHERE BAYI_KOD=:BAYI_KOD AND SIP_KOD=:SIP_KOD AND STATU IN (2,4,9)"),
        {{QStringLiteral("BAYI_KOD"), QSipM->field(QStringLiteral("BAYI_KOD")).asString()},
         {QStringLiteral("SIP_KOD"), QSipM->field(QStringLiteral("SIP_KOD")).asString()}});
    reopenList();
}

// Finds orders whose quotation has no order document yet and queues a request for each. The
// organisation chosen in the filter panel narrows the search, while the dealer and the quotation
// number do not.
void TFormYPPalixTakip::btnSapKontrolClick()
{
    if (!Rights::CanWrite(CurrentUser.al_sip)) return;
    const int org = chosenOrg();
    // Recent orders with a quotation number but no ERP order document yet, whose quotation is
    // not queued for its documents already; the document is matched as in the orders list.
    QStringList sql{
        QStringLiteral("SELECT BAYIYPSP.BAYI_KOD, BAYIYPSP.SIP_KOD, max(BAYIYPSP.SAP_SIPNO) AS SAP_SIPNO,"
                       " max(BAYIYPSP.ORG_TIP) AS ORG_TIP FROM BAYIYPSP"),
        QStringLiteral("WHERE BAYIYPSP.SAP_SIPNO IS NOT NULL AND BAYIYPSP.TARIH >= clock_timestamp() - interval '30 days'"),
        QStringLiteral("AND NOT EXISTS (SELECT 1 FROM BAYIYPSS WHERE BAYIYPSS.BAYI_KOD = BAYIYPSP.BAYI_KOD"
                       " AND BAYIYPSS.SAP_SIPNO = BAYIYPSP.SAP_SIPNO AND BAYIYPSS.BAYI_SIPNO = BAYIYPSP.SIP_KOD"
                       " AND BAYIYPSS.BELGE_TIP = 'C' AND COALESCE(BAYIYPSS.BELGE_NO, '') <> '')"),
        QStringLiteral("AND NOT EXISTS (SELECT 1 FROM STOKMREQ WHERE STOKMREQ.STOK_TIP = 'B' AND STOKMREQ.STOK_KOD = BAYIYPSP.SAP_SIPNO") +
            (org > 0 ? QStringLiteral(" AND STOKMREQ.ORG_TIP = :ORG_KOD)") : QStringLiteral(")")),
        org > 0 ? QStringLiteral("AND BAYIYPSP.ORG_TIP = :ORG_TIP") : QString(),
        QStringLiteral("GROUP BY BAYIYPSP.BAYI_KOD, BAYIYPSP.SIP_KOD ORDER BY max(BAYIYPSP.TARIH) DESC")};
    QCheckList->close();
    QCheckList->setSql(sql.join(u'\n'));
    // The dataset is reused, and a check with an organisation leaves two parameters behind that
    // the statement without one does not contain.
    QCheckList->clearParams();
    if (org > 0) {
        // The same choice is bound in two forms: the request table is compared with the value from
        // OrgTypeCode, the orders with the number.
        QCheckList->setParam(QStringLiteral("ORG_KOD"), OrgTypeCode(org));
        QCheckList->setParam(QStringLiteral("ORG_TIP"), org);
    }
    QCheckList->open();
    // All requests of one check or none: a failure midway leaves no half-queued list behind.
    PgConnection &c = MainConnection();
    Transaction tx(c);
    for (int r = 0; r < QCheckList->recordCount(); ++r) {
        const QString quotation = QCheckList->rowValue(r, QStringLiteral("SAP_SIPNO")).toString().trimmed();
        // The query leaves out null quotation numbers but not blank ones, so those are dropped
        // here.
        if (quotation.isEmpty()) continue;
        // The organisation comes from the order itself, not from the filter, so a check over all
        // organisations queues each quotation under its own. The function is called through
        // SELECT, and its result rows are not used.
        c.exec(QStringLiteral("SELECT * FROM SP_STOKMIK_REQ(:STOK_KOD, :RENK, :STOKTIP, :ORG_TIP)"),
               {{QStringLiteral("STOK_KOD"), quotation},
                {QStringLiteral("RENK"), QStringLiteral("ZZ")},
                {QStringLiteral("STOKTIP"), QStringLiteral("B")},
                {QStringLiteral("ORG_TIP"), OrgTypeCode(QCheckList->rowValue(r, QStringLiteral("ORG_TIP")).toInt())}});
    }
    // Until this call an exception leaves the block with nothing queued.
    tx.commit();
    QCheckList->close();
}

void TFormYPPalixTakip::btnDokumanClick()
{
    if (!Neighbours().showDocuments || !QSipM->hasCurrentRow()) return;
    const QVariant no = QSipM->field(QStringLiteral("BAYI_SIPNO")).value();
    // The number passes through double and is rounded to a whole one, so no decimals reach the
    // reference. Dealer 1001 with number 57 gives "1001/57"; a null number leaves the part after
    // the slash empty.
    const QString number = no.isNull() ? QString() : QString::number(qRound64(no.toDouble()));
    const QString reference = QSipM->field(QStringLiteral("BAYI_KOD")).asString().trimmed() + u'/' + number;
    Neighbours().showDocuments(115, reference, 0, 0);
}

void TFormYPPalixTakip::btnExcelClick() { ExportGrid(QStringLiteral("E"), gridSipM, true); }

void TFormYPPalixTakip::btnRaporExcelClick() { ExportGrid(QStringLiteral("E"), gridRapor, true); }

void TFormYPPalixTakip::btnListeleClick()
{
    // The organisation is taken from the filter panel on the other page; the dealer and quotation
    // filters do not apply to the report.
    const int org = chosenOrg();
    QRapor->close();
    QRapor->setSql(dayListSql(org > 0));
    // Removes an ORG_TIP left from an earlier report, which the statement without that condition
    // does not use.
    QRapor->clearParams();
    const QDate day = deRaporGun->date();
    QRapor->setParam(QStringLiteral("pTARIH"), QDateTime(day, QTime(0, 0)));
    // For 5 March the range runs from 5 March 00:00 up to, but not including, 6 March 00:00.
    QRapor->setParam(QStringLiteral("pTARIH2"), QDateTime(day.addDays(1), QTime(0, 0)));
    if (org > 0) QRapor->setParam(QStringLiteral("ORG_TIP"), org);
    QRapor->open();
}

// Copies the selected order and its lines out of the datasets, so the writers no longer depend on
// them. Without a current order only the print date is filled.
TrackingOrderPrint TFormYPPalixTakip::selectedOrderPrint() const
{
    TrackingOrderPrint p;
    p.printDate = AppClock().today();
    if (!QSipM->hasCurrentRow()) return p;
    const auto f = [this](const char *n) { return QSipM->field(QLatin1String(n)).value(); };
    p.dealerCode = f("BAYI_KOD").toString();
    p.dealerName = f("SER_ADI2").toString();
    p.orderDate = dateText(f("TARIH"));
    p.orderType = f("SIP_TIP").toString();
    p.orderNo = f("SIP_KOD").toString();
    // The lines are those loaded for the current order; a closed detail dataset gives a print with
    // the header alone.
    for (int r = 0; QSipD->isActive() && r < QSipD->recordCount(); ++r) {
        const auto v = [&](const char *n) { return QSipD->rowValue(r, QLatin1String(n)); };
        // Five cells in the order of kPrintHeads. The first is a running number from 1, not the
        // stored SIRA_NO, so it has no gaps.
        p.lines.push_back({QString::number(r + 1) + u'.', v("STOK_KOD").toString(), v("STOK_ADI_TR").toString(),
                           FormatDisplayValue(v("MIKTAR"), QStringLiteral("#,##0.##")), v("AKTARILDI").toString()});
        // Kept in step with the lines, one number for each, because the formatted text is no use
        // as a value in a workbook. A null quantity becomes 0 here.
        p.quantities.push_back(v("MIKTAR").toDouble());
    }
    return p;
}

void TFormYPPalixTakip::btnSecileniDokClick()
{
    if (!QSipM->hasCurrentRow()) return;
    // Copied before any dialog opens, so the output belongs to the order that was selected at the
    // click.
    const TrackingOrderPrint p = selectedOrderPrint();
    const int choice = cbYazim->currentIndex();
    // Also covers -1, when nothing is selected in the drop-down.
    if (choice <= 0) {
        PreviewDocument(BuildTrackingPrint(p), this);
        return;
    }
    // The index is cast directly, so the entries of cbYazim and the values of PrintFileKind must
    // keep the same order. "Excel" is index 2 and leads to the workbook writer.
    const auto kind = PrintFileKind(qMin(choice, 3));
    const QString file = AskPrintFileName(kind);
    // No file name means there is nothing to write, and the click ends without a message.
    if (file.isEmpty()) return;
    const QString error = kind == PrintFileKind::Rtf    ? WritePrintRtf(BuildTrackingPrint(p), file)
                          : kind == PrintFileKind::Xlsx ? WriteTrackingXlsx(p, file)
                                                        : WriteTrackingText(p, file);
    if (!error.isEmpty()) ShowFailure(error);
}

QDialog *CreateTFormYPPalixTakip(QWidget *owner)
{
    auto *f = new TFormYPPalixTakip(owner);
    // The form deletes itself when it is closed, so the caller must neither delete it afterwards
    // nor go on using the pointer.
    f->setAttribute(Qt::WA_DeleteOnClose);
    return f;
}
