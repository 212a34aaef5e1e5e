/*
 * Lets a user maintain the STOKC quantities for one service type and vehicle group at a time. The
 * two radio groups supply the parameters with which QCore loads its list, and parts reach that
 * list either from the searchable QStok list or from an Excel sheet. Edits collect as cached
 * updates in QCore and go to the database when Sakla is pressed, while Listeyi Sıfırla deletes
 * there directly. Because a reload would drop cached edits, changing the filter, showing the
 * window again and closing it all look for pending changes first. Handlers commit the open cell
 * editor before judging or changing the list, so a value still being typed counts.
 */
#include "parts/core_stock.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/excel/excel_reader.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const char *const kCsPending = "Değişikliği Saklayın yada İptal edin!";
// Maps a vehicle group button's index to its ARAC_GRP value. The values are not consecutive: the
// third button has index 2 but stands for 4, so an index must never be stored directly.
const int kCsGroupBits[] = {1, 2, 4};

QString csText(const char *text) { return QString::fromUtf8(text); }

// The sheet and column numbers entered here count from 1, as the user sees them. Code that indexes
// into the workbook or a row subtracts 1, and the minimum of 1 keeps that index from going
// negative.
QSpinBox *csSpin(QWidget *parent, const char *name, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(1, 255);
    s->setValue(value);
    return s;
}

}   // namespace

