/*
 * Keeps a register of vehicle features and compares brand-models by them. The first window edits
 * brand-models, their feature texts, the feature definitions and the competitor pairs; the second
 * shows up to four brand-models side by side, read-only. MODELOZ links the two: it holds one text
 * per brand-model and feature, split into the groups T and D, and both windows filter it by the
 * group box. The competitor pairs entered in the first window decide which models the second one
 * offers. Grids show names instead of numbers through shared value lists, which therefore have to
 * be refilled after a brand-model or feature is saved.
 */
#include "sales/vehicle_features.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_styles.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

namespace {

// The style is registered and looked up under this one key, so both places must use the constant.
const QString kHeading = QStringLiteral("cxStyleOzBaslik");

// Has two parts: the fixed lists and the heading style are registered once per run, while the
// three lists read from tables are replaced on each call. The windows call it when built, and the
// register calls it again after saving a brand-model or a feature, so new names turn up in the
// drop-downs.
void registerFeatureLists()
{
    static bool done = false;
    if (!done) {
        done = true;
        ValueLists::instance().put(QStringLiteral("cxOzGrup"), ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Teknik Özellik")},
                                                                                  {QStringLiteral("D"), QStringLiteral("Donanım Özellikleri")}}));
        ValueLists::instance().put(QStringLiteral("cxMMGrup"), ValueLists::pairs({{1, QStringLiteral("Otomobil")}, {2, QStringLiteral("Otobüs")},
                                                                                  {3, QStringLiteral("Midibüs")}}));
        GridStyles::instance().put(kHeading, {QColor(255, 236, 160), {}, true});
    }
    // Lists read from the tables, again on every window.
    auto fill = [](const QString &name, const QString &sql) {
        // The query's first column is the stored key and the second the text shown. Brands use
        // their code for both, so a query passed here must select two columns.
        QVector<ValueListItem> items;
        const PgResult r = MainConnection().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString(), {}, -1, 0});
        ValueLists::instance().put(name, items);
    };
    fill(QStringLiteral("cxMarkalar"), QStringLiteral("SELECT MARKA_KOD, MARKA_KOD FROM MARKALAR ORDER BY MARKA_KOD"));
    fill(QStringLiteral("cxMarkaModel"),
         QStringLiteral("SELECT MM_ID, MARKA || ' ' || MODEL FROM MARKAMODEL ORDER BY MARKA, MODEL"));
    fill(QStringLiteral("cxOzellik"), QStringLiteral("SELECT OZ_ID, OZ_ADI FROM OZELLIK ORDER BY OZ_SIRA, OZ_ID"));
}

// The item data, not the caption, goes into the :GRUP parameter of the queries, so T and D must
// stay equal to the codes stored in OZ_GRUP.
void putGroupChoice(QComboBox *c)
{
    c->addItem(QStringLiteral("Teknik Özellik"), QStringLiteral("T"));
    c->addItem(QStringLiteral("Donanım Özellikleri"), QStringLiteral("D"));
}

// Rows whose feature is a heading are drawn highlighted.
void highlightHeadings(GridView *g, Dataset *d)
{
    // The grid can ask for a row while the dataset is closed or has just become shorter, hence the
    // two tests before the value is read. The dataset's query must select OZ_RENK; a value of 1
    // marks a heading.
    g->setRowStyleFunction([d](int row) {
        return d->isActive() && row < d->recordCount() && d->rowValue(row, QStringLiteral("OZ_RENK")).toInt() == 1 ? kHeading
                                                                                                                   : QString();
    });
}

void setCaptions(Dataset *d, std::initializer_list<std::pair<const char *, const char *>> captions)
{
    for (const auto &[f, c] : captions) SetFieldCaption(d, f, c);
}

} // namespace

