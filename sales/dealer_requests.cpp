/*
 * Lists dealers' requests of one type and lets headquarters answer them or enter new ones for a
 * dealer. The list rebuilds its query from the dealer and state choices and opens request forms,
 * which it tracks so that they close before it does. A request form edits a single TALEP row, and
 * both of its answer buttons go through answer(), which stamps the state, author and time, posts
 * and closes. State 3 is final, which the form enforces on loading, on editing and in the UPDATE
 * itself. The entry routines run the list as a dialog or show one request in its own window.
 */
#include "sales/dealer_requests.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Called by both form constructors, since a request form can also be opened without the list. The
// keys 0 to 3 are the values of REQ_STATE that the filter, the answer buttons and the final-state
// checks rely on.
void registerRequestLists()
{
    ValueLists::instance().put(QStringLiteral("cxTalepDurum"), ValueLists::pairs({{0, QStringLiteral("Yeni")},
                                                                                  {1, QStringLiteral("Gönderildi")},
                                                                                  {2, QStringLiteral("Beklemede")},
                                                                                  {3, QStringLiteral("Cevaplandı")}}));
    RegisterHqLists();
}

const QString kRequestDropQuestion = QStringLiteral("Değişiklik/Yeni Kayıt iptal edilsin mi?");

} // namespace

// Gives the list its window title. A type outside 1 to 4 gets the general caption, so an unknown
// type still opens with a readable title.
QString RequestListCaption(int requestType)
{
    switch (requestType) {
    case 1: return QStringLiteral("TEKNİK BİLGİ TALEPLERİ");
    case 2: return QStringLiteral("EĞİTİM TALEPLERİ");
    case 3: return QStringLiteral("ŞİKAYET BİLDİRİMİ");
    case 4: return QStringLiteral("İŞÇİLİK TALEBİ");
    default: return QStringLiteral("BAYİ TALEP KAYITLARI");
    }
}

// The singular counterpart for the request form, with its own fallback for other types. A new type
// needs a case in both functions.
QString RequestFormCaption(int requestType)
{
    switch (requestType) {
    case 1: return QStringLiteral("TEKNİK BİLGİ TALEBİ");
    case 2: return QStringLiteral("EĞİTİM TALEBİ");
    case 3: return QStringLiteral("ŞİKAYET BİLDİRİMİ");
    case 4: return QStringLiteral("İŞÇİLİK TALEBİ");
    default: return QStringLiteral("Talep Formu");
    }
}

// --- the list ------------------------------------------------------------------------------

