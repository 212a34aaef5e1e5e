/*
 * Serves four small master tables with one list form and one card form, both built from a static
 * description of the table. A pick routine runs the list, whose New and Change buttons open the
 * card through EditMasterRow, and the key of the saved row travels back so that the list can
 * reload and go to it. The edit routines open the card directly and reduce the saved key to its
 * last column, the code. The forms keep a reference to the description, so it has to outlive them,
 * which the function-local statics do. An empty key or code means that nothing was saved or
 * chosen.
 */
#include "sales/vehicle_masters.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>

namespace {

// Value lists of the master cards, registered on first use.
void registerMasterLists()
{
    // Both form constructors call this before they attach a list by name, and the flag makes later
    // calls return at once. It has no lock: the callers are widget constructors, which Qt confines
    // to the GUI thread.
    static bool done = false;
    if (done) return;
    done = true;
    auto &v = ValueLists::instance();
    v.put(QStringLiteral("cxRenkTip"), ValueLists::pairs({{QStringLiteral("I"), QStringLiteral("İç Renk")},
                                                          {QStringLiteral("D"), QStringLiteral("Dış Renk")}}));
    // The numbers add up like bits: 3 is 1 + 2 and shows as both organisations together. The model
    // card uses a different list for its ORG_TIP, with 4 and without 3, so the two lists can't be
    // swapped.
    v.put(QStringLiteral("cxTipOrg"), ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("Otomotiv")},
                                                         {2, QStringLiteral("Otobüs")}, {3, QStringLiteral("Otomotiv+Otobüs")}}));
}

// Two fixed decimals, so a whole amount also shows its zeros, unlike kKm, which leaves unused
// decimals out.
const QString kMoney = QStringLiteral("#,##0.00");
// Kilometres are shown as stored: grouped, with the decimals they have (12,5 stays 12,5).
const QString kKm = QStringLiteral("#,##0.##");

// The values are positional and follow the member order of MasterField. An empty caption keeps the
// column off the list or off the card; the length limits what can be typed on the card.
MasterField text(const char *field, const QString &list, const QString &card, int length)
{
    return {QLatin1String(field), list, card, MasterField::Text, length, {}, {}};
}
// Length 0 makes the card set no typing limit. Without a format the field's display format is left
// alone on both forms.
MasterField number(const char *field, const QString &list, const QString &card, const QString &format = {})
{
    return {QLatin1String(field), list, card, MasterField::Number, 0, {}, format};
}

// Joins the key columns into a condition whose parameters carry the prefix. For the vehicle types
// and "K_" it gives "MODEL_KOD = :K_MODEL_KOD". The callers use "K_" for values they bind
// themselves and "OLD_" for the row's values before the edit. With no key columns the result would
// be empty and the statement around it broken, so a description must name at least one.
QString keyCondition(const MasterTable &t, const QString &prefix)
{
    QStringList parts;
    for (const QString &k : t.keyFields) parts << k + QStringLiteral(" = :") + prefix + k;
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

// The colour key has three parts, because the same colour code can exist for several models and as
// an inside and an outside colour. The lambda fills the description once, on the first call, and
// later calls return the same object.
const MasterTable &ColourTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.name = QStringLiteral("Renk");
        m.listCaption = QStringLiteral("RENK KAYITLARI");
        m.cardCaption = QStringLiteral("Renk Kayıt");
        m.cardTitle = QStringLiteral("Renk Kartı");
        m.table = QStringLiteral("RENK");
        // The order matters: codeField() takes the last entry, so the colour code has to stay at
        // the end. It is what the card and the picker return and what the usage check receives.
        m.keyFields = {QStringLiteral("RENK_TIP"), QStringLiteral("MODEL_KOD"), QStringLiteral("ARC_RENK_KODU")};
        m.order = QStringLiteral("MODEL_KOD, RENK_TIP, ARC_RENK_KODU");
        m.emptyCodeMessage = QStringLiteral("Renk Kodus Bilgisini Vermeden Kayıt Saklanamaz.");
        // The check gets the code alone, without type or model. A colour code found on one vehicle
        // therefore blocks the delete of each colour row with that code.
        m.usageSql = QStringLiteral("SELECT count(*) FROM ARAC WHERE ARC_RENK_KODU = :KOD");
        m.usedMessage = QStringLiteral("Bu Renk Kodu Araç Kayıtlarına İşlenmiş.Silinemez!");
        m.usedKind = int(MsgKind::Information);
        m.searchField = QStringLiteral("ARC_RENK_ADI");
        // Stored as a function because the description is built once, while the rights are looked
        // up again whenever a list or card is constructed.
        m.mayWrite = [] { return Rights::CanWrite(CurrentUser.arac_al); };
        MasterField tip{QStringLiteral("RENK_TIP"), QStringLiteral("İç/Dış"), QStringLiteral("Renk Tipi"),
                        MasterField::Choice, 1, QStringLiteral("cxRenkTip"), {}};
        // The statement must name its columns KOD and AD: the card's lookup editor asks for
        // exactly these two, KOD as the stored value and both as the shown text.
        MasterField model{QStringLiteral("MODEL_KOD"), QStringLiteral("Model Kod"), QStringLiteral("Araç Model"),
                          MasterField::Lookup, 15,
                          QStringLiteral("SELECT ARC_MODEL_KODU AS KOD, ARC_MODEL_ADI AS AD FROM MODEL ORDER BY ARC_MODEL_KODU"),
                          {}};
        m.fields = {tip, model, text("ARC_RENK_KODU", QStringLiteral("Araç Renk Kodu"), QStringLiteral("Renk Kod"), 11),
                    text("ARC_RENK_ADI", QStringLiteral("Renk Adı"), QStringLiteral("Renk Adı"), 36)};
        return m;
    }();
    return t;
}