// Builds the window without loading any rows; the first showEvent opens both datasets. The write
// right is read once here, so a change to it takes effect only in a newly created window.
TFormCoreStok::TFormCoreStok(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    // The rule is asked when the window is about to close, and canLeave refuses while changes are
    // unsaved.
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormCoreStok"));
    setWindowTitle(csText("Core Stok Girişi"));
    resize(900, 760);
    // Anyone the maintenance menu lets in sees the lists; changing them takes the write right.
    m_canWrite = CurrentUser.ser_stok.left(1) == QLatin1String("Y");

    QCore = new Dataset(this);
    QCore->setObjectName(QStringLiteral("QCore"));
    // STOK may hold several rows with the same code. The lateral query takes the one with the
    // lowest STOK_NO, so each STOKC row appears once, and the left join keeps a row whose code has
    // no part, with an empty name.
    QCore->setSql(QStringLiteral(
        "SELECT C.BAYI_TIP, C.ARAC_GRP, C.STOK_KOD, S.STOK_ADI_TR AS STOK_ADI, C.CORE_MIK FROM STOKC C"
        " LEFT JOIN LATERAL (SELECT t.STOK_ADI_TR FROM STOK t WHERE t.STOK_KOD_NO = C.STOK_KOD ORDER BY t.STOK_NO LIMIT 1) S"
        " ON true WHERE C.BAYI_TIP = :BAYI_TIP AND C.ARAC_GRP = :ARAC_GRP ORDER BY C.BAYI_TIP, C.ARAC_GRP, C.STOK_KOD"));
    // These starting values match the buttons checked further down, type A and the first group.
    // openCore sets them again from the buttons before each load.
    QCore->setParam(QStringLiteral("BAYI_TIP"), QStringLiteral("A"));
    QCore->setParam(QStringLiteral("ARAC_GRP"), 1);
    // Both key columns are hidden because the filter gives them the same value in every row, but
    // they must stay in the dataset since the insert, update and delete statements use them.
    QCore->addField(QStringLiteral("BAYI_TIP"), QMetaType::QString).setVisible(false);
    QCore->addField(QStringLiteral("ARAC_GRP"), QMetaType::Int).setVisible(false);
    QCore->addField(QStringLiteral("STOK_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Stok Kodu"))
        .setDisplayWidth(24).setMaxLength(18).setReadOnly(true).setRequired(true);
    // The name comes from STOK for display only; none of the write statements below mentions it.
    QCore->addField(QStringLiteral("STOK_ADI"), QMetaType::QString).setDisplayLabel(csText("Stok Adı")).setDisplayWidth(40)
        .setReadOnly(true);
    QCore->addField(QStringLiteral("CORE_MIK"), QMetaType::Int).setDisplayLabel(QStringLiteral("Core Stok")).setDisplayWidth(9);
    QCore->setInsertSql(QStringLiteral("INSERT INTO STOKC (BAYI_TIP, ARAC_GRP, STOK_KOD, CORE_MIK)"
                                       " VALUES (:BAYI_TIP, :ARAC_GRP, :STOK_KOD, :CORE_MIK)"));
    // The row is found by the OLD_ values of its three key columns and not by the new ones, so the
    // condition does not depend on what was edited.
    QCore->setModifySql(QStringLiteral(
        "UPDATE STOKC SET BAYI_TIP = :BAYI_TIP, ARAC_GRP = :ARAC_GRP, STOK_KOD = :STOK_KOD, CORE_MIK = :CORE_MIK"
        " WHERE BAYI_TIP = :OLD_BAYI_TIP AND ARAC_GRP = :OLD_ARAC_GRP AND STOK_KOD = :OLD_STOK_KOD"));
    QCore->setDeleteSql(QStringLiteral(
        "DELETE FROM STOKC WHERE BAYI_TIP = :OLD_BAYI_TIP AND ARAC_GRP = :OLD_ARAC_GRP AND STOK_KOD = :OLD_STOK_KOD"));
    // With cached updates, posting a row only records the change. btnSaklaClick writes the
    // collected changes and btnVazgecClick drops them.
    QCore->setCachedUpdates(true);
    QCore->setReadOnly(!m_canWrite);
    // A new row belongs to the service type and vehicle group that the list shows.
    QCore->onNewRecord = [](Dataset &d) {
        // Taken from the query parameters and not from the radio buttons, because the parameters
        // describe the list that is loaded. The buttons change before filterClicked has decided
        // whether the list may follow.
        d.setValue(QStringLiteral("BAYI_TIP"), d.param(QStringLiteral("BAYI_TIP")));
        d.setValue(QStringLiteral("ARAC_GRP"), d.param(QStringLiteral("ARAC_GRP")));
    };
    DSCore = new DatasetModel(QCore, this);
    DSCore->setEditable(m_canWrite);

    QStok = new Dataset(this);
    QStok->setObjectName(QStringLiteral("QStok"));
    // MODE selects the search: 0 lists parts without a condition, 1 matches the code and 2 the
    // name, both ignoring case. At most 256 rows come back in code order, so a broad search can
    // leave out matching parts and has to be narrowed.
    QStok->setSql(QStringLiteral(
        "SELECT STOK_KOD_NO, STOK_ADI_TR FROM STOK WHERE :MODE = 0"
        " OR (:MODE = 1 AND lower(STOK_KOD_NO) LIKE lower(:P)) OR (:MODE = 2 AND lower(STOK_ADI_TR) LIKE lower(:P))"
        " ORDER BY STOK_KOD_NO LIMIT 256"));
    QStok->setParam(QStringLiteral("MODE"), 0);
    QStok->setParam(QStringLiteral("P"), QString());
    QStok->setReadOnly(true);
    QStok->addField(QStringLiteral("STOK_KOD_NO"), QMetaType::QString).setDisplayLabel(QStringLiteral("Stok Kodu")).setDisplayWidth(24);
    QStok->addField(QStringLiteral("STOK_ADI_TR"), QMetaType::QString).setDisplayLabel(csText("Stok Adı")).setDisplayWidth(40);
    DSStok = new DatasetModel(QStok, this);

    auto *lay = new QVBoxLayout(this);

    // The two filters.
    auto *filters = new QHBoxLayout;
    auto *boxTip = new QGroupBox(csText("Servis &Tipi Filtresi"), this);
    boxTip->setObjectName(QStringLiteral("rgServisTipi"));
    auto *tipRow = new QHBoxLayout(boxTip);
    rgServisTipi = new QButtonGroup(this);
    const char *const types[] = {"&A", "&B", "&C", "&D"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(types[i]), boxTip);
        b->setObjectName(QStringLiteral("rbTip%1").arg(QChar(u'A' + i)));
        // The button id doubles as the offset from the letter A in serviceType, so the order of
        // the captions must stay A to D.
        rgServisTipi->addButton(b, i);
        tipRow->addWidget(b);
    }
    rgServisTipi->button(0)->setChecked(true);
    auto *boxGrp = new QGroupBox(csText("Araç Grubu"), this);
    boxGrp->setObjectName(QStringLiteral("rgAracGrubu"));
    auto *grpRow = new QHBoxLayout(boxGrp);
    rgAracGrubu = new QButtonGroup(this);
    const char *const groups[] = {"Binek", "Ticari", "Otobüs"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(csText(groups[i]), boxGrp);
        // The object name carries the stored group value, not the index: rbGrup1, rbGrup2 and
        // rbGrup4.
        b->setObjectName(QStringLiteral("rbGrup%1").arg(kCsGroupBits[i]));
        rgAracGrubu->addButton(b, i);
        grpRow->addWidget(b);
    }
    rgAracGrubu->button(0)->setChecked(true);
    filters->addWidget(boxTip);
    filters->addWidget(boxGrp);
    filters->addStretch(1);
    lay->addLayout(filters);

    // Navigator (rows are added from the part list only, so it has no insert button).
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, const char *> navButtons[] = {{"first", "|<"}, {"prior", "<"}, {"next", ">"},
                                                                {"last", ">|"}, {"delete", "-"}, {"post", "✓"},
                                                                {"cancel", "✗"}};
    for (const auto &[n, caption] : navButtons) {
        auto *b = NamedButton(DBNavigator1, QByteArray("nav_").append(n).constData(), QString::fromUtf8(caption));
        b->setFixedWidth(34);
        const QString action = QString::fromLatin1(n);
        // Without the write right only the four movement buttons stay enabled. navigate makes the
        // same distinction again for calls that do not come from a button.
        if (!m_canWrite && action != QLatin1String("first") && action != QLatin1String("prior")
            && action != QLatin1String("next") && action != QLatin1String("last"))
            b->setEnabled(false);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action] { RunGuarded([this, action] { navigate(action); }); });
    }
    nav->addStretch(1);
    nav->addWidget(new QLabel(csText("Kayıt Adet:"), DBNavigator1));
    lblKayitAdet = new QLabel(QStringLiteral("0"), DBNavigator1);
    lblKayitAdet->setObjectName(QStringLiteral("lblKayitAdet"));
    nav->addWidget(lblKayitAdet);
    lay->addWidget(DBNavigator1);

    gridCore = new GridView(this, QStringLiteral("gridCore"));
    gridCore->setModel(DSCore);
    gridCore->setEditable(m_canWrite);
    LinkGridCursor(gridCore, QCore);
    lay->addWidget(gridCore, 3);

    auto *actions = new QHBoxLayout;
    auto *lblAranan = new QLabel(csText("&Listede Aranan Stok Kodu"), this);
    edAranan = new QLineEdit(this);
    edAranan->setObjectName(QStringLiteral("edAranan"));
    // The same limit as the STOK_KOD field, since a longer text could not match a code in the
    // list.
    edAranan->setMaxLength(18);
    lblAranan->setBuddy(edAranan);
    actions->addWidget(lblAranan);
    actions->addWidget(edAranan);
    // The panel is created further down. The lambda reads the member when the button is clicked,
    // not here, so the order does no harm.
    btnExcel = ActionButton(this, "btnExcel", QStringLiteral("Excelden Aktar"), [this] { pnlExcel->show(); });
    btnSakla = ActionButton(this, "btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = ActionButton(this, "btnVazgec", csText("Vazgeç"), [this] { btnVazgecClick(); });
    btnSifirla = ActionButton(this, "btnSifirla", csText("Listeyi Sıfırla"), [this] { btnSifirlaClick(); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("&Kapat"));
    // btnKapat is left out of this loop so that a user who may only read can still close the
    // window.
    for (QPushButton *b : {btnExcel, btnSakla, btnVazgec, btnSifirla}) {
        b->setEnabled(m_canWrite);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    actions->addWidget(btnKapat);
    lay->addLayout(actions);

    // The hidden Excel panel.
    pnlExcel = new QGroupBox(this);
    pnlExcel->setObjectName(QStringLiteral("pnlExcel"));
    auto *xl = new QFormLayout(pnlExcel);
    auto *fileRow = new QHBoxLayout;
    edExcelDosya = new QLineEdit(pnlExcel);
    edExcelDosya->setObjectName(QStringLiteral("edExcelDosya"));
    btnDosyaSec = NamedButton(pnlExcel, "btnDosyaSec", QStringLiteral("..."));
    fileRow->addWidget(edExcelDosya, 1);
    fileRow->addWidget(btnDosyaSec);
    xl->addRow(csText("Excel Dosyası"), fileRow);
    seSayfa = csSpin(pnlExcel, "seSayfa", 1);
    seKodSutun = csSpin(pnlExcel, "seKodSutun", 1);
    seCoreSutun = csSpin(pnlExcel, "seCoreSutun", 2);
    xl->addRow(QStringLiteral("Sayfa Nosu"), seSayfa);
    xl->addRow(csText("Stok Kodu Sütun No"), seKodSutun);
    xl->addRow(csText("Core Stok Sütun No"), seCoreSutun);
    cbBaslik = new QCheckBox(csText("Başlık Satırı Var"), pnlExcel);
    cbBaslik->setObjectName(QStringLiteral("cbBaslik"));
    cbBaslik->setChecked(true);
    xl->addRow(QString(), cbBaslik);
    auto *xlButtons = new QHBoxLayout;
    btnExcelAktar = ActionButton(pnlExcel, "btnExcelAktar", QStringLiteral("Excelden Aktar"), [this] { runExcelImport(); });
    btnExcelKapat = ActionButton(pnlExcel, "btnExcelKapat", QStringLiteral("Kapat"), [this] { pnlExcel->hide(); });
    xlButtons->addWidget(btnExcelAktar);
    xlButtons->addWidget(btnExcelKapat);
    xlButtons->addStretch(1);
    xl->addRow(QString(), xlButtons);
    mmBulunmayan = new QPlainTextEdit(pnlExcel);
    mmBulunmayan->setObjectName(QStringLiteral("mmBulunmayan"));
    mmBulunmayan->setReadOnly(true);
    mmBulunmayan->setMaximumHeight(110);
    xl->addRow(QStringLiteral("Bulunmayan Kodlar"), mmBulunmayan);
    pnlExcel->hide();
    lay->addWidget(pnlExcel);

    // The part list with its two search boxes.
    auto *searchRow = new QHBoxLayout;
    edStokKodu = AddSearchBox(this, searchRow, "edStokKodu", QStringLiteral("&Stok Kodu"), this);
    edStokAdi = AddSearchBox(this, searchRow, "edStokAdi", csText("Stok A&dı"), this);
    edStokAdi->setMaxLength(60);
    edStokKodu->setMinimumWidth(200);
    edStokAdi->setMinimumWidth(260);
    searchRow->addStretch(1);
    lay->addLayout(searchRow);
    gridStok = new GridView(this, QStringLiteral("gridStok"));
    gridStok->setModel(DSStok);
    LinkGridCursor(gridStok, QStok);
    lay->addWidget(gridStok, 2);
    // Enter in this box is handled in eventFilter, which tells the boxes apart by pointer.
    edAranan->installEventFilter(this);

    // idClicked fires for a click but not for setChecked. That lets filterClicked and showEvent
    // set the buttons from code without starting another reload.
    connect(rgServisTipi, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { filterClicked(); }); });
    connect(rgAracGrubu, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { filterClicked(); }); });
    // The count has to follow reloads as well as single rows added or removed, including those not
    // saved yet.
    connect(QCore, &Dataset::resetDone, this, &TFormCoreStok::updateCount);
    connect(QCore, &Dataset::rowInserted, this, &TFormCoreStok::updateCount);
    connect(QCore, &Dataset::rowRemoved, this, &TFormCoreStok::updateCount);
    OnRowChosen(gridStok, this, [this] { addCurrentPart(); });
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);
    connect(btnDosyaSec, &QPushButton::clicked, this, [this] {
        const QString file = Ui().openFileName(csText("Excel Dosyası"), QString(), csText("Excel dosyası (*.xls *.xlsx)"));
        if (!file.isEmpty()) edExcelDosya->setText(file);
    });
}

