/*
 * Shows three lists in tabs: the synchronisation log, the module version log and the dealer
 * databases. Each list owns two datasets of identical set-up; a read fills the hidden one and
 * swaps it in only on success, so a failed query leaves the visible rows alone. The logs are
 * read-only, while the dealer databases change either through a row's edit buffer or through
 * direct UPDATE statements. Before such a statement or a new read of that list, a pending row must
 * be posted, and after a statement the list is read again and the cursor returns to its row by
 * key.
 */
#include "core/admin_forms/sync_log.h"

#include "core/admin_forms/admin_entries.h"
#include "core/db/main_connection.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/check_combo.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The columns of a list as the grid shows them, in the order of the statement.
struct ColumnDef {
    // Must equal the column name or alias in the SELECT of the list, since the field is defined
    // under this name.
    const char *field;
    QMetaType::Type type;
    QString caption;
    int width;   // characters
};

const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// ACIKLAMA and ACIKLAMA2 come from two joins on the same table, the operation and its
// sub-operation; the alias in the statement keeps them apart.
const QList<ColumnDef> &syncLogColumns()
{
    static const QList<ColumnDef> cols = {
        {"ROW_ID", QMetaType::Int, QStringLiteral("Kayıt No"), 8},
        {"BAYI", QMetaType::QString, QStringLiteral("Bayi Kod"), 11},
        {"SER_ADI2", QMetaType::QString, QStringLiteral("Bayi Adı"), 22},
        {"TARIH", QMetaType::QDateTime, QStringLiteral("Tarih"), 18},
        {"KULLANICI", QMetaType::QString, QStringLiteral("User"), 11},
        {"ISLEM", QMetaType::QString, QStringLiteral("İşlem"), 15},
        {"SONUC", QMetaType::QString, QStringLiteral("Sonuç"), 30},
        {"ERR_NO", QMetaType::QString, QStringLiteral("Err.No"), 9},
        {"ERR_LOC", QMetaType::Int, QStringLiteral("Err.Loc."), 7},
        {"ALT_ISLEM", QMetaType::QString, QStringLiteral("Altİşlem"), 12},
        {"SSPID", QMetaType::Int, QStringLiteral("Ses.Id"), 6},
        {"ACIKLAMA", QMetaType::QString, QStringLiteral("İşlem Açıklama"), 24},
        {"ACIKLAMA2", QMetaType::QString, QStringLiteral("Alt İşlem Açıklama"), 24},
    };
    return cols;
}

const QList<ColumnDef> &moduleLogColumns()
{
    static const QList<ColumnDef> cols = {
        {"LOG_ID", QMetaType::Int, QStringLiteral("Rec.No"), 8},
        {"BAYI", QMetaType::QString, QStringLiteral("Bayi Kod"), 11},
        {"SER_ADI2", QMetaType::QString, QStringLiteral("Bayi Adı"), 22},
        {"MODULNAME", QMetaType::QString, QStringLiteral("Modül"), 18},
        {"USERNAME", QMetaType::QString, QStringLiteral("User"), 14},
        {"NETADDR", QMetaType::QString, QStringLiteral("Terminal"), 14},
        {"NETPROT", QMetaType::QString, QStringLiteral("Protokol"), 10},
        {"LOGINTIME", QMetaType::QDateTime, QStringLiteral("Login Zamanı"), 18},
        {"MODULVER", QMetaType::QString, QStringLiteral("Versiyon"), 12},
        {"INS_DATE", QMetaType::QDateTime, QStringLiteral("Log.Trh"), 18},
    };
    return cols;
}

// Of these, IZIN, VPN, VPNVAR and SYNYETKI can be edited; the constructor makes the others
// read-only.
const QList<ColumnDef> &dealerDbColumns()
{
    static const QList<ColumnDef> cols = {
        {"BAYI", QMetaType::QString, QStringLiteral("Bayi Kod"), 11},
        {"SER_ADI2", QMetaType::QString, QStringLiteral("Bayi Adı"), 22},
        {"SRVNAME", QMetaType::QString, QStringLiteral("Server Adı"), 20},
        {"DBNAME", QMetaType::QString, QStringLiteral("Veritabanı Adı"), 20},
        {"IZIN", QMetaType::Int, QStringLiteral("Sync. İzin"), 9},
        {"VPN", QMetaType::Int, QStringLiteral("Vpn İzin"), 9},
        {"VPNVAR", QMetaType::Int, QStringLiteral("VPN Hat Var"), 10},
        {"VPNUPDATE", QMetaType::QDateTime, QStringLiteral("VPN Durum Tarihi"), 18},
        {"SYNYETKI", QMetaType::QString, QStringLiteral("Senk.Yetkileri"), 16},
    };
    return cols;
}

