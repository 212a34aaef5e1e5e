/*
 * Maintains four parts order tables in modal grid dialogs built on one base form. The base creates
 * the dataset, grid and buttons, while each derived constructor adds the SQL, the fields and any
 * hooks; this has to be complete before the first show, which opens the table and connects the
 * grid. Pending edits go through postPending() before a row is added, chosen or left by closing,
 * and a database error there stops the action. The entry routines at the end run a form and return
 * its result, where SorguInt stays -1 unless the selection was accepted.
 */
#include "parts/order_tables.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/query_helpers.h"
#include "core/db/record_use.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"
#include "parts/grid_editing.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A delete that the before-delete question cancelled: no message, the row stays.
struct DeleteCancelled {};

// Called by every form's constructor; the lists are shared through the ValueLists instance, so one
// that is already registered is left as it is.
void registerFixedLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxYPOrg")))
        v.put(QStringLiteral("cxYPOrg"), ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("Otomotiv")},
                                                            {2, QStringLiteral("Otobüs")}}));
    // Unlike cxYPOrg, this list has no entry for 0, so a rebate is offered just the two
    // organisation types.
    if (!v.find(QStringLiteral("cxYPRabatOrg")))
        v.put(QStringLiteral("cxYPRabatOrg"), ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
    // The day columns hold 0 or 1, and 1 is displayed as a tick.
    if (!v.find(QStringLiteral("cxYPGun")))
        v.put(QStringLiteral("cxYPGun"), ValueLists::pairs({{0, QString()}, {1, QStringLiteral("✓")}}));
}

bool isAdminUser() { return Rights::IsAdministrator(); }

}   // namespace

// Queries the order types anew at each call and stores them under cxYPSipTip, with the code as
// value and the name as caption. The discount and rebate forms call it before opening their table,
// so types added since their last opening are offered too.
void ReadOrderTypeList()
{
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT SIPTIP_KOD, SIPTIP_AD FROM SIPTIP ORDER BY SIPTIP_KOD"));
    QVector<ValueListItem> items;
    for (int i = 0; i < r.rowCount(); ++i) {
        ValueListItem it;
        it.value = r.value(i, 0).toString();
        it.caption = r.value(i, 1).toString();
        items.push_back(it);
    }
    ValueLists::instance().put(QStringLiteral("cxYPSipTip"), items);
}

// Sets up what the four forms share. The dataset has neither SQL nor fields at this point, so
// nothing is opened here; the derived constructor runs next and supplies them.
TFormOrderTableBr::TFormOrderTableBr(const QString &objectName, const QString &caption, bool canWrite, QWidget *parent)
    : EditorDialog(parent), m_canWrite(canWrite)
{
    setCloseRule([this] { return mayClose(); });
    registerFixedLists();
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(820, 460);
    // -1 stands for "nothing chosen"; a btnSecClick() that succeeds changes it to 0.
    result.SorguInt = -1;

    QTable = new Dataset(this);
    QTable->setObjectName(QStringLiteral("QTable"));
    QTable->setReadOnly(!canWrite);
    DSTable = new RowEditModel(QTable, this);
    DSTable->setEditable(canWrite);

    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch(1);
    // The callback saves a pending row before it reloads. If saving fails the reload is skipped,
    // so what was typed is not lost.
    AddMoveButtons(this, top, QTable, [this] {
        if (QTable->isActive() && postPending()) QTable->refresh();
    });
    lay->addLayout(top);

    grid = new GridView(this, QStringLiteral("dbgTable"));
    lay->addWidget(grid, 1);

    auto *bottom = new QHBoxLayout;
    // Adds the button to the bottom row at once, so the order of the calls is the order on screen,
    // and the stretch before btnKapat pushes that one to the right.
    const auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter would otherwise press an auto-default button while the user is
        // working in the grid.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    btnSec = button("btnSec", QStringLiteral("Seç"));
    // Stays hidden unless setMode(1) is called, which makes the form a plain maintenance list by
    // default.
    btnSec->setVisible(false);
    btnYeni = button("btnYeni", QStringLiteral("Yeni Kayıt"));
    btnDegistir = button("btnDegistir", QStringLiteral("Değiştir"));
    btnSil = button("btnSil", QStringLiteral("Kayıt Sil"));
    bottom->addStretch(1);
    btnKapat = button("btnKapat", QStringLiteral("Kapat"));
    lay->addLayout(bottom);
    for (QPushButton *b : {btnYeni, btnDegistir, btnSil}) b->setEnabled(canWrite);
    // Insert starts a new row from anywhere in the dialog. The rebate form takes this shortcut
    // away again.
    btnYeni->setShortcut(QKeySequence(Qt::Key_Insert));

    connect(btnSec, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSecClick(); }); });
    connect(btnYeni, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnYeniClick(); }); });
    connect(btnDegistir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnDegistirClick(); }); });
    connect(btnSil, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSilClick(); }); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { close(); });
    // A double-click chooses the row just when the select button is shown; in plain maintenance it
    // does nothing here.
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) {
        if (btnSec->isVisible()) RunGuarded([this] { btnSecClick(); });
    });
    // Key presses arrive at the tree view that has the focus, not at the dialog, so Ctrl+Delete
    // has to be caught there by eventFilter().
    grid->treeView()->installEventFilter(this);
}

