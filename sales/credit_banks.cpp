/*
 * Keeps the banks that give credit and the credit terms each offers, as two editable lists that
 * can also serve as pickers. An entry routine at the end builds a list window, passes it the
 * user's rights and key field, runs it and turns the key that comes back into its result. The
 * constructors first declare which application columns name a bank or term and, for terms,
 * register the value lists behind the captions; the grid set-up and the delete checks rely on
 * that. Both lists share the main connection, and a bank is deleted together with its terms in one
 * transaction.
 */
#include "sales/credit_banks.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {

// The banks by name, for the terms' bank column.
void registerBankList()
{
    QVector<ValueListItem> items;
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT BANKA_ID, BANKA_ADI FROM KREDIBANKA ORDER BY BANKA_ADI"));
    for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0).toInt(), r.value(i, 1).toString().trimmed(), {}, -1, 0});
    ValueLists::instance().put(QStringLiteral("cxKrediBanka"), items);
}

// Runs each time a terms window is built, so the bank names and model codes are read afresh for
// that window.
void registerCreditLists()
{
    ValueLists::instance().put(QStringLiteral("cxKrediMusTip"), ValueLists::pairs({{0, QStringLiteral("Bireysel")},
                                                                                   {1, QStringLiteral("Kurumsal")},
                                                                                   {9, QStringLiteral("Tümü")}}));
    // Positions 0 to 5 are the six fixed pairs and the MODELKOD rows start at 6, so the insert
    // below lands between the two groups. If the number of fixed pairs changes, that 6 must change
    // with it.
    QVector<ValueListItem> models = CreditModelChoices();
    // Terms written before "Hafif Ticari+Ticari" was stored as "HT;OB" keep their caption.
    models.insert(6, {QStringLiteral("HT;OM"), QStringLiteral("Hafif Ticari+Ticari"), {}, -1, 0});
    // This list only supplies captions. The MODEL drop-down is filled from CreditModelChoices()
    // without the added entry, so "HT;OM" is still shown in words but cannot be picked for a term.
    ValueLists::instance().put(QStringLiteral("cxKrediModel"), models);
    registerBankList();
}

// What names a bank or a term.
void declareCreditUses()
{
    // The declarations are needed once per run, while the constructors and deleteBank each call
    // this.
    static bool done = false;
    if (done) return;
    done = true;
    // A bank can be named in three columns of the application file and in one of its bank rows.
    // KREDIORAN is not declared here because a bank's own terms do not keep it from being deleted;
    // deleteBank removes them with it.
    DeclareRecordReferences(QStringLiteral("KREDIBANKA"), QStringLiteral("BANKA_ID"),
                            {{QStringLiteral("KREDIBASVURU"), QStringLiteral("MUS_BANKA")},
                             {QStringLiteral("KREDIBASVURU"), QStringLiteral("BV_BANKA")},
                             {QStringLiteral("KREDIBASVURU"), QStringLiteral("KABUL_BANKA")},
                             {QStringLiteral("KREDIBASVURUD"), QStringLiteral("BV_BANKA")}});
    DeclareRecordReferences(QStringLiteral("KREDIORAN"), QStringLiteral("ORAN_ID"),
                            {{QStringLiteral("KREDIBASVURUD"), QStringLiteral("ORAN_ID")}});
}

// Gives the letter for setrights: empty when the user may write under arac_sat, "O" otherwise.
QString writeLetter() { return Rights::CanWrite(CurrentUser.arac_sat) ? QString() : QStringLiteral("O"); }

} // namespace

// Builds the choices from six fixed entries, some of which join several codes with ";", followed
// by the MODELKOD codes in order. A code from the table is its own caption. The table is queried
// on each call.
QVector<ValueListItem> CreditModelChoices()
{
    QVector<ValueListItem> items = ValueLists::pairs({{QStringLiteral("OM"), QStringLiteral("Binek")},
                                                      {QStringLiteral("HT"), QStringLiteral("Hafif Ticari")},
                                                      {QStringLiteral("OB"), QStringLiteral("Ticari")},
                                                      {QStringLiteral("OM;HT"), QStringLiteral("Binek+Hafif Ticari")},
                                                      {QStringLiteral("OM;HT;OB"), QStringLiteral("Binek+Ticari")},
                                                      {QStringLiteral("HT;OB"), QStringLiteral("Hafif Ticari+Ticari")}});
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT MODEL_KOD FROM MODELKOD ORDER BY MODEL_KOD"));
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString code = r.value(i, 0).toString().trimmed();
        items.append({code, code, {}, -1, 0});
    }
    return items;
}

