/*
 * Builds and runs the part card, a tabbed dialog whose editors are bound to one STOK row in
 * QStokKart. The constructor assembles the SQL from one column list, build() creates the editors,
 * and then either an existing row is opened or a new one appended. Field changes and leaving
 * certain editors trigger price, margin and barcode logic, which works on the dataset rather than
 * on the widgets. Saving draws a key for a new part, posts, and reloads the labour lines that
 * belong to the part code. An ERP price request can be polled in the background, after which the
 * row is read again.
 */
#include "parts/stock_card.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/erp_request.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The columns the card reads and writes (the picture columns have no control and stay).
const char *const kKartColumns[] = {
    "STOK_NO", "STOK_KOD_NO", "STOK_ADI_TR", "STOK_ADI_ING", "ACILIS_TRH", "BARKOD", "BARK_TIP", "GRUP_NO", "PAY",
    "ORJ", "KAYNAK", "BIRIMI", "KDV", "SIPARIS_SURESI", "KRITIK_SEV", "SIPARIS_SEV", "HEDEF_SEV", "ORG_KOD",
    "ESKI_PART_NO", "YENI_KOD", "YENI_KOD_SON", "MUADIL_KOD", "YERLI_KOD", "QTY", "MODEL_NO", "ESKI_PART_NO2",
    "YENI_KOD2", "MUADIL_KOD2", "YERLI_KOD2", "QTY2", "MODEL_NO2", "REPL_KOD", "FYT_TRH", "ALIS_FYT_TL",
    "ALIS_FYT_DOVIZ", "ALIS_FYT_USD", "SAT_FYT_TL", "SAT_FYT_DOVIZ", "FYT_KUR", "SAT_FYT_USD", "SAT_FYT_TL1",
    "SAT_FYT_DOVIZ1", "FYT_KUR1", "RABAT1", "SAT_FYT_TL_E", "SAT_FYT_TL2", "SAT_FYT_DOVIZ2", "FYT_KUR2", "RABAT",
    "MALIYET_FYT_TL", "MALIYET_FYT_USD", "MALIYET_FYT_DOVIZ", "KAR_ORAN", "D_BAS_SRK_MIK", "D_BAS_STK_TUT",
    "D_BAS_STK_DOLAR", "VERGILER", "MIKTAR", "DEPO_KODU", "AMBALAJ_NO", "RAF_YERI", "ISKONTO_GRP", "ETIKET",
    "CLAIM_TUR", "PNC_NO", "PNCSUBNO", "MUH_A", "MUH_S", "MUH_IADE_A", "MUH_IADE_S", "MUH_ISK_A", "MUH_ISK_S",
    "MUH_KDV_A", "MUH_KDV_S", "ACIKLAMA", "UPDATE_TRH",
};

// Selects the editor class that build() creates for a column. Group and Currency both become a
// DBLookupCombo and differ in the list dataset behind it.
enum class EdKind { Text, Date, List, Group, Currency, Memo };

// One row of the tables in build(): a STOK column with its caption and the kind of editor that
// shows it.
struct KartEditor {
    // Serves as the bound field, as the key in m_editors and, after "ed", as the object name, so
    // it has to be spelled as in kKartColumns.
    const char *column;
    const char *caption;
    EdKind kind;
    // Takes effect for text, date and list editors; the lookup and memo kinds ignore it in
    // build().
    bool readOnly;
    // Name of the value list, read for the List kind alone; the other rows pass an empty string.
    const char *list;
};

// Puts the choices of the card's list editors into the shared ValueLists registry, under the names
// that the rows in build() refer to. It has to run before build(), which hands those names to the
// combo boxes.
void registerStockCardLists()
{
    ValueLists &v = ValueLists::instance();
    // The registry outlives a single card, so a second card finds the lists in place. The first
    // name answers for the whole group, so a list added below is registered together with the
    // others or not at all.
    if (v.find(QStringLiteral("cxStokPay"))) return;
    v.put(QStringLiteral("cxStokPay"),
          ValueLists::pairs({{QStringLiteral("P"), QStringLiteral("YEDEK PARÇA")}, {QStringLiteral("A"), QStringLiteral("AKSESUAR")},
                             {QStringLiteral("Y"), QStringLiteral("YAĞ")}, {QStringLiteral("S"), QStringLiteral("SARF MALZEMESİ")},
                             {QStringLiteral("E"), QStringLiteral("TAVREL")}, {QStringLiteral("D"), QStringLiteral("DİĞER")}}));
    v.put(QStringLiteral("cxStokOrj"),
          ValueLists::pairs({{QStringLiteral("I"), QStringLiteral("İTHAL")}, {QStringLiteral("Y"), QStringLiteral("YERLİ")}}));
    v.put(QStringLiteral("cxStokKaynak"),
          ValueLists::pairs({{QString(), QString()}, {QStringLiteral("T"), QStringLiteral("NORVA")}, {QStringLiteral("D"), QStringLiteral("DİĞER")}}));
    QVector<std::pair<QVariant, QString>> units;
    v.put(QStringLiteral("cxStokBirim"),
          ValueLists::pairs({{QStringLiteral("ADET"), QStringLiteral("ADET")}, {QStringLiteral("KG"), QStringLiteral("KG")},
                             {QStringLiteral("TON"), QStringLiteral("TON")}, {QStringLiteral("GR"), QStringLiteral("GR")},
                             {QStringLiteral("DZ."), QStringLiteral("DZ.")}, {QStringLiteral("LT"), QStringLiteral("LT")}}));
}

