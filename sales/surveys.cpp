/*
 * Lets users search, pick and edit customer surveys, and keep the catalogue of questions and
 * answers behind them. ShowCustomerSurveys runs the list as a dialog; the list opens editor
 * windows as its children, and each editor holds one ANKET row with its ANKETSORU rows as detail.
 * ShowSurveyQuestions shows one catalogue window, where a question is the master of its answer
 * choices. The windows register their value lists by name before defining the fields that refer to
 * them. New keys are drawn by database functions inside the inserts, so a row has its number only
 * once it is posted.
 */
#include "sales/surveys.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The one right behind all three windows: the list enables its edit buttons by it, and the editor
// and the catalogue set their datasets read-only without it.
bool surveyWrite() { return Rights::CanWrite(CurrentUser.parametre); }

// Each of the windows calls this in its constructor; the lists are fixed, so registering them
// again puts the same content under the same names. The numbers are the stored column values, and
// SurveyPeriodDays and SurveyOrgCondition calculate with those of cxAnketPerTip and cxAnketOrg.
void registerSurveyLists()
{
    ValueLists &v = ValueLists::instance();
    v.put(QStringLiteral("cxAnketTip"), ValueLists::pairs({{1, QStringLiteral("Satış")}, {2, QStringLiteral("Servis")}}));
    v.put(QStringLiteral("cxAnketOrg"), ValueLists::pairs({{0, QStringLiteral("Tümü")},
                                                           {1, QStringLiteral("Otomotiv")},
                                                           {2, QStringLiteral("Otobüs")}}));
    v.put(QStringLiteral("cxAnketPerTip"), ValueLists::pairs({{1, QStringLiteral("Gün")},
                                                              {2, QStringLiteral("Hafta")},
                                                              {3, QStringLiteral("Ay")}}));
    v.put(QStringLiteral("cxAnketStatu"), ValueLists::pairs({{1, QStringLiteral("Geçerli")},
                                                             {2, QStringLiteral("Geçersiz")},
                                                             {3, QStringLiteral("İptal")}}));
    v.put(QStringLiteral("cxSoruTip"), ValueLists::pairs({{2, QStringLiteral("Giriş")}, {3, QStringLiteral("Seçme")}}));
}

// A value list read from a statement of two columns (value, caption).
void registerSurveyQueryList(const QString &name, const QString &sql)
{
    // The list is built completely before it replaces the one under that name. Captions are
    // trimmed, so padding in the text column does not reach the grids.
    QVector<ValueListItem> items;
    const PgResult r = MainConnection().exec(sql);
    for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString().trimmed(), {}, -1, 0});
    ValueLists::instance().put(name, items);
}
void registerQuestionList()
{
    registerSurveyQueryList(QStringLiteral("cxAnketSoru"), QStringLiteral("SELECT SORU_ID, SORU_TXT FROM SORULAR ORDER BY SORU_TXT"));
}
// Runs when the catalogue opens and again after each posted answer, so that the choices grid can
// offer the new text.
void registerAnswerList()
{
    registerSurveyQueryList(QStringLiteral("cxAnketCevap"), QStringLiteral("SELECT CEV_ID, CEV_TXT FROM CEVAPLAR ORDER BY CEV_TXT"));
}

// The navigator buttons of a grid follow whether its dataset may be written.
void enableSurveyNavigator(QWidget *owner, const QString &prefix, bool write)
{
    // Buttons are found by the start of their object name, so a prefix must not be the beginning
    // of another navigator's name under the same owner. The "Yenile" button is left as it is,
    // because rereading needs no right to write.
    for (QToolButton *b : owner->findChildren<QToolButton *>())
        if (b->objectName().startsWith(prefix) && b->objectName() != prefix + QLatin1String("Yenile")) b->setEnabled(write);
}

// Columns the editor writes, each also the name of its statement parameter; the constructor adds
// SORU1 to SORU20. ANK_ID is absent because the insert draws it and the update must not change it.
const char *kSurveyColumns[] = {"ANK_KOD", "ANK_ACIKLAMA", "ANK_TIP", "ANK_ORG", "ANK_PERSON", "ANK_PERIYOT", "ANK_PERTIP",
                                "ANK_PERGUN", "ANK_KYTTRH", "ANK_GECTRH", "STATU", "ANKET_METIN", "SORU_ADET"};

} // namespace

// ANK_ORG is tested as a set of bits, and 0 matches every user. A user with ORG 1 sees surveys of
// 0 and 1 but not 2, since 2 & 1 = 0; with ORG 3 both 1 and 2 match. The statement that takes this
// condition must bind :ORG.
QString SurveyOrgCondition()
{
    return QStringLiteral("(ANK_ORG = 0 OR (ANK_ORG & :ORG) > 0)");
}

