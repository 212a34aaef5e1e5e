/*
 * Lists, creates, edits and deletes the CCLAIMEXM records and ties claims in CCLAIMM to them
 * through CL_CL_EXNO. The browse opens the editor modally through ShowWorkListEditor(), which
 * gives back no number, so the browse finds its row again by itself. In the editor QExtre holds
 * the one record and QClaims the claims under it. For a new record QClaims first shows the
 * recipient's candidates, and saving then stamps the number on them in the same transaction. After
 * a save both datasets are read again under the stored number.
 */
#include "claims/work_lists.h"

#include "claims/claims_services.h"
#include "claims/manufacturer_browse.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The work list's own captions, registered once for its grids and editors.
void registerWorkListLists()
{
    // Browse and editor both call this, since either can be the first one opened. A list already
    // registered under the name is kept.
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxUrtExtreStatu")))
        v.put(QStringLiteral("cxUrtExtreStatu"),
              ValueLists::pairs({{10, QStringLiteral("Yeni")}, {20, QStringLiteral("Çalışılıyor")}, {30, QStringLiteral("Hazır")},
                                 {40, QStringLiteral("Gönderildi")}, {50, QStringLiteral("Sonuçlandı")}}));
    // The code tests these values: 2 keeps the claim grid of the editor empty, 1 lets a save
    // attach claims.
    if (!v.find(QStringLiteral("cxUrtExtreTip")))
        v.put(QStringLiteral("cxUrtExtreTip"), ValueLists::pairs({{1, QStringLiteral("Claim")}, {2, QStringLiteral("Campaign")}}));
}

// The origin carries the table alias of the browse query, for example EX_DONEM becomes E.EX_DONEM.
// A field of the joined table can't go through here and gets its K. origin separately.
void workListLabel(Dataset *t, const char *field, const char *caption, const QString &list = {})
{
    Field &f = t->field(QLatin1String(field));
    f.setDisplayLabel(QString::fromUtf8(caption)).setOrigin(QStringLiteral("E.") + QLatin1String(field));
    if (!list.isEmpty()) f.setValueList(list);
}

// Shows the message itself, so a caller only has to return on false.
bool canWriteClaims()
{
    if (Rights::CanWrite(CurrentUser.claim)) return true;
    ShowError(QStringLiteral("Yetkiniz yok!"));
    return false;
}

// The pickers of the claim file and the manufacturer claim list read the data module's list.
void reloadWorkListLookup()
{
    // Called after a list was added or deleted, so that pickers don't go on showing the old set.
    try {
        RefreshLookup(QStringLiteral("CCLAIMEXM"));
    } catch (const std::exception &) {
        // Without the data module (a picker opened on its own) there is nothing to reload.
    }
}

}   // namespace

// --- browse ---

TFormClaimUrtExtreBr::TFormClaimUrtExtreBr(QWidget *parent) : TFormListeBr(parent)
{
    registerWorkListLists();
    setObjectName(QStringLiteral("FormClaimUrtExtreBr"));
    setWindowTitle(QStringLiteral("Üretici Claim Çalışma Listesi"));
    // The left join keeps work lists whose recipient has no CLKODTIP row; their ORG_TIP is null.
    // EX_YER is cast because CC_KOD is compared as text. WHERE 1=1 and the two empty lines leave
    // room for further AND conditions ahead of the ORDER BY.
    setSqlLines({QStringLiteral("SELECT E.EX_NO, E.EX_YER, E.EX_DONEM, E.EX_TARIH, E.EX_TARIH2, E.EX_CLADET, E.EX_STATU, "
                                "E.EX_TIP, K.ORG_TIP"),
                 QStringLiteral("FROM CCLAIMEXM E LEFT JOIN CLKODTIP K ON K.CC_TIP = 12 AND K.CC_KOD = CAST(E.EX_YER AS varchar)"),
                 QStringLiteral("WHERE 1=1"), QString(), QString(), QStringLiteral("ORDER BY E.EX_NO DESC")});
    // Comes before the labels, which look the fields up by name.
    TableBr->describeFields();
    workListLabel(TableBr, "EX_NO", "Kayıt No");
    workListLabel(TableBr, "EX_YER", "Claim Yeri", QStringLiteral("cxClUreticiList"));
    workListLabel(TableBr, "EX_DONEM", "Dosya Kodu");
    workListLabel(TableBr, "EX_TARIH", "Hazırlama Tarihi");
    workListLabel(TableBr, "EX_TARIH2", "Judgement Trh");
    workListLabel(TableBr, "EX_CLADET", "Claim Adet");
    workListLabel(TableBr, "EX_STATU", "Statü", QStringLiteral("cxUrtExtreStatu"));
    workListLabel(TableBr, "EX_TIP", "Tip", QStringLiteral("cxUrtExtreTip"));
    TableBr->field(QStringLiteral("ORG_TIP")).setDisplayLabel(QStringLiteral("Org")).setValueList(QStringLiteral("cxRepOrg"));
    TableBr->field(QStringLiteral("ORG_TIP")).setOrigin(QStringLiteral("K.ORG_TIP"));
}

