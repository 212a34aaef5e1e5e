// Adding lines to the order window: the parts list filled by the search box (code, name,
// barcode), the back-order question, the related-code popup and the shortcuts of the
// window's context menu.
#include "parts/order_document.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The automotive rebate of each part: the general row of its automotive rebate class. The
// join is an outer one, so that parts without a rebate row are listed too.
const char *kPartsSelect =
    "SELECT S.STOK_NO, S.STOK_KOD_NO, S.STOK_ADI_TR, S.STOK_ADI_ING, S.BARKOD, S.BARK_TIP,"
    " CAST(S.MIKTAR AS double precision) AS MIKTAR, CAST(S.KRITIK_SEV AS double precision) AS KRITIK_SEV, S.GRUP_NO,"
    " S.ALIS_FYT_TL, S.SAT_FYT_TL, S.SAT_FYT_USD, S.SAT_FYT_TL2, S.KDV, S.QTY, S.QTY2, S.RAF_YERI, S.PAY, S.ORJ,"
    " S.KAYNAK, S.ORG_KOD, S.RABAT, S.RABAT1, R1.ISK_ORAN AS ISK1, S.ESKI_PART_NO, S.YENI_KOD, S.YENI_KOD_SON,"
    " S.MUADIL_KOD, S.YERLI_KOD, S.ESKI_PART_NO2, S.YENI_KOD2, S.MUADIL_KOD2, S.YERLI_KOD2"
    " FROM STOK S LEFT OUTER JOIN RABAT R1 ON R1.RABAT = S.RABAT1 AND R1.SIP_TIP = 'S' AND R1.ORG_TIP = 1"
    " AND R1.BAYI_KOD = 'ZZ'";

// Whole sums print without decimals, others with two: 3 gives "3" and 2.5 gives "2.50". The
// back-order question uses it for both of its quantities.
QString sumText(double v) { return QString::number(v, 'f', v == std::floor(v) ? 0 : 2); }

}   // namespace