// Units follow cxAnketPerTip: 2 weeks give 14 days and 3 months give 90. Any unit other than 1 and
// 2 counts as a month of 30 days, so the caller has to fill in a missing unit first.
int SurveyPeriodDays(int period, int unit)
{
    return period * (unit == 1 ? 1 : unit == 2 ? 7 : 30);
}

// --- the list ------------------------------------------------------------------------------

TFormAnketBr::TFormAnketBr(int mode, QWidget *parent) : EditorDialog(parent), m_mode(mode)
{
    // The grid fields defined in reopen() name these lists, so they are registered first.
    registerSurveyLists();
    setObjectName(QStringLiteral("FormAnketBr"));
    setWindowTitle(QStringLiteral("MÜŞTERİ ANKETLERİ"));
    resize(980, 520);

    auto *top = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Anket Kodu"), this);
    edAnketKod = new QLineEdit(this);
    edAnketKod->setObjectName(QStringLiteral("edAnketKod"));
    edAnketKod->setMaxLength(18);
    label->setBuddy(edAnketKod);
    top->addWidget(label);
    top->addWidget(edAnketKod);
    top->addStretch(1);
    contentLayout()->addLayout(top);
    edAnketKod->installEventFilter(this);

    QAnketList = new Dataset(&MainConnection(), this);
    QAnketList->setObjectName(QStringLiteral("QAnketList"));
    QAnketList->setReadOnly(true);
    grid = DatasetGrid(this, "gridAnket", QAnketList, false);
    contentLayout()->addWidget(grid, 1);
    // Comes after the grid is built, because reopen() also puts the field captions on it.
    reopen();

    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    btnSec->setVisible(mode == 1 || mode == 2);
    btnYeni = addButton("btnYeni", QStringLiteral("Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSil = addButton("btnSil", QStringLiteral("Kayıt Sil"), [this] { btnSilClick(); });
    // Mode 2 locks the edit buttons even for a user who holds the right; modes 0 and 1 leave it to
    // the right alone.
    const bool editing = mode != 2 && surveyWrite();
    for (QPushButton *b : {btnYeni, btnDegistir, btnSil}) b->setEnabled(editing);
    addCloseButton(QStringLiteral("Kapat"));
    // A chosen row is picked where "Seç" is shown and opened in the editor otherwise, so one
    // gesture serves both selecting and browsing.
    OnRowChosen(grid, this, [this] { btnSec->isVisible() ? btnSecClick() : (void)btnDegistirClick(); });
    // The editors this list opened close with it, each through its own close rule.
    setCloseRule([this] {
        // Editors delete themselves on closing, which leaves null pointers in the list; those are
        // skipped. The first editor that refuses to close keeps the list open too, while editors
        // before it are already closed.
        for (const QPointer<TFormAnketView> &e : editors)
            if (e && e->isVisible() && !e->close()) return false;
        return true;
    });
}

// Rereads the list, with a code filter when a pattern is given, and returns to the survey that was
// current. The key has to be taken before close(), since the rows are gone afterwards. Old
// parameters are cleared because the statement has :KOD only when there is a pattern.
void TFormAnketBr::reopen(const QString &codePattern)
{
    const QVariant current = QAnketList->hasCurrentRow() ? QAnketList->value(QStringLiteral("ANK_ID")) : QVariant();
    QAnketList->close();
    QAnketList->clearParams();
    QAnketList->setSql(QStringLiteral("SELECT ANK_ID, ANK_ORG, ANK_TIP, ANK_KOD, ANK_ACIKLAMA, ANK_PERIYOT, ANK_PERTIP, ANK_KYTTRH,"
                                      " ANK_GECTRH FROM ANKET WHERE ")
                       + SurveyOrgCondition() + (codePattern.isEmpty() ? QString() : QStringLiteral(" AND ANK_KOD LIKE :KOD"))
                       + QStringLiteral(" ORDER BY ANK_ID"));
    QAnketList->setParam(QStringLiteral("ORG"), int(CurrentUser.org_tip));
    // The pattern goes to LIKE as typed, with no wildcards added: "AB%" finds the codes that start
    // with AB, plain "AB" only that code itself.
    if (!codePattern.isEmpty()) QAnketList->setParam(QStringLiteral("KOD"), codePattern);
    QAnketList->open();
    DefineFields(QAnketList, {{.name = "ANK_ID", .caption = "Anket No", .width = 8},
                              {.name = "ANK_ORG", .caption = "Araç Grup", .width = 10, .valueList = "cxAnketOrg"},
                              {.name = "ANK_TIP", .caption = "Ank.Tip", .width = 8, .valueList = "cxAnketTip"},
                              {.name = "ANK_KOD", .caption = "Ank.Kod", .width = 14},
                              {.name = "ANK_ACIKLAMA", .caption = "Açıklama", .width = 36},
                              {.name = "ANK_PERIYOT", .caption = "Periyot", .width = 7},
                              {.name = "ANK_PERTIP", .caption = "Per.Tür", .width = 7, .valueList = "cxAnketPerTip"},
                              {.name = "ANK_KYTTRH", .caption = "Kayıt Trh.", .width = 11, .format = "dd.MM.yyyy"},
                              {.name = "ANK_GECTRH", .caption = "Geç.Trh", .width = 11, .format = "dd.MM.yyyy"}});
    ApplyFieldCaptions(grid, QAnketList);
    if (!current.isNull()) QAnketList->locate(QStringLiteral("ANK_ID"), current);
}

// Empty text means the whole list, which is reread only after a Yes; No and Cancel both leave the
// present rows standing.
void TFormAnketBr::searchCode()
{
    const QString text = edAnketKod->text().trimmed();
    if (text.isEmpty()) {
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm Kayıtları Görmek İstiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
            return;
        reopen();
        return;
    }
    reopen(text);
}

// Also reached from a chosen row, so visibility and a current row are checked here again. The key
// is stored before the dialog closes, because ShowCustomerSurveys reads it after the dialog has
// ended.
void TFormAnketBr::btnSecClick()
{
    if (!btnSec->isVisible() || !QAnketList->hasCurrentRow()) return;
    chosen = QAnketList->value(QStringLiteral("ANK_ID")).toInt();
    closeForm(QDialog::Accepted);
}

// Opens a non-modal editor, so several surveys can be open at once. The list is its parent, and
// the pointer goes into `editors` so that the close rule can reach it.
TFormAnketView *TFormAnketBr::openEditor(int surveyId)
{
    auto *e = new TFormAnketView(m_mode, surveyId, this);
    editors << e;
    e->show();
    e->raise();
    reopen();
    return e;
}

TFormAnketView *TFormAnketBr::btnYeniClick()
{
    if (!btnYeni->isEnabled()) return nullptr;
    // No survey is opened by number 0; the editor takes it as the request for a new one.
    return openEditor(0);
}

// Checks the button's state because a chosen row calls this directly, without a click: with
// editing locked, the row must not open an editor.
TFormAnketView *TFormAnketBr::btnDegistirClick()
{
    if (!btnDegistir->isEnabled() || !QAnketList->hasCurrentRow()) return nullptr;
    return openEditor(QAnketList->value(QStringLiteral("ANK_ID")).toInt());
}

void TFormAnketBr::btnSilClick()
{
    if (!btnSil->isEnabled()) return;
    // Surveys are retired by their status, never deleted.
    ShowWarning(QStringLiteral("Anket Kullanılmış Olabilir Lüften Statüsünü İptal Yapınız!"));
}

// Serves the code box: the first Enter searches, the next one moves to the grid. Any key other
// than Enter and the up and down arrows disarms this, so changed text is searched again. Handled
// keys return true, which keeps them from the line edit and from the dialog behind it.
bool TFormAnketBr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edAnketKod && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_enterOnce) {   // a second Enter goes to the grid
                m_enterOnce = false;
                grid->setFocus();
                return true;
            }
            // Armed before the search runs, so the next Enter goes to the grid whatever the search
            // found or the user answered.
            m_enterOnce = true;
            RunGuarded([this] { searchCode(); });
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The arrows move the dataset's row while the focus stays in the code box, so the user
            // can type and step through the results without changing controls.
            RunGuarded([this, key] { key == Qt::Key_Down ? QAnketList->next() : QAnketList->prior(); });
            return true;
        }
        m_enterOnce = false;
    }
    return EditorDialog::eventFilter(watched, event);
}

