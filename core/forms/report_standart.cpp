/*
 * Builds two dialog bases for reports, one with a grid and one with a pivot and a list on tabs,
 * each fed by a read-only Dataset through a DatasetModel. A child adds its controls to the
 * criteria layout, sets the statement on Query1 and connects btnList, which the bases leave
 * unconnected; the rows then reach the views through the model. In the grid base FormCreate()
 * belongs after the statement and the object name are set, since it uses both. Export and preview
 * work on the view, and done() closes the query.
 */
#include "core/forms/report_standart.h"

#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/ui_helpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The bottom bar of both bases: layout, columns and output on the left, "&Çıkış" on the right.
void addBottomBar(QDialog *d, QVBoxLayout *l, QPushButton *&gridSave, QPushButton *&columns, QPushButton *&exportButton,
                  QPushButton *&preview, QPushButton *&close)
{
    // The buttons go back through the reference parameters because each base has its own members
    // to fill; connecting them is left to the caller.
    auto *bottom = new QHBoxLayout;
    gridSave = NamedButton(d, "btnGridSave", QStringLiteral("Görünümü Sakla"));
    columns = NamedButton(d, "btnColumns", QStringLiteral("Gizli Kolonlar"));
    exportButton = NamedButton(d, "btnExport", QStringLiteral("Excel Aktar"));
    preview = NamedButton(d, "btnPreview", QStringLiteral("Önizleme"));
    close = NamedButton(d, "btnClose", QStringLiteral("&Çıkış"));
    for (QPushButton *b : {gridSave, columns, exportButton, preview}) bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(close);
    l->addLayout(bottom);
}

// Criteria panel on top: the child's controls, then "Listele".
QWidget *criteriaPanel(QWidget *parent, QHBoxLayout *&layout, QPushButton *&btnList)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlCriteria"));
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(4, 4, 4, 4);
    // The inner layout is what the child receives. It takes the stretch, so controls added later
    // stay to the left of btnList without the child having to know about that button.
    layout = new QHBoxLayout;
    h->addLayout(layout, 1);
    btnList = NamedButton(panel, "btnList", QStringLiteral("Listele"));
    h->addWidget(btnList);
    return panel;
}
}  // namespace

// --- grid report --------------------------------------------------------------------------

TFormRaporStandart::TFormRaporStandart(QWidget *parent) : TFormRaporStandart(true, parent) {}

TFormRaporStandart::TFormRaporStandart(bool ownConnection, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRaporStandart"));
    setWindowTitle(QStringLiteral("Standart Rapor"));
    // Without a connection of its own a dataset runs on the main connection; the U form's
    // child binds another one before opening.
    Query1 = new Dataset(this);
    // A read-only dataset keeps DatasetModel::flags() from marking cells as editable.
    Query1->setReadOnly(true);
    Q_UNUSED(ownConnection);
    DsQuery1 = new DatasetModel(Query1, this);
    // Invisible fields become model columns too, with FieldRole::Visible false, so the column
    // chooser has something to offer. This is set before build() attaches the view.
    DsQuery1->setShowHiddenFields(true);
    // build() hands DsQuery1 to the view, so the query and the model must exist by now.
    build();
}

// The views go before the query, so that no view hears of the query's end.
TFormRaporStandart::~TFormRaporStandart() { delete cxGrid1DBTableView1; }

void TFormRaporStandart::build()
{
    auto *l = new QVBoxLayout(this);
    pnlCriteria = criteriaPanel(this, m_criteria, btnList);
    l->addWidget(pnlCriteria);
    cxGrid1DBTableView1 = new GridView(this, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DsQuery1);
    cxGrid1DBTableView1->setFooterVisible(true);
    l->addWidget(cxGrid1DBTableView1, 1);
    addBottomBar(this, l, btnGridSave, btnColumns, btnExport, btnPreview, btnClose);
    connect(btnGridSave, &QPushButton::clicked, this, &TFormRaporStandart::btnGridSaveClick);
    connect(btnColumns, &QPushButton::clicked, this, &TFormRaporStandart::btnColumnsClick);
    connect(btnExport, &QPushButton::clicked, this, &TFormRaporStandart::btnExportClick);
    connect(btnPreview, &QPushButton::clicked, this, &TFormRaporStandart::btnPreviewClick);
    connect(btnClose, &QPushButton::clicked, this, &TFormRaporStandart::btnCloseClick);
    resize(1000, 620);
}

// The constructor does not call this; it is a separate step for after the child has set its
// statement and object name.
void TFormRaporStandart::FormCreate()
{
    // Only a closed query with no fields and a statement that is not blank is described. A query
    // already open, or with fields defined beforehand, keeps the fields it has.
    if (!Query1->isActive() && Query1->fieldCount() == 0 && !Query1->sql().trimmed().isEmpty()) Query1->describeFields();
    // The object name is the key of the saved layout, here and in btnGridSaveClick(). Two reports
    // with the same name would share one layout, and a name changed between load and save would
    // split it.
    LoadGridLayout(objectName(), cxGrid1DBTableView1, GridLayoutFull);
}

