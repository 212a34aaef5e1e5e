/*
 * Lists sales procedures and price circulars, edits one circular in its own window and builds its
 * printout. The procedure list writes its rows through its own dataset, while the circular list
 * hands new and existing circulars to the editor. The editor holds a header dataset and three
 * cached row sets (prices, procedure discounts, premiums) tied by the circular's number, and
 * saving writes the row sets and then the header in one transaction. The header's edit state
 * decides which buttons work, whether price rows may change and whether the window may close. The
 * printout reads the stored circular from the database, not from the window.
 */
#include "sales/price_circulars.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

namespace {

// One right governs both lists and the editor. The lists turn a missing right into the "O" passed
// to setrights, while the editor copies the answer into m_write when it is built, so a later
// change of rights does not reach a window that is already open.
bool marketingWrite() { return Rights::CanWrite(CurrentUser.diger05); }

// The editor's constructor runs this before its organisation box asks for "cxSirOrg" by name.
// PriceCircularPrint spells out the same codes 1 and 2 itself, so a further organisation has to be
// added in both places.
void registerCircularLists()
{
    static bool done = false;
    if (done) return;
    done = true;
    ValueLists::instance().put(QStringLiteral("cxSirOrg"), ValueLists::pairs({{0, QStringLiteral("-")},
                                                                              {1, QStringLiteral("Otomotiv")},
                                                                              {2, QStringLiteral("Otobüs")}}));
}

// Procedures and circulars that a fleet document names are kept.
void declareCircularUses()
{
    // The guard lets each caller declare the references without knowing who came first. Both list
    // constructors and deleteCircular call this, so the use check has its references even when
    // deleteCircular runs before either list has been opened.
    static bool done = false;
    if (done) return;
    done = true;
    DeclareRecordReferences(QStringLiteral("SATISPRO"), QStringLiteral("PRO_ID"),
                            {{QStringLiteral("SATISTEKM"), QStringLiteral("TEK_PRO_ID")}});
    DeclareRecordReferences(QStringLiteral("FIYATSIRKUM"), QStringLiteral("SIR_ID"),
                            {{QStringLiteral("SATISTEKM"), QStringLiteral("TEK_SIR_ID")}});
}

// The items of a drop-down read once: key -> name.
QVector<ValueListItem> circularKindItems(const QString &sql)
{
    // The query must give the key first and the name second. The key keeps its database type and
    // only the name is trimmed. The table is read when this is called, so a list built from the
    // result does not follow later changes.
    QVector<ValueListItem> items;
    const PgResult r = MainConnection().exec(sql);
    for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString().trimmed(), {}, -1, 0});
    return items;
}

// A null gives an empty cell, but a real zero prints as "0,00". Turkish separators are used
// whatever the system's locale, so 1234.5 becomes "1.234,50".
QString circularMoney(const QVariant &v)
{
    return v.isNull() ? QString() : QLocale(QLocale::Turkish).toString(v.toDouble(), 'f', 2);
}

} // namespace

// --- sales procedures ----------------------------------------------------------------------

TFormSatisProsedurBr::TFormSatisProsedurBr(QWidget *parent) : TFormListeBr(parent)
{
    declareCircularUses();
    setObjectName(QStringLiteral("FormSatisProsedurBr"));
    setWindowTitle(QStringLiteral("Satış Prosedürleri"));
    resize(820, 480);
    TableBr->setConnection(&MainConnection());
    setSqlLines({QStringLiteral("SELECT PRO_ID, PRO_TANIM, PRO_ISK, PRO_BILGI, PRO_SIRA, PRO_AKTIF"), QStringLiteral("FROM SATISPRO"),
                 QStringLiteral("WHERE 1=1"), QString(), QString(), QStringLiteral("ORDER BY PRO_ID")});
    TableBr->describeFields();
    key_field = QStringLiteral("PRO_ID");
    // The number is the largest + 1, drawn in the insert under the table's lock.
    TableBr->setInsertSql(QStringLiteral("INSERT INTO SATISPRO (PRO_ID, PRO_TANIM, PRO_ISK, PRO_BILGI, PRO_SIRA, PRO_AKTIF)"
                                         " VALUES (SP_NEW_TABLE_KEY('SATISPRO'), :PRO_TANIM, :PRO_ISK, :PRO_BILGI, :PRO_SIRA,"
                                         " COALESCE(:PRO_AKTIF, 1)) RETURNING PRO_ID"));
    // The row is found by the number it had when it was read, and PRO_ID is not among the columns
    // set, so a procedure keeps its number for as long as it exists.
    TableBr->setModifySql(QStringLiteral("UPDATE SATISPRO SET PRO_TANIM = :PRO_TANIM, PRO_ISK = :PRO_ISK, PRO_BILGI = :PRO_BILGI,"
                                         " PRO_SIRA = :PRO_SIRA, PRO_AKTIF = :PRO_AKTIF WHERE PRO_ID = :OLD_PRO_ID"));
    TableBr->setDeleteSql(QStringLiteral("DELETE FROM SATISPRO WHERE PRO_ID = :OLD_PRO_ID"));
    DefineFields(TableBr, {{.name = "PRO_ID", .caption = "Pro.No", .width = 7, .readOnly = true},
                           {.name = "PRO_TANIM", .caption = "Prosedür Tanım", .width = 30, .maxLength = 50, .required = true},
                           {.name = "PRO_ISK", .caption = "İskonto", .width = 8, .format = "#,##0.00"},
                           {.name = "PRO_BILGI", .caption = "Açıklama", .width = 40, .maxLength = 255},
                           {.name = "PRO_SIRA", .caption = "Sıra No", .hidden = true},
                           {.name = "PRO_AKTIF", .caption = "Aktif", .width = 6}});
    // A new procedure starts active. The COALESCE in the insert gives the same 1 if the value is
    // emptied before the row is written.
    TableBr->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("PRO_AKTIF"), 1);
        TableBrAfterInsert();
    };
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    btnPrint->hide();
    btnExport->hide();
    m_topPanel->hide();
    // The top panel is hidden on this form, so the select button is placed first in the bottom
    // row.
    m_bottom->insertWidget(0, btnSelect);
}