// The vehicle types are the main models that MODEL rows point to. There is no search field, so the
// list hides its search panel.
const MasterTable &VehicleTypeTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.name = QStringLiteral("Type");
        m.listCaption = QStringLiteral("ARAÇ TİPLERİ");
        m.cardCaption = QStringLiteral("Araç Tipi Kayıt");
        m.cardTitle = QStringLiteral("Araç Tipi Kartı");
        m.table = QStringLiteral("MODELKOD");
        m.keyFields = {QStringLiteral("MODEL_KOD")};
        m.order = QStringLiteral("MODEL_KOD");
        m.emptyCodeMessage = QStringLiteral("Araç Tip Kodu Bilgisini Vermeden Kayıt Saklanamaz.");
        // The column MODEL of the table MODEL holds a code of this table, so a type is in use as
        // soon as one model names it.
        m.usageSql = QStringLiteral("SELECT count(*) FROM MODEL WHERE MODEL = :KOD");
        m.usedMessage = QStringLiteral("Kayıt kullanılmış. silinemez!");
        m.usedKind = int(MsgKind::Error);
        // Both rights are needed here, whereas the colours ask for the first alone and the tariffs
        // and accessories for the second alone.
        m.mayWrite = [] { return Rights::CanWrite(CurrentUser.arac_al) && Rights::CanWrite(CurrentUser.diger05); };
        MasterField brand{QStringLiteral("MARKA"), QStringLiteral("Marka"), QStringLiteral("Marka"), MasterField::Lookup, 15,
                          QStringLiteral("SELECT MARKA_KOD AS KOD, URETICI AS AD FROM MARKALAR ORDER BY MARKA_KOD"), {}};
        MasterField org{QStringLiteral("ORG_TIP"), QStringLiteral("Organizasyon"), QStringLiteral("Organizasyon"),
                        MasterField::Choice, 0, QStringLiteral("cxTipOrg"), {}};
        // The order of the entries is the order of the rows on the card. Both service intervals
        // have an empty list caption and so appear on the card alone.
        m.fields = {text("MODEL_KOD", QStringLiteral("Ana Model Kodu"), QStringLiteral("Model Kodu"), 15),
                    text("MODEL_AD", QStringLiteral("Ana Model Adı"), QStringLiteral("Model Adı"), 30),
                    brand,
                    text("ISCILIK_KOD", QStringLiteral("İşçilik Kodu"), QStringLiteral("İşçilik Model Kod"), 11),
                    number("BAK_ILK_KM", {}, QStringLiteral("İlk Bakım Km"), kKm),
                    number("BAK_PER_KM", {}, QStringLiteral("Bakım Km Periyot"), kKm),
                    org};
        return m;
    }();
    return t;
}