// Tells whether a currency code means lira. Blanks and case are ignored, so " ytl " counts, and so
// does an empty code: a price without a currency is taken as lira.
bool liraCurrency(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    return c.isEmpty() || c == QLatin1String("TL") || c == QLatin1String("YTL");
}

}   // namespace

// Sets up the datasets first, then the editors, then the data. That order matters because build()
// binds the editors to the dataset pointers, and the rights applied at the end need the buttons
// that build() creates. stokNo is used only when newPart is false.
TFormStokSakla::TFormStokSakla(bool newPart, double stokNo, QWidget *parent) : EditorDialog(parent), m_new(newPart)
{
    setObjectName(QStringLiteral("FormStokSakla"));
    setWindowTitle(QStringLiteral("Stok Kayıt"));
    resize(1080, 680);
    registerStockCardLists();

    // Three parallel pieces of SQL come from the one column list: BARKOD, for instance, yields
    // "BARKOD", ":BARKOD" and "BARKOD = :BARKOD". A column added to the list thereby reaches the
    // select, the insert and the update together.
    QStringList cols, values, sets;
    for (const char *c : kKartColumns) {
        cols << QLatin1String(c);
        values << QLatin1Char(':') + QLatin1String(c);
        // The key is left out of the SET part, so an update can't renumber a part; the row is
        // found through :OLD_STOK_NO instead.
        if (qstrcmp(c, "STOK_NO") != 0) sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    }
    QStokKart = new Dataset(this);
    QStokKart->setObjectName(QStringLiteral("QStokKart"));
    QStokKart->setSql(QStringLiteral("SELECT %1 FROM STOK WHERE STOK_NO = :KART_NO").arg(cols.join(QStringLiteral(", "))));
    QStokKart->setInsertSql(QStringLiteral("INSERT INTO STOK (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    QStokKart->setModifySql(QStringLiteral("UPDATE STOK SET %1 WHERE STOK_NO = :OLD_STOK_NO").arg(sets.join(QStringLiteral(", "))));
    QStokKart->describeFields();
    // Defaults for a part just appended. STOK_NO is deliberately not among them: it stays null
    // until btnSaklaClick() draws a number, so an abandoned card uses none up.
    QStokKart->onNewRecord = [](Dataset &ds) {
        ds.setValue(QStringLiteral("DEPO_KODU"), QStringLiteral("100"));
        ds.setValue(QStringLiteral("KDV"), 17);
        ds.setValue(QStringLiteral("BIRIMI"), QStringLiteral("ADET"));
        ds.setValue(QStringLiteral("MIKTAR"), 0);
        ds.setValue(QStringLiteral("ACILIS_TRH"), QDateTime(AppClock().today(), QTime(0, 0)));
        ds.setValue(QStringLiteral("PAY"), QStringLiteral("P"));
        ds.setValue(QStringLiteral("ORJ"), QStringLiteral("O"));
    };
    // Each currency sale price in lira (or without currency) is its own lira price.
    connect(QStokKart, &Dataset::fieldValueChanged, this, [this](Field *f) {
        // copyLiraPrice() sets m_copying while it writes, so its own change to the lira field
        // doesn't start this handler again.
        if (m_copying || !f) return;
        const QString n = f->name();
        // Both the price and its currency are watched, because either can be entered last: a price
        // typed first must still be copied once the currency is changed to lira.
        if (n == QLatin1String("SAT_FYT_DOVIZ") || n == QLatin1String("FYT_KUR"))
            copyLiraPrice(QStringLiteral("SAT_FYT_DOVIZ"), QStringLiteral("FYT_KUR"), QStringLiteral("SAT_FYT_TL"));
        else if (n == QLatin1String("SAT_FYT_DOVIZ1") || n == QLatin1String("FYT_KUR1"))
            copyLiraPrice(QStringLiteral("SAT_FYT_DOVIZ1"), QStringLiteral("FYT_KUR1"), QStringLiteral("SAT_FYT_TL1"));
        else if (n == QLatin1String("SAT_FYT_DOVIZ2") || n == QLatin1String("FYT_KUR2"))
            copyLiraPrice(QStringLiteral("SAT_FYT_DOVIZ2"), QStringLiteral("FYT_KUR2"), QStringLiteral("SAT_FYT_TL2"));
    });

    QGrupList = new Dataset(this);
    QGrupList->setSql(QStringLiteral("SELECT GRUP_KODU, GRUP_ADI FROM GRUP ORDER BY GRUP_KODU"));
    QDovizList = new Dataset(this);
    QDovizList->setSql(QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_ADI FROM DOVIZ ORDER BY DOVIZ_KODU"));
    QStokFrt = new Dataset(this);
    QStokFrt->setSql(QStringLiteral("SELECT FRT_KOD, MODEL_KOD, FRT_ADI, FRT_MIKTAR, INS_DATE, UPD_DATE FROM STOKFRT"
                                    " WHERE PARCA_KOD = :PARCA_KOD ORDER BY MODEL_KOD, FRT_KOD"));
    // The labour lines are for display; the card writes to STOK alone.
    QStokFrt->setReadOnly(true);
    QStokFrt->describeFields();
    const std::pair<const char *, const char *> frtCaps[] = {{"FRT_KOD", "İşçililk Kod"}, {"MODEL_KOD", "Araç Model"},
                                                             {"FRT_ADI", "İşçilik Adı"},  {"FRT_MIKTAR", "Süre"},
                                                             {"INS_DATE", "Kayıt Tarih"}, {"UPD_DATE", "Değiş.Tarih"}};
    // The captions are narrow literals with Turkish letters and need fromUtf8, while the column
    // names are plain ASCII and can go through QLatin1String.
    for (const auto &[n, c] : frtCaps) QStokFrt->field(QLatin1String(n)).setDisplayLabel(QString::fromUtf8(c));
    DSStokFrt = new DatasetModel(QStokFrt, this);

    CheckTimer = new ErpRun(this);
    CheckTimer->setObjectName(QStringLiteral("CheckTimer"));
    // Needs QStokKart, both list datasets and DSStokFrt to exist already, since the editors and
    // the grid take their pointers here.
    build();

    QGrupList->open();
    QDovizList->open();
    if (m_new) {
        // A new card still opens the query before appending; -1 is used as a key that belongs to
        // no part, the same placeholder barcodeLeft() uses for a part without a number.
        QStokKart->setParam(QStringLiteral("KART_NO"), -1);
        QStokKart->open();
        QStokKart->append();
    } else {
        openRow(stokNo);
    }
    // The card edits only for users with the stock right "Y".
    QStokKart->setReadOnly(!writable());
    // Buttons that change the card follow the same right as the dataset, so a user without it
    // isn't offered an action that the read-only card would not take.
    for (QPushButton *b : {btnSakla, btnDovizKuru}) b->setEnabled(writable());
    // btnSaklaClick() disables the button after a successful save. The next change puts the
    // dataset back into an editing state, and this turns the button on again, but never for a user
    // without the write right.
    connect(QStokKart, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Edit || s == Dataset::Insert) btnSakla->setEnabled(writable());
    });
}

TFormStokSakla::~TFormStokSakla() = default;

// The single test for the stock right, shared by the dataset, the buttons and btnSaklaClick(), so
// that these can't disagree.
bool TFormStokSakla::writable() const
{
    return Rights::CanWrite(CurrentUser.stok);
}

// Loads a part and then its labour lines. The card has to be opened first, because the lines are
// looked up by the part code found in its row, not by the number passed in. Each query is closed
// before its parameter changes, so that opening it runs with the new value. btnSapFiyatClick()
// uses this again to refresh the card.
void TFormStokSakla::openRow(double stokNo)
{
    QStokKart->close();
    QStokKart->setParam(QStringLiteral("KART_NO"), qRound64(stokNo));
    QStokKart->open();
    QStokFrt->close();
    QStokFrt->setParam(QStringLiteral("PARCA_KOD"), QStokKart->value(QStringLiteral("STOK_KOD_NO")));
    QStokFrt->open();
}

// Creates the tabs, editors, buttons and close rule from tables of KartEditor rows. make() builds
// one bound editor, and group() lays a table of them out in a titled box. The wiring of single
// editors comes last, because it looks up editors that the tables must have created by then.
void TFormStokSakla::build()
{
    const auto make = [this](const KartEditor &e) -> QWidget * {
        const QString col = QLatin1String(e.column);
        QWidget *w = nullptr;
        switch (e.kind) {
        case EdKind::Text: {
            auto *ed = new DBEdit(this);
            ed->setDataBinding(QStokKart, col);
            w = ed;
            break;
        }
        case EdKind::Date: {
            auto *ed = new DBDateEdit(this);
            ed->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            ed->setDataBinding(QStokKart, col);
            w = ed;
            break;
        }
        case EdKind::List: {
            auto *ed = new DBComboBox(this);
            ed->setValueList(QLatin1String(e.list));
            ed->setDataBinding(QStokKart, col);
            w = ed;
            break;
        }
        case EdKind::Group:
        case EdKind::Currency: {
            auto *ed = new DBLookupCombo(this);
            // Groups are listed by code and name, currencies by code alone; in both cases the code
            // is what is matched with the STOK field.
            if (e.kind == EdKind::Group) ed->setListSource(QGrupList, QStringLiteral("GRUP_KODU"), QStringLiteral("GRUP_KODU;GRUP_ADI"));
            else ed->setListSource(QDovizList, QStringLiteral("DOVIZ_KODU"), QStringLiteral("DOVIZ_KODU"));
            ed->setDataBinding(QStokKart, col);
            w = ed;
            break;
        }
        case EdKind::Memo: {
            auto *ed = new DBMemo(this);
            ed->setDataBinding(QStokKart, col);
            w = ed;
            break;
        }
        }
        w->setObjectName(QStringLiteral("ed") + col);
        // The link is locked rather than the widget disabled. The casts cover three classes, so a
        // lookup or memo marked read-only would need a branch of its own here.
        if (e.readOnly) {
            if (auto *d = qobject_cast<DBEdit *>(w)) d->link().setReadOnly(true);
            else if (auto *d = qobject_cast<DBDateEdit *>(w)) d->link().setReadOnly(true);
            else if (auto *d = qobject_cast<DBComboBox *>(w)) d->link().setReadOnly(true);
        }
        // Stored by column name because later code asks for an editor by its column, for the
        // focus, the length limits and the event filter.
        m_editors.insert(col, w);
        return w;
    };
    // Each entry takes two grid columns, label and editor. With columns = 2 the entry i = 3 lands
    // in row 3 / 2 = 1 at grid column (3 % 2) * 2 = 2, its editor at 3; with one column it lands
    // in row 3 at 0 and 1.
    const auto group = [&](const QString &title, std::initializer_list<KartEditor> eds, int columns = 1) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        int i = 0;
        for (const KartEditor &e : eds) {
            const int r = i / columns, c = (i % columns) * 2;
            grid->addWidget(new QLabel(QString::fromUtf8(e.caption), box), r, c);
            grid->addWidget(make(e), r, c + 1);
            ++i;
        }
        return box;
    };

    using K = EdKind;
    auto *main = new QWidget(this);
    auto *mainLay = new QGridLayout(main);
    mainLay->addWidget(group(QStringLiteral("Stok Kartı"),
                             {{"STOK_NO", "Stok No", K::Text, true, ""},
                              {"STOK_KOD_NO", "Parça No", K::Text, false, ""},
                              {"STOK_ADI_TR", "Stok Adı Tr", K::Text, false, ""},
                              {"STOK_ADI_ING", "Stok Adı Ing", K::Text, false, ""},
                              {"ACILIS_TRH", "Açılış Tarihi", K::Date, false, ""},
                              {"BARKOD", "Barkod No", K::Text, false, ""},
                              {"BARK_TIP", "Barkod Tipi", K::Text, false, ""},
                              {"GRUP_NO", "Grup No", K::Group, false, ""},
                              {"PAY", "Ana Grubu", K::List, false, "cxStokPay"},
                              {"ORJ", "Orjinal-Yerli", K::List, false, "cxStokOrj"},
                              {"KAYNAK", "Menşei", K::List, false, "cxStokKaynak"},
                              {"BIRIMI", "Birimi", K::List, false, "cxStokBirim"},
                              {"KDV", "KDV", K::Text, false, ""},
                              {"SIPARIS_SURESI", "Tedarik Süresi (Ay)", K::Text, false, ""},
                              {"KRITIK_SEV", "Kritik Stok Mik.", K::Text, false, ""},
                              {"SIPARIS_SEV", "Asgari Sip. Mik.", K::Text, false, ""},
                              {"HEDEF_SEV", "Hedef Seviye", K::Text, false, ""},
                              {"ORG_KOD", "Organizasyon", K::List, true, "cxRepOrg"},
                              {"REPL_KOD", "Replacibility Code", K::Text, false, ""},
                              {"DEPO_KODU", "Depo Kodu", K::Text, false, ""},
                              {"AMBALAJ_NO", "Ambalaj No", K::Text, false, ""},
                              {"RAF_YERI", "Raf Yeri", K::Text, false, ""}},
                             2),
                       0, 0, 1, 2);
    mainLay->addWidget(group(QStringLiteral("OTOMOTİV"),
                             {{"ESKI_PART_NO", "Eski Parça No", K::Text, false, ""},
                              {"YENI_KOD", "Yeni Kod", K::Text, false, ""},
                              {"YENI_KOD_SON", "Son Yeni Kod", K::Text, false, ""},
                              {"MUADIL_KOD", "Muadil Kod", K::Text, false, ""},
                              {"YERLI_KOD", "Yerli Kod", K::Text, false, ""},
                              {"QTY", "Sipariş Katsayısı\n(Pakette Miktar)", K::Text, false, ""},
                              {"MODEL_NO", "Model", K::Text, true, ""}}),
                       1, 0);
    mainLay->addWidget(group(QStringLiteral("OTOBÜS"),
                             {{"ESKI_PART_NO2", "Eski Parça No", K::Text, false, ""},
                              {"YENI_KOD2", "Yeni Kod", K::Text, false, ""},
                              {"MUADIL_KOD2", "Muadil Kod", K::Text, false, ""},
                              {"YERLI_KOD2", "Yerli Kod", K::Text, false, ""},
                              {"QTY2", "Sipariş Katsayısı\n(Pakette Miktar)", K::Text, false, ""},
                              {"MODEL_NO2", "Model", K::Text, true, ""}}),
                       1, 1);

    auto *prices = new QWidget(this);
    auto *priceLay = new QGridLayout(prices);
    priceLay->addWidget(group(QStringLiteral("Alış / Maliyet"),
                              {{"FYT_TRH", "Alış Fiyatı Tarihi", K::Date, true, ""},
                               {"ALIS_FYT_TL", "Alış Fiyatı TL", K::Text, false, ""},
                               {"ALIS_FYT_DOVIZ", "Alış Fiyatı Döviz", K::Text, false, ""},
                               {"ALIS_FYT_USD", "Alış Fiyatı USD", K::Text, false, ""},
                               {"SAT_FYT_USD", "Satış Fiyatı USD", K::Text, false, ""},
                               {"MALIYET_FYT_TL", "Maliyet TL", K::Text, false, ""},
                               {"MALIYET_FYT_USD", "Maliyet USD", K::Text, false, ""},
                               {"MALIYET_FYT_DOVIZ", "Maliyet Döviz", K::Text, false, ""},
                               {"KAR_ORAN", "Kar Oranı %", K::Text, false, ""},
                               {"D_BAS_SRK_MIK", "Devir Miktar", K::Text, false, ""},
                               {"D_BAS_STK_TUT", "Devir Tutar TL", K::Text, false, ""},
                               {"D_BAS_STK_DOLAR", "Devir Tutar USD", K::Text, false, ""},
                               {"VERGILER", "Vergiler", K::Text, false, ""}},
                              2),
                        0, 0, 1, 2);
    panelOM = group(QStringLiteral("Satış Fiyatı(OM)"),
                    {{"SAT_FYT_DOVIZ1", "Satış Fiyatı(OM)", K::Text, false, ""},
                     {"FYT_KUR1", "Döviz", K::Currency, false, ""},
                     {"SAT_FYT_TL1", "Satış Fiyatı TL", K::Text, false, ""},
                     {"RABAT1", "Rabat(OM)", K::Text, false, ""},
                     {"SAT_FYT_TL_E", "Eski Fiyat TL (OM)", K::Text, false, ""}});
    panelOM->setObjectName(QStringLiteral("panelOM"));
    panelOB = group(QStringLiteral("Satış Fiyatı(OB)"),
                    {{"SAT_FYT_DOVIZ2", "Satış Fiyatı(OB)", K::Text, false, ""},
                     {"FYT_KUR2", "Döviz", K::Currency, false, ""},
                     {"SAT_FYT_TL2", "Satış Fiyatı TL", K::Text, false, ""},
                     {"RABAT", "Rabat(OB)", K::Text, false, ""}});
    panelOB->setObjectName(QStringLiteral("panelOB"));
    priceLay->addWidget(panelOM, 1, 0);
    priceLay->addWidget(panelOB, 1, 1);
    // The user's organisation type decides which sale price boxes are seen: 0 shows neither, 1
    // shows OM, 2 shows OB, and any other value shows both. The hidden boxes are still built, so
    // their editors exist and stay bound.
    const int org = CurrentUser.org_tip;
    panelOB->setVisible(!(org == 0 || org == 1));
    panelOM->setVisible(!(org == 0 || org == 2));

    auto *accounts = group(QStringLiteral("Muhasebe"),
                           {{"MUH_A", "Alış", K::Text, false, ""},
                            {"MUH_S", "Satış", K::Text, false, ""},
                            {"MUH_IADE_A", "Alış İade", K::Text, false, ""},
                            {"MUH_IADE_S", "Satış İade", K::Text, false, ""},
                            {"MUH_ISK_A", "Alış İskonto", K::Text, false, ""},
                            {"MUH_ISK_S", "Satış İskonto", K::Text, false, ""},
                            {"MUH_KDV_A", "Alış KDV", K::Text, false, ""},
                            {"MUH_KDV_S", "Satış KDV", K::Text, false, ""},
                            {"ISKONTO_GRP", "İskonto Grubu", K::Text, false, ""},
                            {"ETIKET", "Etiket", K::Text, false, ""},
                            {"CLAIM_TUR", "Claim Türü", K::Text, false, ""},
                            {"PNC_NO", "PNC No", K::Text, false, ""},
                            {"PNCSUBNO", "PNC Alt No", K::Text, false, ""}},
                           2);

    auto *notes = new QWidget(this);
    auto *notesLay = new QVBoxLayout(notes);
    // The memo goes in without group(), so its caption isn't drawn; the tab title names it.
    notesLay->addWidget(make({"ACIKLAMA", "Notlar", K::Memo, false, ""}));

    gridIscilik = new GridView(this, QStringLiteral("gridIscilik"));
    gridIscilik->setModel(DSStokFrt);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(main, QStringLiteral("Stok Kartı"));
    pages->addTab(prices, QStringLiteral("Fiyatlar"));
    pages->addTab(accounts, QStringLiteral("Muhasebe"));
    pages->addTab(gridIscilik, QStringLiteral("İşçilikler"));
    pages->addTab(notes, QStringLiteral("Notlar"));

    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { btnVazgecClick(); });
    btnDovizKuru = addLeftButton("btnDovizKuru", QStringLiteral("Döviz Kuru Seç"), [this] { btnDovizKuruClick(); });
    btnSapFiyat = addLeftButton("btnSapFiyat", QStringLiteral("Sap den Fiyat Güncelle"), [this] { btnSapFiyatClick(); });
    // Closing never asks and never refuses: pending changes are dropped and result is emptied, so
    // the caller gets no part code unless btnVazgecClick() fills it in afterwards.
    setCloseRule([this] {
        DropUnsavedChanges({QStokKart});
        result.clear();
        return true;
    });

    auto *title = new QLabel(QStringLiteral("Stok Kartı"), this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    contentLayout()->addWidget(title);
    contentLayout()->addWidget(pages, 1);

    // The static casts here and below hold only while these columns are of kind Text in the tables
    // above. Giving one another kind would make its cast invalid without any compile error.
    auto *code = static_cast<DBEdit *>(editor(QStringLiteral("STOK_KOD_NO")));
    code->setMaxLength(18);
    connect(code, &QLineEdit::editingFinished, this, [this, code] { RunGuarded([this, code] { partCodeLeft(code->text()); }); });
    auto *barcode = static_cast<DBEdit *>(editor(QStringLiteral("BARKOD")));
    barcode->setMaxLength(36);
    connect(barcode, &QLineEdit::editingFinished, this,
            [this, barcode] { RunGuarded([this, barcode] { barcodeLeft(barcode->text()); }); });
    // Enter in the purchase price starts a calculation, which eventFilter() catches before the
    // edit itself sees the key.
    editor(QStringLiteral("ALIS_FYT_DOVIZ"))->installEventFilter(this);
    // The Turkish name takes 45 characters (the column holds longer names the ERP sends).
    QStokKart->field(QStringLiteral("STOK_ADI_TR")).setMaxLength(45);
    static_cast<DBEdit *>(editor(QStringLiteral("STOK_ADI_TR")))->setMaxLength(45);
    // The card opens with the part code to type into, not the read-only number before it.
    code->setFocus();
}

