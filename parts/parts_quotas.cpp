/*
 * Edits the quota rows of BAYIYPKOTA in a grid and compares one dealer's quarter with what was
 * ordered in it. The constructor defines fields, SQL and buttons, openTables loads the dealers
 * before the quotas, and the first show that finds the columns attaches the drop-down and the part
 * cell editor. Typed and picked part codes both end in the current row of QTable, whose pending
 * changes postPending must store before the report reads the database. A No to the delete question
 * travels as an exception from beforeDelete to the handler that started the delete.
 */
#include "parts/parts_quotas.h"

#include "core/app/application.h"
#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/export/grid_viewer.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"
#include "parts/grid_editing.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

namespace {

// A delete that the before-delete question cancelled: no message, the row stays.
struct QuotaDeleteCancelled {};

// The part code cell: typed, or picked with the ellipsis button. The cell's editor is the box
// and its button together; the keys and the focus that end an edit reach the box, not the
// editor the view knows, so the box passes them on as the editor's own.
class PartCodeDelegate : public QStyledItemDelegate {
public:
    PartCodeDelegate(TFormKotaBr *form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *w = new QWidget(parent);
        w->setObjectName(QStringLiteral("edStokKodCell"));
        // The editor lies over the painted cell, so without its own background the old code would
        // show through around the box and button.
        w->setAutoFillBackground(true);
        auto *lay = new QHBoxLayout(w);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto *e = new QLineEdit(w);
        e->setObjectName(QStringLiteral("edStokKod"));
        // Matches the 18 characters that the constructor allows for the STOK_KOD field; change
        // both together.
        e->setMaxLength(18);
        e->setFrame(false);
        auto *b = new QToolButton(w);
        b->setObjectName(QStringLiteral("btnStokSec"));
        b->setText(QStringLiteral("…"));
        // Pressed with the mouse; Tab leaves the cell instead of stopping on the button.
        b->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(e, 1);
        lay->addWidget(b);
        // The view gives the focus to the editor it created, which is the container; the proxy
        // hands it on to the box so typing works at once.
        w->setFocusProxy(e);
        // The view filters the container's events through this delegate, but not those of the
        // child box, so the box is hooked up here. The cast is needed because createEditor is
        // const and installEventFilter takes a non-const object.
        e->installEventFilter(const_cast<PartCodeDelegate *>(this));
        TFormKotaBr *form = m_form;
        // pickPart runs a modal window and changes the row, and the view may close the editor
        // meanwhile. The guarded pointer then turns null, and the click handler stops after the
        // pick instead of touching a deleted box.
        QPointer<QLineEdit> box = e;
        QObject::connect(b, &QToolButton::clicked, w, [form, box] {
            RunGuarded([form, box] {
                form->pickPart();
                if (!box) return;
                // Reloads the box from the row, which holds the picked code after a pick and its
                // former code after a cancelled one. Box and row then agree, so leaving the cell
                // has nothing more to write.
                box->setText(form->QTable->value(QStringLiteral("STOK_KOD")).toString());
                // Back from the picker the box holds the focus again, so Tab leaves the cell.
                box->activateWindow();
                box->setFocus(Qt::OtherFocusReason);
            });
        });
        return w;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *e = editor->findChild<QLineEdit *>(QStringLiteral("edStokKod"))) e->setText(index.data(FieldRole::Value).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = editor->findChild<QLineEdit *>(QStringLiteral("edStokKod"));
        if (!e) return;
        const QString text = e->text().trimmed();
        // An unchanged code is not written, so merely passing through the cell does not set the
        // field. The comparison uses the trimmed text: " A1 " typed over "A1" counts as unchanged.
        if (text == index.data(FieldRole::Value).toString()) return;
        // An emptied box is stored as null rather than as an empty text, so the required field
        // counts as missing.
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    }

protected:
    // Receives events from two objects: the container, filtered by the view, and the box, filtered
    // by createEditor. The container's events go to the base class unchanged. For the box, the
    // base class is called with the container as the object, because commit and close signals must
    // name the editor that the view knows.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(object);
        QWidget *cell = box ? box->parentWidget() : nullptr;
        if (!cell || cell->objectName() != QLatin1String("edStokKodCell")) return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Tab and Shift+Tab write the cell and move on, as in every other cell.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return QStyledItemDelegate::eventFilter(cell, event);
            // Other keys stay with the box. Those it does not use itself, such as Escape, pass on
            // to the container and reach the base class from there.
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            // The picker's window takes the focus while the cell stays open; any other way out
            // of the cell writes what was typed.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) return false;
            QStyledItemDelegate::eventFilter(cell, event);
            // The base class has committed and closed the cell by now, but the box must still get
            // its own focus-out event, so the event is not swallowed.
            return false;
        }
        return false;
    }

