/*
 * Lists the spare parts in a searchable grid, either for browsing or for picking one. One dataset
 * feeds the grid: a search rebuilds its statement from the base text plus one condition, and a
 * later refresh runs the last statement again. The buttons work on the dataset's current row and
 * hand over to the stock card, the price history, the central stock query or the ERP request. The
 * two functions at the end set the mode before they run the dialog, because it decides whether a
 * double click picks or edits. A pick is stored in SEC and SEC2 before the dialog is accepted, and
 * is read from there.
 */
#include "parts/stock_list.h"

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
#include "core/services/erp_request.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"
#include "parts/stock_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name has to be a column or alias of the select below, because the constructor looks the
// field up by it. An empty format leaves the field's display format unset.
struct StokBrColumn {
    const char *name;
    const char *label;
    int width;
    bool shown;
    const char *format;
};

// Shown first, then loaded but hidden.
const StokBrColumn kStokBrColumns[] = {
    {"STOK_NO", "Stok No", 8, true, ""},
    {"STOK_KOD_NO", "Stok Kod No", 18, true, ""},
    {"STOK_ADI_TR", "Stok Adı Tr", 30, true, ""},
    {"STOK_ADI_ING", "Stok Adı Ing", 30, true, ""},
    {"ORG_KOD", "Organizasyon", 8, true, ""},
    {"GRUP_NO", "Grup No", 11, true, ""},
    {"MODEL_NO", "Model", 12, true, ""},
    {"PAY", "PAY", 4, true, ""},
    {"FYT_TRH", "Fiyat Tarihi", 10, true, "dd.MM.yyyy"},
    {"SAT_FYT_DOVIZ2", "Satış Fiyat(OB)", 12, true, "#,##0.00"},
    {"FYT_KUR2", "Döviz Cinsi(OB)", 5, true, ""},
    {"RABAT", "Rabat(OB)", 5, true, ""},
    {"RABAT_ISK", "Alış İsk.%(OB)", 8, true, "#,##0.##"},
    {"RABAT_ALIS", "Alış Fyt(OB)", 12, true, "#,##0.00"},
    {"KDV", "KDV", 4, true, ""},
    {"ESKI_PART_NO", "Eski Parça No", 18, false, ""},
    {"SAT_FYT_DOVIZ", "Döviz Fiyat", 12, false, "#,##0.00"},
    {"FYT_KUR", "Döviz Cins", 5, false, ""},
    {"SAT_FYT_TL", "Liste Fiyatı (TL)", 12, false, "#,##0.00"},
    {"SAT_FYT_DOVIZ1", "Satış Fiyat (OM)", 12, false, "#,##0.00"},
    {"FYT_KUR1", "Döviz Cinsi(OM)", 5, false, ""},
    {"RABAT1", "Rabat(OM)", 5, false, ""},
    {"BARKOD", "Barkod", 20, false, ""},
};

// RABAT_ALIS is the price after the discount: 200 with 25 percent gives (100 - 25) * 200 / 100 =
// 150. A part without a rebate row keeps its full price there, since COALESCE counts the missing
// discount as 0, while RABAT_ISK itself stays null.
const char *kStokBrSelect =
    "SELECT S.STOK_NO, S.STOK_KOD_NO, S.STOK_ADI_TR, S.STOK_ADI_ING, S.ORG_KOD, S.GRUP_NO, S.MODEL_NO, S.PAY,"
    " S.FYT_TRH, S.SAT_FYT_DOVIZ2, S.FYT_KUR2, S.RABAT, R.ISK_ORAN AS RABAT_ISK,"
    " (100 - COALESCE(R.ISK_ORAN, 0)) * S.SAT_FYT_DOVIZ2 / 100 AS RABAT_ALIS, S.KDV, S.ESKI_PART_NO,"
    " S.SAT_FYT_DOVIZ, S.FYT_KUR, S.SAT_FYT_TL, S.SAT_FYT_DOVIZ1, S.FYT_KUR1, S.RABAT1, S.BARKOD";
// One rebate row per part: the general dealer row "ZZ" of stock orders of the bus organisation.
const char *kStokBrFrom =
    "FROM STOK S LEFT OUTER JOIN RABAT R ON R.RABAT = S.RABAT AND R.SIP_TIP = 'S' AND R.ORG_TIP = 2"
    " AND R.BAYI_KOD = 'ZZ'";

}   // namespace

