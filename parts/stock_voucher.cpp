/*
 * Shows the dealers' stock vouchers with their lines and records an approval or a rejection. The
 * voucher dataset is the master of the line dataset, so the lines follow the current voucher.
 * refreshList() opens both; the constructor, the dealer box, a double click, the main button and
 * answer() all go through it. Both datasets are read-only, so answer() writes with its own UPDATE
 * and then reads the list again to show the result.
 */
#include "parts/stock_voucher.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The keys are the codes stored in TIP and CEVAPDURUM; the fields refer to the lists by name. "R"
// occurs in both with different meanings, so the lists cannot be merged. The answer codes are also
// the ones answer() writes.
void registerVoucherLists()
{
    ValueLists::instance().put(QStringLiteral("cxFisTip"),
                               ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Stok Artırma")},
                                                  {QStringLiteral("Z"), QStringLiteral("Stok Azaltma")},
                                                  {QStringLiteral("D"), QStringLiteral("Devir")},
                                                  {QStringLiteral("R"), QStringLiteral("Sarf")},
                                                  {QStringLiteral("F"), QStringLiteral("Fire")},
                                                  {QStringLiteral("G"), QStringLiteral("Üretime Çıkış")},
                                                  {QStringLiteral("U"), QStringLiteral("Üretimden Gelen")}}));
    ValueLists::instance().put(QStringLiteral("cxFisCevap"),
                               ValueLists::pairs({{QStringLiteral("O"), QStringLiteral("Onaylandı")},
                                                  {QStringLiteral("R"), QStringLiteral("Reddedildi")}}));
}
}   // namespace