// The grids go first, while the models and datasets they show still exist. Left to the base class,
// the child objects would be destroyed without regard to which of them uses another.
TFormCoreStok::~TFormCoreStok()
{
    delete gridCore;
    delete gridStok;
}

// Turns the checked button into its letter, for example id 2 into C. With nothing checked the id
// is -1, which is raised to 0 and gives A.
QString TFormCoreStok::serviceType() const
{
    return QString(QChar(u'A' + qMax(0, rgServisTipi->checkedId())));
}

// Returns 1, 2 or 4. An id of -1, meaning no button is checked, is bounded to index 0 and gives 1.
int TFormCoreStok::vehicleGroup() const
{
    return kCsGroupBits[qBound(0, rgAracGrubu->checkedId(), 2)];
}

// Two places can hold unsaved work: the row being edited, which is not in the cache until it is
// posted, and the cached updates themselves. A row that is in edit mode but unchanged does not
// count.
bool TFormCoreStok::hasPendingChanges() const
{
    return (QCore->isEditing() && QCore->isModified()) || QCore->updatesPending();
}

// Uses click and not setChecked so that the choice runs through filterClicked like a user's own.
// An index without a button is ignored.
void TFormCoreStok::chooseServiceType(int index)
{
    if (QAbstractButton *b = rgServisTipi->button(index)) b->click();
}

