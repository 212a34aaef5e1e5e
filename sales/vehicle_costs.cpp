/*
 * Builds the editable list of customs values per chassis on top of the list base class, whose
 * dataset, grid and delete query it configures in the constructor. Rows come from ARACFIYAT and
 * change in three ways: typing in the grid, a vehicle picked through the chassis cell, or an Excel
 * import. The picker and the import are hooks taken from Neighbours(), which may be unset, so both
 * are tested before use. ShowVehicleCostList opens the form and returns the chosen chassis.
 */
#include "sales/vehicle_costs.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_helpers.h"
#include "sales/sales_services.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormAracMaliyetList::TFormAracMaliyetList(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormAracMaliyetList"));
    setWindowTitle(QStringLiteral("Araç Gümrük Bedeli"));
    resize(720, 560);
    // WHERE 1=1 keeps the statement valid whether or not a further AND condition follows it.
    setSqlLines({QStringLiteral("SELECT SASE_NO, OTPA, GUMRUK_FIYAT"), QStringLiteral("FROM ARACFIYAT"), QStringLiteral("WHERE 1=1"),
                 QString(), QString(), QStringLiteral("ORDER BY SASE_NO")});
    TableBr->describeFields();
    TableBr->field(QStringLiteral("SASE_NO")).setDisplayLabel(QStringLiteral("Şase No")).setDisplayWidth(30).setRequired(true);
    TableBr->field(QStringLiteral("OTPA")).setDisplayLabel(QStringLiteral("OTPA")).setDisplayWidth(15).setRequired(true);
    TableBr->field(QStringLiteral("GUMRUK_FIYAT"))
        .setDisplayLabel(QStringLiteral("Gümrük Bedeli"))
        .setDisplayFormat(QStringLiteral("#,##0.00"))
        .setDisplayWidth(16)
        .setRequired(true);
    key_field = QStringLiteral("SASE_NO");
    setUpdateTable(QStringLiteral("ARACFIYAT"), {QStringLiteral("ARACFIYAT")});
    QSil->setSql(QStringLiteral("DELETE FROM ARACFIYAT WHERE SASE_NO = :SASE_NO"));

    btnExcelAl = NamedButton(this, "btnExcelAl", QStringLiteral("Excelden Al"));
    // The table import belongs to the administration side; without it the button stays off.
    btnExcelAl->setEnabled(bool(Neighbours().showExcelImport));
    // The export button sits in a row built by the base class, so the row is found by looking for
    // the horizontal layout that holds it. Items that are plain widgets have no layout and drop
    // out at the cast.
    for (int i = 0; i < layout()->count(); ++i)
        if (auto *bottom = qobject_cast<QHBoxLayout *>(layout()->itemAt(i)->layout()); bottom && bottom->indexOf(btnExport) >= 0)
            bottom->insertWidget(bottom->indexOf(btnExport) + 1, btnExcelAl);
    connect(btnExcelAl, &QPushButton::clicked, this, Guarded([this] { btnExcelAlClick(); }));

    // The chassis is typed into its cell or picked with the cell's button.
    GridCells::of(dbgridbr).setButton(
        QStringLiteral("SASE_NO"), QStringLiteral("..."), [this](int row) { RunGuarded([this, row] { pickChassis(row); }); },
        [this](int) { return editable && bool(Neighbours().pickVehicle); }, false, true);
}

void TFormAracMaliyetList::setsomethings() {}

void TFormAracMaliyetList::btnDeleteClick()
{
    if (!TableBr->hasCurrentRow()) return;
    deleteok(true);
}

void TFormAracMaliyetList::btnExcelAlClick()
{
    if (!Neighbours().showExcelImport) return;
    // An edit in progress is posted first, so it is in the table before the import runs and before
    // the refresh reads the rows again.
    if (TableBr->isEditing()) TableBr->post();
    Neighbours().showExcelImport(QStringLiteral("ARACFIYAT"));
    tablerefresh();
}

void TFormAracMaliyetList::pickChassis(int row)
{
    if (!editable || !Neighbours().pickVehicle) return;
    const QString chassis = Neighbours().pickVehicle(1, 1, 0).trimmed();
    if (chassis.isEmpty()) return;
    // The button may belong to a row other than the current one; without this move the picked
    // chassis would be written into the wrong record.
    if (row >= 0 && row < TableBr->recordCount() && TableBr->recNo() != row) TableBr->setRecNo(row);
    if (!TableBr->isEditing()) TableBr->edit();
    TableBr->setValue(QStringLiteral("SASE_NO"), chassis);
    // OTPA is filled from the picked vehicle's SERI_NO, so the two columns change together in one
    // post.
    TableBr->setValue(QStringLiteral("OTPA"),
                      SelectValue(QStringLiteral("SELECT SERI_NO FROM ARAC WHERE SASE_NO = :S ORDER BY SASE_NO LIMIT 1"),
                                  {{QStringLiteral("S"), chassis}}, QString())
                          .toString());
    TableBr->post();
}

QString ShowVehicleCostList(int mode)
{
    // Stays empty if the guarded block ends before createform returns a key.
    QString chosen;
    RunGuarded([&] {
        auto *f = new TFormAracMaliyetList;
        f->setrights(0, CurrentUser.arac_sat);
        f->setkeyfield(QStringLiteral("SASE_NO"));
        f->setTag(mode);
        f->setsomethings();
        chosen = f->createform(mode > 0, mode > 0, true, true, true, true).toString();
    });
    return chosen;
}
