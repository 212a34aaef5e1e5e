/*
 * Lets administrators browse, add, change and delete the entries of the VERSIONLOG table.
 * ShowVersionLog opens the list, whose new and edit buttons go through ShowVersionLogEditor, which
 * runs the modal editor and returns 1 when something was stored, so that the list knows to
 * reposition itself. The editor binds its controls to a one-row dataset, and edits stay in that
 * dataset until store() posts them, applies them in a transaction and then clears the cache. Both
 * the save button and the question asked on closing go through store(), so the two ways of saving
 * follow the same rules.
 */
#include "admin/versions/versiyon_log.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both constructors call this before binding fields or controls to the lists by name, so either
// form can be opened first. Status has two lists with the same keys: the editor's captions also
// name the colour, while the grid uses the short ones.
void registerVersionLists()
{
    ValueLists &v = ValueLists::instance();
    v.put(QStringLiteral("cxVerModul"),
          ValueLists::pairs({{99, QStringLiteral("Genel")}, {1, QStringLiteral("Servis")}, {2, QStringLiteral("Satış")},
                             {3, QStringLiteral("Muhasebe")}, {100, QStringLiteral("Merkez")}}));
    v.put(QStringLiteral("cxVerStatu"), ValueLists::pairs({{0, QStringLiteral("Normal")},
                                                           {1, QStringLiteral("Önemli (Mavi)")},
                                                           {2, QStringLiteral("Çok Önemli (Kırmızı)")}}));
    v.put(QStringLiteral("cxVerStatuList"), ValueLists::pairs({{0, QStringLiteral("Normal")},
                                                               {1, QStringLiteral("Önemli")},
                                                               {2, QStringLiteral("Çok Önemli")}}));
}

} // namespace

TFormVersiyonLogBr::TFormVersiyonLogBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormVersiyonLogBr"));
    setWindowTitle(QStringLiteral("Versiyon Geçmişi"));
    registerVersionLists();
    // WHERE 1=1 holds for every row, so further conditions can be joined with AND without changing
    // it. The descending key puts the highest ROW_ID at the top.
    setSqlLines({QStringLiteral("SELECT ROW_ID, VER_MODUL, VER_NO, VER_DATE, VER_CAPTION, VER_STATU, INS_DATE, INS_USER, UPD_DATE, UPD_USER"),
                 QStringLiteral("FROM VERSIONLOG"), QStringLiteral("WHERE 1=1"), QString(), QString(),
                 QStringLiteral("ORDER BY ROW_ID DESC")});
    TableBr->describeFields();
    Dataset &t = *TableBr;
    t.field(QStringLiteral("ROW_ID")).setDisplayLabel(QStringLiteral("Kayıt No"));
    t.field(QStringLiteral("VER_MODUL")).setDisplayLabel(QStringLiteral("Modül")).setValueList(QStringLiteral("cxVerModul"));
    t.field(QStringLiteral("VER_NO")).setDisplayLabel(QStringLiteral("Versiyon No"));
    t.field(QStringLiteral("VER_DATE")).setDisplayLabel(QStringLiteral("Versiyon Tarih"));
    t.field(QStringLiteral("VER_CAPTION")).setDisplayLabel(QStringLiteral("Başlık")).setDisplayWidth(50);
    t.field(QStringLiteral("VER_STATU")).setDisplayLabel(QStringLiteral("Durum")).setValueList(QStringLiteral("cxVerStatuList"));
    // The four audit columns are selected but start hidden in the grid.
    t.field(QStringLiteral("INS_DATE")).setDisplayLabel(QStringLiteral("Kayıt Tarihi")).setVisible(false);
    t.field(QStringLiteral("INS_USER")).setDisplayLabel(QStringLiteral("Kayıt User")).setVisible(false);
    t.field(QStringLiteral("UPD_DATE")).setDisplayLabel(QStringLiteral("Değiş Tarihi")).setVisible(false);
    t.field(QStringLiteral("UPD_USER")).setDisplayLabel(QStringLiteral("Değiş User")).setVisible(false);
    // The parameter carries the name of the key column, which is also the key_field set below; a
    // change of key has to touch both, and ShowVersionLog as well.
    QSil->setSql(QStringLiteral("DELETE FROM VERSIONLOG WHERE ROW_ID = :ROW_ID"));
    key_field = QStringLiteral("ROW_ID");
}

// The constructor has already done the whole setup; ShowVersionLog still calls this override
// before createform.
void TFormVersiyonLogBr::setsomethings() {}

