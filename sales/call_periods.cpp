/*
 * Lets a user maintain the rows of PERIYOT in one grid, limited to the vehicle groups that fit the
 * user's organisation type. The constructor registers the code lists, gives QPeriyot its
 * statements and builds the grid according to the write right. CallPeriodCondition filters what is
 * read and CallPeriodGroupFor sets the group of a new row; they belong together, because a group
 * given by the second passes the filter of the first. The survey number comes in through
 * pickSurvey, which posts the row itself.
 */
#include "sales/call_periods.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QToolButton>

namespace {

// The first value of each pair is the code kept in the table, the second the text shown. The group
// codes 1 and 2 also serve as bits in CallPeriodCondition, so a further group would need a bit of
// its own.
void registerCallPeriodLists()
{
    ValueLists &v = ValueLists::instance();
    v.put(QStringLiteral("cxPerSatSer"), ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Satış")},
                                                            {QStringLiteral("S"), QStringLiteral("Servis")}}));
    v.put(QStringLiteral("cxPerAraTip"), ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Telefon")},
                                                            {QStringLiteral("M"), QStringLiteral("Mektup")}}));
    v.put(QStringLiteral("cxAracGrup"), ValueLists::pairs({{0, QStringLiteral("Tümü")},
                                                           {1, QStringLiteral("Otomotiv")},
                                                           {2, QStringLiteral("Otobüs")}}));
}

} // namespace

// The caller must bind :ORG. A row of group 2 shows for type 3 (2 & 3 = 2) but not for type 1 (2 &
// 1 = 0). A row whose ARAC_GRP is null meets neither part and stays hidden.
QString CallPeriodCondition()
{
    return QStringLiteral("(ARAC_GRP = 0 OR (ARAC_GRP & :ORG) <> 0)");
}

// Type 3 gives 0 and not 3, since the group list knows only 0, 1 and 2. Any other type also gives
// 0.
int CallPeriodGroupFor(int orgType)
{
    return orgType == 1 || orgType == 2 ? orgType : 0;
}