void TFormCoreStok::chooseVehicleGroup(int index)
{
    if (QAbstractButton *b = rgAracGrubu->button(index)) b->click();
}

// Runs after the radio button has already changed. If changes are pending, it warns and puts both
// groups back to the last accepted choice, so the buttons keep describing the loaded list;
// otherwise it remembers the new choice and reloads.
void TFormCoreStok::filterClicked()
{
    gridCore->commitEdits();
    // A row that was merely opened for editing must not block the filter, so it is left before the
    // check for pending changes.
    if (QCore->isEditing() && !QCore->isModified()) QCore->cancel();
    if (hasPendingChanges()) {
        ShowWarning(csText(kCsPending));
        rgServisTipi->button(m_prevType)->setChecked(true);
        rgAracGrubu->button(m_prevGroup)->setChecked(true);
        return;
    }
    m_prevType = rgServisTipi->checkedId();
    m_prevGroup = rgAracGrubu->checkedId();
    openCore();
}

// Reloads the list for the checked buttons. Every caller first makes sure that nothing is pending
// or that the list is not open, and a new caller must do the same, as closing the dataset gives up
// its unsaved state.
void TFormCoreStok::openCore()
{
    QCore->close();
    QCore->setParam(QStringLiteral("BAYI_TIP"), serviceType());
    QCore->setParam(QStringLiteral("ARAC_GRP"), vehicleGroup());
    QCore->open();
    updateCount();
}

