/*
 * Lets headquarters staff browse dealer visits in a filtered calendar and edit a single visit with
 * its participants. The calendar re-queries ZIYARET whenever a filter changes and opens editing
 * windows that it tracks, since its own closing depends on theirs. In the visit form the row lives
 * in a cached dataset, while the participants are held in a separate list with its own changed
 * flag; both must be settled before the form closes without a question. Saving posts the row to
 * the cache, then writes row, participants and name text in one transaction, and clears the
 * pending state after the commit. Both windows register the value lists first, because either can
 * be opened without the other.
 */
#include "sales/dealer_visits.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Grid columns and combos refer to these lists by name. State 100, a deleted visit, has no caption
// here because the calendar's query leaves such rows out.
void registerVisitLists()
{
    ValueLists &v = ValueLists::instance();
    v.put(QStringLiteral("cxZiyaretDurum"), ValueLists::pairs({{0, QStringLiteral("Taslak")},
                                                              {1, QStringLiteral("Ziyaret Edilecek")},
                                                              {2, QStringLiteral("Ziyaret Edildi")}}));
    v.put(QStringLiteral("cxZiyaretTip"), ValueLists::pairs({{1, QStringLiteral("Genel")}}));
    RegisterHqLists();
}

// Gives an empty string when the person list is not registered; showParticipants() then shows the
// number in place of the name.
QString personName(int personId)
{
    const ValueList *l = ValueLists::instance().find(QStringLiteral("cxHqPerson"));
    return l ? l->captionOf(personId) : QString();
}

} // namespace

// The last name gets its line end too: "Ali" and "Veli" give "Ali\r\nVeli\r\n". No names give an
// empty string.
QString VisitStaffText(const QStringList &names)
{
    QString s;
    for (const QString &n : names) s += n + QStringLiteral("\r\n");
    return s;
}

// --- the calendar --------------------------------------------------------------------------

