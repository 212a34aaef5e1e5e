/*
 * Two windows over the dealer table SERVISLR: a search of the dealers' idle stock, and a form that
 * collects a dealer, an organisation and a KKT entry for PrintDealerRT. In the first, the
 * organisation and dealer boxes and the text box in which Enter was pressed become the conditions
 * of one bound SELECT, whose rows reach the grid through QAtil and DSAtil. Both windows read their
 * dealer list at the first show and rebuild it when the organisation changes. Both delete
 * themselves on closing, and the two functions that open them bring an open window to the front
 * instead of making a second.
 */
#include "parts/idle_stock.h"
#include "core/ui/ui_helpers.h"

#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/dealer_risk.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/accounts.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The item data are bit values, because runQuery tests them with & against ORG_TIP and ORG_KOD. 0
// stands for no restriction.
void fillOrgList(QComboBox *c)
{
    c->addItem(QStringLiteral("-"), 0);
    c->addItem(QStringLiteral("Otomotiv"), 1);
    c->addItem(QStringLiteral("Otobüs"), 2);
}

const QString kHintCode = QStringLiteral("Benzer Parça Kodlarını Görebilmek için Parça Kod un sonuna") + QStringLiteral("\"%\"")
                          + QStringLiteral(" ekleyiniz!");
const QString kHintName = QStringLiteral("Benzer Parça Adlarını Görebilmek için Parça Adının önüne ve/veya sonuna")
                          + QStringLiteral("\"%\"") + QStringLiteral(" ekleyiniz!");

}   // namespace

