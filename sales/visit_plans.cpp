/*
 * Shows dealers' weekly visit plans from AKTIFZ in a list and opens one plan in a form where it
 * can be approved or rejected. A plan is identified by BAYI, YIL and HAFTA together, and that key
 * carries the list row into the form's query, its update and the list's search for its old row.
 * Changes hang on STATU: a plan can be edited only while it is 1. A decision is only set in the
 * form's dataset; the save button posts it, and the form's destruction makes the list read the
 * table again. In mode 1 the list is a modal picker that hands a year and week back to its caller.
 */
#include "sales/visit_plans.h"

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
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

namespace {

// The plan states: the data module's list, or the same captions where it is not loaded.
void registerPlanStates()
{
    // A filled list registered earlier wins, so the captions below are only a fallback. Both forms
    // call this first because the grid column and the state combo refer to the list by name.
    if (const ValueList *l = ValueLists::instance().find(QStringLiteral("cxRepMerkezTalepStatu")); l && !l->isEmpty()) return;
    // The null key gives a plan without a state an empty caption. The code itself depends on three
    // of the numbers: 1 is waiting for an answer, and decide() writes 3 for a rejection and 4 for
    // an approval.
    ValueLists::instance().put(QStringLiteral("cxRepMerkezTalepStatu"),
                               ValueLists::pairs({{QVariant(), QString()},
                                                  {0, QStringLiteral("Yeni")},
                                                  {1, QStringLiteral("Onaya Gönder")},
                                                  {2, QStringLiteral("Gönderildi")},
                                                  {3, QStringLiteral("Düzeltme Yap")},
                                                  {4, QStringLiteral("Onaylandı")},
                                                  {5, QStringLiteral("Kapandı")},
                                                  {6, QStringLiteral("Kapandı (Merkezde)")}}));
}

} // namespace

// --- the list ------------------------------------------------------------------------------

TFormAktifBr::TFormAktifBr(int mode, QWidget *parent) : EditorDialog(parent), m_mode(mode)
{
    registerPlanStates();
    setObjectName(QStringLiteral("FormAktifBr"));
    setWindowTitle(QStringLiteral("AKTİF ZİYARET PLANI"));
    resize(900, 520);
    QAktif = new Dataset(&MainConnection(), this);
    QAktif->setObjectName(QStringLiteral("QAktifList"));
    QAktif->setReadOnly(true);
    // The left join keeps plans whose dealer code has no SERVISLR row; they are listed with an
    // empty name.
    QAktif->setSql(QStringLiteral("SELECT A.BAYI, S.SER_ADI2, A.YIL, A.HAFTA, A.BASLIK, A.STATU, A.GON_TRH FROM AKTIFZ A"
                                  " LEFT JOIN SERVISLR S ON S.SER_KOD = A.BAYI ORDER BY S.SER_ADI2, A.YIL, A.HAFTA"));
    grid = DatasetGrid(this, "gridAktif", QAktif, false);
    contentLayout()->addWidget(grid, 1);
    reopen();

    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    btnSec->setVisible(mode == 1);
    btnDetay = addButton("btnDetay", QStringLiteral("Detay"), [this] { btnDetayClick(); });
    addCloseButton(QStringLiteral("Kapat"));
    // Choosing a row picks the plan where the select button is shown and opens its form otherwise.
    // The cast to void gives both branches the same type, since btnDetayClick() returns the form.
    OnRowChosen(grid, this, [this] { btnSec->isVisible() ? btnSecClick() : (void)btnDetayClick(); });
    // The list closes only after each visible plan form has agreed to close; one refusal, such as
    // a user keeping unsaved changes, keeps the list open too. Forms already destroyed remain in
    // the list as null pointers, hence the test before use.
    setCloseRule([this] {
        for (const QPointer<TFormAktif> &f : forms)
            if (f && f->isVisible() && !f->close()) return false;
        return true;
    });
}