TFormBrStokDuzeltme::TFormBrStokDuzeltme(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormBrStokDuzeltme"));
    setWindowTitle(QStringLiteral("Stok Düzeltme/Sayım"));
    registerVoucherLists();
    resize(1000, 680);

    // The dealer list of the data module, limited to the bus dealers.
    QBayi = new Dataset(this);
    // ORG_TIP is a set of bits: 3 gives ORG_OM 1 and ORG_OB 2, while 2 gives 0 and 2. A dealer can
    // thus belong to both organisations.
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB"
                                 " FROM SERVISLR ORDER BY SER_ADI2"));
    QBayi->setReadOnly(true);
    QBayi->open();
    // Has to come before the loop that fills the dealer box, which takes over the rows found at
    // that moment.
    FilterLookupByOrg(*QBayi, QStringLiteral("2"));

    QFis = new Dataset(this);
    QFis->setObjectName(QStringLiteral("QFis"));
    // With :ALL = 1 the dealer condition has no effect; with 0 only the vouchers of :BAYI remain.
    // The left join keeps a voucher whose dealer is not in SERVISLR, with an empty name.
    QFis->setSql(QStringLiteral("SELECT F.BAYI_KOD, S.SER_ADI2, F.YIL, F.HRKNO, F.TIP, F.TARIH, F.HRKDURUM, F.CEVAPDURUM,"
                                " F.STATU_DATE, F.STATU_PER FROM BAYIFISTKONAY F LEFT JOIN SERVISLR S ON S.SER_KOD = F.BAYI_KOD"
                                " WHERE (:ALL = 1 OR F.BAYI_KOD = :BAYI) ORDER BY F.TARIH DESC, F.BAYI_KOD, F.HRKNO DESC"));
    QFis->setReadOnly(true);
    QFis->addField(QStringLiteral("BAYI_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Bayi Kod"));
    QFis->addField(QStringLiteral("SER_ADI2"), QMetaType::QString).setDisplayLabel(QStringLiteral("Bayi Adı")).setDisplayWidth(22);
    QFis->addField(QStringLiteral("YIL"), QMetaType::Int).setVisible(false);
    // The number is held as a double, so the format "0" keeps decimals and exponents out of the
    // display.
    QFis->addField(QStringLiteral("HRKNO"), QMetaType::Double).setDisplayLabel(QStringLiteral("Kayıt No")).setDisplayFormat(QStringLiteral("0"));
    QFis->addField(QStringLiteral("TIP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Fiş Tipi")).setValueList(QStringLiteral("cxFisTip"))
        .setDisplayWidth(16);
    QFis->addField(QStringLiteral("TARIH"), QMetaType::QDateTime).setDisplayLabel(QStringLiteral("Tarih")).setDisplayWidth(12);
    QFis->addField(QStringLiteral("HRKDURUM"), QMetaType::QString).setDisplayLabel(QStringLiteral("Fiş Statü"));
    QFis->addField(QStringLiteral("CEVAPDURUM"), QMetaType::QString).setDisplayLabel(QStringLiteral("Cevap Statü"))
        .setValueList(QStringLiteral("cxFisCevap"));
    QFis->addField(QStringLiteral("STATU_DATE"), QMetaType::QDateTime).setDisplayLabel(QStringLiteral("Statü Tarih"))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    QFis->addField(QStringLiteral("STATU_PER"), QMetaType::Int).setDisplayLabel(QStringLiteral("Statü Personel"));
    QFis->setParam(QStringLiteral("ALL"), 1);
    QFis->setParam(QStringLiteral("BAYI"), QString());

    // The lines of the current voucher.
    QFisD = new Dataset(this);
    QFisD->setObjectName(QStringLiteral("QFisD"));
    // Nothing here sets these three parameters by hand. They carry the names of the key fields of
    // QFis, and setMaster() below supplies them, so renaming a field on one side breaks the link.
    QFisD->setSql(QStringLiteral("SELECT BAYI_KOD, YIL, HRKNO, SIRANO, STOK_KOD_NO, STOK_ADI, MIKTAR FROM BAYIFISTK"
                                 " WHERE BAYI_KOD = :BAYI_KOD AND YIL = :YIL AND HRKNO = :HRKNO ORDER BY SIRANO"));
    QFisD->setReadOnly(true);
    // The key fields get the same types as in QFis: YIL an integer, HRKNO a double, BAYI_KOD a
    // string. They are hidden because they are equal on all lines of a voucher.
    for (const char *f : {"BAYI_KOD", "YIL", "HRKNO"})
        QFisD->addField(QString::fromLatin1(f), QString::fromLatin1(f) == QLatin1String("YIL") ? QMetaType::Int
                                                 : QString::fromLatin1(f) == QLatin1String("HRKNO") ? QMetaType::Double
                                                                                                   : QMetaType::QString)
            .setVisible(false);
    QFisD->addField(QStringLiteral("SIRANO"), QMetaType::Int).setDisplayLabel(QStringLiteral("Sıra No"));
    QFisD->addField(QStringLiteral("STOK_KOD_NO"), QMetaType::QString).setDisplayLabel(QStringLiteral("Stok Kodu")).setDisplayWidth(18);
    QFisD->addField(QStringLiteral("STOK_ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Stok Adı")).setDisplayWidth(36);
    QFisD->addField(QStringLiteral("MIKTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Miktar"));
    QFisD->setMaster(QFis);

    DSFis = new DatasetModel(QFis, this);
    DSFisD = new DatasetModel(QFisD, this);

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(260);
    cbBayi->addItem(QString(), QString());
    // The text joins name and code, so dealers of the same name can be told apart. Only the code
    // is stored as item data, and refreshList() filters by it: an entry "Name (12)" yields 12.
    for (int r = 0; r < QBayi->recordCount(); ++r)
        cbBayi->addItem(QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString() + QStringLiteral(" (")
                            + QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString() + QLatin1Char(')'),
                        QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString());
    top->addWidget(cbBayi);
    top->addStretch(1);
    lay->addLayout(top);
    gridFis = new GridView(this, QStringLiteral("gridFis"));
    gridFis->setModel(DSFis);
    gridFis->setFooterVisible(true);
    gridFis->setFooterSummary(QStringLiteral("HRKNO"), SummaryKind::Count);
    LinkGridCursor(gridFis, QFis);
    lay->addWidget(gridFis, 3);
    lay->addWidget(new QLabel(QStringLiteral("Teklif Ayrıntıları"), this));
    gridFisD = new GridView(this, QStringLiteral("gridFisD"));
    gridFisD->setModel(DSFisD);
    LinkGridCursor(gridFisD, QFisD);
    lay->addWidget(gridFisD, 2);
    btnOnayRed = new QToolButton(this);
    btnOnayRed->setObjectName(QStringLiteral("btnOnayRed"));
    btnOnayRed->setText(QStringLiteral("Onay/Red"));
    // Splits the button: the arrow opens the menu with the two answers, while a click on the main
    // part only reads the list again.
    btnOnayRed->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(btnOnayRed);
    Onayla1 = menu->addAction(QStringLiteral("Onayla"));
    Onayla1->setObjectName(QStringLiteral("Onayla1"));
    Ret1 = menu->addAction(QStringLiteral("Ret"));
    Ret1->setObjectName(QStringLiteral("Ret1"));
    btnOnayRed->setMenu(menu);
    buttonBar()->insertWidget(0, btnOnayRed);
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));

    // Connected only after the box is filled, because Qt selects the first item added to an empty
    // box and signals that change. An earlier connection would set m_dealerChosen before the user
    // chose anything.
    connect(cbBayi, &QComboBox::currentIndexChanged, this, [this] {
        m_dealerChosen = true;
        RunGuarded([this] { refreshList(); });
    });
    connect(gridFis, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { refreshList(); }); });
    connect(btnOnayRed, &QToolButton::clicked, this, [this] { RunGuarded([this] { refreshList(); }); });
    connect(Onayla1, &QAction::triggered, this, [this] { RunGuarded([this] { answer(QStringLiteral("O")); }); });
    connect(Ret1, &QAction::triggered, this, [this] { RunGuarded([this] { answer(QStringLiteral("R")); }); });
    // No dealer has been chosen yet, so this first read brings the vouchers of all dealers.
    refreshList();
}