void TFormCoreStok::updateCount()
{
    lblKayitAdet->setText(QString::number(QCore->isActive() ? QCore->recordCount() : 0));
}

void TFormCoreStok::searchPartsByCode(const QString &text)
{
    QStok->close();
    QStok->setParam(QStringLiteral("MODE"), 1);
    QStok->setParam(QStringLiteral("P"), LikePrefix(text.trimmed()));
    QStok->open();
}

// The extra % in front lets the text match at any position in the name, whereas the code search
// adds none.
void TFormCoreStok::searchPartsByName(const QString &text)
{
    QStok->close();
    QStok->setParam(QStringLiteral("MODE"), 2);
    QStok->setParam(QStringLiteral("P"), QString(QStringLiteral("%") + LikePrefix(text.trimmed())));
    QStok->open();
}

void TFormCoreStok::addCurrentPart()
{
    if (!QStok->hasCurrentRow()) return;
    addPart(QStok->value(QStringLiteral("STOK_KOD_NO")).toString(), QStok->value(QStringLiteral("STOK_ADI_TR")).toString());
}

// Adds a part with quantity 1 and opens its quantity cell for typing. A code already in the list
// is not added twice and keeps its quantity; the cursor just moves to it. The service type and
// vehicle group are filled in by onNewRecord.
void TFormCoreStok::addPart(const QString &code, const QString &name)
{
    if (!m_canWrite || code.trimmed().isEmpty()) return;
    if (!QCore->isActive()) openCore();
    gridCore->commitEdits();
    // The row being edited is posted before the cursor leaves it for the search or the new row.
    if (QCore->isEditing()) QCore->post();
    if (QCore->locate(QStringLiteral("STOK_KOD"), code)) return;
    QCore->append();
    QCore->setValue(QStringLiteral("STOK_KOD"), code);
    QCore->setValue(QStringLiteral("STOK_ADI"), name);
    QCore->setValue(QStringLiteral("CORE_MIK"), 1);
    QCore->post();
    gridCore->setFocus();
    gridCore->editCell(QCore->recNo(), QStringLiteral("CORE_MIK"));
}

