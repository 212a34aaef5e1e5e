/*
 * Looks up one part code in the central stock, the dealers' stocks, a dealer's orders and back
 * orders, and the suggested alternatives. query() clears the old results and starts runStock,
 * whose check step fills QMerkez; its completion calls afterStock(), which opens the local lists.
 * With a dealer code, afterStock() also starts runBackOrders, and QBayiBO opens only when that
 * answer is fresh. btnSorgula stays disabled along this chain until finished() or done() enables
 * it, and partCode carries the code from one stage to the next. ShowCentralStockQuery keeps a
 * single window and reuses it, so its state lasts between calls.
 */
#include "parts/central_stock.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/erp_request.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The searched code and the non-empty new, equivalent and local codes of its STOK rows.
const char *kRelatedCodes =
    "(SELECT CAST(:KOD AS varchar) UNION SELECT v.x FROM STOK s CROSS JOIN LATERAL"
    " (VALUES (s.YENI_KOD), (s.MUADIL_KOD), (s.YERLI_KOD)) v(x) WHERE s.STOK_KOD_NO = :KOD AND COALESCE(v.x, '') <> '')";

// %1 is the outer query's part code column. LIMIT 1 takes the row with the lowest STOK_NO, so a
// code with several STOK rows does not multiply the result, and the LEFT JOIN keeps rows whose
// code is not in STOK, with an empty name.
const char *kPartJoin =
    "LEFT JOIN LATERAL (SELECT t.STOK_ADI_TR, t.ORG_KOD FROM STOK t WHERE t.STOK_KOD_NO = %1"
    " ORDER BY t.STOK_NO LIMIT 1) T ON true";

// Used before the dataset is first opened, so describeFields() comes first to make the columns
// available to field(). Column names are plain ASCII, while the captions hold Turkish letters and
// therefore go through fromUtf8.
void captions(Dataset *ds, std::initializer_list<std::pair<const char *, const char *>> caps,
              std::initializer_list<const char *> hidden = {})
{
    ds->describeFields();
    for (const auto &[n, c] : caps) ds->field(QLatin1String(n)).setDisplayLabel(QString::fromUtf8(c));
    for (const char *n : hidden) ds->field(QLatin1String(n)).setVisible(false);
}

// The grid is passed as the model's second argument, so each grid gets a model of its own over the
// dataset.
GridView *resultGrid(QWidget *parent, const char *name, Dataset *ds)
{
    auto *g = new GridView(parent, QLatin1String(name));
    g->setModel(new DatasetModel(ds, g));
    return g;
}

}   // namespace

