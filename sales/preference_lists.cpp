/*
 * Shows the numbered entries of one kind from TERCIHLR, lets the user add new ones and, in mode 1,
 * returns the chosen one. A saved entry can be neither changed nor deleted here: the dataset's
 * beforeEdit, the grid's key filter and the two buttons all answer with a warning. Adding goes
 * through the dataset's insert state, which alone opens the text column for typing, and ends in a
 * post that draws the number. ShowPreferenceList runs the dialog and hands back its result.
 */
#include "sales/preference_lists.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shared by the three ways of trying to change an entry: the edit button, typing in the grid and
// the dataset's beforeEdit.
const QString kNoChange = QStringLiteral("Kaydedilmiş Kart Değiştirilemez, Bayi Sisteminde Kullanılmış Olabilir !");
const QString kNoDelete = QStringLiteral("Kayıtlı Kart Silinemez!, Bu Kart Bayi Sisteminde Kullanılmış Olabilir!");

} // namespace

QString TFormSecenekBr::kindCaption(int listKind)
{
    switch (listKind) {
    case 1: return QStringLiteral("SATIN ALMA TERCİHLERİ");
    case 2: return QStringLiteral("TELEVİZYON TERCİHLERİ");
    case 3: return QStringLiteral("GAZETE TERCİHLERİ");
    case 4: return QStringLiteral("DERGİ TERCİHLERİ");
    case 5: return QStringLiteral("MESLEKLER");
    case 6: return QStringLiteral("SEKTÖRLER");
    case 11: return QStringLiteral("MÜŞTERİ GRUPLARI");
    // Any other kind, 7 for example, still opens with this general title.
    default: return QStringLiteral("SEÇENEK KAYITLARI");
    }
}

TFormSecenekBr::TFormSecenekBr(int listKind, int mode, QWidget *parent) : EditorDialog(parent), m_kind(listKind)
{
    setObjectName(QStringLiteral("FormSecenekBr"));
    setWindowTitle(kindCaption(listKind));
    resize(520, 560);
    ClearSorgu(result);
    // Stays -1 unless an entry is selected, which is how a caller sees that nothing was picked.
    result.SorguInt = -1;

    // The entry number is drawn in the insert itself, under the kind's lock, so two users
    // adding to one kind at once never get the same number.
    QTercih = new Dataset(&MainConnection(), this);
    QTercih->setObjectName(QStringLiteral("QTercih"));
    QTercih->setSql(QStringLiteral("SELECT T_TUR, T_NO, T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = :T_TUR ORDER BY T_NO"));
    QTercih->setInsertSql(QStringLiteral("INSERT INTO TERCIHLR (T_TUR, T_NO, T_ACIKLAMA)"
                                         " VALUES (:T_TUR, SP_NEW_TABLE_KEY('TERCIHLR', :T_TUR), :T_ACIKLAMA) RETURNING T_NO"));
    QTercih->setParam(QStringLiteral("T_TUR"), listKind);
    QTercih->open();
    DefineFields(QTercih, {{.name = "T_TUR", .hidden = true},
                           {.name = "T_NO", .caption = "Kayıt No", .width = 8, .readOnly = true},
                           {.name = "T_ACIKLAMA", .caption = "Açıklama", .width = 30, .maxLength = 30, .required = true}});
    // T_TUR is hidden in the grid, so the new row gets its kind here; the insert needs it both as
    // a column value and to draw the number.
    QTercih->onNewRecord = [listKind](Dataset &d) { d.setValue(QStringLiteral("T_TUR"), listKind); };
    // A saved entry stays as it is.
    QTercih->beforeEdit = [](Dataset &) {
        ShowWarning(kNoChange);
        // The throw is what stops the edit; a warning alone would let the row go into edit state.
        throw SilentAbort();
    };
    // Reads the list again after a save, which puts the new entry in its place by T_NO.
    QTercih->afterPost = [](Dataset &d) { d.refresh(); };

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ara"), this));
    edAra = new QLineEdit(this);
    edAra->setObjectName(QStringLiteral("edAra"));
    top->addWidget(edAra, 1);
    lay->addLayout(top);
    grid = DatasetGrid(this, "dbgSecenek", QTercih, true);
    ApplyFieldCaptions(grid, QTercih);
    lay->addWidget(grid, 1);
    // Only the new row being added takes a text: on a saved entry the cell is read-only, so
    // nothing typed there is taken and then dropped.
    grid->setColumnReadOnly(QStringLiteral("T_ACIKLAMA"), true);
    connect(QTercih, &Dataset::stateChanged, this, [this](Dataset::State s) {
        grid->setColumnReadOnly(QStringLiteral("T_ACIKLAMA"), s != Dataset::Insert);
    });
    // Typing on a saved entry is an attempt to change it: it is refused with the same word.
    grid->treeView()->installEventFilter(this);

    btnNew = addButton("btnNew", QStringLiteral("Yeni Kayıt"), [this] { btnNewClick(); });
    btnEdit = addButton("btnEdit", QStringLiteral("Değiştir"), [this] { btnEditClick(); });
    btnDelete = addButton("btnDelete", QStringLiteral("Kayıt Sil"), [this] { btnDeleteClick(); });
    btnSave = addButton("btnSave", QStringLiteral("&Kaydet"), [this] { btnSaveClick(); });
    btnSelect = addButton("btnSelect", QStringLiteral("Seç"), [this] { btnSelectClick(); });
    btnSelect->setVisible(mode == 1);
    addCloseButton();
    setCloseRule(AskToSaveUnsaved({QTercih}));

    connect(edAra, &QLineEdit::textEdited, this, [this](const QString &t) { RunGuarded([this, t] { searchTyped(t); }); });
    connect(grid, &GridView::enterPressed, this, Guarded([this] {
                // While a row is being edited, Enter belongs to the entry and must not pick.
                if (!QTercih->isEditing()) btnSelectClick();
            }));
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { btnSelectClick(); }); });
}