TFormStokBr::TFormStokBr(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormStokBr"));
    setWindowTitle(QStringLiteral("STOK KAYITLARI"));
    resize(1100, 640);

    QStok = new Dataset(this);
    QStok->setObjectName(QStringLiteral("QStok"));
    // search() splits this text at the line breaks and appends further lines. The condition that
    // is always true lets each search begin its own with AND.
    m_baseSql = QStringList{QLatin1String(kStokBrSelect), QLatin1String(kStokBrFrom), QStringLiteral("WHERE 1=1")}
                    .join(QLatin1Char('\n'));
    QStok->setSql(m_baseSql);
    QStok->setReadOnly(true);
    // The loop below needs the fields to exist. The constructor does not open the dataset, so rows
    // are read only by a search or a refresh.
    QStok->describeFields();
    for (const StokBrColumn &c : kStokBrColumns) {
        Field &f = QStok->field(QLatin1String(c.name));
        f.setDisplayLabel(QString::fromUtf8(c.label)).setDisplayWidth(c.width).setVisible(c.shown);
        if (*c.format) f.setDisplayFormat(QLatin1String(c.format));
    }
    QStok->field(QStringLiteral("ORG_KOD")).setValueList(QStringLiteral("cxRepOrg"));
    // Users of no or the automotive organisation see no bus prices.
    if (CurrentUser.org_tip == 0 || CurrentUser.org_tip == 1)
        for (const char *n : {"RABAT", "SAT_FYT_DOVIZ2", "FYT_KUR2"}) QStok->field(QLatin1String(n)).setVisible(false);
    DSStok = new DatasetModel(QStok, this);

    // Top panel: the three search boxes, the navigator, the ERP request and "&Seç".
    auto *top = new QHBoxLayout;
    const auto box = [&](const char *name, const QString &caption) {
        return AddSearchBox(this, top, name, caption, this);
    };
    edStokKod = box("edStokKod", QStringLiteral("Aranan Stok &Kod"));
    edStokAd = box("edStokAd", QStringLiteral("Aranan Stok &Adı"));
    edEskiKod = box("edEskiKod", QStringLiteral("Aranan &Eski Stok Kod"));
    auto *nav = new QHBoxLayout;
    AddMoveButtons(this, nav, QStok, [this] { refreshList(); });
    top->addLayout(nav);
    btnSapGuncelle =
        ActionButton(this, "btnSapGuncelle", QStringLiteral("Sap den Tanım/Fiyat Güncelle"), [this] { btnSapGuncelleClick(); });
    // "&Seç" and "&Değiştir" act on a click only when the button has the focus; the access
    // key pressed elsewhere does nothing.
    btnSec = ActionButton(this, "btnSec", QStringLiteral("&Seç"), [this] {
        if (btnSec->hasFocus()) btnSecClick();
    });
    // Stays hidden until setMode(1), so a dialog whose mode was not set is a browser.
    btnSec->setVisible(false);
    top->addWidget(btnSapGuncelle);
    top->addStretch(1);
    top->addWidget(btnSec);

    dbgStok = new GridView(this, QStringLiteral("dbgStok"));
    dbgStok->setModel(DSStok);
    // The button handlers read the current row of QStok and not the grid, so the grid's cursor has
    // to be tied to the dataset.
    LinkGridCursor(dbgStok, QStok);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(dbgStok, 1);
    // Outside mode 1 the double click respects the state applyRights() gave the change button, so
    // a user without the write right cannot open the card this way.
    connect(dbgStok, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] {
            if (m_mode == 1) btnSecClick();
            else if (btnDegistir->isEnabled()) btnDegistirClick();
        });
    });

    btnMerkezStok = addLeftButton("btnMerkezStok", QStringLiteral("Merkez Stok Sorgula"), [this] { btnMerkezStokClick(); });
    btnFiyatGecmisi = addLeftButton("btnFiyatGecmisi", QStringLiteral("Fiyat Geçmişi"), [this] { btnFiyatGecmisiClick(); });
    btnYeni = addLeftButton("btnYeni", QStringLiteral("Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = addLeftButton("btnDegistir", QStringLiteral("&Değiştir"), [this] {
        if (btnDegistir->hasFocus()) btnDegistirClick();
    });
    btnSil = addLeftButton("btnSil", QStringLiteral("Kayıt Sil"), [this] { btnSilClick(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excele Aktar"), [this] { btnExcelClick(); });
    btnKapat = addCloseButton();
    // Lets eventFilter() see the Insert key, which therefore starts a new record only while this
    // button has the focus.
    btnYeni->installEventFilter(this);

    CheckTimer = new ErpRun(this);
    CheckTimer->setObjectName(QStringLiteral("CheckTimer"));
}

TFormStokBr::~TFormStokBr() = default;

void TFormStokBr::setMode(int mode)
{
    m_mode = mode;
    setProperty("tag", mode);
    btnSec->setVisible(mode == 1);
}

// The rights are applied at each show, after construction, so the buttons exist and follow the
// current user's rights.
void TFormStokBr::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    applyRights();
    edStokKod->setFocus();
}

void TFormStokBr::applyRights()
{
    const bool write = Rights::CanWrite(CurrentUser.stok);
    for (QPushButton *b : {btnYeni, btnDegistir, btnSil, btnExcel}) b->setEnabled(write);
    // Price history has its own right: write access or the value "O" is enough, whatever the user
    // may do with the parts themselves.
    btnFiyatGecmisi->setEnabled(Rights::CanWrite(CurrentUser.stok_fiyat) || Rights::Is(CurrentUser.stok_fiyat, "O"));
}

bool TFormStokBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == btnYeni && k->key() == Qt::Key_Insert) {
            RunGuarded([this] { btnYeniClick(); });
            return true;
        }
        // The two arrays run in parallel: the index of the box that got the key selects the kind
        // of search.
        const SearchBox kinds[] = {SearchBox::Code, SearchBox::Name, SearchBox::OldCode};
        QLineEdit *boxes[] = {edStokKod, edStokAd, edEskiKod};
        for (int i = 0; i < 3; ++i) {
            if (watched != boxes[i]) continue;
            // Returning true consumes the key. Otherwise Enter would go on to the dialog, where Qt
            // can press a default button.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                const QString text = boxes[i]->text();
                RunGuarded([this, i, text, &kinds] { search(kinds[i], text); });
                return true;
            }
            // Moves through the list while the focus stays in the search box. With a closed
            // dataset the keys take their normal way.
            if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && QStok->isActive()) {
                RunGuarded([this, k] { k->key() == Qt::Key_Up ? QStok->prior() : QStok->next(); });
                return true;
            }
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// Starts from m_baseSql each time, so conditions of earlier searches do not pile up. Code and name
// ignore case and use a pattern from LikePrefix(), with STOK_NO as second sort key to keep equal
// values in a fixed order. The old code has to match exactly, including case.
void TFormStokBr::search(SearchBox box, const QString &text)
{
    QStringList lines = m_baseSql.split(QLatin1Char('\n'));
    QVariant value;
    switch (box) {
    case SearchBox::Code:
        lines << QStringLiteral("AND lower(S.STOK_KOD_NO) LIKE lower(:ARANAN)")
              << QStringLiteral("ORDER BY S.STOK_KOD_NO, S.STOK_NO");
        value = LikePrefix(text);
        break;
    case SearchBox::Name:
        lines << QStringLiteral("AND lower(S.STOK_ADI_TR) LIKE lower(:ARANAN)")
              << QStringLiteral("ORDER BY S.STOK_ADI_TR, S.STOK_NO");
        value = LikePrefix(text);
        break;
    case SearchBox::OldCode:
        lines << QStringLiteral("AND S.ESKI_PART_NO = :ARANAN");
        value = text;
        break;
    }
    // The order matters: the old result is closed before its statement is replaced, and the
    // parameter is set once the statement naming it is in place.
    QStok->close();
    QStok->setSql(lines.join(QLatin1Char('\n')));
    QStok->setParam(QStringLiteral("ARANAN"), value);
    QStok->open();
}