TFormMerkezYPStok::TFormMerkezYPStok(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormMerkezYPStok"));
    setWindowTitle(QStringLiteral("Merkezin Yedek Parça Stokları"));
    resize(1180, 720);

    QMerkez = new Dataset(this);
    QMerkez->setObjectName(QStringLiteral("QMerkez"));
    // KOD and ORG are set in the check step of query(); ORG comes from readOrg(), not from
    // requestOrg().
    QMerkez->setSql(QStringLiteral("SELECT STOK_KOD, MIKTAR, GUN_TRH, ACIKLAMA, SISTEM_SAATI, TIP, STOK_ADI_TR, SEVIYE, ORG_TIP"
                                   " FROM SP_GET_STOKMIK(:KOD, 'ZZ', :ORG)"));
    QMerkez->setReadOnly(true);
    captions(QMerkez, {{"STOK_KOD", "Parça Kod"}, {"MIKTAR", "Miktar"}, {"GUN_TRH", "Güncellenme Tarihi"},
                       {"ACIKLAMA", "Açıklama"}, {"TIP", "İlgi"}, {"STOK_ADI_TR", "Y.Parça Adı"}, {"SEVIYE", "İlgiSvy"},
                       {"ORG_TIP", "Org.Tip"}},
             {"SISTEM_SAATI"});
    QMerkez->field(QStringLiteral("STOK_KOD")).setDisplayWidth(18);
    QMerkez->field(QStringLiteral("GUN_TRH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // A part the distributor does not know comes back without a code.
    QMerkez->addCalculatedField(QStringLiteral("PARCA_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Parça Kod")).setDisplayWidth(18);
    // Hidden but still needed: the double click handler reads the real code from here. PARCA_KOD
    // is shown in its place and may hold a placeholder.
    QMerkez->field(QStringLiteral("STOK_KOD")).setVisible(false);
    // A blank or all-space STOK_KOD is shown as TANIMSIZ and any other code is copied unchanged.
    // Because the placeholder exists only in PARCA_KOD, it can never be sent off as a part code.
    QMerkez->onCalcFields = [](Dataset &ds) {
        const QString code = ds.value(QStringLiteral("STOK_KOD")).toString();
        ds.setValue(QStringLiteral("PARCA_KOD"), code.trimmed().isEmpty() ? QStringLiteral("TANIMSIZ") : code);
    };

    QBayiStok = new Dataset(this);
    // Lists other codes than the searched one too: if its STOK row names a new, equivalent or
    // local code, stock of that code appears as well. Rows count only with a quantity above zero
    // and an update within the last 7 days. The arg() call is applied to the join text alone,
    // before the pieces are joined.
    QBayiStok->setSql(QStringLiteral("SELECT S.SER_KOD, V.SER_ADI2, S.STOK_KOD, S.MIKTAR, T.STOK_ADI_TR, T.ORG_KOD AS ORG_TIP,"
                                     " S.ATIL, S.UPTRH FROM SERSTK S LEFT JOIN SERVISLR V ON V.SER_KOD = S.SER_KOD ")
                      + QString::fromLatin1(kPartJoin).arg(QStringLiteral("S.STOK_KOD"))
                      + QStringLiteral(" WHERE S.STOK_KOD IN ") + QLatin1String(kRelatedCodes)
                      + QStringLiteral(" AND S.MIKTAR > 0 AND S.UPTRH > clock_timestamp() - interval '7 days'"
                                       " ORDER BY S.STOK_KOD, S.SER_KOD"));
    QBayiStok->setReadOnly(true);
    captions(QBayiStok, {{"SER_KOD", "Bayi Kod"}, {"SER_ADI2", "Bayi Adı"}, {"STOK_KOD", "Parça Kod"}, {"MIKTAR", "Miktar"},
                         {"STOK_ADI_TR", "Y.Parça Adı"}, {"ORG_TIP", "Org.Tip"}, {"ATIL", "Atıl"}, {"UPTRH", "Güncelleme"}});

    QBayiSiparis = new Dataset(this);
    // S and A become words and any other order type passes through as stored. TARIH is returned as
    // text, but ORDER BY P.TARIH names the table's column, so sorting follows the real time.
    // Orders older than 90 days are left out.
    QBayiSiparis->setSql(QStringLiteral("SELECT P.BAYI_KOD AS SER_KOD, CASE P.SIP_TIP WHEN 'S' THEN 'Stok' WHEN 'A' THEN 'Acil'"
                                        " ELSE P.SIP_TIP END AS SIP_TIP, P.SAP_SIPNO, to_char(P.TARIH, 'YYYY.MM.DD') AS TARIH,"
                                        " P.STOK_KOD, P.MIKTAR, T.STOK_ADI_TR, T.ORG_KOD AS ORG_TIP FROM BAYIYPSP P ")
                         + QString::fromLatin1(kPartJoin).arg(QStringLiteral("P.STOK_KOD"))
                         + QStringLiteral(" WHERE P.BAYI_KOD = :BAYI AND P.TARIH > clock_timestamp() - interval '90 days'"
                                          " AND P.STOK_KOD IN ")
                         + QLatin1String(kRelatedCodes) + QStringLiteral(" ORDER BY P.TARIH DESC"));
    QBayiSiparis->setReadOnly(true);
    captions(QBayiSiparis, {{"SER_KOD", "Bayi Kod"}, {"SIP_TIP", "Sip.Tip"}, {"SAP_SIPNO", "Sap Sip.No"}, {"TARIH", "Tarih"},
                            {"STOK_KOD", "Parça Kod"}, {"MIKTAR", "Miktar"}, {"STOK_ADI_TR", "Y.Parça Adı"}, {"ORG_TIP", "Org.Tip"}});

    QBayiBO = new Dataset(this);
    // Takes both the dealer and the part code, and is opened only from the completion of
    // runBackOrders.
    QBayiBO->setSql(QStringLiteral("SELECT KUNNR, BODAT, ZACLYT, ZZTESTAR, TESDAT, BODRM, BONUM, BWART, WERKS, MATNR,"
                                   " STOK_ADI_TR, ERFMG, KDAUF, ERFME, KDPOS, ZZSPSF, ZZSPTP, ZZACLT, KDMAT, UPD_DATE"
                                   " FROM SP_GET_BAYIYPBO(:BAYI, :KOD)"));
    QBayiBO->setReadOnly(true);
    captions(QBayiBO, {{"BODAT", "B.O Tarihi"}, {"ZACLYT", "Aciliyet"}, {"ZZTESTAR", "Onaylanmış Tedarik Tar."}, {"BODRM", "Durumu"},
                       {"BWART", "Türü"}, {"MATNR", "Y.Parça Kodu"}, {"STOK_ADI_TR", "Y.Parça Adı"}, {"ERFMG", "Miktar"},
                       {"KDAUF", "Sip.No"}, {"ERFME", "Birim"}},
             {"KUNNR", "TESDAT", "BONUM", "WERKS", "KDPOS", "ZZSPSF", "ZZSPTP", "ZZACLT", "KDMAT", "UPD_DATE"});

    QAlternatif = new Dataset(this);
    // Unlike the dealer lists, this one has no age limit and no dealer filter. INS_DATE is shown
    // as a date only, while the sort uses the full stored value, so entries of the same day still
    // come newest first.
    QAlternatif->setSql(QStringLiteral("SELECT O.BAYI_KOD, O.ONER_TIP, CAST(O.INS_DATE AS date) AS INS_DATE, O.STOK_KOD,"
                                       " T.STOK_ADI_TR, T.ORG_KOD AS ORG_TIP, O.ONER_MARKA, O.ONER_KOD, O.ONER_ACIKLA,"
                                       " O.ONER_KAYNAK, O.FIYAT_LISTE, O.FIYAT_NET, O.DOVIZ_KOD FROM STOKONER O ")
                        + QString::fromLatin1(kPartJoin).arg(QStringLiteral("O.STOK_KOD"))
                        + QStringLiteral(" WHERE O.STOK_KOD IN ") + QLatin1String(kRelatedCodes)
                        + QStringLiteral(" ORDER BY O.INS_DATE DESC"));
    QAlternatif->setReadOnly(true);
    captions(QAlternatif, {{"BAYI_KOD", "Bayi Kod"}, {"ONER_TIP", "Öneri Tipi"}, {"INS_DATE", "Tarih"}, {"STOK_KOD", "Parça Kod"},
                           {"STOK_ADI_TR", "Y.Parça Adı"}, {"ORG_TIP", "Org.Tip"}, {"ONER_MARKA", "Öneri Marka"},
                           {"ONER_KOD", "Rakip YP Kod"}, {"ONER_ACIKLA", "Açıklama"}, {"ONER_KAYNAK", "Rakip Firma"},
                           {"FIYAT_LISTE", "Liste Fiyatı"}, {"FIYAT_NET", "Net Fiyat"}, {"DOVIZ_KOD", "Döviz"}});
    for (Dataset *ds : {QBayiStok, QBayiSiparis, QAlternatif}) ds->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));

    // Top: code box, organisation, buttons, server time.
    auto *top = new QHBoxLayout;
    auto *lbl = new QLabel(QStringLiteral("&Parça Kodu"), this);
    edParcaKodu = new QLineEdit(this);
    edParcaKodu->setObjectName(QStringLiteral("edParcaKodu"));
    edParcaKodu->setMaxLength(18);
    lbl->setBuddy(edParcaKodu);
    // textEdited fires for typing but not for setText(), so the correction below does not call
    // this handler again. setText() moves the cursor to the end, hence the saved position: after
    // typing the third character of a four-character code, the cursor returns to 3 instead of
    // jumping to 4. Codes set by the program do not pass through here.
    connect(edParcaKodu, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = CentralStockCodeText(t);
        if (up != t) {
            const int pos = edParcaKodu->cursorPosition();
            edParcaKodu->setText(up);
            edParcaKodu->setCursorPosition(pos);
        }
    });
    edParcaKodu->installEventFilter(this);
    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    // The order of the two items matters: applyUserOrganisation() selects them by org_tip - 1.
    cbOrg->addItem(QStringLiteral("Otomotiv"), QStringLiteral("OM"));
    cbOrg->addItem(QStringLiteral("Otobüs"), QStringLiteral("OB"));
    // Starts on OB; a user with a fixed organisation gets another index at the end of the
    // constructor if needed.
    cbOrg->setCurrentIndex(1);
    btnSorgula = new QPushButton(QStringLiteral("&Sorgula"), this);
    btnSorgula->setObjectName(QStringLiteral("btnSorgula"));
    btnSec = new QPushButton(QStringLiteral("Seç"), this);
    btnSec->setObjectName(QStringLiteral("btnSec"));
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    // QDialog would otherwise let Enter press one of these buttons; Enter in the code box is
    // handled in eventFilter().
    for (QPushButton *b : {btnSorgula, btnSec, btnKapat}) b->setAutoDefault(false);
    edSistemSaati = new QLineEdit(this);
    edSistemSaati->setObjectName(QStringLiteral("edSistemSaati"));
    edSistemSaati->setReadOnly(true);
    // The sample has the same 19 characters as the time format used in query(), so a full date and
    // time fits; 16 pixels are left for the frame.
    edSistemSaati->setMinimumWidth(edSistemSaati->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
    top->addWidget(lbl);
    top->addWidget(edParcaKodu);
    top->addWidget(btnSec);
    top->addWidget(cbOrg);
    top->addWidget(btnSorgula);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Sistem Saati"), this));
    top->addWidget(edSistemSaati);
    top->addStretch(1);
    top->addWidget(btnKapat);

    gridMerkez = resultGrid(this, "gridMerkez", QMerkez);
    // The calculated column was added after those of the SELECT, so it is moved to the front,
    // where the code belongs.
    gridMerkez->setColumnPosition(QStringLiteral("PARCA_KOD"), 0);
    gridBayiStok = resultGrid(this, "gridBayiStok", QBayiStok);
    gridBayiSiparis = resultGrid(this, "gridBayiSiparis", QBayiSiparis);
    gridBayiBO = resultGrid(this, "gridBayiBO", QBayiBO);
    gridAlternatif = resultGrid(this, "gridAlternatif", QAlternatif);
    for (GridView *g : {gridMerkez, gridBayiStok, gridBayiSiparis, gridBayiBO, gridAlternatif})
        connect(g, &GridView::rowDoubleClicked, this, [this](int) {
            RunGuarded([this] {
                if (running() || !QMerkez->hasCurrentRow()) return;
                const int row = gridMerkez->currentSourceRow();
                // Puts the dataset on the grid's current row before the code is read; a negative
                // row leaves the record where it is.
                if (row >= 0) QMerkez->setRecNo(row);
                const QString code = QMerkez->value(QStringLiteral("STOK_KOD")).toString();
                // An empty code (shown as TANIMSIZ) and the code already in the box start no new
                // query.
                if (!code.isEmpty() && code != edParcaKodu->text()) queryCode(code);
            });
        });

    lstGecmis = new QListWidget(this);
    lstGecmis->setObjectName(QStringLiteral("lstGecmis"));
    // running() is tested here although query() tests it too, because queryCode() first overwrites
    // the box, which would then show a code that is not the one being queried.
    connect(lstGecmis, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *it) { RunGuarded([this, it] { if (!running()) queryCode(it->text()); }); });

    auto *history = new QGroupBox(QStringLiteral("Sorgulama Geçmişi"), this);
    (new QVBoxLayout(history))->addWidget(lstGecmis);
    history->setMaximumWidth(200);
    auto *merkez = new QGroupBox(QStringLiteral("Merkez Stokları"), this);
    (new QVBoxLayout(merkez))->addWidget(gridMerkez);
    auto *upper = new QHBoxLayout;
    upper->addWidget(history);
    upper->addWidget(merkez, 1);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabsSonuc"));
    tabs->addTab(gridBayiStok, QStringLiteral("Bayi Stokları"));
    tabs->addTab(gridBayiSiparis, QStringLiteral("Bayi Siparişleri"));
    tabs->addTab(gridBayiBO, QStringLiteral("Bayi Back Order"));
    tabs->addTab(gridAlternatif, QStringLiteral("Alternatif Tedarik"));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(upper, 3);
    lay->addWidget(tabs, 2);

    // The two requests have separate runners, since the back order request starts from the
    // completion of the stock request; running() looks at both.
    runStock = new ErpRun(this);
    runStock->setObjectName(QStringLiteral("runStock"));
    runBackOrders = new ErpRun(this);
    runBackOrders->setObjectName(QStringLiteral("runBackOrders"));

    connect(btnSorgula, &QPushButton::clicked, this, [this] { RunGuarded([this] { query(); }); });
    connect(btnSec, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const TypeStok s = PickStockItem(1);
            // An empty StokKod means nothing was picked, and the box and the results stay as they
            // are.
            if (s.StokKod.isEmpty()) return;
            edParcaKodu->setText(s.StokKod);
            query();
        });
    });
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    applyUserOrganisation();
}

