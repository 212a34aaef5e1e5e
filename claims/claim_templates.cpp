/*
 * Lists claim templates, lets the user pick or delete one, and edits a template with its lines.
 * The browse hands a CT_ID, or 0 for a new template, to ShowClaimTemplateEditor(), which shows a
 * non-modal editor that deletes itself on closing. In the editor, m_id decides which header and
 * lines reopen() reads, and startNew() replaces it when a new header row begins. Line changes wait
 * in the cache of QLines until btnSaklaClick() writes them and the header in one transaction. A
 * line takes its template number from the header row, so the buttons that change lines put the
 * header into edit first.
 */
#include "claims/claim_templates.h"

#include "claims/claims_services.h"
#include "claims/manufacturer_browse.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A data module list when the data module runs (the editor works without one too).
Dataset *moduleList(const char *name)
{
    // An exception from the data module ends here, and the caller gets null, which the editor's
    // lookup lambda tests before it sets a list source.
    try {
        return DM1().dataset(QLatin1String(name));
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Types 2 and 4 are part lines: btnKodSecClick() fills them from the stock picker and they keep no
// CTI_SURE. Every other type, such as the 1 a new line starts with, takes a labour operation with
// its duration.
bool partType(int type) { return type == 2 || type == 4; }

}   // namespace

// --- browse ---

TFormClaimSablonBr::TFormClaimSablonBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormClaimSablonBr"));
    setWindowTitle(QStringLiteral("Claim Sablonları"));
    // The six strings are SELECT, FROM, WHERE, two empty slots and ORDER BY. WHERE 1=1 is true for
    // each row, so a condition put in an empty slot can begin with AND.
    setSqlLines({QStringLiteral("SELECT T.CT_ID, T.CT_KOD, T.CT_MODEL, T.CT_ACIKLAMA, T.CT_AKOD, T.CT_BKOD, T.CT_CKOD, "
                                "T.CT_UPD_HEADER, T.CT_CLR_DETAIL, T.INS_DATE, T.INS_USER, T.UPD_DATE, T.UPD_USER"),
                 QStringLiteral("FROM CLAIMT T"), QStringLiteral("WHERE 1=1"), QString(), QString(),
                 QStringLiteral("ORDER BY T.CT_ID DESC")});
    TableBr->describeFields();
    const auto lab = [this](const char *field, const char *caption) {
        TableBr->field(QLatin1String(field))
            .setDisplayLabel(QString::fromUtf8(caption))
            .setOrigin(QStringLiteral("T.") + QLatin1String(field));
    };
    lab("CT_ID", "Kayıt Id");
    lab("CT_KOD", "Kayıt Kodu");
    lab("CT_MODEL", "Ana Model");
    lab("CT_ACIKLAMA", "Açıklama");
    lab("CT_AKOD", "Akod");
    lab("CT_BKOD", "Bkod");
    lab("CT_CKOD", "Ckod");
    lab("CT_UPD_HEADER", "HeaderKopyala");
    lab("CT_CLR_DETAIL", "KalemSilEkle");
}

void TFormClaimSablonBr::btnNewClick()
{
    if (!newok()) return;
    ShowClaimTemplateEditor(0);
    locatekeyvalue({});
}

void TFormClaimSablonBr::btnEditClick()
{
    if (!editok()) return;
    ShowClaimTemplateEditor(TableBr->value(QStringLiteral("CT_ID")).toInt());
}

void TFormClaimSablonBr::btnDeleteClick()
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    if (!deleteok(false)) return;
    const int id = TableBr->value(QStringLiteral("CT_ID")).toInt();
    PgConnection &db = MainConnection();
    // Lines and header go in one transaction, so a failure of the second statement does not leave
    // a template without its lines.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM CLAIMTI WHERE CTI_CT_ID = :ID"), {{QStringLiteral("ID"), id}});
    db.exec(QStringLiteral("DELETE FROM CLAIMT WHERE CT_ID = :ID"), {{QStringLiteral("ID"), id}});
    tx.commit();
    setkeyvalue({});
    tablerefresh();
}