// Moves the cursor to a code that begins with the typed text, in upper or lower case, so a few
// leading characters are enough. Nothing typed or a closed list leaves the cursor where it is.
void TFormCoreStok::locateTyped(const QString &text)
{
    if (text.isEmpty() || !QCore->isActive()) return;
    gridCore->commitEdits();   // an open cell editor writes into its own row first
    QCore->locate(QStringLiteral("STOK_KOD"), text, Dataset::CaseInsensitive | Dataset::PartialKey);
}

// Writes the cached changes and returns whether that succeeded. Without the write right it returns
// false and writes nothing.
bool TFormCoreStok::btnSaklaClick()
{
    gridCore->commitEdits();
    if (!m_canWrite) return false;
    return SaveCachedDatasets(MainConnection(), {QCore});
}

// Drops everything since the last save. The cell editor is closed first so that it cannot write
// its value back later, then the edited row is cancelled, and last the posted rows in the cache.
void TFormCoreStok::btnVazgecClick()
{
    gridCore->commitEdits();
    if (QCore->isEditing()) QCore->cancel();
    QCore->cancelUpdates();
    updateCount();
}

// Deletes all rows of the chosen type and group with a statement of its own, outside the cached
// updates, so Vazgeç cannot bring them back. Pending edits are dropped as well, since they belong
// to the list just emptied, and the reload then shows the result.
void TFormCoreStok::btnSifirlaClick()
{
    if (!m_canWrite) return;
    if (Ui().ask(MsgKind::Confirmation, csText("Silinsin mı?"), BtnYesNo) != Answer::Yes) return;
    ExecSql(QStringLiteral("DELETE FROM STOKC WHERE BAYI_TIP = :BAYI_TIP AND ARAC_GRP = :ARAC_GRP"),
            {{"BAYI_TIP", serviceType()}, {"ARAC_GRP", vehicleGroup()}});
    if (QCore->isEditing()) QCore->cancel();
    QCore->cancelUpdates();
    openCore();
}