// The synchronisation rights: one character per item in this order, "1" ticked.
const QStringList &syncRightItems()
{
    static const QStringList items = {QStringLiteral("Satış"), QStringLiteral("Servis")};
    return items;
}

// Joins the captions of the ticked positions: "10" gives "Satış", "11" gives "Satış;Servis".
// Positions beyond a short string count as unticked, and extra characters are ignored.
QString syncRightsText(const QString &stored)
{
    QStringList ticked;
    for (int i = 0; i < syncRightItems().size(); ++i)
        if (i < stored.size() && stored[i] == u'1')
            ticked << syncRightItems()[i];
    return ticked.join(u';');
}

// Gives both datasets of a list the same typed fields, captions and widths, so that swapping them
// does not change the columns of the grid.
void defineColumns(Dataset &ds, const QList<ColumnDef> &cols)
{
    for (const ColumnDef &c : cols) {
        Field &f = ds.addField(QString::fromLatin1(c.field), c.type);
        f.setDisplayLabel(c.caption).setDisplayWidth(c.width);
        if (c.type == QMetaType::QDateTime)
            f.setDisplayFormat(kDateTimeFormat);
    }
}

// Grid edits of the dealer databases stay in the row's edit buffer until "Sakla" or a move
// to another row posts them.
class PendingEditModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Accepts only edits of editable cells and writes them to the dataset's current row without
    // posting. False is returned after a database error, which has already been shown.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!dataset() || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        Dataset &ds = *dataset();
        try {
            // The value goes to the current row, so the cursor must first stand on the edited one.
            // The move can post another row still being edited, and so it can fail; hence it lies
            // inside the try block.
            if (ds.recNo() != index.row())
                ds.setRecNo(index.row());
            ds.edit();
            ds.fieldAt(fieldIndexOfColumn(index.column())).setValue(value);
        } catch (const DbError &e) {
            ShowError(e.message());
            return false;
        }
        return true;
    }
};

// A 1/0 flag as a check box; an empty value shows as undecided. A click on the box or the
// space bar flips it when the cell may be edited.
class FlagDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the cell's background and selection first, then puts the box on top.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Without this the raw 1 or 0 would be drawn in the cell together with the box.
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *s = w ? w->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled;
        const QVariant v = index.data(Qt::EditRole);
        // Null gives the undecided state, 1 a tick, and any other number an empty box.
        box.state |= v.isNull() ? QStyle::State_NoChange : v.toInt() == 1 ? QStyle::State_On : QStyle::State_Off;
        box.rect = boxRect(opt);
        s->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, w);
    }

    // Having no editor keeps a text field from opening over the box; changes go through
    // editorEvent alone.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }

    bool editorEvent(QEvent *e, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!(model->flags(index) & Qt::ItemIsEditable))
            return false;
        bool flip = false;
        if (e->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(e);
            flip = me->button() == Qt::LeftButton && boxRect(option).contains(me->position().toPoint());
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            // Claims a double click on the box but changes nothing itself, as the flip belongs to
            // the button release.
            return boxRect(option).contains(static_cast<QMouseEvent *>(e)->position().toPoint());
        } else if (e->type() == QEvent::KeyPress) {
            flip = static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space;
        }
        if (!flip)
            return false;
        const QVariant v = index.data(Qt::EditRole);
        // 1 becomes 0, while null, 0 and other numbers become 1, so a click never brings back the
        // undecided state. On the dealer grid the value then waits in the row's edit buffer.
        return model->setData(index, v.isNull() || v.toInt() != 1 ? 1 : 0, Qt::EditRole);
    }