// Gives the brand-model an empty text for each feature it lacks, in both groups, and leaves the
// texts it already has alone. With 10 features defined and 3 present, 7 rows are inserted and 7 is
// returned; a second call returns 0. ON CONFLICT covers a row that another session adds between
// the check and the insert.
int CopyAllFeatures(int brandModelId)
{
    const PgResult r = MainConnection().exec(
        QStringLiteral("INSERT INTO MODELOZ (MD_ID, OZ_ID, OZ_TXT, OZ_GRUP)"
                       " SELECT :MD_ID, O.OZ_ID, '', O.OZ_GRUP FROM OZELLIK O"
                       " WHERE NOT EXISTS (SELECT 1 FROM MODELOZ M WHERE M.MD_ID = :MD_ID AND M.OZ_ID = O.OZ_ID)"
                       " ON CONFLICT DO NOTHING"),
        {{QStringLiteral("MD_ID"), brandModelId}});
    return r.affectedRows();
}

// Builds one row per feature that at least one of the four models has, with NULL where a model
// lacks it. Each join compares with the first number found so far. If feature 7 is in models 2 and
// 3 but not in 1, COALESCE(NULL, 7) matches model 3 to the same row; joining on M1 alone would
// split it into two rows.
QString ComparisonSql()
{
    // Both %1 marks take the same number, so side(2) reads :MD2 and is named M2. The filters stay
    // inside the subselect because a WHERE after the full joins would drop the rows in which a
    // model has no value.
    auto side = [](int n) {
        return QStringLiteral("(SELECT OZ_ID, OZ_TXT FROM MODELOZ WHERE MD_ID = :MD%1 AND OZ_GRUP = :GRUP) M%1").arg(n);
    };
    // The final ORDER BY 1 refers to the first output column, the merged OZ_ID, which settles the
    // order of features with the same OZ_SIRA.
    return QStringLiteral("SELECT COALESCE(M1.OZ_ID, M2.OZ_ID, M3.OZ_ID, M4.OZ_ID) AS OZ_ID, O.OZ_ADI, O.OZ_RENK,"
                          " M1.OZ_TXT AS ARAC1, M2.OZ_TXT AS ARAC2, M3.OZ_TXT AS ARAC3, M4.OZ_TXT AS ARAC4 FROM ")
           + side(1) + QStringLiteral(" FULL OUTER JOIN ") + side(2) + QStringLiteral(" ON M2.OZ_ID = M1.OZ_ID")
           + QStringLiteral(" FULL OUTER JOIN ") + side(3) + QStringLiteral(" ON M3.OZ_ID = COALESCE(M1.OZ_ID, M2.OZ_ID)")
           + QStringLiteral(" FULL OUTER JOIN ") + side(4) + QStringLiteral(" ON M4.OZ_ID = COALESCE(M1.OZ_ID, M2.OZ_ID, M3.OZ_ID)")
           + QStringLiteral(" LEFT JOIN OZELLIK O ON O.OZ_ID = COALESCE(M1.OZ_ID, M2.OZ_ID, M3.OZ_ID, M4.OZ_ID)"
                            " ORDER BY O.OZ_SIRA, 1");
}

// --- the feature register -----------------------------------------------------------------

