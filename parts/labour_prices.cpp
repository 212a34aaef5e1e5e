/*
 * Edits labour prices in two grids, lists the part-labour table and lets the user pick a fault
 * code for a part. The pricing window's constructor describes the datasets and their write
 * statements; its first showing opens them and binds the grids. One write right, read in the
 * constructor, governs its datasets, models, grids and update button alike. Row edits are posted
 * before the window closes or the bulk update runs, because that update works inside the database
 * and the catalogue is reread after it. The other two forms only read.
 */
#include "parts/labour_prices.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/db/query_helpers.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"
#include "parts/grid_editing.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The captions are narrow strings with Turkish letters, so the lookup has to decode them with
// fromUtf8; read as Latin-1, "Dış İşçilik" would come out garbled.
const std::pair<const char *, const char *> kGroups[] = {{"B", "Boya"},    {"D", "Dış İşçilik"}, {"G", "Garanti"},
                                                         {"H", "Masraf"},  {"I", "Diğer"},       {"K", "Kaporta"},
                                                         {"M", "Mekanik"}, {"Y", "Yol Yardımı"}};

// Two lists, because showing and choosing differ: cxFrtGrup turns a stored letter into its caption
// in both grids, while cxFrtGrupSec limits the drop-down of GRUP_KOD to four letters. A stored G
// thus still reads "Garanti" although the drop-down does not offer it. Both live in the shared
// ValueLists store under fixed names.
void registerGroupLists()
{
    // The display list covers every letter, so a letter without a name shows itself.
    QVector<ValueListItem> shown;
    // Makes 26 items: B gets the caption "Boya", while A, which has no entry in kGroups, gets the
    // caption "A".
    for (char c = 'A'; c <= 'Z'; ++c) {
        ValueListItem it;
        it.value = QString(QLatin1Char(c));
        it.caption = LabourGroupCaption(it.value.toString());
        shown.push_back(it);
    }
    ValueLists::instance().put(QStringLiteral("cxFrtGrup"), shown);
    // What the price grid offers; "Diğer" stores the letter it is shown for.
    ValueLists::instance().put(QStringLiteral("cxFrtGrupSec"),
                               ValueLists::pairs({{QStringLiteral("K"), QStringLiteral("Kaporta")},
                                                  {QStringLiteral("B"), QStringLiteral("Boya")},
                                                  {QStringLiteral("M"), QStringLiteral("Mekanik")},
                                                  {QStringLiteral("I"), QStringLiteral("Diğer")}}));
}

}   // namespace

// The comparison is exact and case-sensitive: "K" gives "Kaporta", while "k", "KB" or an empty
// string come back unchanged.
QString LabourGroupCaption(const QString &letter)
{
    for (const auto &[l, name] : kGroups)
        if (letter == QLatin1String(l)) return QString::fromUtf8(name);
    return letter;
}

// ---------------------------------------------------------------- pricing