private:
    // Used for both painting and hit testing, so that the area reacting to a click is the box as
    // drawn.
    static QRect boxRect(const QStyleOptionViewItem &opt)
    {
        const QWidget *w = opt.widget;
        QStyle *s = w ? w->style() : QApplication::style();
        QStyleOptionButton box;
        const QRect r = s->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
        return QStyle::alignedRect(opt.direction, Qt::AlignCenter, r.size(), opt.rect);
    }
};

// The synchronisation rights as a check list of "Satış" and "Servis".
class SyncRightsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Changes only what is shown; the cell's value remains the string of 1 and 0 characters.
    QString displayText(const QVariant &value, const QLocale &) const override { return syncRightsText(value.toString()); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *c = new CheckCombo(parent);
        c->setObjectName(QStringLiteral("cmbSynYetki"));
        // The item order is the character order of the stored string, which setEditorData and
        // setModelData rely on.
        for (int i = 0; i < syncRightItems().size(); ++i)
            c->addCheckItem(i, syncRightItems()[i]);
        return c;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *c = static_cast<CheckCombo *>(editor);
        const QString stored = index.data(Qt::EditRole).toString();
        for (int i = 0; i < c->itemCount(); ++i)
            c->setChecked(i, i < stored.size() && stored[i] == u'1');
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *c = static_cast<CheckCombo *>(editor);
        QString stored;
        // One character is written for each item, whatever the old length. A stored "1" therefore
        // comes back as "10", and an empty value as "00" even when nothing was ticked.
        for (int i = 0; i < c->itemCount(); ++i)
            stored += c->isChecked(i) ? u'1' : u'0';
        // Leaving the editor with the same string does not put the row into edit state.
        if (stored != index.data(Qt::EditRole).toString())
            model->setData(index, stored, Qt::EditRole);
    }
};

// Delete clears a lookup field: the dealer goes back to the empty item, the operation's
// text is emptied.
class ClearOnDelete : public QObject {
public:
    // The combo box is also the parent, so the filter is freed together with it.
    ClearOnDelete(QComboBox *combo) : QObject(combo), m_combo(combo) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
            // The order matters for an editable box: selecting an item writes its text into the
            // edit line, which is then cleared.
            m_combo->setCurrentIndex(0);
            if (m_combo->isEditable())
                m_combo->clearEditText();
            // The key is swallowed, so in the editable box Delete empties the whole text and does
            // not remove a single character.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QComboBox *m_combo;
};

void clearOnDelete(QComboBox *combo)
{
    auto *f = new ClearOnDelete(combo);
    combo->installEventFilter(f);
    // In an editable box the key events go to the inner line edit, which needs the filter too. It
    // exists only after setEditable(true), so this function has to be called after that.
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(f);
}

} // namespace

// Opens the query in the hidden dataset and then swaps the two. With m_cur at 0 the read fills set
// 1 and m_cur becomes 1; the next read uses set 0 again. A DbError from open passes to the caller
// before anything visible has changed.
void SyncLogList::read(const QVariantMap &params)
{
    Dataset &next = m_sets[1 - m_cur];
    next.close();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        next.setParam(it.key(), it.value());
    next.open();   // a failure leaves the rows shown as they are
    Dataset &shown = m_sets[m_cur];
    // Switched before the model gets the new dataset, because the cursor links ask the list which
    // dataset is current and must already get the new one.
    m_cur = 1 - m_cur;
    model->setDataset(&next);
    // Closed only now, when the model no longer shows its rows.
    shown.close();
    if (next.recNo() >= 0)
        grid->setCurrentSourceRow(next.recNo());
}