void TFormStokBr::refreshList()
{
    // Before any search the statement is the base statement: every part.
    QStok->close();
    // After a search its statement is still set, so the same search is repeated and not the full
    // list.
    QStok->open();
}

QString TFormStokBr::currentCode() const
{
    if (!QStok->hasCurrentRow()) return QString();
    return QStok->value(QStringLiteral("STOK_KOD_NO")).toString();
}

// Without a current row the dialog stays open and nothing is chosen. The results are filled before
// accept(), because the caller reads them as soon as the dialog returns.
void TFormStokBr::btnSecClick()
{
    if (!QStok->hasCurrentRow()) return;
    SEC = QStok->value(QStringLiteral("STOK_NO")).toDouble();
    SEC2.StokNo = SEC;
    SEC2.StokKod = QStok->value(QStringLiteral("STOK_KOD_NO")).toString();
    SEC2.StokAd = QStok->value(QStringLiteral("STOK_ADI_TR")).toString();
    SEC2.SatFytTL = QStok->value(QStringLiteral("SAT_FYT_TL")).toDouble();
    SEC2.Kdv = QStok->value(QStringLiteral("KDV")).toDouble();
    accept();
}

// Puts the code into the search box without searching, so the user only has to press Enter to find
// the part. An empty code leaves the box as it was.
void TFormStokBr::takeReturnedCode(const QString &code)
{
    if (code.isEmpty()) return;
    edStokKod->setText(code);
    edStokKod->setFocus();
}