// The registration cost tariffs, keyed by one code. MODEL refers to them through TAV_KOD, which is
// what the usage check counts.
const MasterTable &TariffTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.name = QStringLiteral("TAV");
        m.listCaption = QStringLiteral("Tescil Masrafları");
        m.cardCaption = QStringLiteral("Tescil Masrafları");
        m.cardTitle = QStringLiteral("Tescil Masrafları");
        m.table = QStringLiteral("TAVERGI");
        m.keyFields = {QStringLiteral("TARIFE_KOD")};
        m.order = QStringLiteral("TARIFE_KOD");
        m.emptyCodeMessage = QStringLiteral("Tarife Kodu Bilgisini Vermeden Kayıt Saklanamaz.");
        m.usageSql = QStringLiteral("SELECT count(*) FROM MODEL WHERE TAV_KOD = :KOD");
        m.usedMessage = QStringLiteral("Bu Kayıt Model Kartında Kullanılmakta. Silinemez!");
        m.usedKind = int(MsgKind::Information);
        // Tariffs follow the write right of the vehicle masters.
        m.mayWrite = [] { return Rights::CanWrite(CurrentUser.diger05); };
        // The model year gets no format on purpose of its content: with the money format a year
        // such as 2020 would show a thousands separator and two decimals.
        m.fields = {text("TARIFE_KOD", QStringLiteral("Kod"), QStringLiteral("Tarife Kodu"), 11),
                    number("MODEL_YIL", QStringLiteral("ModelYıl"), QStringLiteral("Araç Model Yılı")),
                    text("TARIFE_AD", QStringLiteral("Açıklama"), QStringLiteral("Tarife Açıklama"), 40),
                    number("BANDROL", QStringLiteral("Bandrol"), QStringLiteral("Bandrol"), kMoney),
                    number("SIGORTA", QStringLiteral("Sigorta"), QStringLiteral("Sigorta"), kMoney),
                    number("TESCIL", QStringLiteral("Tescil"), QStringLiteral("Tescil"), kMoney),
                    number("CKF", QStringLiteral("Yol Belgesi"), QStringLiteral("Yol Belgesi"), kMoney),
                    number("DIGER1", QStringLiteral("Diğer"), QStringLiteral("Diğer"), kMoney),
                    number("DIGER2", QStringLiteral("Diğer"), QStringLiteral("Diğer"), kMoney)};
        return m;
    }();
    return t;
}

// The accessories use the optional parts of the description: move buttons above the list, a card
// that stays open when nothing changed, and values written without an editor.
const MasterTable &AccessoryTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.name = QStringLiteral("Aksesuar");
        m.listCaption = QStringLiteral("ARAÇ AKSESUAR KAYITLARI");
        m.cardCaption = QStringLiteral("Aksesuar Kayıt");
        m.cardTitle = QStringLiteral("Aksesuar Kartı");
        m.table = QStringLiteral("AKSESUAR");
        m.keyFields = {QStringLiteral("AKSESUAR_KODU")};
        m.order = QStringLiteral("AKSESUAR_KODU");
        m.emptyCodeMessage = QStringLiteral("Aksesuar Kodu Bilgisini Vermeden Kayıt Saklanamaz.");
        // Adds the uses on models and on vehicles, so an accessory on 2 models and 3 vehicles
        // gives 5 and can't be deleted. Both halves read the same parameter KOD, which is bound
        // once.
        m.usageSql = QStringLiteral("SELECT (SELECT count(*) FROM MODELAKS WHERE AKS_KOD = :KOD)"
                                    " + (SELECT count(*) FROM ARCAKS WHERE AKS_KOD = :KOD)");
        m.usedMessage = QStringLiteral("Bu Aksesuar Model Kayıtlarına yada Araç a İşlenmiş.Silinemez!");
        m.usedKind = int(MsgKind::Information);
        // The accessory upkeep follows the vehicle masters' write right.
        m.mayWrite = [] { return Rights::CanWrite(CurrentUser.diger05); };
        m.fields = {text("AKSESUAR_KODU", QStringLiteral("Aksesuar Kodu"), QStringLiteral("Aksesuar Kodu"), 11),
                    text("AKSESUAR_ADI", QStringLiteral("Aksesuar Adı"), QStringLiteral("Aksesuar Adı"), 40),
                    number("ALIS_TL", {}, QStringLiteral("Alış Fiyat"), kMoney),
                    number("SATIS_TL", {}, QStringLiteral("Satış Fiyat"), kMoney),
                    number("KDV", {}, QStringLiteral("KDV"))};
        m.navigator = true;
        m.unchangedStaysOpen = true;
        // SEC has no entry in the fields above. Being in savedValues is what brings it into the
        // card's INSERT and UPDATE; newValues alone would set it on the row without the statements
        // naming it.
        m.newValues = {{QStringLiteral("SEC"), false}};
        m.savedValues = {{QStringLiteral("SEC"), false}};
        return m;
    }();
    return t;
}

