/*
 * Lists the product groups, lets the user pick, add, change or delete one, and edits a single
 * group in a card of its own. The list reads all groups in code order, and both the type-ahead
 * search and the return to a row after a change depend on that order. The card writes the row
 * itself and hands back the saved code; the list then reads the table again and stands on that
 * code. An empty code means that nothing was saved or picked.
 */
#include "parts/product_groups.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/record_use.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"
#include "parts/type_ahead.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
}   // namespace

TFormGrupBr::TFormGrupBr(QWidget *parent) : EditorDialog(parent)
{
    // A group that a part carries stays.
    DeclareRecordReferences(QStringLiteral("GRUP"), QStringLiteral("GRUP_KODU"), {{QStringLiteral("STOK"), QStringLiteral("GRUP_NO")}});
    setObjectName(QStringLiteral("FormGrupBr"));
    setWindowTitle(QStringLiteral("GRUP KAYITLARI"));
    resize(560, 520);
    QGrup = new Dataset(this);
    QGrup->setObjectName(QStringLiteral("QGrup"));
    QGrup->setSql(QStringLiteral("SELECT GRUP_KODU, GRUP_ADI FROM GRUP ORDER BY GRUP_KODU"));
    QGrup->setReadOnly(true);
    QGrup->addField(QStringLiteral("GRUP_KODU"), QMetaType::QString).setDisplayLabel(QStringLiteral("Grup Kodu")).setDisplayWidth(11);
    QGrup->addField(QStringLiteral("GRUP_ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Grup Adı")).setDisplayWidth(36);
    DSGrup = new DatasetModel(QGrup, this);

    auto *nav = new QHBoxLayout;
    AddMoveButtons(this, nav, QGrup, [this] { QGrup->refresh(); });
    nav->addStretch(1);
    lblAranan = new QLabel(this);
    lblAranan->setObjectName(QStringLiteral("lblAranan"));
    lblAranan->setVisible(false);
    nav->addWidget(lblAranan);

    dbgGrup = new GridView(this, QStringLiteral("dbgGrup"));
    dbgGrup->setModel(DSGrup);
    LinkGridCursor(dbgGrup, QGrup);
    // A double click chooses the group while "Seç" is showing, that is in mode 1, and opens the
    // card otherwise.
    connect(dbgGrup, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] { btnSec->isVisible() ? btnSecClick() : btnDegistirClick(); });
    });
    // The search object gets no QObject parent, so the form owns it and frees it in the
    // destructor.
    search = new TypeAheadSearch(QGrup, QStringLiteral("GRUP_KODU"));
    search->textChanged = [this](const QString &t) {
        lblAranan->setText(QStringLiteral("Aranan: ") + t);
        lblAranan->setVisible(!t.isEmpty());
    };
    // The filter sits on the inner tree view because that widget has the keyboard focus, not the
    // GridView around it.
    dbgGrup->treeView()->installEventFilter(this);
    // Moving to another column clears the typed text as well.
    connect(dbgGrup->treeView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // A move to another row in the same column keeps the typed text; only a column
                // change made outside the search drops it.
                if (!m_typing && now.column() != before.column()) clearSearch();
            });

    contentLayout()->addLayout(nav);
    contentLayout()->addWidget(dbgGrup, 1);
    // The action runs only while the button has the focus; an activation that leaves the focus
    // elsewhere does nothing.
    btnSec = addLeftButton("btnSec", QStringLiteral("&Seç"), [this] {
        if (btnSec->hasFocus()) btnSecClick();
    });
    btnSec->setVisible(false);
    btnYeni = addLeftButton("btnYeni", QStringLiteral("Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = addLeftButton("btnDegistir", QStringLiteral("&Değiştir"), [this] {
        if (btnDegistir->hasFocus()) btnDegistirClick();
    });
    btnSil = addLeftButton("btnSil", QStringLiteral("Kayıt Sil"), [this] { btnSilClick(); });
    btnKapat = addCloseButton();
    btnYeni->installEventFilter(this);
}

TFormGrupBr::~TFormGrupBr()
{
    delete search;
}

// Mode 1 shows "Seç" for picking a group; any other value hides it and leaves a list for upkeep.
void TFormGrupBr::setMode(int mode)
{
    setProperty("tag", mode);
    m_mode = mode;
    btnSec->setVisible(mode == 1);
}