void TFormClaimUrtExtreBr::setsomethings()
{
    // Lists of the user's organisation: 1 or 2 that organisation's recipients, 3 the
    // recipients without one, any other value every list.
    const int org = CurrentUser.org_tip;
    // Only this condition contains :ORG, so the parameter is set here and not for the other
    // values. With org 2 the query gets AND K.ORG_TIP = 2.
    if (org == 1 || org == 2) {
        setSqlLine(4, QStringLiteral("AND K.ORG_TIP = :ORG"));
        TableBr->setParam(QStringLiteral("ORG"), org);
    } else if (org == 3) {
        setSqlLine(4, QStringLiteral("AND K.ORG_TIP = 0"));
    }
}

void TFormClaimUrtExtreBr::btnNewClick()
{
    if (!newok()) return;
    ShowWorkListEditor(-1);
    // The editor returns -1 even after a save, so the number of a new list isn't known here and
    // the key is cleared.
    setkeyvalue({});
    locatekeyvalue({});
    reloadWorkListLookup();
}

void TFormClaimUrtExtreBr::btnEditClick()
{
    if (!editok()) return;
    const QVariant no = TableBr->value(QStringLiteral("EX_NO"));
    // Without a current record there is no number to open; passing 0 on would make the editor
    // start a new list.
    if (no.isNull()) return;
    ShowWorkListEditor(no.toDouble());
    locatekeyvalue(no);
}

void TFormClaimUrtExtreBr::btnDeleteClick()
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    if (!deleteok(false)) return;
    const double no = TableBr->value(QStringLiteral("EX_NO")).toDouble();
    PgConnection &db = MainConnection();
    // The procedure runs inside a transaction that is committed only after it returned. If it
    // throws, neither the commit nor the refresh below is reached.
    Transaction tx(db);
    db.exec(QStringLiteral("SELECT * FROM SP_DEL_CCLAIMEXM(:EX_NO)"), {{QStringLiteral("EX_NO"), no}});
    tx.commit();
    // The deleted number can't be found any more, so the key is dropped before the list is read
    // again.
    setkeyvalue({});
    tablerefresh();
    reloadWorkListLookup();
}

int ShowManufacturerWorkLists(int mode)
{
    // EX_NO is handled as a double and cut to int here: a chosen 1042.0 returns 1042, and no
    // choice returns -1.
    const QVariant chosen = RunManufacturerBrowse<TFormClaimUrtExtreBr>(mode, QStringLiteral("EX_NO"));
    return chosen.isValid() ? int(chosen.toDouble()) : -1;
}

// --- editor ---