TFormAracKarsilastirma::TFormAracKarsilastirma(QWidget *parent) : EditorWindow(parent)
{
    registerFeatureLists();
    setObjectName(QStringLiteral("FormAracKarsilastirma"));
    setWindowTitle(QStringLiteral("Araç Özellikleri"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 700);
    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Özellik Grubu"), this));
    cxGrup = new QComboBox(this);
    cxGrup->setObjectName(QStringLiteral("cxGrup"));
    putGroupChoice(cxGrup);
    top->addWidget(cxGrup);
    top->addStretch(1);
    lay->addLayout(top);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl, 1);

    PgConnection *c = &MainConnection();
    // Brand-models: MM_ID is the largest + 1, drawn under the table's lock in the insert.
    QMarkaModel = new Dataset(c, this);
    QMarkaModel->setObjectName(QStringLiteral("QMarkaModel"));
    QMarkaModel->setSql(QStringLiteral("SELECT MM_ID, MARKA, MODEL, GRUP FROM MARKAMODEL ORDER BY MARKA, MODEL"));
    QMarkaModel->setInsertSql(QStringLiteral("INSERT INTO MARKAMODEL (MM_ID, MARKA, MODEL, GRUP)"
                                             " VALUES (SP_NEW_TABLE_KEY('MARKAMODEL'), :MARKA, :MODEL, :GRUP) RETURNING MM_ID"));
    QMarkaModel->setModifySql(QStringLiteral("UPDATE MARKAMODEL SET MARKA = :MARKA, MODEL = :MODEL, GRUP = :GRUP WHERE MM_ID = :OLD_MM_ID"));
    // A brand-model goes with its values and competitor pairs.
    QMarkaModel->setDeleteSql(QStringLiteral("WITH V AS (DELETE FROM MODELOZ WHERE MD_ID = :OLD_MM_ID),"
                                             " R AS (DELETE FROM ARACRAKIP WHERE MD1_ID = :OLD_MM_ID OR MD2_ID = :OLD_MM_ID)"
                                             " DELETE FROM MARKAMODEL WHERE MM_ID = :OLD_MM_ID"));
    QMarkaModel->open();
    setCaptions(QMarkaModel, {{"MM_ID", "No"}, {"MARKA", "Marka"}, {"MODEL", "Model"}, {"GRUP", "Grup"}});
    // The number is drawn by the insert statement and handed back by RETURNING, so it must not be
    // typed.
    QMarkaModel->field(QStringLiteral("MM_ID")).setReadOnly(true);
    QMarkaModel->field(QStringLiteral("MARKA")).setRequired(true);
    QMarkaModel->field(QStringLiteral("MODEL")).setRequired(true);
    QMarkaModel->field(QStringLiteral("GRUP")).setValueList(QStringLiteral("cxMMGrup"));
    // The insert state is noted before the post, because by afterPost the row is no longer a new
    // one.
    QMarkaModel->beforePost = [this](Dataset &d) { m_askCopy = d.state() == Dataset::Insert; };
    // The lists are refilled first so that the competitor tab knows the saved name. Only a newly
    // inserted brand-model leads to the offer to copy the features; the flag is cleared before the
    // question, so it does not stay set if the copying fails.
    QMarkaModel->afterPost = [this](Dataset &) {
        registerFeatureLists();
        if (m_askCopy) {
            m_askCopy = false;
            btnAktarClick();
        }
    };
    // Moving to another brand-model reloads the right-hand grid; this is what ties the two
    // datasets together as master and detail.
    QMarkaModel->afterScroll = [this](Dataset &) { RunGuarded([this] { openValues(); }); };

    QModelOz = new Dataset(c, this);
    QModelOz->setObjectName(QStringLiteral("QModelOz"));
    // OZ_RENK and OZ_SIRA are joined in only for the highlighting and the order. They belong to
    // OZELLIK, so the insert and update statements below leave them out.
    QModelOz->setSql(QStringLiteral("SELECT MZ.MD_ID, MZ.OZ_ID, MZ.OZ_TXT, MZ.OZ_GRUP, O.OZ_RENK, O.OZ_SIRA FROM MODELOZ MZ"
                                    " LEFT JOIN OZELLIK O ON O.OZ_ID = MZ.OZ_ID WHERE MZ.MD_ID = :MM_ID AND MZ.OZ_GRUP = :GRUP"
                                    " ORDER BY O.OZ_SIRA, MZ.OZ_ID"));
    QModelOz->setInsertSql(QStringLiteral("INSERT INTO MODELOZ (MD_ID, OZ_ID, OZ_TXT, OZ_GRUP) VALUES (:MD_ID, :OZ_ID, :OZ_TXT, :OZ_GRUP)"));
    // The feature itself can be changed in the grid and is part of the key, so the row is found by
    // its OLD_ values. The brand-model and the group are not updated.
    QModelOz->setModifySql(QStringLiteral("UPDATE MODELOZ SET OZ_ID = :OZ_ID, OZ_TXT = :OZ_TXT WHERE MD_ID = :OLD_MD_ID AND OZ_ID = :OLD_OZ_ID"));
    QModelOz->setDeleteSql(QStringLiteral("DELETE FROM MODELOZ WHERE MD_ID = :OLD_MD_ID AND OZ_ID = :OLD_OZ_ID"));
    // -1 stands for no brand-model. It lets the query open at once, so that its fields exist for
    // the captions and widths set below.
    QModelOz->setParam(QStringLiteral("MM_ID"), -1);
    QModelOz->setParam(QStringLiteral("GRUP"), group());
    QModelOz->open();
    setCaptions(QModelOz, {{"OZ_ID", "Özellik"}, {"OZ_TXT", "Açıklama"}});
    for (const char *f : {"MD_ID", "OZ_GRUP", "OZ_RENK", "OZ_SIRA"}) QModelOz->field(QLatin1String(f)).setVisible(false);
    QModelOz->field(QStringLiteral("OZ_ID")).setValueList(QStringLiteral("cxOzellik"));
    // The feature's name and its text read whole.
    QModelOz->field(QStringLiteral("OZ_ID")).setDisplayWidth(32);
    QModelOz->field(QStringLiteral("OZ_TXT")).setDisplayWidth(60);
    // Both columns are hidden in the grid, so a new row has to receive them here or it would
    // belong to no brand-model and no group.
    QModelOz->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("MD_ID"), QMarkaModel->value(QStringLiteral("MM_ID")));
        d.setValue(QStringLiteral("OZ_GRUP"), group());
    };

    QOzellik = new Dataset(c, this);
    QOzellik->setObjectName(QStringLiteral("QOzellik"));
    QOzellik->setSql(QStringLiteral("SELECT OZ_ID, OZ_GRUP, OZ_ADI, OZ_RENK, OZ_SIRA FROM OZELLIK WHERE OZ_GRUP = :GRUP ORDER BY OZ_SIRA, OZ_ID"));
    QOzellik->setInsertSql(QStringLiteral("INSERT INTO OZELLIK (OZ_ID, OZ_GRUP, OZ_ADI, OZ_RENK, OZ_SIRA)"
                                          " VALUES (SP_NEW_TABLE_KEY('OZELLIK'), :OZ_GRUP, :OZ_ADI, :OZ_RENK, :OZ_SIRA) RETURNING OZ_ID"));
    QOzellik->setModifySql(QStringLiteral("UPDATE OZELLIK SET OZ_ADI = :OZ_ADI, OZ_RENK = :OZ_RENK, OZ_SIRA = :OZ_SIRA WHERE OZ_ID = :OLD_OZ_ID"));
    // A feature that still has a row in MODELOZ does not match this condition, so the statement
    // deletes nothing for it.
    QOzellik->setDeleteSql(QStringLiteral("DELETE FROM OZELLIK WHERE OZ_ID = :OLD_OZ_ID"
                                          " AND NOT EXISTS (SELECT 1 FROM MODELOZ WHERE OZ_ID = :OLD_OZ_ID)"));
    QOzellik->setParam(QStringLiteral("GRUP"), group());
    QOzellik->open();
    setCaptions(QOzellik, {{"OZ_ID", "Özellik No"}, {"OZ_ADI", "Özellik Tanımı"}, {"OZ_RENK", "Başlık"}, {"OZ_SIRA", "Sıra"}});
    QOzellik->field(QStringLiteral("OZ_ID")).setReadOnly(true);
    QOzellik->field(QStringLiteral("OZ_GRUP")).setVisible(false);
    QOzellik->field(QStringLiteral("OZ_ADI")).setRequired(true);
    // A new definition joins the group being shown and starts as an ordinary feature, not a
    // heading.
    QOzellik->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("OZ_GRUP"), group());
        d.setValue(QStringLiteral("OZ_RENK"), 0);
    };
    // The feature drop-down on the first tab reads its names from a shared list, which has to
    // follow each saved definition.
    QOzellik->afterPost = [](Dataset &) { registerFeatureLists(); };

    QRakip = new Dataset(c, this);
    QRakip->setObjectName(QStringLiteral("QRakip"));
    QRakip->setSql(QStringLiteral("SELECT MD1_ID, MD2_ID FROM ARACRAKIP ORDER BY MD1_ID, MD2_ID"));
    QRakip->setInsertSql(QStringLiteral("INSERT INTO ARACRAKIP (MD1_ID, MD2_ID) VALUES (:MD1_ID, :MD2_ID)"));
    // Both columns form the key and both can be edited, so the old pair locates the row while the
    // new pair is written.
    QRakip->setModifySql(QStringLiteral("UPDATE ARACRAKIP SET MD1_ID = :MD1_ID, MD2_ID = :MD2_ID"
                                        " WHERE MD1_ID = :OLD_MD1_ID AND MD2_ID = :OLD_MD2_ID"));
    QRakip->setDeleteSql(QStringLiteral("DELETE FROM ARACRAKIP WHERE MD1_ID = :OLD_MD1_ID AND MD2_ID = :OLD_MD2_ID"));
    QRakip->open();
    setCaptions(QRakip, {{"MD1_ID", "Marka Model"}, {"MD2_ID", "Rakip"}});
    // The table stores two brand-model numbers; the shared list turns both into brand and model
    // names.
    for (const char *f : {"MD1_ID", "MD2_ID"}) {
        QRakip->field(QLatin1String(f)).setRequired(true);
        QRakip->field(QLatin1String(f)).setValueList(QStringLiteral("cxMarkaModel"));
    }

    // Tab 1: brand-models on the left, the current one's feature values on the right.
    auto *page1 = new QWidget;
    auto *p1 = new QHBoxLayout(page1);
    auto *split = new QSplitter(page1);
    p1->addWidget(split);
    auto *left = new QWidget(split);
    auto *ll = new QVBoxLayout(left);
    gridMarkaModel = DatasetGrid(left, "gridMarkaModel", QMarkaModel, true);
    ApplyFieldCaptions(gridMarkaModel, QMarkaModel);
    GridCells::of(gridMarkaModel).setValueListDropDown(QStringLiteral("MARKA"), QStringLiteral("cxMarkalar"));
    GridCells::of(gridMarkaModel).setValueListDropDown(QStringLiteral("GRUP"), QStringLiteral("cxMMGrup"));
    ll->addLayout(DatasetNavigator(left, QStringLiteral("navMarkaModel"), QMarkaModel, gridMarkaModel));
    ll->addWidget(gridMarkaModel, 1);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    gridModelOz = DatasetGrid(right, "gridModelOz", QModelOz, true);
    ApplyFieldCaptions(gridModelOz, QModelOz);
    GridCells::of(gridModelOz).setValueListDropDown(QStringLiteral("OZ_ID"), QStringLiteral("cxOzellik"));
    highlightHeadings(gridModelOz, QModelOz);
    // A value of a brand-model not saved yet saves the brand-model first.
    rl->addLayout(DatasetNavigator(right, QStringLiteral("navModelOz"), QModelOz, gridModelOz, [this] {
        // The open cell is committed before the post so that its text is saved with the row. For a
        // new brand-model this post also sets off the question about copying all features.
        gridMarkaModel->commitEdits();
        if (QMarkaModel->isEditing()) QMarkaModel->post();
        // Without a number there is nothing a feature value could belong to, so the navigator's
        // action is broken off here.
        if (QMarkaModel->value(QStringLiteral("MM_ID")).isNull()) throw SilentAbort();
    }));
    rl->addWidget(gridModelOz, 1);
    auto *memo = new DBMemo(right);
    memo->setObjectName(QStringLiteral("memoOzTxt"));
    // The memo edits the same field as the grid's text column, giving long texts more room.
    memo->setDataBinding(QModelOz, QStringLiteral("OZ_TXT"));
    memo->setMaximumHeight(110);
    rl->addWidget(memo);
    split->setStretchFactor(1, 2);
    split->setSizes({360, 820});   // the brand-models read whole, their group among them
    PageControl->addTab(page1, QStringLiteral(" Marka Model ve Özellikleri "));

    auto *page2 = new QWidget;
    auto *p2 = new QVBoxLayout(page2);
    gridOzellik = DatasetGrid(page2, "gridOzellik", QOzellik, true);
    ApplyFieldCaptions(gridOzellik, QOzellik);
    // Ticked stores 1 and unticked 0, matching the test for 1 in highlightHeadings.
    GridCells::of(gridOzellik).setCheckBox(QStringLiteral("OZ_RENK"), 1, 0);
    highlightHeadings(gridOzellik, QOzellik);
    p2->addLayout(DatasetNavigator(page2, QStringLiteral("navOzellik"), QOzellik, gridOzellik));
    p2->addWidget(gridOzellik, 1);
    PageControl->addTab(page2, QStringLiteral("Özellik Tanımları"));

    auto *page3 = new QWidget;
    auto *p3 = new QVBoxLayout(page3);
    gridRakip = DatasetGrid(page3, "gridRakip", QRakip, true);
    ApplyFieldCaptions(gridRakip, QRakip);
    GridCells::of(gridRakip).setValueListDropDown(QStringLiteral("MD1_ID"), QStringLiteral("cxMarkaModel"));
    GridCells::of(gridRakip).setValueListDropDown(QStringLiteral("MD2_ID"), QStringLiteral("cxMarkaModel"));
    p3->addLayout(DatasetNavigator(page3, QStringLiteral("navRakip"), QRakip, gridRakip));
    p3->addWidget(gridRakip, 1);
    PageControl->addTab(page3, QStringLiteral(" Araç Rakipleri Tanımları "));

    btnAktar = addButton("btnAktar", QStringLiteral("Tüm Özellikleri Aktar"), [this] { btnAktarClick(); });
    btnKapat = addCloseButton();
    // Every way out asks about a row the grids hold unsaved.
    setCloseRule([this, ask = AskToSaveUnsaved({QMarkaModel, QModelOz, QOzellik, QRakip})] {
        // A cell still being typed in is not in its dataset yet. Committing all four grids first
        // lets the question take that text into account.
        for (GridView *g : {gridMarkaModel, gridModelOz, gridOzellik, gridRakip}) g->commitEdits();
        return ask();
    });
    connect(cxGrup, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { setGroup(group()); }); });

    QMarkaModel->first();
    // Called outright so that the values load for the current group without relying on first() to
    // raise afterScroll; with no brand-model at all it opens the empty set.
    openValues();
}

