// Every form that the main window's commands and the subsystems' entry routines open, left
// with Escape as a user leaves it, on the demo data: without a change it closes; with a change
// typed into one of its fields the form's refusal or question appears and the form keeps what
// was typed.
#include "velmora/commands.h"
#include "velmora/neighbours.h"

#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "parts/parts_services.h"
#include "sales/credit_applications.h"
#include "sales/dealer_requests.h"
#include "sales/dealer_visits.h"
#include "sales/visit_plans.h"
#include "sales/sales_services.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/velmora/administrator.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// A change typed into a form, and how to tell that the form still holds it.
struct Change {
    QString where;
    std::function<bool()> kept;
};

const QString kTyped = u"Q7"_s;

// Whether a bound editor takes a change: shown, enabled, writable, over a field of a dataset
// with a current row (of text when `text`).
bool takesChange(QWidget *e, FieldLink &link, bool text = false)
{
    Dataset *d = link.dataset();
    return e->isVisible() && e->isEnabled() && link.isWritable() && d && d->hasCurrentRow() && link.field()
           && (!text || link.field()->type() == QMetaType::QString);
}
bool takesText(QWidget *e, FieldLink &link) { return takesChange(e, link, true); }

// Changes the value of a bound editor of kind E as a user does with the key `key` (the robot
// reaches it as Tab would); the change is kept while the editor shows what the key made of it.
template <class E, class State> std::optional<Change> changeWithKey(Robot &r, QWidget *form, Qt::Key key, State state)
{
    for (E *e : form->findChildren<E *>()) {
        if (!takesChange(e, e->link())) continue;
        const auto before = state(e);
        r.clickInto(e);
        r.key(key);
        const auto after = state(e);
        if (after == before || !e->link().dataset()->isEditing()) continue;   // nothing to pick, or refused
        QPointer<E> p = e;
        return Change{e->objectName(), [p, after, state] { return p && state(p.data()) == after; }};
    }
    return std::nullopt;
}

// Types into a field of the form through the robot: a bound text box or memo, a tick, a pick
// from a drop-down, a date or number stepped, or a cell of a list typed into and left with
// Return. The typed editor keeps the focus; nothing is written for it.
std::optional<Change> changeAField(Robot &r, QWidget *form)
{
    for (DBEdit *e : form->findChildren<DBEdit *>()) {
        if (e->isReadOnly() || !takesText(e, e->link())) continue;
        r.clickInto(e);
        r.key(Qt::Key_End);
        r.type(kTyped);
        if (!e->text().endsWith(kTyped)) continue;   // the form refused the edit
        QPointer<DBEdit> p = e;
        const QString text = e->text();
        return Change{e->objectName(), [p, text] { return p && p->text() == text; }};
    }
    for (DBMemo *m : form->findChildren<DBMemo *>()) {
        if (m->isReadOnly() || !takesText(m, m->link())) continue;
        r.clickInto(m);
        r.key(Qt::Key_End, Qt::ControlModifier);
        r.type(kTyped);
        if (!m->toPlainText().endsWith(kTyped)) continue;
        QPointer<DBMemo> p = m;
        const QString text = m->toPlainText();
        return Change{m->objectName(), [p, text] { return p && p->toPlainText() == text; }};
    }
    if (auto c = changeWithKey<DBCheckBox>(r, form, Qt::Key_Space, [](DBCheckBox *b) { return b->isChecked(); })) return c;
    if (auto c = changeWithKey<DBComboBox>(r, form, Qt::Key_Down, [](DBComboBox *b) { return b->currentIndex(); })) return c;
    if (auto c = changeWithKey<DBLookupCombo>(r, form, Qt::Key_Down, [](DBLookupCombo *b) { return b->currentIndex(); })) return c;
    if (auto c = changeWithKey<DBSpinEdit>(r, form, Qt::Key_Up, [](DBSpinEdit *b) { return b->value(); })) return c;
    if (auto c = changeWithKey<DBDateEdit>(r, form, Qt::Key_Up, [](DBDateEdit *b) { return b->date(); })) return c;
    // A cell of an editable grid over a dataset: the list's own grid, or a grid of lines.
    for (GridView *g : form->findChildren<GridView *>()) {
        auto *m = qobject_cast<DatasetModel *>(g->sourceModel());
        Dataset *d = m ? m->dataset() : nullptr;
        if (!g->isVisible() || !g->isEditable() || !d || !d->hasCurrentRow() || d->isReadOnly()) continue;
        if (auto *list = qobject_cast<TFormListeBr *>(form); list && g == list->dbgridbr && !list->editable) continue;
        for (int i = 0; i < d->fieldCount(); ++i) {
            const Field &f = d->fieldAt(i);
            if (f.type() != QMetaType::QString || f.isReadOnly() || !f.isVisible() || f.kind() != FieldKind::Data) continue;
            const int col = g->columnIndex(f.name());
            if (col < 0 || g->treeView()->isColumnHidden(col)) continue;
            const QModelIndex cell = g->gridModel()->indexOfSourceRow(d->recNo(), col);
            if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable)) continue;
            // The grid opens the cell's editor on the current row; the robot types at the end
            // of its text and leaves it with Return, as a user does.
            if (!g->editCell(d->recNo(), f.name())) continue;
            if (!g->treeView()->viewport()->isAncestorOf(QApplication::focusWidget())) continue;   // no editor opened
            r.key(Qt::Key_End);
            r.type(kTyped);
            r.key(Qt::Key_Return);
            const QString name = f.name();
            const QString text = d->value(name).toString();
            if (!text.endsWith(kTyped)) break;   // the grid refused the value
            QPointer<Dataset> pd = d;
            return Change{name, [pd, name, text] {
                              return pd && (pd->isEditing() || pd->updatesPending()) && pd->value(name).toString() == text;
                          }};
        }
    }
    return std::nullopt;
}

