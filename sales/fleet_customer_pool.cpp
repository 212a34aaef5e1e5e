/*
 * Lists the fleet customers in a grid and hands the chosen MUS_ID back to the caller of the pick
 * function. The statement is kept as numbered lines, so switching between the limited and the full
 * list replaces one line and reopens the dataset. The constructor prepares fields, buttons and the
 * record references that deletion depends on; the pick function then sets the rights before the
 * form is run. Adding and editing are passed on to the customer form, while deletion is done here
 * in one transaction.
 */
#include "sales/fleet_customer_pool.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"
#include "sales/fleet_customer.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QPushButton>

namespace {

// Statement lines: 0 select, 1 from, 2 fixed conditions, 3 the search, 4 free, 5 order,
// 6 the row limit.
constexpr int kLimitLine = 6;
const QString kRowLimit = QStringLiteral("LIMIT 1000");

// The position in this list is the line number used by setSqlLine, so the limit has to stay at
// index 6 and the empty entries must be kept. The lateral join takes the contact with the lowest
// KISI_NO, so a customer with three contacts still gives one row, and one without contacts stays
// in the list with an empty KISI_ADI.
QStringList poolLines(bool all)
{
    return {QStringLiteral("SELECT M.*, SR.SER_ADI, K.KISI_ADI"),
            QStringLiteral("FROM MUSTERI M LEFT JOIN SERVISLR SR ON SR.SER_KOD = M.MUS_BAYI"
                           " LEFT JOIN LATERAL (SELECT KISI_ADI FROM MUSTERIKISI MK WHERE MK.MUS_ID = M.MUS_ID"
                           " ORDER BY MK.KISI_NO LIMIT 1) K ON true"),
            QStringLiteral("WHERE 1=1"),
            QString(),
            QString(),
            QStringLiteral("ORDER BY M.MUS_ID DESC"),
            all ? QString() : kRowLimit};
}

} // namespace

QString FleetCustomerPoolSql(bool all)
{
    return poolLines(all).join(QLatin1Char('\n'));
}

// Runs its body once per process, however often it is called. IsRecordInUse works from these
// declarations, so they must exist before a deletion is checked. The customer number is called
// TEK_MUS_ID in SATISTEKM but MUS_ID in TEKLIFM.
void DeclareFleetCustomerUses()
{
    static bool done = false;
    if (done) return;
    done = true;
    DeclareRecordReferences(QStringLiteral("MUSTERI"), QStringLiteral("MUS_ID"),
                            {{QStringLiteral("SATISTEKM"), QStringLiteral("TEK_MUS_ID")},
                             {QStringLiteral("TEKLIFM"), QStringLiteral("MUS_ID")}});
}