private:
    TFormKotaBr *m_form;
};

// Registers the quarter captions under the numbers 1 to 4 that the AY column stores. The report
// SQL computes months from these numbers, so they are more than display keys. A list already
// registered under this name is kept.
void registerQuarterList()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxYPKotaDonem")))
        v.put(QStringLiteral("cxYPKotaDonem"),
              ValueLists::pairs({{1, QStringLiteral("Oca-Mar")}, {2, QStringLiteral("Nis-Haz")}, {3, QStringLiteral("Tem-Eyl")},
                                 {4, QStringLiteral("Eki-Ara")}}));
}

}   // namespace

// Looks one level deep: each layout placed directly in the form's main layout is searched for the
// anchor button. Items that are plain widgets have no layout and are skipped. When no row holds
// the anchor, nothing is inserted.
void InsertListButton(TFormOrderTableBr *form, QPushButton *after, QPushButton *button)
{
    auto *main = qobject_cast<QBoxLayout *>(form->layout());
    for (int i = 0; main && i < main->count(); ++i) {
        auto *row = qobject_cast<QBoxLayout *>(main->itemAt(i)->layout());
        if (!row) continue;
        const int at = row->indexOf(after);
        if (at >= 0) {
            row->insertWidget(at + 1, button);
            return;
        }
    }
}

void InsertNavButton(TFormOrderTableBr *form, QWidget *before, QWidget *button)
{
    auto *main = qobject_cast<QBoxLayout *>(form->layout());
    for (int i = 0; main && i < main->count(); ++i) {
        auto *row = qobject_cast<QBoxLayout *>(main->itemAt(i)->layout());
        if (!row) continue;
        const int at = row->indexOf(before);
        if (at >= 0) {
            // Inserting at the anchor's own index pushes the anchor right, so repeated calls with
            // the same anchor keep their call order. With the anchor at 4, the first button lands
            // on 4 and the second on 5.
            row->insertWidget(at, button);
            return;
        }
    }
}

// The table must already have its BAYI_KOD field, since it is fetched here and serves as the key
// of the lookup column. The list under listName is filled when the dealers open, not by this call,
// and the handler replaces any afterOpen that `dealers` had.
void SetupDealerColumns(Dataset *table, Dataset *dealers, const QString &listName)
{
    table->field(QStringLiteral("BAYI_KOD")).setDisplayLabel(QStringLiteral("Bayi Kod"));
    table->addLookupField(QStringLiteral("BAYI_ADI"), QStringLiteral("BAYI_KOD"), dealers, QStringLiteral("SER_KOD"),
                          QStringLiteral("SER_ADI2"))
        .setDisplayLabel(QStringLiteral("Bayi Adı"))
        .setReadOnly(true)
        .setDisplayWidth(26);
    // The drop-down of the code column lists code and name; the column itself shows the code.
    dealers->afterOpen = [listName](Dataset &d) {
        QVector<ValueListItem> items;
        for (int i = 0; i < d.recordCount(); ++i) {
            ValueListItem it;
            it.value = d.rowValue(i, QStringLiteral("SER_KOD"));
            it.caption = it.value.toString() + QStringLiteral("  ") + d.rowValue(i, QStringLiteral("SER_ADI2")).toString();
            items << it;
        }
        ValueLists::instance().put(listName, items);
    };
}