// Builds the controls and their connections. Neither dataset is opened here: QBayi opens in
// fillDealers at the first show, QAtil in runQuery.
TFormAtilSorgula::TFormAtilSorgula(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormAtilSorgula"));
    setWindowTitle(QStringLiteral("Atıl Stoklar "));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);

    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setReadOnly(true);
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2, SEHIR, ORG_TIP, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB"
                                 " FROM SERVISLR ORDER BY SER_ADI2, SER_KOD"));

    QAtil = new Dataset(this);
    QAtil->setObjectName(QStringLiteral("QAtil"));
    QAtil->setReadOnly(true);
    // The field names are those of the columns that runQuery selects, so a change to that SELECT
    // has to be made here as well.
    QAtil->addField(QStringLiteral("SER_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Bayi Kod"));
    QAtil->addField(QStringLiteral("SER_ADI2"), QMetaType::QString).setDisplayLabel(QStringLiteral("Bayi Adı")).setDisplayWidth(24);
    QAtil->addField(QStringLiteral("STOK_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Parça Kod")).setDisplayWidth(18);
    QAtil->addField(QStringLiteral("STOK_ADI_TR"), QMetaType::QString).setDisplayLabel(QStringLiteral("Y.Parça Adı")).setDisplayWidth(28);
    QAtil->addField(QStringLiteral("MIKTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Miktar")).setDisplayFormat(QStringLiteral("#,##0.##"));
    QAtil->addField(QStringLiteral("SAT_FYT_TL"), QMetaType::Double).setDisplayLabel(QStringLiteral("Satış (İskontosuz)"))
        .setDisplayFormat(QStringLiteral("#,##0"));
    QAtil->addField(QStringLiteral("UPTRH"), QMetaType::QDateTime).setDisplayLabel(QStringLiteral("Güncelleme Trh."))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    DSAtil = new DatasetModel(QAtil, this);

    edParcaKod = new QLineEdit(this);
    edParcaKod->setObjectName(QStringLiteral("edParcaKod"));
    edParcaKod->setMaxLength(18);
    edParcaAdi = new QLineEdit(this);
    edParcaAdi->setObjectName(QStringLiteral("edParcaAdi"));
    for (QLineEdit *e : {edParcaKod, edParcaAdi}) {
        e->installEventFilter(this);
        // textEdited fires for the user's typing but not for setText, so code that fills a box
        // itself has to reset m_lastEnter, as btnSecClick does.
        connect(e, &QLineEdit::textEdited, this, [this] { m_lastEnter = nullptr; });
    }
    cbBayiOrg = new QComboBox(this);
    cbBayiOrg->setObjectName(QStringLiteral("cbBayiOrg"));
    fillOrgList(cbBayiOrg);
    cbYPOrg = new QComboBox(this);
    cbYPOrg->setObjectName(QStringLiteral("cbYPOrg"));
    fillOrgList(cbYPOrg);
    ApplyUserOrgType(cbBayiOrg);
    ApplyUserOrgType(cbYPOrg);
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(300);
    // Changes before the first show are ignored, since showEvent does the first fill and the
    // dealer table need not be read earlier.
    connect(cbBayiOrg, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shownOnce) guardedErp([this] { fillDealers(); });
    });

    auto *sort = new QGroupBox(QStringLiteral("Sıralama Seçeneği"), this);
    rbBayiKod = new QRadioButton(QStringLiteral("B&ayi Kod"), sort);
    rbBayiKod->setObjectName(QStringLiteral("rbBayiKod"));
    rbStokKod = new QRadioButton(QStringLiteral("S&tok Kod"), sort);
    rbStokKod->setObjectName(QStringLiteral("rbStokKod"));
    rbBayiKod->setChecked(true);
    auto *sl = new QHBoxLayout(sort);
    sl->addWidget(rbBayiKod);
    sl->addWidget(rbStokKod);
    // The two buttons exclude each other, so this one toggles on a change in either direction and
    // a single connection covers both. The rerun takes the box of the last search, and before a
    // first result there is nothing to sort again.
    connect(rbStokKod, &QRadioButton::toggled, this, [this] {
        if (m_hasResult) guardedErp([this] { runQuery(m_lastBox); });
    });

    btnSec = new QPushButton(QStringLiteral("S&eç"), this);
    btnSec->setObjectName(QStringLiteral("btnSec"));
    btnExcel = new QPushButton(QStringLiteral("E&xcel e Aktar"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    for (QPushButton *b : {btnSec, btnExcel, btnKapat}) b->setAutoDefault(false);
    connect(btnSec, &QPushButton::clicked, this, [this] { guardedErp([this] { btnSecClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { guardedErp([this] { ExportGrid(QStringLiteral("E"), grid, false); }); });
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);

    grid = new GridView(this, QStringLiteral("gridAtil"));
    grid->setModel(DSAtil);
    MoveDatasetWithGrid(grid, [this] { return QAtil; });
    lblDurum = new QLabel(this);
    lblDurum->setObjectName(QStringLiteral("lblDurum"));

    auto *form = new QFormLayout;
    auto *code = new QHBoxLayout;
    code->addWidget(edParcaKod);
    code->addWidget(btnSec);
    // A row whose field is a layout gets no buddy from QFormLayout, so the label's shortcut has to
    // be tied to the edit box by hand. The rows added with a plain widget get theirs
    // automatically.
    auto *codeLabel = new QLabel(QStringLiteral("&Parça Kod"), this);
    codeLabel->setBuddy(edParcaKod);
    form->addRow(codeLabel, code);
    form->addRow(QStringLiteral("Parça A&dı"), edParcaAdi);
    form->addRow(QStringLiteral("Bayi Organizasyon"), cbBayiOrg);
    form->addRow(QStringLiteral("YP Organizasyon"), cbYPOrg);
    form->addRow(QStringLiteral("&Bayi"), cbBayi);
    auto *top = new QHBoxLayout;
    top->addLayout(form);
    auto *right = new QVBoxLayout;
    right->addWidget(sort);
    right->addWidget(btnExcel);
    right->addStretch(1);
    top->addLayout(right);
    top->addStretch(1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    auto *result = new QGroupBox(QStringLiteral("Sorgulama Sonucu"), this);
    (new QVBoxLayout(result))->addWidget(grid);
    lay->addWidget(result, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblDurum, 1);
    bottom->addWidget(btnKapat);
    lay->addLayout(bottom);
}

TFormAtilSorgula::~TFormAtilSorgula() = default;

// Rebuilds the dealer box for the chosen organisation and keeps the selected dealer where
// possible. The table is opened once; later calls only change the filter on it.
void TFormAtilSorgula::fillDealers()
{
    const QString keep = cbBayi->currentData().toString();
    if (!QBayi->isActive()) QBayi->open();
    QBayi->clearFilter();
    const int org = cbBayiOrg->currentData().toInt();
    if (org == 1 || org == 2) FilterLookupByOrg(*QBayi, QString::number(org));
    cbBayi->clear();
    // The blank first entry means all dealers: its empty data makes runQuery leave out the dealer
    // condition.
    cbBayi->addItem(QString(), QString());
    for (int r = 0; r < QBayi->recordCount(); ++r) {
        const QString c = QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString();
        // The texts go into one arg() call, so a percent sign inside a name is not taken for a
        // placeholder. The code is also kept as item data, which is what runQuery binds.
        cbBayi->addItem(QStringLiteral("%1 - %2 - %3 - %4")
                            .arg(QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString(),
                                 QBayi->rowValue(r, QStringLiteral("SEHIR")).toString(), c,
                                 QBayi->rowValue(r, QStringLiteral("ORG_TIP")).toString()),
                        c);
    }
    // A dealer that the new filter has removed gives -1 here, and the box falls back to the blank
    // entry.
    const int idx = cbBayi->findData(keep);
    cbBayi->setCurrentIndex(idx < 0 ? 0 : idx);
}

// Only the first show loads the dealers; restoring the window later keeps the list and the user's
// choices. Setting the focus also triggers the code box's hint through eventFilter.
void TFormAtilSorgula::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    guardedErp([this] { fillDealers(); });
    edParcaKod->setFocus();
}

// Builds the statement from the current boxes and opens it. Only the text of the given box counts;
// what stands in the other one is ignored.
void TFormAtilSorgula::runQuery(Box box)
{
    // The conditions in their order; every value is bound. The 15 days are the server's.
    QStringList where{QStringLiteral("WHERE BS.ATIL = 'E' AND BS.MIKTAR > 0 AND BS.UPTRH > (clock_timestamp() - interval '15 days')")};
    // Each condition enters its value twice: in params, by name, for the dataset, and in values,
    // in order, for the debugging display. A new condition needs both.
    QVariantMap params;
    QVariantList values;
    const int bayiOrg = cbBayiOrg->currentData().toInt();
    const QString dealer = cbBayi->currentData().toString();
    const int ypOrg = cbYPOrg->currentData().toInt();
    // A bit test, so that dealers of both organisations are found under either. With 2 chosen,
    // ORG_TIP 3 gives 3 & 2 = 2 and passes, while ORG_TIP 1 gives 0 and drops out.
    if (bayiOrg > 0) {
        where << QStringLiteral(" AND (SERVISLR.ORG_TIP & :BAYI_ORG) > 0");
        params.insert(QStringLiteral("BAYI_ORG"), bayiOrg);
        values << bayiOrg;
    }
    if (!dealer.isEmpty()) {
        where << QStringLiteral(" AND BS.SER_KOD = :SER_KOD");
        params.insert(QStringLiteral("SER_KOD"), dealer);
        values << dealer;
    }
    // ORG_KOD comes from the outer-joined part row. For stock without a STOK entry it is NULL, the
    // comparison is not true, and the line disappears as soon as an organisation is chosen here.
    if (ypOrg > 0) {
        where << QStringLiteral(" AND (SS.ORG_KOD & :YP_ORG) > 0");
        params.insert(QStringLiteral("YP_ORG"), ypOrg);
        values << ypOrg;
    }
    // The pattern may hold "%"; both sides are lower-cased by the database's Turkish rules.
    const QString text = (box == Box::Code ? edParcaKod : edParcaAdi)->text().trimmed();
    // An empty box adds no condition. Without a "%" LIKE compares the whole value: "a12" finds
    // only the code A12, "a12%" also A123. An underscore stands for any single character.
    if (!text.isEmpty()) {
        where << (box == Box::Code ? QStringLiteral(" AND lower(BS.STOK_KOD) LIKE lower(:ARANAN)")
                                   : QStringLiteral(" AND lower(SS.STOK_ADI_TR) LIKE lower(:ARANAN)"));
        params.insert(QStringLiteral("ARANAN"), text);
        values << text;
    }
    // The lateral subquery yields at most one STOK row per stock line, so a code held twice, say
    // under STOK_NO 5 and 9, appears once with the data of 5. Joined ON true, it keeps stock lines
    // without a STOK row, whereas the inner join drops those without a dealer. The conditions
    // bring their own leading blanks and are therefore joined without a separator.
    m_sql = QStringLiteral("SELECT BS.SER_KOD, SERVISLR.SER_ADI2, BS.STOK_KOD, SS.STOK_ADI_TR, BS.MIKTAR, SS.SAT_FYT_TL, BS.UPTRH\n"
                           "FROM SERSTK BS JOIN SERVISLR ON SERVISLR.SER_KOD = BS.SER_KOD\n"
                           "LEFT JOIN LATERAL (SELECT S.STOK_ADI_TR, S.SAT_FYT_TL, S.ORG_KOD FROM STOK S"
                           " WHERE S.STOK_KOD_NO = BS.STOK_KOD ORDER BY S.STOK_NO LIMIT 1) SS ON true\n")
            + where.join(QString()) + u'\n'
            + (rbStokKod->isChecked() ? QStringLiteral("ORDER BY BS.STOK_KOD, BS.SER_KOD") : QStringLiteral("ORDER BY BS.SER_KOD, BS.STOK_KOD"));
    m_values = values;
    // Remembered for the sort buttons, which run the search again from the same box with whatever
    // the boxes hold by then.
    m_lastBox = box;
    ShowStatementIfDebugging(m_sql, values);
    // The set of parameters differs from run to run, so the old ones are cleared before the new
    // statement and its values go in.
    QAtil->close();
    QAtil->clearParams();
    QAtil->setSql(m_sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) QAtil->setParam(it.key(), it.value());
    QAtil->open();
    // Set only after open() has returned; until a search has succeeded, the sort buttons start
    // none.
    m_hasResult = true;
    lblDurum->setText(QStringLiteral("%1 kayıt").arg(QAtil->recordCount()));
}

// The first Enter in a box searches; a second one without typing in between moves to the grid.
// That second Enter also clears m_lastEnter, so the next one searches again.
void TFormAtilSorgula::enterInBox(Box box)
{
    QLineEdit *e = box == Box::Code ? edParcaKod : edParcaAdi;
    if (m_lastEnter == e) {
        grid->treeView()->setFocus();
        m_lastEnter = nullptr;
        return;
    }
    runQuery(box);
    m_lastEnter = e;
}

// Takes over the code of the picked part but does not search; the user starts that with Enter. A
// negative StokNo leaves the box as it was.
void TFormAtilSorgula::btnSecClick()
{
    const TypeStok s = PickStockItem(1);
    if (s.StokNo < 0) return;
    edParcaKod->setText(s.StokKod);
    // setText emits no textEdited, so without this reset Enter could jump to the grid instead of
    // searching for the new code.
    m_lastEnter = nullptr;
    edParcaKod->setFocus();
}

// Handles focus and Enter for the two text boxes. Focus events are passed on, so the boxes still
// react to them as usual; Enter is consumed.
bool TFormAtilSorgula::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box == edParcaKod || box == edParcaAdi) {
        if (event->type() == QEvent::FocusIn) {
            if (box == edParcaKod) {
                // Selecting is put off until the current event is done, because a mouse click
                // places the cursor after the focus arrives and would undo the selection.
                QTimer::singleShot(0, edParcaKod, [this] { edParcaKod->selectAll(); });
                lblDurum->setText(kHintCode);
            } else {
                // The name box starts empty each time it gets the focus, whereas the code stays
                // and is merely selected for overtyping.
                edParcaAdi->clear();
                lblDurum->setText(kHintName);
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                guardedErp([this, box] { enterInBox(box == edParcaKod ? Box::Code : Box::Name); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// No pointer to the window is kept; it is found among the top-level widgets by the object name set
// in the constructor, so the two names must agree. showNormal brings back a minimised window.
void ShowIdleStockQuery()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormAtilSorgula") && dynamic_cast<TFormAtilSorgula *>(w)) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    (new TFormAtilSorgula)->show();
}

// ---------------------------------------------------------------- dealer risk

TFormRisk::TFormRisk(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormRisk"));
    setWindowTitle(QStringLiteral("Bayi Risk-Teminatlar"));
    setAttribute(Qt::WA_DeleteOnClose);
    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setReadOnly(true);
    // ORG_OM is 0 or 1 and ORG_OB is 0 or 2, the single bits of ORG_TIP. fillDealers filters on
    // them.
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB FROM SERVISLR"
                                 " ORDER BY SER_ADI2, SER_KOD"));
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(300);
    cbKKT = new QComboBox(this);
    cbKKT->setObjectName(QStringLiteral("cbKKT"));
    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    fillOrgList(cbOrg);
    // Filling an empty combo box selects its first item. Clearing that keeps "-" from passing as
    // the user's choice, since btnRaporClick accepts it as one.
    cbOrg->setCurrentIndex(-1);
    ApplyUserOrgType(cbOrg);
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shownOnce) guardedErp([this] { fillDealers(); });
    });
    btnRapor = new QPushButton(QStringLiteral("&Rapor Al"), this);
    btnRapor->setObjectName(QStringLiteral("btnRapor"));
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    connect(btnRapor, &QPushButton::clicked, this, [this] { guardedErp([this] { btnRaporClick(); }); });
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Bayi"), cbBayi);
    form->addRow(QStringLiteral("KKT"), cbKKT);
    form->addRow(QStringLiteral("Organizasyon"), cbOrg);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnRapor);
    bottom->addWidget(btnKapat);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(bottom);
}