TFormFytListFRT::TFormFytListFRT(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    // Asking the rule has a side effect: it posts the rows being edited, and it refuses the close
    // when a post fails.
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormFytListFRT"));
    setWindowTitle(QStringLiteral("FRT Fiyatlandırma"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);
    registerGroupLists();
    // Set before the datasets, models and button below, which copy it. A right that changes while
    // the window is open therefore has no effect until the window is built again.
    m_canWrite = Rights::CanWrite(CurrentUser.frt_fiyat);

    // SIRA keeps the two organisation rows behind the models; sorted by code alone, '1' and '2'
    // would land among the model codes. Rows with a null or empty ISCILIK_KOD are left out, since
    // their code could not serve as a key in FRTFYT.
    QModel = new Dataset(this);
    QModel->setObjectName(QStringLiteral("QModel"));
    // The labour models in order, then the two organisations.
    QModel->setSql(QStringLiteral("SELECT ISCILIK_KOD, MODEL_AD FROM (SELECT DISTINCT ISCILIK_KOD, MODEL_AD, 0 AS SIRA"
                                  " FROM MODELKOD WHERE COALESCE(ISCILIK_KOD, '') <> ''"
                                  " UNION ALL SELECT '1', 'OM-Org', 1 UNION ALL SELECT '2', 'OB-Org', 2) m"
                                  " ORDER BY SIRA, ISCILIK_KOD, MODEL_AD"));
    QModel->setReadOnly(true);

    QFrtFyt = new Dataset(this);
    QFrtFyt->setObjectName(QStringLiteral("QFrtFyt"));
    QFrtFyt->setSql(QStringLiteral("SELECT ISC_MOD_KOD, GRUP_KOD, GRUP_AD, BR_FIYAT_TL, BR_FYT_USD FROM FRTFYT"
                                   " ORDER BY ISC_MOD_KOD, GRUP_KOD"));
    // This column and GRUP_KOD together identify a price row, which is why both are required and
    // both appear in the WHERE clauses below.
    QFrtFyt->addField(QStringLiteral("ISC_MOD_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("İşç.Model Kod"))
        .setRequired(true).setMaxLength(15).setValueList(QStringLiteral("cxFrtModel")).setDisplayWidth(18);
    QFrtFyt->addField(QStringLiteral("GRUP_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Grup Kod"))
        .setRequired(true).setMaxLength(1).setValueList(QStringLiteral("cxFrtGrup")).setDisplayWidth(12);
    QFrtFyt->addField(QStringLiteral("GRUP_AD"), QMetaType::QString).setDisplayLabel(QStringLiteral("İşçilk Grubu"))
        .setMaxLength(15).setDisplayWidth(16);
    // The format shows at least two decimals and at most four, so a price of 12.5 reads with 50 at
    // the end and 12.3456 keeps all its digits.
    QFrtFyt->addField(QStringLiteral("BR_FIYAT_TL"), QMetaType::Double).setDisplayLabel(QStringLiteral("Birim Fiyat"))
        .setDisplayFormat(QStringLiteral(",0.00##")).setDisplayWidth(12);
    // Hidden in the grid but still a field, because the insert and update statements below both
    // name :BR_FYT_USD.
    QFrtFyt->addField(QStringLiteral("BR_FYT_USD"), QMetaType::Double).setVisible(false);
    QFrtFyt->setInsertSql(QStringLiteral("INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, GRUP_AD, BR_FIYAT_TL, BR_FYT_USD)"
                                         " VALUES (:ISC_MOD_KOD, :GRUP_KOD, :GRUP_AD, :BR_FIYAT_TL, :BR_FYT_USD)"));
    // The row is found by its OLD_ values because both key columns can be edited. Changing
    // GRUP_KOD from K to B has to update the row still stored under K; with the new value in the
    // WHERE clause nothing would match.
    QFrtFyt->setModifySql(QStringLiteral("UPDATE FRTFYT SET ISC_MOD_KOD = :ISC_MOD_KOD, GRUP_KOD = :GRUP_KOD,"
                                         " GRUP_AD = :GRUP_AD, BR_FIYAT_TL = :BR_FIYAT_TL, BR_FYT_USD = :BR_FYT_USD"
                                         " WHERE ISC_MOD_KOD = :OLD_ISC_MOD_KOD AND GRUP_KOD = :OLD_GRUP_KOD"));
    QFrtFyt->setDeleteSql(QStringLiteral("DELETE FROM FRTFYT WHERE ISC_MOD_KOD = :OLD_ISC_MOD_KOD AND GRUP_KOD = :OLD_GRUP_KOD"));
    QFrtFyt->setReadOnly(!m_canWrite);

    // Of the visible catalogue columns only FRT_ZAMAN and BIRIM_FIYAT_TL can be edited, the same
    // two that the modify statement sets. A column made editable here must be added to that
    // statement too, or its change would not be stored. There is no insert or delete statement.
    QFrt = new Dataset(this);
    QFrt->setObjectName(QStringLiteral("QFrt"));
    QFrt->setSql(QStringLiteral("SELECT FRT_KODU, MODEL_KODU, FRT_ADI, KBMY, FRT_ZAMAN, BIRIM_FIYAT_TL, FRT_ING_ADI,"
                                " FRT_GRP_KODU, BIRIM_FIYAT_DVZ, DOVIZ_KODU FROM FRT ORDER BY MODEL_KODU, FRT_KODU"));
    QFrt->addField(QStringLiteral("FRT_KODU"), QMetaType::QString).setDisplayLabel(QStringLiteral("İşçilik Kod")).setReadOnly(true).setDisplayWidth(14);
    QFrt->addField(QStringLiteral("MODEL_KODU"), QMetaType::QString).setDisplayLabel(QStringLiteral("Model Kod")).setReadOnly(true).setDisplayWidth(12);
    QFrt->addField(QStringLiteral("FRT_ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("İşçilik Adı")).setReadOnly(true).setDisplayWidth(32);
    QFrt->addField(QStringLiteral("KBMY"), QMetaType::QString).setDisplayLabel(QStringLiteral("Grup")).setReadOnly(true)
        .setValueList(QStringLiteral("cxFrtGrup")).setDisplayWidth(10);
    QFrt->addField(QStringLiteral("FRT_ZAMAN"), QMetaType::Double).setDisplayLabel(QStringLiteral("Süre"))
        .setDisplayFormat(QStringLiteral("#,##0.00")).setDisplayWidth(7);
    QFrt->addField(QStringLiteral("BIRIM_FIYAT_TL"), QMetaType::Double).setDisplayLabel(QStringLiteral("Birim Fiyat"))
        .setDisplayFormat(QStringLiteral("#,##0.00")).setDisplayWidth(11);
    QFrt->addField(QStringLiteral("FRT_ING_ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("İşç.İngilizce")).setReadOnly(true).setDisplayWidth(28);
    QFrt->addField(QStringLiteral("FRT_GRP_KODU"), QMetaType::QString).setVisible(false).setReadOnly(true);
    QFrt->addField(QStringLiteral("BIRIM_FIYAT_DVZ"), QMetaType::Double).setDisplayLabel(QStringLiteral("Br.Fyt USD")).setVisible(false);
    QFrt->addField(QStringLiteral("DOVIZ_KODU"), QMetaType::QString).setVisible(false).setReadOnly(true);
    // Code and model together address the row; with FRT_KODU alone, an edit would also reach rows
    // of other models that carry the same code.
    QFrt->setModifySql(QStringLiteral("UPDATE FRT SET FRT_ZAMAN = :FRT_ZAMAN, BIRIM_FIYAT_TL = :BIRIM_FIYAT_TL"
                                      " WHERE FRT_KODU = :OLD_FRT_KODU AND MODEL_KODU = :OLD_MODEL_KODU"));
    QFrt->setReadOnly(!m_canWrite);

    DSFrtFyt = new RowEditModel(QFrtFyt, this);
    DSFrtFyt->setEditable(m_canWrite);
    DSFrt = new RowEditModel(QFrt, this);
    DSFrt->setEditable(m_canWrite);

    auto *lay = new QVBoxLayout(this);
    auto *caption1 = new QLabel(QStringLiteral("İşçilik Grupları "), this);
    lay->addWidget(caption1);
    gridFrtFyt = new GridView(this, QStringLiteral("gridFrtFyt"));
    lay->addWidget(gridFrtFyt, 2);
    lblNot = new QLabel(QStringLiteral("Not: Garanti ve Yol Yardım için Organizasyon (OB,OM), diğerleri için Model İşçilik Kodu seçiniz"), this);
    lblNot->setObjectName(QStringLiteral("lblNot"));
    lay->addWidget(lblNot);
    gridFrt = new GridView(this, QStringLiteral("gridFrt"));
    lay->addWidget(gridFrt, 3);
    auto *bottom = new QHBoxLayout;
    btnGuncelle = new QPushButton(QStringLiteral("Tüm Fiyatları Güncelle"), this);
    btnGuncelle->setObjectName(QStringLiteral("btnGuncelle"));
    btnGuncelle->setEnabled(m_canWrite);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    bottom->addWidget(btnGuncelle);
    bottom->addStretch(1);
    bottom->addWidget(btnKapat);
    lay->addLayout(bottom);
    // btnGuncelleClick rethrows database errors, and an exception must not escape from a Qt slot,
    // hence the RunGuarded around it.
    connect(btnGuncelle, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnGuncelleClick(); }); });
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);
}

TFormFytListFRT::~TFormFytListFRT() = default;

// The order matters: QModel supplies the cxFrtModel list, which is in the store before QFrtFyt
// opens, so the codes in ISC_MOD_KOD can be shown with their captions from the start.
void TFormFytListFRT::openTables()
{
    QModel->open();
    QVector<ValueListItem> models;
    // DISTINCT works on the pair of code and name, so a code with two names gives two items with
    // the same value and different captions. The organisation row '1' becomes "1 - OM-Org".
    for (int r = 0; r < QModel->recordCount(); ++r) {
        ValueListItem it;
        it.value = QModel->rowValue(r, 0).toString();
        it.caption = QModel->rowValue(r, 0).toString() + QStringLiteral(" - ") + QModel->rowValue(r, 1).toString();
        models.push_back(it);
    }
    ValueLists::instance().put(QStringLiteral("cxFrtModel"), models);
    QFrtFyt->open();
    QFrt->open();
}

// Qt sends a show event again whenever the window is hidden and shown, so the flag limits the
// loading to the first one. It is set before the work starts: if opening fails, a later show does
// not try again.
void TFormFytListFRT::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_opened) return;
    m_opened = true;
    RunGuarded([this] {
        openTables();
        // The grids are bound after openTables, when the datasets are open and the lists named in
        // the drop-downs below exist.
        gridFrtFyt->setModel(DSFrtFyt);
        gridFrtFyt->setEditable(m_canWrite);
        LinkGridCursor(gridFrtFyt, QFrtFyt);
        GridCells::of(gridFrtFyt).setValueListDropDown(QStringLiteral("ISC_MOD_KOD"), QStringLiteral("cxFrtModel"));
        // Uses the short list for choosing, although the field itself displays through the full
        // cxFrtGrup list.
        GridCells::of(gridFrtFyt).setValueListDropDown(QStringLiteral("GRUP_KOD"), QStringLiteral("cxFrtGrupSec"));
        gridFrt->setModel(DSFrt);
        gridFrt->setEditable(m_canWrite);
        LinkGridCursor(gridFrt, QFrt);
    });
}

// Posts the group prices first, then the catalogue, and stops at the first database error with its
// message shown. False tells the caller to stay: the window remains open, or the bulk update does
// not start. If the second post fails, the first is not taken back.
bool TFormFytListFRT::postPending()
{
    for (Dataset *ds : {QFrtFyt, QFrt}) {
        if (!ds->isEditing()) continue;
        try {
            ds->post();
        } catch (const DbError &e) {
            ShowFailure(e.message());
            return false;
        }
    }
    return true;
}

bool TFormFytListFRT::canLeave() { return postPending(); }

// Tests the right again although the button is disabled without it, because the method is public
// and can be called directly.
void TFormFytListFRT::btnGuncelleClick()
{
    if (!m_canWrite) return;
    // No and Cancel have the same effect: nothing is posted and nothing is updated.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Fiyatları güncellemek istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // A price still being typed is stored first, so that the database function works on posted
    // rows; if that fails, the update is dropped.
    if (!postPending()) return;
    // The function changes rows behind the dataset's back, so the catalogue is closed here and
    // reread on both paths below.
    QFrt->close();
    try {
        PgConnection &db = MainConnection();
        // When the call throws, t is destroyed without a commit before the catch block runs, so
        // the reopening there takes place after the transaction has ended.
        Transaction t(db);
        db.exec(QStringLiteral("SELECT SP_FRT_FIYAT_GUNCELLE()"));
        t.commit();
    } catch (const DbError &) {
        // Reopens the catalogue after a failure as well, otherwise the grid would stay without
        // rows; the error then goes on to the RunGuarded around the click.
        QFrt->open();
        throw;
    }
    QFrt->open();
    ShowInfo(QStringLiteral("Güncelleme Tamamlandı"));
}

// Returns the window already open, in which case the owner is ignored, or a new one. Neither path
// shows it. Windows with an owner are found too, since the Qt::Window flag makes them top-level.
QWidget *CreateTFormFytListFRT(QWidget *owner)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormFytListFRT") && dynamic_cast<TFormFytListFRT *>(w)) return w;
    return new TFormFytListFRT(owner);
}