TFormMusteriBr::TFormMusteriBr(QWidget *parent) : TFormListeBr(parent)
{
    DeclareFleetCustomerUses();
    setObjectName(QStringLiteral("FormMusteriBr"));
    setWindowTitle(QStringLiteral("Müşteri Havuzu"));
    resize(1100, 620);
    TableBr->setConnection(&MainConnection());
    setSqlLines(poolLines(false));
    TableBr->describeFields();
    // M.* brings in every column of MUSTERI, so all fields are hidden first and only the ones
    // named below are shown again. A column added to the table later therefore stays out of the
    // grid until it is listed here.
    for (int i = 0; i < TableBr->fieldCount(); ++i) TableBr->fieldAt(i).setVisible(false);
    DefineFields(TableBr, {{.name = "MUS_ID", .caption = "Kayıt No", .width = 8},
                           {.name = "MUS_INS_DATE", .caption = "Kayıt Tarihi", .width = 10},
                           {.name = "MUS_UPD_DATE", .caption = "Değiş Tarihi", .width = 10},
                           {.name = "MUS_ADI1", .caption = "Müşteri Adı", .width = 30},
                           {.name = "MUS_ADI2", .caption = "Müşteri Ünvan", .width = 24},
                           {.name = "KISI_ADI", .caption = "İrtibat Kişi", .width = 20},
                           {.name = "MUS_TEL1", .caption = "Tel1", .width = 14},
                           {.name = "MUS_TEL2", .caption = "Tel2", .width = 14},
                           {.name = "MUS_TEL3", .caption = "Tel3", .width = 14},
                           {.name = "MUS_TEL4", .caption = "Tel4", .width = 14},
                           {.name = "MUS_FAKS", .caption = "Faks", .width = 14},
                           {.name = "MUS_ADRES1", .caption = "Adres 1", .width = 30},
                           {.name = "MUS_PK1", .caption = "Pk", .width = 6},
                           {.name = "MUS_SEMT1", .caption = "Semt", .width = 14},
                           {.name = "MUS_IL1", .caption = "İl", .width = 12},
                           {.name = "MUS_VD", .caption = "Vergi Daire", .width = 14},
                           {.name = "MUS_VNO", .caption = "Vergi No", .width = 12},
                           {.name = "MUS_EMAIL", .caption = "e-mail", .width = 20},
                           {.name = "MUS_WEB", .caption = "Web", .width = 20},
                           {.name = "MUS_SEKTOR", .caption = "Sektör", .width = 16},
                           {.name = "MUS_STATU", .caption = "Statü", .width = 6},
                           {.name = "MUS_TIP", .caption = "Müş.Tip", .width = 6, .valueList = "cxMusTip"},
                           {.name = "MUS_CINSIYET", .caption = "Cinsiyet", .width = 6, .valueList = "cxCinsiyet"}});
    for (const char *f : {"MUS_ID", "MUS_INS_DATE", "MUS_UPD_DATE", "MUS_ADI1", "MUS_ADI2", "KISI_ADI", "MUS_TEL1", "MUS_TEL2",
                          "MUS_TEL3", "MUS_TEL4", "MUS_FAKS", "MUS_ADRES1", "MUS_PK1", "MUS_SEMT1", "MUS_IL1", "MUS_VD",
                          "MUS_VNO", "MUS_EMAIL", "MUS_WEB", "MUS_SEKTOR", "MUS_STATU", "MUS_TIP", "MUS_CINSIYET"})
        TableBr->field(QLatin1String(f)).setVisible(true);
    // Available from the column chooser.
    DefineFields(TableBr, {{.name = "MUS_BAYI", .caption = "Bayi Kod"},
                           {.name = "SER_ADI", .caption = "Bayi Adı"},
                           {.name = "MUS_INS_USR", .caption = "Kayıt Per."},
                           {.name = "MUS_UPD_USR", .caption = "Değiş Per."},
                           {.name = "MUS_STATU_DATE", .caption = "Statü Tarihi"},
                           {.name = "MUS_STATU_USR", .caption = "Statü Per."}});
    for (const char *f : {"MUS_INS_DATE", "MUS_UPD_DATE"}) TableBr->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    RegisterFleetCustomerLists();

    btnNew->setText(QStringLiteral("Yeni Kayıt"));
    btnEdit->setText(QStringLiteral("Değiştir"));
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    btnSelect->setText(QStringLiteral("Seç"));
    btnExport->setText(QStringLiteral("&Excele Aktar"));
    btnSave->hide();
    btnTumu = new QPushButton(QStringLiteral("Tümünü Göster"), this);
    btnTumu->setObjectName(QStringLiteral("btnTumu"));
    btnTumu->setCheckable(true);
    btnTumu->setAutoDefault(false);
    // Placed by the position of btnPrint, so the button lands directly before it whatever else the
    // bar holds.
    m_bottom->insertWidget(m_bottom->indexOf(btnPrint), btnTumu);
    connect(btnTumu, &QPushButton::clicked, this, Guarded([this] { toggleAll(); }));
    // Enter chooses the current customer, also in a browsing list.
    disconnect(dbgridbr, &GridView::enterPressed, this, nullptr);
    connect(dbgridbr, &GridView::enterPressed, this, Guarded([this] { gridEnter(); }));
    setCountField(QStringLiteral("MUS_ID"));
}

// The letter in diger09 decides: T enables all three buttons, D new and edit, Y new and delete, O
// edit alone. Any other letter leaves a list for browsing and choosing. The click handlers test
// the enabled state again, so this also governs calls made from code.
void TFormMusteriBr::setsomethings()
{
    const QString &r = CurrentUser.diger09;
    btnNew->setEnabled(Rights::Is(r, "TDY"));
    btnEdit->setEnabled(Rights::Is(r, "TDOY"));
    btnDelete->setEnabled(Rights::Is(r, "TY"));
}