// Turns Return or the keypad's Enter in the purchase price into a price calculation. Returning
// true keeps the key from the edit and from the dialog, where Enter could press a default button.
// The edit therefore doesn't handle it either, which is why purchasePriceEntered() takes over the
// typed text itself.
bool TFormStokSakla::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor(QStringLiteral("ALIS_FYT_DOVIZ")) && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            RunGuarded([this] { purchasePriceEntered(); });
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// Copies a currency price unchanged into its lira field when the currency is lira or empty: 250
// with "TL" gives 250 in liraField. With any other currency the lira price is left as it was.
// Outside an edit nothing is written, so loading a row can't alter it.
void TFormStokSakla::copyLiraPrice(const QString &priceField, const QString &currencyField, const QString &liraField)
{
    if (!QStokKart->isEditing()) return;
    if (!liraCurrency(QStokKart->value(currencyField).toString())) return;
    m_copying = true;
    // The flag must be cleared on the error path too; if it stayed set, the change handler would
    // ignore every later price change on this card.
    try {
        QStokKart->setValue(liraField, QStokKart->value(priceField));
    } catch (...) {
        m_copying = false;
        throw;
    }
    m_copying = false;
}

// Proposes the profit margin from the part code: "T100" gives 60, "A100" gives 100. The test is
// case-sensitive, so "t100" gives 100. It applies to a new part with a code typed in; the margin
// of a stored part is left alone. Leaving the field again sets the margin anew.
void TFormStokSakla::partCodeLeft(const QString &code)
{
    Q_EMIT QStokKart->aboutToPost();   // the editors write what is typed
    if (QStokKart->state() != Dataset::Insert || code.isEmpty()) return;
    QStokKart->setValue(QStringLiteral("KAR_ORAN"), code.startsWith(u'T') ? 60 : 100);
}