TFormTalepBr::TFormTalepBr(int requestType, int mode, QWidget *parent) : EditorDialog(parent), m_type(requestType), m_mode(mode)
{
    // The order matters here: the combo boxes, dataset and grid must exist before the first
    // applyFilters(), and the connections come last so that filling the boxes does not query.
    registerRequestLists();
    setObjectName(QStringLiteral("FormTalepBr"));
    setWindowTitle(RequestListCaption(requestType));
    resize(1180, 560);
    auto *caption = new QLabel(QStringLiteral("BAYİ TALEP KAYITLARI"), this);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    contentLayout()->addWidget(caption);

    auto *top = new QHBoxLayout;
    cbBayi = DealerCombo(this, "cbBayi", true);
    cbDurum = new QComboBox(this);
    cbDurum->setObjectName(QStringLiteral("cbDurum"));
    const QStringList states{QStringLiteral("Tümü"), QStringLiteral("Yeni"), QStringLiteral("Gönderilmiş"),
                             QStringLiteral("Beklemede"), QStringLiteral("Sonuçlanmış")};
    // Each label's position minus one is its state code: "Tümü" gives -1, "Yeni" 0 and
    // "Sonuçlanmış" 3. The labels must therefore stay in the order of the codes.
    for (int i = 0; i < states.size(); ++i) cbDurum->addItem(states[i], i - 1);   // -1: no condition
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    top->addWidget(cbBayi);
    top->addWidget(new QLabel(QStringLiteral("Talep Durumu"), this));
    top->addWidget(cbDurum);
    top->addStretch(1);
    contentLayout()->addLayout(top);

    QTalep = new Dataset(&MainConnection(), this);
    QTalep->setObjectName(QStringLiteral("QTalepList"));
    QTalep->setReadOnly(true);
    grid = DatasetGrid(this, "gridTalep", QTalep, false);
    contentLayout()->addWidget(grid, 1);
    // The first load runs directly in the constructor, so an error leaves it as an exception.
    // Later loads, started by the combo boxes, go through RunGuarded.
    applyFilters();

    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    // The select button belongs to mode 1 alone. Its visibility also serves as the mode test in
    // the row handler and in btnSecClick().
    btnSec->setVisible(mode == 1);
    btnYeni = addButton("btnYeni", QStringLiteral("Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSil = addButton("btnSil", QStringLiteral("Kayıt Sil"), [this] { btnSilClick(); });
    addCloseButton(QStringLiteral("Kapat"));
    connect(cbBayi, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { applyFilters(); }); });
    connect(cbDurum, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { applyFilters(); }); });
    // Choosing a row selects it when the list was opened for selection and otherwise opens the
    // request. The cast to void gives both branches of the conditional the same type.
    OnRowChosen(grid, this, [this] { btnSec->isVisible() ? btnSecClick() : (void)btnDegistirClick(); });
    // The request forms this list opened close with it, each through its own close rule.
    setCloseRule([this] {
        // Request forms delete themselves on closing, which turns their QPointer null, so finished
        // entries are skipped. The first form that refuses to close keeps the list open too; forms
        // closed before it stay closed.
        for (const QPointer<TFormTalep> &f : forms)
            if (f && f->isVisible() && !f->close()) return false;
        return true;
    });
}

// Rebuilds and reruns the whole query from the current choices. Each condition is added together
// with its parameter, so the statement and the bound values cannot drift apart. With a dealer
// chosen and "Beklemede", the WHERE tests REQ_TYPE, REQ_DEALER and REQ_STATE = 2.
void TFormTalepBr::applyFilters()
{
    QString where = QStringLiteral(" WHERE T.REQ_TYPE = :TYPE");
    QVariantMap params{{QStringLiteral("TYPE"), m_type}};
    const QString dealer = cbBayi->currentData().toString();
    if (!dealer.isEmpty()) {
        where += QStringLiteral(" AND T.REQ_DEALER = :BAYI");
        params.insert(QStringLiteral("BAYI"), dealer);
    }
    // State 0 is a real value ("Yeni"), so the test has to be for 0 and above; only -1 leaves the
    // condition out.
    const int state = cbDurum->currentData().toInt();
    if (state >= 0) {
        where += QStringLiteral(" AND T.REQ_STATE = :DURUM");
        params.insert(QStringLiteral("DURUM"), state);
    }
    QTalep->close();
    // Drops the values of the previous filter, which would otherwise remain for placeholders the
    // new statement may not contain.
    QTalep->clearParams();
    QTalep->setSql(QStringLiteral("SELECT T.REQ_ID, T.REQ_DEALER, S.SER_ADI2, T.REQ_DEALER_REF, T.REQ_INS_DATE, T.REQ_DATE,"
                                  " T.REQ_UPD_DATE, T.REQ_USR, T.REQ_TO_DEP, T.REQ_TO_USR, T.REQ_EXP, T.REQ_STATE, T.REQ_DEF"
                                  " FROM TALEP T LEFT JOIN SERVISLR S ON S.SER_KOD = T.REQ_DEALER")
                   + where + QStringLiteral(" ORDER BY T.REQ_ID DESC"));
    for (auto it = params.begin(); it != params.end(); ++it) QTalep->setParam(it.key(), it.value());
    QTalep->open();
    // Repeated after each opening because the statement has just been replaced. The captions then
    // go to the grid.
    DefineFields(QTalep, {{.name = "REQ_ID", .caption = "Talep No", .width = 8},
                          {.name = "REQ_DEALER", .caption = "Bayi", .width = 11},
                          {.name = "SER_ADI2", .caption = "Bayi Adı", .width = 16},
                          {.name = "REQ_DEALER_REF", .caption = "Ref. No", .width = 7},
                          {.name = "REQ_INS_DATE", .caption = "Kayıt Trh.", .width = 11, .format = "dd.MM.yyyy"},
                          {.name = "REQ_DATE", .caption = "Tarih", .width = 11, .format = "dd.MM.yyyy"},
                          {.name = "REQ_UPD_DATE", .caption = "Günc.Trh", .width = 11, .format = "dd.MM.yyyy"},
                          {.name = "REQ_USR", .caption = "Per.Kod", .width = 7},
                          {.name = "REQ_TO_DEP", .caption = "İlgili Dept.", .width = 14, .valueList = "cxHqDept"},
                          {.name = "REQ_TO_USR", .caption = "İlgili Kişi", .width = 14, .valueList = "cxHqPerson"},
                          {.name = "REQ_EXP", .caption = "Açıklama", .width = 30},
                          {.name = "REQ_STATE", .caption = "Statü", .width = 10, .valueList = "cxTalepDurum"},
                          {.name = "REQ_DEF", .caption = "Talep", .width = 24}});
    ApplyFieldCaptions(grid, QTalep);
}