void TFormGrupBr::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    // The group table is parts master data: changes need the stock right "Y".
    const bool write = Rights::CanWrite(CurrentUser.stok);
    for (QPushButton *b : {btnYeni, btnDegistir, btnSil}) b->setEnabled(write);
    // The query is opened only when it is not active, so showing the form again keeps the rows and
    // the current position.
    if (!QGrup->isActive()) RunGuarded([this] { QGrup->open(); QGrup->first(); });
    dbgGrup->setFocus();
}

// Insert on the "Yeni Kayıt" button starts a new group. In the grid the type-ahead search sees
// each key first, and only keys it does not use go on to the normal handling. Gaining or losing
// the focus drops the typed text, so a search does not go on from old letters.
bool TFormGrupBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == btnYeni && k->key() == Qt::Key_Insert) {
            RunGuarded([this] { btnYeniClick(); });
            return true;
        }
        if (watched == dbgGrup->treeView()) {
            // The search's own move to the found row is not the user's column change.
            m_typing = true;
            const bool used = search->key(k);
            m_typing = false;
            if (used) return true;
        }
    } else if (watched == dbgGrup->treeView() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        clearSearch();
    }
    return EditorDialog::eventFilter(watched, event);
}

void TFormGrupBr::mousePressEvent(QMouseEvent *e)
{
    clearSearch();
    EditorDialog::mousePressEvent(e);
}

void TFormGrupBr::clearSearch()
{
    search->clear();
    lblAranan->setVisible(false);
}

// Without a current row the dialog stays open. `secim` is filled before accept(), because
// PickProductGroup reads it as soon as the dialog returns.
void TFormGrupBr::btnSecClick()
{
    if (!QGrup->hasCurrentRow()) return;
    secim = QGrup->value(QStringLiteral("GRUP_KODU")).toString();
    accept();
}

// Reads the table again, collects the codes in grid order and lets the search find the row. With
// A, B and C in the list and B just deleted, looking for B lands on C. A negative result leaves
// the cursor where the reopening put it.
void TFormGrupBr::locateNearest(const QString &code)
{
    QGrup->close();
    QGrup->open();
    QStringList codes;
    const int idx = QGrup->field(QStringLiteral("GRUP_KODU")).index();
    for (int r = 0; r < QGrup->recordCount(); ++r) codes << QGrup->rowValue(r, idx).toString();
    const int row = TypeAheadSearch::nearestRow(codes, code);
    if (row >= 0) QGrup->setRecNo(row);
}

// An empty code means the card was left without saving; the list is then neither read again nor
// moved.
void TFormGrupBr::takeReturned(const QString &code)
{
    if (code.isEmpty()) return;
    dbgGrup->setFocus();
    locateNearest(code);
}

void TFormGrupBr::btnDegistirClick()
{
    // The enabled state is tested here as well, because a double click reaches this method without
    // going through the button. btnYeniClick does the same for the Insert key.
    if (!btnDegistir->isEnabled() || !QGrup->hasCurrentRow()) return;
    takeReturned(EditProductGroup(QGrup->value(QStringLiteral("GRUP_KODU")).toString(), false));
}

void TFormGrupBr::btnYeniClick()
{
    if (!btnYeni->isEnabled()) return;
    takeReturned(EditProductGroup(QString(), true));
}