// --- banks ---------------------------------------------------------------------------------

TFormKrediBankaBr::TFormKrediBankaBr(QWidget *parent) : TFormListeBr(parent)
{
    declareCreditUses();
    setObjectName(QStringLiteral("FormKrediBankaBr"));
    setWindowTitle(QStringLiteral("Banka Tanımları"));
    resize(560, 480);
    TableBr->setConnection(&MainConnection());
    // The position in this list is the line number: 0 SELECT, 1 FROM, 2 WHERE, 3 and 4 empty, 5
    // ORDER BY. "WHERE 1=1" lets a condition starting with AND be put into an empty line.
    setSqlLines({QStringLiteral("SELECT BANKA_ID, BANKA_ADI"), QStringLiteral("FROM KREDIBANKA"), QStringLiteral("WHERE 1=1"),
                 QString(), QString(), QStringLiteral("ORDER BY BANKA_ADI")});
    TableBr->describeFields();
    // The number is the largest + 1, drawn in the insert under the table's lock.
    TableBr->setInsertSql(QStringLiteral("INSERT INTO KREDIBANKA (BANKA_ID, BANKA_ADI)"
                                         " VALUES (SP_NEW_TABLE_KEY('KREDIBANKA'), :BANKA_ADI) RETURNING BANKA_ID"));
    TableBr->setModifySql(QStringLiteral("UPDATE KREDIBANKA SET BANKA_ADI = :BANKA_ADI WHERE BANKA_ID = :OLD_BANKA_ID"));
    DefineFields(TableBr, {{.name = "BANKA_ID", .caption = "Banka No", .width = 8, .readOnly = true},
                           {.name = "BANKA_ADI", .caption = "Banka Adı", .width = 40, .maxLength = 50, .required = true}});
    btnPrint->hide();
    btnExport->hide();
}

// Returns to the posted row by its key. For a new bank that key exists only once the insert has
// returned it.
void TFormKrediBankaBr::TableBrAfterPost()
{
    locatekeyvalue(TableBr->value(QStringLiteral("BANKA_ID")));
}

// Deletes the bank with its terms, or returns false and deletes nothing when an application names
// the bank or one of its terms.
bool TFormKrediBankaBr::deleteBank(int bank)
{
    declareCreditUses();
    PgConnection &c = MainConnection();
    Transaction tx(c);
    // The bank and its terms are checked and deleted under the bank's row lock, so an
    // application saved meanwhile cannot name what is being deleted.
    c.exec(QStringLiteral("SELECT 1 FROM KREDIBANKA WHERE BANKA_ID = :B FOR UPDATE"), {{QStringLiteral("B"), bank}});
    bool used = IsRecordInUse(c, QStringLiteral("KREDIBANKA"), QStringLiteral("BANKA_ID"), bank);
    const PgResult rates = c.exec(QStringLiteral("SELECT ORAN_ID FROM KREDIORAN WHERE BANKA_ID = :B"), {{QStringLiteral("B"), bank}});
    // The loop stops at the first hit. For a bank with terms 12 and 14, a use of 12 ends it before
    // 14 is asked about, and a use of the bank itself skips the terms altogether.
    for (int i = 0; !used && i < rates.rowCount(); ++i)
        used = IsRecordInUse(c, QStringLiteral("KREDIORAN"), QStringLiteral("ORAN_ID"), rates.value(i, 0));
    // Leaves before the commit, at a point where only reads and the row lock have happened.
    if (used) return false;
    // Terms go before their bank, so at no step does a term name a bank that is gone.
    c.exec(QStringLiteral("DELETE FROM KREDIORAN WHERE BANKA_ID = :B"), {{QStringLiteral("B"), bank}});
    c.exec(QStringLiteral("DELETE FROM KREDIBANKA WHERE BANKA_ID = :B"), {{QStringLiteral("B"), bank}});
    tx.commit();
    return true;
}

void TFormKrediBankaBr::btnDeleteClick()
{
    if (!editable || !TableBr->hasCurrentRow()) return;
    // The open cell is committed first, since that may be what puts the dataset into editing; the
    // pending row is then posted, so that a newly entered bank has its number before deleteBank is
    // given it.
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    if (!deleteok(false)) return;
    if (!deleteBank(TableBr->value(QStringLiteral("BANKA_ID")).toInt())) {
        ShowWarning(RecordInUseText());
        return;
    }
    tablerefresh();
}