// Mode 1 starts a new request and 0 opens an existing one. The form gets the list as parent and is
// remembered in `forms` for the close rule.
TFormTalep *TFormTalepBr::openForm(int requestNo, int mode)
{
    auto *f = new TFormTalep(m_type, requestNo, mode, this);
    forms << f;
    BringToFront(f);
    return f;
}

// The number 0 is a filler: in mode 1 the form does not use it.
TFormTalep *TFormTalepBr::btnYeniClick()
{
    return openForm(0, 1);
}

// Returns null when the list has no current row, so a caller must check the pointer.
TFormTalep *TFormTalepBr::btnDegistirClick()
{
    if (!QTalep->hasCurrentRow()) return nullptr;
    return openForm(QTalep->value(QStringLiteral("REQ_ID")).toInt(), 0);
}

// Deleting is refused for every request whatever its state; the button only explains this.
void TFormTalepBr::btnSilClick()
{
    ShowWarning(QStringLiteral("Bayi Talepleri silinemez!"));
}

void TFormTalepBr::btnSecClick()
{
    if (!btnSec->isVisible() || !QTalep->hasCurrentRow()) return;
    // Stored before the dialog closes, because ShowDealerRequests() reads it once the dialog
    // reports Accepted.
    chosen = QTalep->value(QStringLiteral("REQ_ID")).toInt();
    closeForm(QDialog::Accepted);
}

// --- the request form ----------------------------------------------------------------------

