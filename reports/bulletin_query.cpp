/*
 * Asks a database function for the technical bulletins of one chassis and lists them. The
 * constructor fixes the statement and the organisation, so query() sets just the chassis number,
 * reopens Query1 and captions the columns again. Enter in the box, the query button, the vehicle
 * picker and a chassis given by the caller all end in query(). A double click leads from a
 * bulletin to its service package.
 */
#include "reports/bulletin_query.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "workshop/workshop_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFormRaporTeknikKampanya::TFormRaporTeknikKampanya(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormRaporTeknikKampanya"_s);
    setWindowTitle(u"Teknik Bülten Sorgulama"_s);
    resize(1100, 500);
    btnList->hide();
    edSaseNo = new QLineEdit(pnlCriteria);
    edSaseNo->setObjectName(u"edSaseNo"_s);
    edSaseNo->setMaxLength(30);
    btnSorgula = NamedButton(pnlCriteria, "btnSorgula", u"Sorgula"_s);
    btnSec = NamedButton(pnlCriteria, "btnSec", u"Seç"_s);
    // The picker is a hook that may not be set. Disabling the button then is what keeps its click
    // handler from calling an empty hook, as the handler does not test for it.
    btnSec->setEnabled(bool(Neighbours().pickVehicle));
    QHBoxLayout *c = criteriaLayout();
    c->addWidget(new QLabel(u"Şase No"_s, pnlCriteria));
    c->addWidget(edSaseNo);
    c->addWidget(btnSec);
    c->addWidget(btnSorgula);
    c->addStretch();
    // The user's organisation is the procedure's first argument for the window's life.
    Query1->setSql(u"SELECT * FROM SP_GET_TEKNIK_KAMPANYA_ORG(CAST(:BAYI_ORG AS smallint), CAST(:SASE_NO AS varchar))"_s);
    Query1->setParam(u"BAYI_ORG"_s, int(CurrentUser.org_tip));
    connect(edSaseNo, &QLineEdit::returnPressed, this, Guarded([this] { query(); }));
    connect(btnSorgula, &QPushButton::clicked, this, Guarded([this] { query(); }));
    connect(btnSec, &QPushButton::clicked, this, Guarded([this] {
                const QString chassis = Neighbours().pickVehicle(1, 1, 0).trimmed();
                // An empty pick leaves the box and the rows on show as they were.
                if (chassis.isEmpty()) return;
                edSaseNo->setText(chassis);
                query();
            }));
    // Bulletins not carried out yet stand out in red.
    cxGrid1DBTableView1->setRowStyleFunction([this](int row) {
        // Compared as text, so only a stored 0 turns red; a null reads as an empty string and
        // keeps the normal style.
        const QVariant done = Query1->rowValue(row, u"YAPILDI"_s);
        return done.toString() == u"0"_s ? u"cxStyleRed"_s : QString();
    });
    connect(cxGrid1DBTableView1, &GridView::rowDoubleClicked, this, [this](int row) { RunGuarded([this, row] { openPackage(row); }); });
    FormCreate();
    // Columns the grid shows before the first query carry their captions too.
    describeColumns();
}

void TFormRaporTeknikKampanya::describeColumns()
{
    DefineFields(Query1, {
        {.name = "SASE_NO", .caption = "Şase No"}, {.name = "DOC_NO", .caption = "Bülten No"},
        {.name = "TARIH", .caption = "Tarih"}, {.name = "BITTRH", .caption = "Bitiş Trh"},
        {.name = "KAMPKOD", .caption = "Bülten Kodu"}, {.name = "YAZI", .caption = "Açıklama"},
        {.name = "ORG_TIP", .hidden = true}, {.name = "PAKETKOD", .caption = "Bülten Paket No", .format = "0"},
        {.name = "YAPILDI", .caption = "Uygulandı"}, {.name = "YAP_TRH", .caption = "Uygulama Tarihi"},
        {.name = "SER_ADI", .caption = "Uygulayan Bayi"},
    });
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

void TFormRaporTeknikKampanya::query()
{
    // Closed first, so that the open below runs the statement again with the new chassis number.
    Query1->close();
    Query1->setParam(u"SASE_NO"_s, edSaseNo->text().trimmed());
    ShowStatementIfDebugging(Query1->sql(), {Query1->param(u"BAYI_ORG"_s), Query1->param(u"SASE_NO"_s)});
    Query1->open();
    describeColumns();
    // A row without a DOC_NO counts as no bulletin, just like an empty result. The empty test
    // stands first so that no value is read without a row. Closing Query1 afterwards also makes
    // openPackage ignore double clicks.
    if (Query1->isEmpty() || Query1->value(u"DOC_NO"_s).isNull()) {
        ShowWarning(u"Kayıt bulunamadı!"_s);
        Query1->close();
    }
}

// The row is an index into Query1, as in the row style function. A null or zero PAKETKOD becomes 0
// and opens nothing.
void TFormRaporTeknikKampanya::openPackage(int row)
{
    if (!Query1->isActive() || row < 0) return;
    const double package = Query1->rowValue(row, u"PAKETKOD"_s).toDouble();
    if (package > 0) ShowServicePackage(u"T"_s, package);
}

// With a chassis number the query runs before the dialog opens, so the warning for no records
// comes ahead of the window. A blank number skips the query and leaves the box for the user to
// fill.
void ShowTechnicalBulletinQuery(const QString &chassisNo)
{
    TFormRaporTeknikKampanya form;
    if (!chassisNo.trimmed().isEmpty()) {
        form.edSaseNo->setText(chassisNo.trimmed());
        RunGuarded([&form] { form.query(); });
    }
    Ui().execDialog(&form);
}