TFormAraPeriyotTanim::TFormAraPeriyotTanim(QWidget *parent) : EditorDialog(parent)
{
    registerCallPeriodLists();
    setObjectName(QStringLiteral("FormAraPeriyotTanim"));
    setWindowTitle(QStringLiteral("Müşteri Arama Periyotları Tanımlama"));
    resize(820, 460);
    const bool write = Rights::CanWrite(CurrentUser.parametre);
    const int org = CurrentUser.org_tip;

    QPeriyot = new Dataset(&MainConnection(), this);
    QPeriyot->setObjectName(QStringLiteral("QPeriyot"));
    QPeriyot->setSql(QStringLiteral("SELECT PER_ID, SAT_SER, ARA_TIP, PER_GUN, PER_AD, ANKET_ID, ARAC_GRP FROM PERIYOT WHERE ")
                     + CallPeriodCondition() + QStringLiteral(" ORDER BY SAT_SER, ARAC_GRP, PER_GUN, PER_ID"));
    QPeriyot->setParam(QStringLiteral("ORG"), org);
    // PER_ID is not among the inserted columns: the database assigns it and RETURNING hands it
    // back. The update and delete statements find the row by this key.
    QPeriyot->setInsertSql(QStringLiteral("INSERT INTO PERIYOT (SAT_SER, ARA_TIP, PER_GUN, PER_AD, ANKET_ID, ARAC_GRP)"
                                          " VALUES (:SAT_SER, :ARA_TIP, :PER_GUN, :PER_AD, :ANKET_ID, :ARAC_GRP) RETURNING PER_ID"));
    QPeriyot->setModifySql(QStringLiteral("UPDATE PERIYOT SET SAT_SER = :SAT_SER, ARA_TIP = :ARA_TIP, PER_GUN = :PER_GUN,"
                                          " PER_AD = :PER_AD, ANKET_ID = :ANKET_ID, ARAC_GRP = :ARAC_GRP WHERE PER_ID = :OLD_PER_ID"));
    QPeriyot->setDeleteSql(QStringLiteral("DELETE FROM PERIYOT WHERE PER_ID = :OLD_PER_ID"));
    QPeriyot->open();
    DefineFields(QPeriyot, {{.name = "PER_ID", .hidden = true},
                            {.name = "SAT_SER", .caption = "Satış/Servis", .width = 10, .valueList = "cxPerSatSer", .required = true},
                            {.name = "ARA_TIP", .caption = "Arama Şekli", .width = 10, .valueList = "cxPerAraTip", .required = true},
                            {.name = "PER_GUN", .caption = "Periyot(Gün)", .width = 10, .format = "0", .required = true},
                            {.name = "PER_AD", .caption = "Açıklama", .width = 16, .maxLength = 10},
                            {.name = "ANKET_ID", .caption = "Anket No", .width = 10, .format = "0", .readOnly = true},
                            // Only a user of both organisations chooses the group; the others
                            // write periods of their own.
                            {.name = "ARAC_GRP", .caption = "Araç Grup", .width = 10, .valueList = "cxAracGrup", .readOnly = org != 3}});
    // For a user whose type is not 3 the group column is read-only, so a new row gets its group
    // from here and not from the grid.
    QPeriyot->onNewRecord = [org](Dataset &d) { d.setValue(QStringLiteral("ARAC_GRP"), CallPeriodGroupFor(org)); };
    QPeriyot->setReadOnly(!write);

    grid = DatasetGrid(this, "gridPeriyot", QPeriyot, write);
    // A new period is chosen cell by cell; its required cells are checked when the row is
    // saved or left, not on the way from one cell to the next.
    if (auto *m = qobject_cast<DatasetModel *>(grid->sourceModel())) m->setPostNewRowWhenLeft(true);
    ApplyFieldCaptions(grid, QPeriyot);
    GridCells &cells = GridCells::of(grid);
    // These choices carry the code before the text ("B Satış"), unlike the registered list, but
    // they store the same B and S.
    cells.setRowDropDown(QStringLiteral("SAT_SER"), [](int) {
        return ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("B Satış")}, {QStringLiteral("S"), QStringLiteral("S Servis")}});
    });
    cells.setRowDropDown(QStringLiteral("ARA_TIP"), [](int) {
        return ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Telefon")}, {QStringLiteral("M"), QStringLiteral("Mektup")}});
    });
    cells.setValueListDropDown(QStringLiteral("ARAC_GRP"), QStringLiteral("cxAracGrup"));
    // The column is read-only for typing, so the button is the way to enter a survey. It is
    // offered only while the dataset may be written.
    cells.setButton(
        QStringLiteral("ANKET_ID"), QStringLiteral("..."), [this](int row) { RunGuarded([this, row] { pickSurvey(row); }); },
        [this](int) { return !QPeriyot->isReadOnly(); });

    QHBoxLayout *nav = DatasetNavigator(this, QStringLiteral("nav"), QPeriyot, grid);
    // The search returns every tool button below the dialog, so the name prefix limits it to the
    // navigator. Refreshing stays possible without the write right.
    for (QToolButton *b : findChildren<QToolButton *>())
        if (b->objectName() != QLatin1String("navYenile") && b->objectName().startsWith(QLatin1String("nav"))) b->setEnabled(write);
    contentLayout()->addLayout(nav);
    contentLayout()->addWidget(grid, 1);
    addCloseButton(QStringLiteral("&Kapat"));
    setCloseRule(AskToSaveUnsaved({QPeriyot}));
}

void TFormAraPeriyotTanim::pickSurvey(int row)
{
    if (QPeriyot->isReadOnly() || !QPeriyot->hasCurrentRow()) return;
    const int survey = ShowCustomerSurveys(1);
    // Zero or less means that no survey was chosen; the row has not been touched up to this point.
    if (survey <= 0) return;
    // The clicked row becomes current unless an edit is open, and a position outside the dataset
    // is ignored.
    if (row >= 0 && row < QPeriyot->recordCount() && QPeriyot->recNo() != row && !QPeriyot->isEditing()) QPeriyot->setRecNo(row);
    // An open cell editor still holds its text; committing it first lets that text be posted
    // together with the survey.
    grid->commitEdits();
    if (!QPeriyot->isEditing()) QPeriyot->edit();
    QPeriyot->setValue(QStringLiteral("ANKET_ID"), survey);
    QPeriyot->post();
}

void ShowCallPeriods()
{
    TFormAraPeriyotTanim f;
    Ui().execDialog(&f);
}