// --- the card ---------------------------------------------------------------------------

TFormMasterSakla::TFormMasterSakla(const MasterTable &table, const QVariantMap &key, QWidget *parent)
    : CardDialog(parent), m_table(table)
{
    registerMasterLists();
    setObjectName(QStringLiteral("Form") + table.name + QStringLiteral("Sakla"));
    setWindowTitle(table.cardCaption);

    // The card's columns, the key's old values name the row an update writes.
    QStringList columns = table.keyFields;
    // The key columns are in the list already and normally are fields as well. The check keeps a
    // column from being named twice, which PostgreSQL refuses in an INSERT or a SET list. For the
    // accessories the result is AKSESUAR_KODU, AKSESUAR_ADI, ALIS_TL, SATIS_TL, KDV and, from the
    // next loop, SEC.
    for (const MasterField &f : table.fields)
        if (!f.cardCaption.isEmpty() && !columns.contains(f.field)) columns << f.field;
    for (auto it = table.savedValues.begin(); it != table.savedValues.end(); ++it)
        if (!columns.contains(it.key())) columns << it.key();
    QStringList sets, params;
    for (const QString &c : columns) {
        sets << c + QStringLiteral(" = :") + c;
        params << QLatin1Char(':') + c;
    }
    QKayit = new Dataset(&MainConnection(), this);
    QKayit->setObjectName(QStringLiteral("QKayit"));
    // The row is read with its whole set of columns, but the statements below write just the
    // collected ones. A table column without a card caption or a saved value is left untouched by
    // an update.
    QKayit->setSql(QStringLiteral("SELECT * FROM ") + table.table + QStringLiteral(" WHERE ") + keyCondition(table, QStringLiteral("K_")));
    QKayit->setInsertSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.table, columns.join(u", "), params.join(u", ")));
    // The key columns are part of SET, so a code can be changed on the card. The condition
    // therefore has to use the OLD_ values; with the new ones the update would look for a row that
    // does not exist yet.
    QKayit->setModifySql(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(table.table, sets.join(u", "), keyCondition(table, QStringLiteral("OLD_"))));
    for (const QString &k : table.keyFields) QKayit->setParam(QStringLiteral("K_") + k, key.value(k));
    // Values every save writes (the accessory's selection mark).
    QKayit->beforePost = [&table](Dataset &d) {
        for (auto it = table.savedValues.begin(); it != table.savedValues.end(); ++it) d.setValue(it.key(), it.value());
    };
    // The hooks hold the description by reference and run long after the constructor, so a
    // description built as a temporary must not be passed in.
    QKayit->onNewRecord = [&table](Dataset &d) {
        for (auto it = table.newValues.begin(); it != table.newValues.end(); ++it) d.setValue(it.key(), it.value());
    };

    QVBoxLayout *lay = contentLayout();
    auto *title = new QLabel(table.cardTitle, this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    lay->addWidget(title);
    auto *form = new QFormLayout;
    lay->addLayout(form);

    // Opened before the loop below, which sets display formats on the dataset's fields and binds
    // the editors to them.
    QKayit->open();
    for (const MasterField &f : table.fields) {
        if (f.cardCaption.isEmpty()) continue;
        QWidget *w = nullptr;
        const QString name = QStringLiteral("ed") + f.field;
        switch (f.kind) {
        case MasterField::Text:
        case MasterField::Number: {
            auto *e = new DBEdit(this);
            if (f.length > 0) e->setMaxLength(f.length);
            // The format belongs to the dataset's field, not to the editor, so it has to be set
            // through QKayit.
            if (!f.format.isEmpty()) QKayit->field(f.field).setDisplayFormat(f.format);
            if (f.kind == MasterField::Number) e->setAlignment(Qt::AlignRight);
            e->setDataBinding(QKayit, f.field);
            w = e;
            break;
        }
        case MasterField::Choice: {
            auto *c = new DBComboBox(this);
            c->setValueList(f.source);
            c->setDataBinding(QKayit, f.field);
            w = c;
            break;
        }
        case MasterField::Lookup: {
            // Each lookup gets a dataset of its own, opened once here. It is a child of the card
            // and goes away with it, so rows added to the source table meanwhile appear the next
            // time a card opens.
            auto *list = new Dataset(&MainConnection(), this);
            list->setSql(f.source);
            list->open();
            auto *c = new DBLookupCombo(this);
            c->setListSource(list, QStringLiteral("KOD"), QStringLiteral("KOD;AD"));
            c->setDataBinding(QKayit, f.field);
            w = c;
            break;
        }
        }
        // The name made of "ed" and the field is what editor() searches for. Each kind in the
        // switch must set the widget, since it is used here without a null check.
        w->setObjectName(name);
        form->addRow(f.cardCaption, w);
    }

    addCardButtons(QKayit);

    // A description without a right function counts as writable. The test comes after the buttons
    // are made, because the refusal disables btnSakla.
    const bool write = !table.mayWrite || table.mayWrite();
    if (!write) {
        // Without the write right the card shows the row and changes nothing.
        QKayit->setReadOnly(true);
        btnSakla->setEnabled(false);
    } else if (key.isEmpty() || QKayit->isEmpty()) {
        // Also reached when a key was given but its row is gone: the card then starts a new, blank
        // row instead of showing nothing.
        QKayit->append();
    } else {
        // The existing row is put into edit state at once; saveCard recognises an existing row by
        // that state.
        QKayit->edit();
    }
}