// Asks for confirmation first and looks for uses afterwards. A procedure whose number stands in
// SATISTEKM.TEK_PRO_ID gets a warning and stays; otherwise TableBr removes the current row with
// its own DELETE, which matches on OLD_PRO_ID.
void TFormSatisProsedurBr::btnDeleteClick()
{
    if (!editable || !TableBr->hasCurrentRow()) return;
    // Closes an open cell editor first, so that the question and the delete do not run over a
    // half-typed value.
    dbgridbr->commitEdits();
    if (!deleteok(false)) return;
    if (IsRecordInUse(MainConnection(), QStringLiteral("SATISPRO"), QStringLiteral("PRO_ID"), TableBr->value(QStringLiteral("PRO_ID")))) {
        ShowWarning(RecordInUseText());
        return;
    }
    TableBr->deleteRecord();
}

// Sets rights, key field and tag before createform, whose result is the key handed back as text. A
// null key becomes an empty string, so a caller tests for empty to learn that there is no key. A
// mode above 0 turns on the first two createform switches.
QString ShowSalesProcedures(int mode)
{
    auto *f = new TFormSatisProsedurBr;
    f->setrights(0, marketingWrite() ? QString() : QStringLiteral("O"));
    f->setkeyfield(QStringLiteral("PRO_ID"));
    f->setTag(mode);
    f->setsomethings();
    const QVariant key = f->createform(mode > 0, mode > 0, true, true, true, false);
    return key.isNull() ? QString() : key.toString();
}

// --- the circular list ---------------------------------------------------------------------

TFormBrFiyatSirkuler::TFormBrFiyatSirkuler(QWidget *parent) : TFormListeBr(parent)
{
    declareCircularUses();
    setObjectName(QStringLiteral("FormBrFiyatSirkuler"));
    setWindowTitle(QStringLiteral("Fiyat Sirküleri"));
    resize(820, 480);
    TableBr->setConnection(&MainConnection());
    setSqlLines({QStringLiteral("SELECT SIR_ID, SIR_BAS_TRH, SIR_BIT_TRH, SIR_ACIKLAMA"), QStringLiteral("FROM FIYATSIRKUM"),
                 QStringLiteral("WHERE 1=1"), QString(), QString(), QStringLiteral("ORDER BY SIR_ID")});
    TableBr->describeFields();
    DefineFields(TableBr, {{.name = "SIR_ID", .caption = "Kayıt No", .width = 8},
                           {.name = "SIR_BAS_TRH", .caption = "Başlangıç Tarihi", .width = 12, .format = "dd.MM.yyyy"},
                           {.name = "SIR_BIT_TRH", .caption = "Bitiş Tarihi", .width = 12, .format = "dd.MM.yyyy"},
                           {.name = "SIR_ACIKLAMA", .caption = "Açıklama", .width = 50}});
    key_field = QStringLiteral("SIR_ID");
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    // TableBr gets no insert, update or delete statement on this form, so there is nothing here to
    // save. New and changed circulars go through the editor window, and deletion goes through
    // deleteCircular.
    btnSave->hide();
    btnExport->hide();
}

// Passes id 0 with mode 1; the editor ignores the id in that mode and draws a number itself. The
// call returns as soon as the window is shown, so this list is not reloaded here when the circular
// is saved later.
void TFormBrFiyatSirkuler::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    EditPriceCircular(0, 1);
}

void TFormBrFiyatSirkuler::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    EditPriceCircular(TableBr->value(QStringLiteral("SIR_ID")).toInt(), 0);
}

// Removes a circular together with its prices, procedure discounts and premiums. The commit is
// reached only after all four deletes have succeeded, and the header goes last so that no step
// leaves rows without their circular. The circular's number is called DSIR_ID in the price table
// and PSIR_ID in the other two.
void TFormBrFiyatSirkuler::deleteCircular(int id)
{
    declareCircularUses();
    PgConnection &c = MainConnection();
    // The button handler shows a warning for the same case. This throw keeps the rule for a caller
    // that comes here directly, and it comes before the transaction starts.
    if (IsRecordInUse(c, QStringLiteral("FIYATSIRKUM"), QStringLiteral("SIR_ID"), id)) throw DbError(RecordInUseText());
    const QVariantMap p{{QStringLiteral("ID"), id}};
    Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM FIYATSIRKUD WHERE DSIR_ID = :ID"), p);
    c.exec(QStringLiteral("DELETE FROM FIYATSIRKUP WHERE PSIR_ID = :ID"), p);
    c.exec(QStringLiteral("DELETE FROM FIYATSIRKUPRIM WHERE PSIR_ID = :ID"), p);
    c.exec(QStringLiteral("DELETE FROM FIYATSIRKUM WHERE SIR_ID = :ID"), p);
    tx.commit();
}