// Answers T as long as the box has not been created, otherwise the code of the chosen entry.
QString TFormAracKarsilastirma::group() const
{
    return cxGrup ? cxGrup->currentData().toString() : QStringLiteral("T");
}

// Works in two passes when the box shows another group. With T shown, setGroup("D") only moves the
// box; the box's signal then calls setGroup("D") again, the index now matches, and the reload runs
// once. A change made by the user enters directly at the second pass.
void TFormAracKarsilastirma::setGroup(const QString &g)
{
    const int i = cxGrup->findData(g);
    if (i >= 0 && i != cxGrup->currentIndex()) {
        cxGrup->setCurrentIndex(i);   // comes back here through the signal
        return;
    }
    // Rows being edited are posted while their datasets still show the old group, since the reload
    // below replaces the rows.
    for (Dataset *d : {QOzellik, QModelOz})
        if (d->isEditing()) d->post();
    QOzellik->close();
    QOzellik->setParam(QStringLiteral("GRUP"), g);
    QOzellik->open();
    openValues();
}

// Reloads the feature texts for the current brand-model and group. It is the common end of a row
// change, a group change and a copy, so anything that alters either parameter should finish here.
void TFormAracKarsilastirma::openValues()
{
    // The open row already carries its own MD_ID, so it is saved under the brand-model it was
    // entered for, even when the brand-model grid has moved on.
    if (QModelOz->isEditing()) QModelOz->post();
    const QVariant id = QMarkaModel->hasCurrentRow() ? QMarkaModel->value(QStringLiteral("MM_ID")) : QVariant();
    QModelOz->close();
    // With no current row, or a new one that has no number yet, the query runs with -1 instead of
    // NULL.
    QModelOz->setParam(QStringLiteral("MM_ID"), id.isNull() ? QVariant(-1) : id);
    QModelOz->setParam(QStringLiteral("GRUP"), group());
    QModelOz->open();
}