// The forms are children of the list, so they are destroyed after this body has run. Without the
// disconnect their destroyed signal could call reopen() on a list that is already partly torn
// down.
TFormAktifBr::~TFormAktifBr()
{
    // Plan forms still open go with the list; they no longer tell it to reopen.
    for (const QPointer<TFormAktif> &f : forms)
        if (f) f->disconnect(this);
}

// Reads the table again and returns to the row the user was on. The row is remembered by its key
// values, not its position, because plans may have been added, removed or reordered meanwhile.
void TFormAktifBr::reopen()
{
    // The key has to be read before close(), while there is still a current row; with an empty
    // list there is nothing to search for afterwards.
    const bool had = QAktif->hasCurrentRow();
    const QVariantList at = had ? QVariantList{QAktif->value(QStringLiteral("BAYI")), QAktif->value(QStringLiteral("YIL")),
                                               QAktif->value(QStringLiteral("HAFTA"))}
                                : QVariantList{};
    QAktif->close();
    QAktif->open();
    DefineFields(QAktif, {{.name = "BAYI", .caption = "Bayi Kod", .width = 11},
                          {.name = "SER_ADI2", .caption = "Bayi Adı", .width = 18},
                          {.name = "YIL", .caption = "Yıl", .width = 6},
                          {.name = "HAFTA", .caption = "Hafta", .width = 6},
                          {.name = "BASLIK", .caption = "Başlık", .width = 30},
                          {.name = "STATU", .caption = "Statü", .width = 14, .valueList = "cxRepMerkezTalepStatu"},
                          {.name = "GON_TRH", .caption = "Gön.Trh", .width = 11, .format = "dd.MM.yyyy"}});
    ApplyFieldCaptions(grid, QAktif);
    if (had) QAktif->locate(QStringLiteral("BAYI;YIL;HAFTA"), at);
}

// Returns the opened form, or null when the list has no current row. The form deletes itself on
// closing, so a caller must not keep the plain pointer beyond that; the list itself holds guarded
// pointers.
TFormAktif *TFormAktifBr::btnDetayClick()
{
    if (!QAktif->hasCurrentRow()) return nullptr;
    auto *f = new TFormAktif(QAktif->value(QStringLiteral("BAYI")).toString(), QAktif->value(QStringLiteral("YIL")).toInt(),
                             QAktif->value(QStringLiteral("HAFTA")).toInt(), this);
    forms << f;
    BringToFront(f);
    // The list shows the plan's state as the form leaves it.
    connect(f, &QObject::destroyed, this, [this] { RunGuarded([this] { reopen(); }); });
    reopen();
    return f;
}

// The year and week are stored before the dialog closes as accepted, because
// ShowDealerVisitPlans() reads them once the modal call returns.
void TFormAktifBr::btnSecClick()
{
    if (!btnSec->isVisible() || !QAktif->hasCurrentRow()) return;
    chosenYear = QAktif->value(QStringLiteral("YIL")).toInt();
    chosenWeek = QAktif->value(QStringLiteral("HAFTA")).toInt();
    closeForm(QDialog::Accepted);
}

// --- the plan form -------------------------------------------------------------------------