// The current customer's number is read before the dataset closes and looked up again after it
// reopens. Going back to the limited list can lose that row: with 1500 customers, the 1200th by
// descending number is no longer among the 1000 loaded.
void TFormMusteriBr::toggleAll()
{
    m_all = !m_all;
    // A click has already toggled the checkable button; this keeps it in step when the method is
    // called from code. setChecked does not emit clicked, so there is no second run.
    btnTumu->setChecked(m_all);
    const QVariant key = TableBr->hasCurrentRow() ? TableBr->value(QStringLiteral("MUS_ID")) : QVariant();
    TableBr->close();
    setSqlLine(kLimitLine, m_all ? QString() : kRowLimit);
    TableBr->open();
    if (key.isValid()) TableBr->locate(QStringLiteral("MUS_ID"), key);
}

// A hidden select button blocks this path only; Enter in the grid reaches gridEnter directly.
void TFormMusteriBr::btnSelectClick()
{
    if (!isShown(btnSelect)) return;
    gridEnter();
}

void TFormMusteriBr::gridEnter()
{
    if (!TableBr->hasCurrentRow()) return;
    // The choice must be stored before done() ends the dialog. With no current row the dialog
    // stays open.
    secim = TableBr->value(QStringLiteral("MUS_ID"));
    done(QDialog::Accepted);
}

void TFormMusteriBr::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    ShowFleetCustomer(0, 1);
}

void TFormMusteriBr::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    ShowFleetCustomer(TableBr->value(QStringLiteral("MUS_ID")).toInt(), 0);
}

// Callable without the form, so it declares the references and checks for use itself. A customer
// named by an offer raises DbError before the transaction begins, and nothing is deleted. Child
// rows go first and the customer row last; the commit follows only when all four statements have
// succeeded, so a failure in between leaves no customer with half of its rows.
void TFormMusteriBr::deleteCustomer(int id)
{
    DeclareFleetCustomerUses();
    PgConnection &c = MainConnection();
    if (IsRecordInUse(c, QStringLiteral("MUSTERI"), QStringLiteral("MUS_ID"), id)) throw DbError(RecordInUseText());
    const QVariantMap p{{QStringLiteral("MUS_ID"), id}};
    Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM MUSTERIKISI WHERE MUS_ID = :MUS_ID"), p);
    c.exec(QStringLiteral("DELETE FROM MUSTERIVNO WHERE MUS_ID = :MUS_ID"), p);
    c.exec(QStringLiteral("DELETE FROM MUSTERIPARK WHERE MUS_ID = :MUS_ID"), p);
    c.exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUS_ID = :MUS_ID"), p);
    tx.commit();
}

// An enabled button is not enough: a user with the letter Y who is neither administrator nor
// supervisor gets the warning. The use check comes after the question and shows a plain message
// where deleteCustomer would throw.
void TFormMusteriBr::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (!Rights::IsAdministrator() && !Rights::IsSupervisor()) {
        ShowWarning(QStringLiteral("Silme yetkiniz yok!"));
        return;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    const int id = TableBr->value(QStringLiteral("MUS_ID")).toInt();
    if (IsRecordInUse(MainConnection(), QStringLiteral("MUSTERI"), QStringLiteral("MUS_ID"), id)) {
        ShowWarning(RecordInUseText());
        return;
    }
    deleteCustomer(id);
    tablerefresh();
}

// Returns the chosen MUS_ID, -1 when the list ends without a choice, and 0 when the right is H, in
// which case no list is opened. Callers therefore have to test for a positive number. The rights
// are applied before createform runs the list, since the constructor does not set them.
int PickFleetCustomer(int mode)
{
    if (CurrentUser.diger09 == QLatin1String("H")) return 0;
    auto *f = new TFormMusteriBr;
    f->setTag(mode);
    f->setkeyfield(QStringLiteral("MUS_ID"));
    f->SetTanimForField(QStringLiteral("MUS_ADI1"));
    f->setsomethings();
    const QVariant chosen = f->createform(true, mode == 1, true, true, false, false);
    return chosen.isValid() && !chosen.isNull() ? chosen.toInt() : -1;
}
