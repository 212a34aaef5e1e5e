/*
 * Maintains the claim code tables: many kinds of code share the table CLKODTIP, told apart by
 * CC_TIP, and one list and one editor serve them. ClaimCodeTypeInfo supplies the captions, code
 * length and digits rule that make the two forms fit a type. The list registers itself as the open
 * list; EditClaimCode finds it there and gives its dataset to the editor, so both work on the same
 * record and the editor's post or cancel acts on the list's own data. A non-empty code coming back
 * means a record was saved, and the list then reloads the cached lookup of its type.
 */
#include "claims/claim_codes.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace {

// The list opened last. Each list remembers the one before it in m_previous, so nested lists form
// a chain.
TFormFctBr *g_openList = nullptr;

const QString kDuplicate = QStringLiteral("Aynı Kodlu Kayıt Var.");
const QString kEmptyCode = QStringLiteral("Hasar Kodu Bilgisini Vermeden Kayıt Saklanamaz.");
const QString kDigits = QStringLiteral("Rakam giriniz!");

QString lowerTr(const QString &s)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toLower(s);
}

}   // namespace

// Gives the texts and limits for one type. A type that is not in the table gets the general list
// texts and no editor texts from here.
ClaimCodeType ClaimCodeTypeInfo(int codeType)
{
    struct Row {
        int type;
        const char *list, *listCode, *editor, *editorCode, *editorName;
        int len;
    };
    // An empty list caption marks a type without list texts of its own. Such a row still supplies
    // the editor texts and the length, as type 15 does with "Tanım", "Açıklama" and 15.
    static const Row rows[] = {
        {1, "Arıza Nedenleri", "A Kodu", "Arıza Nedeni", "A kodu", "Adı (Eng)", 2},
        {2, "Arıza Etkileri", "B Kodu", "Arıza Etkisi", "B Kodu", "Adı (Eng)", 2},
        {3, "Arıza Koşulu", "C Kodu", "Arıza Koşulu", "C Kodu", "Adı (Eng)", 2},
        {4, "Operasyon Kodları", "Operasyon Kodu", "Operasyon Kodu", "Operasyon", "Adı (Eng)", 15},
        {5, "Hata Kodları", "Hata Kodu", "Hata Kodu", "Hata", "Adı (Eng)", 5},
        {6, "Arıza Kodları", "Arıza Kodu", "Arıza Kodu", "Arıza", "Adı (Eng)", 5},
        {7, "Ödeme Kodları", "Ödeme Kodu", "Ödeme Kodu", "Ödeme", "Adı (Eng)", 2},
        {8, "Garanti Dönüş Kodları", "Gr. Dönüş Kodu", "Garanti Dönüş Kodu", "Garanti Dönüş", "Adı (Eng)", 5},
        {9, "Garanti Tipleri", "Gr. Tip Kodu", "Garanti Tipi", "Garanti Tipi", "Adı (Eng)", 5},
        {10, "", "", "", "", "Adı (Eng)", 5},
        {11, "", "", "", "", "Adı (Eng)", 5},
        {12, "Claim Edilecek Yerler", "Cl.YeriKodu", "Claim Yeri", "Üretici Kodu", "Dist.Claim Kodu", 5},
        {13, "Garanti Araç Tipleri", "Cl.AraçKodu", "Claim Araç Tipi", "Araç Tipi", "Adı (Eng)", 15},
        {14, "Garanti Yetki Kodları", "Yetki Kodu", "Claim Yetki Kodu", "Yetki Tanım", "Açıklama", 15},
        {15, "", "", "", "Tanım", "Açıklama", 15},
        {16, "Garanti Judgement Kodları", "Judgement Kodu", "Judgement Kodu", "Tanım", "Açıklama", 5},
        {17, "Garanti Reason Kodları", "Reason Kodu", "Reason Kodu", "Tanım", "Açıklama", 5},
        {18, "Garanti Depo Statü", "Statü Kodu", "Garanti Depo Statü", "Garanti Depo Statü", "Açıklama", 2},
        {19, "G.Depo İmha Eden", "Kodu", "İmha Eden Tanım", "İmha Eden Tanım", "Firması", 2},
        {20, "Yedek Parça Garanti Durum Kodları", "Kodu", "YP Garanti Durum Kodları", "YP Garanti Durum Kodu",
         "Açıklama", 2},
    };
    ClaimCodeType t;
    t.type = codeType;
    // Without captions of its own a type keeps the list's design texts.
    t.listCaption = QStringLiteral("HASAR KODLARI");
    t.listCodeLabel = QStringLiteral("Kodu");
    t.editorNameLabel = QStringLiteral("Adı (Eng)");
    for (const Row &r : rows) {
        if (r.type != codeType) continue;
        // Caption and code label are replaced together or not at all. For type 10 the list keeps
        // "HASAR KODLARI" and "Kodu".
        if (*r.list) {
            t.listCaption = QString::fromUtf8(r.list);
            t.listCodeLabel = QString::fromUtf8(r.listCode);
        }
        t.editorCaption = QString::fromUtf8(r.editor);
        t.editorCodeLabel = QString::fromUtf8(r.editorCode);
        t.editorNameLabel = QString::fromUtf8(r.editorName);
        t.maxLength = r.len;
    }
    // The list column over CC_ENG is worded apart from the editor label of the same field: type 12
    // shows "Distribütör Kodu" in the list and "Dist.Claim Kodu" in the editor.
    if (codeType == 12) t.englishHeading = QStringLiteral("Distribütör Kodu");
    else if (codeType == 19) t.englishHeading = QStringLiteral("Firması");
    else if (codeType == 20) t.englishHeading = QStringLiteral("Açıklama");
    else t.englishHeading = QStringLiteral("Adı (Eng)");
    // The editor applies this through codeRuleHolds when a new record is entered.
    t.digitsOnly = codeType == 18 || codeType == 19;
    return t;
}