// The al_sip right is evaluated once here and handed to the base class; canWrite() is what the
// buttons and handlers ask afterwards.
TFormKotaBr::TFormKotaBr(QWidget *parent)
    : TFormOrderTableBr(QStringLiteral("FormKotaBr"), QStringLiteral("Malzeme Kota"), Rights::CanWrite(CurrentUser.al_sip),
                        parent)
{
    // Must be there before the AY field refers to the list by name.
    registerQuarterList();
    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_KOD"));

    QTable->setSql(QStringLiteral("SELECT BAYI_KOD, YIL, AY, STOK_KOD, KOTA FROM BAYIYPKOTA ORDER BY BAYI_KOD, YIL, AY, STOK_KOD"));
    QTable->addField(QStringLiteral("BAYI_KOD"), QMetaType::QString).setRequired(true).setMaxLength(11).setDisplayWidth(11);
    SetupDealerColumns(QTable, QBayi, QStringLiteral("cxYPKotaBayi"));
    QTable->addField(QStringLiteral("YIL"), QMetaType::Int).setDisplayLabel(QStringLiteral("Yıl")).setRequired(true).setDisplayWidth(6);
    QTable->addField(QStringLiteral("AY"), QMetaType::Int).setDisplayLabel(QStringLiteral("Dönem")).setRequired(true)
        .setValueList(QStringLiteral("cxYPKotaDonem")).setDisplayWidth(9);
    QTable->addField(QStringLiteral("STOK_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Malzeme Kodu"))
        .setRequired(true).setMaxLength(18).setDisplayWidth(18);
    QTable->addField(QStringLiteral("KOTA"), QMetaType::Int).setDisplayLabel(QStringLiteral("Kota")).setDisplayWidth(8);
    // A new row starts with the current year; dealer, quarter and part are left for the user and
    // are required.
    QTable->onNewRecord = [](Dataset &ds) { ds.setValue(QStringLiteral("YIL"), AppClock().today().year()); };
    QTable->setInsertSql(QStringLiteral("INSERT INTO BAYIYPKOTA (BAYI_KOD, YIL, AY, STOK_KOD, KOTA)"
                                        " VALUES (:BAYI_KOD, :YIL, :AY, :STOK_KOD, :KOTA)"));
    // All four key columns can be edited in the grid, so the row is found by its OLD_ values. With
    // the new values in the WHERE clause, a changed quarter or part would match no row, or another
    // one.
    QTable->setModifySql(QStringLiteral("UPDATE BAYIYPKOTA SET BAYI_KOD = :BAYI_KOD, YIL = :YIL, AY = :AY, STOK_KOD = :STOK_KOD,"
                                        " KOTA = :KOTA WHERE BAYI_KOD = :OLD_BAYI_KOD AND YIL = :OLD_YIL AND AY = :OLD_AY"
                                        " AND STOK_KOD = :OLD_STOK_KOD"));
    QTable->setDeleteSql(QStringLiteral("DELETE FROM BAYIYPKOTA WHERE BAYI_KOD = :OLD_BAYI_KOD AND YIL = :OLD_YIL"
                                        " AND AY = :OLD_AY AND STOK_KOD = :OLD_STOK_KOD"));
    // Throwing is how the hook stops the delete before any SQL runs. Code that calls deleteRecord
    // has to catch QuotaDeleteCancelled, otherwise a plain No would surface as an error.
    QTable->beforeDelete = [](Dataset &) {
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) throw QuotaDeleteCancelled{};
    };

    // The quarter is a half-open range: AY 2 gives month (2 - 1) * 3 + 1 = 4, so lines from 1
    // April up to but not including 1 July count, whatever their time of day. The inner join
    // leaves out quota parts without an order line in the quarter. min() picks one name, so
    // several STOK rows with the same code neither fail the subquery nor double a line.
    QRapor = new Dataset(this);
    QRapor->setObjectName(QStringLiteral("QRapor"));
    // The dealer's interface lines of the quarter (by the time they were written, every state),
    // only for parts of that quarter's quota list, summed per part.
    QRapor->setSql(QStringLiteral(
        "SELECT K.STOK_KOD, (SELECT min(S.STOK_ADI_TR) FROM STOK S WHERE S.STOK_KOD_NO = K.STOK_KOD) AS STOK_ADI_TR,\n"
        "  K.KOTA, P.MIKTAR\n"
        "FROM BAYIYPKOTA K\n"
        "JOIN (SELECT STOK_KOD, sum(MIKTAR) AS MIKTAR FROM BAYIYPSP\n"
        "      WHERE BAYI_KOD = :BAYI_KOD AND INS_DATE >= make_date(:YIL, (:AY - 1) * 3 + 1, 1)\n"
        "        AND INS_DATE < make_date(:YIL, (:AY - 1) * 3 + 1, 1) + interval '3 months'\n"
        "        AND STOK_KOD IN (SELECT STOK_KOD FROM BAYIYPKOTA WHERE BAYI_KOD = :BAYI_KOD AND YIL = :YIL AND AY = :AY)\n"
        "      GROUP BY STOK_KOD) P ON P.STOK_KOD = K.STOK_KOD\n"
        "WHERE K.BAYI_KOD = :BAYI_KOD AND K.YIL = :YIL AND K.AY = :AY\n"
        "ORDER BY K.STOK_KOD"));
    QRapor->addField(QStringLiteral("STOK_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Malzeme Kodu")).setDisplayWidth(18);
    QRapor->addField(QStringLiteral("STOK_ADI_TR"), QMetaType::QString).setDisplayLabel(QStringLiteral("Malzeme Adı")).setDisplayWidth(30);
    QRapor->addField(QStringLiteral("KOTA"), QMetaType::Int).setDisplayLabel(QStringLiteral("Kota")).setDisplayFormat(QStringLiteral("0"));
    QRapor->addField(QStringLiteral("MIKTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Sipariş Miktarı"))
        .setDisplayFormat(QStringLiteral("0"));

    // The navigator's editing buttons beside its moving ones; they need the write right too.
    if (auto *refresh = findChild<QToolButton *>(QStringLiteral("navRefresh"))) {
        // Builds one button and puts it before the refresh button, so the calls below give the
        // order on screen. The action is copied into the click handler because this helper ends
        // with the constructor. RunGuarded wraps the action at each click.
        const auto nav = [&](const char *name, const QString &text, const QString &tip, std::function<void()> act) {
            auto *b = new QToolButton(this);
            b->setObjectName(QLatin1String(name));
            b->setText(text);
            b->setToolTip(tip);
            b->setEnabled(canWrite());
            connect(b, &QToolButton::clicked, this, [act] { RunGuarded(act); });
            InsertNavButton(this, refresh, b);
        };
        nav("navInsert", QStringLiteral("+"), QStringLiteral("Ekle"), [this] { btnYeniClick(); });
        // Asks once, through beforeDelete, and does not reread the table, unlike btnSilClick.
        nav("navDelete", QStringLiteral("−"), QStringLiteral("Sil"), [this] {
            if (!canWrite() || !QTable->hasCurrentRow()) return;
            try {
                QTable->deleteRecord();
            } catch (const QuotaDeleteCancelled &) {
            }
        });
        nav("navEdit", QStringLiteral("▲"), QStringLiteral("Düzelt"), [this] { btnDegistirClick(); });
        nav("navPost", QStringLiteral("✓"), QStringLiteral("Kaydet"), [this] { postPending(); });
        // With no edit in progress there is nothing to take back, so the click does nothing.
        nav("navCancel", QStringLiteral("✗"), QStringLiteral("Vazgeç"), [this] {
            if (QTable->isEditing()) QTable->cancel();
        });
    }

    btnRapor = new QPushButton(QStringLiteral("Rapor"), this);
    btnRapor->setObjectName(QStringLiteral("btnRapor"));
    // Keeps Enter in the dialog from pressing this button.
    btnRapor->setAutoDefault(false);
    InsertListButton(this, btnSil, btnRapor);
    connect(btnRapor, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnRaporClick(); }); });
}