void TFormGrupBr::btnSilClick()
{
    if (!QGrup->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // The code is read before the delete, as it is needed for the usage check, the statement and
    // then for finding the neighbouring row.
    const QString code = QGrup->value(QStringLiteral("GRUP_KODU")).toString();
    // The check looks for the code in the references declared in the constructor, here
    // STOK.GRUP_NO. A group in use gives a warning and stays.
    if (IsRecordInUse(MainConnection(), QStringLiteral("GRUP"), QStringLiteral("GRUP_KODU"), code)) {
        ShowWarning(RecordInUseText());
        return;
    }
    ExecSql(QStringLiteral("DELETE FROM GRUP WHERE GRUP_KODU = :KOD"), {{"KOD", code}});
    locateNearest(code);
}

// The code is returned only when the dialog was accepted; closing it in another way gives an empty
// string.
QString PickProductGroup(int mode)
{
    TFormGrupBr f;
    f.setMode(mode);
    return Ui().execDialog(&f) == QDialog::Accepted ? f.secim : QString();
}

TGrupForm::TGrupForm(const QString &code, bool newRecord, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("GrupForm"));
    setWindowTitle(QStringLiteral("ÜRÜN GRUBU ADI KAYIT KARTI"));
    QGrupKayit = new Dataset(this);
    QGrupKayit->setObjectName(QStringLiteral("QGrupKayit"));
    QGrupKayit->setSql(QStringLiteral("SELECT GRUP_KODU, GRUP_ADI FROM GRUP WHERE GRUP_KODU = :KOD"));
    QGrupKayit->addField(QStringLiteral("GRUP_KODU"), QMetaType::QString);
    QGrupKayit->addField(QStringLiteral("GRUP_ADI"), QMetaType::QString);
    QGrupKayit->setInsertSql(QStringLiteral("INSERT INTO GRUP (GRUP_KODU, GRUP_ADI) VALUES (:GRUP_KODU, :GRUP_ADI)"));
    // The row is found by the code it was read with, so the code itself can be changed: from A1 to
    // A2, the update looks for A1 and writes A2.
    QGrupKayit->setModifySql(QStringLiteral("UPDATE GRUP SET GRUP_KODU = :GRUP_KODU, GRUP_ADI = :GRUP_ADI WHERE GRUP_KODU = :OLD_GRUP_KODU"));
    QGrupKayit->setParam(QStringLiteral("KOD"), code);

    edGrupKodu = new DBEdit(this);
    edGrupKodu->setObjectName(QStringLiteral("edGrupKodu"));
    edGrupKodu->setMaxLength(11);
    edGrupKodu->setDataBinding(QGrupKayit, QStringLiteral("GRUP_KODU"));
    edGrupAdi = new DBEdit(this);
    edGrupAdi->setObjectName(QStringLiteral("edGrupAdi"));
    edGrupAdi->setMaxLength(36);
    edGrupAdi->setDataBinding(QGrupKayit, QStringLiteral("GRUP_ADI"));
    contentLayout()->addLayout(
        LabelledRows({{QStringLiteral("Grup Kodu"), edGrupKodu}, {QStringLiteral("Grup Adı"), edGrupAdi}}));
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addCloseButton(QStringLiteral("&Vazgeç"), "btnVazgec");
    setCloseRule([this] {
        DropUnsavedChanges({QGrupKayit});
        return true;
    });

    QGrupKayit->open();
    // A code that is no longer in the table opens an empty new row instead of an edit, since there
    // is no row to change.
    if (newRecord || QGrupKayit->isEmpty()) QGrupKayit->append();
    else QGrupKayit->edit();
}

void TGrupForm::btnSaklaClick()
{
    // Text still in the boxes is moved into the dataset first, as a save can start before a box
    // has lost the focus. The test covers a link without a flush function.
    edGrupKodu->link().flush ? edGrupKodu->link().flush() : void();
    edGrupAdi->link().flush ? edGrupAdi->link().flush() : void();
    Q_EMIT QGrupKayit->aboutToPost();
    // Blanks around the code are cut, so " A1 " is stored as "A1" and a code of blanks only is
    // refused.
    const QString key = QGrupKayit->value(QStringLiteral("GRUP_KODU")).toString().trimmed();
    if (key.isEmpty()) {
        ShowInfo(QStringLiteral("Grup Kodu Bilgisini Vermeden Kayıt Saklanamaz."));
        return;
    }
    if (QGrupKayit->isEditing()) {
        try {
            QGrupKayit->setValue(QStringLiteral("GRUP_KODU"), key);
            QGrupKayit->post();
        } catch (const DbError &) {
            // The row stays in edit with what was typed.
            Ui().ask(MsgKind::Warning, QStringLiteral("Aynı Kodlu Kayıt Var."), BtnCancel);
            return;
        }
        // Set only after the post succeeded; this is how the caller tells a save from a cancel.
        result = key;
    }
    accept();
}

QString EditProductGroup(const QString &code, bool newRecord)
{
    TGrupForm f(code, newRecord);
    Ui().execDialog(&f);
    return f.result;
}