// "0" and "40" pass, "07" and "4a" do not. Empty text fails as well, so a caller that allows an
// empty field has to test for it first.
bool IsPlainInteger(const QString &text)
{
    // Digits only, and no leading zero unless the code is "0" itself: converting the code to
    // a number and back gives the same text.
    static const QRegularExpression re(QStringLiteral("^(0|[1-9][0-9]*)$"));
    return re.match(text).hasMatch();
}

// --- the list ---

TFormFctBr::TFormFctBr(int codeType, int mode, QWidget *parent) : EditorDialog(parent), m_type(codeType), m_mode(mode)
{
    const ClaimCodeType info = ClaimCodeTypeInfo(codeType);
    setObjectName(QStringLiteral("FormFctBr"));
    setWindowTitle(info.listCaption);
    resize(640, 480);

    Table = new Dataset(this);
    Table->setObjectName(QStringLiteral("TableFct"));
    // searchCode takes the first fitting row from the top, so it depends on this order.
    Table->setSql(QStringLiteral("SELECT CC_TIP, CC_KOD, CC_AD, CC_ENG, ORG_TIP FROM CLKODTIP WHERE CC_TIP = :CC_TIP "
                                 "ORDER BY CC_KOD"));
    Table->setParam(QStringLiteral("CC_TIP"), codeType);
    Table->setInsertSql(QStringLiteral("INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, CC_ENG, ORG_TIP) "
                                       "VALUES (:CC_TIP, :CC_KOD, :CC_AD, :CC_ENG, :ORG_TIP)"));
    // The code itself is not updated: type and code identify the row, and the editor makes the
    // code read-only for an existing record.
    Table->setModifySql(QStringLiteral("UPDATE CLKODTIP SET CC_AD = :CC_AD, CC_ENG = :CC_ENG, ORG_TIP = :ORG_TIP "
                                       "WHERE CC_TIP = :OLD_CC_TIP AND CC_KOD = :OLD_CC_KOD"));
    Table->setDeleteSql(QStringLiteral("DELETE FROM CLKODTIP WHERE CC_TIP = :OLD_CC_TIP AND CC_KOD = :OLD_CC_KOD"));
    // The editor has no field for the type, so a new row gets it here. Without it the row would
    // not belong to the list it was added from.
    Table->onNewRecord = [this](Dataset &d) { d.setValue(QStringLiteral("CC_TIP"), m_type); };
    Table->describeFields();
    Table->field(QStringLiteral("CC_TIP")).setVisible(false).setHiddenFromChooser(true);
    Table->field(QStringLiteral("CC_KOD")).setDisplayLabel(info.listCodeLabel).setDisplayWidth(12);
    Table->field(QStringLiteral("CC_AD")).setDisplayLabel(QStringLiteral("Açıklama")).setDisplayWidth(30);
    Table->field(QStringLiteral("CC_ENG")).setDisplayLabel(info.englishHeading).setDisplayWidth(30);
    // ORG_TIP has two uses: an organisation for types 7 and 12, a status for type 16. For the
    // other types it is hidden, also from the column chooser. The editor shows its combo for the
    // same three types, so a change here needs one there.
    Field &org = Table->field(QStringLiteral("ORG_TIP"));
    if (codeType == 7 || codeType == 12) {
        org.setDisplayLabel(QStringLiteral("Org")).setValueList(QStringLiteral("cxRepOrg"));
    } else if (codeType == 16) {
        org.setDisplayLabel(QStringLiteral("Statü")).setValueList(QStringLiteral("cxClUreticiStatu"));
    } else {
        org.setVisible(false).setHiddenFromChooser(true);
    }
    DS = new DatasetModel(Table, this);

    auto *top = new QGridLayout;
    lblKod = new QLabel(info.listCodeLabel, this);
    lblKod->setObjectName(QStringLiteral("lblKod"));
    edtKod = new QLineEdit(this);
    edtKod->setObjectName(QStringLiteral("edtKod"));
    edtAd = new QLineEdit(this);
    edtAd->setObjectName(QStringLiteral("edtAd"));
    lblKod->setBuddy(edtKod);
    auto *lblAd = new QLabel(QStringLiteral("Açıklama"), this);
    lblAd->setBuddy(edtAd);
    top->addWidget(lblKod, 0, 0);
    top->addWidget(lblAd, 0, 1);
    top->addWidget(edtKod, 1, 0);
    top->addWidget(edtAd, 1, 1);
    btnSelect = new QPushButton(QStringLiteral("&Seç"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setVisible(mode == 1);
    top->addWidget(btnSelect, 1, 2);
    top->setColumnStretch(1, 1);

    dbgrid = new GridView(this, QStringLiteral("dbgrid"));
    dbgrid->setModel(DS);
    // Rows are changed through the editor dialog only, where the code checks are made.
    dbgrid->setEditable(false);
    // Grid and dataset follow each other. This handler moves the dataset to the grid's row and the
    // next one moves the grid to the dataset's row; each acts only on a difference, which stops
    // them from calling each other without end.
    connect(dbgrid, &GridView::currentRowChanged, this, [this](int row) {
        RunGuarded([this, row] {
            if (row >= 0 && Table->isActive() && Table->recNo() != row) Table->setRecNo(row);
        });
    });
    connect(Table, &Dataset::currentRowChanged, this, [this](int row) {
        if (row >= 0 && dbgrid->currentSourceRow() != row) dbgrid->setCurrentSourceRow(row);
    });
    // After a reset the grid is put back on the dataset's current row; recNo() is below 0 when
    // there is none.
    connect(Table, &Dataset::resetDone, this, [this] {
        if (Table->recNo() >= 0) dbgrid->setCurrentSourceRow(Table->recNo());
    });
    OnRowChosen(dbgrid, this, [this] { openCurrent(); });

    btnNew = addLeftButton("btnNew", QStringLiteral("Yeni Kayıt"), [this] { btnNewClick(); });
    btnEdit = addLeftButton("btnEdit", QStringLiteral("&Değiştir"), [this] { btnEditClick(); });
    btnDelete = addLeftButton("btnDelete", QStringLiteral("Kayıt Sil"), [this] { btnDeleteClick(); });
    btnClose = addCloseButton(QStringLiteral("Kapat"), "btnClose");
    btnSelect->setAutoDefault(false);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(dbgrid, 1);

    connect(btnSelect, &QPushButton::clicked, this, Guarded([this] { btnSelectClick(); }));
    // textEdited fires for typing only, so text set by code does not start a search.
    connect(edtKod, &QLineEdit::textEdited, this, [this](const QString &t) { RunGuarded([this, t] { searchCode(t); }); });
    connect(edtAd, &QLineEdit::textEdited, this, [this](const QString &t) { RunGuarded([this, t] { searchName(t); }); });
    edtKod->installEventFilter(this);
    edtAd->installEventFilter(this);
    btnNew->installEventFilter(this);

    m_previous = g_openList;
    g_openList = this;
    Table->open();
    Table->first();
}

TFormFctBr::~TFormFctBr()
{
    // Closing the newest list makes the one before it the open list again, so EditClaimCode finds
    // the right dataset.
    if (g_openList == this) g_openList = m_previous;
}

TFormFctBr *TFormFctBr::openList() { return g_openList; }

bool TFormFctBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Insert works as a shortcut only while the New button has the focus.
        if (watched == btnNew && k->key() == Qt::Key_Insert) {
            RunGuarded([this] { btnNewClick(); });
            return true;
        }
        if (watched == edtKod || watched == edtAd) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // The keys are taken here so that Enter does not reach the dialog's default button,
            // and Up and Down move through the rows while the cursor stays in the search box.
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                RunGuarded([this, edit] { searchEnter(edit->text()); });
                return true;
            case Qt::Key_Up:
                RunGuarded([this] { Table->prior(); });
                return true;
            case Qt::Key_Down:
                RunGuarded([this] { Table->next(); });
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFctBr::searchCode(const QString &text)
{
    // The nearest code: the first one (in code order) that does not sort before the text.
    if (!Table->hasCurrentRow()) return;
    const int col = Table->field(QStringLiteral("CC_KOD")).index();
    // The last row is the answer when every code sorts before the text. With A1, B2 and C3, typing
    // "B" goes to B2 and "D" goes to C3; emptying the box goes to A1.
    int best = Table->recordCount() - 1;
    for (int r = 0; r < Table->recordCount(); ++r) {
        if (Table->rowValue(r, col).toString().compare(text) >= 0) {
            best = r;
            break;
        }
    }
    Table->setRecNo(best);
}

void TFormFctBr::searchName(const QString &text)
{
    // Every name starts with an empty text, so without this test clearing the box would jump to
    // the first row.
    if (!Table->hasCurrentRow() || text.isEmpty()) return;
    const int col = Table->field(QStringLiteral("CC_AD")).index();
    const QString wanted = lowerTr(text);
    for (int r = 0; r < Table->recordCount(); ++r) {
        // Matches the start of the name without regard to case and takes the first hit in code
        // order. Without a hit the current row stays.
        if (lowerTr(Table->rowValue(r, col).toString()).startsWith(wanted)) {
            Table->setRecNo(r);
            return;
        }
    }
}

// Opens the record only when the text is exactly the current code; otherwise the focus moves to
// the grid, where the user can pick a row. Both search boxes come here, and text from the name box
// is compared with the code too.
void TFormFctBr::searchEnter(const QString &text)
{
    if (Table->hasCurrentRow() && Table->value(QStringLiteral("CC_KOD")).toString() == text)
        openCurrent();
    else
        dbgrid->setFocus();
}

void TFormFctBr::openCurrent()
{
    // Choosing a row returns it when the list was opened for selection, and edits it otherwise.
    // isVisibleTo asks whether the button would show within this dialog, so the answer does not
    // depend on the dialog being on screen.
    if (m_mode == 1 && btnSelect->isVisibleTo(this))
        btnSelectClick();
    else
        btnEditClick();
}

void TFormFctBr::afterChange()
{
    dbgrid->setFocus();
    // Passing the type limits the request to the codes of this list; other screens take them from
    // the cached lookup.
    RefreshLookup(QStringLiteral("CLKODTIP"), m_type);
}

void TFormFctBr::btnNewClick()
{
    QString code;
    EditClaimCode(m_type, true, code);
    // An empty code means the editor was cancelled or could not open, so nothing has changed and
    // the lookup is left alone.
    if (!code.isEmpty()) afterChange();
}

void TFormFctBr::btnEditClick()
{
    if (!Table->hasCurrentRow()) return;
    QString code;
    EditClaimCode(m_type, false, code);
    if (!code.isEmpty()) afterChange();
}

void TFormFctBr::btnDeleteClick()
{
    // Claims that use the code keep it in their columns.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    if (Table->hasCurrentRow()) Table->deleteRecord();
    // Reads the table again after the confirmation, even if there was no row to delete.
    Table->refresh();
    RefreshLookup(QStringLiteral("CLKODTIP"), m_type);
}

void TFormFctBr::btnSelectClick()
{
    if (!Table->hasCurrentRow()) return;
    // All three values are copied before accept() ends the dialog, because ShowClaimCodeTable
    // reads them from here afterwards.
    result.KodStr = Table->value(QStringLiteral("CC_KOD")).toString();
    result.IlkStr = Table->value(QStringLiteral("CC_AD")).toString();
    result.SonStr = Table->value(QStringLiteral("CC_ENG")).toString();
    accept();
}

// Runs the list as a dialog and reports through result. On a cancel or a database error the
// caller's KodStr stays as it was and the two texts are emptied: "A1" with its names comes back as
// "A1" and two empty strings.
void ShowClaimCodeTable(int codeType, int mode, TDonPara &result)
{
    TFormFctBr *f = nullptr;
    try {
        f = new TFormFctBr(codeType, mode);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        result.IlkStr.clear();
        result.SonStr.clear();
        return;
    }
    // The list starts with the caller's values, so any member of result that is not overwritten
    // keeps its content inside the form.
    f->result = result;
    if (Ui().execDialog(f) == QDialog::Accepted) {
        result.KodStr = f->result.KodStr;
        result.IlkStr = f->result.IlkStr;
        result.SonStr = f->result.SonStr;
    } else {
        result.IlkStr.clear();
        result.SonStr.clear();
    }
    // The form has no parent to free it, and its result has been copied out by now.
    delete f;
}

// --- the editor ---

TFormFCTSakla::TFormFCTSakla(int codeType, bool isNew, Dataset *table, QWidget *parent)
    : EditorDialog(parent), m_info(ClaimCodeTypeInfo(codeType)), m_new(isNew), m_table(table)
{
    setObjectName(QStringLiteral("FormFCTSakla"));
    setWindowTitle(m_info.editorCaption);

    auto *grid = new QGridLayout;
    // Adds a label and its editor as the next grid row. The label is returned so that the
    // organisation label can be hidden together with its combo.
    auto row = [this, grid](const QString &caption, QWidget *editor, const char *labelName) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(labelName));
        l->setBuddy(editor);
        const int r = grid->rowCount();
        grid->addWidget(l, r, 0);
        grid->addWidget(editor, r, 1);
        return l;
    };
    edtKod = new DBEdit(this);
    edtKod->setObjectName(QStringLiteral("edtKod"));
    // The limit depends on the type: 2 characters for type 1, 15 for type 4.
    edtKod->setMaxLength(m_info.maxLength);
    edtAd = new DBEdit(this);
    edtAd->setObjectName(QStringLiteral("edtAd"));
    edtAd->setMaxLength(50);
    edtEng = new DBEdit(this);
    edtEng->setObjectName(QStringLiteral("edtEng"));
    edtEng->setMaxLength(50);
    cmbOrg = new DBComboBox(this);
    cmbOrg->setObjectName(QStringLiteral("cmbOrg"));
    lblKod = row(m_info.editorCodeLabel, edtKod, "lblKod");
    lblAd = row(QStringLiteral("Adı (Tr)"), edtAd, "lblAd");
    lblEng = row(m_info.editorNameLabel, edtEng, "lblEng");
    const bool withOrg = codeType == 7 || codeType == 12 || codeType == 16;
    lblOrg = row(codeType == 16 ? QStringLiteral("Statü") : QStringLiteral("Organizasyon"), cmbOrg, "lblOrg");
    // The list must match the meaning ORG_TIP has for the type, as in the list's own column, or
    // the same stored value would show different texts.
    cmbOrg->setValueList(codeType == 16 ? QStringLiteral("cxClUreticiStatu") : QStringLiteral("cxRepOrg"));
    lblOrg->setVisible(withOrg);
    cmbOrg->setVisible(withOrg);

    contentLayout()->addLayout(grid);
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { reject(); });

    // The editors are bound before the record is opened below, so they follow the table into the
    // new or existing row.
    edtKod->setDataBinding(m_table, QStringLiteral("CC_KOD"));
    edtAd->setDataBinding(m_table, QStringLiteral("CC_AD"));
    edtEng->setDataBinding(m_table, QStringLiteral("CC_ENG"));
    cmbOrg->setDataBinding(m_table, QStringLiteral("ORG_TIP"));
    if (m_new) {
        // append() makes the new row in the list's own dataset, where onNewRecord fills in CC_TIP.
        m_table->append();
    } else {
        // The UPDATE does not write CC_KOD, so a code typed over here could not be saved. Giving a
        // record another code takes a delete and a new entry.
        edtKod->link().setReadOnly(true);
        m_table->edit();
    }
    edtKod->installEventFilter(this);
}