TFormZiyaretBr::TFormZiyaretBr(int mode, QWidget *parent) : EditorDialog(parent)
{
    registerVisitLists();
    setObjectName(QStringLiteral("FormZiyaretBr"));
    setWindowTitle(QStringLiteral("BAYİ ZİYARET TAKVİMİ"));
    resize(1200, 600);

    auto *top = new QHBoxLayout;
    cbBayi = DealerCombo(this, "cbBayi", true);
    dtBas = OptionalDateBox(this, "dtBas");
    dtBit = OptionalDateBox(this, "dtBit");
    cbDurum = new QComboBox(this);
    cbDurum->setObjectName(QStringLiteral("cbDurum"));
    // applyFilters() goes by position, not text: 0 sets no condition, 1 means state 2, and 2 means
    // states 0 and 1. Reordering these items changes the filter.
    cbDurum->addItems({QStringLiteral("Tümü"), QStringLiteral("Gerçekleşti"), QStringLiteral("Gerçekleşmedi")});
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    top->addWidget(cbBayi);
    top->addWidget(new QLabel(QStringLiteral("Tarih Aralığı"), this));
    top->addWidget(dtBas);
    top->addWidget(dtBit);
    top->addWidget(new QLabel(QStringLiteral("Talep Durumu"), this));
    top->addWidget(cbDurum);
    top->addStretch(1);
    contentLayout()->addLayout(top);

    QZiyaret = new Dataset(&MainConnection(), this);
    QZiyaret->setObjectName(QStringLiteral("QZiyaretList"));
    QZiyaret->setReadOnly(true);
    grid = DatasetGrid(this, "gridZiyaret", QZiyaret, false);
    contentLayout()->addWidget(grid, 1);
    // The first load runs before the filter signals are connected, so building the window queries
    // once. It needs the four filter editors, the dataset and the grid to exist already.
    applyFilters();

    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    // Mode 1 is the picking mode. The button's visibility then serves as the mode flag for row
    // activation and for btnSecClick().
    btnSec->setVisible(mode == 1);
    btnYeni = addButton("btnYeni", QStringLiteral("Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSil = addButton("btnSil", QStringLiteral("Kayıt Sil"), [this] { btnSilClick(); });
    addCloseButton(QStringLiteral("Kapat"));
    const auto filter = [this] { RunGuarded([this] { applyFilters(); }); };
    connect(cbBayi, &QComboBox::currentIndexChanged, this, filter);
    connect(cbDurum, &QComboBox::currentIndexChanged, this, filter);
    // Both ends of the range take effect at once.
    connect(dtBas, &QDateEdit::dateChanged, this, filter);
    connect(dtBit, &QDateEdit::dateChanged, this, filter);
    // Choosing a row picks the visit in picking mode and opens it for editing otherwise. The cast
    // to void gives both branches of the conditional the same type.
    OnRowChosen(grid, this, [this] { btnSec->isVisible() ? btnSecClick() : (void)btnDegistirClick(); });
    // Closing the calendar first closes its visit forms, and each may ask about unsaved changes.
    // One refusal keeps the calendar open, though forms closed earlier in the loop stay closed.
    // Forms already deleted show up as null pointers and are skipped.
    setCloseRule([this] {
        for (const QPointer<TFormZiyaret> &f : forms)
            if (f && f->isVisible() && !f->close()) return false;
        return true;
    });
}

// Conditions and their parameters are collected side by side, so a parameter is bound only if its
// name occurs in the SQL. User choices reach the statement as parameters, never as pasted text.
void TFormZiyaretBr::applyFilters()
{
    // Deleted visits keep their row with state 100 and are hidden here. In SQL a null state fails
    // this comparison as well, so such a row would not be listed either.
    QString where = QStringLiteral(" WHERE Z.VIZ_STATE <> 100");
    QVariantMap params;
    const QString dealer = cbBayi->currentData().toString();
    if (!dealer.isEmpty()) {
        where += QStringLiteral(" AND Z.VIZ_DEALER = :BAYI");
        params.insert(QStringLiteral("BAYI"), dealer);
    }
    // A date not later than kNoDate means that end of the range is open. Once either end is set,
    // visits with no visit date drop out, because a comparison with null is not true.
    if (dtBas->date() > kNoDate) {
        where += QStringLiteral(" AND Z.VIZ_AT_DATE >= :TRH1");
        params.insert(QStringLiteral("TRH1"), QDateTime(dtBas->date(), QTime(0, 0)));
    }
    if (dtBit->date() > kNoDate) {
        // The whole last day counts.
        where += QStringLiteral(" AND Z.VIZ_AT_DATE < :TRH2");
        // The limit is midnight after the chosen day, compared with "less than". An end date of
        // 31.03 becomes 01.04 00:00, so a visit on 31.03 at 14:30 is still listed.
        params.insert(QStringLiteral("TRH2"), QDateTime(dtBit->date().addDays(1), QTime(0, 0)));
    }
    if (cbDurum->currentIndex() == 1) where += QStringLiteral(" AND Z.VIZ_STATE = 2");
    else if (cbDurum->currentIndex() == 2) where += QStringLiteral(" AND Z.VIZ_STATE IN (0, 1)");
    QZiyaret->close();
    // Parameters of the previous filter must go, since the new SQL may no longer name them, for
    // example after the dealer is set back to all.
    QZiyaret->clearParams();
    QZiyaret->setSql(QStringLiteral("SELECT Z.VIZ_ID, Z.VIZ_DATE, Z.VIS_USR, Z.VIZ_AT_DATE, Z.VIZ_TYPE, Z.VIZ_DEPT, Z.VIZ_DEALER,"
                                    " Z.VIZ_DUR, Z.VIZ_TO_DEPT, Z.VIZ_TO_WHY, Z.VIZ_EXP, Z.VIZ_STAFF, Z.VIZ_STATE, Z.VIZ_RESULT,"
                                    " Z.VIZ_UPD_DATE FROM ZIYARET Z")
                     + where + QStringLiteral(" ORDER BY Z.VIZ_ID"));
    for (auto it = params.begin(); it != params.end(); ++it) QZiyaret->setParam(it.key(), it.value());
    QZiyaret->open();
    DefineFields(QZiyaret, {{.name = "VIZ_ID", .caption = "No", .width = 6},
                            {.name = "VIZ_DATE", .caption = "KayıtTrh", .width = 11, .format = "dd.MM.yyyy"},
                            {.name = "VIS_USR", .caption = "KayıtEden", .width = 14, .valueList = "cxHqPerson"},
                            {.name = "VIZ_AT_DATE", .caption = "ZiyaretTrh", .width = 11, .format = "dd.MM.yyyy"},
                            {.name = "VIZ_TYPE", .caption = "Ziy.Tip", .width = 7, .valueList = "cxZiyaretTip"},
                            {.name = "VIZ_DEPT", .caption = "Ziy.Dept", .width = 14, .valueList = "cxHqDept"},
                            {.name = "VIZ_DEALER", .caption = "Bayi", .width = 16, .valueList = "cxHqDealer"},
                            {.name = "VIZ_DUR", .caption = "Süre", .width = 5},
                            {.name = "VIZ_TO_DEPT", .caption = "Bayi.Dept.", .width = 8},
                            {.name = "VIZ_TO_WHY", .caption = "Konu", .width = 26},
                            {.name = "VIZ_EXP", .caption = "Açıklama", .width = 26},
                            {.name = "VIZ_STAFF", .caption = "Katılanlar", .width = 22},
                            {.name = "VIZ_STATE", .caption = "Durum", .width = 12, .valueList = "cxZiyaretDurum"},
                            {.name = "VIZ_RESULT", .caption = "Sonuç", .width = 22},
                            {.name = "VIZ_UPD_DATE", .caption = "Günc.Trh", .width = 11, .format = "dd.MM.yyyy"}});
    ApplyFieldCaptions(grid, QZiyaret);
}

// The calendar becomes the form's parent and remembers it for the close rule. The list holds
// guarded pointers because the form deletes itself when closed.
TFormZiyaret *TFormZiyaretBr::openForm(int visitNo, int mode)
{
    auto *f = new TFormZiyaret(visitNo, mode, this);
    forms << f;
    BringToFront(f);
    return f;
}

TFormZiyaret *TFormZiyaretBr::btnYeniClick()
{
    // In mode 1 the form ignores the visit number, so 0 is just a filler.
    return openForm(0, 1);
}

TFormZiyaret *TFormZiyaretBr::btnDegistirClick()
{
    if (!QZiyaret->hasCurrentRow()) return nullptr;
    return openForm(QZiyaret->value(QStringLiteral("VIZ_ID")).toInt(), 0);
}

// The visit is marked, not removed: its row and its ZIYARETP rows stay in the database. Any answer
// but Yes leaves it unchanged, and the fresh query afterwards takes it off the list.
void TFormZiyaretBr::btnSilClick()
{
    if (!QZiyaret->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    MainConnection().exec(QStringLiteral("UPDATE ZIYARET SET VIZ_STATE = 100, VIZ_UPD_DATE = clock_timestamp() WHERE VIZ_ID = :ID"),
                          {{QStringLiteral("ID"), QZiyaret->value(QStringLiteral("VIZ_ID"))}});
    applyFilters();
}

void TFormZiyaretBr::btnSecClick()
{
    // Without picking mode the button is hidden and no visit can be returned, even if this is
    // called directly.
    if (!btnSec->isVisible() || !QZiyaret->hasCurrentRow()) return;
    // The number is stored before closing because ShowDealerVisitCalendar() reads it once the
    // dialog has ended.
    chosen = QZiyaret->value(QStringLiteral("VIZ_ID")).toInt();
    closeForm(QDialog::Accepted);
}

// --- the visit form ------------------------------------------------------------------------

TFormZiyaret::TFormZiyaret(int visitNo, int mode, QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    registerVisitLists();
    setObjectName(QStringLiteral("FormZiyaret"));
    setWindowTitle(QStringLiteral("Ziyaret Formu"));
    // The form frees itself after closing, so a plain pointer to it must not be used after that;
    // keep a QPointer instead.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 680);

    // These columns feed both the INSERT and the UPDATE. VIZ_ID is left out because it is the key
    // and is added separately, and VIZ_STAFF because save() writes it with a statement of its own.
    const QStringList cols{QStringLiteral("VIZ_DATE"),   QStringLiteral("VIS_USR"),    QStringLiteral("VIZ_TYPE"),
                           QStringLiteral("VIZ_DEPT"),   QStringLiteral("VIZ_DEALER"), QStringLiteral("VIZ_AT_DATE"),
                           QStringLiteral("VIZ_DUR"),    QStringLiteral("VIZ_TO_DEPT"), QStringLiteral("VIZ_TO_WHY"),
                           QStringLiteral("VIZ_EXP"),    QStringLiteral("VIZ_RESULT"), QStringLiteral("VIZ_STATE"),
                           QStringLiteral("VIZ_UPD_DATE")};
    QStringList values, sets;
    // For VIZ_DUR this yields ":VIZ_DUR" for the INSERT and "VIZ_DUR = :VIZ_DUR" for the UPDATE,
    // so a column added above reaches both statements.
    for (const QString &c : cols) {
        values << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    QViz = new Dataset(&MainConnection(), this);
    QViz->setObjectName(QStringLiteral("QViz"));
    QViz->setSql(QStringLiteral("SELECT * FROM ZIYARET WHERE VIZ_ID = :ID"));
    // A new visit queries for number -1 so that the dataset opens without a row; the record itself
    // starts with the first edit.
    QViz->setParam(QStringLiteral("ID"), mode == 1 ? -1 : visitNo);
    QViz->setInsertSql(QStringLiteral("INSERT INTO ZIYARET (VIZ_ID, ") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:VIZ_ID, ")
                       + values.join(QStringLiteral(", ")) + QStringLiteral(")"));
    QViz->setModifySql(QStringLiteral("UPDATE ZIYARET SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE VIZ_ID = :OLD_VIZ_ID"));
    // The visit is written together with its participants (save()).
    QViz->setCachedUpdates(true);
    QViz->open();
    DefineFields(QViz, {{.name = "VIZ_ID", .format = "0", .readOnly = true},
                        {.name = "VIZ_TYPE", .readOnly = true},
                        {.name = "VIZ_STAFF", .readOnly = true},
                        {.name = "VIZ_UPD_DATE", .format = "dd.MM.yyyy HH:mm", .readOnly = true}});
    // A new visit starts as type 1 "Genel", the one type on the list, and state 0 "Taslak".
    QViz->onNewRecord = [](Dataset &d) {
        d.setValue(QStringLiteral("VIZ_TYPE"), 1);
        d.setValue(QStringLiteral("VIZ_STATE"), 0);
    };

    if (QViz->hasCurrentRow()) {
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT PERS_ID FROM ZIYARETP WHERE VIZ_ID = :ID"),
                                                 {{QStringLiteral("ID"), visitNo}});
        for (int i = 0; i < r.rowCount(); ++i) participants << r.value(i, 0).toInt();
    }

    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    int row = 0;
    // Each caption and editor pair takes two grid columns: col 0 uses columns 0 and 1, col 1 uses
    // 2 and 3. The row is captured by reference, so the ++row between calls moves later pairs
    // down.
    auto put = [&](int col, const QString &caption, QWidget *editor) {
        g->addWidget(new QLabel(caption, head), row, col * 2);
        g->addWidget(editor, row, col * 2 + 1);
    };
    put(0, QStringLiteral("Talep ID"), BoundEditor<DBEdit>(head, "VIZ_ID", QViz, "VIZ_ID"));
    put(1, QStringLiteral("Ziyaret Tipi"), BoundCombo(head, "VIZ_TYPE", QViz, "VIZ_TYPE", QStringLiteral("cxZiyaretTip")));
    ++row;
    put(0, QStringLiteral("Ziyaret Tarihi"), BoundEditor<DBDateEdit>(head, "VIZ_DATE", QViz, "VIZ_DATE"));
    put(1, QStringLiteral("Hazırlayan"), BoundCombo(head, "VIS_USR", QViz, "VIS_USR", QStringLiteral("cxHqPerson")));
    ++row;
    put(0, QStringLiteral("Bayi"), BoundCombo(head, "VIZ_DEALER", QViz, "VIZ_DEALER", QStringLiteral("cxHqDealer")));
    put(1, QStringLiteral("İlgili Departman"), BoundCombo(head, "VIZ_DEPT", QViz, "VIZ_DEPT", QStringLiteral("cxHqDept")));
    ++row;
    put(0, QStringLiteral("Ziyaret Gerçekleşme Tarihi"), BoundEditor<DBDateEdit>(head, "VIZ_AT_DATE", QViz, "VIZ_AT_DATE"));
    put(1, QStringLiteral("Ziyaret Süresi (Gün)"), BoundEditor<DBEdit>(head, "VIZ_DUR", QViz, "VIZ_DUR"));
    ++row;
    put(0, QStringLiteral("Tanımı"), BoundEditor<DBEdit>(head, "VIZ_TO_WHY", QViz, "VIZ_TO_WHY"));
    put(1, QStringLiteral("Durum"), BoundCombo(head, "VIZ_STATE", QViz, "VIZ_STATE", QStringLiteral("cxZiyaretDurum")));
    ++row;
    put(0, QStringLiteral("Günc.Trh"), BoundEditor<DBEdit>(head, "VIZ_UPD_DATE", QViz, "VIZ_UPD_DATE"));
    contentLayout()->addWidget(head);

    auto *body = new QHBoxLayout;
    auto *memos = new QVBoxLayout;
    for (const auto &[caption, field] : {std::pair{"  Açıklama  ", "VIZ_EXP"}, std::pair{"  Sonuç  ", "VIZ_RESULT"}}) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), this);
        auto *l = new QVBoxLayout(box);
        l->addWidget(BoundEditor<DBMemo>(box, field, QViz, field));
        memos->addWidget(box, 1);
    }
    body->addLayout(memos, 3);
    auto *staff = new QGroupBox(QStringLiteral("Katılanlar"), this);
    auto *sl = new QVBoxLayout(staff);
    lbKatilan = new QListWidget(staff);
    lbKatilan->setObjectName(QStringLiteral("lbKatilan"));
    sl->addWidget(lbKatilan, 1);
    auto *sb = new QHBoxLayout;
    btnKatEkle = AddFormButton(staff, sb, "btnKatEkle", QStringLiteral("Ekle"), [this] {
        const TSorgu r = PickHqPersonnel(1, 0);
        // A result of 0 or less counts as nobody picked.
        if (r.SorguInt > 0) addParticipant(r.SorguInt);
    });
    btnKatSil = AddFormButton(staff, sb, "btnKatSil", QStringLiteral("Çıkar"), [this] {
        // The person's number is taken from the item's data, since the shown name need not be
        // unique.
        if (QListWidgetItem *it = lbKatilan->currentItem()) removeParticipant(it->data(Qt::UserRole).toInt());
    });
    sl->addLayout(sb);
    body->addWidget(staff, 2);
    contentLayout()->addLayout(body, 1);

    btnKaydet = addButton("btnKaydet", QStringLiteral("&Kaydet"), [this] { save(false); });
    btnZiyaretEdildi = addButton("btnZiyaretEdildi", QStringLiteral("&Ziyaret Edildi "), [this] { save(true); });
    // Everything pending is dropped before close(), so the close rule finds no changes and does
    // not ask again. The open edit is cancelled first, then the changes already posted to the
    // cache.
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] {
        if (QViz->isEditing()) QViz->cancel();
        QViz->cancelUpdates();
        m_participantsChanged = false;
        close();
    });
    // Participants are not part of the dataset, so their flag is checked beside it. Any answer but
    // Yes keeps the form open with its changes.
    setCloseRule([this] {
        if (!AnyUnsavedChanges({QViz}) && !m_participantsChanged) return true;
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Değişiklik/Yeni Kayıt iptal edilsin mi?"), BtnYesNoCancel) != Answer::Yes)
            return false;
        if (QViz->isEditing()) QViz->cancel();
        QViz->cancelUpdates();
        m_participantsChanged = false;
        return true;
    });
    showParticipants();
}