TFormSyncLog::TFormSyncLog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSyncLog"));
    setWindowTitle(QStringLiteral("Bayi Senkronizasyon Logu"));
    // ShowDealerSyncLog creates the window without an owner and relies on this to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Read once, so a change of the user's rights affects only windows opened afterwards.
    m_canEdit = HasWriteRight(CurrentUser.parametre);

    // Both datasets of each pair get the same statement, fields and read-only flags, since either
    // may be the one on screen. A change to one list has to be made for both.
    for (int i = 0; i < 2; ++i) {
        Dataset &log = m_log.set(i);
        // An empty :BAYI or :ISLEM switches its condition off. The first join to BAYILOGIS takes
        // the text of the operation, whose sub-code is null, and the second that of the
        // sub-operation. Newest rows come first, so :N keeps the latest ones, and 0 returns none.
        log.setSql(QStringLiteral(
            "SELECT l.ROW_ID, l.BAYI, s.SER_ADI2, l.TARIH, l.KULLANICI, l.ISLEM, l.SONUC, l.ERR_NO, l.ERR_LOC, "
            "l.ALT_ISLEM, l.SSPID, i.ACIKLAMA, i2.ACIKLAMA AS ACIKLAMA2 FROM BAYILOG l "
            "LEFT JOIN SERVISLR s ON s.SER_KOD = l.BAYI "
            "LEFT JOIN BAYILOGIS i ON i.ISLEM_KOD = l.ISLEM AND i.ALT_ISL_KOD IS NULL "
            "LEFT JOIN BAYILOGIS i2 ON i2.ISLEM_KOD = l.ISLEM AND i2.ALT_ISL_KOD = l.ALT_ISLEM "
            "WHERE (:BAYI = '' OR l.BAYI = :BAYI) AND (:ISLEM = '' OR l.ISLEM = :ISLEM) "
            "ORDER BY l.ROW_ID DESC LIMIT :N"));
        defineColumns(log, syncLogColumns());
        log.setReadOnly(true);

        Dataset &mod = m_mod.set(i);
        // :F is the position in the filter box: 0 takes all rows, 1 the module names starting with
        // "@", 2 the rest. COALESCE keeps rows without a module name in the last group, as NULL
        // NOT LIKE would drop them.
        mod.setSql(QStringLiteral(
            "SELECT m.LOG_ID, m.BAYI, s.SER_ADI2, m.MODULNAME, m.USERNAME, m.NETADDR, m.NETPROT, m.LOGINTIME, "
            "m.MODULVER, m.INS_DATE FROM MODULOG m LEFT JOIN SERVISLR s ON s.SER_KOD = m.BAYI "
            "WHERE (:BAYI = '' OR m.BAYI = :BAYI) AND (:F = 0 OR (:F = 1 AND m.MODULNAME LIKE '@%') "
            "OR (:F = 2 AND COALESCE(m.MODULNAME, '') NOT LIKE '@%')) ORDER BY m.INS_DATE DESC LIMIT :N"));
        defineColumns(mod, moduleLogColumns());
        mod.setReadOnly(true);

        Dataset &db = m_db.set(i);
        db.setSql(QStringLiteral(
            "SELECT d.BAYI, s.SER_ADI2, d.SRVNAME, d.DBNAME, d.IZIN, d.VPN, d.VPNVAR, d.VPNUPDATE, d.SYNYETKI "
            "FROM BAYIDB d LEFT JOIN SERVISLR s ON s.SER_KOD = d.BAYI WHERE (:BAYI = '' OR d.BAYI = :BAYI) "
            "ORDER BY s.SER_ADI2 DESC, d.BAYI, d.SRVNAME, d.DBNAME"));
        // The row is found by its old key values. VPNUPDATE is not among the written columns, so
        // editing VPN in the grid leaves that date as it was; the menu and button commands set it
        // themselves.
        db.setModifySql(QStringLiteral(
            "UPDATE BAYIDB SET IZIN = :IZIN, VPN = :VPN, VPNVAR = :VPNVAR, SYNYETKI = :SYNYETKI "
            "WHERE BAYI = :OLD_BAYI AND SRVNAME = :OLD_SRVNAME AND DBNAME = :OLD_DBNAME"));
        defineColumns(db, dealerDbColumns());
        // The key columns identify the row for the update and the dealer's name comes from the
        // joined table, so none of them may be edited here.
        for (const char *f : {"BAYI", "SER_ADI2", "SRVNAME", "DBNAME", "VPNUPDATE"})
            db.field(QString::fromLatin1(f)).setReadOnly(true);
        db.setReadOnly(!m_canEdit);
    }
    m_dealers.setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_ADI2"));
    m_ops.setSql(QStringLiteral("SELECT DISTINCT ISLEM_KOD, ACIKLAMA FROM BAYILOGIS WHERE ALT_ISL_KOD IS NULL "
                                "ORDER BY ISLEM_KOD"));

    // Dealer, row count and operation or filter; the list buttons.
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    m_dealer = new QComboBox(this);
    m_dealer->setObjectName(QStringLiteral("cmbBayi"));
    m_dealer->setMinimumWidth(200);
    clearOnDelete(m_dealer);
    top->addWidget(m_dealer, 1);
    top->addWidget(new QLabel(QStringLiteral("Kayıt Adet"), this));
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("speKayitAdet"));
    // Bound to :N of the two logs. The dealer database list has no limit and ignores it.
    m_count->setRange(0, 1000000);
    m_count->setValue(100);
    top->addWidget(m_count);
    auto *opLabel = new QLabel(QStringLiteral("İşlem"), this);
    top->addWidget(opLabel);
    m_op = new QComboBox(this);
    m_op->setObjectName(QStringLiteral("cmbIslem"));
    // Editable, so that an operation missing from the lookup can be typed. NoInsert below keeps
    // typed text out of the item list, which listele searches.
    m_op->setEditable(true);
    m_op->setInsertPolicy(QComboBox::NoInsert);
    m_op->setMinimumWidth(160);
    clearOnDelete(m_op);
    top->addWidget(m_op, 1);
    auto *filterLabel = new QLabel(QStringLiteral("Filtre"), this);
    top->addWidget(filterLabel);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cmbFiltre"));
    // The order is fixed by the statement of the module log, which receives the index of the
    // chosen item.
    m_filter->addItems({QStringLiteral("Tümü"), QStringLiteral("Modül Trh."), QStringLiteral("Loginler")});
    top->addWidget(m_filter);
    auto *list = NamedButton(this, "btnListele", QStringLiteral("Listele"));
    auto *exp = NamedButton(this, "btnExcel", QStringLiteral("Excele Aktar"));
    auto *close = NamedButton(this, "btnKapat", QStringLiteral("K&apat"));
    top->addWidget(list);
    top->addWidget(exp);
    top->addWidget(close);
    root->addLayout(top);
    connect(list, &QPushButton::clicked, this, &TFormSyncLog::listele);
    connect(exp, &QPushButton::clicked, this, &TFormSyncLog::exportGrid);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The three tabs, each a grid over its list.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    buildList(m_log, "GridSyncLog");
    m_log.grid->setGroupSummary(QStringLiteral("TARIH"), SummaryKind::Max);
    m_pages->addTab(m_log.grid, QStringLiteral(" &Senkronizasyon Logu  "));
    buildList(m_mod, "GridModulLog");
    m_pages->addTab(m_mod.grid, QStringLiteral("  Modül &Versiyon Logu  "));

    auto *dbPage = new QWidget(m_pages);
    auto *dl = new QVBoxLayout(dbPage);
    auto *dbar = new QHBoxLayout;
    auto *toLines = NamedButton(dbPage, "btnVpnHat", QStringLiteral("VPN İzinleri VPN Hatlara Ayarla "));
    auto *unlock = NamedButton(dbPage, "btnVpnKaldir", QStringLiteral("VPN Kilidi Kaldır"));
    auto *save = NamedButton(dbPage, "btnSakla", QStringLiteral("Sakla"));
    dbar->addWidget(toLines);
    dbar->addWidget(unlock);
    dbar->addWidget(save);
    dbar->addStretch();
    dl->addLayout(dbar);
    // Has to be created before buildList, which makes a plain DatasetModel only when the list has
    // no model yet.
    m_db.model = new PendingEditModel(&m_db.set(0), this);
    m_db.model->setEditable(m_canEdit);
    buildList(m_db, "GridBayiDB");
    GridView *dbGrid = m_db.grid;
    // buildList places the grid directly under the tab widget; here it shares a page with three
    // buttons and so moves to that page.
    dbGrid->setParent(dbPage);
    // buildList has switched editing off, so this must come after it.
    dbGrid->setEditable(m_canEdit);
    for (const char *f : {"IZIN", "VPN", "VPNVAR"}) {
        dbGrid->setColumnAlignment(QString::fromLatin1(f), Qt::AlignCenter);
        // A view does not take ownership of its delegates, so the grid is made their parent.
        dbGrid->treeView()->setItemDelegateForColumn(dbGrid->columnIndex(QString::fromLatin1(f)),
                                                     new FlagDelegate(dbGrid));
    }
    dbGrid->treeView()->setItemDelegateForColumn(dbGrid->columnIndex(QStringLiteral("SYNYETKI")),
                                                 new SyncRightsDelegate(dbGrid));
    dl->addWidget(dbGrid);
    m_pages->addTab(dbPage, QStringLiteral("&Bayi VT"));
    root->addWidget(m_pages, 1);
    connect(toLines, &QPushButton::clicked, this, &TFormSyncLog::setVpnToLines);
    connect(unlock, &QPushButton::clicked, this, &TFormSyncLog::removeVpnLocks);
    connect(save, &QPushButton::clicked, this, &TFormSyncLog::save);

    // Pop-up menu of the dealer databases; the permission inversion has only its shortcut.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto *vpn = menu->addAction(QStringLiteral("VPN İzin Var/Yok"));
    vpn->setObjectName(QStringLiteral("VPNIzin1"));
    vpn->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+V")));
    auto *line = menu->addAction(QStringLiteral("VPN Hat Var/Yok"));
    line->setObjectName(QStringLiteral("VPNHat1"));
    line->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+H")));
    auto *izin = new QAction(dbGrid);
    izin->setObjectName(QStringLiteral("SyncIzin1"));
    izin->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    // Added to the grid with this context, the shortcuts work only while the focus is in the
    // dealer grid, not on the log tabs. Without the write right they are disabled.
    for (QAction *a : {vpn, line, izin}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(m_canEdit);
        dbGrid->addAction(a);
    }
    connect(vpn, &QAction::triggered, this, &TFormSyncLog::toggleVpn);
    connect(line, &QAction::triggered, this, &TFormSyncLog::toggleVpnLine);
    connect(izin, &QAction::triggered, this, &TFormSyncLog::invertPermission);
    QTreeView *tree = dbGrid->treeView();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so the viewport, not the tree itself, must map
    // it to the screen.
    connect(tree, &QWidget::customContextMenuRequested, this,
            [menu, tree](const QPoint &p) { menu->popup(tree->viewport()->mapToGlobal(p)); });
    for (QWidget *w : {static_cast<QWidget *>(toLines), static_cast<QWidget *>(unlock), static_cast<QWidget *>(save)})
        w->setEnabled(m_canEdit);

    // The operation box belongs to the first tab and the filter to the second. Dealer and row
    // count stay visible on every tab.
    auto tabChanged = [opLabel, filterLabel, this](int i) {
        opLabel->setVisible(i == 0);
        m_op->setVisible(i == 0);
        filterLabel->setVisible(i == 1);
        m_filter->setVisible(i == 1);
    };
    connect(m_pages, &QTabWidget::currentChanged, this, tabChanged);
    m_pages->setCurrentIndex(0);
    // The first tab is already current, so setCurrentIndex(0) emits no signal and the visibility
    // must be set by hand.
    tabChanged(0);

    // When the lookups cannot be read, the dealer box has no data and listele passes an empty
    // dealer, which lists all of them.
    try {
        m_dealers.open();
        FillComboFromDataset(m_dealer, m_dealers, QStringLiteral("SER_KOD"), QStringLiteral("SER_ADI2"));
        m_ops.open();
        FillComboFromDataset(m_op, m_ops, QStringLiteral("ISLEM_KOD"), QStringLiteral("ACIKLAMA"));
    } catch (const DbError &) {
        // The lookups are a convenience; the lists work without them.
    }
    m_dealer->setCurrentIndex(0);
    m_op->setCurrentIndex(0);
    resize(1100, 600);
}