// Derives cost and sale price of a new part from the purchase price and KAR_ORAN. For a price of
// 100, a code starting with T and margin 60 give cost 100 and sale price 160; another code with
// margin 100 gives cost 133 and sale price 200. An existing part is not recalculated.
void TFormStokSakla::purchasePriceEntered()
{
    auto *ed = static_cast<DBEdit *>(editor(QStringLiteral("ALIS_FYT_DOVIZ")));
    if (QStokKart->state() != Dataset::Insert) return;
    Q_EMIT QStokKart->aboutToPost();
    // The typed value first becomes the field's value.
    QStokKart->setValue(QStringLiteral("ALIS_FYT_DOVIZ"), ed->text().isEmpty() ? QVariant() : QVariant(ed->text()));
    const double purchase = QStokKart->value(QStringLiteral("ALIS_FYT_DOVIZ")).toDouble();
    const bool own = QStokKart->value(QStringLiteral("STOK_KOD_NO")).toString().startsWith(u'T');
    const double margin = QStokKart->value(QStringLiteral("KAR_ORAN")).toDouble();
    QStokKart->setValue(QStringLiteral("MALIYET_FYT_DOVIZ"), own ? purchase : purchase * 1.33);
    // This write also reaches the field change handler, so with a lira or empty currency
    // SAT_FYT_TL receives the same price.
    QStokKart->setValue(QStringLiteral("SAT_FYT_DOVIZ"), (margin / 100 + 1) * purchase);
}