void TFormBrFiyatSirkuler::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (!deleteok(false)) return;
    const int id = TableBr->value(QStringLiteral("SIR_ID")).toInt();
    if (IsRecordInUse(MainConnection(), QStringLiteral("FIYATSIRKUM"), QStringLiteral("SIR_ID"), id)) {
        ShowWarning(RecordInUseText());
        return;
    }
    deleteCircular(id);
    // The rows were deleted by direct statements that TableBr knows nothing about, so the list has
    // to be read again to lose the deleted circular.
    tablerefresh();
}

// Works like ShowSalesProcedures: the key comes back as text, and an empty string means there was
// none.
QString ShowPriceCirculars(int mode)
{
    auto *f = new TFormBrFiyatSirkuler;
    f->setrights(0, marketingWrite() ? QString() : QStringLiteral("O"));
    f->setkeyfield(QStringLiteral("SIR_ID"));
    f->setTag(mode);
    f->setsomethings();
    const QVariant key = f->createform(mode > 0, mode > 0, true, true, false, false);
    return key.isNull() ? QString() : key.toString();
}

// --- the circular's editor -----------------------------------------------------------------

TFormFiyatSikuEdit::TFormFiyatSikuEdit(int id, int mode, QWidget *parent) : EditorWindow(parent), m_write(marketingWrite())
{
    // The build order matters: datasets are given their statements and handlers, then opened, then
    // bound to controls, and the buttons follow. A new circular is started at the very end. Mode 1
    // means new; other modes load the circular given by id.
    registerCircularLists();
    setObjectName(QStringLiteral("FormFiyatSikuEdit"));
    setWindowTitle(QStringLiteral("Fiyat Sirküler Edit"));
    // The window frees itself when it closes, and the header dataset goes with it as its child.
    // Code that opens the editor should not hold on to the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 640);
    PgConnection *c = &MainConnection();

    // The header, written last in the save's transaction. A new circular takes its number
    // when it starts, and the number becomes the statement's key.
    QSirM = new Dataset(c, this);
    QSirM->setObjectName(QStringLiteral("QSirM"));
    QSirM->setSql(QStringLiteral("SELECT * FROM FIYATSIRKUM WHERE SIR_ID = :SIR_ID"));
    QSirM->setInsertSql(QStringLiteral("INSERT INTO FIYATSIRKUM (SIR_ID, SIR_BAS_TRH, SIR_BIT_TRH, SIR_ACIKLAMA, ORG_TIP, INS_DATE,"
                                       " INS_USER, UPD_DATE, UPD_USER) VALUES (:SIR_ID, :SIR_BAS_TRH, :SIR_BIT_TRH, :SIR_ACIKLAMA,"
                                       " :ORG_TIP, clock_timestamp(), :INS_USER, :UPD_DATE, :UPD_USER) RETURNING INS_DATE"));
    QSirM->setModifySql(QStringLiteral("UPDATE FIYATSIRKUM SET SIR_BAS_TRH = :SIR_BAS_TRH, SIR_BIT_TRH = :SIR_BIT_TRH,"
                                       " SIR_ACIKLAMA = :SIR_ACIKLAMA, ORG_TIP = :ORG_TIP, UPD_DATE = :UPD_DATE, UPD_USER = :UPD_USER"
                                       " WHERE SIR_ID = :OLD_SIR_ID"));
    // A new circular opens the header with -1, meant to match no stored row, so the form starts
    // empty until append runs.
    QSirM->setParam(QStringLiteral("SIR_ID"), mode == 1 ? -1 : id);
    // The number is put in the record and in the query parameter, so a rerun of the header query
    // asks for this circular instead of -1. ORG_TIP starts at 0, shown as "-", which
    // btnListeleClick refuses until an organisation is chosen.
    QSirM->onNewRecord = [this](Dataset &d) {
        const int no = MainConnection().exec(QStringLiteral("SELECT YENINO FROM SP_NEW_FIYATSIRK()")).value(0, 0).toInt();
        d.setValue(QStringLiteral("SIR_ID"), no);
        d.setValue(QStringLiteral("ORG_TIP"), 0);
        d.setValue(QStringLiteral("INS_USER"), CurrentUser.per_kod);
        QSirM->setParam(QStringLiteral("SIR_ID"), no);
    };
    // Stops any edit of the header that goes through the dataset, not just one begun with the
    // button, when the user may not write. SilentAbort ends the attempt without a message of its
    // own from here.
    QSirM->beforeEdit = [this](Dataset &) {
        if (!m_write) throw SilentAbort();
    };
    connect(QSirM, &Dataset::stateChanged, this, [this](Dataset::State) { updateState(); });

    // The three row sets keep their changes until "Sakla".
    const auto rows = [&](const char *name, const DatasetStatements &sql, const char *link) {
        // Each row set starts on -1 and stamps its link column with the header's number in every
        // new row. The link name is copied into a QString because the handler runs long after this
        // helper has returned.
        Dataset *d = CachedDataset(this, c, name, sql);
        d->setParam(QStringLiteral("SIR_ID"), -1);
        const QString linkField = QLatin1String(link);
        d->onNewRecord = [this, linkField](Dataset &r) { r.setValue(linkField, circularId()); };
        return d;
    };
    // A price row is changed only where all seven columns still hold what was read; the
    // comparison treats an empty currency as a value, so such a row is found too.
    QSirD = rows(
        "QSirD",
        {QStringLiteral("SELECT D.DSIR_ID, D.MODEL_KOD, M.ARC_MODEL_ADI, D.EKIP_TIP, D.EKIP_ID, D.FIYAT_DVZ, D.DOVIZ_KOD,"
                        " D.FIYAT_MIN, D.KATKI_TUT FROM FIYATSIRKUD D LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = D.MODEL_KOD"
                        " WHERE D.DSIR_ID = :SIR_ID ORDER BY D.MODEL_KOD, D.EKIP_TIP, D.EKIP_ID"),
         QStringLiteral(
             "INSERT INTO FIYATSIRKUD (DSIR_ID, MODEL_KOD, EKIP_TIP, EKIP_ID, FIYAT_DVZ, DOVIZ_KOD, FIYAT_MIN, KATKI_TUT)"
             " VALUES (:DSIR_ID, :MODEL_KOD, :EKIP_TIP, :EKIP_ID, :FIYAT_DVZ, :DOVIZ_KOD, :FIYAT_MIN, :KATKI_TUT)"),
         QStringLiteral("UPDATE FIYATSIRKUD SET DSIR_ID = :DSIR_ID, MODEL_KOD = :MODEL_KOD, EKIP_TIP = :EKIP_TIP,"
                        " EKIP_ID = :EKIP_ID, FIYAT_DVZ = :FIYAT_DVZ, DOVIZ_KOD = :DOVIZ_KOD, FIYAT_MIN = :FIYAT_MIN,"
                        " KATKI_TUT = :KATKI_TUT"
                        " WHERE DSIR_ID IS NOT DISTINCT FROM :OLD_DSIR_ID AND MODEL_KOD IS NOT DISTINCT FROM :OLD_MODEL_KOD"
                        " AND EKIP_TIP IS NOT DISTINCT FROM :OLD_EKIP_TIP AND EKIP_ID IS NOT DISTINCT FROM :OLD_EKIP_ID"
                        " AND FIYAT_DVZ IS NOT DISTINCT FROM :OLD_FIYAT_DVZ AND DOVIZ_KOD IS NOT DISTINCT FROM :OLD_DOVIZ_KOD"
                        " AND FIYAT_MIN IS NOT DISTINCT FROM :OLD_FIYAT_MIN"),
         QStringLiteral("DELETE FROM FIYATSIRKUD WHERE DSIR_ID = :OLD_DSIR_ID AND MODEL_KOD = :OLD_MODEL_KOD"
                        " AND EKIP_TIP = :OLD_EKIP_TIP AND EKIP_ID = :OLD_EKIP_ID")},
        "DSIR_ID");
    // Price rows may be changed or deleted only while the header is being edited or inserted. The
    // other two row sets have no such handler, so they can hold pending changes while the header
    // is at rest; closeRule and the save and cancel buttons allow for that.
    const auto headerEditing = [this](Dataset &) {
        if (!QSirM->isEditing()) throw SilentAbort();
    };
    QSirD->beforeEdit = headerEditing;
    QSirD->beforeDelete = headerEditing;
    // This replaces the handler that the helper installed, so it must set DSIR_ID itself. EKIP_TIP
    // and EKIP_ID need real starting values because the DELETE compares them with a plain "=",
    // which a null never satisfies.
    QSirD->onNewRecord = [this](Dataset &r) {
        r.setValue(QStringLiteral("DSIR_ID"), circularId());
        r.setValue(QStringLiteral("EKIP_TIP"), QStringLiteral("0"));
        r.setValue(QStringLiteral("EKIP_ID"), 0);
    };
    // The user can change the procedure of an existing row, so the UPDATE looks for the old
    // number. Turning procedure 3 into 5 sets PRO_ID to 5 where OLD_PRO_ID is 3. The premium rows
    // work the same way with PRIM_ID.
    QSirP = rows("QSirP",
                 {QStringLiteral("SELECT PSIR_ID, PRO_ID, PRO_ISK FROM FIYATSIRKUP WHERE PSIR_ID = :SIR_ID ORDER BY PRO_ID"),
                  QStringLiteral("INSERT INTO FIYATSIRKUP (PSIR_ID, PRO_ID, PRO_ISK) VALUES (:PSIR_ID, :PRO_ID, :PRO_ISK)"),
                  QStringLiteral("UPDATE FIYATSIRKUP SET PRO_ID = :PRO_ID, PRO_ISK = :PRO_ISK WHERE PSIR_ID = :OLD_PSIR_ID"
                                 " AND PRO_ID = :OLD_PRO_ID"),
                  QStringLiteral("DELETE FROM FIYATSIRKUP WHERE PSIR_ID = :OLD_PSIR_ID AND PRO_ID = :OLD_PRO_ID")},
                 "PSIR_ID");
    QSirPrim = rows("QSirPrim",
                    {QStringLiteral("SELECT PSIR_ID, PRIM_ID, PRIM_TUTAR, PRIM_VAR FROM FIYATSIRKUPRIM WHERE PSIR_ID = :SIR_ID"
                                    " ORDER BY PRIM_ID"),
                     QStringLiteral("INSERT INTO FIYATSIRKUPRIM (PSIR_ID, PRIM_ID, PRIM_TUTAR, PRIM_VAR)"
                                    " VALUES (:PSIR_ID, :PRIM_ID, :PRIM_TUTAR, :PRIM_VAR)"),
                     QStringLiteral("UPDATE FIYATSIRKUPRIM SET PRIM_ID = :PRIM_ID, PRIM_TUTAR = :PRIM_TUTAR, PRIM_VAR = :PRIM_VAR"
                                    " WHERE PSIR_ID = :OLD_PSIR_ID AND PRIM_ID = :OLD_PRIM_ID"),
                     QStringLiteral("DELETE FROM FIYATSIRKUPRIM WHERE PSIR_ID = :OLD_PSIR_ID AND PRIM_ID = :OLD_PRIM_ID")},
                    "PSIR_ID");
    // openCircular reopens only the header, so it relies on this master link to bring the three
    // row sets along. Without the write right they are read-only as well, since the header's
    // beforeEdit handler does not cover them.
    for (Dataset *d : {QSirD, QSirP, QSirPrim}) {
        d->setMaster(QSirM);
        if (!m_write) d->setReadOnly(true);
    }
    QSirM->open();
    for (Dataset *d : {QSirD, QSirP, QSirPrim}) d->open();
    // FIYAT_MIN is not shown, yet btnListeleClick fills it and the UPDATE compares its old value,
    // so it has to stay in the row set. ARC_MODEL_ADI comes from the join with MODEL and is not
    // written back, hence read-only.
    DefineFields(QSirD, {{.name = "DSIR_ID", .hidden = true},
                         {.name = "MODEL_KOD", .caption = "Model Kod", .width = 14, .maxLength = 30, .required = true},
                         {.name = "ARC_MODEL_ADI", .caption = "Tanım", .width = 30, .readOnly = true},
                         {.name = "EKIP_TIP", .caption = "Ekipman Tip", .width = 6, .maxLength = 1, .required = true},
                         {.name = "EKIP_ID", .caption = "Ekipman No", .width = 6, .required = true},
                         {.name = "FIYAT_DVZ", .caption = "Bayi Alış Fiyat", .width = 12, .format = "#,##0.00"},
                         {.name = "DOVIZ_KOD", .caption = "Döviz", .width = 6, .maxLength = 5},
                         {.name = "FIYAT_MIN", .caption = "Min.Fiyat", .format = "#,##0.00", .hidden = true},
                         {.name = "KATKI_TUT", .caption = "Katkı", .width = 10, .format = "#,##0.00"}});
    DefineFields(QSirP, {{.name = "PSIR_ID", .hidden = true},
                         {.name = "PRO_ID", .caption = "Prosedür Türü", .width = 30, .required = true},
                         {.name = "PRO_ISK", .caption = "İskonto Oranı", .width = 10, .format = "#,##0.00"}});
    DefineFields(QSirPrim, {{.name = "PSIR_ID", .hidden = true},
                            {.name = "PRIM_ID", .caption = "Prim Türü", .width = 30, .required = true},
                            {.name = "PRIM_TUTAR", .caption = "Prim Tutar", .width = 12, .format = "#,##0.00"},
                            {.name = "PRIM_VAR", .caption = "Var/Yok", .width = 6}});

    // --- layout -------------------------------------------------------------------------
    QVBoxLayout *lay = contentLayout();
    auto *head = new QGridLayout;
    lay->addLayout(head);
    // Names the control after its field, so SIR_ID gives "edSIR_ID", ties it to the header and
    // returns the same pointer with its own type, which lets a control be created and bound in one
    // expression.
    const auto bind = [this](auto *e, const char *field) {
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QSirM, QLatin1String(field));
        return e;
    };
    auto *edNo = bind(new DBEdit(this), "SIR_ID");
    // The number is already stamped into rows added to the circular. Typing another one here would
    // leave those rows pointing at the old number.
    edNo->link().setReadOnly(true);
    auto *edBas = bind(new DBDateEdit(this), "SIR_BAS_TRH");
    auto *edBit = bind(new DBDateEdit(this), "SIR_BIT_TRH");
    auto *edAcik = bind(new DBEdit(this), "SIR_ACIKLAMA");
    edAcik->setMaxLength(100);
    auto *cbOrg = bind(new DBComboBox(this), "ORG_TIP");
    cbOrg->setValueList(QStringLiteral("cxSirOrg"));
    auto *edIns = bind(new DBEdit(this), "INS_DATE");
    // INS_DATE is set by the database clock in the INSERT and comes back through RETURNING, so it
    // is not for typing.
    edIns->link().setReadOnly(true);
    head->addWidget(new QLabel(QStringLiteral("Sirküler No")), 0, 0);
    head->addWidget(edNo, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Organizasyon")), 0, 2);
    head->addWidget(cbOrg, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Kayıt Tarih")), 0, 4);
    head->addWidget(edIns, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("Geçerlilk Baş.")), 1, 0);
    head->addWidget(edBas, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Geçerlilk Bit.")), 1, 2);
    head->addWidget(edBit, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Açıklama")), 2, 0);
    head->addWidget(edAcik, 2, 1, 1, 5);
    head->setColumnStretch(5, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl, 1);
    gridFiyat = DatasetGrid(this, "gridFiyat", QSirD, true);
    ApplyFieldCaptions(gridFiyat, QSirD);
    // The Insert key is caught in eventFilter, which compares the watched object with this grid's
    // tree view. The filter therefore goes in only after gridFiyat has been assigned.
    gridFiyat->treeView()->installEventFilter(this);
    {
        // The currency code serves as both key and label. The list is copied into the function
        // given to the grid because that function outlives this block.
        QVector<ValueListItem> currencies;
        const PgResult r = c->exec(QStringLiteral("SELECT DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"));
        for (int i = 0; i < r.rowCount(); ++i) currencies.append({r.value(i, 0), r.value(i, 0).toString(), {}, -1, 0});
        GridCells::of(gridFiyat).setRowDropDown(QStringLiteral("DOVIZ_KOD"), [currencies](int) { return currencies; }, true);
    }
    PageControl->addTab(gridFiyat, QStringLiteral("Fiyat Listesi"));
    // Builds a tab for procedures or premiums. The drop-down's items are read once, while the tab
    // is being built, and kept inside the function. The navigator appears only with the write
    // right; the price tab has none, as its rows come from the Insert key or btnListeleClick.
    const auto page = [&](Dataset *d, const char *gridName, const char *prefix, const QString &caption, const char *kindField,
                          const QString &kindsSql) {
        auto *w = new QWidget(this);
        auto *l = new QVBoxLayout(w);
        GridView *g = DatasetGrid(w, gridName, d, m_write);
        ApplyFieldCaptions(g, d);
        GridCells::of(g).setRowDropDown(QLatin1String(kindField), [items = circularKindItems(kindsSql)](int) { return items; });
        if (m_write) l->addLayout(DatasetNavigator(w, QLatin1String(prefix), d, g));
        l->addWidget(g, 1);
        PageControl->addTab(w, caption);
        return g;
    };
    gridPro = page(QSirP, "gridPro", "navPro", QStringLiteral("Prosedür İskontoları"), "PRO_ID",
                   QStringLiteral("SELECT PRO_ID, PRO_TANIM FROM SATISPRO WHERE PRO_AKTIF = 1 ORDER BY PRO_ID"));
    gridPrim = page(QSirPrim, "gridPrim", "navPrim", QStringLiteral("Primler"), "PRIM_ID",
                    QStringLiteral("SELECT PRIM_ID, PRIM_TANIM FROM SATISPRIM WHERE PRIM_AKTIF = 1 ORDER BY PRIM_ID"));
    // 1 is ticked and 0 is not. The printout follows the same rule: 1 prints "Var" and anything
    // else, null included, prints "Yok".
    GridCells::of(gridPrim).setCheckBox(QStringLiteral("PRIM_VAR"), 1, 0);
    PageControl->setCurrentIndex(0);

    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnListele = addButton("btnListele", QStringLiteral("Kalemleri Listele"), [this] { btnListeleClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnYazdir = addButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    btnKapat = addCloseButton();
    setCloseRule([this] { return closeRule(); });

    // The append comes after the buttons exist because its state change runs updateState, which
    // touches five of them. Without the write right a new circular is not started and the form
    // stays empty.
    if (mode == 1 && m_write) QSirM->append();
    updateState();
}

// Returns 0 when there is no header row. An unsaved new circular counts as having a number, since
// it is drawn on append, so rows can be linked before the header is stored. Callers treat 0 or
// less as no circular.
int TFormFiyatSikuEdit::circularId() const
{
    return QSirM->isActive() && (QSirM->hasCurrentRow() || QSirM->isEditing()) ? QSirM->value(QStringLiteral("SIR_ID")).toInt() : 0;
}

void TFormFiyatSikuEdit::updateState()
{
    if (!btnSakla) return;   // while the form is being built
    const bool editing = QSirM->isEditing();
    btnDegistir->setEnabled(m_write && !editing && QSirM->hasCurrentRow());
    // Filling the lists replaces every row, so it is offered only for a circular that has not been
    // saved yet.
    btnListele->setEnabled(m_write && QSirM->state() == Dataset::Insert);
    // Save and cancel depend on the right alone, not on the header's state, because procedure and
    // premium rows may be pending while the header is not being edited.
    btnSakla->setEnabled(m_write);
    btnIptal->setEnabled(m_write);
    btnYazdir->setEnabled(!editing && QSirM->hasCurrentRow());
}

// Returning false keeps the window open. A header that is merely in edit state blocks closing too,
// even when nothing has been typed.
bool TFormFiyatSikuEdit::closeRule()
{
    // Pending procedure and premium rows are unsaved too.
    if (QSirM->isEditing() || AnyUnsavedChanges({QSirD, QSirP, QSirPrim})) {
        ShowError(QStringLiteral("Değişikliği Saklamalı yada İptal Etmelisiniz!"));
        return false;
    }
    return true;
}

// The change stamps are set when editing starts, not when it is saved, so UPD_DATE holds the
// server's time at the press of the button. A new circular does not pass through here, and nothing
// else in the editor fills these two fields.
void TFormFiyatSikuEdit::btnDegistirClick()
{
    if (!m_write || !QSirM->hasCurrentRow() || QSirM->isEditing()) return;
    QSirM->edit();
    QSirM->setValue(QStringLiteral("UPD_DATE"), ServerNow());
    QSirM->setValue(QStringLiteral("UPD_USER"), CurrentUser.per_kod);
}

bool TFormFiyatSikuEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridFiyat->treeView() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        // Exceptions must not pass through Qt's event delivery, hence the guarded call. The key
        // counts as handled even when addPriceRow declines, so the grid does not act on it as
        // well.
        RunGuarded([this] { addPriceRow(); });
        return true;
    }
    return EditorWindow::eventFilter(watched, event);
}

// Does nothing unless the header is being edited and has a number. The open cell and the current
// row are finished before the new row is appended, so the earlier entry is not lost. The cursor
// then goes to the model code, or the grid just takes the focus if that cell cannot be opened.
void TFormFiyatSikuEdit::addPriceRow()
{
    if (!QSirM->isEditing() || circularId() <= 0) return;
    gridFiyat->commitEdits();
    if (QSirD->isEditing()) QSirD->post();
    QSirD->append();
    if (!gridFiyat->editCell(QSirD->recNo(), QStringLiteral("MODEL_KOD"))) gridFiyat->setFocus();
}

// Fills a new circular from the master tables: orderable models of the chosen organisation, active
// procedures and active premiums. With ORG_TIP 1 only models whose ORG_TIP is 1 are taken; with 0
// it warns and leaves the rows alone. The rows stay in the cached sets until the save.
void TFormFiyatSikuEdit::btnListeleClick()
{
    if (!m_write || QSirM->state() != Dataset::Insert) return;
    // Pushes a choice just made in the organisation box into the dataset. Without it the next line
    // could still read the old ORG_TIP.
    QSirM->writePendingEdits();
    const int org = QSirM->value(QStringLiteral("ORG_TIP")).toInt();
    if (org <= 0) {
        ShowWarning(QStringLiteral("Oganizasyon seçiniz!"));
        return;
    }
    // Every run replaces all three row sets of the new circular.
    DropUnsavedChanges({QSirD, QSirP, QSirPrim});
    PgConnection &c = MainConnection();
    const PgResult models = c.exec(QStringLiteral("SELECT ARC_MODEL_KODU, ARC_MODEL_ADI, ALISFIYAT_DOVIZ, FYT_KUR, MALIYET_FYT_DOVIZ"
                                                  " FROM MODEL WHERE SIP_VERILEBILIR AND ORG_TIP = :ORG ORDER BY ARC_MODEL_KODU"),
                                   {{QStringLiteral("ORG"), org}});
    // append already sets DSIR_ID, EKIP_TIP and EKIP_ID through the new-record handler, so only
    // the model's values are copied. KATKI_TUT is left empty for the user to fill in.
    for (int i = 0; i < models.rowCount(); ++i) {
        QSirD->append();
        QSirD->setValue(QStringLiteral("MODEL_KOD"), models.value(i, 0));
        QSirD->setValue(QStringLiteral("ARC_MODEL_ADI"), models.value(i, 1));
        QSirD->setValue(QStringLiteral("FIYAT_DVZ"), models.value(i, 2));
        QSirD->setValue(QStringLiteral("DOVIZ_KOD"), models.value(i, 3));
        QSirD->setValue(QStringLiteral("FIYAT_MIN"), models.value(i, 4));
        QSirD->post();
    }
    // The discount is copied into the circular, so a later change of PRO_ISK in SATISPRO does not
    // alter circulars that already hold their own value.
    const PgResult procedures = c.exec(QStringLiteral("SELECT PRO_ID, PRO_ISK FROM SATISPRO WHERE PRO_AKTIF = 1 ORDER BY PRO_ID"));
    for (int i = 0; i < procedures.rowCount(); ++i) {
        QSirP->append();
        QSirP->setValue(QStringLiteral("PRO_ID"), procedures.value(i, 0));
        QSirP->setValue(QStringLiteral("PRO_ISK"), procedures.value(i, 1));
        QSirP->post();
    }
    const PgResult premiums = c.exec(QStringLiteral("SELECT PRIM_ID, PRIM_TUTAR FROM SATISPRIM WHERE PRIM_AKTIF = 1 ORDER BY PRIM_ID"));
    for (int i = 0; i < premiums.rowCount(); ++i) {
        QSirPrim->append();
        QSirPrim->setValue(QStringLiteral("PRIM_ID"), premiums.value(i, 0));
        QSirPrim->setValue(QStringLiteral("PRIM_TUTAR"), premiums.value(i, 1));
        // Each premium starts as included; the user unticks those that do not apply.
        QSirPrim->setValue(QStringLiteral("PRIM_VAR"), 1);
        QSirPrim->post();
    }
    // The appends leave each set on its last row, so the cursors go back to the top.
    for (Dataset *d : {QSirD, QSirP, QSirPrim}) d->first();
}

// Returns true only when everything has been written. Open grid cells and header controls are
// flushed first, because a value still in an editor would otherwise miss the save. On failure the
// circular is not reloaded.
bool TFormFiyatSikuEdit::btnSaklaClick()
{
    if (!m_write) return false;
    for (GridView *g : {gridFiyat, gridPro, gridPrim}) g->commitEdits();
    QSirM->writePendingEdits();
    const int id = circularId();
    // Premiums, procedure discounts and prices, then the header, in one transaction.
    const bool saved = SaveCachedDatasets(MainConnection(), {QSirPrim, QSirP, QSirD}, [this] {
        // When only procedure or premium rows were changed, the header is not in edit and there is
        // nothing to post.
        if (QSirM->isEditing()) QSirM->post();
    });
    if (!saved) return false;
    openCircular(id);
    return true;
}

// Rereads the circular from the database. After circular 41 is saved, the header query runs again
// with SIR_ID = 41, so the form shows the stored row. The parameter is set while the dataset is
// closed, so that open uses it.
void TFormFiyatSikuEdit::openCircular(int id)
{
    QSirM->close();
    QSirM->setParam(QStringLiteral("SIR_ID"), id);
    QSirM->open();
    updateState();
}

// Only a clear Yes discards the changes; No and Cancel both leave everything as it is.
void TFormFiyatSikuEdit::btnIptalClick()
{
    if (!m_write) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("İptal etmek istediğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    DropUnsavedChanges({QSirD, QSirP, QSirPrim});
    // Has to be read before cancel, which ends the insert state. A cancelled new circular has
    // nothing left to show, so the window closes, and closeRule lets it because both the rows and
    // the header have been dropped by then.
    const bool wasNew = QSirM->state() == Dataset::Insert;
    if (QSirM->isEditing()) QSirM->cancel();
    updateState();
    if (wasNew) close();
}

// The print reads stored rows, so it is refused while the header is being edited, when the window
// and the database may differ.
void TFormFiyatSikuEdit::btnYazdirClick()
{
    if (QSirM->isEditing() || circularId() <= 0) return;
    PreviewDocument(PriceCircularPrint(circularId()), this);
}

// Builds the document as a list of bands in print order: title, criteria, column headings, prices,
// then procedures and premiums under their own headings. An unknown circular gives a document with
// title and columns but no bands.
PrintDocument PriceCircularPrint(int circularId)
{
    PgConnection &c = MainConnection();
    const QVariantMap id{{QStringLiteral("ID"), circularId}};
    const PgResult h = c.exec(QStringLiteral("SELECT SIR_ID, SIR_BAS_TRH, SIR_BIT_TRH, SIR_ACIKLAMA, ORG_TIP FROM FIYATSIRKUM WHERE SIR_ID = :ID"), id);
    PrintDocument d;
    d.title = QStringLiteral("Fiyat Sirküler");
    d.columns = {{QStringLiteral("Model Kod"), 2}, {QStringLiteral("Tanım"), 4}, {QStringLiteral("Bayi Alış Fiyat"), 2, Qt::AlignRight},
                 {QStringLiteral("Döviz"), 1}, {QStringLiteral("Katkı"), 2, Qt::AlignRight}};
    if (h.rowCount() == 0) return d;
    const auto date = [](const QVariant &v) { return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yyyy")); };
    const int org = h.value(0, 4).toInt();
    d.bands << PrintBand{PrintBand::Title, 0, QStringLiteral("FİYAT SİRKÜLERİ")};
    // The four values are filled in by a single arg call, so a "%1" inside one of them would not
    // be replaced again. A missing date leaves its side of the range blank.
    d.bands << PrintBand{PrintBand::Criteria, 0,
                         QStringLiteral("Sirküler No: %1   Geçerlilik: %2 - %3   Organizasyon: %4")
                             .arg(h.value(0, 0).toString(), date(h.value(0, 1)), date(h.value(0, 2)),
                                  org == 1 ? QStringLiteral("Otomotiv") : org == 2 ? QStringLiteral("Otobüs") : QStringLiteral("-"))};
    // A description of nothing but spaces adds no line.
    if (!h.value(0, 3).toString().trimmed().isEmpty()) d.bands << PrintBand{PrintBand::Criteria, 0, h.value(0, 3).toString().trimmed()};
    d.bands << PrintBand{PrintBand::ColumnHeader};
    const PgResult prices = c.exec(QStringLiteral("SELECT D.MODEL_KOD, M.ARC_MODEL_ADI, D.FIYAT_DVZ, D.DOVIZ_KOD, D.KATKI_TUT FROM FIYATSIRKUD D"
                                                  " LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = D.MODEL_KOD WHERE D.DSIR_ID = :ID"
                                                  " ORDER BY D.MODEL_KOD, D.EKIP_TIP, D.EKIP_ID"),
                                   id);
    // The cells follow the order of d.columns. The left join keeps a price whose model is no
    // longer in MODEL; its name is then blank.
    for (int i = 0; i < prices.rowCount(); ++i)
        d.bands << PrintBand{PrintBand::Detail, 0, {},
                             {prices.value(i, 0).toString(), prices.value(i, 1).toString(), circularMoney(prices.value(i, 2)),
                              prices.value(i, 3).toString(), circularMoney(prices.value(i, 4))}};
    const PgResult procedures = c.exec(QStringLiteral("SELECT S.PRO_TANIM, P.PRO_ISK FROM FIYATSIRKUP P LEFT JOIN SATISPRO S ON S.PRO_ID = P.PRO_ID"
                                                      " WHERE P.PSIR_ID = :ID ORDER BY P.PRO_ID"),
                                       id);
    // The heading is printed only when there are rows below it. Names go under "Tanım" and
    // discounts under the price column, with empty strings holding the other places, so a discount
    // of 12.5 prints as "%12,50" in the third column.
    if (procedures.rowCount() > 0) {
        d.bands << PrintBand{PrintBand::GroupHeader, 0, QStringLiteral("Prosedür İskontoları")};
        for (int i = 0; i < procedures.rowCount(); ++i)
            d.bands << PrintBand{PrintBand::Detail, 0, {},
                                 {QString(), procedures.value(i, 0).toString(), QStringLiteral("%") + circularMoney(procedures.value(i, 1)), QString(), QString()}};
    }
    const PgResult premiums = c.exec(QStringLiteral("SELECT S.PRIM_TANIM, P.PRIM_TUTAR, P.PRIM_VAR FROM FIYATSIRKUPRIM P"
                                                    " LEFT JOIN SATISPRIM S ON S.PRIM_ID = P.PRIM_ID WHERE P.PSIR_ID = :ID ORDER BY P.PRIM_ID"),
                                     id);
    // Premiums share the five columns too: the amount stands under the price and "Var" or "Yok"
    // under the currency.
    if (premiums.rowCount() > 0) {
        d.bands << PrintBand{PrintBand::GroupHeader, 0, QStringLiteral("Primler")};
        for (int i = 0; i < premiums.rowCount(); ++i)
            d.bands << PrintBand{PrintBand::Detail, 0, {},
                                 {QString(), premiums.value(i, 0).toString(), circularMoney(premiums.value(i, 1)),
                                  premiums.value(i, 2).toInt() == 1 ? QStringLiteral("Var") : QStringLiteral("Yok"), QString()}};
    }
    return d;
}

// Each call opens a window of its own, even for a circular that is already open, and returns
// without waiting for it to close.
void EditPriceCircular(int circularId, int mode)
{
    auto *f = new TFormFiyatSikuEdit(circularId, mode);
    f->show();
    f->raise();
}