// --- the survey editor ---------------------------------------------------------------------

TFormAnketView::TFormAnketView(int mode, int surveyId, QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    // The combos and grid columns built below name these lists. The question list is read anew for
    // each editor, so it includes questions added to the catalogue since the last one opened.
    registerSurveyLists();
    registerQuestionList();
    RegisterHqLists();
    setObjectName(QStringLiteral("FormAnketView"));
    setWindowTitle(QStringLiteral("Anket"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1120, 720);
    const bool write = surveyWrite();

    // Builds the insert and update from one column list, so the two cannot drift apart. There are
    // 33 columns, 13 from kSurveyColumns and SORU1 to SORU20; ANK_KOD, for example, gives the
    // value ":ANK_KOD" and the assignment "ANK_KOD = :ANK_KOD".
    QStringList cols, values, sets;
    for (const char *c : kSurveyColumns) cols << QLatin1String(c);
    for (int i = 1; i <= 20; ++i) cols << QStringLiteral("SORU%1").arg(i);
    for (const QString &c : cols) {
        values << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    QAnket = new Dataset(&MainConnection(), this);
    QAnket->setObjectName(QStringLiteral("QAnket"));
    QAnket->setSql(QStringLiteral("SELECT * FROM ANKET WHERE ANK_ID = :ID"));
    QAnket->setParam(QStringLiteral("ID"), surveyId);
    // The number is the largest + 1, drawn in the insert under the table's lock.
    QAnket->setInsertSql(QStringLiteral("INSERT INTO ANKET (ANK_ID, ") + cols.join(QStringLiteral(", "))
                         + QStringLiteral(") VALUES (SP_NEW_TABLE_KEY('ANKET'), ") + values.join(QStringLiteral(", "))
                         + QStringLiteral(") RETURNING ANK_ID"));
    QAnket->setModifySql(QStringLiteral("UPDATE ANKET SET ") + sets.join(QStringLiteral(", "))
                         + QStringLiteral(" WHERE ANK_ID = :OLD_ANK_ID"));
    QAnket->open();
    DefineFields(QAnket, {{.name = "ANK_ID", .format = "0", .readOnly = true},
                          {.name = "ANK_KYTTRH", .format = "dd.MM.yyyy"},
                          {.name = "ANK_GECTRH", .format = "dd.MM.yyyy"}});
    // Starting values of a new survey: one question slot, status valid, period in days, both dates
    // today at midnight. The vehicle group is the user's own when that is 1 or 2, and otherwise 0,
    // so the new survey meets SurveyOrgCondition for the user who creates it.
    QAnket->onNewRecord = [](Dataset &d) {
        const QDateTime today(AppClock().today(), QTime(0, 0));
        d.setValue(QStringLiteral("ANK_KYTTRH"), today);
        d.setValue(QStringLiteral("ANK_GECTRH"), today);
        d.setValue(QStringLiteral("SORU_ADET"), 1);
        d.setValue(QStringLiteral("STATU"), 1);
        d.setValue(QStringLiteral("ANK_ORG"), CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? int(CurrentUser.org_tip) : 0);
        d.setValue(QStringLiteral("ANK_PERTIP"), 1);
    };
    // Runs before each write and brings dependent columns into line. The unit is defaulted first
    // because the day count reads it; a period of 2 with unit 2 then stores ANK_PERGUN 14. A slot
    // count of 25 becomes 20 and 0 becomes 1, matching the 20 SORU columns. ANK_PERGUN has no box
    // on the form, so this is where it gets its value.
    QAnket->beforePost = [](Dataset &d) {
        if (d.field(QStringLiteral("ANK_PERTIP")).isNull()) d.setValue(QStringLiteral("ANK_PERTIP"), 1);
        const int slotCount = d.field(QStringLiteral("SORU_ADET")).asInteger();
        d.setValue(QStringLiteral("SORU_ADET"), qBound(1, slotCount, 20));
        d.setValue(QStringLiteral("ANK_PERGUN"), SurveyPeriodDays(d.field(QStringLiteral("ANK_PERIYOT")).asInteger(),
                                                                  d.field(QStringLiteral("ANK_PERTIP")).asInteger()));
    };
    QAnket->setReadOnly(!write);

    QAnketSoru = new Dataset(&MainConnection(), this);
    QAnketSoru->setObjectName(QStringLiteral("QAnketSoru"));
    QAnketSoru->setSql(QStringLiteral("SELECT ANK_ID, SORU_NO, SORU_ID FROM ANKETSORU WHERE ANK_ID = :ANK_ID ORDER BY SORU_NO"));
    // The question's number is drawn in the insert under the survey's lock.
    QAnketSoru->setInsertSql(QStringLiteral("INSERT INTO ANKETSORU (ANK_ID, SORU_NO, SORU_ID)"
                                            " VALUES (:ANK_ID, SP_NEW_ANKETSORU_NO(:ANK_ID), :SORU_ID) RETURNING SORU_NO"));
    QAnketSoru->setModifySql(QStringLiteral("UPDATE ANKETSORU SET SORU_ID = :SORU_ID WHERE ANK_ID = :OLD_ANK_ID AND SORU_NO = :OLD_SORU_NO"));
    QAnketSoru->setDeleteSql(QStringLiteral("DELETE FROM ANKETSORU WHERE ANK_ID = :OLD_ANK_ID AND SORU_NO = :OLD_SORU_NO"));
    // The :ANK_ID of the select comes from the survey's current row, so the master has to be set
    // before the detail is opened.
    QAnketSoru->setMaster(QAnket);
    QAnketSoru->open();
    DefineFields(QAnketSoru, {{.name = "ANK_ID", .hidden = true},
                              {.name = "SORU_NO", .caption = "Soru No", .width = 7, .readOnly = true},
                              {.name = "SORU_ID", .caption = "Soru", .width = 50, .valueList = "cxAnketSoru", .required = true}});
    // The insert needs ANK_ID for the row and for drawing the question number. The column is
    // hidden in the grid, so it is filled here from the survey.
    QAnketSoru->onNewRecord = [this](Dataset &d) { d.setValue(QStringLiteral("ANK_ID"), QAnket->value(QStringLiteral("ANK_ID"))); };
    QAnketSoru->setReadOnly(!write);

    // The head of the survey.
    auto *head = new QGroupBox(this);
    auto *hg = new QGridLayout(head);
    // Each caption and editor pair takes two grid columns: col 2 puts the caption in column 4 and
    // the editor in column 5.
    auto put = [&](int row, int col, const QString &caption, QWidget *editor) {
        hg->addWidget(new QLabel(caption, head), row, col * 2);
        hg->addWidget(editor, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("Anket No"), BoundEditor<DBEdit>(head, "ANK_ID", QAnket, "ANK_ID"));
    put(0, 1, QStringLiteral("Anket Kodu"), BoundEditor<DBEdit>(head, "ANK_KOD", QAnket, "ANK_KOD"));
    put(0, 2, QStringLiteral("Anket Tipi"), BoundCombo(head, "ANK_TIP", QAnket, "ANK_TIP", QStringLiteral("cxAnketTip")));
    put(1, 0, QStringLiteral("Anket Adı"), BoundEditor<DBEdit>(head, "ANK_ACIKLAMA", QAnket, "ANK_ACIKLAMA"));
    put(1, 1, QStringLiteral("Araç Grubu"), BoundCombo(head, "ANK_ORG", QAnket, "ANK_ORG", QStringLiteral("cxAnketOrg")));
    put(1, 2, QStringLiteral("Hazırlayan"), BoundCombo(head, "ANK_PERSON", QAnket, "ANK_PERSON", QStringLiteral("cxHqPerson")));
    put(2, 0, QStringLiteral("Arama Periyot"), BoundEditor<DBEdit>(head, "ANK_PERIYOT", QAnket, "ANK_PERIYOT"));
    put(2, 1, QStringLiteral("Periyot Tipi"), BoundCombo(head, "ANK_PERTIP", QAnket, "ANK_PERTIP", QStringLiteral("cxAnketPerTip")));
    put(2, 2, QStringLiteral("Anket Statüsü"), BoundCombo(head, "STATU", QAnket, "STATU", QStringLiteral("cxAnketStatu")));
    put(3, 0, QStringLiteral("Kayıt Tarihi"), BoundEditor<DBDateEdit>(head, "ANK_KYTTRH", QAnket, "ANK_KYTTRH"));
    put(3, 1, QStringLiteral("Geçerlilik Tarihi"), BoundEditor<DBDateEdit>(head, "ANK_GECTRH", QAnket, "ANK_GECTRH"));
    // The range is set before the binding: a value clamped later would be written as a change.
    auto *count = new DBSpinEdit(head);
    count->setObjectName(QStringLiteral("SORU_ADET"));
    count->setRange(1, 20);
    count->setDataBinding(QAnket, QStringLiteral("SORU_ADET"));
    put(3, 2, QStringLiteral("Soru Adedi"), count);
    contentLayout()->addWidget(head);

    auto *body = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(body);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("Konuşma Metni"), left));
    auto *script = BoundEditor<DBMemo>(left, "ANKET_METIN", QAnket, "ANKET_METIN");
    script->setMaximumHeight(110);
    ll->addWidget(script);
    auto *sg = new QGridLayout;
    // Each box has the same object name as its column. The label travels with its box as the
    // property "slotLabel", so that showSlots can hide both together.
    for (int i = 1; i <= 20; ++i) {
        const QByteArray f = "SORU" + QByteArray::number(i);
        auto *e = BoundEditor<DBEdit>(left, f.constData(), QAnket, f.constData());
        auto *l = new QLabel(QString::number(i), left);
        l->setObjectName(QStringLiteral("lblSoru%1").arg(i));
        e->setProperty("slotLabel", QVariant::fromValue<QObject *>(l));
        questionSlots << e;
        sg->addWidget(l, i - 1, 0);
        sg->addWidget(e, i - 1, 1);
    }
    ll->addLayout(sg);
    ll->addStretch(1);
    auto *right = new QWidget(body);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(QStringLiteral("Sorular"), right));
    gridSoru = DatasetGrid(right, "gridAnketSoru", QAnketSoru, write);
    ApplyFieldCaptions(gridSoru, QAnketSoru);
    GridCells::of(gridSoru).setValueListDropDown(QStringLiteral("SORU_ID"), QStringLiteral("cxAnketSoru"));
    // The name given here is the prefix by which followState finds the navigator's buttons, so the
    // two strings must stay equal.
    rl->addLayout(DatasetNavigator(right, QStringLiteral("navSoru"), QAnketSoru, gridSoru));
    rl->addWidget(gridSoru, 1);
    body->addWidget(left);
    body->addWidget(right);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 2);
    contentLayout()->addWidget(body, 1);

    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("Vazgeç"), [this] { btnVazgecClick(); });
    btnKapat = addCloseButton(QStringLiteral("Kapat"));
    // A value still being typed in a grid cell is committed first; otherwise it would not count as
    // a change and would be lost. The rule does not offer to save: it refuses until the user has
    // saved or cancelled.
    setCloseRule([this] {
        gridSoru->commitEdits();
        if (!AnyUnsavedChanges({QAnket, QAnketSoru})) return true;
        ShowError(QStringLiteral("Değişikliği Saklayın yada İptal edin!"));
        return false;
    });
    // Both datasets report to followState, because the question grid depends on the state of the
    // survey and on its own.
    connect(QAnket, &Dataset::stateChanged, this, [this] { followState(); });
    connect(QAnketSoru, &Dataset::stateChanged, this, [this] { followState(); });
    // Slots appear and vanish as soon as the count changes, before the survey is saved.
    connect(QAnket, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f && f->name() == QLatin1String("SORU_ADET")) showSlots();
    });
    connect(QAnket, &Dataset::resetDone, this, [this] { showSlots(); });

    // Only a user who may write gets a new row; for others the window stays empty. The connections
    // are already made, so append() is followed like any later change, and the two calls after it
    // set the first view even when no signal came.
    if (surveyId <= 0 && write && !QAnket->isEditing()) QAnket->append();
    showSlots();
    followState();
    Q_UNUSED(mode);
}