// Builds the parts list, the search box and the context menu as children of the window. Everything
// they trigger goes through RunGuarded, except the search box's events, which eventFilter sees
// first and guards itself.
void TFormsipver::buildSearch()
{
    QStok = new Dataset(this);
    QStok->setObjectName(QStringLiteral("QStok"));
    // The condition is never true, so describeFields gets the columns of the real query without
    // reading any part. searchFor later replaces the text but keeps the same select list, so the
    // field settings made below still fit.
    QStok->setSql(QLatin1String(kPartsSelect) + QStringLiteral(" WHERE 1 = 0"));
    QStok->setReadOnly(true);
    QStok->describeFields();
    // All fields are hidden first and the table below turns on the ones to show. The hidden ones
    // are still needed: addCurrentPart reads STOK_NO, SAT_FYT_TL and QTY, and showSuggestions the
    // related codes.
    for (int i = 0; i < QStok->fieldCount(); ++i) QStok->fieldAt(i).setVisible(false);
    struct Col { const char *f; const char *l; int w; };
    const Col shown[] = {{"STOK_KOD_NO", "Parça Kodu", 16}, {"STOK_ADI_TR", "Parça Adı", 24},
                         {"ORG_KOD", "Org.", 6},            {"QTY2", "Paket(OB)", 5},
                         {"RABAT", "Rabat(OB)", 5},         {"SAT_FYT_TL2", "Fiyat(OB)", 9},
                         {"KDV", "KDV", 4},                 {"ESKI_PART_NO2", "Eski Kod(OB)", 14},
                         {"YENI_KOD2", "Yeni Kod(OB)", 14}, {"MUADIL_KOD2", "Muadil(OB)", 14},
                         {"KRITIK_SEV", "Kritik Sev.", 6},  {"BARKOD", "Barkod", 14},
                         {"GRUP_NO", "Grup", 8},            {"ISK1", "İsk.(OM)", 5}};
    for (const Col &c : shown)
        QStok->field(QLatin1String(c.f)).setVisible(true).setDisplayLabel(QString::fromUtf8(c.l)).setDisplayWidth(c.w);
    QStok->field(QStringLiteral("ORG_KOD")).setValueList(QStringLiteral("cxYpOrgKod"));
    QStok->field(QStringLiteral("SAT_FYT_TL2")).setDisplayFormat(QStringLiteral("#,##0.00"));
    DSStok = new DatasetModel(QStok, this);
    dbgStok = new GridView(this, QStringLiteral("dbgStok"));
    dbgStok->setModel(DSStok);
    LinkGridCursor(dbgStok, QStok);
    // While the popup of related codes is open, a double-click moves the focus there instead of
    // adding the part, so that the user sees the alternatives first. The part itself can still be
    // added from the popup, by double-clicking the row with its own code.
    connect(dbgStok, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] {
            if (Oneri && Oneri->isVisible()) Oneri->grid->setFocus();
            else addCurrentPart();
        });
    });
    // The popup follows the current row only while the list has the focus. A search started from
    // the box also moves the row, and must not open the popup over the user's typing.
    QStok->afterScroll = [this](Dataset &) {
        if (dbgStok->treeView()->hasFocus()) RunGuarded([this] { showSuggestions(); });
    };

    lblAraMod = new QLabel(this);
    lblAraMod->setObjectName(QStringLiteral("lblAraMod"));
    edAra = new QLineEdit(this);
    edAra->setObjectName(QStringLiteral("edAra"));
    edAra->setMaxLength(36);
    edAra->installEventFilter(this);
    // Must come after lblAraMod is created, because setSearchMode writes the mode's text into that
    // label.
    setSearchMode(SearchMode::Code);

    setContextMenuPolicy(Qt::CustomContextMenu);
    // Each action is added to the window as well as to the menu, so its shortcut works without the
    // menu ever having been opened. The function is captured by value because the connection
    // outlives this call.
    const auto action = [this](const QString &text, const QKeySequence &key, std::function<void()> f) {
        auto *a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [f] { RunGuarded(f); });
        addAction(a);
        return a;
    };
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(action(QStringLiteral("Koda Göre Ara"), QKeySequence(Qt::CTRL | Qt::Key_K), [this] { setSearchMode(SearchMode::Code); }));
    menu->addAction(action(QStringLiteral("Ada Göre Ara"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { setSearchMode(SearchMode::Name); }));
    menu->addAction(action(QStringLiteral("Barkod a Göre Arama"), QKeySequence(Qt::Key_F5), [this] { setSearchMode(SearchMode::Barcode); }));
    menu->addAction(action(QStringLiteral("Parça Yeni Kodu Bul"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { findNewCode(); }));
    menu->addAction(action(QStringLiteral("Merkezden Stok Miktar Sorgula"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { centralStockQuery(); }));
    connect(this, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) { menu->popup(mapToGlobal(p)); });
}

// Changes only the mode and its label; the text in the box stays and no search runs. The mode
// decides which column runSearch compares and whether F9 starts a search.
void TFormsipver::setSearchMode(SearchMode mode)
{
    m_searchMode = mode;
    lblAraMod->setText(mode == SearchMode::Code   ? QStringLiteral("Kod a Göre Arama")
                       : mode == SearchMode::Name ? QStringLiteral("Ada Göre Arama")
                                                  : QStringLiteral("Barkod a Göre Arama"));
}

// Turns Enter in the search box into a search and keeps track of the second Enter. m_secondEnter
// stays set only while nothing but the search happened: getting the focus again or pressing
// another key clears it, so the next Enter searches again.
bool TFormsipver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edAra) {
        if (event->type() == QEvent::FocusIn) m_secondEnter = false;
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const bool f9 = k->key() == Qt::Key_F9 && m_searchMode == SearchMode::Barcode;
            if (enter || f9) {
                RunGuarded([this] { runSearch(); });
                // The key is consumed here. Passed on, Enter would reach the dialog, which could
                // press its default button.
                return true;
            }
            m_secondEnter = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Entry point of a typed search. The organisation must be chosen first, because searchFor filters
// by it and addCurrentPart takes price and pack size from it.
void TFormsipver::runSearch()
{
    if (organisation() <= 0) {
        ShowWarning(QStringLiteral("Lütfen Organizasyon Tipini Seçiniz."));
        cbOrgTip->setFocus();
        return;
    }
    // The flag alone is not enough: findNewCode and the related-code popup put a new code in the
    // box without a key press. Comparing the text makes Enter search again in that case instead of
    // jumping to the list.
    if (m_secondEnter && edAra->text() == m_lastSearchText) {   // a second Enter right after a search
        m_secondEnter = false;
        dbgStok->treeView()->setFocus();
        return;
    }
    const QString text = edAra->text().trimmed();
    // An empty box means no text condition, so the whole stock of the organisation would be read.
    // Any answer other than Yes leaves the present list as it is.
    if (text.isEmpty() &&
        Ui().ask(MsgKind::Confirmation,
                 QStringLiteral("Tüm Stok Kayıtlarının Listelenmesi Uzun Sürebilir!, Devam Etmek İstiyor Musunuz!"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    searchFor(text, m_searchMode, true);
    // Read from the box again rather than from `text`, since a barcode retry may have shortened
    // the box's content during the search.
    m_lastSearchText = edAra->text();
    m_secondEnter = true;
}

// Rebuilds the query of QStok and opens it. In barcode mode with a text it also adds the part
// found, so one scan is enough for a line. The other modes only fill the list. `barcodeRetry`
// allows one more attempt with a shortened code.
void TFormsipver::searchFor(const QString &text, SearchMode mode, bool barcodeRetry)
{
    if (Oneri) Oneri->hide();
    // The condition that is always true lets each later part start with AND, whichever of them
    // apply.
    QString sql = QLatin1String(kPartsSelect) + QStringLiteral(" WHERE 1 = 1");
    QVariantMap params;
    if (!text.isEmpty()) {
        if (mode == SearchMode::Code) sql += QStringLiteral(" AND lower(S.STOK_KOD_NO) LIKE lower(:T)");
        else if (mode == SearchMode::Name) sql += QStringLiteral(" AND lower(S.STOK_ADI_TR) LIKE lower(:T)");
        else sql += QStringLiteral(" AND S.STOK_KOD_NO = :T");
    }
    const int org = organisation();
    // Each organisation leaves out only the parts marked for the other one. A part without ORG_KOD
    // counts as 0 and shows for both; without COALESCE the comparison with NULL would drop it. Any
    // other organisation value filters nothing.
    if (org == 1) sql += QStringLiteral(" AND COALESCE(S.ORG_KOD, 0) <> 2");
    else if (org == 2) sql += QStringLiteral(" AND COALESCE(S.ORG_KOD, 0) <> 1");
    if (mode == SearchMode::Code) sql += QStringLiteral(" ORDER BY S.STOK_KOD_NO, S.STOK_NO");
    else if (mode == SearchMode::Name) sql += QStringLiteral(" ORDER BY S.STOK_ADI_TR, S.STOK_NO");
    QStok->close();
    QStok->setSql(sql);
    // T is set only when the query contains it, under the same condition that added it above.
    if (!text.isEmpty()) QStok->setParam(QStringLiteral("T"), mode == SearchMode::Barcode ? text : LikePrefix(text));
    QStok->open();
    if (mode != SearchMode::Barcode || text.isEmpty()) return;
    if (QStok->isEmpty()) {
        // Nine characters is the shortest text that is retried, which leaves five after the cut.
        // For example "1234567890123" is searched again as "123456789". The second call passes
        // false, so a further miss ends with the warning instead of cutting again.
        if (!barcodeRetry || text.size() < 9) {
            ShowWarning(QStringLiteral("Barkod bulunamadı."));
            return;
        }
        // A longer barcode carries four check characters after the part code.
        const QString shorter = text.left(text.size() - 4).trimmed();
        edAra->setText(shorter);
        searchFor(shorter, mode, false);
        return;
    }
    addCurrentPart();
}

// Adds up what the account already has on back order and in waiting orders for this code. If
// neither sum is above zero the part passes without a question; otherwise the message shows both
// quantities and No refuses the part.
bool TFormsipver::backOrderQuestion(const QString &code)
{
    const QString acc = account();
    const double a = SelectValue(QStringLiteral("SELECT sum(ERFMG) FROM BAYIYPBO WHERE KUNNR = :K AND MATNR = :M"),
                                 {{"K", acc}, {"M", code}}, 0)
                         .toDouble();
    const double b = SelectValue(QStringLiteral("SELECT sum(MIKTAR) FROM BAYIYPSDRM WHERE BAYI_KOD = :K AND STOK_KOD = :M"),
                                 {{"K", acc}, {"M", code}}, 0)
                         .toDouble();
    if (a <= 0 && b <= 0) return true;
    const QString q = code + QStringLiteral(" kodlu ürün B/O (") + sumText(a) + QStringLiteral(" adet) / Bekleyen Sipariş (") +
                      sumText(b) + QStringLiteral(" adet) listesinde mevcut!. Siparişe eklemek istiyor musunuz?");
    return Ui().ask(MsgKind::Confirmation, q, BtnYesNoCancel) != Answer::No;
}

// Adds the current part of QStok to the order, or goes to its line when the code is already there;
// in that case `quantity` is not used. Both ways end in the quantity cell, ready for typing. It
// returns without adding when there is no organisation, no current part or no open order.
void TFormsipver::addCurrentPart(double quantity)
{
    if (organisation() <= 0) {
        ShowWarning(QStringLiteral("Lütfen Organizasyon Tipini Seçiniz."));
        cbOrgTip->setFocus();
        return;
    }
    if (!QStok->hasCurrentRow()) return;
    // An empty header is accepted only in the insert state, which is a new order that has not been
    // posted yet.
    if (!Table1->isActive() || (Table1->isEmpty() && Table1->state() != Dataset::Insert)) return;
    // The code is trimmed and cut to 18 characters once, so the question, the search for an
    // existing line and the new line all use the same text.
    const QString code = QStok->field(QStringLiteral("STOK_KOD_NO")).asString().trimmed().left(18);
    const QString type = orderType();
    // Types "C" and "T" skip the back-order question. For the others it comes before the check for
    // an existing line, so it is asked for a part already in the order too.
    if (type != QLatin1String("C") && type != QLatin1String("T") && !backOrderQuestion(code)) return;
    // A value still being typed in the grid goes to the dataset first, and then the line is
    // posted. This has to happen before the cursor moves to another line or a new one is added.
    dbgAyrinti->commitEdits();
    if (TableAyrinti->isEditing()) TableAyrinti->post();
    const int existing = lineIndexOfCode(code);
    if (existing >= 0) {
        TableAyrinti->setRecNo(existing);
    } else {
        const int org = organisation();
        const double stokNo = QStok->field(QStringLiteral("STOK_NO")).asFloat();
        const double price = QStok->field(org == 2 ? QStringLiteral("SAT_FYT_TL2") : QStringLiteral("SAT_FYT_TL")).asFloat();
        const double pack = QStok->field(org == 2 ? QStringLiteral("QTY2") : QStringLiteral("QTY")).asFloat();
        // A quantity given by the caller wins, then a pack size above 1, then 1. With organisation
        // 2 and QTY2 = 10 the line starts at 10; with QTY2 = 0 or 1 it starts at 1.
        const double qty = quantity > 0 ? quantity : pack > 1 ? pack : 1;
        double disc = 0;
        // OrderDiscounts keeps the present percentage for type "P", and a new line has none yet,
        // so it starts at 0. For other types a part missing from the result also gets 0.
        if (type == QLatin1String("P")) disc = 0;
        else disc = OrderDiscounts(type, Table1->field(QStringLiteral("ODE_TIP")).asString(), org, account(), {stokNo}).value(stokNo);
        // A negative result means that no line was added, so there is no quantity cell to open.
        if (addLine(stokNo, code, QStok->field(QStringLiteral("STOK_ADI_TR")).asString(), price,
                    QStok->field(QStringLiteral("KDV")).asFloat(), qty, disc, false) < 0)
            return;
    }
    dbgAyrinti->editCell(TableAyrinti->recNo(), QStringLiteral("SIP_MIK"));
}

// Follows YENI_KOD of the current part by one step and shows the result in the list. Nothing is
// added, and a part without a new code leaves list and box unchanged.
void TFormsipver::findNewCode()
{
    if (!QStok->hasCurrentRow()) return;
    const QString next = QStok->field(QStringLiteral("YENI_KOD")).asString().trimmed();
    if (next.isEmpty()) return;
    setSearchMode(SearchMode::Code);
    edAra->setText(next);
    searchFor(next, SearchMode::Code, false);
}

// Takes the code from the parts list unless the order lines have the focus. If the parts list has
// no current row, the current order line is used wherever the focus is.
void TFormsipver::centralStockQuery()
{
    QString code;
    if (QStok->hasCurrentRow() && !dbgAyrinti->treeView()->hasFocus())
        code = QStok->field(QStringLiteral("STOK_KOD_NO")).asString().trimmed();
    else if (TableAyrinti->hasCurrentRow())
        code = TableAyrinti->field(QStringLiteral("STOK_KODU")).asString().trimmed();
    if (code.isEmpty()) return;
    ShowCentralStockQuery(code, QString(), QString());
}

// YENI_KOD, MUADIL_KOD and YERLI_KOD decide whether the popup opens; when all three are blank it
// is hidden. Once it opens, the old code and the (OB) codes are listed too.
void TFormsipver::showSuggestions()
{
    if (!Oneri || !QStok->hasCurrentRow()) return;
    const auto blank = [this](const char *f) { return QStok->field(QLatin1String(f)).asString().trimmed().isEmpty(); };
    if (blank("YENI_KOD") && blank("MUADIL_KOD") && blank("YERLI_KOD")) {
        Oneri->hide();
        return;
    }
    QVariantList codes;
    // The order of this list is fixed by the popup's query: position 0 becomes K0, the searched
    // part, and position 7 becomes K7, the (OB) equivalent. Moving an entry would put it under the
    // wrong label.
    for (const char *f : {"STOK_KOD_NO", "ESKI_PART_NO", "YENI_KOD", "MUADIL_KOD", "YERLI_KOD", "ESKI_PART_NO2",
                          "YENI_KOD2", "MUADIL_KOD2"})
        codes << QStok->field(QLatin1String(f)).asString().trimmed();
    Oneri->fill(codes);
    // The popup is placed near the window's corner only the first time. Later calls leave it where
    // the user has moved it.
    if (!Oneri->placed) {
        Oneri->move(mapToGlobal(QPoint(0, 0)) + QPoint(50, 300));
        Oneri->placed = true;
    }
    Oneri->show();
    Oneri->raise();
}

// As a child of the order window the popup is destroyed with it. Its grid lists the related codes
// that exist in stock, and a double-click either searches for the chosen code or adds the part.
TFormOneri::TFormOneri(TFormsipver *owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    setObjectName(QStringLiteral("FormOneri"));
    setWindowTitle(QStringLiteral("Yedek Parça Öneri Listesi"));
    resize(560, 220);
    QOneri = new Dataset(this);
    QOneri->setReadOnly(true);
    // The eight codes become a small table joined to STOK, so blank codes and codes without a
    // stock record drop out. A code that fills two roles is listed once for each. The descending
    // ILGISVY puts the searched part, marked '0', before the blank ones, and SIRA orders the rest.
    QOneri->setSql(QStringLiteral(
        "SELECT S.STOK_NO, K.ILGI, K.ILGISVY, S.STOK_ADI_TR, S.STOK_KOD_NO, S.MIKTAR, S.SAT_FYT_TL"
        " FROM (VALUES (:K0, 'Aranan', '0', 0), (:K1, '(OM)Eski Kod', '', 1), (:K2, '(OM)Yeni Kod', '', 2),"
        " (:K3, '(OM)Muadil', '', 3), (:K4, '(OM)Yerli', '', 4), (:K5, '(OB)Eski Kod', '', 5),"
        " (:K6, '(OB)Yeni Kod', '', 6), (:K7, '(OB)Muadil', '', 7)) AS K(KOD, ILGI, ILGISVY, SIRA)"
        " JOIN STOK S ON S.STOK_KOD_NO = K.KOD WHERE COALESCE(K.KOD, '') <> ''"
        " ORDER BY K.ILGISVY DESC, K.SIRA, S.STOK_NO"));
    QOneri->describeFields();
    QOneri->field(QStringLiteral("ILGI")).setDisplayLabel(QStringLiteral("İlgi"));
    QOneri->field(QStringLiteral("ILGISVY")).setDisplayLabel(QStringLiteral("İlgiSvy"));
    QOneri->field(QStringLiteral("MIKTAR")).setVisible(false);
    QOneri->field(QStringLiteral("STOK_NO")).setVisible(false);
    auto *m = new DatasetModel(QOneri, this);
    grid = new GridView(this, QStringLiteral("gridOneri"));
    grid->setModel(m);
    MoveDatasetWithGrid(grid, [this] { return QOneri; });
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] {
            if (!m_owner || QOneri->isEmpty()) return;
            const QString chosen = QOneri->field(QStringLiteral("STOK_KOD_NO")).asString().trimmed();
            const QString current = m_owner->QStok->field(QStringLiteral("STOK_KOD_NO")).asString().trimmed();
            // Another code only starts a code search, which hides this popup and shows that part
            // in the list; adding it is a separate step. The code already current in the list is
            // added to the order directly.
            if (chosen != current) {
                m_owner->setSearchMode(TFormsipver::SearchMode::Code);
                m_owner->edAra->setText(chosen);
                m_owner->searchFor(chosen, TFormsipver::SearchMode::Code, false);
            } else {
                m_owner->addCurrentPart();
            }
        });
    });
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(grid);
}

// Expects the codes in the order of K0 to K7. A list shorter than eight gives empty values for the
// rest, which the query's condition leaves out.
void TFormOneri::fill(const QVariantList &codes)
{
    QOneri->close();
    for (int i = 0; i < 8; ++i) QOneri->setParam(QStringLiteral("K%1").arg(i), codes.value(i).toString());
    QOneri->open();
}
