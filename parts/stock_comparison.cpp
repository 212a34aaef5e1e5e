/*
 * Compares the lines of an order with two stock sources, idle stock held by dealers and the stock
 * of the centre, in a dialog with one grid for each. ShowStockComparison drives it: it turns the
 * order's organisation into a two-letter text, copies the order lines into a temporary table,
 * builds the dialog, sends the stock request and then shows the window. The order of these steps
 * matters, because the constructor already opens the idle stock query. The central query is opened
 * by the refresh step, which runs after the request and again whenever the user presses the
 * refresh button. Printing and export each take a flag that picks one of the two grids.
 */
#include "parts/stock_comparison.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/order_document.h"
#include "parts/parts_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Replaces the contents of TMPSIPSTK with the lines of this order, all stamped with the same
// dealer, organisation text and order number. The table has no unique key, so a part that stands
// on two order lines gives two rows.
void FillOrderStockTable(TFormsipver *order, const QString &orgText)
{
    PgConnection &c = MainConnection();
    // A temporary table lives as long as its database session, so a second comparison finds it
    // with the earlier rows; the DELETE empties it. IF NOT EXISTS also means that a changed column
    // list takes effect only in a new session.
    c.execScript(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS TMPSIPSTK (BAYI_KOD varchar(11) NOT NULL, KOD varchar(20) NOT NULL,"
        " SIP double precision, ADI varchar(50), ORG_TIP char(2), BILGI1 varchar(30), BILGI2 varchar(30),"
        " BILGI3 varchar(30)); DELETE FROM TMPSIPSTK;"));
    Dataset *lines = order->TableAyrinti;
    const QString dealer = order->account();
    // ShowStockComparison trims the same field in the same way for the dialog's SIPNO parameter;
    // keep both alike, or the key stored in BILGI1 and the key asked for will differ.
    const QString key = order->Table1->field(QStringLiteral("SIP_NO_MAL")).asString().trimmed();
    for (int r = 0; r < lines->recordCount(); ++r)
        c.exec(QStringLiteral("INSERT INTO TMPSIPSTK (BAYI_KOD, KOD, SIP, ADI, ORG_TIP, BILGI1) VALUES (:B, :K, :S, :A, :O, :I)"),
               {{"B", dealer},
                {"K", lines->rowValue(r, QStringLiteral("STOK_KODU")).toString().left(20)},
                {"S", lines->rowValue(r, QStringLiteral("SIP_MIK")).toDouble()},
                {"A", lines->rowValue(r, QStringLiteral("STOK_ADI")).toString().left(50)},
                {"O", orgText},
                {"I", key}});
}