// With a count of 5 the boxes 1 to 5 show and the rest hide; without a row just the first shows.
// The bounds matter while editing, because the count is corrected in the dataset only on posting.
// Hiding a box does not clear its column, so its text stays and is written with the survey.
void TFormAnketView::showSlots()
{
    const int n = QAnket->hasCurrentRow() || QAnket->isEditing() ? QAnket->field(QStringLiteral("SORU_ADET")).asInteger() : 1;
    for (int i = 0; i < questionSlots.size(); ++i) {
        const bool shown = i < qBound(1, n, 20);
        questionSlots[i]->setVisible(shown);
        if (auto *l = qobject_cast<QWidget *>(questionSlots[i]->property("slotLabel").value<QObject *>())) l->setVisible(shown);
    }
}

// Sets buttons and question grid from the dataset states. Closing is locked while the survey is
// edited, so the user must save or cancel first.
void TFormAnketView::followState()
{
    const bool editing = QAnket->isEditing();
    btnSakla->setEnabled(editing);
    btnVazgec->setEnabled(editing);
    btnKapat->setEnabled(!editing);
    // Catalogue questions are added to a saved survey.
    const bool saved = !QAnket->isEditing() && QAnket->hasCurrentRow() && !QAnket->field(QStringLiteral("ANK_ID")).isNull();
    enableSurveyNavigator(this, QStringLiteral("navSoru"), saved && !QAnketSoru->isReadOnly());
    // The grid also stays usable while a question row is itself being edited, so that an entry
    // already begun can be finished.
    gridSoru->setEnabled(saved || QAnketSoru->isEditing());
}