// Warns when another part already carries the barcode, compared without regard to case or
// surrounding blanks. It is a notice only: the typed value stays and saving isn't blocked. An
// empty barcode is not looked up.
void TFormStokSakla::barcodeLeft(const QString &barcode)
{
    if (barcode.trimmed().isEmpty()) return;
    Q_EMIT QStokKart->aboutToPost();
    // Every other part is checked, not only the first one found.
    const QVariant self = QStokKart->value(QStringLiteral("STOK_NO"));
    const bool taken = SelectValue(QStringLiteral("SELECT 1 FROM STOK WHERE lower(BARKOD) = lower(:BARKOD)"
                                                  " AND STOK_NO <> COALESCE(:NO, -1) LIMIT 1"),
                                   {{"BARKOD", barcode.trimmed()}, {"NO", self.isNull() ? QVariant(-1) : self}}, 0)
                           .toInt()
                       == 1;
    if (taken) ShowWarning(QStringLiteral("Bu borkodlu kayıt var"));
}

// Saves the card in a fixed order: typed text into the fields, name check, key for a new part,
// post, then the labour lines. The flush comes first because the name check reads the field and
// would otherwise miss a name still being typed.
void TFormStokSakla::btnSaklaClick()
{
    if (!writable()) return;
    Q_EMIT QStokKart->aboutToPost();
    if (QStokKart->value(QStringLiteral("STOK_ADI_TR")).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Stok Adı Bilgisini Vermeden Kayıt Saklanamaz."));
        return;
    }
    if (!QStokKart->isEditing()) return;
    // A number is drawn only while the field is null, so a record that already holds one keeps it
    // when saving is tried again.
    if (QStokKart->state() == Dataset::Insert && QStokKart->value(QStringLiteral("STOK_NO")).isNull()) {
        // The key comes from the server's counter, drawn under its row lock.
        for (;;) {
            // Each database error puts the question to the user: OK draws again, with no limit on
            // the attempts, and any other answer leaves the method with the record unsaved and
            // still open for editing.
            try {
                QStokKart->setValue(QStringLiteral("STOK_NO"),
                                    SelectValue(QStringLiteral("SELECT YENINO FROM SP_NEW_STOKNO()"), {}, QVariant()));
                break;
            } catch (const DbError &) {
                if (Ui().ask(MsgKind::Error, QStringLiteral("Diğer Kullanıcı Dosyaya Yazıyor.2-3 saniye sonra OK tuşuna basın."),
                             BtnOkCancel) != Answer::Ok)
                    return;
            }
        }
    }
    QStokKart->post();
    // The part code may be new or changed by this save, so the labour lines are fetched again for
    // the code now in the row.
    QStokFrt->close();
    QStokFrt->setParam(QStringLiteral("PARCA_KOD"), QStokKart->value(QStringLiteral("STOK_KOD_NO")));
    QStokFrt->open();
    // Reached only if the post didn't throw, so after a failure the button remains available for
    // another try.
    btnSakla->setEnabled(false);
}