TFormKotaBr::~TFormKotaBr() = default;

void TFormKotaBr::openTables()
{
    // The dealers come first: their afterOpen fills the drop-down list, and the name column looks
    // its values up in them.
    QBayi->open();
    TFormOrderTableBr::openTables();
}

void TFormKotaBr::closeTables()
{
    // Reverse order of opening, so the quota rows are gone before the dealers that their name
    // column depends on.
    TFormOrderTableBr::closeTables();
    QBayi->close();
}

// A form can be shown more than once, while the column setup is needed once. The flag is set only
// when STOK_KOD is found, so a show without columns leaves the setup to a later one.
void TFormKotaBr::showEvent(QShowEvent *e)
{
    TFormOrderTableBr::showEvent(e);
    if (m_editorsSet || grid->columnIndex(QStringLiteral("STOK_KOD")) < 0) return;
    m_editorsSet = true;
    GridCells::of(grid).setValueListDropDown(QStringLiteral("BAYI_KOD"), QStringLiteral("cxYPKotaBayi"));
    grid->setColumnPosition(QStringLiteral("BAYI_ADI"), 1);
    const int col = grid->columnIndex(QStringLiteral("STOK_KOD"));
    // The views do not take ownership of a column delegate, so the grid is made its parent. The
    // grid may have a second view for fixed columns, and the part cell needs the same editor
    // there.
    auto *d = new PartCodeDelegate(this, grid);
    grid->treeView()->setItemDelegateForColumn(col, d);
    if (grid->fixedView()) grid->fixedView()->setItemDelegateForColumn(col, d);
}

