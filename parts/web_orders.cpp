/*
 * Shows the website's accessory orders in a list window where the status and the notes can be
 * edited. The constructor hands the base a statement split into replaceable lines, reads the
 * column descriptions from it and then captions, locks and formats the fields, so the statement
 * has to be set before a field is touched. The tick box replaces the line that limits the list to
 * open orders and reopens the dataset. New rows are stopped both at the grid's keys and before a
 * post. ShowWebAccessoryOrders passes in the user's rights and returns what was chosen.
 */
#include "parts/web_orders.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "parts/grid_editing.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

const char *const kWebOrderStatusList = "cxAksesuarSipStatu";

void registerWebOrderStatuses()
{
    ValueLists::instance().put(
        QLatin1String(kWebOrderStatusList),
        ValueLists::pairs({{0, QStringLiteral("Yeni Sipariş")}, {10, QStringLiteral("Görüşülüyor")},
                           {20, QStringLiteral("Randevu Verildi")}, {30, QStringLiteral("Servise Geldi")},
                           {90, QStringLiteral("Servise Gelmedi")}, {91, QStringLiteral("Faturalandı")},
                           {92, QStringLiteral("Sipariş İptal")}, {93, QStringLiteral("Ulaşılamıyor")}}));
}

// An order at 30 is listed and one at 90 is not. The text begins with AND because it follows WHERE
// 1=1, so an empty line can take its place and the statement stays valid. A row whose STATU is
// null fails the comparison and appears only when the filter is off.
const char *const kOpenOrdersLine = " AND STATU<90";

}   // namespace

TFormAksesuarSipList::TFormAksesuarSipList(QWidget *parent) : TFormListeBrW(parent)
{
    setObjectName(QStringLiteral("FormAksesuarSipList"));
    setWindowTitle(QStringLiteral("Aksesuar Siparişleri"));
    resize(1200, 640);
    registerWebOrderStatuses();
    // The accessory list is shown with its line breaks and cut at 4000 characters.
    setSqlLines({QStringLiteral("SELECT SIP_ID, INS_DATE, INS_USER, UYE_ID, MUS_AD, ADRES, PK, SEMT, IL, TEL1, TEL2, EMAIL, STATU,"
                                " ARAC_TIP, ARAC_MODEL, MODEL_YIL, PLAKA, AKSESUAR_KOD,"
                                " left(replace(AKSESUAR_LIST, '<br/>', chr(10)), 4000) AS AKSESUAR_LIST,"
                                " BAYI_KOD, BAYI_AD, BAYI_IL, BAYI_SEMT, NOTLAR"),
                 QStringLiteral("FROM AKSESUARSIP"), QStringLiteral("WHERE 1=1"), QString(),
                 QLatin1String(kOpenOrdersLine), QStringLiteral("ORDER BY SIP_ID DESC")});
    // The fields must exist from here on for the captions, flags and formats below, although the
    // list has not been opened yet.
    TableBr->describeFields();
    const std::pair<const char *, const char *> captions[] = {
        {"SIP_ID", "Sip.No"}, {"INS_DATE", "Kayıt Tarih"}, {"MUS_AD", "Müşteri Adı"}, {"ADRES", "Adres"},
        {"PK", "Posta kodu"}, {"SEMT", "Semt"}, {"IL", "İl"}, {"TEL1", "Tel.1"}, {"TEL2", "Tel.2"},
        {"EMAIL", "e-mail"}, {"STATU", "Durum"}, {"ARAC_TIP", "Araç Tip"}, {"ARAC_MODEL", "Model"},
        {"MODEL_YIL", "Model Yıl"}, {"PLAKA", "Plaka"}, {"AKSESUAR_KOD", "Aksesuar Kodları"},
        {"AKSESUAR_LIST", "Aksesuar Listesi"}, {"NOTLAR", "Notlar"},
        // The dealer the customer chose.
        {"BAYI_KOD", "Bayi Kod"}, {"BAYI_AD", "Bayi Adı"}, {"BAYI_IL", "Bayi İl"}, {"BAYI_SEMT", "Bayi Semt"}};
    for (const auto &[f, c] : captions) TableBr->field(QLatin1String(f)).setDisplayLabel(QString::fromUtf8(c));
    // Every column is locked except the two follow-up ones, so a column added to the select later
    // is read-only without further work.
    for (int i = 0; i < TableBr->fieldCount(); ++i) {
        Field &f = TableBr->fieldAt(i);
        f.setReadOnly(f.name() != QLatin1String("STATU") && f.name() != QLatin1String("NOTLAR"));
    }
    for (const char *f : {"INS_USER", "UYE_ID"}) TableBr->field(QLatin1String(f)).setVisible(false);
    TableBr->field(QStringLiteral("INS_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm")).setDisplayWidth(17);
    TableBr->field(QStringLiteral("SIP_ID")).setDisplayFormat(QStringLiteral("0"));
    TableBr->field(QStringLiteral("STATU")).setValueList(QLatin1String(kWebOrderStatusList)).setDisplayWidth(16);
    TableBr->field(QStringLiteral("AKSESUAR_LIST")).setDisplayWidth(40);
    TableBr->field(QStringLiteral("NOTLAR")).setDisplayWidth(40);
    key_field = QStringLiteral("SIP_ID");
    // Only the follow-up columns are written, over the row as it was read; orders come from
    // the website and are neither added nor removed here.
    setUpdateTable(QStringLiteral("AKSESUARSIP"), {QStringLiteral("AKSESUARSIP")},
                   {QStringLiteral("SIP_ID"), QStringLiteral("STATU"), QStringLiteral("NOTLAR")});
    TableBr->setInsertSql(QString());
    TableBr->setDeleteSql(QString());
    GridCells::of(dbgridbr).setValueListDropDown(QStringLiteral("STATU"), QLatin1String(kWebOrderStatusList));

    auto *bar = new QWidget(this);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 0, 6, 0);
    cbTumu = new QCheckBox(QStringLiteral("Tümü"), bar);
    cbTumu->setObjectName(QStringLiteral("cbTumu"));
    bl->addWidget(cbTumu);
    bl->addStretch(1);
    // Position 1 puts the bar below the first item of the base window's layout. If that layout is
    // not a vertical box, the cast gives null and the bar is not placed in it.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) v->insertWidget(1, bar);
    connect(cbTumu, &QCheckBox::toggled, this, [this](bool all) { RunGuarded([this, all] { setShowAll(all); }); });
    // Ahead of the base's own filter: no in-grid inserting or deleting.
    dbgridbr->treeView()->installEventFilter(this);
}