// --- credit terms --------------------------------------------------------------------------

TFormKrediOranBr::TFormKrediOranBr(int bank, QWidget *parent) : TFormListeBr(parent), m_bank(bank)
{
    declareCreditUses();
    registerCreditLists();
    setObjectName(QStringLiteral("FormKrediOranBr"));
    setWindowTitle(QStringLiteral("Banka Kredi Tanımları"));
    resize(1100, 520);
    TableBr->setConnection(&MainConnection());
    setSqlLines({QStringLiteral("SELECT ORAN_ID, BANKA_ID, MUS_TIP, DOVIZ, MODEL, VADE, VADE2, FAIZ_ORAN, KREDI_ORANI,"
                                " GECER_TRH, AKTIF, ACIKLAMA"),
                 QStringLiteral("FROM KREDIORAN"),
                 bank > 0 ? QStringLiteral("WHERE BANKA_ID = :BANKA") : QStringLiteral("WHERE 1=1"), QString(), QString(),
                 QStringLiteral("ORDER BY BANKA_ID, VADE, AKTIF DESC")});
    if (bank > 0) TableBr->setParam(QStringLiteral("BANKA"), bank);
    TableBr->describeFields();
    // An AKTIF left empty is stored as 0 here and in the insert, so a saved term is either active
    // or not.
    const QString cols = QStringLiteral("BANKA_ID = :BANKA_ID, MUS_TIP = :MUS_TIP, DOVIZ = :DOVIZ, MODEL = :MODEL, VADE = :VADE,"
                                        " VADE2 = :VADE2, FAIZ_ORAN = :FAIZ_ORAN, KREDI_ORANI = :KREDI_ORANI,"
                                        " GECER_TRH = :GECER_TRH, AKTIF = COALESCE(:AKTIF, 0), ACIKLAMA = :ACIKLAMA");
    TableBr->setInsertSql(QStringLiteral("INSERT INTO KREDIORAN (ORAN_ID, BANKA_ID, MUS_TIP, DOVIZ, MODEL, VADE, VADE2, FAIZ_ORAN,"
                                         " KREDI_ORANI, GECER_TRH, AKTIF, ACIKLAMA) VALUES (SP_NEW_TABLE_KEY('KREDIORAN'),"
                                         " :BANKA_ID, :MUS_TIP, :DOVIZ, :MODEL, :VADE, :VADE2, :FAIZ_ORAN, :KREDI_ORANI,"
                                         " :GECER_TRH, COALESCE(:AKTIF, 0), :ACIKLAMA) RETURNING ORAN_ID"));
    TableBr->setModifySql(QStringLiteral("UPDATE KREDIORAN SET ") + cols + QStringLiteral(" WHERE ORAN_ID = :OLD_ORAN_ID"));
    DefineFields(TableBr, {{.name = "ORAN_ID", .caption = "Kredi Id", .width = 7, .readOnly = true},
                           {.name = "BANKA_ID", .caption = "Banka", .width = 24, .valueList = "cxKrediBanka", .required = true},
                           {.name = "MUS_TIP", .caption = "Müşteri Tipi", .width = 10, .valueList = "cxKrediMusTip"},
                           {.name = "DOVIZ", .caption = "Döviz", .width = 6, .maxLength = 5},
                           {.name = "MODEL", .caption = "Araç Model", .width = 18, .valueList = "cxKrediModel"},
                           {.name = "VADE", .caption = "Vade Baş.", .width = 7},
                           {.name = "VADE2", .caption = "Vade Bit.", .width = 7},
                           {.name = "FAIZ_ORAN", .caption = "Faiz %", .width = 7, .format = "#,##0.00"},
                           {.name = "KREDI_ORANI", .caption = "Kredi Oranı", .width = 8, .format = "#,##0.00"},
                           {.name = "GECER_TRH", .caption = "Geçerlilik Sonu", .width = 11, .format = "dd.MM.yyyy"},
                           {.name = "AKTIF", .caption = "Aktif", .width = 5},
                           {.name = "ACIKLAMA", .caption = "Açıklama", .width = 30, .maxLength = 255}});
    GridCells &cells = GridCells::of(dbgridbr);
    cells.setValueListDropDown(QStringLiteral("BANKA_ID"), QStringLiteral("cxKrediBanka"));
    cells.setValueListDropDown(QStringLiteral("MUS_TIP"), QStringLiteral("cxKrediMusTip"));
    cells.setTextDropDown(QStringLiteral("DOVIZ"), {QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("JPY")},
                          true, 5);
    const QVector<ValueListItem> models = CreditModelChoices();
    // The row number is ignored: each row offers the same choices, copied into the function when
    // the window is built.
    cells.setRowDropDown(QStringLiteral("MODEL"), [models](int) { return models; });
    cells.setCheckBox(QStringLiteral("AKTIF"), 1, 0);

    cbAktif = new QCheckBox(QStringLiteral("Aktif Oranlar"), m_topPanel);
    cbAktif->setObjectName(QStringLiteral("cbAktif"));
    cbAktif->setChecked(true);
    if (auto *g = qobject_cast<QGridLayout *>(m_topPanel->layout())) g->addWidget(cbAktif, 1, 3);
    setSqlLine(4, QStringLiteral("AND AKTIF = 1"));
    connect(cbAktif, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { setActiveOnly(on); }); });
    btnPrint->hide();
    btnExport->hide();
}