// Posts the survey and reads it back. If the dataset is not in Browse after post(), the row was
// not stored and the reread is left out, which keeps the user's input.
void TFormAnketView::btnSaklaClick()
{
    if (!QAnket->isEditing()) return;
    QAnket->post();
    // A new survey was opened with ID 0. If its drawn number, say 57, were not bound here, the
    // refresh would look for 0 again and the saved survey would vanish from the window.
    if (QAnket->state() == Dataset::Browse) {
        // Opened by number: the saved survey is found again by it.
        QAnket->setParam(QStringLiteral("ID"), QAnket->value(QStringLiteral("ANK_ID")));
        QAnket->refresh();
    }
    followState();
}

// Discards changes to the survey head only; a question row being edited in the grid is not touched
// by it.
void TFormAnketView::btnVazgecClick()
{
    if (QAnket->isEditing()) QAnket->cancel();
    followState();
}

// --- the question and answer catalogue -----------------------------------------------------

TFormSorular::TFormSorular(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    // The answer list must exist before the choices grid is built, because its CEV_ID column shows
    // answer texts through it.
    registerSurveyLists();
    registerAnswerList();
    setObjectName(QStringLiteral("FormSorular"));
    setWindowTitle(QStringLiteral("FormSorular"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    const bool write = surveyWrite();

    QSoru = new Dataset(&MainConnection(), this);
    QSoru->setObjectName(QStringLiteral("QSoru"));
    QSoru->setSql(QStringLiteral("SELECT SORU_ID, SORU_TXT, SORU_GRP, SORU_TIP FROM SORULAR ORDER BY SORU_ID"));
    QSoru->setInsertSql(QStringLiteral("INSERT INTO SORULAR (SORU_ID, SORU_TXT, SORU_GRP, SORU_TIP)"
                                       " VALUES (SP_NEW_TABLE_KEY('SORULAR'), :SORU_TXT, :SORU_GRP, :SORU_TIP) RETURNING SORU_ID"));
    QSoru->setModifySql(QStringLiteral("UPDATE SORULAR SET SORU_TXT = :SORU_TXT, SORU_GRP = :SORU_GRP, SORU_TIP = :SORU_TIP"
                                       " WHERE SORU_ID = :OLD_SORU_ID"));
    QSoru->setDeleteSql(QStringLiteral("DELETE FROM SORULAR WHERE SORU_ID = :OLD_SORU_ID"));
    QSoru->open();
    DefineFields(QSoru, {{.name = "SORU_ID", .caption = "Soru ID", .width = 7, .readOnly = true},
                         {.name = "SORU_TXT", .caption = "Soru", .width = 44, .maxLength = 255, .required = true},
                         {.name = "SORU_GRP", .caption = "Grup", .width = 6},
                         {.name = "SORU_TIP", .caption = "Soru Tipi", .width = 9, .valueList = "cxSoruTip"}});
    QSoru->setReadOnly(!write);

    QSecenek = new Dataset(&MainConnection(), this);
    QSecenek->setObjectName(QStringLiteral("QSecenek"));
    QSecenek->setSql(QStringLiteral("SELECT SORU_ID, SEC_ID, CEV_ID, PUAN FROM CEVAPSEC WHERE SORU_ID = :SORU_ID ORDER BY SEC_ID"));
    // The choice's number is drawn in the insert under the question's lock.
    QSecenek->setInsertSql(QStringLiteral("INSERT INTO CEVAPSEC (SORU_ID, SEC_ID, CEV_ID, PUAN)"
                                          " VALUES (:SORU_ID, SP_NEW_TABLE_KEY('CEVAPSEC', :SORU_ID), :CEV_ID, :PUAN) RETURNING SEC_ID"));
    QSecenek->setModifySql(QStringLiteral("UPDATE CEVAPSEC SET CEV_ID = :CEV_ID, PUAN = :PUAN"
                                          " WHERE SORU_ID = :OLD_SORU_ID AND SEC_ID = :OLD_SEC_ID"));
    QSecenek->setDeleteSql(QStringLiteral("DELETE FROM CEVAPSEC WHERE SORU_ID = :OLD_SORU_ID AND SEC_ID = :OLD_SEC_ID"));
    // Choices follow the question under the cursor: :SORU_ID in the select is taken from the
    // current QSoru row.
    QSecenek->setMaster(QSoru);
    QSecenek->open();
    DefineFields(QSecenek, {{.name = "SORU_ID", .hidden = true},
                            {.name = "SEC_ID", .caption = "Seç.No", .width = 6, .readOnly = true},
                            {.name = "CEV_ID", .caption = "Cevap", .width = 26, .valueList = "cxAnketCevap", .required = true},
                            {.name = "PUAN", .caption = "Puan", .width = 6}});
    QSecenek->onNewRecord = [this](Dataset &d) {
        // A question still being edited counts as not ready, even an old one whose text is just
        // being changed; it has to be posted first. Throwing here stops the new choice before
        // SORU_ID is set.
        const QVariant q = QSoru->hasCurrentRow() && !QSoru->isEditing() ? QSoru->value(QStringLiteral("SORU_ID")) : QVariant();
        if (q.isNull()) throw SilentAbort();   // choices belong to a saved question
        d.setValue(QStringLiteral("SORU_ID"), q);
    };
    QSecenek->setReadOnly(!write);

    QCevap = new Dataset(&MainConnection(), this);
    QCevap->setObjectName(QStringLiteral("QCevap"));
    QCevap->setSql(QStringLiteral("SELECT CEV_ID, CEV_TXT FROM CEVAPLAR ORDER BY CEV_ID"));
    // Numbers from 10000 up stay reserved.
    QCevap->setInsertSql(QStringLiteral("INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES (SP_NEW_CEVAP_ID(), :CEV_TXT) RETURNING CEV_ID"));
    QCevap->setModifySql(QStringLiteral("UPDATE CEVAPLAR SET CEV_TXT = :CEV_TXT WHERE CEV_ID = :OLD_CEV_ID"));
    QCevap->setDeleteSql(QStringLiteral("DELETE FROM CEVAPLAR WHERE CEV_ID = :OLD_CEV_ID"));
    QCevap->open();
    DefineFields(QCevap, {{.name = "CEV_ID", .caption = "Cevap ID", .width = 8, .readOnly = true},
                          {.name = "CEV_TXT", .caption = "Cevap Metin", .width = 40, .maxLength = 50, .required = true}});
    // Rereads cxAnketCevap, so the choices grid on the other tab can offer the answer just added
    // or renamed without reopening the window.
    QCevap->afterPost = [](Dataset &) { registerAnswerList(); };
    QCevap->setReadOnly(!write);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *questions = new QWidget(tabs);
    auto *ql = new QHBoxLayout(questions);
    auto *qLeft = new QVBoxLayout;
    gridSoru = DatasetGrid(questions, "gridSoru", QSoru, write);
    ApplyFieldCaptions(gridSoru, QSoru);
    GridCells::of(gridSoru).setValueListDropDown(QStringLiteral("SORU_TIP"), QStringLiteral("cxSoruTip"));
    qLeft->addLayout(DatasetNavigator(questions, QStringLiteral("navSoru"), QSoru, gridSoru));
    qLeft->addWidget(gridSoru, 1);
    auto *qRight = new QVBoxLayout;
    gridSecenek = DatasetGrid(questions, "gridSecenek", QSecenek, write);
    ApplyFieldCaptions(gridSecenek, QSecenek);
    GridCells::of(gridSecenek).setValueListDropDown(QStringLiteral("CEV_ID"), QStringLiteral("cxAnketCevap"));
    qRight->addLayout(DatasetNavigator(questions, QStringLiteral("navSecenek"), QSecenek, gridSecenek));
    qRight->addWidget(gridSecenek, 1);
    ql->addLayout(qLeft, 3);
    ql->addLayout(qRight, 2);
    tabs->addTab(questions, QStringLiteral("  Sorular  "));
    auto *answers = new QWidget(tabs);
    auto *al = new QVBoxLayout(answers);
    gridCevap = DatasetGrid(answers, "gridCevap", QCevap, write);
    ApplyFieldCaptions(gridCevap, QCevap);
    al->addLayout(DatasetNavigator(answers, QStringLiteral("navCevap"), QCevap, gridCevap));
    al->addWidget(gridCevap, 1);
    tabs->addTab(answers, QStringLiteral("  Cevaplar  "));
    contentLayout()->addWidget(tabs, 1);
    // Set once here, since the right does not change with the state of the rows; the survey editor
    // instead repeats this at each state change.
    for (const char *p : {"navSoru", "navSecenek", "navCevap"}) enableSurveyNavigator(this, QLatin1String(p), write);
    addCloseButton(QStringLiteral("Kapat"));
    // Open cell editors are committed first, so their values are part of what gets posted. The
    // choice is posted before its question, while the question row it belongs to is still the
    // current one. Datasets that are not being edited are passed over.
    setCloseRule(AskToSaveUnsaved({QSoru, QSecenek, QCevap}, [this] {
        for (GridView *g : {gridSoru, gridSecenek, gridCevap}) g->commitEdits();
        for (Dataset *d : {QSecenek, QSoru, QCevap})
            if (d->isEditing()) d->post();
    }));
}

// --- entry routines ------------------------------------------------------------------------

int ShowCustomerSurveys(int mode)
{
    // The list lives on the stack, so editors that are still its children end with it at the
    // latest. A result counts only if the dialog was accepted with a key above 0; closing without
    // a choice gives -1.
    TFormAnketBr f(mode);
    const int r = Ui().execDialog(&f);
    return r == QDialog::Accepted && f.chosen > 0 ? f.chosen : -1;
}

// Looks for an open catalogue among the top-level windows by name and type before making one. The
// window deletes itself on closing, so after that the next call builds a new one and reads the
// data again.
int ShowSurveyQuestions(int mode)
{
    Q_UNUSED(mode);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormSorular") && qobject_cast<TFormSorular *>(w)) {
            w->show();
            w->raise();
            w->activateWindow();
            return 0;
        }
    // Created without a parent, so it is independent of the caller's window and is freed by its
    // own delete-on-close attribute.
    auto *f = new TFormSorular;
    f->show();
    return 0;
}
