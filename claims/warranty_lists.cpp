/*
 * Builds two list windows, one over the warranty conditions in GRNKOSUL and one over the part
 * costs in YPMALIYET, plus the functions that open them and hand back the chosen key as text. Each
 * constructor sets the query, describes and labels the fields, then supplies the insert, update
 * and delete statements. In the conditions list, New and Edit unlock the grid through
 * setGridEditing() before they touch the table, and a return to browsing locks it again. In the
 * cost list, the button in the part code cell picks a part and posts the row at once.
 */
#include "claims/warranty_lists.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/db/query_helpers.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_service.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

namespace {

// The eight columns that identify a warranty condition. Empty columns count as equal, as the
// table's unique constraint does, so a row with an empty chassis range is found as well.
const char *const kConditionKey[] = {"ANA_MODEL", "MODEL", "MYIL_BAS", "MYIL_BIT",
                                     "SASE_BAS",  "SASE_BIT", "SATIS_BAS", "SATIS_BIT"};

// Joins one null-aware comparison per key column with AND. The prefix selects the parameter set:
// "OLD_" gives "ANA_MODEL IS NOT DISTINCT FROM :OLD_ANA_MODEL", an empty prefix gives
// ":ANA_MODEL". A plain "=" would yield unknown for a NULL column, and the row would not be
// matched.
QString conditionMatch(const QString &prefix)
{
    QStringList parts;
    for (const char *c : kConditionKey)
        parts << QStringLiteral("%1 IS NOT DISTINCT FROM :%2%1").arg(QLatin1String(c), prefix);
    return parts.join(QStringLiteral(" AND "));
}

// The origin gets the prefix "G.", the alias of GRNKOSUL in the list's query, so this helper fits
// only that query. Captions are UTF-8 literals because of the Turkish letters.
void label(Dataset *t, const char *field, const char *caption, const QString &format = {})
{
    Field &f = t->field(QLatin1String(field));
    f.setDisplayLabel(QString::fromUtf8(caption)).setOrigin(QStringLiteral("G.") + QLatin1String(field));
    if (!format.isEmpty()) f.setDisplayFormat(format);
}

// The sub-models with their main model, for the "Alt Model" drop-down of each row.
void setSubModelDropDown(GridView *grid)
{
    const PgResult r =
        MainConnection().exec(QStringLiteral("SELECT ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL FROM MODEL ORDER BY ARC_MODEL_KODU"));
    // The two vectors run in parallel: entry i of mainModels is the main model of entry i of
    // items. Each pass must add to both, or sub-models would be tied to the wrong main model.
    QVector<ValueListItem> items;
    QVector<QVariant> mainModels;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString code = r.value(i, 0).toString();
        items.push_back(ValueListItem{code, code + QStringLiteral(" - ") + r.value(i, 1).toString(), code});
        mainModels << r.value(i, 2);
    }
    GridCells::of(grid).setRowDropDown(QStringLiteral("MODEL"),
                                       FilteredLookupList(grid, QStringLiteral("ANA_MODEL"), items, mainModels));
}

// The value the list hands back to its opener.
QString chosenText(const QVariant &v)
{
    // An empty text therefore stands both for nothing chosen and, in the callers, for a failed
    // query.
    if (v.isNull() || !v.isValid()) return {};
    return v.toString();
}

}   // namespace

// --- warranty conditions ---