TFormSipVerAtil::TFormSipVerAtil(const QString &dealer, const QString &orderKey, const QString &orgText, QWidget *parent)
    : EditorDialog(parent), m_dealer(dealer), m_key(orderKey), m_org(orgText)
{
    setObjectName(QStringLiteral("FormSipVerAtil"));
    setWindowTitle(QStringLiteral("Sipariş/Atıl Stok/Merkez Stok Karşılaştırması"));
    resize(1100, 700);
    // Takes the dataset pointer by reference so that the member itself is set. The fields are
    // described before the query is opened, because captions and visibility are set on them while
    // no row has been read yet.
    const auto grid = [this](Dataset *&ds, const char *name, const QString &sql) {
        ds = new Dataset(this);
        ds->setReadOnly(true);
        ds->setSql(sql);
        ds->describeFields();
        auto *g = new GridView(this, QLatin1String(name));
        g->setModel(new DatasetModel(ds, this));
        return g;
    };
    gridAtil = grid(QAtil, "gridAtil", QStringLiteral("SELECT * FROM SP_GET_ATILMULTI_V2(:URET_BKOD)"));
    struct Cap { const char *f; const char *c; };
    // Field names are plain ASCII and go through QLatin1String; the captions hold Turkish letters
    // and need fromUtf8, or they would show as garbled text.
    for (const Cap &c : {Cap{"STOK_KOD", "Parça Kod"}, Cap{"ADI", "Parça Adı"}, Cap{"SIP", "Sip.Miktar"},
                         Cap{"MIKTAR_INFO", "ATIL MİKTAR"}, Cap{"SER_KOD", "Bayi Kod"}, Cap{"SER_ADI2", "Bayi Adı"},
                         Cap{"UPTRH", "Güncel Tarihi"}, Cap{"BILGI1", "Sipariş No"}})
        QAtil->field(QLatin1String(c.f)).setDisplayLabel(QString::fromUtf8(c.c));
    // MIKTAR stays hidden and MIKTAR_INFO is the column on view, in line with the fourth note
    // below, which says idle quantities appear as Var / Yok.
    for (const char *f : {"MIKTAR", "BILGI2", "BILGI3"}) QAtil->field(QLatin1String(f)).setVisible(false);
    gridMerkez = grid(QMerkez, "gridMerkez", QStringLiteral("SELECT * FROM SP_GET_STOKMIK_MULTI_V2(:BAYI, 1, :SIPNO, :ORG)"));
    for (const Cap &c : {Cap{"STOK_KOD", "Parça Kod"}, Cap{"ORG_TIP", "Org."}, Cap{"ADI", "Parça Adı"},
                         Cap{"BILGI1", "Sipariş No"}, Cap{"SIP", "Sip.Miktar"}, Cap{"ACIKLAMA", "Merkez Durum"},
                         Cap{"UPTRH", "Güncel Tarihi"}})
        QMerkez->field(QLatin1String(c.f)).setDisplayLabel(QString::fromUtf8(c.c));
    for (const char *f : {"BILGI2", "BILGI3"}) QMerkez->field(QLatin1String(f)).setVisible(false);

    auto *notes = new QLabel(QStringLiteral(
        "1-Merkez stok durumu sipariş miktarına bağlı değildir; parçanın merkezde bulunup bulunmadığını gösterir.\n"
        "2-Her satırın organizasyonuna ve güncelleme tarihine dikkat ediniz; eski tarihli satırlar eski bilgidir.\n"
        "3-Merkezde mevcut stok, siparişe ancak merkezden e-posta ile talep edildiğinde ayrılır.\n"
        "4-Atıl stok adetleri Var / Yok olarak gösterilmektedir."), this);
    notes->setObjectName(QStringLiteral("lblNotlar"));

    btnYenile = addLeftButton("btnYenile", QStringLiteral("Yenile"), [this] { btnYenileClick(); });
    // Builds a button that opens a two-entry menu at once; the entries call act with true for idle
    // stock and false for the centre. The handlers copy act, since they run long after this
    // constructor has returned.
    const auto menuButton = [this](const char *name, const QString &caption, std::function<void(bool)> act) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setPopupMode(QToolButton::InstantPopup);
        auto *m = new QMenu(b);
        connect(m->addAction(QStringLiteral("Atıl Stok")), &QAction::triggered, this, [act] { RunGuarded([act] { act(true); }); });
        connect(m->addAction(QStringLiteral("Merkez Sorgulama")), &QAction::triggered, this, [act] { RunGuarded([act] { act(false); }); });
        b->setMenu(m);
        return b;
    };
    btnYazdir = menuButton("btnYazdir", QStringLiteral("&Yazdır"), [this](bool idle) { print(idle); });
    btnExcel = menuButton("btnExcel", QStringLiteral("&Excele Aktar"), [this](bool idle) { exportGrid(idle); });
    buttonBar()->insertWidget(1, btnYazdir);
    buttonBar()->insertWidget(2, btnExcel);
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));

    const auto box = [this](const QString &title, QWidget *w) {
        auto *g = new QGroupBox(title, this);
        auto *l = new QVBoxLayout(g);
        l->addWidget(w);
        return g;
    };
    QVBoxLayout *lay = contentLayout();
    lay->addWidget(notes);
    lay->addWidget(box(QStringLiteral("ATIL STOK HAVUZU"), gridAtil), 1);
    lay->addWidget(box(QStringLiteral("MERKEZ MEVCUT DURUMU"), gridMerkez), 1);

    // Idle stock is read once, here; btnYenileClick reopens only QMerkez.
    QAtil->setParam(QStringLiteral("URET_BKOD"), m_dealer);
    QAtil->open();
}