TFormUrtExtreCreate::TFormUrtExtreCreate(double exNo, QWidget *parent) : EditorDialog(parent), m_exNo(exNo)
{
    registerWorkListLists();
    setObjectName(QStringLiteral("FormUrtExtreCreate"));
    setWindowTitle(QStringLiteral("Üretici Claim Çalışma Listesi"));
    resize(760, 560);

    QExtre = new Dataset(this);
    QExtre->setObjectName(QStringLiteral("QExtre"));
    QExtre->setSql(QStringLiteral("SELECT EX_NO, EX_YER, EX_TIP, EX_TARIH, EX_TARIH2, EX_DONEM, EX_CLADET, EX_TUTAR, EX_STATU "
                                  "FROM CCLAIMEXM WHERE EX_NO = :EX_NO"));
    QExtre->setParam(QStringLiteral("EX_NO"), exNo);
    QExtre->setInsertSql(QStringLiteral("INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_TARIH, EX_TARIH2, EX_DONEM, EX_CLADET, "
                                        "EX_TUTAR, EX_STATU) VALUES (:EX_NO, :EX_YER, :EX_TIP, :EX_TARIH, :EX_TARIH2, "
                                        ":EX_DONEM, :EX_CLADET, :EX_TUTAR, :EX_STATU)"));
    // EX_TIP is absent on purpose of the statement: the type is written by the insert alone, and
    // the row is found by the number it was loaded with.
    QExtre->setModifySql(QStringLiteral("UPDATE CCLAIMEXM SET EX_YER = :EX_YER, EX_TARIH = :EX_TARIH, EX_TARIH2 = :EX_TARIH2, "
                                        "EX_DONEM = :EX_DONEM, EX_CLADET = :EX_CLADET, EX_TUTAR = :EX_TUTAR, "
                                        "EX_STATU = :EX_STATU WHERE EX_NO = :OLD_EX_NO"));
    QExtre->describeFields();
    QExtre->field(QStringLiteral("EX_NO")).setReadOnly(true);
    QExtre->field(QStringLiteral("EX_TIP")).setReadOnly(true);
    QExtre->field(QStringLiteral("EX_YER")).setRequired(true);
    // A new record starts as 10 (Yeni) and type 1 (Claim), dated by the server and not by the
    // workstation. The type has to be set here because its field is read only.
    QExtre->onNewRecord = [](Dataset &d) {
        d.setValue(QStringLiteral("EX_TARIH"), ServerToday());
        d.setValue(QStringLiteral("EX_STATU"), 10);
        d.setValue(QStringLiteral("EX_TIP"), 1);
    };
    // Repeats the rights check of btnSaklaClick() for a post that comes from elsewhere. It throws
    // instead of showing a message, so the caller's transaction is left without a commit.
    QExtre->beforePost = [](Dataset &) {
        if (!Rights::CanWrite(CurrentUser.claim)) throw DbError(QStringLiteral("Yetkiniz yok!"));
    };

    QClaims = new Dataset(this);
    QClaims->setObjectName(QStringLiteral("QClaims"));
    // Two sets in one query. With NEW = 1 it finds the recipient's claims of status 0 that belong
    // to no work list; the second branch finds those already under EX_NO. btnListeleClick()
    // chooses the branch through the parameters.
    QClaims->setSql(QStringLiteral(
        "SELECT M.CL_BAYI, M.CL_CLAIMNO, M.CL_TAMIRTRH, M.CL_EXNO FROM CCLAIMM M "
        "WHERE (:NEW = 1 AND M.CL_CL_ALICI = :EX_YER AND M.CL_CL_STATU = 0 AND M.CL_CL_EXNO IS NULL) "
        "OR M.CL_CL_EXNO = :EX_NO ORDER BY M.CL_BAYI, M.CL_CLAIMNO"));
    QClaims->setReadOnly(true);
    QClaims->describeFields();
    QClaims->field(QStringLiteral("CL_BAYI")).setDisplayLabel(QStringLiteral("Bayi"));
    QClaims->field(QStringLiteral("CL_CLAIMNO")).setDisplayLabel(QStringLiteral("Claim No")).setDisplayFormat(QStringLiteral("0"));
    QClaims->field(QStringLiteral("CL_TAMIRTRH")).setDisplayLabel(QStringLiteral("Tamir Tarihi"));
    QClaims->field(QStringLiteral("CL_EXNO")).setDisplayLabel(QStringLiteral("Bayi Ekstre No")).setDisplayFormat(QStringLiteral("0"));
    gridClaims = DatasetGrid(this, "gridClaims", QClaims, false);
    gridClaims->setFooterVisible(true);
    gridClaims->setFooterSummary(QStringLiteral("CL_CLAIMNO"), SummaryKind::Count, QStringLiteral("0"));

    edExNo = new DBEdit(this);
    edExNo->setObjectName(QStringLiteral("edExNo"));
    edExNo->setDataBinding(QExtre, QStringLiteral("EX_NO"));
    cbYer = new DBComboBox(this);
    cbYer->setObjectName(QStringLiteral("cbYer"));
    cbYer->setValueList(QStringLiteral("cxClUreticiList"));
    cbYer->setDataBinding(QExtre, QStringLiteral("EX_YER"));
    cbTip = new DBComboBox(this);
    cbTip->setObjectName(QStringLiteral("cbTip"));
    cbTip->setValueList(QStringLiteral("cxUrtExtreTip"));
    cbTip->setDataBinding(QExtre, QStringLiteral("EX_TIP"));
    edTarih = new DBDateEdit(this);
    edTarih->setObjectName(QStringLiteral("edTarih"));
    edTarih->setDataBinding(QExtre, QStringLiteral("EX_TARIH"));
    edTarih2 = new DBDateEdit(this);
    edTarih2->setObjectName(QStringLiteral("edTarih2"));
    edTarih2->setDataBinding(QExtre, QStringLiteral("EX_TARIH2"));
    edDonem = new DBEdit(this);
    edDonem->setObjectName(QStringLiteral("edDonem"));
    edDonem->setDataBinding(QExtre, QStringLiteral("EX_DONEM"));
    edAdet = new DBSpinEdit(this);
    edAdet->setObjectName(QStringLiteral("edAdet"));
    edAdet->setDataBinding(QExtre, QStringLiteral("EX_CLADET"));
    edTutar = new DBSpinEdit(this);
    edTutar->setObjectName(QStringLiteral("edTutar"));
    edTutar->setMaximum(1e12);
    edTutar->setDataBinding(QExtre, QStringLiteral("EX_TUTAR"));
    cbStatu = new DBComboBox(this);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    cbStatu->setValueList(QStringLiteral("cxUrtExtreStatu"));
    cbStatu->setDataBinding(QExtre, QStringLiteral("EX_STATU"));

    btnListele = addLeftButton("btnListele", QStringLiteral("Listele"), [this] { btnListeleClick(); });
    lblAdet = new QLabel(this);
    lblAdet->setObjectName(QStringLiteral("lblAdet"));
    buttonBar()->insertWidget(1, lblAdet);
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnKapat = addCloseButton();
    // Every way out with a change not saved asks to save it first.
    setCloseRule(AskToSaveUnsaved({QExtre}, [this] { btnSaklaClick(); }));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kayıt No"), edExNo);
    form->addRow(QStringLiteral("Claim Yeri"), cbYer);
    form->addRow(QStringLiteral("Tip"), cbTip);
    form->addRow(QStringLiteral("Hazırlama Tarihi"), edTarih);
    form->addRow(QStringLiteral("Judgement Trh"), edTarih2);
    form->addRow(QStringLiteral("Dosya Kodu"), edDonem);
    form->addRow(QStringLiteral("Claim Adet"), edAdet);
    form->addRow(QStringLiteral("Tutar"), edTutar);
    form->addRow(QStringLiteral("Statü"), cbStatu);
    contentLayout()->addLayout(form);
    contentLayout()->addWidget(gridClaims, 1);

    QExtre->open();
    // No row for exNo means a new list. That is the normal case for -1, and a number whose row is
    // gone ends up here too.
    const bool isNew = QExtre->isEmpty();
    if (isNew) QExtre->append();
    btnListele->setVisible(isNew);
    // Runs after the append, because the query depends on the dataset state and on the type set
    // for new records.
    btnListeleClick();
}