// Applies to new records of the digits-only types; existing codes cannot be edited and are not
// judged. An empty code passes, so the field can be left blank for a while; btnSaklaClick refuses
// it on saving.
bool TFormFCTSakla::codeRuleHolds()
{
    if (!m_new || !m_info.digitsOnly) return true;
    const QString code = edtKod->text();
    return code.isEmpty() || IsPlainInteger(code);
}

bool TFormFCTSakla::eventFilter(QObject *watched, QEvent *event)
{
    // Checks the code on leaving the field and brings the focus back, so "07" is reported at once
    // and not only on saving.
    if (watched == edtKod && event->type() == QEvent::FocusOut && !codeRuleHolds()) {
        ShowWarning(kDigits);
        edtKod->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFCTSakla::btnSaklaClick()
{
    Q_EMIT m_table->aboutToPost();   // the editors write what is typed
    // Read after the signal above, since before it the table may not yet hold the text still in
    // the editor.
    const QString code = m_table->value(QStringLiteral("CC_KOD")).toString();
    // A code of blanks alone counts as empty. The dialog stays open, as after the other failed
    // checks.
    if (code.trimmed().isEmpty()) {
        ShowInfo(kEmptyCode);
        edtKod->setFocus();
        return;
    }
    // A code that never left its field is checked here too, so no bad code is stored.
    if (!codeRuleHolds()) {
        ShowWarning(kDigits);
        edtKod->setFocus();
        return;
    }
    try {
        m_table->post();
    } catch (const DbError &e) {
        // Only a second code of the same type is a duplicate; other errors say what failed.
        if (e.sqlState() == QLatin1String("23505"))
            Ui().ask(MsgKind::Warning, kDuplicate, BtnCancel);
        else
            ShowFailure(e.message());
        // The dialog stays open after a failed post, so the user can correct the entry and save
        // again or cancel.
        return;
    }
    // Set only after a successful post. The empty check above guarantees that it is not empty,
    // which the callers rely on as the sign of a saved record.
    savedCode = code;
    accept();
}

void TFormFCTSakla::reject()
{
    // The dataset belongs to the list, so an unfinished append or edit has to be undone before the
    // dialog closes. Escape and the window's close button come through here as well.
    if (m_table->isEditing()) m_table->cancel();
    savedCode.clear();
    EditorDialog::reject();
}

// Works only on top of an open list of the same type, because the editor needs that list's
// dataset. With no such list it returns at once with an empty result, which looks the same as a
// cancel.
void EditClaimCode(int codeType, bool isNew, QString &result)
{
    result.clear();
    TFormFctBr *list = TFormFctBr::openList();
    if (!list || list->codeType() != codeType) return;
    // The editor lives on the stack and is destroyed on return, before its parent list, so the
    // parent does not delete it a second time.
    TFormFCTSakla editor(codeType, isNew, list->table(), list);
    if (Ui().execDialog(&editor) == QDialog::Accepted) result = editor.savedCode;
}