TFormTalep::TFormTalep(int requestType, int requestNo, int mode, QWidget *parent)
    : EditorWindow(parent, Qt::Window), m_type(requestType), m_mode(mode)
{
    registerRequestLists();
    setObjectName(QStringLiteral("FormTalep"));
    setWindowTitle(RequestFormCaption(requestType));
    // The window frees itself when closed, so pointers to it must not be kept beyond that; the
    // list holds QPointers for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 640);

    QTalep = new Dataset(&MainConnection(), this);
    QTalep->setObjectName(QStringLiteral("QTalep"));
    QTalep->setSql(QStringLiteral("SELECT T.*, S.SER_ADI, I.ISCI_ADI FROM TALEP T LEFT JOIN SERVISLR S ON S.SER_KOD = T.REQ_DEALER"
                                  " LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = T.REQ_DEALER AND I.ISCI_KOD = T.REQ_USR"
                                  " WHERE T.REQ_ID = :ID"));
    // A new request binds -1, an id not meant to match a row, so the form opens empty but with its
    // fields known.
    QTalep->setParam(QStringLiteral("ID"), mode == 1 ? -1 : requestNo);
    QTalep->setInsertSql(QStringLiteral("INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER, REQ_DEALER_REF, REQ_INS_DATE, REQ_DATE,"
                                        " REQ_UPD_DATE, REQ_USR, REQ_TO_DEP, REQ_TO_USR, REQ_DEF, REQ_EXP, REQ_STATE, REQ_ANS,"
                                        " REQ_ANS_DATE, REQ_ANS_USR) VALUES (:REQ_ID, :REQ_TYPE, :REQ_DEALER, :REQ_DEALER_REF,"
                                        " :REQ_INS_DATE, :REQ_DATE, :REQ_UPD_DATE, :REQ_USR, :REQ_TO_DEP, :REQ_TO_USR, :REQ_DEF,"
                                        " :REQ_EXP, :REQ_STATE, :REQ_ANS, :REQ_ANS_DATE, :REQ_ANS_USR)"));
    // Headquarters writes its side of a dealer's request only: the addressees, the answer, its
    // author and date, and the state.
    QTalep->setModifySql(QStringLiteral("UPDATE TALEP SET REQ_TO_DEP = :REQ_TO_DEP, REQ_TO_USR = :REQ_TO_USR, REQ_STATE = :REQ_STATE,"
                                        " REQ_ANS = :REQ_ANS, REQ_ANS_DATE = :REQ_ANS_DATE, REQ_ANS_USR = :REQ_ANS_USR"
                                        " WHERE REQ_ID = :OLD_REQ_ID AND REQ_STATE <> 3"));
    QTalep->open();
    // The dealer's own fields can be typed in mode 1 alone. Fields such as REQ_STATE and
    // REQ_ANS_DATE are read-only in both modes, and answer() fills them through setValue.
    DefineFields(QTalep, {{.name = "REQ_ID", .format = "0", .readOnly = true},
                          {.name = "REQ_DEALER", .readOnly = true},
                          {.name = "SER_ADI", .readOnly = true},
                          {.name = "ISCI_ADI", .readOnly = true},
                          {.name = "REQ_DEALER_REF", .format = "0", .readOnly = true},
                          {.name = "REQ_DATE", .format = "dd.MM.yyyy", .readOnly = mode != 1},
                          {.name = "REQ_USR", .readOnly = mode != 1},
                          {.name = "REQ_DEF", .readOnly = mode != 1},
                          // The dealer's text; a request made here is written here.
                          {.name = "REQ_EXP", .readOnly = mode != 1},
                          {.name = "REQ_STATE", .readOnly = true},
                          {.name = "REQ_ANS_DATE", .format = "dd.MM.yyyy HH:mm", .readOnly = true},
                          {.name = "REQ_ANS_USR", .readOnly = true}});
    // An answered request is final: it is shown read-only, so nothing is typed into it only to
    // be put back.
    if (QTalep->hasCurrentRow() && QTalep->field(QStringLiteral("REQ_STATE")).asInteger() == 3) QTalep->setReadOnly(true);
    // This looks at the state as loaded here. An answer saved meanwhile from elsewhere is not
    // visible to it; for that case the UPDATE carries REQ_STATE <> 3 and leaves the answered row
    // untouched.
    QTalep->beforeEdit = [](Dataset &d) {
        if (d.field(QStringLiteral("REQ_STATE")).asInteger() == 3) throw SilentAbort();
    };
    // Type and state are set as soon as a record is started. The number and dates wait for
    // answer(), so an abandoned request uses up no number.
    QTalep->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("REQ_TYPE"), m_type);
        d.setValue(QStringLiteral("REQ_STATE"), 0);
    };

    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    int row = 0;
    // Places a caption and its editor in logical column 0 or 1, which are grid columns 0 and 1 or
    // 2 and 3. It captures `row` by reference, so each ++row below moves the next calls down a
    // line.
    auto put = [&](int col, const QString &caption, QWidget *editor) {
        g->addWidget(new QLabel(caption, head), row, col * 2);
        g->addWidget(editor, row, col * 2 + 1);
    };
    put(0, QStringLiteral("Talep ID"), BoundEditor<DBEdit>(head, "REQ_ID", QTalep, "REQ_ID"));
    put(1, QStringLiteral("Bayi Talep ID"), BoundEditor<DBEdit>(head, "REQ_DEALER_REF", QTalep, "REQ_DEALER_REF"));
    ++row;
    if (mode == 1) {
        // A request made here names its dealer.
        cbBayi = DealerCombo(head, "cbBayi", true);
        put(0, QStringLiteral("Bayi"), cbBayi);
        // The signal activated reports choices by the user and not changes made by code, so a
        // record is not started just because the box is filled.
        connect(cbBayi, &QComboBox::activated, this, [this] {
            RunGuarded([this] {
                // Choosing the dealer may be the first thing the user does, so the new record is
                // started here if none is open yet.
                if (!QTalep->isEditing()) QTalep->append();
                // An empty choice is written as null and not as an empty string; answer() refuses
                // to save a new request without a dealer either way.
                QTalep->setValue(QStringLiteral("REQ_DEALER"), cbBayi->currentData().toString().isEmpty()
                                                                   ? QVariant()
                                                                   : QVariant(cbBayi->currentData().toString()));
            });
        });
    } else {
        // For an existing request the dealer is fixed, so its code and name are shown in bound
        // editors instead of a combo box.
        auto *dealer = new QWidget(head);
        auto *dl = new QHBoxLayout(dealer);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->addWidget(BoundEditor<DBEdit>(dealer, "REQ_DEALER", QTalep, "REQ_DEALER"));
        dl->addWidget(BoundEditor<DBEdit>(dealer, "SER_ADI", QTalep, "SER_ADI"), 2);
        put(0, QStringLiteral("Bayi"), dealer);
    }
    put(1, QStringLiteral("Talep Tarihi"), BoundEditor<DBDateEdit>(head, "REQ_DATE", QTalep, "REQ_DATE"));
    ++row;
    auto *requester = new QWidget(head);
    auto *rl = new QHBoxLayout(requester);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(BoundEditor<DBEdit>(requester, "REQ_USR", QTalep, "REQ_USR"));
    rl->addWidget(BoundEditor<DBEdit>(requester, "ISCI_ADI", QTalep, "ISCI_ADI"), 2);
    put(0, QStringLiteral("Talep Eden"), requester);
    put(1, QStringLiteral("Durum"), BoundCombo(head, "REQ_STATE", QTalep, "REQ_STATE", QStringLiteral("cxTalepDurum")));
    ++row;
    put(0, QStringLiteral("İlgili Dept."), BoundCombo(head, "REQ_TO_DEP", QTalep, "REQ_TO_DEP", QStringLiteral("cxHqDept")));
    put(1, QStringLiteral("İlgili Kişi"), BoundCombo(head, "REQ_TO_USR", QTalep, "REQ_TO_USR", QStringLiteral("cxHqPerson")));
    ++row;
    put(0, QStringLiteral("Tanımı"), BoundEditor<DBEdit>(head, "REQ_DEF", QTalep, "REQ_DEF"));
    ++row;
    put(0, QStringLiteral("Yanıt Tarihi"), BoundEditor<DBEdit>(head, "REQ_ANS_DATE", QTalep, "REQ_ANS_DATE"));
    put(1, QStringLiteral("Yanıtlayan"), BoundCombo(head, "REQ_ANS_USR", QTalep, "REQ_ANS_USR", QStringLiteral("cxHqPerson")));
    contentLayout()->addWidget(head);
    auto *expBox = new QGroupBox(QStringLiteral("  Açıklaması  "), this);
    auto *el = new QVBoxLayout(expBox);
    el->addWidget(BoundEditor<DBMemo>(expBox, "REQ_EXP", QTalep, "REQ_EXP"));
    contentLayout()->addWidget(expBox, 1);
    auto *ansBox = new QGroupBox(QStringLiteral("  Cevap  "), this);
    auto *al = new QVBoxLayout(ansBox);
    al->addWidget(BoundEditor<DBMemo>(ansBox, "REQ_ANS", QTalep, "REQ_ANS"));
    contentLayout()->addWidget(ansBox, 1);

    btnBeklemede = addButton("btnBeklemede", QStringLiteral("&Beklemede"), [this] { answer(2); });
    btnCevaplandi = addButton("btnCevaplandi", QStringLiteral("&Cevaplandı"), [this] { answer(3); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] {
        // Cancelled before closing, so the close rule finds no unsaved changes and this button
        // does not lead to its question.
        if (QTalep->isEditing()) QTalep->cancel();
        close();
    });
    setCloseRule(AskToDropUnsaved({QTalep}, kRequestDropQuestion, true));
    // Connected after the buttons exist, since followState() uses them. The dataset was opened
    // earlier, so the direct call below sets the initial state.
    connect(QTalep, &Dataset::stateChanged, this, [this] { followState(); });
    followState();
}