bool TFormSecenekBr::eventFilter(QObject *o, QEvent *e)
{
    if (grid && o == grid->treeView() && e->type() == QEvent::KeyPress && QTercih->state() != Dataset::Insert
        && QTercih->hasCurrentRow()) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Printable text without Ctrl, Alt or Meta counts as typing. Ctrl+C and the arrow keys
        // pass through, a capital with Shift is refused, and F2 is named separately because it
        // carries no printable text.
        const bool typing = !k->text().isEmpty() && k->text().at(0).isPrint()
                            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typing || k->key() == Qt::Key_F2) {
            RunGuarded([] { ShowWarning(kNoChange); });
            return true;
        }
    }
    return EditorDialog::eventFilter(o, e);
}

void TFormSecenekBr::searchTyped(const QString &text)
{
    // Not while a row is being edited, as the search would move the cursor away from it.
    if (text.isEmpty() || QTercih->isEditing()) return;
    QTercih->locate(QStringLiteral("T_ACIKLAMA"), text, Dataset::CaseInsensitive | Dataset::PartialKey);
}

void TFormSecenekBr::btnNewClick()
{
    // A row still being added is saved first, so pressing the button again and again adds entry
    // after entry.
    if (QTercih->isEditing()) QTercih->post();
    QTercih->append();
    // Opens the text cell of the new row at once; if the cell cannot be opened, the grid at least
    // gets the focus.
    if (!grid->editCell(QTercih->recNo(), QStringLiteral("T_ACIKLAMA"))) grid->setFocus();
}

void TFormSecenekBr::btnEditClick()
{
    ShowWarning(kNoChange);
}

void TFormSecenekBr::btnDeleteClick()
{
    ShowWarning(kNoDelete);
}

void TFormSecenekBr::btnSaveClick()
{
    // Must come before the post: text still in the open cell editor has to reach the row first, or
    // it would be missing from the saved entry.
    grid->commitEdits();
    if (QTercih->isEditing()) QTercih->post();
}

void TFormSecenekBr::btnSelectClick()
{
    // Enter and double click arrive here too, so the hidden button is what blocks picking in
    // browse mode. A row being added is refused because its number is drawn at the insert.
    if (btnSelect->isHidden() || !QTercih->hasCurrentRow() || QTercih->isEditing()) return;
    result.sec1 = QTercih->value(QStringLiteral("T_TUR")).toInt();
    result.SorguInt = QTercih->value(QStringLiteral("T_NO")).toInt();
    result.Ad = QTercih->value(QStringLiteral("T_ACIKLAMA")).toString();
    closeForm(QDialog::Accepted);
}

TSorgu ShowPreferenceList(int listKind, int mode)
{
    TFormSecenekBr f(listKind, mode);
    Ui().execDialog(&f);
    return f.result;
}