// Why a form takes no change: what it holds instead of an editable field.
QString whyNoChange(QWidget *form)
{
    int editors = 0, writable = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        FieldLink *link = w->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly);
        if (!link) continue;
        ++editors;
        if (link->isWritable() && w->isVisible() && w->isEnabled()) ++writable;
    }
    int grids = 0;
    for (GridView *g : form->findChildren<GridView *>()) grids += g->isEditable() ? 1 : 0;
    if (editors == 0 && grids == 0)
        return qobject_cast<TFormListeBr *>(form) ? u"a list whose records open in an editor it did not open here"_s
                                                  : u"no bound editor and no editable grid (a report's criteria, a view)"_s;
    if (writable == 0 && grids == 0) return u"%1 bound editors, none writable here (no current row or read-only)"_s.arg(editors);
    return u"%1 writable editors and %2 editable grids, none took the typed value"_s.arg(writable).arg(grids);
}

struct Outcome {
    QString form;
    bool opened = false, hadField = false, closed = false, kept = false;
    QString field, why;
    QStringList said;
};

// Leaves the form with Escape (after a change when asked) and tells what happened.
Outcome leaveWithEscape(QWidget *form, bool change, ScriptedUi &ui, bool fromList = false);

// The editor a list opens on its current record with "Değiştir", changed and left with Escape
// as any form; none when the list opens no editor of its own.
std::optional<Outcome> leaveListEditor(Robot &r, TFormListeBr *list, ScriptedUi &ui)
{
    if (!list->btnEdit || !list->btnEdit->isVisible() || !list->btnEdit->isEnabled()) return std::nullopt;
    std::optional<Outcome> inner;
    ui.setDialogFallback([&](QDialog *d) {
        if (!inner) inner = leaveWithEscape(d, true, ui, true);
        return int(QDialog::Rejected);
    });
    QList<QPointer<QWidget>> shownBefore;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) shownBefore << w;
    r.click(list->btnEdit->objectName());
    ui.setDialogFallback([](QDialog *) { return int(QDialog::Rejected); });
    QList<QPointer<QWidget>> opened;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !shownBefore.contains(w) && !w->inherits("QMenu")) opened << w;
    if (!inner && !opened.isEmpty()) inner = leaveWithEscape(opened.last(), true, ui, true);
    for (const QPointer<QWidget> &w : opened)
        if (w) delete w.data();
    if (inner) inner->form = list->objectName() + u" > "_s + inner->form;
    return inner;
}