// ---------------------------------------------------------------- part-labour table

TFormYpFrtBr::TFormYpFrtBr(const QString &labourModelCode, QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormYpFrtBr"));
    setWindowTitle(QStringLiteral("Parça - İşçilik Tablosu"));
    setSqlLines({QStringLiteral("SELECT ROW_ID, MODEL_KOD, PARCA_KOD, FRT_KOD, FRT_ADI, FRT_MIKTAR, INS_DATE, UPD_DATE"),
                 QStringLiteral("FROM STOKFRT"), QStringLiteral("WHERE (:MODEL = 'ZZ' OR MODEL_KOD = :MODEL)"), QString(),
                 QString(), QStringLiteral("ORDER BY MODEL_KOD, PARCA_KOD")});
    // 'ZZ' makes the first half of the WHERE condition true for every row, so a blank code lists
    // all models, while " A1 " is trimmed and lists only the rows of A1.
    const QString model = labourModelCode.trimmed().isEmpty() ? QStringLiteral("ZZ") : labourModelCode.trimmed();
    TableBr->setParam(QStringLiteral("MODEL"), model);
    // The fields must exist before t.field can label them below, so they are described first, once
    // the parameter has its value.
    TableBr->describeFields();
    Dataset &t = *TableBr;
    t.field(QStringLiteral("ROW_ID")).setDisplayLabel(QStringLiteral("Kayıt No"));
    t.field(QStringLiteral("MODEL_KOD")).setDisplayLabel(QStringLiteral("Model Kod"));
    t.field(QStringLiteral("PARCA_KOD")).setDisplayLabel(QStringLiteral("Parça Kod"));
    t.field(QStringLiteral("FRT_KOD")).setDisplayLabel(QStringLiteral("İşçilik Kod"));
    t.field(QStringLiteral("FRT_ADI")).setDisplayLabel(QStringLiteral("İşçilik Adı")).setDisplayWidth(40);
    t.field(QStringLiteral("FRT_MIKTAR")).setDisplayLabel(QStringLiteral("Süre")).setDisplayFormat(QStringLiteral("#,##0.00"));
    t.field(QStringLiteral("INS_DATE")).setDisplayLabel(QStringLiteral("Kayıt Tarih"));
    t.field(QStringLiteral("UPD_DATE")).setDisplayLabel(QStringLiteral("Değiş.Tarih"));
    TableBr->setReadOnly(true);
    key_field = QStringLiteral("ROW_ID");
}