// Sends the request on the first show if nobody has done so yet. The flag is set before the call,
// so showing the window again, even after a failed request, doesn't repeat it.
void TFormSipVerAtil::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    if (!m_requested) {
        m_requested = true;
        RunGuarded([this] { requestAndRead(); });
    }
}

// Sets the flag itself, so a call made before the window is shown keeps showEvent from sending a
// second request. The request must come before the read that follows it.
void TFormSipVerAtil::requestAndRead()
{
    m_requested = true;
    ExecSql(QStringLiteral("SELECT * FROM SP_STOKMIK_REQTEMPMULTI()"));
    btnYenileClick();
}

// Closes the query before setting its parameters and opening it, so each press runs it afresh with
// the same dealer, order and organisation.
void TFormSipVerAtil::btnYenileClick()
{
    QMerkez->close();
    QMerkez->setParam(QStringLiteral("BAYI"), m_dealer);
    QMerkez->setParam(QStringLiteral("SIPNO"), m_key);
    QMerkez->setParam(QStringLiteral("ORG"), m_org);
    QMerkez->open();
}

// The column widths are in millimetres and add up to 180 for idle stock (35+60+45+20+20) and 165
// for the centre (35+60+50+20); check the sum against the page when adding a column.
void TFormSipVerAtil::print(bool idle)
{
    ReportLayout l;
    if (idle) {
        l.title = QStringLiteral("Sipariş / Atıl Stok Karşılaştırma Listesi");
        l.fields = {{QStringLiteral("STOK_KOD"), QStringLiteral("Y.Parça Kod"), 35}, {QStringLiteral("ADI"), QStringLiteral("Y.Parça Adı"), 60},
                    {QStringLiteral("SER_ADI2"), QStringLiteral("Bayi"), 45}, {QStringLiteral("SIP"), QStringLiteral("Sip.Mik"), 20},
                    {QStringLiteral("MIKTAR_INFO"), QStringLiteral("Atıl Mik"), 20}};
        l.model = gridAtil->sourceModel();
    } else {
        // Filled in by ShowStockComparison after construction; a dialog built elsewhere has to set
        // it too, or this report has no title.
        l.title = distributorTitle;
        l.fields = {{QStringLiteral("STOK_KOD"), QStringLiteral("Y.Parça Kod"), 35}, {QStringLiteral("ADI"), QStringLiteral("Y.Parça Adı"), 60},
                    {QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 50}, {QStringLiteral("SIP"), QStringLiteral("Sip.Mik"), 20}};
        l.model = gridMerkez->sourceModel();
    }
    for (ReportField &f : l.fields) f.widthMm = f.widthMm;
    l.grandTotal = false;
    PreviewReport(l);
}

void TFormSipVerAtil::exportGrid(bool idle) { ExportGrid(QStringLiteral("E"), idle ? gridAtil : gridMerkez, true); }

void ShowStockComparison(TFormsipver *order)
{
    const int org = order->organisation();
    // 1 gives "OM" and 2 gives "OB", both fitting the char(2) column ORG_TIP. Any other number
    // gives an empty text, and the function warns and returns before the temporary table is
    // touched.
    const QString orgText = org == 1 ? QStringLiteral("OM") : org == 2 ? QStringLiteral("OB") : QString();
    if (orgText.isEmpty()) {
        ShowWarning(QStringLiteral("Organizasyon seçiniz!"));
        return;
    }
    FillOrderStockTable(order, orgText);
    TFormSipVerAtil w(order->account(), order->Table1->field(QStringLiteral("SIP_NO_MAL")).asString().trimmed(), orgText, order);
    w.distributorTitle = QStringLiteral("Merkez Stok Sorgulama") + QStringLiteral(" (") + orgText + u')';
    // Runs outside RunGuarded, unlike the call in showEvent, so an exception here passes to the
    // caller and the dialog never opens.
    w.requestAndRead();
    Ui().execDialog(&w);
}