// Returns null for a field without a card caption, since no editor was made for it.
QWidget *TFormMasterSakla::editor(const QString &field) const
{
    return findChild<QWidget *>(QStringLiteral("ed") + field);
}

// False keeps the card open. The steps run in order: move typed text into the row, stop if nothing
// changed, let SaveCardRow store it, then note the key for the caller.
bool TFormMasterSakla::saveCard()
{
    // An existing row with nothing changed is not stored again: the card stays open.
    QKayit->writePendingEdits();
    // Just the accessories set this flag. The typed text has to reach the row first, or a change
    // still sitting in the focused editor would be missed. A new row is not in Edit state and goes
    // on to the save.
    if (m_table.unchangedStaysOpen && QKayit->state() == Dataset::Edit && !QKayit->isModified()) return false;
    if (!SaveCardRow(QKayit, m_table.codeField(), m_table.emptyCodeMessage)) return false;
    savedKey.clear();
    // The key is read back from the row after the save, so a code typed or changed on the card is
    // what the caller gets.
    for (const QString &k : m_table.keyFields) savedKey.insert(k, QKayit->value(k));
    return true;
}

// The result of the dialog call is not needed: savedKey is filled by a successful save alone, so a
// cancelled card gives an empty map.
QVariantMap EditMasterRow(const MasterTable &table, const QVariantMap &key)
{
    TFormMasterSakla f(table, key);
    Ui().execDialog(&f);
    return f.savedKey;
}

// --- the list ---------------------------------------------------------------------------