TFormAktif::TFormAktif(const QString &dealerCode, int year, int week, QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    registerPlanStates();
    RegisterHqLists();
    setObjectName(QStringLiteral("FormAktif"));
    setWindowTitle(QStringLiteral("Aktif Ziyaret Planı"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 640);

    QPlan = new Dataset(&MainConnection(), this);
    QPlan->setObjectName(QStringLiteral("QPlan"));
    // The requester's name is matched on dealer and personnel code together, so the same ISCI_KOD
    // at another dealer does not match. Both joins are left joins, so a missing name does not hide
    // the plan.
    QPlan->setSql(QStringLiteral("SELECT A.*, S.SER_ADI, I.ISCI_ADI FROM AKTIFZ A LEFT JOIN SERVISLR S ON S.SER_KOD = A.BAYI"
                                 " LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = A.BAYI AND I.ISCI_KOD = A.INS_PER"
                                 " WHERE A.BAYI = :BAYI AND A.YIL = :YIL AND A.HAFTA = :HAFTA"));
    QPlan->setParam(QStringLiteral("BAYI"), dealerCode);
    QPlan->setParam(QStringLiteral("YIL"), year);
    QPlan->setParam(QStringLiteral("HAFTA"), week);
    // Headquarters writes the answer of a plan that is still waiting for it.
    QPlan->setModifySql(QStringLiteral("UPDATE AKTIFZ SET STATU = :STATU, CEVAP_NOT = :CEVAP_NOT, CEVAP_TRH = :CEVAP_TRH,"
                                       " CEVAP_PER = :CEVAP_PER, CEVAP_PERID = :CEVAP_PERID"
                                       " WHERE BAYI = :OLD_BAYI AND YIL = :OLD_YIL AND HAFTA = :OLD_HAFTA AND STATU = 1"));
    QPlan->open();
    // Of the plan's fields only the answer text stays open for typing; the other answer columns
    // are filled in by decide().
    for (int i = 0; i < QPlan->fieldCount(); ++i)
        if (QPlan->fieldAt(i).name() != QLatin1String("CEVAP_NOT")) QPlan->fieldAt(i).setReadOnly(true);
    DefineFields(QPlan, {{.name = "GON_TRH", .format = "dd.MM.yyyy HH:mm"},
                         {.name = "CEVAP_TRH", .format = "dd.MM.yyyy HH:mm"},
                         {.name = "INS_TRH", .format = "dd.MM.yyyy HH:mm"}});
    // Guards each start of editing, whatever triggers it. Throwing is what stops the edit; the
    // user has already seen the warning.
    QPlan->beforeEdit = [](Dataset &d) {
        if (d.field(QStringLiteral("STATU")).asInteger() != 1) {
            ShowWarning(QStringLiteral("Yalnız yeni talepler değiştirilebilir!"));
            throw SilentAbort();
        }
    };
    // Answering follows the marketing write right.
    QPlan->setReadOnly(!Rights::CanWrite(CurrentUser.diger05));

    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    int row = 0;
    // Each caption and editor pair takes two grid columns: col 1 puts the label in column 2 and
    // the editor in column 3. A span of 3 from col 0 covers columns 1 to 3, the full width. The
    // row is captured by reference, so it must be advanced between lines of the form.
    auto put = [&](int col, const QString &caption, QWidget *editor, int span = 1) {
        g->addWidget(new QLabel(caption, head), row, col * 2);
        g->addWidget(editor, row, col * 2 + 1, 1, span);
    };
    auto pair = [&](const char *a, const char *b) {
        auto *w = new QWidget(head);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(BoundEditor<DBEdit>(w, a, QPlan, a));
        l->addWidget(BoundEditor<DBEdit>(w, b, QPlan, b), 2);
        return w;
    };
    put(0, QStringLiteral("Bayi Kod"), pair("BAYI", "SER_ADI"), 3);
    ++row;
    put(0, QStringLiteral("Yıl"), BoundEditor<DBEdit>(head, "YIL", QPlan, "YIL"));
    put(1, QStringLiteral("Hafta"), BoundEditor<DBEdit>(head, "HAFTA", QPlan, "HAFTA"));
    ++row;
    put(0, QStringLiteral("Başlık"), BoundEditor<DBEdit>(head, "BASLIK", QPlan, "BASLIK"), 3);
    ++row;
    put(0, QStringLiteral("Talep Eden"), pair("INS_PER", "ISCI_ADI"));
    put(1, QStringLiteral("Kayıt Tarihi"), BoundEditor<DBEdit>(head, "INS_TRH", QPlan, "INS_TRH"));
    ++row;
    put(0, QStringLiteral("Durum"), BoundCombo(head, "STATU", QPlan, "STATU", QStringLiteral("cxRepMerkezTalepStatu")));
    put(1, QStringLiteral("Gönderme Tarihi"), BoundEditor<DBEdit>(head, "GON_TRH", QPlan, "GON_TRH"));
    ++row;
    put(0, QStringLiteral("Hedef"), BoundEditor<DBEdit>(head, "HEDEF", QPlan, "HEDEF"));
    put(1, QStringLiteral("Sonuç"), BoundEditor<DBEdit>(head, "GERCEK", QPlan, "GERCEK"));
    contentLayout()->addWidget(head);
    auto memo = [this](const QString &caption, const char *field) {
        auto *box = new QGroupBox(caption, this);
        auto *l = new QVBoxLayout(box);
        l->addWidget(BoundEditor<DBMemo>(box, field, QPlan, field));
        contentLayout()->addWidget(box, 1);
    };
    memo(QStringLiteral("Hedef"), "ACIKLAMA");
    memo(QStringLiteral("Sonuç"), "ACIKLAMA2");
    auto *answer = new QGroupBox(QStringLiteral("Cevap"), this);
    auto *al = new QGridLayout(answer);
    al->addWidget(new QLabel(QStringLiteral("Cevaplayan"), answer), 0, 0);
    al->addWidget(BoundCombo(answer, "CEVAP_PERID", QPlan, "CEVAP_PERID", QStringLiteral("cxHqPerson")), 0, 1);
    al->addWidget(new QLabel(QStringLiteral("Cevap Tarihi"), answer), 0, 2);
    al->addWidget(BoundEditor<DBEdit>(answer, "CEVAP_TRH", QPlan, "CEVAP_TRH"), 0, 3);
    auto *answerMemo = BoundEditor<DBMemo>(answer, "CEVAP_NOT", QPlan, "CEVAP_NOT");
    // Lets eventFilter() see the keys pressed in the answer box before the box handles them.
    answerMemo->installEventFilter(this);
    al->addWidget(answerMemo, 1, 0, 1, 4);
    contentLayout()->addWidget(answer, 1);

    btnOnayla = addButton("btnOnayla", QStringLiteral("Onayla"), [this] { decide(4); });
    btnReddet = addButton("btnReddet", QStringLiteral("Reddet"), [this] { decide(3); });
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    // Cancelling first leaves nothing unsaved, so the close rule has no changes to ask about.
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] {
        if (QPlan->isEditing()) QPlan->cancel();
        close();
    });
    setCloseRule(AskToDropUnsaved({QPlan}, QStringLiteral("Değişiklik/Yeni Kayıt iptal edilsin mi?"), true));
    // followState() uses the buttons, so these connections come after the buttons are created and
    // before the edit() below, which changes the dataset's state.
    connect(QPlan, &Dataset::stateChanged, this, [this] { followState(); });
    connect(QPlan, &Dataset::fieldValueChanged, this, [this] { followState(); });
    // A plan waiting for approval opens ready for the answer.
    if (QPlan->hasCurrentRow() && QPlan->field(QStringLiteral("STATU")).asInteger() == 1 && !QPlan->isReadOnly()) QPlan->edit();
    followState();
}