void TFormStokBr::btnDegistirClick()
{
    if (!QStok->hasCurrentRow()) return;
    takeReturnedCode(EditStockCard(false, QStok->value(QStringLiteral("STOK_NO")).toDouble()));
}

void TFormStokBr::btnYeniClick()
{
    // The Insert key reaches this method through the event filter and not through a click, so the
    // button's state is checked here as well.
    if (!btnYeni->isEnabled()) return;
    takeReturnedCode(EditStockCard(true, -1));
}

void TFormStokBr::btnSilClick()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    if (!QStok->hasCurrentRow()) return;
    const QString code = currentCode();
    // The number is used besides the code because a null code equals nothing in SQL; the current
    // row would then be missed by the code condition.
    const QVariant stokNo = QStok->value(QStringLiteral("STOK_NO"));
    // Every STOK row of the code is deleted, so every one of them must be free of movements.
    const int moves =
        SelectValue(QStringLiteral("SELECT (SELECT count(*) FROM DEPOHRK d WHERE d.STOK_NO IN (SELECT s.STOK_NO FROM STOK s"
                                   " WHERE s.STOK_KOD_NO = :KOD OR s.STOK_NO = :NO))"
                                   " + (SELECT count(*) FROM STOKHRK h WHERE h.STOK_NO IN (SELECT s.STOK_NO FROM STOK s"
                                   " WHERE s.STOK_KOD_NO = :KOD OR s.STOK_NO = :NO))"),
                    {{"KOD", code}, {"NO", stokNo}}, 0)
            .toInt();
    // The two counts are added, so a single movement in either table blocks the deletion: 0 + 1 is
    // enough.
    if (moves > 0) {
        Ui().ask(MsgKind::Information, QStringLiteral("Bu Stokğun Hareket Kayıtları var. Silinemez!"), BtnCancel);
        return;
    }
    // This condition has to stay the same as the one in the count above, or rows would be deleted
    // whose movements were not checked.
    ExecSql(QStringLiteral("DELETE FROM STOK WHERE STOK_KOD_NO = :KOD OR STOK_NO = :NO"), {{"KOD", code}, {"NO", stokNo}});
    refreshList();
}

void TFormStokBr::btnFiyatGecmisiClick()
{
    const QString code = currentCode();
    if (!code.isEmpty()) ShowPriceHistory(code, 0);
}

void TFormStokBr::btnMerkezStokClick()
{
    // Opens without a current row too; the code passed is then empty.
    ShowCentralStockQuery(currentCode(), QString(), QString());
}

void TFormStokBr::btnSapGuncelleClick()
{
    // The code comes from the search box and not from the current row, since the part asked for
    // may not be in the list yet.
    const QString code = edStokKod->text().trimmed();
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("Lütfen aranan stok kodu alanına tanımsız parça kodunu giriniz."));
        edStokKod->setFocus();
        return;
    }
    // A new request restarts the check: the running one is dropped.
    CheckTimer->cancel();
    CheckTimer->start(ErpRun::Form::Poll, PartUpdateSteps(code), [this](const ErpRun::Outcome &o) {
        if (o.error) return;
        if (o.fresh) {
            // Repeats the last search; it does not search for the requested code.
            RunGuarded([this] { refreshList(); });
            ShowInfo(QStringLiteral("Tanım/Fiyat güncellendi."));
        } else {
            ShowInfo(QStringLiteral("Tanım/Fiyat güncelleme işlemi zaman aşımına uğradı, Parça SAP de tanımsız olabilir!"));
        }
    });
}

void TFormStokBr::btnExcelClick()
{
    ShowGridExportMenu(this, dbgStok, 0, 0, false);
}

// Returns the chosen STOK_NO, or -1 when the dialog was not accepted. SEC is read while the dialog
// object still exists.
double ShowStockList(int mode)
{
    TFormStokBr f;
    f.setMode(mode);
    const int r = Ui().execDialog(&f);
    return r == QDialog::Accepted ? f.SEC : -1;
}

TypeStok PickStockItem(int mode)
{
    TypeStok result;
    // Set first so that a cancelled dialog can be told from a pick: the caller has to test StokNo
    // for -1 before using the other values.
    result.StokNo = -1;
    TFormStokBr f;
    f.setMode(mode);
    if (Ui().execDialog(&f) == QDialog::Accepted) result = f.SEC2;
    return result;
}