int PickClaimTemplate(int mode)
{
    // An invalid result means that nothing was chosen and becomes -1.
    const QVariant chosen = RunManufacturerBrowse<TFormClaimSablonBr>(mode, QStringLiteral("CT_ID"));
    return chosen.isValid() ? chosen.toInt() : -1;
}

// --- editor ---

TFormClaimSablon::TFormClaimSablon(int templateId, QWidget *parent) : EditorDialog(parent), m_id(templateId)
{
    // The rule captures this and not the two datasets: QHeader and QLines are still null here and
    // are created below, so their pointers must be read when the rule runs.
    setCloseRule([this] { return RefuseUnsaved({QHeader, QLines}, QStringLiteral("Değişiklikleri saklayın yada iptal edin!"))(); });
    setObjectName(QStringLiteral("FormClaimSablon"));
    setWindowTitle(QStringLiteral("Claim Şablonu"));
    resize(900, 560);

    QHeader = new Dataset(this);
    QHeader->setObjectName(QStringLiteral("QHeader"));
    QHeader->setSql(QStringLiteral("SELECT CT_ID, CT_KOD, CT_MODEL, CT_ACIKLAMA, CT_AKOD, CT_BKOD, CT_CKOD, CT_UPD_HEADER, "
                                   "CT_CLR_DETAIL, INS_DATE, INS_USER FROM CLAIMT WHERE CT_ID = :CT_ID"));
    QHeader->setInsertSql(QStringLiteral(
        "INSERT INTO CLAIMT (CT_ID, CT_KOD, CT_MODEL, CT_ACIKLAMA, CT_AKOD, CT_BKOD, CT_CKOD, CT_UPD_HEADER, CT_CLR_DETAIL, "
        "INS_DATE, INS_USER) VALUES (:CT_ID, :CT_KOD, :CT_MODEL, :CT_ACIKLAMA, :CT_AKOD, :CT_BKOD, :CT_CKOD, "
        ":CT_UPD_HEADER, :CT_CLR_DETAIL, :INS_DATE, :INS_USER)"));
    QHeader->setModifySql(QStringLiteral(
        "UPDATE CLAIMT SET CT_KOD = :CT_KOD, CT_MODEL = :CT_MODEL, CT_ACIKLAMA = :CT_ACIKLAMA, CT_AKOD = :CT_AKOD, "
        "CT_BKOD = :CT_BKOD, CT_CKOD = :CT_CKOD, CT_UPD_HEADER = :CT_UPD_HEADER, CT_CLR_DETAIL = :CT_CLR_DETAIL "
        "WHERE CT_ID = :OLD_CT_ID"));
    QHeader->setParam(QStringLiteral("CT_ID"), templateId);
    QHeader->describeFields();
    QHeader->field(QStringLiteral("CT_ID")).setReadOnly(true);
    QHeader->onNewRecord = [this](Dataset &d) { startNew(d); };
    // Stamps the creation with server time and login just before an insert. An edit of an existing
    // row passes unchanged, and the UPDATE above leaves the INS_ columns out.
    QHeader->beforePost = [](Dataset &d) {
        if (d.state() == Dataset::Insert) {
            d.setValue(QStringLiteral("INS_DATE"), ServerNow());
            d.setValue(QStringLiteral("INS_USER"), CurrentUser.login);
        }
    };

    QLines = new Dataset(this);
    QLines->setObjectName(QStringLiteral("QLines"));
    QLines->setSql(QStringLiteral("SELECT CTI_CT_ID, CTI_SIRA, CTI_TIP, CTI_KOD, CTI_AD, CTI_SURE, CTI_MIKTAR, CTI_ANA, "
                                  "CTI_COST FROM CLAIMTI WHERE CTI_CT_ID = :CT_ID ORDER BY CTI_SIRA"));
    QLines->setInsertSql(QStringLiteral(
        "INSERT INTO CLAIMTI (CTI_CT_ID, CTI_SIRA, CTI_TIP, CTI_KOD, CTI_AD, CTI_SURE, CTI_MIKTAR, CTI_ANA, CTI_COST) "
        "VALUES (:CTI_CT_ID, :CTI_SIRA, :CTI_TIP, :CTI_KOD, :CTI_AD, :CTI_SURE, :CTI_MIKTAR, :CTI_ANA, :CTI_COST)"));
    QLines->setModifySql(QStringLiteral(
        "UPDATE CLAIMTI SET CTI_TIP = :CTI_TIP, CTI_KOD = :CTI_KOD, CTI_AD = :CTI_AD, CTI_SURE = :CTI_SURE, "
        "CTI_MIKTAR = :CTI_MIKTAR, CTI_ANA = :CTI_ANA, CTI_COST = :CTI_COST "
        "WHERE CTI_CT_ID = :OLD_CTI_CT_ID AND CTI_SIRA = :OLD_CTI_SIRA"));
    QLines->setDeleteSql(QStringLiteral("DELETE FROM CLAIMTI WHERE CTI_CT_ID = :OLD_CTI_CT_ID AND CTI_SIRA = :OLD_CTI_SIRA"));
    // With cached updates, posting or deleting a line changes no table until applyUpdates() runs
    // in btnSaklaClick(), and btnIptalClick() can still drop it.
    QLines->setCachedUpdates(true);
    QLines->setParam(QStringLiteral("CT_ID"), templateId);
    QLines->describeFields();
    const auto lab = [this](const char *field, const char *caption) {
        QLines->field(QLatin1String(field)).setDisplayLabel(QString::fromUtf8(caption));
    };
    QLines->field(QStringLiteral("CTI_CT_ID")).setVisible(false);
    lab("CTI_SIRA", "SıraNo");
    lab("CTI_TIP", "Kalem Tip");
    QLines->field(QStringLiteral("CTI_TIP")).setValueList(QStringLiteral("cxClKalemTip"));
    lab("CTI_KOD", "Kodu");
    lab("CTI_AD", "Adı");
    lab("CTI_SURE", "Süre");
    lab("CTI_MIKTAR", "Miktar");
    lab("CTI_ANA", "Ana");
    lab("CTI_COST", "Cost");
    QLines->field(QStringLiteral("CTI_SIRA")).setReadOnly(true);
    QLines->onNewRecord = [this](Dataset &d) {
        int last = 0;
        for (int r = 0; r < d.recordCount(); ++r) last = std::max(last, d.rowValue(r, QStringLiteral("CTI_SIRA")).toInt());
        d.setValue(QStringLiteral("CTI_CT_ID"), QHeader->value(QStringLiteral("CT_ID")));
        d.setValue(QStringLiteral("CTI_SIRA"), last + 1);
        d.setValue(QStringLiteral("CTI_TIP"), 1);
    };
    QLines->beforePost = [](Dataset &d) {
        // A labour line changed to a part would otherwise keep its old duration.
        if (partType(d.value(QStringLiteral("CTI_TIP")).toInt())) d.setValue(QStringLiteral("CTI_SURE"), QVariant());
    };

    edId = new DBEdit(this);
    edId->setObjectName(QStringLiteral("edId"));
    edId->setDataBinding(QHeader, QStringLiteral("CT_ID"));
    edKod = new DBEdit(this);
    edKod->setObjectName(QStringLiteral("edKod"));
    edKod->setDataBinding(QHeader, QStringLiteral("CT_KOD"));
    edAciklama = new DBEdit(this);
    edAciklama->setObjectName(QStringLiteral("edAciklama"));
    edAciklama->setDataBinding(QHeader, QStringLiteral("CT_ACIKLAMA"));
    const auto lookup = [this](const char *name, const char *field, const char *list, const char *key, const char *shown) {
        auto *c = new DBLookupCombo(this);
        c->setObjectName(QLatin1String(name));
        // Without the data module list the combo has no list source but is still bound to its
        // field, so the editor opens all the same.
        if (Dataset *src = moduleList(list)) c->setListSource(src, QLatin1String(key), QLatin1String(shown));
        c->setDataBinding(QHeader, QLatin1String(field));
        return c;
    };
    cbModel = lookup("cbModel", "CT_MODEL", "QModelKod", "MODEL_KOD", "MODEL_KOD");
    cbAkod = lookup("cbAkod", "CT_AKOD", "QAKod", "CC_KOD", "CC_KOD;CC_AD");
    cbBkod = lookup("cbBkod", "CT_BKOD", "QBKod", "CC_KOD", "CC_KOD;CC_AD");
    cbCkod = lookup("cbCkod", "CT_CKOD", "QCKod", "CC_KOD", "CC_KOD;CC_AD");
    chkHeader = new DBCheckBox(this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setText(QStringLiteral(" Header Kopyala"));
    chkHeader->setDataBinding(QHeader, QStringLiteral("CT_UPD_HEADER"));
    chkDetail = new DBCheckBox(this);
    chkDetail->setObjectName(QStringLiteral("chkDetail"));
    chkDetail->setText(QStringLiteral(" Kalem Sil ve Ekle"));
    chkDetail->setDataBinding(QHeader, QStringLiteral("CT_CLR_DETAIL"));

    gridLines = DatasetGrid(this, "gridLines", QLines, true);

    btnEkle = ActionButton(this, "btnEkle", QStringLiteral("Kalem Ekle"), [this] { btnEkleClick(); });
    btnSil = ActionButton(this, "btnSil", QStringLiteral("Kalem Sil"), [this] { btnSilClick(); });
    btnKodSec = ActionButton(this, "btnKodSec", QStringLiteral("Kod Seç"), [this] { btnKodSecClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addButton("btnKapat", QStringLiteral("Kapat"), [this] { btnKapatClick(); });
    btnKodSec->setEnabled(bool(Neighbours().pickStockItem) || bool(Neighbours().pickLabourOperation));

    auto *form = new QGridLayout;
    // Each pair takes two grid columns: pair 1 of row 2 puts its label in column 2 and its editor
    // in column 3. The two check boxes below fill those columns of row 3.
    const auto row = [&](int r, int c, const QString &label, QWidget *w) {
        auto *l = new QLabel(label, this);
        l->setBuddy(w);
        form->addWidget(l, r, c * 2);
        form->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, QStringLiteral("Kayıt Id"), edId);
    row(0, 1, QStringLiteral("Kayıt Kodu"), edKod);
    row(1, 0, QStringLiteral("Model"), cbModel);
    row(1, 1, QStringLiteral("Açıklama"), edAciklama);
    row(2, 0, QStringLiteral("A Kod"), cbAkod);
    row(2, 1, QStringLiteral("B Kod"), cbBkod);
    row(3, 0, QStringLiteral("C Kod"), cbCkod);
    form->addWidget(chkHeader, 3, 2);
    form->addWidget(chkDetail, 3, 3);
    form->setColumnStretch(3, 1);
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(btnEkle);
    lineButtons->addWidget(btnSil);
    lineButtons->addWidget(btnKodSec);
    lineButtons->addStretch();
    QVBoxLayout *all = contentLayout();
    all->addLayout(form);
    all->addLayout(lineButtons);
    all->addWidget(gridLines, 1);

    reopen();
}

// Reads header and lines again under m_id, not under the constructor's argument, because
// startNew() may have given the form a number since. Runs at the end of the constructor, after a
// save and after a cancel.
void TFormClaimSablon::reopen()
{
    QHeader->close();
    QHeader->setParam(QStringLiteral("CT_ID"), m_id);
    QHeader->open();
    QLines->close();
    QLines->setParam(QStringLiteral("CT_ID"), m_id);
    QLines->open();
}

// Called through onNewRecord of QHeader. The number is taken when the row starts and not when the
// form opens, so an editor opened and closed untouched uses none up. After a cancel, reopen()
// looks for the unsaved number and finds no row, and the next change comes through here again for
// another number.
void TFormClaimSablon::startNew(Dataset &d)
{
    m_id = NewNumber(QStringLiteral("CLAIMT"));
    d.setValue(QStringLiteral("CT_ID"), m_id);
    d.setValue(QStringLiteral("CT_UPD_HEADER"), 0);
    d.setValue(QStringLiteral("CT_CLR_DETAIL"), 0);
    QHeader->setParam(QStringLiteral("CT_ID"), m_id);
    QLines->setParam(QStringLiteral("CT_ID"), m_id);
}

// The header goes into edit first because onNewRecord of QLines copies CT_ID from it; in an empty
// form this is the step that gets the number.
void TFormClaimSablon::btnEkleClick()
{
    if (!QHeader->isEditing()) QHeader->edit();
    QLines->append();
    gridLines->setFocus();
}

void TFormClaimSablon::btnSilClick()
{
    if (!QLines->hasCurrentRow()) return;
    if (!QHeader->isEditing()) QHeader->edit();
    QLines->deleteRecord();
}

void TFormClaimSablon::btnKodSecClick()
{
    if (!QLines->isActive()) return;
    // An empty list first gets a line, which starts with type 1, so the labour picker is the one
    // that opens. The line stays even if the picker is then left without a choice.
    if (QLines->isEmpty()) btnEkleClick();
    const int type = QLines->value(QStringLiteral("CTI_TIP")).toInt();
    if (partType(type)) {
        if (!Neighbours().pickStockItem) return;
        const TypeStok s = Neighbours().pickStockItem(1);
        if (s.StokKod.isEmpty()) return;
        if (!QHeader->isEditing()) QHeader->edit();
        QLines->edit();
        QLines->setValue(QStringLiteral("CTI_KOD"), s.StokKod);
        QLines->setValue(QStringLiteral("CTI_AD"), s.StokAd);
        QLines->setValue(QStringLiteral("CTI_MIKTAR"), 1);
    } else {
        if (!Neighbours().pickLabourOperation) return;
        TDonPara p;
        Neighbours().pickLabourOperation(1, p);
        if (p.KodStr.isEmpty()) return;
        if (!QHeader->isEditing()) QHeader->edit();
        QLines->edit();
        QLines->setValue(QStringLiteral("CTI_KOD"), p.KodStr);
        QLines->setValue(QStringLiteral("CTI_AD"), p.SonStr);
        QLines->setValue(QStringLiteral("CTI_SURE"), p.Sure);
        QLines->setValue(QStringLiteral("CTI_MIKTAR"), 1);
    }
}

void TFormClaimSablon::btnSaklaClick()
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // A line still being typed has to be posted into the cache first, or applyUpdates() would miss
    // its last values.
    if (QLines->isEditing()) QLines->post();
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        // Both writes share the transaction. QHeader has no cache, so its post() sends the SQL at
        // once and has to stay before commit().
        QLines->applyUpdates();
        if (QHeader->isEditing()) QHeader->post();
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // The cache counts as saved only after the database has committed. A DbError returns before
    // this line, so the changed lines stay pending and the user can correct them and save again.
    QLines->commitUpdates();
    reopen();
}

void TFormClaimSablon::btnIptalClick()
{
    // Works from the inside out: the line being typed, then the cached line changes, then the
    // header row. reopen() then shows the stored state.
    if (QLines->isEditing()) QLines->cancel();
    QLines->cancelUpdates();
    if (QHeader->isEditing()) QHeader->cancel();
    reopen();
}

void TFormClaimSablon::btnKapatClick() { close(); }

void ShowClaimTemplateEditor(int templateId)
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    TFormClaimSablon *f = nullptr;
    try {
        // The constructor already queries the database. If it throws, f stays null and there is no
        // window to delete.
        f = new TFormClaimSablon(templateId);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // No caller gets the pointer, so the window has to delete itself when closed.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
    f->activateWindow();
}