// Serves both the button and the offer made after a new brand-model is saved. It needs a saved row
// with a number, and any answer other than Yes leaves the data as it is.
void TFormAracKarsilastirma::btnAktarClick()
{
    if (!QMarkaModel->hasCurrentRow() || QMarkaModel->value(QStringLiteral("MM_ID")).isNull()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm özellikleri aktarmak istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    CopyAllFeatures(QMarkaModel->value(QStringLiteral("MM_ID")).toInt());
    // The copy is made directly in the database, so the open dataset must be read again to show
    // the added rows.
    openValues();
}

void ShowVehicleFeatures()
{
    // The window has no parent and is not kept here; WA_DeleteOnClose, set in its constructor,
    // frees it when it is closed.
    auto *f = new TFormAracKarsilastirma;
    f->showMaximized();
    f->raise();
    f->activateWindow();
}

// --- the brand comparison -----------------------------------------------------------------

TFormAracKarsilastirma2::TFormAracKarsilastirma2(QWidget *parent) : EditorWindow(parent)
{
    registerFeatureLists();
    setObjectName(QStringLiteral("FormAracKarsilastirma2"));
    setWindowTitle(QStringLiteral("Marka Karşılaştırması"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 700);
    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    // A caption above its box, with room above the letters for the dots of a capital Ö or İ.
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setContentsMargins(0, 3, 0, 0);
        return l;
    };
    // Box 0 chooses the model to compare and boxes 1 to 3 its competitors. Index i corresponds to
    // the parameter MD and the column ARAC numbered i + 1.
    for (int i = 0; i < 4; ++i) {
        auto *box = new QVBoxLayout;
        box->addWidget(caption(i == 0 ? QStringLiteral("Norva Modeli Seçiniz") : QStringLiteral("Model Seçiniz")));
        cbModel[i] = new QComboBox(this);
        cbModel[i]->setObjectName(QStringLiteral("cbModel%1").arg(i + 1));
        cbModel[i]->setMinimumWidth(200);
        box->addWidget(cbModel[i]);
        top->addLayout(box);
        // activated fires only on a choice by the user. With currentIndexChanged, the clearing and
        // refilling in fillCompetitors would run the comparison over and over.
        connect(cbModel[i], &QComboBox::activated, this, [this, i] { RunGuarded([this, i] { modelChosen(i); }); });
    }
    auto *gbox = new QVBoxLayout;
    gbox->addWidget(caption(QStringLiteral("Özellik Grubu")));
    cxGrup = new QComboBox(this);
    cxGrup->setObjectName(QStringLiteral("cxGrup"));
    putGroupChoice(cxGrup);
    gbox->addWidget(cxGrup);
    top->addLayout(gbox);
    top->addStretch(1);
    lay->addLayout(top);

    QKarsilastir = new Dataset(&MainConnection(), this);
    QKarsilastir->setObjectName(QStringLiteral("QKarsilastir"));
    QKarsilastir->setSql(ComparisonSql());
    QKarsilastir->setReadOnly(true);
    // All four parameters need a value before the first open; -1 marks a box without a model, and
    // the grid gets its columns from this first result.
    for (int i = 1; i <= 4; ++i) QKarsilastir->setParam(QStringLiteral("MD%1").arg(i), -1);
    QKarsilastir->setParam(QStringLiteral("GRUP"), QStringLiteral("T"));
    QKarsilastir->open();
    setCaptions(QKarsilastir, {{"OZ_ADI", "Özellik"}, {"ARAC1", "1.Araç"}, {"ARAC2", "2.Araç"}, {"ARAC3", "3.Araç"}, {"ARAC4", "4.Araç"}});
    for (const char *f : {"OZ_ID", "OZ_RENK"}) QKarsilastir->field(QLatin1String(f)).setVisible(false);
    QKarsilastir->field(QStringLiteral("OZ_ADI")).setDisplayWidth(32);
    for (int i = 1; i <= 4; ++i) QKarsilastir->field(QStringLiteral("ARAC%1").arg(i)).setDisplayWidth(24);
    gridKarsilastir = DatasetGrid(this, "gridKarsilastir", QKarsilastir, false);
    ApplyFieldCaptions(gridKarsilastir, QKarsilastir);
    highlightHeadings(gridKarsilastir, QKarsilastir);
    lay->addWidget(gridKarsilastir, 1);
    btnKapat = addCloseButton();
    connect(cxGrup, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { runComparison(); }); });

    // Our models: those that have competitors.
    cbModel[0]->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(QStringLiteral(
        "SELECT M.MM_ID, M.MARKA || ' ' || M.MODEL FROM MARKAMODEL M WHERE EXISTS (SELECT 1 FROM ARACRAKIP R WHERE R.MD1_ID = M.MM_ID)"
        " ORDER BY 2"));
    for (int i = 0; i < r.rowCount(); ++i) cbModel[0]->addItem(r.value(i, 1).toString(), r.value(i, 0));
    fillCompetitors();
}