// Leaves the card and hands the part code to the caller. An open edit is cancelled before the code
// is read, so a code that was typed but not saved isn't returned; without a current row the result
// is empty. After a save it returns the stored code.
void TFormStokSakla::btnVazgecClick()
{
    if (QStokKart->isEditing()) QStokKart->cancel();
    const QString code = QStokKart->hasCurrentRow() ? QStokKart->value(QStringLiteral("STOK_KOD_NO")).toString() : QString();
    // The close rule from build() empties result, so the code is assigned after closeForm() has
    // succeeded and not before.
    if (closeForm(QDialog::Accepted)) result = code;
}

// Escape takes the same path as the Vazgeç button, so the caller still receives the part code;
// QDialog's own handling would simply reject the dialog.
void TFormStokSakla::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        RunGuarded([this] { btnVazgecClick(); });
        return;
    }
    EditorDialog::keyPressEvent(e);
}

// Recalculates the lira amounts from the dollar ones with a chosen rate. With rate 30, a cost of
// 10, a carried-over amount of 5 and margin 60, the lira cost is 300, the carried-over amount 150
// and the sale price 300 * 60 / 100 + 300 = 480. Empty amounts count as 0.
void TFormStokSakla::btnDovizKuruClick()
{
    const QString currency = QStokKart->value(QStringLiteral("FYT_KUR")).toString();
    if (currency.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Lütfen önce döviz tipini seçin."));
        return;
    }
    const std::optional<double> rate = PickExchangeRate(this, currency);
    if (!rate) return;
    const double r = *rate;
    // Editing starts only once a rate has been chosen, so backing out of the choice leaves the
    // card untouched.
    QStokKart->edit();
    const double cost = QStokKart->value(QStringLiteral("MALIYET_FYT_USD")).toDouble() * r;
    QStokKart->setValue(QStringLiteral("MALIYET_FYT_TL"), cost);
    QStokKart->setValue(QStringLiteral("D_BAS_STK_TUT"), QStokKart->value(QStringLiteral("D_BAS_STK_DOLAR")).toDouble() * r);
    QStokKart->setValue(QStringLiteral("SAT_FYT_TL"), cost * QStokKart->value(QStringLiteral("KAR_ORAN")).toDouble() / 100 + cost);
}