TFormOrderTableBr::~TFormOrderTableBr() = default;

// To be called before the dialog is run. Mode 1 shows the select button, which a double-click on a
// row also depends on.
void TFormOrderTableBr::setMode(int mode)
{
    m_mode = mode;
    btnSec->setVisible(mode == 1);
}

// Has to be called before the first show, because showEvent() goes through the fields once and
// builds the drop-downs from the lists it finds then.
void TFormOrderTableBr::useValueList(const QString &field, const QString &list)
{
    QTable->field(field).setValueList(list);
}

// The discount and rebate forms load the order types first and then call this version.
void TFormOrderTableBr::openTables()
{
    QTable->open();
    QTable->first();
}

void TFormOrderTableBr::closeTables()
{
    QTable->close();
}

// Opening waits for the first show because the derived constructors have added their fields by
// then. The flag stops later show events from opening the table again, until mayClose() resets it.
void TFormOrderTableBr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_opened) return;
    m_opened = true;
    RunGuarded([this] {
        openTables();
        grid->setModel(DSTable);
        grid->setEditable(m_canWrite);
        LinkGridCursor(grid, QTable);
        // A field that carries a value list gets a drop-down in the grid, so a derived form has
        // only to name the list on the field.
        for (int i = 0; i < QTable->fieldCount(); ++i) {
            const Field &f = QTable->fieldAt(i);
            if (!f.valueList().isEmpty()) GridCells::of(grid).setValueListDropDown(f.name(), f.valueList());
        }
    });
}