// Rebuilds boxes 1 to 3 from the pairs whose first member is the model in box 0. Earlier
// competitor choices are dropped, as they may not belong to the new model, and without a model in
// box 0 just the blank entry remains.
void TFormAracKarsilastirma2::fillCompetitors()
{
    const QVariant first = cbModel[0]->currentData();
    for (int i = 1; i < 4; ++i) {
        cbModel[i]->clear();
        cbModel[i]->addItem(QString(), QVariant());
    }
    if (!first.isValid()) return;
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT M.MM_ID, M.MARKA || ' ' || M.MODEL FROM ARACRAKIP R JOIN MARKAMODEL M ON M.MM_ID = R.MD2_ID"
                       " WHERE R.MD1_ID = :MD ORDER BY 2"),
        {{QStringLiteral("MD"), first}});
    // One query result fills all three boxes, so each offers the full list of competitors.
    for (int i = 1; i < 4; ++i)
        for (int row = 0; row < r.rowCount(); ++row) cbModel[i]->addItem(r.value(row, 1).toString(), r.value(row, 0));
}

// The competitors are refilled before the comparison runs; in the other order the grid would still
// show the previous model's competitors.
void TFormAracKarsilastirma2::modelChosen(int box)
{
    if (box == 0) fillCompetitors();
    runComparison();
}