TFormMerkezYPStok::~TFormMerkezYPStok() = default;

// org_tip 1 selects index 0 (OM) and 2 selects index 1 (OB), and both lock the box. Any other
// value leaves the current selection and lets the user change it. It runs again on every
// ShowCentralStockQuery call, because the window outlives a single use.
void TFormMerkezYPStok::applyUserOrganisation()
{
    m_orgLocked = CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2;
    if (m_orgLocked) cbOrg->setCurrentIndex(CurrentUser.org_tip - 1);
    cbOrg->setEnabled(!m_orgLocked);
}

// The organisation the request is made for, always the one in the box; compare readOrg().
QString TFormMerkezYPStok::requestOrg() const
{
    return cbOrg->currentData().toString();
}

// The organisation the answer is read for. With OB selected, an unlocked user requests OB but
// reads with ZZ; a user with org_tip 1 requests and reads OM.
QString TFormMerkezYPStok::readOrg() const
{
    return m_orgLocked ? cbOrg->currentData().toString() : QStringLiteral("ZZ");
}

bool TFormMerkezYPStok::running() const
{
    return runStock->busy() || runBackOrders->busy();
}

int TFormMerkezYPStok::historyCount() const
{
    return lstGecmis->count();
}

// Handles both the main and the keypad Enter. It returns true even when the button is disabled and
// no query starts, so the key never reaches the dialog's own Enter handling.
bool TFormMerkezYPStok::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edParcaKodu && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            RunGuarded([this] { if (btnSorgula->isEnabled()) query(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The box is the only input of query(), so the code has to be placed there first.
void TFormMerkezYPStok::queryCode(const QString &code)
{
    edParcaKodu->setText(code);
    query();
}

// Closes all five, not just those about to be reopened: without a dealer code the order and back
// order lists are not opened again and would keep showing the previous part.
void TFormMerkezYPStok::closeResults()
{
    for (Dataset *ds : {QMerkez, QBayiStok, QBayiSiparis, QBayiBO, QAlternatif}) ds->close();
    edSistemSaati->clear();
}

// An empty code or a run in progress returns before anything is touched, so the results on screen
// survive. Otherwise it only starts the work; the rows arrive through the steps and the
// completion.
void TFormMerkezYPStok::query()
{
    const QString code = edParcaKodu->text().trimmed();
    if (code.isEmpty() || running()) return;
    btnSorgula->setEnabled(false);
    closeResults();
    // A code already in the history is not added twice, so repeating a query leaves the list
    // unchanged.
    if (lstGecmis->findItems(code, Qt::MatchExactly).isEmpty()) lstGecmis->addItem(code);
    // afterStock() reads this copy, so typing in the box during the run does not mix two parts.
    partCode = code;

    // Both values are fixed now and copied into the steps, so a change in the organisation box
    // during the run has no effect on it.
    const QString reqOrg = requestOrg(), rdOrg = readOrg();
    ErpRun::Steps steps;
    // The REQ_DATE returned here is the time against which the check step judges the answer.
    steps.request = [code, reqOrg] {
        return SelectValue(QStringLiteral("SELECT REQ_DATE FROM SP_STOKMIK_REQTEMP(:KOD, 'NORVA', 'Y', :ORG)"),
                           {{"KOD", code}, {"ORG", reqOrg}}, QVariant())
            .toDateTime();
    };
    steps.serverWait = [] { ExecSql(QStringLiteral("SELECT SP_STOKMIK_REQ_WAIT()")); };
    // Each call reads QMerkez again, so the grid shows the rows found even when the answer is not
    // fresh yet. The dataset is closed first because its parameters are set anew.
    steps.check = [this, code, reqOrg, rdOrg](const QDateTime &requestTime) {
        QMerkez->close();
        QMerkez->setParam(QStringLiteral("KOD"), code);
        QMerkez->setParam(QStringLiteral("ORG"), rdOrg);
        QMerkez->open();
        // Position 0 is UPD_DATE and 1 is SISTEM_SAATI. The stamp is asked for the requested
        // organisation, while the rows above use the reading one. If the row is missing, value()
        // gives an empty QVariant and the time box stays blank.
        const QVariantList stamp = SelectRow(QStringLiteral("SELECT UPD_DATE, SISTEM_SAATI FROM SP_GET_STOKMIK_DATE(:KOD, :ORG)"),
                                             {{"KOD", code}, {"ORG", reqOrg}});
        const QDateTime serverTime = stamp.value(1).toDateTime();
        edSistemSaati->setText(serverTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        return StockAnswerFresh(serverTime, stamp.value(0).toDateTime(), requestTime);
    };
    // After an error the remaining lists stay closed. Without one, afterStock() follows whether or
    // not the answer was fresh, so the local lists do not depend on the central reply. If start()
    // refuses, the button is enabled again at once.
    if (!runStock->start(ErpRun::Form::Reads, std::move(steps), [this](const ErpRun::Outcome &o) {
            if (o.error) {
                finished();
                return;
            }
            RunGuarded([this] { afterStock(); });
        }))
        btnSorgula->setEnabled(true);
}

// The dealer stock and the alternatives need only the part code; the orders and back orders also
// need a dealer and are skipped when dealerCode is blank.
void TFormMerkezYPStok::afterStock()
{
    const QString code = partCode;
    QBayiStok->setParam(QStringLiteral("KOD"), code);
    QBayiStok->open();
    if (!dealerCode.trimmed().isEmpty()) {
        QBayiSiparis->setParam(QStringLiteral("KOD"), code);
        QBayiSiparis->setParam(QStringLiteral("BAYI"), dealerCode.trimmed());
        QBayiSiparis->open();
    }
    QAlternatif->setParam(QStringLiteral("KOD"), code);
    QAlternatif->open();
    // With no dealer there is no second request, so the chain ends here and the button must be
    // released.
    if (dealerCode.trimmed().isEmpty()) {
        finished();
        return;
    }
    // Captured by value in the steps below, since dealerCode is a member that can be set again
    // while the run is under way.
    const QString dealer = dealerCode.trimmed();
    ErpRun::Steps steps;
    steps.request = [dealer] {
        return SelectValue(QStringLiteral("SELECT REQ_DATE FROM SP_BAYIYPBO_REQ(:BAYI, 'ZZ')"), {{"BAYI", dealer}}, QVariant())
            .toDateTime();
    };
    steps.serverWait = [] { ExecSql(QStringLiteral("SELECT SP_BAYIYPBO_REQ_WAIT()")); };
    steps.check = [dealer](const QDateTime &requestTime) {
        const QDateTime stamp =
            SelectValue(QStringLiteral("SELECT UPD_DATE FROM SP_GET_BAYIYPBO_DATE(:BAYI)"), {{"BAYI", dealer}}, QVariant())
                .toDateTime();
        // An answer stamped at the request time counts as fresh: for a request at 10:00:05, a
        // stamp of 10:00:05 passes and 10:00:04 does not. A missing stamp is rejected by
        // isValid().
        return stamp.isValid() && stamp >= requestTime;
    };
    // Three outcomes: an error opens nothing, a fresh answer opens QBayiBO, and a stale one shows
    // the warning and leaves that list closed. All of them end in finished(), as does a refused
    // start().
    if (!runBackOrders->start(ErpRun::Form::Common, std::move(steps), [this, dealer, code](const ErpRun::Outcome &o) {
            if (!o.error) {
                if (o.fresh) {
                    RunGuarded([this, dealer, code] {
                        QBayiBO->setParam(QStringLiteral("BAYI"), dealer);
                        QBayiBO->setParam(QStringLiteral("KOD"), code);
                        QBayiBO->open();
                    });
                } else {
                    ShowWarning(QStringLiteral("BO Rapor hazırlanamadı lütfen tekrar deneyiniz."));
                }
            }
            finished();
        }))
        finished();
}

void TFormMerkezYPStok::finished()
{
    btnSorgula->setEnabled(true);
}

// QDialog's accept() and reject() both end here, so every such way of closing cancels the runs.
// The button is enabled explicitly because the window is kept, and a query interrupted by closing
// must not leave it disabled for the next use.
void TFormMerkezYPStok::done(int r)
{
    runStock->cancel();
    runBackOrders->cancel();
    QMerkez->close();
    btnSorgula->setEnabled(true);
    EditorDialog::done(r);
}

// Needs the stock right O or write access; otherwise it returns without a message.
void ShowCentralStockQuery(const QString &partCode, const QString &dealerCode, const QString &workOrderNo)
{
    if (!Rights::Is(CurrentUser.stok, "O") && !Rights::CanWrite(CurrentUser.stok)) return;
    // One window per program run, found again by its name and kept between uses.
    TFormMerkezYPStok *f = nullptr;
    // topLevelWidgets() also lists hidden windows, so one that was closed earlier is found; the
    // match is by type through dynamic_cast.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = dynamic_cast<TFormMerkezYPStok *>(w)) f = m;
    if (!f) f = new TFormMerkezYPStok;
    f->partCode = partCode;
    // Has to be set before queryCode() below, because afterStock() decides by it whether to read
    // orders and back orders.
    f->dealerCode = dealerCode;
    f->workOrderNo = workOrderNo;
    f->applyUserOrganisation();
    if (f->isMinimized()) f->showNormal();
    // With a blank part code no query starts and the window keeps its earlier box text and
    // history. Otherwise the query is started before execDialog() runs the window.
    if (!partCode.trimmed().isEmpty()) f->queryCode(partCode.trimmed());
    Ui().execDialog(f);
}