// The movement actions come first in the chain because they are open to everyone; the write right
// is tested once, ahead of delete, post and cancel. A deletion joins the cached updates and can
// still be undone with Vazgeç.
void TFormCoreStok::navigate(const QString &action)
{
    if (!QCore->isActive()) return;
    if (action == QLatin1String("first")) QCore->first();
    else if (action == QLatin1String("prior")) QCore->prior();
    else if (action == QLatin1String("next")) QCore->next();
    else if (action == QLatin1String("last")) QCore->last();
    else if (!m_canWrite) return;
    else if (action == QLatin1String("delete")) {
        if (!QCore->isEmpty() && AskYesNo(csText("Kayıt Silinsin mi?"))) QCore->deleteRecord();
    } else if (action == QLatin1String("post")) {
        gridCore->commitEdits();
        if (QCore->isEditing()) QCore->post();
    } else if (action == QLatin1String("cancel")) {
        if (QCore->isEditing()) QCore->cancel();
    }
}

// Works in two passes: the first checks the whole sheet and collects its lines, the second changes
// the list. One bad quantity therefore leaves the list untouched, while unknown codes are only
// reported and skipped. Imported rows still have to be saved with Sakla. The result is true when
// at least one line was taken over, so a sheet with unknown codes only gives false.
bool TFormCoreStok::importSheet(const QVector<QStringList> &sheet, int codeColumn, int coreColumn, bool headerRow)
{
    mmBulunmayan->clear();
    if (!m_canWrite) return false;
    struct Line {
        QString code, name;
        int quantity;
    };
    // Needed because toInt gives 0 for text that is not a number, which would pass as a quantity.
    // Five digits also keep the conversion far from overflow; 32767 is accepted, while 32768
    // passes the pattern and fails the limit below.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,5}$"));
    QList<Line> lines;
    QStringList missing, broken;
    for (int r = headerRow ? 1 : 0; r < sheet.size(); ++r) {
        // Columns count from 1, so column 1 reads index 0. A row too short for the column yields
        // an empty text, and a row without a code is skipped silently.
        const QString code = sheet[r].value(codeColumn - 1).trimmed();
        if (code.isEmpty()) continue;
        const QVariantList part =
            SelectRow(QStringLiteral("SELECT STOK_KOD_NO, STOK_ADI_TR FROM STOK WHERE STOK_KOD_NO = :K ORDER BY STOK_NO LIMIT 1"),
                      {{"K", code}});
        // An unknown code gives an empty result, whose first value is null. It is noted before the
        // quantity is looked at, so a bad quantity beside an unknown code does not stop the
        // import.
        if (part.value(0).isNull()) {
            missing << code;
            continue;
        }
        // The cell reader gives whole numbers without a fraction; anything else is refused.
        const QString text = sheet[r].value(coreColumn - 1).trimmed();
        const int quantity = text.toInt();
        if (!whole.match(text).hasMatch() || quantity > 32767) {
            // The row number is the one seen in Excel: with a header the first data row has r = 1
            // and is reported as 2. An empty quantity cell also ends up here.
            broken << csText("Satır %1: Core Stok '%2' tam sayı değil.").arg(r + 1).arg(text);
            continue;
        }
        lines << Line{part.value(0).toString(), part.value(1).toString(), quantity};
    }
    if (!broken.isEmpty()) {
        mmBulunmayan->setPlainText((missing + broken).join(QLatin1Char('\n')));
        ShowError(csText("Hata:Core Stok sütununda tam sayı olmayan satırlar var; hiçbir satır aktarılmadı."));
        return false;
    }
    if (!QCore->isActive()) openCore();
    // Posts the user's own open row first, because locate, edit and append below move to other
    // rows.
    if (QCore->isEditing()) QCore->post();
    for (const Line &l : lines) {
        // A code already listed gets the new quantity instead of a second row. This also covers a
        // code that appears twice in the sheet: with 5 and later 8, the row ends at 8.
        if (QCore->locate(QStringLiteral("STOK_KOD"), l.code))
            QCore->edit();
        else
            QCore->append();
        QCore->setValue(QStringLiteral("STOK_KOD"), l.code);
        QCore->setValue(QStringLiteral("STOK_ADI"), l.name);
        QCore->setValue(QStringLiteral("CORE_MIK"), l.quantity);
        QCore->post();
    }
    mmBulunmayan->setPlainText(missing.join(QLatin1Char('\n')));
    ShowInfo(csText("Aktarım tamamlandı"));
    return !lines.isEmpty();
}