void TFormVersiyonLogBr::btnNewClick()
{
    if (!newok()) return;
    // The editor reports only whether it stored something, not the key of the new row, so the list
    // is repositioned with an empty key value.
    if (ShowVersionLogEditor(0) == 1) locatekeyvalue(QVariant());
}

void TFormVersiyonLogBr::btnEditClick()
{
    if (TableBr->isEmpty() || !editok()) return;
    // The key is taken before the modal editor opens and reused afterwards, so the list returns to
    // the row that was edited.
    const QVariant id = TableBr->value(QStringLiteral("ROW_ID"));
    if (ShowVersionLogEditor(id.toInt()) == 1) locatekeyvalue(id);
}

void TFormVersiyonLogBr::btnDeleteClick()
{
    // The empty check comes first, so the permission check runs only when there is a row to
    // delete.
    if (TableBr->isEmpty() || !deleteok(false)) return;
    RunGuarded([this] { deleteselected(); });
}

TFormVersiyonLogCreate::TFormVersiyonLogCreate(int rowId, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormVersiyonLogCreate"));
    setWindowTitle(QStringLiteral("Versiyon Geçmişi"));
    registerVersionLists();
    m_new = rowId <= 0;
    QVer = new Dataset(this);
    QVer->setObjectName(QStringLiteral("QVer"));
    QVer->setSql(QStringLiteral("SELECT * FROM VERSIONLOG WHERE ROW_ID = :ID"));
    QVer->setParam(QStringLiteral("ID"), rowId);
    // ROW_ID is missing from the column list because the database assigns it; RETURNING hands the
    // new key back.
    QVer->setInsertSql(QStringLiteral(
        "INSERT INTO VERSIONLOG (INS_DATE, INS_USER, UPD_DATE, UPD_USER, VER_MODUL, VER_NO, VER_DATE, VER_CAPTION,\n"
        "  VER_EXPL, VER_LINK, VER_STATU)\n"
        "VALUES (:INS_DATE, :INS_USER, :UPD_DATE, :UPD_USER, :VER_MODUL, :VER_NO, :VER_DATE, :VER_CAPTION,\n"
        "  :VER_EXPL, :VER_LINK, :VER_STATU)\nRETURNING ROW_ID"));
    // ROW_ID appears only in the condition and not among the assigned columns, so saving cannot
    // renumber an entry.
    QVer->setModifySql(QStringLiteral(
        "UPDATE VERSIONLOG SET INS_DATE = :INS_DATE, INS_USER = :INS_USER, UPD_DATE = :UPD_DATE, UPD_USER = :UPD_USER,\n"
        "  VER_MODUL = :VER_MODUL, VER_NO = :VER_NO, VER_DATE = :VER_DATE, VER_CAPTION = :VER_CAPTION,\n"
        "  VER_EXPL = :VER_EXPL, VER_LINK = :VER_LINK, VER_STATU = :VER_STATU\nWHERE ROW_ID = :OLD_ROW_ID"));
    QVer->setCachedUpdates(true);
    // Stamps the row on each post: an insert fills only the INS pair and leaves the UPD pair
    // alone, any later edit does the reverse. The time comes from ServerNow(), and the user name
    // is cut to 32 characters before it is written.
    QVer->beforePost = [](Dataset &d) {
        const QDateTime now = ServerNow();
        const QString user = CurrentUser.name.left(32);
        if (d.state() == Dataset::Insert) {
            d.setValue(QStringLiteral("INS_DATE"), now);
            d.setValue(QStringLiteral("INS_USER"), user);
        } else {
            d.setValue(QStringLiteral("UPD_DATE"), now);
            d.setValue(QStringLiteral("UPD_USER"), user);
        }
    };
    QVer->open();

    QVBoxLayout *root = contentLayout();
    auto *form = new QFormLayout;
    auto *modul = new DBComboBox(this);
    modul->setObjectName(QStringLiteral("cbModul"));
    modul->setValueList(QStringLiteral("cxVerModul"));
    modul->setDataBinding(QVer, QStringLiteral("VER_MODUL"));
    form->addRow(QStringLiteral("Modül"), modul);
    auto *no = new DBEdit(this);
    no->setObjectName(QStringLiteral("edVerNo"));
    no->setMaxLength(15);
    no->setDataBinding(QVer, QStringLiteral("VER_NO"));
    form->addRow(QStringLiteral("Versiyon No"), no);
    auto *date = new DBDateEdit(this);
    date->setObjectName(QStringLiteral("edVerDate"));
    date->setDataBinding(QVer, QStringLiteral("VER_DATE"));
    form->addRow(QStringLiteral("Versiyon Tarihi"), date);
    auto *caption = new DBEdit(this);
    caption->setObjectName(QStringLiteral("edCaption"));
    caption->setMaxLength(100);
    caption->setDataBinding(QVer, QStringLiteral("VER_CAPTION"));
    form->addRow(QStringLiteral("Başlık"), caption);
    auto *expl = new DBMemo(this);
    expl->setObjectName(QStringLiteral("mmExpl"));
    expl->setDataBinding(QVer, QStringLiteral("VER_EXPL"));
    form->addRow(QStringLiteral("Açıklama"), expl);
    auto *link = new DBEdit(this);
    link->setObjectName(QStringLiteral("edLink"));
    link->setMaxLength(80);
    link->setDataBinding(QVer, QStringLiteral("VER_LINK"));
    form->addRow(QStringLiteral("Web Link"), link);
    auto *statu = new DBComboBox(this);
    statu->setObjectName(QStringLiteral("cbStatu"));
    statu->setValueList(QStringLiteral("cxVerStatu"));
    statu->setDataBinding(QVer, QStringLiteral("VER_STATU"));
    form->addRow(QStringLiteral("Statü"), statu);
    auto *ins = new DBEdit(this);
    ins->setObjectName(QStringLiteral("edInsUser"));
    ins->setDataBinding(QVer, QStringLiteral("INS_USER"));
    ins->link().setReadOnly(true);   // written by the save, shown only
    form->addRow(QStringLiteral("Kayıt Tarihi/User"), ins);
    auto *upd = new DBEdit(this);
    upd->setObjectName(QStringLiteral("edUpdUser"));
    upd->setDataBinding(QVer, QStringLiteral("UPD_USER"));
    upd->link().setReadOnly(true);
    form->addRow(QStringLiteral("Değiş Tarihi/User"), upd);
    root->addLayout(form);
    addButton("btnKaydet", QStringLiteral("Kaydet"), [this] { btnKaydetClick(); });
    addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    // The callback returns nothing, so a false from store() is turned into an exception to tell
    // the close rule that saving did not happen. After a database error store() has already shown
    // the message.
    setCloseRule(AskToSaveUnsaved({QVer}, [this] {
        if (!store()) throw SilentAbort();
    }));
    resize(620, 480);
}