// The grids go first, while the datasets and models they show still exist. Left to the base class,
// they would be deleted in the order of the child list. A deleted child leaves its parent, so
// nothing is deleted twice.
TFormBrStokDuzeltme::~TFormBrStokDuzeltme()
{
    delete gridFisD;
    delete gridFis;
}

void TFormBrStokDuzeltme::refreshList()
{
    const QString dealer = cbBayi->currentData().toString();
    // The key has to be taken before the dataset is closed, as the current row is lost then. All
    // three fields are needed, the same ones that tie the lines to their voucher.
    const QVariant key = QFis->hasCurrentRow()
                             ? QVariant(QVariantList{QFis->value(QStringLiteral("BAYI_KOD")), QFis->value(QStringLiteral("YIL")),
                                                     QFis->value(QStringLiteral("HRKNO"))})
                             : QVariant();
    QFis->close();
    QFis->setParam(QStringLiteral("ALL"), m_dealerChosen ? 0 : 1);
    QFis->setParam(QStringLiteral("BAYI"), dealer);
    QFis->open();
    // Opened once, after its master has been opened; from then on it follows the master's current
    // row.
    if (!QFisD->isActive()) QFisD->open();
    // The remembered voucher may be absent after a change of dealer; the result of the search is
    // not used, so that is no error.
    if (key.isValid()) QFis->locate(QStringLiteral("BAYI_KOD;YIL;HRKNO"), key);
}

// The question treats a status other than "O" as a rejection, but the value is written as passed.
// Without a current voucher, or without a Yes, nothing is written.
void TFormBrStokDuzeltme::answer(const QString &status)
{
    if (!QFis->hasCurrentRow()) return;
    const QString verb = status == QLatin1String("O") ? QStringLiteral("Onaylamak") : QStringLiteral("Reddetmek");
    const Answer a = Ui().ask(MsgKind::Confirmation,
                              QStringLiteral("Stok düzenleme fişini ") + verb + QStringLiteral(" istiyor musunuz?"),
                              BtnYesNoCancel);
    if (a != Answer::Yes) return;
    // An empty personnel code becomes NULL through NULLIF, because casting an empty text to
    // integer would fail; "17" is stored as 17.
    const QString per = CurrentUser.per_kod.trimmed();
    ExecSql(QStringLiteral("UPDATE BAYIFISTKONAY SET CEVAPDURUM=:STATU, STATU_DATE=clock_timestamp(),"
                           " STATU_PER=CAST(NULLIF(:PER, '') AS integer) WHERE BAYI_KOD=:BAYI AND YIL=:YIL AND HRKNO=:HRKNO"),
            {{"STATU", status},
             {"PER", per},
             {"BAYI", QFis->value(QStringLiteral("BAYI_KOD"))},
             {"YIL", QFis->value(QStringLiteral("YIL"))},
             {"HRKNO", QFis->value(QStringLiteral("HRKNO"))}});
    // The answered voucher stays current if it is still listed, since refreshList() looks it up
    // again by its key.
    refreshList();
}

int ShowStockCountSlips()
{
    // The dialog is also constructed inside the guard, because its constructor already runs
    // queries. The return value is -1 in each case and tells nothing about the answers given.
    RunGuarded([] {
        TFormBrStokDuzeltme f;
        Ui().execDialog(&f);
    });
    return -1;
}