void TFormRaporStandart::btnGridSaveClick() { SaveGridLayout(objectName(), cxGrid1DBTableView1, GridLayoutFull); }
void TFormRaporStandart::btnColumnsClick() { cxGrid1DBTableView1->showColumnChooser(); }
void TFormRaporStandart::btnExportClick() { ExportGrid(QStringLiteral("E"), cxGrid1DBTableView1, true); }

GridPrintOptions TFormRaporStandart::printOptions() const
{
    GridPrintOptions o;
    // The title is read at each call, so a caption the child sets later still reaches the
    // printout.
    o.title = windowTitle();
    o.page = listPageSetup();
    o.expandGroups = true;
    return o;
}

void TFormRaporStandart::btnPreviewClick() { PreviewGrid(cxGrid1DBTableView1, printOptions()); }
void TFormRaporStandart::btnCloseClick() { reject(); }

void TFormRaporStandart::done(int r)
{
    // accept() and reject() both end in done(), so the query closes whether the dialog is left by
    // btnClose, Escape or the window frame. Showing the same dialog again needs a new open.
    Query1->close();
    QDialog::done(r);
}

TFormRaporStandartU::TFormRaporStandartU(QWidget *parent) : TFormRaporStandart(false, parent)
{
    // Runs after the base constructor has set its own name, so layouts of this form are kept under
    // a separate key.
    setObjectName(QStringLiteral("FormRaporStandartU"));
}

// Belongs before FormCreate() as well as before the open, since FormCreate() may already describe
// the statement.
void TFormRaporStandartU::bindConnection(PgConnection *connection) { Query1->setConnection(connection); }

// --- pivot report --------------------------------------------------------------------------

TFormPivotStandart::TFormPivotStandart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPivotStandart"));
    setWindowTitle(QStringLiteral("Standart Pivot Rapor"));
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    // One model serves both the pivot and the list, so a single opening of Query1 fills both tabs.
    DsQuery1 = new DatasetModel(Query1, this);
    DsQuery1->setShowHiddenFields(true);
    auto *l = new QVBoxLayout(this);
    pnlCriteria = criteriaPanel(this, m_criteria, btnList);
    l->addWidget(pnlCriteria);
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPivot1 = new PivotView(cxPageControl1, QStringLiteral("cxPivot1"));
    cxPivot1->setModel(DsQuery1);
    cxGrid1DBTableView1 = new GridView(cxPageControl1, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DsQuery1);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxPageControl1->addTab(cxPivot1, QStringLiteral("Pivot Rapor"));
    cxPageControl1->addTab(cxGrid1DBTableView1, QStringLiteral("Liste"));
    l->addWidget(cxPageControl1, 1);
    addBottomBar(this, l, btnGridSave, btnColumns, btnExport, btnPreview, btnClose);
    // The pivot base has neither column chooser nor saved layout.
    btnGridSave->hide();
    btnColumns->hide();
    connect(btnExport, &QPushButton::clicked, this, &TFormPivotStandart::btnExportClick);
    connect(btnPreview, &QPushButton::clicked, this, &TFormPivotStandart::btnPreviewClick);
    connect(btnClose, &QPushButton::clicked, this, &TFormPivotStandart::btnCloseClick);
    resize(1000, 620);
}

// Both views live inside the tab widget, so this one delete removes them while the model and the
// query still exist. Left to QObject, children go in list order, and Query1 was added first.
TFormPivotStandart::~TFormPivotStandart() { delete cxPageControl1; }

// Preview and export ask this at the moment of the click, so each acts on the tab the user is
// looking at.
bool TFormPivotStandart::onPivotTab() const { return cxPageControl1->currentWidget() == cxPivot1; }

void TFormPivotStandart::btnPreviewClick()
{
    if (onPivotTab()) {
        // Pivot link: A4, rows and columns expanded, no field header areas.
        PrintPageSetup page;
        page.paper = QPageSize::A4;
        auto src = cxPivot1->exportSource(true);
        PreviewDocument(BuildSourcePrint(*src, windowTitle(), page), this);
        return;
    }
    // The list tab sets only title and paper; the other options keep the defaults of
    // GridPrintOptions, unlike printOptions() of the grid base.
    GridPrintOptions o;
    o.title = windowTitle();
    o.page.paper = QPageSize::A4;
    PreviewGrid(cxGrid1DBTableView1, o);
}

void TFormPivotStandart::btnExportClick()
{
    if (!onPivotTab()) {
        ExportGrid(QStringLiteral("E"), cxGrid1DBTableView1, true);
        return;
    }
    // The field header areas are switched off in the live pivot for the length of the export, so
    // they must be switched on again after it.
    cxPivot1->setVisibleAreas({false, false, false, false});
    ExportPivotGrid(QStringLiteral("E"), cxPivot1, true);
    // All four field header areas are shown again afterwards.
    cxPivot1->setVisibleAreas({true, true, true, true});
}

void TFormPivotStandart::btnCloseClick() { reject(); }

void TFormPivotStandart::done(int r)
{
    Query1->close();
    QDialog::done(r);
}