TFormGrnKosulBr::TFormGrnKosulBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormGrnKosulBr"));
    setWindowTitle(QStringLiteral("Garanti Koşulları"));
    // The alias G must stay in step with label(). "WHERE 1=1" is always true, so further
    // conditions can follow it as plain "AND ..." text.
    setSqlLines({QStringLiteral("SELECT G.ANA_MODEL, G.MODEL, G.MYIL_BAS, G.MYIL_BIT, G.SASE_BAS, G.SASE_BIT, "
                                "G.SATIS_BAS, G.SATIS_BIT, G.ONCELIK, G.GARANTI_YIL, G.GARANTI_KM"),
                 QStringLiteral("FROM GRNKOSUL G"), QStringLiteral("WHERE 1=1"), QString(),
                 QStringLiteral("ORDER BY G.ANA_MODEL")});
    TableBr->describeFields();
    // The main model is shown as its code, which is also what the main-model list shows; a
    // code missing from that list stays visible.
    label(TableBr, "ANA_MODEL", "Ana Model");
    label(TableBr, "MODEL", "Alt Model");
    label(TableBr, "MYIL_BAS", "Model Yıl Baş");
    label(TableBr, "MYIL_BIT", "Model Yıl Bitiş");
    label(TableBr, "SASE_BAS", "Şase Baş.");
    label(TableBr, "SASE_BIT", "Şase Bit.");
    for (const char *f : {"SASE_BAS", "SASE_BIT"}) TableBr->field(QLatin1String(f)).setDisplayWidth(19);
    for (const char *f : {"SATIS_BAS", "SATIS_BIT"}) TableBr->field(QLatin1String(f)).setDisplayWidth(11);
    label(TableBr, "SATIS_BAS", "Satış Baş");
    label(TableBr, "SATIS_BIT", "Satış Bit");
    label(TableBr, "ONCELIK", "Öncelik");
    label(TableBr, "GARANTI_YIL", "Garanti (Yıl)");
    label(TableBr, "GARANTI_KM", "Garanti (Km)", QStringLiteral("#,##0"));

    // The statements are derived from the described fields, so a column added to the SELECT above
    // also enters the insert and the update. For ANA_MODEL the three lists receive "ANA_MODEL",
    // ":ANA_MODEL" and "ANA_MODEL = :ANA_MODEL".
    QStringList cols, values, sets;
    for (int i = 0; i < TableBr->fieldCount(); ++i) {
        const QString c = TableBr->fieldAt(i).name();
        cols << c;
        values << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    TableBr->setInsertSql(QStringLiteral("INSERT INTO GRNKOSUL (%1) VALUES (%2)")
                              .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // The SET part takes the new values and the WHERE part the OLD_ ones. The key columns can
    // themselves be changed, so searching by the new values would miss the stored row.
    TableBr->setModifySql(QStringLiteral("UPDATE GRNKOSUL SET %1 WHERE %2")
                              .arg(sets.join(QStringLiteral(", ")), conditionMatch(QStringLiteral("OLD_"))));
    TableBr->setDeleteSql(QStringLiteral("DELETE FROM GRNKOSUL WHERE %1").arg(conditionMatch(QStringLiteral("OLD_"))));
    // This delete uses parameters named after the columns, without OLD_, unlike the table's own
    // delete statement.
    QSil->setSql(QStringLiteral("DELETE FROM GRNKOSUL WHERE %1").arg(conditionMatch(QString())));

    setSubModelDropDown(dbgridbr);

    // The grid is edited only while a row is new or being changed.
    connect(TableBr, &Dataset::stateChanged, this, [this](Dataset::State s) {
        // Reacting to the state rather than to a button locks the grid however the edit ends.
        if (s == Dataset::Browse || s == Dataset::Inactive) setGridEditing(false);
    });
}

// Users whose right letter is "O" stay locked even when `on` is true. The form flag, the table,
// its model and the grid must all change together, since each holds its own editing switch.
void TFormGrnKosulBr::setGridEditing(bool on)
{
    const bool allowed = on && rightLetter() != QLatin1String("O");
    editable = allowed;
    TableBr->setReadOnly(!allowed);
    DS_BR->setEditable(allowed);
    dbgridbr->setEditable(allowed);
    // The grid read its columns while the table was read-only: they follow the table now.
    for (const QString &f : dbgridbr->fieldNames())
        if (const Field *field = TableBr->findField(f)) dbgridbr->setColumnReadOnly(f, !allowed || field->isReadOnly());
}

void TFormGrnKosulBr::btnNewClick()
{
    if (!newok()) return;
    // Unlocking comes before append(), because the table is read-only until then.
    setGridEditing(true);
    TableBr->append();
    dbgridbr->setFocus();
}

void TFormGrnKosulBr::btnEditClick()
{
    if (!editok()) return;
    setGridEditing(true);
    TableBr->edit();
    dbgridbr->setFocus();
}

void TFormGrnKosulBr::btnDeleteClick()
{
    deleteok(true);
}

// Refuses a condition whose main model has ORG_TIP 2 by throwing from the before-post step. Any
// other value passes, and so does a missing one, since toInt() turns a null into 0.
void TFormGrnKosulBr::TableBrBeforePost()
{
    TFormListeBr::TableBrBeforePost();
    const QVariant org = SelectValue(QStringLiteral("SELECT ORG_TIP FROM MODELKOD WHERE MODEL_KOD = :MODEL_KOD"),
                                     {{"MODEL_KOD", TableBr->value(QStringLiteral("ANA_MODEL"))}}, 0);
    if (org.toInt() == 2) throw DbError(QStringLiteral("Otobüs grubu için Garanti koşulu tanımlanamaz!"));
}

void TFormGrnKosulBr::TableBrAfterPost()
{
    TFormListeBr::TableBrAfterPost();
    // The state handler makes the same call on Browse; repeating it just sets the same values
    // again.
    setGridEditing(false);
}

// Returns the ANA_MODEL of the chosen row, the key field set below. The form is built inside the
// try because its constructor already queries the database, so a DbError there is also shown and
// ends in an empty text.
QString ShowWarrantyConditions(int mode)
{
    QVariant chosen;
    try {
        auto *f = new TFormGrnKosulBr;
        f->setrights(0, CurrentUser.claim);
        f->setkeyfield(QStringLiteral("ANA_MODEL"));
        f->setTag(mode);
        f->setsomethings();
        chosen = f->createform(mode > 0, mode > 0, true, true, false, false);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return {};
    }
    return chosenText(chosen);
}

// --- part costs ---

TFormStokMaliyetList::TFormStokMaliyetList(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormStokMaliyetList"));
    setWindowTitle(QStringLiteral("Yedek Parça Maliyetleri"));
    setSqlLines({QStringLiteral("SELECT M.ORG_TIP, M.TARIH, M.STOK_KOD, M.FOB, M.FOB_DVZ, M.ORT_MAL, M.STD_MAL"),
                 QStringLiteral("FROM YPMALIYET M"), QStringLiteral("WHERE 1=1"), QString(),
                 QStringLiteral("ORDER BY M.ORG_TIP, M.TARIH DESC, M.STOK_KOD")});
    TableBr->describeFields();
    // Does the work of label() with the prefix "M.", the alias of YPMALIYET in this query.
    const auto lab = [this](const char *field, const char *caption, const QString &format = {}) {
        Field &f = TableBr->field(QLatin1String(field));
        f.setDisplayLabel(QString::fromUtf8(caption)).setOrigin(QStringLiteral("M.") + QLatin1String(field));
        if (!format.isEmpty()) f.setDisplayFormat(format);
    };
    lab("ORG_TIP", "Org.");
    TableBr->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    lab("TARIH", "Tarih");
    TableBr->field(QStringLiteral("TARIH")).setDisplayWidth(11);
    lab("STOK_KOD", "YP.Kod");
    TableBr->field(QStringLiteral("STOK_KOD")).setDisplayWidth(20);
    lab("FOB", "FOB Fiyat", QStringLiteral("#,##0.00"));
    lab("FOB_DVZ", "FOB Döviz");
    lab("ORT_MAL", "Ort.Maliyet", QStringLiteral("#,##0.00"));
    lab("STD_MAL", "Std.Maliyet", QStringLiteral("#,##0.00"));

    // Organisation, date and part code together identify a cost row. The comparison is a plain
    // "=", which matches no NULL, so all three need a value for a row to be found again.
    const QString key = QStringLiteral("ORG_TIP = :OLD_ORG_TIP AND TARIH = :OLD_TARIH AND STOK_KOD = :OLD_STOK_KOD");
    TableBr->setInsertSql(QStringLiteral("INSERT INTO YPMALIYET (ORG_TIP, TARIH, STOK_KOD, FOB, FOB_DVZ, ORT_MAL, "
                                         "STD_MAL) VALUES (:ORG_TIP, :TARIH, :STOK_KOD, :FOB, :FOB_DVZ, :ORT_MAL, "
                                         ":STD_MAL)"));
    // As all three key columns are in the SET list, the WHERE part has to look for their OLD_
    // values.
    TableBr->setModifySql(QStringLiteral("UPDATE YPMALIYET SET ORG_TIP = :ORG_TIP, TARIH = :TARIH, STOK_KOD = :STOK_KOD, "
                                         "FOB = :FOB, FOB_DVZ = :FOB_DVZ, ORT_MAL = :ORT_MAL, STD_MAL = :STD_MAL WHERE ")
                          + key);
    TableBr->setDeleteSql(QStringLiteral("DELETE FROM YPMALIYET WHERE ") + key);
    QSil->setSql(QStringLiteral("DELETE FROM YPMALIYET WHERE ORG_TIP = :ORG_TIP AND TARIH = :TARIH "
                                "AND STOK_KOD = :STOK_KOD"));

    // The currency offers the currencies; another code can still be typed.
    QStringList currencies;
    // The codes are read once, when the form is built; a currency added later appears when the
    // list is next opened.
    const PgResult dvz = MainConnection().exec(QStringLiteral("SELECT DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"));
    for (int i = 0; i < dvz.rowCount(); ++i) currencies << dvz.value(i, 0).toString();
    GridCells::of(dbgridbr).setTextDropDown(QStringLiteral("FOB_DVZ"), currencies, true, 5);
    // The part code cell's button picks the part; it waits for the spare-parts subsystem.
    GridCells::of(dbgridbr).setButton(
        QStringLiteral("STOK_KOD"), QStringLiteral("..."), [this](int row) { btnStokSecClick(row); },
        [this](int) { return editable && bool(Neighbours().pickStockItem); });
}

void TFormStokMaliyetList::btnDeleteClick()
{
    deleteok(true);
}

// Puts a picked part into the given row and saves it immediately. The first check repeats the
// button's own enabling condition, so a direct call is held to the same rule.
void TFormStokMaliyetList::btnStokSecClick(int row)
{
    if (!Neighbours().pickStockItem || !editable) return;
    // Rows count from 0: with three records, 0 to 2 pass and 3 is refused.
    if (!TableBr->isActive() || row < 0 || row >= TableBr->recordCount()) return;
    // The edit below works on the current record, so the table must first stand on the row whose
    // button was pressed; otherwise another row would get the part code.
    if (TableBr->recNo() != row) TableBr->setRecNo(row);
    const TypeStok s = Neighbours().pickStockItem(1);
    // Leaving before edit() keeps the row untouched when no part was picked.
    if (s.StokKod.isEmpty()) return;
    TableBr->edit();
    TableBr->setValue(QStringLiteral("STOK_KOD"), s.StokKod);
    TableBr->post();
}

// Returns the STOK_KOD of the chosen row, or an empty text when nothing was chosen or a DbError
// was shown. A mode above 0 turns on the first two createform() switches; the other four are fixed
// and differ from those of the conditions list.
QString ShowPartCostList(int mode)
{
    QVariant chosen;
    try {
        auto *f = new TFormStokMaliyetList;
        f->setrights(0, CurrentUser.claim);
        f->setkeyfield(QStringLiteral("STOK_KOD"));
        f->setTag(mode);
        f->setsomethings();
        chosen = f->createform(mode > 0, mode > 0, false, true, true, true);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return {};
    }
    return chosenText(chosen);
}