// Uses the path in the box, or asks for a file when it is empty; cancelling that dialog ends the
// import without a message.
void TFormCoreStok::runExcelImport()
{
    if (!m_canWrite) return;
    QString file = edExcelDosya->text().trimmed();
    if (file.isEmpty()) {
        file = Ui().openFileName(csText("Excel Dosyası"), QString(), csText("Excel dosyası (*.xls *.xlsx)"));
        if (file.isEmpty()) return;
        edExcelDosya->setText(file);
    }
    // "Sayfa Nosu" counts the workbook's sheets from 1.
    QVector<QStringList> sheet;
    try {
        // Only the sheet number is lowered here, so sheet 1 becomes index 0. The column numbers
        // are passed on unchanged because importSheet subtracts 1 itself.
        sheet = ExcelReader::readSheet(file, seSayfa->value() - 1).texts();
    } catch (const ExcelError &e) {
        ShowFailure(e.message());
        return;
    }
    importSheet(sheet, seKodSutun->value(), seCoreSutun->value(), cbBaslik->isChecked());
}

// Resets the filter and reloads on each showing, unless changes are pending. That exception
// matters because Qt can also send a show event when a minimised window is restored, and unsaved
// edits must survive it.
void TFormCoreStok::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (hasPendingChanges()) return;
    RunGuarded([this] {
        // Every showing starts on service type A and cars.
        rgServisTipi->button(0)->setChecked(true);
        rgAracGrubu->button(0)->setChecked(true);
        // Set by hand because setChecked does not run filterClicked; old values here would make a
        // later refused filter change return to the wrong buttons.
        m_prevType = 0;
        m_prevGroup = 0;
        openCore();
        // The part list is opened once and afterwards keeps its last search.
        if (!QStok->isActive()) QStok->open();
    });
}

// Commits the open cell first so that a value still being typed counts as unsaved. RefuseUnsaved
// returns a check, which is called at once.
bool TFormCoreStok::canLeave()
{
    gridCore->commitEdits();
    return RefuseUnsaved({QCore}, csText(kCsPending))();
}

// Gives the three text boxes their Enter key and clears the two search boxes on entry. Returning
// false lets the box process the event as usual; a handled Enter returns true and goes no further.
bool TFormCoreStok::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && (box == edStokKodu || box == edStokAdi)) {
        // Entering the box starts a new search; coming back to the window keeps the text.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason
            || why == Qt::ShortcutFocusReason)
            box->clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    RunGuarded([this, box] {
        const QString text = box->text();
        if (box == edAranan) {
            locateTyped(text.trimmed());
        } else if (box == edStokAdi) {
            searchPartsByName(text);
        } else if (box == edStokKodu) {
            // The code of the part list's current row adds that part; any other text searches.
            const QString current = QStok->hasCurrentRow()
                                        ? QStok->value(QStringLiteral("STOK_KOD_NO")).toString() : QString();
            // This gives Enter two steps in the code box: with ABC typed, it searches, and once
            // the current row is ABC, pressing it again adds that part.
            if (!current.isEmpty() && current.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                addCurrentPart();
            else
                searchPartsByCode(text);
        }
    });
    return true;
}

// Keeps to one window: an existing one is found among the top-level widgets, even when hidden, and
// brought to the front. A second window would hold its own cached edits of the same rows.
void ShowCoreStockEntry()
{
    RunGuarded([] {
        QWidget *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormCoreStok") && qobject_cast<TFormCoreStok *>(w)) f = w;
        if (!f) f = new TFormCoreStok;
        // showNormal also restores a minimised window, which raising alone would not do.
        f->showNormal();
        f->raise();
        f->activateWindow();
    });
}