// Switches both answer buttons off once the current row has state 3. Without a current row, as in
// a new form before anything is entered, they stay enabled.
void TFormTalep::followState()
{
    const bool answered = QTalep->hasCurrentRow() && QTalep->field(QStringLiteral("REQ_STATE")).asInteger() == 3;
    btnBeklemede->setEnabled(!answered);
    btnCevaplandi->setEnabled(!answered);
}

// Saves the request with state 2 (on hold) or 3 (answered) and closes the form. It returns false,
// leaving the form open, when nothing is being edited or a new request lacks its dealer. A request
// put on hold can be answered again later; one with state 3 cannot.
bool TFormTalep::answer(int state)
{
    // Text still in an editor has to reach the dataset before the checks and the save, or the last
    // field typed in would be missing.
    QTalep->writePendingEdits();
    if (!QTalep->isEditing()) return false;
    // Taken before the post, which ends the Insert state. The dealer is checked for new records
    // alone, since it cannot be changed on an existing one.
    const bool isNew = QTalep->state() == Dataset::Insert;
    if (isNew && QTalep->field(QStringLiteral("REQ_DEALER")).asString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Bayi Bilgisini Vermeden Kayıt Saklanamaz."));
        return false;
    }
    QTalep->setValue(QStringLiteral("REQ_STATE"), state);
    // An answerer without a personnel number is not recorded; the earlier answerer's name is
    // not left on this answer.
    int person = 0;
    // The lookup runs only when the user has a code, and `person` is used only if it reports
    // success. Otherwise null is written, not the 0 it started with.
    const bool hasNumber = !CurrentUser.per_kod.trimmed().isEmpty() && UserPersonnelSmallNumber(person);
    QTalep->setValue(QStringLiteral("REQ_ANS_USR"), hasNumber ? QVariant(person) : QVariant());
    // Read once, so the answer date, the insert date and a defaulted request date of a new record
    // are exactly the same moment.
    const QDateTime now = ServerNow();
    QTalep->setValue(QStringLiteral("REQ_ANS_DATE"), now);
    if (isNew) {
        // The number is drawn after the checks have passed, so a refused save does not consume
        // one.
        QTalep->setValue(QStringLiteral("REQ_ID"), NewNumber(QStringLiteral("TALEPNO")));
        QTalep->setValue(QStringLiteral("REQ_INS_DATE"), now);
        // A date the user typed is kept; only an empty one takes the current time.
        if (QTalep->field(QStringLiteral("REQ_DATE")).isNull()) QTalep->setValue(QStringLiteral("REQ_DATE"), now);
    }
    // The post comes before the close, so the close rule finds nothing unsaved. If it throws,
    // close() is not reached and the form stays open.
    QTalep->post();
    close();
    return true;
}

// --- entry routines ------------------------------------------------------------------------

TSorgu ShowDealerRequests(int requestType, int mode)
{
    // Runs the list and returns the chosen request number in SorguInt, or -1 when the dialog ends
    // without a selection.
    TSorgu r;
    ClearSorgu(r);
    // Set after ClearSorgu(), which would otherwise overwrite the marker for no selection.
    r.SorguInt = -1;
    TFormTalepBr f(requestType, mode);
    if (Ui().execDialog(&f) == QDialog::Accepted && f.chosen >= 0) r.SorguInt = f.chosen;
    return r;
}

TFormTalep *ShowDealerRequest(int requestType, int requestNo, int mode)
{
    // Created without a parent, so no list closes it; it frees itself on closing, and the returned
    // pointer is valid only until then.
    auto *f = new TFormTalep(requestType, requestNo, mode);
    f->show();
    return f;
}