// Adds nothing, because the constructor has already set the query, the labels and the key field.
void TFormYpFrtBr::setsomethings() {}

// Only the right "H" is turned away; any other value opens the table.
void ShowPartLabourTable(const QString &labourModelCode)
{
    if (Rights::Is(CurrentUser.frtfct, "H")) {
        ShowError(QStringLiteral("Yetkiniz Yok!"));
        return;
    }
    // The settings go in first and createform is called last, once rights, key and tag are in
    // place.
    auto *f = new TFormYpFrtBr(labourModelCode);
    f->setrights(0, QStringLiteral("O"));
    f->setkeyfield(QStringLiteral("ROW_ID"));
    f->setTag(0);
    f->setsomethings();
    f->createform(false, false, true, false, false, true);
}

// ---------------------------------------------------------------- fault codes by part

TFormYPSecFrt::TFormYPSecFrt(const QString &partCode, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormYPSecFrt"));
    setWindowTitle(QStringLiteral("Yedek Parçaya Göre Arıza Seç"));
    resize(560, 380);
    QArizaPar = new Dataset(this);
    QArizaPar->setObjectName(QStringLiteral("QArizaPar"));
    QArizaPar->setSql(QStringLiteral("SELECT IZP_ARAC_TIPI, IZP_KODU, IZP_GRUP, IZP_MALZEME FROM TARIZPAR"
                                     " WHERE IZP_MALZEME = :PARCA ORDER BY IZP_ARAC_TIPI, IZP_KODU"));
    // The query compares for equality, so blanks around the code would make it find nothing.
    QArizaPar->setParam(QStringLiteral("PARCA"), partCode.trimmed());
    QArizaPar->setReadOnly(true);
    QArizaPar->addField(QStringLiteral("IZP_ARAC_TIPI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Model Kodu")).setDisplayWidth(15);
    QArizaPar->addField(QStringLiteral("IZP_KODU"), QMetaType::QString).setDisplayLabel(QStringLiteral("Arıza")).setDisplayWidth(15);
    QArizaPar->addField(QStringLiteral("IZP_GRUP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Grup")).setDisplayWidth(7);
    QArizaPar->addField(QStringLiteral("IZP_MALZEME"), QMetaType::QString).setDisplayLabel(QStringLiteral("Parça Kod")).setDisplayWidth(15);
    DSArizaPar = new DatasetModel(QArizaPar, this);
    // Opened inside the constructor: a database error leaves it as an exception, which the
    // RunGuarded in PickFaultCodeByPart receives.
    QArizaPar->open();

    grid = new GridView(this, QStringLiteral("dbgAriza"));
    grid->setModel(DSArizaPar);
    LinkGridCursor(grid, QArizaPar);
    contentLayout()->addWidget(grid, 1);
    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    btnVazgec = addCloseButton(QStringLiteral("Vazgeç"), "btnVazgec");
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { btnSecClick(); }); });
}

// Without a current row, as when the part has no fault codes, the dialog simply stays open. The
// result is stored before accept, because the caller reads it as soon as the dialog returns.
void TFormYPSecFrt::btnSecClick()
{
    if (!QArizaPar->hasCurrentRow()) return;
    result = QArizaPar->value(QStringLiteral("IZP_KODU")).toString();
    accept();
}

// Returns an empty string when the dialog is cancelled or an error stops it; out is declared
// outside the guarded block so that it exists in both cases.
QString PickFaultCodeByPart(const QString &partCode)
{
    QString out;
    RunGuarded([&] {
        TFormYPSecFrt f(partCode);
        if (Ui().execDialog(&f) == QDialog::Accepted) out = f.result;
    });
    return out;
}