// Brings the buttons and the answer box in line with the dataset. After decide(4), for example,
// STATU is 4: both decision buttons disappear and the answer locks, while save stays enabled
// because the record is still being edited.
void TFormAktif::followState()
{
    const bool waiting = QPlan->hasCurrentRow() && QPlan->field(QStringLiteral("STATU")).asInteger() == 1;
    const bool write = !QPlan->isReadOnly();
    btnOnayla->setVisible(waiting && write);
    btnReddet->setVisible(waiting && write);
    if (auto *memo = findChild<DBMemo *>(QStringLiteral("CEVAP_NOT"))) memo->link().setReadOnly(!waiting);
    btnSakla->setEnabled(QPlan->isEditing());
}

bool TFormAktif::eventFilter(QObject *watched, QEvent *event)
{
    // Typing into the answer of a plan not waiting for approval is an attempt to change it:
    // the refusal says why the box takes nothing.
    if (event->type() == QEvent::KeyPress && qobject_cast<DBMemo *>(watched) && !QPlan->isReadOnly() && !QPlan->isEditing()
        && QPlan->hasCurrentRow() && QPlan->field(QStringLiteral("STATU")).asInteger() != 1) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Keys that produce no text, such as the arrows, pass through so the answer can still be
        // read and scrolled.
        if (!k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
            // edit() is called for its refusal: beforeEdit shows the warning and throws, and the
            // guard keeps the exception out of Qt's event handling. The key is then swallowed.
            RunGuarded([this] { QPlan->edit(); });
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

// Sets the decision, 4 for approved or 3 for rejected, without saving it. All checks come before
// the first setValue(), so a declined question or a bad personnel code leaves the state as it was.
void TFormAktif::decide(int state)
{
    if (QPlan->isReadOnly() || !QPlan->hasCurrentRow() || QPlan->field(QStringLiteral("STATU")).asInteger() != 1) return;
    // Moves text still sitting in the editor into the dataset; otherwise the check below could
    // take a freshly typed answer for an empty one.
    QPlan->writePendingEdits();
    if (state == 3 && QPlan->field(QStringLiteral("CEVAP_NOT")).asString().trimmed().isEmpty()
        && Ui().ask(MsgKind::Confirmation, QStringLiteral("Cevap yazmadan reddetmek istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // A personnel code that is no small whole number stops the decision before anything changes.
    const QString code = CurrentUser.per_kod.trimmed();
    int person = 0;
    // An empty code is accepted and leaves the answering person unset, whereas a code such as
    // "12a" raises the error.
    if (!code.isEmpty() && !PersonnelCodeSmallNumber(code, person))
        throw std::runtime_error(QStringLiteral("'%1' geçerli bir tamsayı değil").arg(code).toStdString());
    if (!QPlan->isEditing()) QPlan->edit();
    QPlan->setValue(QStringLiteral("STATU"), state);
    if (!code.isEmpty()) {
        QPlan->setValue(QStringLiteral("CEVAP_PERID"), person);
        const ValueList *people = ValueLists::instance().find(QStringLiteral("cxHqPerson"));
        // The name is stored beside the number, cut to 30 characters, and is empty when the list
        // of people is not registered.
        QPlan->setValue(QStringLiteral("CEVAP_PER"), people ? people->captionOf(person).left(30) : QString());
    }
    QPlan->setValue(QStringLiteral("CEVAP_TRH"), ServerNow());
    followState();
}

// Also saves an answer text without a decision; the plan then keeps STATU 1 and can still be
// decided later. If post() throws, close() is not reached and the form stays open with its
// changes.
void TFormAktif::btnSaklaClick()
{
    QPlan->writePendingEdits();
    if (QPlan->isEditing()) QPlan->post();
    close();
}

// --- entry routines ------------------------------------------------------------------------

TSorgu ShowDealerVisitPlans(int mode)
{
    // SorguInt carries the chosen week and stays -1 when nothing was picked. Picking week 12 of
    // 2024 returns sec1 = 2024 and SorguInt = 12.
    TSorgu r;
    ClearSorgu(r);
    r.SorguInt = -1;
    if (mode == 1) {
        // The picker lives on the stack and is read after the modal call, so it must not get the
        // delete-on-close attribute used for the window below.
        TFormAktifBr f(mode);
        if (Ui().execDialog(&f) == QDialog::Accepted && f.chosenWeek >= 0) {
            r.sec1 = f.chosenYear;
            r.SorguInt = f.chosenWeek;
        }
        return r;
    }
    // Outside mode 1 the window is not modal: the function returns at once with SorguInt at -1,
    // and the window frees itself when closed.
    auto *f = new TFormAktifBr(mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    return r;
}

// Opens one plan without the list. The form has no parent and deletes itself on closing, so the
// returned pointer is valid only until then.
TFormAktif *ShowDealerVisitPlan(const QString &dealerCode, int year, int week, int mode)
{
    Q_UNUSED(mode);
    auto *f = new TFormAktif(dealerCode, year, week);
    f->show();
    return f;
}