TFormMasterBr::TFormMasterBr(const MasterTable &table, int mode, QWidget *parent)
    : TFormListeBr(parent), m_table(table), m_mode(mode)
{
    registerMasterLists();
    setObjectName(QStringLiteral("Form") + table.name + QStringLiteral("Br"));
    setWindowTitle(table.listCaption);
    resize(760, 520);
    setTag(mode);

    // The key columns are selected whether or not they have a list caption, because currentKey()
    // reads them from the row to edit or delete it.
    QStringList columns = table.keyFields;
    for (const MasterField &f : table.fields)
        if (!f.listCaption.isEmpty() && !columns.contains(f.field)) columns << f.field;
    // "WHERE 1=1" lets a condition put into the two empty lines start with AND, with no need to
    // know whether it is the first one.
    setSqlLines({QStringLiteral("SELECT ") + columns.join(u", "), QStringLiteral("FROM ") + table.table, QStringLiteral("WHERE 1=1"),
                 QString(), QString(), QStringLiteral("ORDER BY ") + table.order});
    TableBr->describeFields();
    // Hides the whole set first, then the loop shows the columns with a list caption. A key column
    // without one would stay loaded but unseen.
    for (const QString &c : columns) TableBr->field(c).setVisible(false);
    for (const MasterField &f : table.fields) {
        if (f.listCaption.isEmpty()) continue;
        Field &fd = TableBr->field(f.field);
        fd.setVisible(true).setDisplayLabel(f.listCaption);
        if (!f.format.isEmpty()) fd.setDisplayFormat(f.format);
        if (f.kind == MasterField::Choice) fd.setValueList(f.source);
    }
    key_field = table.codeField();

    btnNew->setText(QStringLiteral("Yeni Kayıt"));
    btnEdit->setText(QStringLiteral("Değiştir"));
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    btnSelect->setText(QStringLiteral("Seç"));
    btnSave->hide();
    btnPrint->hide();
    btnExport->hide();
    if (table.searchField.isEmpty()) {
        // No search: "Seç" moves to the bottom row.
        m_topPanel->hide();
        // Putting the button into another layout moves it out of the panel hidden above, where it
        // could not be seen. Of the four tables the colours alone keep the panel.
        m_bottom->insertWidget(0, btnSelect);
    }
    btnNew->installEventFilter(this);
    if (table.navigator) {
        auto *nav = new QHBoxLayout;
        // The refresh runs only on an open dataset; the move buttons can be pressed at other times
        // too.
        AddMoveButtons(this, nav, TableBr, [this] {
            if (TableBr->isActive()) TableBr->refresh();
        });
        nav->addStretch(1);
        // The cast is unchecked and relies on the base form having a vertical box layout. Position
        // 1 puts the buttons under its first item.
        static_cast<QVBoxLayout *>(layout())->insertLayout(1, nav);
    }
    const bool write = !table.mayWrite || table.mayWrite();
    for (QPushButton *b : {btnNew, btnEdit, btnDelete}) b->setEnabled(write);
}

// The key column, the search column and the remaining settings go in before createform, which
// returns the chosen value. Mode 1 changes just its second argument, so the browser and the picker
// share the rest.
QString TFormMasterBr::run()
{
    setkeyfield(m_table.codeField());
    if (!m_table.searchField.isEmpty()) SetTanimForField(m_table.searchField);
    setsomethings();
    const QVariant chosen = createform(true, m_mode == 1, true, true, false, false);
    return chosen.toString();
}

// Without a current row the map is empty, the same value that stands for a new row in
// EditMasterRow. Callers that edit must therefore test for a row first.
QVariantMap TFormMasterBr::currentKey() const
{
    QVariantMap key;
    if (!TableBr->hasCurrentRow()) return key;
    for (const QString &k : m_table.keyFields) key.insert(k, TableBr->value(k));
    return key;
}

// The reload comes first, since a row just saved is not yet among the loaded ones.
void TFormMasterBr::locateKey(const QVariantMap &key)
{
    tablerefresh();
    QVariantList values;
    for (const QString &k : m_table.keyFields) values << key.value(k);
    // One key column passes its bare value, several pass a list in the same order as the joined
    // names. For the colours the names are "RENK_TIP;MODEL_KOD;ARC_RENK_KODU" with three values.
    TableBr->locate(m_table.keyFields.join(u';'), values.size() == 1 ? values.first() : QVariant(values));
}

bool TFormMasterBr::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the handling of the key here, so the button does not see the Insert as
    // well.
    if (watched == btnNew && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        RunGuarded([this] { btnNewClick(); });
        return true;
    }
    return TFormListeBr::eventFilter(watched, event);
}

// The slot checks the button's state itself, so a call that does not come from a click respects
// the write right too. After a cancelled card the list is neither reloaded nor moved.
void TFormMasterBr::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    const QVariantMap saved = EditMasterRow(m_table, {});
    if (saved.isEmpty()) return;
    dbgridbr->setFocus();
    locateKey(saved);
}