// Sorts a copy by name in the user's locale; the participants list keeps its own order. save()
// takes the names from this widget, so VIZ_STAFF follows the sorted order, and a person without a
// known name is stored there by number.
void TFormZiyaret::showParticipants()
{
    QList<QPair<QString, int>> shown;
    for (int id : participants) shown.append({personName(id), id});
    std::sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) { return a.first.localeAwareCompare(b.first) < 0; });
    lbKatilan->clear();
    for (const auto &[name, id] : shown) {
        auto *it = new QListWidgetItem(name.isEmpty() ? QString::number(id) : name, lbKatilan);
        it->setData(Qt::UserRole, id);
    }
}

void TFormZiyaret::addParticipant(int personId)
{
    if (personId <= 0 || participants.contains(personId)) return;
    // Changing the participants alone also puts the visit into edit, which on an empty form starts
    // the new record.
    if (!QViz->isEditing()) QViz->edit();
    participants << personId;
    m_participantsChanged = true;
    showParticipants();
}

void TFormZiyaret::removeParticipant(int personId)
{
    if (!participants.contains(personId)) return;
    if (!QViz->isEditing()) QViz->edit();
    participants.removeAll(personId);
    m_participantsChanged = true;
    showParticipants();
}

// Runs in a fixed order: post to the cache, draw a number for a new visit, write the row, replace
// the participants, store their names, commit, and only then clear the pending state and close.
void TFormZiyaret::save(bool visited)
{
    QViz->writePendingEdits();
    if (!QViz->isEditing()) QViz->edit();   // an empty form starts a new visit
    if (!QViz->isEditing()) return;
    // A plain save leaves the state as chosen in the form.
    if (visited) QViz->setValue(QStringLiteral("VIZ_STATE"), 2);
    QViz->setValue(QStringLiteral("VIZ_UPD_DATE"), ServerNow());
    // Must be read before post(), which ends the insert state. The null check catches a new visit
    // whose earlier save failed: its record was already posted to the cache but still has no
    // number.
    const bool isNew = QViz->state() == Dataset::Insert || QViz->field(QStringLiteral("VIZ_ID")).isNull();
    QViz->post();
    PgConnection &c = MainConnection();
    QStringList names;
    for (int i = 0; i < lbKatilan->count(); ++i) names << lbKatilan->item(i)->text();
    try {
        // Going out of scope without commit() undoes the work, and on an exception that happens
        // before the catch block runs.
        Transaction tx(c);
        if (isNew) {
            // The number is drawn under the table's lock, held until this transaction ends.
            const int id = c.exec(QStringLiteral("SELECT SP_NEW_TABLE_KEY('ZIYARET')")).value(0, 0).toInt();
            // The record was posted without a number, so it is reopened in the cache to receive
            // one before applyUpdates() sends it.
            QViz->edit();
            QViz->setValue(QStringLiteral("VIZ_ID"), id);
            QViz->post();
        }
        const QVariant id = QViz->value(QStringLiteral("VIZ_ID"));
        // The row has to be written before the VIZ_STAFF update below, which finds it by number;
        // for a new visit it would otherwise match nothing.
        QViz->applyUpdates();
        // The participants are replaced as a whole rather than compared. If 5 and 7 were stored
        // and the form now holds 5 and 9, both old rows go and 5 and 9 are inserted.
        c.exec(QStringLiteral("DELETE FROM ZIYARETP WHERE VIZ_ID = :ID"), {{QStringLiteral("ID"), id}});
        for (int person : participants)
            c.exec(QStringLiteral("INSERT INTO ZIYARETP (VIZ_ID, PERS_ID) VALUES (:ID, :P)"),
                   {{QStringLiteral("ID"), id}, {QStringLiteral("P"), person}});
        c.exec(QStringLiteral("UPDATE ZIYARET SET VIZ_STAFF = :S WHERE VIZ_ID = :ID"),
               {{QStringLiteral("ID"), id}, {QStringLiteral("S"), VisitStaffText(names)}});
        tx.commit();
    } catch (...) {
        // Nothing was written: a new visit draws its number again on the next try.
        if (isNew) {
            // Emptying the number makes the next save() treat the visit as new again; left in
            // place, it would lead to an UPDATE path for a row that was rolled back.
            QViz->edit();
            QViz->setValue(QStringLiteral("VIZ_ID"), QVariant());
            QViz->post();
        }
        // Passing the error on skips the clearing and close() below, so the form stays open with
        // its entries and participants.
        throw;
    }
    // Done after the database commit, so a failed save keeps its cached changes. With the cache
    // and the flag settled, close() raises no question about unsaved changes.
    QViz->commitUpdates();
    m_participantsChanged = false;
    close();
}

// --- entry routines ------------------------------------------------------------------------

TSorgu ShowDealerVisitCalendar(int mode)
{
    TSorgu r;
    ClearSorgu(r);
    // -1 tells the caller that no visit was picked, whether the dialog was closed or was not in
    // picking mode.
    r.SorguInt = -1;
    TFormZiyaretBr f(mode);
    if (Ui().execDialog(&f) == QDialog::Accepted && f.chosen >= 0) r.SorguInt = f.chosen;
    return r;
}

TFormZiyaret *ShowDealerVisit(int visitNo, int mode)
{
    // Created without a parent, the form is not owned by another window and lives until it is
    // closed.
    auto *f = new TFormZiyaret(visitNo, mode);
    f->show();
    return f;
}