// Requests a fresh price for the part from the ERP and reloads the card when it arrives. Parts
// with ORG_KOD 2 or 3 qualify; an empty code reads as 0 and is turned down with the message.
void TFormStokSakla::btnSapFiyatClick()
{
    const int org = QStokKart->value(QStringLiteral("ORG_KOD")).toInt();
    if (org != 2 && org != 3) {
        ShowInfo(QStringLiteral("Yalnız Otobüs grubu parça sorgulanabilir!"));
        return;
    }
    const QString code = QStokKart->value(QStringLiteral("STOK_KOD_NO")).toString();
    const double stokNo = QStokKart->value(QStringLiteral("STOK_NO")).toDouble();
    // A run still waiting from an earlier click is ended first, so one card doesn't follow two
    // requests at once.
    CheckTimer->cancel();
    // The number is captured by value, so the reload goes to the part that was asked about. An
    // error ends the run without either message; otherwise a fresh answer reloads the row, and the
    // lack of one is reported as a timeout.
    CheckTimer->start(ErpRun::Form::Poll, PartUpdateSteps(code), [this, stokNo](const ErpRun::Outcome &o) {
        if (o.error) return;
        if (o.fresh) {
            // The ERP's answer replaces what is on the card; unsaved changes are dropped.
            RunGuarded([this, stokNo] {
                // The pending edit has to be ended before openRow() closes and reopens the
                // dataset.
                if (QStokKart->isEditing()) QStokKart->cancel();
                openRow(stokNo);
            });
            ShowInfo(QStringLiteral("Fiyat güncellendi."));
        } else {
            ShowInfo(QStringLiteral("Fiyat güncelleme işlemi zaman aşımına uğradı!"));
        }
    });
}

