/*
 * Shows the INFOS rows of one type in an editable list, newest key first, and writes changes back
 * with its own insert, update and delete statements. The constructor sets up query, fields and
 * statements; ShowPartInfoMessages checks the right for type 1 and then creates and opens the
 * form. The type given at construction serves both as the query parameter and as the value stored
 * in new rows, so a row added here belongs to the list it was added in. Audit columns are filled
 * around insert and post, not by the user.
 */
#include "parts/parts_info.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Every column but the key, which the database assigns and the insert reads back.
const char *const kInfoColumns[] = {"INFO_DATE", "INFO_USER", "INFO_TYPE", "INFO_CHANNEL", "INFO_REF", "INFO_CAPTION",
                                "INFO_DETAIL", "INFO_DOC_REF", "INFO_LEVEL", "INS_USER", "UPD_DATE", "UPD_USER"};
}   // namespace

TFormInfoBr::TFormInfoBr(int infoType, QWidget *parent) : TFormListeBr(parent), m_type(infoType)
{
    setObjectName(QStringLiteral("FormInfoBr"));
    setWindowTitle(QStringLiteral("Info Mesajları"));
    setSqlLines({QStringLiteral("SELECT *"), QStringLiteral("FROM INFOS"), QStringLiteral("WHERE INFO_TYPE = :INFO_TYPE"),
                 QString(), QString(), QStringLiteral("ORDER BY INFO_ID DESC")});
    TableBr->setParam(QStringLiteral("INFO_TYPE"), infoType);
    TableBr->describeFields();
    Dataset &t = *TableBr;
    const std::pair<const char *, const char *> labels[] = {
        {"INFO_ID", "Id"},          {"INFO_DATE", "Tarih"},        {"INFO_USER", "Kullanıcı"},
        {"INFO_TYPE", "Info Tip"},  {"INFO_CHANNEL", "Bayi"},      {"INFO_REF", "Parça Kod"},
        {"INFO_CAPTION", "Parça Adı"}, {"INFO_DETAIL", "Mesaj Metni"}};
    for (const auto &[f, l] : labels) t.field(QString::fromLatin1(f)).setDisplayLabel(QString::fromUtf8(l));
    t.field(QStringLiteral("INFO_DETAIL")).setDisplayWidth(60);
    // Read-only here concerns the user's input: INS_USER, UPD_USER and UPD_DATE are still filled
    // by the insert and post handlers below.
    for (const char *f : {"INFO_ID", "INS_DATE", "INS_USER", "UPD_DATE", "UPD_USER"})
        t.field(QString::fromLatin1(f)).setReadOnly(true);
    for (const char *f : {"INFO_DOC_REF", "INFO_LEVEL", "INS_DATE", "INS_USER", "UPD_DATE", "UPD_USER"})
        t.field(QString::fromLatin1(f)).setVisible(false);
    // One pass builds all three lists, so columns and parameters stay in the same order. INFO_REF,
    // for example, gives "INFO_REF", ":INFO_REF" and "INFO_REF = :INFO_REF". INS_DATE is not among
    // the columns: neither statement writes it, and the insert reads it back with the key.
    QStringList cols, values, sets;
    for (const char *c : kInfoColumns) {
        const QString n = QString::fromLatin1(c);
        cols << n;
        values << QLatin1Char(':') + n;
        sets << n + QStringLiteral(" = :") + n;
    }
    TableBr->setInsertSql(QStringLiteral("INSERT INTO INFOS (%1) VALUES (%2) RETURNING INFO_ID, INS_DATE")
                              .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    TableBr->setModifySql(QStringLiteral("UPDATE INFOS SET %1 WHERE INFO_ID = :OLD_INFO_ID").arg(sets.join(QStringLiteral(", "))));
    TableBr->setDeleteSql(QStringLiteral("DELETE FROM INFOS WHERE INFO_ID = :OLD_INFO_ID"));
    key_field = QStringLiteral("INFO_ID");

    // The part-code column's picker.
    auto *bar = new QWidget(this);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 0, 6, 0);
    btnParcaSec = ActionButton(bar, "btnParcaSec", QStringLiteral("Parça Kod ..."), [this] { pickPart(); });
    btnParcaSec->setAutoDefault(false);
    bl->addWidget(btnParcaSec);
    bl->addStretch(1);
    // Index 1 puts the bar right after the layout's first item.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) v->insertWidget(1, bar);
}

// Nothing is left to do here, since the constructor has already prepared the list.
void TFormInfoBr::setsomethings() {}

void TFormInfoBr::pickPart()
{
    if (!editable || !TableBr->isActive()) return;
    const TypeStok s = PickStockItem(1);
    // A negative number or an empty code counts as no choice and leaves the row untouched.
    if (s.StokNo < 0 || s.StokKod.isEmpty()) return;
    // An empty list gets a new row to hold the part; a row already being edited or inserted is
    // used as it is. Nothing is posted here, so the choice stays pending with the row's other
    // changes.
    if (TableBr->isEmpty()) TableBr->append();
    else if (!TableBr->isEditing()) TableBr->edit();
    TableBr->setValue(QStringLiteral("INFO_REF"), s.StokKod);
    TableBr->setValue(QStringLiteral("INFO_CAPTION"), s.StokAd);
}

void TFormInfoBr::btnEditClick()
{
    // "Değiştir" reads the list again when it may be edited.
    if (!editable) return;
    // The grid's pending input goes to the dataset first, so that the post below includes it and
    // the reread does not drop it.
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    setkeyvalue(QVariant());
    locatekeyvalue(QVariant());
}

void TFormInfoBr::TableBrAfterInsert()
{
    // Must equal the query's :INFO_TYPE, or the row would be missing from the list at the next
    // read.
    TableBr->setValue(QStringLiteral("INFO_TYPE"), m_type);
    // Only the day is kept: a row added at 14:35 gets that date with 00:00.
    TableBr->setValue(QStringLiteral("INFO_DATE"), QDateTime(AppClock().today(), QTime(0, 0)));
    TableBr->setValue(QStringLiteral("INFO_USER"), CutText(CurrentUser.login, 32));
    TableBr->setValue(QStringLiteral("INS_USER"), CutText(CurrentUser.login, 32));
}

void TFormInfoBr::TableBrBeforePost()
{
    TFormListeBr::TableBrBeforePost();
    // A newly inserted row skips this, so its update columns are not stamped until a later edit.
    if (TableBr->state() == Dataset::Edit) {
        TableBr->setValue(QStringLiteral("UPD_USER"), CutText(CurrentUser.login, 32));
        TableBr->setValue(QStringLiteral("UPD_DATE"), ServerNow());
    }
}

void TFormInfoBr::TableBrAfterPost()
{
    // The stored key is the database's, read back by the insert: the list goes to that row.
    const QVariant key = TableBr->value(QStringLiteral("INFO_ID"));
    locatekeyvalue(key);
}

void ShowPartInfoMessages(int infoType)
{
    // Only the first character counts: "Y" and "YN" pass, while an empty right is refused.
    if (infoType == 1 && CurrentUser.stok.left(1) != QLatin1String("Y")) {
        ShowWarning(QStringLiteral("Yetkiniz Yok!"));
        return;
    }
    RunGuarded([infoType] {
        auto *f = new TFormInfoBr(infoType);
        f->setrights(0);
        f->setkeyfield(QStringLiteral("INFO_ID"));
        f->setTag(0);
        f->setsomethings();
        f->createform(false, false, true, true, true, false);
    });
}