// The models are children of the window and are deleted by the QObject base only after the member
// datasets have gone, so they must not refer to them any longer.
TFormSyncLog::~TFormSyncLog()
{
    // The grids let go of the datasets before these are destroyed.
    for (SyncLogList *l : {&m_log, &m_mod, &m_db})
        l->model->setDataset(nullptr);
}

// Gives a list its model, unless one is already set, and a read-only grid, then links the two
// cursors. A caller wanting an editable grid switches that on afterwards.
void TFormSyncLog::buildList(SyncLogList &list, const char *gridName)
{
    if (!list.model)
        list.model = new DatasetModel(&list.set(0), this);
    list.grid = new GridView(m_pages, QString::fromLatin1(gridName));
    list.grid->setModel(list.model);
    list.grid->setEditable(false);
    followCursor(list);
}

// The grid's current row is the dataset's cursor, both ways, for whichever dataset the list shows.
void TFormSyncLog::followCursor(SyncLogList &list)
{
    // The lambda asks for the current dataset on each call, so the link survives the swap in read.
    // It holds a reference to the list, which therefore has to be a member of the form.
    MoveDatasetWithGrid(list.grid, [&list] { return &list.current(); });
    for (int i = 0; i < 2; ++i) {
        Dataset *ds = &list.set(i);
        // Both datasets are linked, but only the shown one may move the grid; otherwise opening
        // the hidden one during a read would shift the selection.
        MoveGridWithDataset(ds, list.grid, [&list, ds] { return list.isCurrent(ds); });
    }
}