// Carries the boxes into the query and the column headings. With model 12 in the first box, 30 in
// the third and the others blank, the parameters are 12, -1, 30 and -1; the second and fourth
// columns stay empty and are headed 2.Araç and 4.Araç.
void TFormAracKarsilastirma2::runComparison()
{
    QKarsilastir->close();
    for (int i = 0; i < 4; ++i) {
        const QVariant id = cbModel[i]->currentData();
        QKarsilastir->setParam(QStringLiteral("MD%1").arg(i + 1), id.isValid() ? id : QVariant(-1));
    }
    QKarsilastir->setParam(QStringLiteral("GRUP"), cxGrup->currentData());
    QKarsilastir->open();
    for (int i = 0; i < 4; ++i) {
        // The heading is set again on each run, so a box that has been blanked goes back to its
        // numbered caption instead of keeping the old model's name.
        const QString caption = cbModel[i]->currentData().isValid() ? cbModel[i]->currentText() : QStringLiteral("%1.Araç").arg(i + 1);
        gridKarsilastir->setColumnCaption(QStringLiteral("ARAC%1").arg(i + 1), caption);
    }
}

void ShowBrandComparison()
{
    auto *f = new TFormAracKarsilastirma2;
    f->showMaximized();
    f->raise();
    f->activateWindow();
}