// Supplies the two steps of a price update for ErpRun: one places the request and returns its
// time, the other tests whether the part has been updated since. Both hold their own copy of the
// code, because they run after this function has returned.
ErpRun::Steps PartUpdateSteps(const QString &code)
{
    ErpRun::Steps steps;
    steps.request = [code] {
        return SelectValue(QStringLiteral("SELECT REQ_DATE FROM SP_STOKMIK_REQ(:KOD, 'ZZ', 'P', 'OB')"), {{"KOD", code}},
                           QVariant())
            .toDateTime();
    };
    // An update older than the request is not the answer.
    steps.check = [code](const QDateTime &requestTime) {
        // The time comes from the request step. For a request at 10:00:05, an UPDATE_TRH of
        // 10:00:03 is still the old price, while 10:00:05 or later counts as the answer.
        return SelectValue(QStringLiteral("SELECT 1 FROM STOK WHERE STOK_KOD_NO = :KOD AND UPDATE_TRH >= :REQ LIMIT 1"),
                           {{"KOD", code}, {"REQ", requestTime}}, 0)
                   .toInt()
               == 1;
    };
    return steps;
}

// Runs the card as a dialog on the stack and returns its result, which has to be read before the
// dialog goes out of scope. The text is the part code when the card was left by Vazgeç or Escape
// with a row present, and empty when the close rule had the last word.
QString EditStockCard(bool newPart, double stokNo)
{
    TFormStokSakla f(newPart, stokNo);
    Ui().execDialog(&f);
    return f.result;
}