// True means that nothing is left to save, either because no row was in edit or because the post
// succeeded. False means that the database refused the row and the user has seen why, and callers
// must then stop. Exceptions other than DbError pass through to the caller.
bool TFormOrderTableBr::postPending()
{
    if (!QTable->isEditing()) return true;
    try {
        grid->treeView()->setFocus();   // a cell editor writes what it holds
        QTable->post();
        return true;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
}

bool TFormOrderTableBr::mayClose()
{
    // A row that cannot be saved keeps the form open with what was typed.
    if (!postPending()) return false;
    // Reached with no pending edit left. Closing the dataset and clearing the flag belong
    // together: if the same form is shown again, showEvent() then opens the table anew.
    closeTables();
    m_opened = false;
    return true;
}

// Reports a choice without saying which row it was. The order type and payment type forms replace
// this with versions that also return the code.
void TFormOrderTableBr::btnSecClick()
{
    if (!postPending()) return;
    result.SorguInt = 0;
    accept();
}

void TFormOrderTableBr::btnYeniClick()
{
    // A previous row that cannot be saved stops the insert, so its contents remain for correction.
    if (!m_canWrite || !postPending()) return;
    if (!QTable->isActive()) QTable->open();
    // The append leaves a row in edit; it reaches the database with the next successful post.
    QTable->append();
    grid->treeView()->setFocus();
}

void TFormOrderTableBr::btnDegistirClick()
{
    // The grid edits in place.
    grid->treeView()->setFocus();
}

// Serves both the button and Ctrl+Delete, so the right and the current row are tested here and not
// just by disabling the button. Without a row no question is asked.
void TFormOrderTableBr::btnSilClick()
{
    if (!m_canWrite || !QTable->hasCurrentRow()) return;
    if (!AskYesNo(QStringLiteral("Kayıt Silinsin mi?"))) return;
    QTable->deleteRecord();
    QTable->refresh();
}

// Ctrl+Delete is consumed here, even if the user answers no, so the tree view does not see it.
// Delete without Ctrl passes on, and so does the whole combination when the user has no write
// right.
bool TFormOrderTableBr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid->treeView() && event->type() == QEvent::KeyPress && m_canWrite) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            RunGuarded([this] { btnSilClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- order types

TFormSipTipBr::TFormSipTipBr(QWidget *parent)
    : TFormOrderTableBr(QStringLiteral("FormSipTipBr"), QStringLiteral("SİPARİŞ TİPİ KAYITLARI"), isAdminUser(), parent)
{
    // An order type that discount rates, rebates or dealers' orders name is not deleted.
    DeclareRecordReferences(QStringLiteral("SIPTIP"), QStringLiteral("SIPTIP_KOD"),
                            {{QStringLiteral("ISKORAN"), QStringLiteral("SIP_TIP")},
                             {QStringLiteral("RABAT"), QStringLiteral("SIP_TIP")},
                             {QStringLiteral("BAYIYPSP"), QStringLiteral("SIP_TIP")}});
    QTable->setSql(QStringLiteral("SELECT SIPTIP_KOD, SIPTIP_AD, SIPTIP_ISKA, SIPTIP_ISKB, SIPTIP_ISKC, SIPTIP_ISKD,"
                                  " GUN1, GUN2, GUN3, GUN4, GUN5, GUN6, GUN7 FROM SIPTIP ORDER BY SIPTIP_KOD"));
    QTable->addField(QStringLiteral("SIPTIP_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("TipKod"))
        .setRequired(true).setMaxLength(5).setDisplayWidth(6);
    QTable->addField(QStringLiteral("SIPTIP_AD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Açıklama"))
        .setMaxLength(30).setDisplayWidth(24);
    // The captions hold Turkish letters and are therefore read as UTF-8, while the column names
    // are plain Latin text.
    const char *isk[][2] = {{"SIPTIP_ISKA", "A.İsk.%"}, {"SIPTIP_ISKB", "B.İsk.%"}, {"SIPTIP_ISKC", "C.İsk.%"}, {"SIPTIP_ISKD", "D.İsk.%"}};
    for (const auto &c : isk)
        QTable->addField(QLatin1String(c[0]), QMetaType::Double).setDisplayLabel(QString::fromUtf8(c[1]))
            .setDisplayFormat(QStringLiteral("#,##0.##")).setDisplayWidth(7);
    const char *days[] = {"Pts", "Salı", "Çar", "Per", "Cuma", "Cts", "Pzr"};
    // The week starts on Monday: index 0 pairs GUN1 with "Pts", index 6 pairs GUN7 with "Pzr".
    for (int d = 0; d < 7; ++d)
        QTable->addField(QStringLiteral("GUN%1").arg(d + 1), QMetaType::Int).setDisplayLabel(QString::fromUtf8(days[d]))
            .setValueList(QStringLiteral("cxYPGun")).setDefaultValue(0).setDisplayWidth(4);
    // A day left alone is stored as 0.
    QTable->setInsertSql(QStringLiteral(
        "INSERT INTO SIPTIP (SIPTIP_KOD, SIPTIP_AD, SIPTIP_ISKA, SIPTIP_ISKB, SIPTIP_ISKC, SIPTIP_ISKD,"
        " GUN1, GUN2, GUN3, GUN4, GUN5, GUN6, GUN7) VALUES (:SIPTIP_KOD, :SIPTIP_AD, :SIPTIP_ISKA, :SIPTIP_ISKB,"
        " :SIPTIP_ISKC, :SIPTIP_ISKD, COALESCE(:GUN1, 0), COALESCE(:GUN2, 0), COALESCE(:GUN3, 0), COALESCE(:GUN4, 0),"
        " COALESCE(:GUN5, 0), COALESCE(:GUN6, 0), COALESCE(:GUN7, 0))"));
    // The code may itself be changed, so the row is found by the code it had before: renaming A to
    // B sets B where the code is still A. The day columns get the same COALESCE as in the insert.
    QTable->setModifySql(QStringLiteral(
        "UPDATE SIPTIP SET SIPTIP_KOD = :SIPTIP_KOD, SIPTIP_AD = :SIPTIP_AD, SIPTIP_ISKA = :SIPTIP_ISKA,"
        " SIPTIP_ISKB = :SIPTIP_ISKB, SIPTIP_ISKC = :SIPTIP_ISKC, SIPTIP_ISKD = :SIPTIP_ISKD,"
        " GUN1 = COALESCE(:GUN1, 0), GUN2 = COALESCE(:GUN2, 0), GUN3 = COALESCE(:GUN3, 0), GUN4 = COALESCE(:GUN4, 0),"
        " GUN5 = COALESCE(:GUN5, 0), GUN6 = COALESCE(:GUN6, 0), GUN7 = COALESCE(:GUN7, 0)"
        " WHERE SIPTIP_KOD = :OLD_SIPTIP_KOD"));
    QTable->setDeleteSql(QStringLiteral("DELETE FROM SIPTIP WHERE SIPTIP_KOD = :OLD_SIPTIP_KOD"));
    // The code is editable after opening, on a new row and after a cancel; a saved row locks it.
    QTable->afterPost = [](Dataset &ds) { ds.field(QStringLiteral("SIPTIP_KOD")).setReadOnly(true); };
    // The lock sits on the field and not on a row, so after a post the code is closed for the
    // whole column until a new record, a cancel or a reopening frees it.
    QTable->onNewRecord = [](Dataset &ds) { ds.field(QStringLiteral("SIPTIP_KOD")).setReadOnly(false); };
    QTable->afterOpen = [](Dataset &ds) { ds.field(QStringLiteral("SIPTIP_KOD")).setReadOnly(false); };
    // A post leaves browse state before its after-post handler runs, so only a cancel ends
    // with the code open.
    connect(QTable, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Browse) QTable->field(QStringLiteral("SIPTIP_KOD")).setReadOnly(false);
    });
}

// Reads the lock straight from the field, which the dataset hooks above switch, so there is no
// second flag to keep in step.
bool TFormSipTipBr::codeLocked() const
{
    return QTable->field(QStringLiteral("SIPTIP_KOD")).isReadOnly();
}

void TFormSipTipBr::btnSecClick()
{
    // Unlike the base version, this needs a current row: with an empty table the dialog stays
    // open, as there would be no code to return.
    if (!postPending() || !QTable->hasCurrentRow()) return;
    result.SorguInt = 0;
    result.Tip1 = QTable->value(QStringLiteral("SIPTIP_KOD")).toString();
    accept();
}

// ---------------------------------------------------------------- discount rates

TFormIskontoBr::TFormIskontoBr(QWidget *parent)
    : TFormOrderTableBr(QStringLiteral("FormIskontoBr"), QStringLiteral("İSKONTO ORANLARI KAYITLARI"), isAdminUser(), parent)
{
    QTable->setSql(QStringLiteral("SELECT ISK_ID, ORG_TIP, BAYI_GRUP, YP_GRUP, SIP_TIP, ISK_ORAN, ONCELIK FROM ISKORAN"
                                  " ORDER BY ORG_TIP, BAYI_GRUP, YP_GRUP, SIP_TIP, ISK_ID"));
    // The key is hidden and read-only, because the database assigns it and the update and delete
    // statements depend on it.
    QTable->addField(QStringLiteral("ISK_ID"), QMetaType::Int).setVisible(false).setReadOnly(true);
    QTable->addField(QStringLiteral("ORG_TIP"), QMetaType::Int).setDisplayLabel(QStringLiteral("Org.Tip"))
        .setRequired(true).setValueList(QStringLiteral("cxYPOrg")).setDisplayWidth(10);
    QTable->addField(QStringLiteral("BAYI_GRUP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Bayi"))
        .setRequired(true).setMaxLength(10).setDisplayWidth(8);
    QTable->addField(QStringLiteral("YP_GRUP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Yp."))
        .setRequired(true).setMaxLength(10).setDisplayWidth(8);
    QTable->addField(QStringLiteral("SIP_TIP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Sip.Tip"))
        .setRequired(true).setValueList(QStringLiteral("cxYPSipTip")).setDisplayWidth(16);
    QTable->addField(QStringLiteral("ISK_ORAN"), QMetaType::Double).setDisplayLabel(QStringLiteral("İsk.Oran"))
        .setDisplayFormat(QStringLiteral("#,##0.##")).setDisplayWidth(8);
    QTable->addField(QStringLiteral("ONCELIK"), QMetaType::Int).setDisplayLabel(QStringLiteral("Öncelik")).setDisplayWidth(7);
    // ISK_ID is not among the inserted columns; RETURNING brings back the number the database
    // gave, which a later change or delete of the same row needs for OLD_ISK_ID.
    QTable->setInsertSql(QStringLiteral("INSERT INTO ISKORAN (ORG_TIP, BAYI_GRUP, YP_GRUP, SIP_TIP, ISK_ORAN, ONCELIK)"
                                        " VALUES (:ORG_TIP, :BAYI_GRUP, :YP_GRUP, :SIP_TIP, :ISK_ORAN, :ONCELIK)"
                                        " RETURNING ISK_ID"));
    // With a separate key, the organisation, groups and order type can be edited like any other
    // column; the row is still found.
    QTable->setModifySql(QStringLiteral("UPDATE ISKORAN SET ORG_TIP = :ORG_TIP, BAYI_GRUP = :BAYI_GRUP, YP_GRUP = :YP_GRUP,"
                                        " SIP_TIP = :SIP_TIP, ISK_ORAN = :ISK_ORAN, ONCELIK = :ONCELIK WHERE ISK_ID = :OLD_ISK_ID"));
    QTable->setDeleteSql(QStringLiteral("DELETE FROM ISKORAN WHERE ISK_ID = :OLD_ISK_ID"));
}

void TFormIskontoBr::openTables()
{
    // The order types have to be in place before the table opens, since the SIP_TIP column shows
    // its codes through that list.
    ReadOrderTypeList();
    TFormOrderTableBr::openTables();
}

void TFormIskontoBr::btnSecClick()
{
    // Closes with OK; the discount list gives no code back.
    TFormOrderTableBr::btnSecClick();
}

// ---------------------------------------------------------------- rebates

TFormRabatBr::TFormRabatBr(QWidget *parent)
    : TFormOrderTableBr(QStringLiteral("FormRabatBr"), QStringLiteral("Yedek Parça Rabatları"),
                        Rights::CanWrite(CurrentUser.stok), parent)
{
    // There is no separate id in this table: organisation, rebate class, order type and dealer
    // code together identify a row.
    QTable->setSql(QStringLiteral("SELECT ORG_TIP, RABAT, SIP_TIP, ISK_ORAN, BAYI_KOD FROM RABAT"
                                  " ORDER BY ORG_TIP, RABAT, SIP_TIP, BAYI_KOD"));
    QTable->addField(QStringLiteral("ORG_TIP"), QMetaType::Int).setDisplayLabel(QStringLiteral("Org Tip"))
        .setRequired(true).setValueList(QStringLiteral("cxYPRabatOrg")).setDisplayWidth(10);
    QTable->addField(QStringLiteral("RABAT"), QMetaType::QString).setDisplayLabel(QStringLiteral("Rabat"))
        .setRequired(true).setMaxLength(5).setDisplayWidth(7);
    QTable->addField(QStringLiteral("SIP_TIP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Sipariş Tipi"))
        .setRequired(true).setMaxLength(5).setValueList(QStringLiteral("cxYPSipTip")).setDisplayWidth(16);
    QTable->addField(QStringLiteral("ISK_ORAN"), QMetaType::Double).setDisplayLabel(QStringLiteral("İskonto %"))
        .setRequired(true).setDisplayFormat(QStringLiteral("#,##0.##")).setDisplayWidth(9);
    // Required but hidden, so the user cannot fill it in; the new-record hook below has to supply
    // a value or the row would lack a required field.
    QTable->addField(QStringLiteral("BAYI_KOD"), QMetaType::QString).setVisible(false).setRequired(true).setMaxLength(11);
    // Removes the Insert shortcut that the base constructor set; new rows are started with the
    // button.
    btnYeni->setShortcut(QKeySequence());
    QTable->onNewRecord = [](Dataset &ds) { ds.setValue(QStringLiteral("BAYI_KOD"), QStringLiteral("ZZ")); };
    QTable->setInsertSql(QStringLiteral("INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN, BAYI_KOD)"
                                        " VALUES (:ORG_TIP, :RABAT, :SIP_TIP, :ISK_ORAN, :BAYI_KOD)"));
    // The four key columns can change, so the condition uses their old values: moving a rebate
    // from class A to B still finds the row by A. A column added to the key would have to join
    // this condition and the one of the delete.
    QTable->setModifySql(QStringLiteral("UPDATE RABAT SET ORG_TIP = :ORG_TIP, RABAT = :RABAT, SIP_TIP = :SIP_TIP,"
                                        " ISK_ORAN = :ISK_ORAN, BAYI_KOD = :BAYI_KOD"
                                        " WHERE ORG_TIP = :OLD_ORG_TIP AND RABAT = :OLD_RABAT AND SIP_TIP = :OLD_SIP_TIP"
                                        " AND BAYI_KOD = :OLD_BAYI_KOD"));
    QTable->setDeleteSql(QStringLiteral("DELETE FROM RABAT WHERE ORG_TIP = :OLD_ORG_TIP AND RABAT = :OLD_RABAT"
                                        " AND SIP_TIP = :OLD_SIP_TIP AND BAYI_KOD = :OLD_BAYI_KOD"));
    // The rebate class offers the catch-all class "ZZ"; a part's own class is typed.
    GridCells::of(grid).setTextDropDown(QStringLiteral("RABAT"), {QStringLiteral("ZZ")}, true, 5);
    // Every delete, from the button or the grid, is asked once more here.
    QTable->beforeDelete = [](Dataset &) {
        // The exception leaves the delete before the row is removed. It needs a type of its own so
        // that btnSilClick() can tell a "no" from a real failure.
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) throw DeleteCancelled{};
    };
}

void TFormRabatBr::openTables()
{
    // The order types come with the table.
    ReadOrderTypeList();
    TFormOrderTableBr::openTables();
}

// Goes further than the base version by putting the row in edit at once. From then on a row is
// pending, even if nothing is typed, and closing or selecting will post it.
void TFormRabatBr::btnDegistirClick()
{
    if (!canWrite() || !QTable->hasCurrentRow()) return;
    QTable->edit();
    grid->treeView()->setFocus();
}

// Two questions come one after the other: this one, then the one in the before-delete hook. A "no"
// to the first ends here; a "no" to the second arrives as DeleteCancelled and returns without a
// refresh. Database errors are not caught here and pass on to the caller.
void TFormRabatBr::btnSilClick()
{
    if (!canWrite() || !QTable->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Silmek istiyor musunuz?"), BtnYesNo) != Answer::Yes) return;
    try {
        QTable->deleteRecord();
    } catch (const DeleteCancelled &) {
        return;
    }
    QTable->refresh();
}

// ---------------------------------------------------------------- payment types

TFormSipOdeBr::TFormSipOdeBr(QWidget *parent)
    : TFormOrderTableBr(QStringLiteral("FormSipOdeBr"), QStringLiteral("SİPARİŞ ÖDEME KAYITLARI"), isAdminUser(), parent)
{
    // A payment type that orders carry is not deleted.
    DeclareRecordReferences(QStringLiteral("SIPODE"), QStringLiteral("SIPODE_KOD"),
                            {{QStringLiteral("VERSIPMA"), QStringLiteral("ODE_TIP")},
                             {QStringLiteral("BAYIYPSP"), QStringLiteral("ODE_TIP")}});
    QTable->setSql(QStringLiteral("SELECT SIPODE_KOD, SIPODE_AD, SIPODE_ISK1, SIPODE_ISK2, SIPODE_ISK3 FROM SIPODE"
                                  " ORDER BY SIPODE_KOD"));
    QTable->addField(QStringLiteral("SIPODE_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Ödeme kod"))
        .setRequired(true).setMaxLength(5).setDisplayWidth(8);
    QTable->addField(QStringLiteral("SIPODE_AD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Ödeme Adı"))
        .setMaxLength(30).setDisplayWidth(24);
    QTable->addField(QStringLiteral("SIPODE_ISK1"), QMetaType::Double).setDisplayLabel(QStringLiteral("İskonto %"))
        .setDisplayFormat(QStringLiteral("#,##0.##")).setDisplayWidth(9);
    // The second and third discounts are hidden but stay in the field list, because the update
    // writes them back along with the rest; the values read are thus kept when a row is edited.
    QTable->addField(QStringLiteral("SIPODE_ISK2"), QMetaType::Double).setDisplayLabel(QStringLiteral("İskonto %")).setVisible(false);
    QTable->addField(QStringLiteral("SIPODE_ISK3"), QMetaType::Double).setDisplayLabel(QStringLiteral("İskonto %")).setVisible(false);
    QTable->setInsertSql(QStringLiteral("INSERT INTO SIPODE (SIPODE_KOD, SIPODE_AD, SIPODE_ISK1, SIPODE_ISK2, SIPODE_ISK3)"
                                        " VALUES (:SIPODE_KOD, :SIPODE_AD, :SIPODE_ISK1, :SIPODE_ISK2, :SIPODE_ISK3)"));
    // The cast makes the comparison ignore trailing blanks: a code read as "AB" plus three blanks
    // matches the stored AB.
    QTable->setModifySql(QStringLiteral("UPDATE SIPODE SET SIPODE_KOD = :SIPODE_KOD, SIPODE_AD = :SIPODE_AD,"
                                        " SIPODE_ISK1 = :SIPODE_ISK1, SIPODE_ISK2 = :SIPODE_ISK2, SIPODE_ISK3 = :SIPODE_ISK3"
                                        " WHERE SIPODE_KOD = :OLD_SIPODE_KOD::bpchar"));
    // The code is a fixed-width text read with its trailing blanks: compared as such, a code
    // shorter than five letters still finds its row.
    QTable->setDeleteSql(QStringLiteral("DELETE FROM SIPODE WHERE SIPODE_KOD = :OLD_SIPODE_KOD::bpchar"));
}

void TFormSipOdeBr::btnSecClick()
{
    // A row is needed here as well, since its code is the answer; a failed save also keeps the
    // dialog open.
    if (!postPending() || !QTable->hasCurrentRow()) return;
    result.SorguInt = 0;
    // The blanks that pad the code are cut off, so the caller gets "AB" and not the five-character
    // text.
    result.Tip1 = QTable->value(QStringLiteral("SIPODE_KOD")).toString().trimmed();
    accept();
}

// ---------------------------------------------------------------- entry routines

namespace {
// Runs one form modally and hands back its answer. The form lives on the stack and is gone on
// return, so the result is copied out first, and only after an accepted dialog; otherwise the
// caller sees SorguInt = -1.
template <class Form>
TSorgu runOrderTable(int mode)
{
    TSorgu out;
    out.SorguInt = -1;
    Form f;
    // Has to come before the dialog runs: without mode 1 the select button is hidden and the user
    // can look and edit but not choose.
    f.setMode(mode);
    if (Ui().execDialog(&f) == QDialog::Accepted) out = f.result;
    return out;
}
}   // namespace

// Pass mode 1 to let the user choose. Order types and payment types then return the chosen code in
// Tip1; discount rates and rebates report just that the dialog was accepted, with SorguInt = 0.
TSorgu ShowOrderTypes(int mode) { return runOrderTable<TFormSipTipBr>(mode); }
TSorgu ShowDiscountRates(int mode) { return runOrderTable<TFormIskontoBr>(mode); }
TSorgu ShowPartsDiscounts(int mode) { return runOrderTable<TFormRabatBr>(mode); }
TSorgu ShowOrderPaymentTypes(int mode) { return runOrderTable<TFormSipOdeBr>(mode); }