void TFormKotaBr::btnDegistirClick()
{
    if (!canWrite() || !QTable->hasCurrentRow()) return;
    QTable->edit();
    grid->treeView()->setFocus();
}

// Two questions stand before the delete: the one here and the one in beforeDelete. A No to either
// leaves the row and skips the refresh.
void TFormKotaBr::btnSilClick()
{
    if (!canWrite() || !QTable->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Silmek istiyor musunuz?"), BtnYesNo) != Answer::Yes) return;
    try {
        QTable->deleteRecord();
    } catch (const QuotaDeleteCancelled &) {
        return;
    }
    QTable->refresh();
}

// Called by the ellipsis button of the part cell. The code only goes into the row as a pending
// change; nothing is posted here, so cancelling the edit takes the pick back too.
void TFormKotaBr::pickPart()
{
    if (!canWrite() || !QTable->isActive()) return;
    const TypeStok part = PickStockItem(1);
    if (part.StokNo < 0) return;   // cancelled: nothing changes
    // The row has to be in edit state before a field can be set.
    QTable->edit();
    QTable->setValue(QStringLiteral("STOK_KOD"), part.StokKod);
}

void TFormKotaBr::btnRaporClick()
{
    // Pending changes are stored first because the report reads quotas from the database, not from
    // the grid. If posting fails, or no row is selected, there is no dealer and quarter to report
    // on.
    if (!postPending() || !QTable->hasCurrentRow()) return;
    // Still open from the previous report; it has to be closed for the new parameters to take
    // effect at open.
    QRapor->close();
    QRapor->setParam(QStringLiteral("BAYI_KOD"), QTable->value(QStringLiteral("BAYI_KOD")));
    QRapor->setParam(QStringLiteral("YIL"), QTable->value(QStringLiteral("YIL")).toInt());
    QRapor->setParam(QStringLiteral("AY"), QTable->value(QStringLiteral("AY")).toInt());
    QRapor->open();
    if (QRapor->isEmpty()) {
        ShowInfo(QStringLiteral("Kayıt bulunamadı!"));
        return;
    }
    ShowQueryInGrid(*QRapor);
}

TSorgu ShowPartsOrderQuotas(int mode)
{
    TSorgu out;
    // Preset for a window left without a choice; the form's result replaces it only on Accepted,
    // and is copied before the form goes out of scope.
    out.SorguInt = -1;
    TFormKotaBr f;
    f.setMode(mode);
    if (Ui().execDialog(&f) == QDialog::Accepted) out = f.result;
    return out;
}