bool TFormVersiyonLogCreate::btnKaydetClick()
{
    // The form closes only after a successful store, so a failed save leaves the typed values on
    // screen.
    if (!store()) return false;
    closeForm(QDialog::Accepted);
    return true;
}

bool TFormVersiyonLogCreate::store()
{
    try {
        // Two cases count as work to do: a row being edited with changes, or a posted row whose
        // update is still in the cache. The second lets the user press save again after
        // applyUpdates failed, when the row is no longer in edit mode.
        if (!(QVer->isEditing() && QVer->isModified()) && !QVer->updatesPending()) return false;   // nothing typed: stays open
        // Posting moves the edit into the update cache and triggers beforePost; applyUpdates works
        // on that cache, so this has to come first.
        if (QVer->isEditing()) QVer->post();
        PgConnection &c = MainConnection();
        {
            // An exception from applyUpdates leaves this block before commit is reached.
            Transaction tx(c);
            QVer->applyUpdates();
            tx.commit();
        }
        // The cache is cleared only after the database commit. Done earlier, a failed commit would
        // lose the pending change and leave nothing to retry.
        QVer->commitUpdates();
        m_stored = true;
        return true;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
}

void TFormVersiyonLogCreate::btnIptalClick()
{
    // Changes are dropped before closing, so the close rule finds nothing left to ask about.
    DropUnsavedChanges({QVer});
    closeForm(QDialog::Rejected);
}

int ShowVersionLogEditor(int rowId)
{
    // Stays 0 when opening the dataset in the editor's constructor fails; the error is then shown
    // and the caller sees "nothing stored".
    int result = 0;
    try {
        TFormVersiyonLogCreate form(rowId);
        // The conditional applies to the whole "or" expression. stored() covers a change saved
        // through the question on closing, where the dialog result need not be Accepted.
        result = Ui().execDialog(&form) == QDialog::Accepted || form.stored() ? 1 : 0;
    } catch (const DbError &e) {
        ShowFailure(e.message());
    }
    return result;
}

void ShowVersionLog()
{
    // Users without administrator rights get no window and no message.
    if (!Rights::IsAdministrator()) return;
    // Created without a parent and not deleted here. Rights, key field and tag are set before
    // createform, which comes last.
    auto *f = new TFormVersiyonLogBr;
    f->setrights(0);
    f->setkeyfield(QStringLiteral("ROW_ID"));
    f->setTag(0);
    f->setsomethings();
    f->createform(false, false, true, true, false, false);
}