Outcome leaveWithEscape(QWidget *form, bool change, ScriptedUi &ui, bool fromList)
{
    Outcome o;
    o.form = form->objectName();
    o.opened = true;
    Robot r(form);
    std::optional<Change> c;
    if (change) {
        c = changeAField(r, form);
        if (!c && !fromList)
            if (auto *list = qobject_cast<TFormListeBr *>(form))
                if (std::optional<Outcome> edited = leaveListEditor(r, list, ui)) return *edited;
        if (!c) {
            o.why = whyNoChange(form);
            return o;
        }
        o.hadField = true;
        o.field = c->where;
    }
    const int before = int(ui.messages.size());
    ui.answer(Answer::Cancel);   // a question is answered "stay"; a refusal needs no answer
    QWidget *focus = QApplication::focusWidget();
    QPointer<QWidget> alive = form;
    QTest::keyClick(focus && (focus == form || form->isAncestorOf(focus)) ? focus : form, Qt::Key_Escape);
    o.closed = !alive || !form->isVisible();
    for (int i = before; i < ui.messages.size(); ++i) o.said << ui.messages[i].text;
    ui.dropAnswers();
    if (c && alive) o.kept = c->kept();
    return o;
}

QWidget *mainWindowOf(QWidget *w)
{
    return qobject_cast<TAnaForm *>(w);
}

// Opens what `open` opens, a modal form (through the scripted user) or a window, and leaves
// it with Escape.
Outcome openAndLeave(const std::function<void()> &open, bool change, ScriptedUi &ui)
{
    Outcome o;
    bool first = true;
    ui.setDialogFallback([&](QDialog *d) {
        if (!first) return int(QDialog::Rejected);   // a dialog the form opens of its own
        first = false;
        o = leaveWithEscape(d, change, ui);
        return int(QDialog::Rejected);
    });
    QList<QPointer<QWidget>> shownBefore;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) shownBefore << w;
    RunGuarded(open);
    ui.setDialogFallback({});
    QList<QPointer<QWidget>> opened;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !shownBefore.contains(w) && !mainWindowOf(w) && !w->inherits("QMenu")) opened << w;
    if (first && !opened.isEmpty()) o = leaveWithEscape(opened.last(), change, ui);
    for (const QPointer<QWidget> &w : opened)
        if (w) delete w.data();
    return o;
}

// The save-or-cancel cards whose Escape presses their "Vazgeç" (cancel) button.
const QStringList &escapeIsCancel()
{
    static const QStringList cards{u"FormAracSakla"_s, u"GrupForm"_s, u"FormStokSakla"_s, u"FormCariSakla"_s,
                                   u"FormTelRap"_s};
    return cards;
}

// The tables of the order settings and the technical-campaign form post the typed row on the
// way out, as their close button does; the marketing card list's grid and the survey question
// catalogue's grids store a cell when it is left. Either way Escape finds the change stored
// and closes. The parameter lists post the typed row on the way out as "Çıkış" does.
const QStringList &escapeSaves()
{
    static const QStringList forms{u"FormIskontoBr"_s, u"FormRabatBr"_s, u"FormSipTipBr"_s, u"FormKotaBr"_s, u"FormParamsBr"_s,
                                   u"FormKampanya2"_s, u"FormMusteriKartBr"_s, u"FormSorular"_s};
    return forms;
}

QVariant firstValue(const QString &sql)
{
    return MainConnection().exec(sql).value(0, 0);
}

} // namespace