// Switches between active and inactive terms; unticked shows only the inactive ones, not all. An
// empty AKTIF counts as inactive. Pending edits are posted first, before the query under them
// changes.
void TFormKrediOranBr::setActiveOnly(bool active)
{
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    const bool wasOpen = TableBr->isActive();
    setSqlLine(4, active ? QStringLiteral("AND AKTIF = 1") : QStringLiteral("AND COALESCE(AKTIF, 0) <> 1"));
    // Brings the box in line when the call came from code. Changing it fires toggled and enters
    // this method again with the same value; the box then already matches, so it goes no deeper.
    if (cbAktif->isChecked() != active) cbAktif->setChecked(active);
    // A list not opened yet only gets its condition, which applies when it is first opened.
    if (wasOpen) tablerefresh();
}

// A new term starts as active, which matches the filter the window opens with. In a window for one
// bank it also gets that bank; otherwise BANKA_ID, a required field, is left to the user.
void TFormKrediOranBr::TableBrAfterInsert()
{
    TableBr->setValue(QStringLiteral("AKTIF"), 1);
    if (m_bank > 0) TableBr->setValue(QStringLiteral("BANKA_ID"), m_bank);
}

void TFormKrediOranBr::TableBrAfterPost()
{
    locatekeyvalue(TableBr->value(QStringLiteral("ORAN_ID")));
}

void TFormKrediOranBr::btnDeleteClick()
{
    if (!editable || !TableBr->hasCurrentRow()) return;
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    if (!deleteok(false)) return;
    // Read after the post above, so a term entered just before already has its key.
    const QVariant id = TableBr->value(QStringLiteral("ORAN_ID"));
    // A term an application's bank row took its rate from stays.
    if (IsRecordInUse(MainConnection(), QStringLiteral("KREDIORAN"), QStringLiteral("ORAN_ID"), id)) {
        ShowWarning(RecordInUseText());
        return;
    }
    MainConnection().exec(QStringLiteral("DELETE FROM KREDIORAN WHERE ORAN_ID = :ID"), {{QStringLiteral("ID"), id}});
    tablerefresh();
}

// --- entry routines ------------------------------------------------------------------------

QString ShowCreditBanks(int mode)
{
    auto *f = new TFormKrediBankaBr;
    f->setrights(0, writeLetter());
    f->setkeyfield(QStringLiteral("BANKA_ID"));
    f->setTag(mode);
    f->setsomethings();
    const QVariant key = f->createform(mode > 0, mode > 0, true, true, true, false);
    return key.isNull() ? QString() : key.toString();
}

// Shows the terms of one bank, or of all banks when bank is 0, and returns the chosen ORAN_ID.
// With no choice the result is -1, so callers must test for that before using it as a key.
int PickBankCreditRate(int mode, int bank)
{
    auto *f = new TFormKrediOranBr(bank);
    f->setrights(0, writeLetter());
    f->setkeyfield(QStringLiteral("ORAN_ID"));
    f->setTag(mode);
    f->setsomethings();
    // A pick from an application only chooses; the terms are edited from the menu's list.
    const QVariant key = f->createform(mode > 0, mode > 0, true, mode == 0, mode == 0, false);
    return key.isNull() ? -1 : key.toInt();
}