void TFormMasterBr::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    // The list goes to the key the card returns, not to the one it was given, because the code may
    // have been changed on the card.
    const QVariantMap saved = EditMasterRow(m_table, currentKey());
    if (saved.isEmpty()) return;
    dbgridbr->setFocus();
    locateKey(saved);
}

// Asks first, then counts the uses, then deletes. The key is taken before the list is reloaded and
// names the whole row, while the usage check gets the code alone.
void TFormMasterBr::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    const QVariantMap key = currentKey();
    const QString code = key.value(m_table.codeField()).toString();
    QVariantMap kod{{QStringLiteral("KOD"), code}};
    if (SalesValue(m_table.usageSql, kod, 0).toInt() > 0) {
        Ui().message(MsgKind(m_table.usedKind), m_table.usedMessage);
        return;
    }
    if (code.isEmpty()) return;
    QVariantMap params;
    // The parameter names must match those of keyCondition with the same prefix. For a colour the
    // three parts together remove one type and model of the code and leave its other rows.
    for (auto it = key.begin(); it != key.end(); ++it) params.insert(QStringLiteral("K_") + it.key(), it.value());
    MainConnection().exec(QStringLiteral("DELETE FROM ") + m_table.table + QStringLiteral(" WHERE ") + keyCondition(m_table, QStringLiteral("K_")),
                          params);
    tablerefresh();
}

// --- entry routines -----------------------------------------------------------------------

namespace {

// Shared by the four pick routines. The result is the code of the chosen row, empty when the list
// was closed without a choice.
QString pickFrom(const MasterTable &t, int mode)
{
    auto *f = new TFormMasterBr(t, mode);
    return f->run();
}

// For a new record the key passed in is ignored. After a cancelled card the map has no code, and
// the missing value turns into an empty string.
QString editRow(const MasterTable &t, const QVariantMap &key, bool newRecord)
{
    const QVariantMap saved = EditMasterRow(t, newRecord ? QVariantMap() : key);
    return saved.value(t.codeField()).toString();
}

} // namespace

QString PickColor(int mode) { return pickFrom(ColourTable(), mode); }
QString PickVehicleType(int mode) { return pickFrom(VehicleTypeTable(), mode); }
QString PickRegistrationTariff(int mode) { return pickFrom(TariffTable(), mode); }

TypeSec PickVehicleAccessory(int mode)
{
    TypeSec r;
    const QString code = pickFrom(AccessoryTable(), mode);
    if (code.isEmpty()) return r;
    const PgResult q = MainConnection().exec(
        QStringLiteral("SELECT AKSESUAR_ADI, ALIS_TL, SATIS_TL, KDV FROM AKSESUAR WHERE AKSESUAR_KODU = :KOD"),
        {{QStringLiteral("KOD"), code}});
    const QVariantList row = q.rowCount() > 0 ? q.rowValues(0) : QVariantList();
    // Set only after a code was chosen; a closed list returned above with the result as
    // constructed.
    r.Durum = 1;
    r.KodNo = code;
    r.Ad = row.value(0).toString();
    r.FiyatAT = row.value(1).toDouble();
    r.FiyatST = row.value(2).toDouble();
    r.KDV = row.value(3).toDouble();
    return r;
}

// A colour needs its three key parts, since the code alone can fit several rows. Just the code
// comes back, so a caller that needs the type or model must keep them itself.
QString EditColor(const QString &colourType, const QString &modelCode, const QString &colourCode, bool newRecord)
{
    return editRow(ColourTable(),
                   {{QStringLiteral("RENK_TIP"), colourType}, {QStringLiteral("MODEL_KOD"), modelCode},
                    {QStringLiteral("ARC_RENK_KODU"), colourCode}},
                   newRecord);
}

QString EditVehicleType(const QString &code, bool newRecord)
{
    return editRow(VehicleTypeTable(), {{QStringLiteral("MODEL_KOD"), code}}, newRecord);
}

QString EditRegistrationTariff(const QString &code, bool newRecord)
{
    return editRow(TariffTable(), {{QStringLiteral("TARIFE_KOD"), code}}, newRecord);
}

QString EditVehicleAccessory(const QString &code, bool newRecord)
{
    return editRow(AccessoryTable(), {{QStringLiteral("AKSESUAR_KODU"), code}}, newRecord);
}