void TFormUrtExtreCreate::btnListeleClick()
{
    QClaims->close();
    const bool campaign = QExtre->value(QStringLiteral("EX_TIP")).toInt() == 2;
    const bool isNew = QExtre->state() == Dataset::Insert;
    // Candidates are wanted only for a new list of type 1. Example: new, type 1, recipient 7 gives
    // NEW = 1, EX_YER = 7, EX_NO = -1; stored list 1042 of type 1 gives NEW = 0 and EX_NO = 1042.
    QClaims->setParam(QStringLiteral("NEW"), isNew && !campaign ? 1 : 0);
    // A recipient not yet chosen becomes -1, not the 0 that toInt() would make of a null.
    QClaims->setParam(QStringLiteral("EX_YER"), QExtre->value(QStringLiteral("EX_YER")).isNull()
                                                    ? QVariant(-1) : QVariant(QExtre->value(QStringLiteral("EX_YER")).toInt()));
    QClaims->setParam(QStringLiteral("EX_NO"), campaign || isNew ? -1.0 : QExtre->value(QStringLiteral("EX_NO")).toDouble());
    QClaims->open();
    lblAdet->setText(QStringLiteral("Claim Adet: %1").arg(QClaims->recordCount()));
}

// Writes the record and attaches its claims as one unit, then reloads the form as a stored list.
// Database errors are passed on to the caller.
void TFormUrtExtreCreate::btnSaklaClick()
{
    if (!canWriteClaims()) return;
    PgConnection &db = MainConnection();
    // An unchanged record is put into edit so that the post below has a row to work on. It counts
    // as stored, not as new.
    if (!QExtre->isEditing()) QExtre->edit();
    // Read before the post, which ends the insert state; the steps after it still need to know.
    const bool isNew = QExtre->state() == Dataset::Insert;
    double no = m_exNo;
    {
        Transaction tx(db);
        try {
            if (isNew) {
                // The number is drawn at the save, not when the form opens, so a new list that is
                // abandoned uses none.
                no = NewNumber(db, QStringLiteral("CCLAIMEXM"));
                QExtre->setValue(QStringLiteral("EX_NO"), no);
            }
            QExtre->post();
            // The condition matches the candidate branch of QClaims but is evaluated now, so the
            // claims attached are those that qualify at the save, whatever the grid last showed.
            // Lists already stored skip this and take in no further claims.
            if (isNew && QExtre->value(QStringLiteral("EX_TIP")).toInt() == 1)
                db.exec(QStringLiteral("UPDATE CCLAIMM SET CL_CL_EXNO = :EX_NO WHERE CL_CL_ALICI = :EX_YER "
                                       "AND CL_CL_STATU = 0 AND CL_CL_EXNO IS NULL"),
                        {{QStringLiteral("EX_NO"), no}, {QStringLiteral("EX_YER"), QExtre->value(QStringLiteral("EX_YER")).toInt()}});
            tx.commit();
        } catch (const DbError &) {
            // The row stays as typed: a posted new row goes back into insert with its values.
            if (isNew && !QExtre->isEditing()) {
                QVariantMap typed;
                for (const QString &f : QExtre->fieldNames()) typed.insert(f, QExtre->value(f));
                QExtre->close();
                QExtre->setParam(QStringLiteral("EX_NO"), -1.0);
                QExtre->open();
                QExtre->append();
                for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                    if (it.key() != QLatin1String("EX_NO")) QExtre->setValue(it.key(), it.value());
            }
            // Rethrowing skips the lines below, so m_exNo keeps its old value until a commit has
            // succeeded.
            throw;
        }
    }
    m_exNo = no;
    QExtre->close();
    // For a list just created the parameter still holds -1; without the new number the reopened
    // dataset would be empty.
    QExtre->setParam(QStringLiteral("EX_NO"), no);
    QExtre->open();
    btnListele->setVisible(false);
    // The dataset is no longer in insert, so the grid now shows the claims by their stored number.
    btnListeleClick();
}

int ShowWorkListEditor(double exNo)
{
    // Checked before the form is built, so without the right no query runs.
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    TFormUrtExtreCreate *f = nullptr;
    // The constructor already opens the datasets, so a database error can come from here. It is
    // shown, and no dialog appears.
    try {
        f = new TFormUrtExtreCreate(exNo);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    Ui().execDialog(f);
    // The form has no parent that would delete it, so it is freed here once the modal run ends.
    delete f;
    return -1;
}