// Does nothing, since the constructor has already set up the statement and the fields;
// ShowWebAccessoryOrders still calls it in its usual place.
void TFormAksesuarSipList::setsomethings() {}

void TFormAksesuarSipList::setShowAll(bool all)
{
    // A cell still open in the grid goes into the row first, and the row is then posted; closing
    // the dataset before that would lose the change.
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    // Read while the dataset is still open. An invalid key means there was no current row to come
    // back to.
    const QVariant key = TableBr->hasCurrentRow() ? TableBr->value(key_field) : QVariant();
    setSqlLine(4, all ? QString() : QLatin1String(kOpenOrdersLine));
    TableBr->close();
    TableBr->open();
    // An order with status 91 that was selected under "Tümü" is gone once the box is unticked, so
    // locate fails and the first row is taken.
    if (!key.isValid() || !TableBr->locate(key_field, key)) TableBr->first();
}

// Refuses a new row however it was started, since the event filter stops only two keys. The throw
// comes before the base handler, so that one sees nothing but changes to existing orders.
void TFormAksesuarSipList::TableBrBeforePost()
{
    if (TableBr->state() == Dataset::Insert) throw SilentAbort();
    TFormListeBrW::TableBrBeforePost();
}

bool TFormAksesuarSipList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbgridbr->treeView() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true ends the handling here: neither the tree view nor a filter installed on
        // it earlier gets the key, as Qt calls the latest filter first.
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) return true;
    }
    return TFormListeBrW::eventFilter(watched, event);
}

// A mode above 0 switches on the first two arguments of createform and is kept as the window's
// tag. The result stays empty if the guarded block ends before createform has returned.
QString ShowWebAccessoryOrders(int mode)
{
    QString chosen;
    RunGuarded([&] {
        auto *f = new TFormAksesuarSipList;
        f->setrights(0, CurrentUser.al_sip);
        f->setkeyfield(QStringLiteral("SIP_ID"));
        f->setTag(mode);
        f->setsomethings();
        chosen = f->createform(mode > 0, mode > 0, true, true, true, true).toString();
    });
    return chosen;
}