class TstEscapeClose : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;

    // The editors that the lists and the other subsystems open through the entry routines, on
    // a record of the demo data.
    static QList<std::pair<QString, std::function<void()>>> entryRoutines()
    {
        return {
            {u"ShowControlForm"_s, [] { ShowControlForm(firstValue(u"SELECT MIN(KF_ID) FROM KONTFORMM"_s).toInt()); }},
            {u"ShowTechnicalSupportForm"_s, [] { ShowTechnicalSupportForm(firstValue(u"SELECT MIN(TDT_NO) FROM TDTFORM"_s).toInt()); }},
            {u"ShowQualityReportEditor"_s, [] {
                 const PgResult r = MainConnection().exec(u"SELECT UKR_BAYI, UKR_ID FROM UKRM ORDER BY UKR_ID LIMIT 1"_s);
                 ShowQualityReportEditor(r.value(0, 0).toString(), r.value(0, 1).toInt());
             }},
            {u"ShowVehicleCard"_s, [] { ShowVehicleCard(firstValue(u"SELECT MIN(SASE_NO) FROM ARAC"_s).toString(), false); }},
            {u"ShowWorkOrder"_s, [] {
                 const PgResult r = MainConnection().exec(u"SELECT SERVIS_KOD, IS_EMRI_NO FROM ISEMRI ORDER BY IS_EMRI_NO LIMIT 1"_s);
                 ShowWorkOrder(r.value(0, 0).toString(), r.value(0, 1).toString());
             }},
            {u"EditAccountCard"_s, [] { EditAccountCard(firstValue(u"SELECT MIN(CARI_KOD) FROM CARI"_s).toString(), false); }},
            {u"EditProductGroup"_s, [] { EditProductGroup(firstValue(u"SELECT MIN(GRUP_KODU) FROM GRUP"_s).toString(), false); }},
            {u"EditStockCard"_s, [] { EditStockCard(false, firstValue(u"SELECT MIN(STOK_NO) FROM STOK"_s).toDouble()); }},
            {u"ShowDocumentForm"_s, [] {
                 const PgResult r = MainConnection().exec(u"SELECT BEL_TIP, BEL_ID FROM BELGEFORM ORDER BY BEL_ID LIMIT 1"_s);
                 ShowDocumentForm(r.value(0, 0).toInt(), r.value(0, 1).toInt());
             }},
            {u"ShowPhoneReport"_s, [] { ShowPhoneReport(firstValue(u"SELECT MIN(SNO) FROM TELRAP"_s).toDouble()); }},
            {u"ShowDevicesAndTools"_s, [] { ShowDevicesAndTools(); }},
            {u"ShowCoreStockEntry"_s, [] { ShowCoreStockEntry(); }},
            {u"ShowDocuments"_s, [] { Neighbours().showDocuments(102, firstValue(u"SELECT MIN(TDT_NO) FROM TDTFORM"_s), 0, 0); }},
            {u"ShowChangeHistory"_s, [] { Neighbours().showChangeHistory(u"STOK"_s, QVariant(1)); }},
            {u"PickVehicle"_s, [] { Neighbours().pickVehicle(0, 0, 0); }},
            {u"PickStockItem"_s, [] { Neighbours().pickStockItem(0); }},
            {u"PickAccountRecord"_s, [] { Neighbours().pickAccountRecord(0, QString()); }},
            {u"PickHqPersonnel"_s, [] { g_pickHqPersonnel(0, 0); }},
            {u"ShowTechnicalCampaignStatements"_s, [] { Neighbours().showTechnicalCampaignStatements(); }},
            {u"ShowDealerVisit"_s, [] { ShowDealerVisit(firstValue(u"SELECT MIN(VIZ_ID) FROM ZIYARET"_s).toInt(), 0); }},
            {u"ShowDealerRequest"_s, [] {
                 const PgResult r = MainConnection().exec(u"SELECT REQ_TYPE, REQ_ID FROM TALEP WHERE REQ_STATE < 3 ORDER BY REQ_ID LIMIT 1"_s);
                 ShowDealerRequest(r.value(0, 0).toInt(), r.value(0, 1).toInt(), 0);
             }},
            {u"ShowDealerVisitPlan"_s, [] {
                 const PgResult r = MainConnection().exec(u"SELECT BAYI, YIL, HAFTA FROM AKTIFZ WHERE STATU = 1 ORDER BY YIL, HAFTA LIMIT 1"_s);
                 ShowDealerVisitPlan(r.value(0, 0).toString(), r.value(0, 1).toInt(), r.value(0, 2).toInt(), 0);
             }},
            {u"EditCreditApplication"_s, [] { EditCreditApplication(firstValue(u"SELECT MIN(BV_ID) FROM KREDIBASVURU"_s).toInt()); }},
            {u"ShowAfterSalesOffer"_s, [] { ShowAfterSalesOffer(0, 0, firstValue(u"SELECT MIN(TEK_NO) FROM TEKLIFM"_s).toDouble()); }},
        };
    }

    void rows()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("change");
        for (const MainCommand &c : MainWindowCommands())
            if (CommandAvailable(c, CurrentUser) && c.component != u"btnCikis"_s && c.component != u"k1"_s) {
                QTest::newRow(qPrintable(c.component + u" unchanged"_s)) << u"command"_s << c.component << false;
                QTest::newRow(qPrintable(c.component + u" changed"_s)) << u"command"_s << c.component << true;
            }
        for (const auto &[name, open] : entryRoutines()) {
            QTest::newRow(qPrintable(name + u" unchanged"_s)) << u"entry"_s << name << false;
            QTest::newRow(qPrintable(name + u" changed"_s)) << u"entry"_s << name << true;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        DM1().UniConnection1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        DM1().ADOConnection1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        CurrentUser = CommandTestAdministrator();
        ConnectNeighbours();
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        CurrentUser = t_user();
    }

    void escapeAsksOrCloses_data() { rows(); }
    void escapeAsksOrCloses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, change);
        ScriptedUiScope ui;
        TAnaForm mainWindow;
        ApplyMainWindowCommands(mainWindow);
        mainWindow.show();
        std::function<void()> open;
        if (kind == u"command"_s) {
            if (!mainWindow.isComponentEnabled(name)) QSKIP("the command is disabled here");
            open = [&] { mainWindow.click(name); };
        } else {
            for (const auto &[n, o] : entryRoutines())
                if (n == name) open = o;
        }
        if (!change) {
            const Outcome o = openAndLeave(open, false, ui.ui());
            if (!o.opened) QSKIP("no form of its own (a detail pane, a program, a message)");
            QVERIFY2(o.closed, qPrintable(o.form + u" stayed open: "_s + o.said.join(u" | "_s)));
            QVERIFY2(o.said.isEmpty() || ui->questions.isEmpty(), qPrintable(o.form + u" asked: "_s + o.said.join(u" | "_s)));
            return;
        }
        const Outcome o = openAndLeave(open, true, ui.ui());
        if (!o.opened) QSKIP("no form of its own (a detail pane, a program, a message)");
        // A read-only list, a report's criteria or a form whose records open in an editor of
        // their own: nothing typed here is stored, so there is nothing Escape could lose.
        if (!o.hadField) QSKIP(qPrintable(o.form + u": "_s + o.why));
        qInfo().noquote() << o.form << o.field << (o.said.isEmpty() ? u"-"_s : o.said.join(u" | "_s));
        const QString shown = o.form.section(u" > "_s, -1);   // the editor a list opened, or the form
        if (escapeIsCancel().contains(shown)) {
            // Escape is these cards' "Vazgeç": the card closes and drops the change, as the button does.
            QVERIFY2(o.closed, qPrintable(o.form + u" stayed open"_s));
            return;
        }
        if (escapeSaves().contains(shown)) {
            QVERIFY2(o.closed, qPrintable(o.form + u" stayed open"_s));
            QVERIFY2(!o.said.join(u' ').contains(u"Hata"_s), qPrintable(o.form + u" did not store: "_s + o.said.join(u" | "_s)));
            return;
        }
        QVERIFY2(!o.closed, qPrintable(o.form + u" closed and dropped the change in "_s + o.field));
        QVERIFY2(!o.said.isEmpty(), qPrintable(o.form + u" stayed open without a word"_s));
        QVERIFY2(o.kept, qPrintable(o.form + u" lost the typed value of "_s + o.field));
    }
};

VELMORA_TEST_MAIN(TstEscapeClose)
#include "tst_escape_close.moc"