// Refills the dealer box for the chosen organisation; no choice and "-" both show every dealer.
void TFormRisk::fillDealers()
{
    const QString keep = cbBayi->currentData().toString();
    if (!QBayi->isActive()) QBayi->open();
    const int org = cbOrg->currentIndex() < 0 ? 0 : cbOrg->currentData().toInt();
    // The values compared are the bits themselves, hence 1 for ORG_OM but 2 for ORG_OB. A dealer
    // with ORG_TIP 3 has both and appears under either organisation.
    if (org == 1) FilterLookupByField(*QBayi, QStringLiteral("ORG_OM"), 1);
    else if (org == 2) FilterLookupByField(*QBayi, QStringLiteral("ORG_OB"), 2);
    else QBayi->clearFilter();
    cbBayi->clear();
    for (int r = 0; r < QBayi->recordCount(); ++r) {
        const QString c = QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString();
        cbBayi->addItem(c + QStringLiteral(" - ") + QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString(), c);
    }
    // There is no blank entry here: if the former dealer is not in the new list, findData gives
    // -1, nothing is selected, and btnRaporClick asks for a dealer.
    cbBayi->setCurrentIndex(cbBayi->findData(keep));
}

// Loads both lists at the first show only. The KKT box shows the name and carries the number as
// data, and it starts with nothing selected so that the user has to choose.
void TFormRisk::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    guardedErp([this] {
        fillDealers();
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT KKT_ID, KKT_AD FROM BAYIRTKKT ORDER BY KKT_ID"));
        cbKKT->clear();
        for (int i = 0; i < r.rowCount(); ++i) cbKKT->addItem(r.value(i, 1).toString(), r.value(i, 0).toInt());
        cbKKT->setCurrentIndex(-1);
    });
}

// Calls PrintDealerRT only when all three boxes have a selection; otherwise it warns and returns
// false. True means that the call was made and came back.
bool TFormRisk::btnRaporClick()
{
    const QString dealer = cbBayi->currentIndex() < 0 ? QString() : cbBayi->currentData().toString();
    if (dealer.isEmpty() || cbOrg->currentIndex() < 0 || cbKKT->currentIndex() < 0) {
        ShowWarning(QStringLiteral("Bayi, Organizasyon ve Kredi Kontrol Türünü seçiniz!"));
        return false;
    }
    // The organisation "-" counts as a choice and is passed as 0.
    PrintDealerRT(dealer, cbOrg->currentData().toInt(), cbKKT->currentData().toInt());
    return true;
}

// Works as ShowIdleStockQuery does, here with the object name "FormRisk".
void ShowDealerRisk()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormRisk") && dynamic_cast<TFormRisk *>(w)) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    (new TFormRisk)->show();
}