// Reads only the list of the visible tab, with the values now in the boxes. On a database error
// the message is shown and the old rows stay.
void TFormSyncLog::listele()
{
    const QString dealer = m_dealer->currentData().toString();
    try {
        switch (m_pages->currentIndex()) {
        case 0: {
            // A typed operation is taken as written; a chosen one by its code.
            QString op = m_op->currentText().trimmed();
            // Finds only an exact, case-sensitive match with an item's text. Such a text is
            // replaced by the item's code; anything else, and the empty item, goes into the query
            // as it stands.
            const int idx = m_op->findText(op);
            if (idx >= 0 && !m_op->itemData(idx).toString().isEmpty())
                op = m_op->itemData(idx).toString();
            m_log.read({{QStringLiteral("BAYI"), dealer}, {QStringLiteral("ISLEM"), op}, {QStringLiteral("N"), m_count->value()}});
            break;
        }
        case 1:
            m_mod.read({{QStringLiteral("BAYI"), dealer},
                        {QStringLiteral("F"), m_filter->currentIndex()},
                        {QStringLiteral("N"), m_count->value()}});
            break;
        default:
            // A new read would replace the row being edited, so it is posted first. If that fails
            // the read is left out and the input stays in place.
            if (postPending())
                m_db.read({{QStringLiteral("BAYI"), dealer}});
            break;
        }
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

// Exports the grid of the visible log; on the dealer database tab the button does nothing.
void TFormSyncLog::exportGrid()
{
    switch (m_pages->currentIndex()) {
    case 0:
        ExportGrid(QStringLiteral("E"), m_log.grid, true);
        break;
    case 1:
        ExportGrid(QStringLiteral("E"), m_mod.grid, true);
        break;
    default:
        break;
    }
}

// The order BAYI, SRVNAME, DBNAME is relied on by updateCurrent, which uses the positions, and by
// the locate call in readDbs.
QVariantList TFormSyncLog::currentDbKey()
{
    const Dataset &db = m_db.current();
    return {db.value(QStringLiteral("BAYI")), db.value(QStringLiteral("SRVNAME")), db.value(QStringLiteral("DBNAME"))};
}

// Reads the dealer databases again with the same dealer and returns to the row of the key.
void TFormSyncLog::readDbs(const QVariantList &key)
{
    // The dealer comes from the last read, not from the combo box, so a choice not yet listed does
    // not change which rows are shown.
    m_db.read({{QStringLiteral("BAYI"), m_db.current().param(QStringLiteral("BAYI"))}});
    m_db.current().locate(QStringLiteral("BAYI;SRVNAME;DBNAME"), key);
}

// Writes the row being edited before anything else reads or changes the dealer databases.
bool TFormSyncLog::postPending()
{
    // True means nothing is left pending, including the case where no row was being edited. On
    // false the error has been shown and the caller must stop.
    Dataset &db = m_db.current();
    if (!db.isEditing())
        return true;
    try {
        db.post();
        return true;
    } catch (const DbError &e) {
        ShowError(e.message());
        return false;
    }
}

// Changes the row under the cursor directly in the database and reads the list again. The posting
// comes last in the condition, so it happens only when the command can go ahead. setClause becomes
// part of the statement text, so pass only fixed SQL; the key values are bound as parameters.
void TFormSyncLog::updateCurrent(const QString &setClause)
{
    if (!canEdit() || !m_db.current().isActive() || m_db.current().isEmpty() || !postPending())
        return;
    // Taken before the re-read, which swaps the dataset and with it the cursor.
    const QVariantList key = currentDbKey();
    try {
        MainConnection().exec(QStringLiteral("UPDATE BAYIDB SET %1 WHERE BAYI = :B AND SRVNAME = :S AND DBNAME = :D")
                                  .arg(setClause),
                              {{QStringLiteral("B"), key[0]}, {QStringLiteral("S"), key[1]}, {QStringLiteral("D"), key[2]}});
        readDbs(key);
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

// The statement has no WHERE clause: it changes all rows of BAYIDB, also those of dealers left out
// of the current list. The pending row is posted only after a Yes, so any other answer leaves the
// edit open.
void TFormSyncLog::updateAll(const QString &question, const QString &setClause)
{
    if (!canEdit() || !m_db.current().isActive())
        return;
    if (Ui().ask(MsgKind::Confirmation, question, BtnYesNoCancel) != Answer::Yes || !postPending())
        return;
    const QVariantList key = currentDbKey();
    try {
        MainConnection().exec(QStringLiteral("UPDATE BAYIDB SET %1").arg(setClause));
        readDbs(key);
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

void TFormSyncLog::toggleVpn()
{
    // A null VPN counts as 1 and so becomes 0, as 1 does; 0 becomes 1. The date is taken from the
    // database server's clock.
    updateCurrent(QStringLiteral("VPN = CASE WHEN COALESCE(VPN, 1) = 1 THEN 0 ELSE 1 END, VPNUPDATE = clock_timestamp()"));
}

void TFormSyncLog::toggleVpnLine()
{
    // Here null counts as not set and becomes 1, unlike in toggleVpn, and VPNUPDATE is left alone.
    updateCurrent(QStringLiteral("VPNVAR = CASE WHEN VPNVAR = 1 THEN 0 ELSE 1 END"));
}

void TFormSyncLog::invertPermission()
{
    // updateCurrent makes these tests again; they stand here so that no question is asked when
    // there is no row to change.
    if (!canEdit() || !m_db.current().isActive() || m_db.current().isEmpty())
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Bayi izin durumunu değiştirmek istiyor musunuz?"), BtnYesNoCancel) !=
        Answer::Yes)
        return;
    updateCurrent(QStringLiteral("IZIN = CASE WHEN IZIN = 1 THEN 0 ELSE 1 END"));
}

void TFormSyncLog::setVpnToLines()
{
    // Copies the line flag into the permission for every dealer: 1 gives 1, 0 gives 0, and a null
    // line flag counts as 1.
    updateAll(QStringLiteral("Bayi vpn izinleri vpn hatlara ayarlamak istiyor musunuz?"),
              QStringLiteral("VPN = CASE WHEN COALESCE(VPNVAR, 1) = 1 THEN 1 ELSE 0 END, VPNUPDATE = clock_timestamp()"));
}

void TFormSyncLog::removeVpnLocks()
{
    // Sets the permission to 0 for every dealer, whatever its line flag. Earlier values are not
    // kept, so only setVpnToLines or single changes bring permissions back.
    updateAll(QStringLiteral("Tüm bayi vpn izinlerini kaldırmak istiyor musunuz?"),
              QStringLiteral("VPN = 0, VPNUPDATE = clock_timestamp()"));
}

void TFormSyncLog::save()
{
    // The result can be ignored: postPending has shown the error, and no further step depends on
    // it.
    if (canEdit())
        postPending();
}

void ShowDealerSyncLog()
{
    // Every call opens another window, so several logs can stand side by side, each with its own
    // datasets and filters.
    auto *f = new TFormSyncLog;
    BringToFront(f);
}
