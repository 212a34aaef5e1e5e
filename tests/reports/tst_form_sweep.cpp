// Every form of the reports subsystem as a user types into it: see tests/support/form_sweep.h.
// Past the common pass, the reports' own steps: each criterion of a criteria dialog is typed
// with the keyboard (a date as ddMMyyyy and removed again, a code and a list typed and
// cleared, a tick and a choice flipped and put back) and held against what the dialog would
// store; then "Tamam" opens the list, pivot or chart over the demo data, which gets the pass
// in its turn (captions, ways out) and tells what it shows. The SQL reports' statement editor
// gets a statement typed and run with F5, its pivot prepared, and every way out tried while
// the statement is unsaved.
#include "tests/support/form_sweep_test.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"

#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/check_combo.h"
#include "reports/report_framework.h"
#include "reports/sql_reports.h"
#include "reports/warranty_menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtCharts/QChartView>

using namespace Qt::StringLiterals;

namespace {

bool takeFocus(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    w->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget());
}

QString shownValue(const QVariant &v) { return v.isNull() || v.toString().isEmpty() ? u"(boş)"_s : v.toString(); }

// Each criterion typed as a user types it and put back as it was, so that "Tamam" lists the
// demo rows of the report's own defaults.
void typeCriteria(ReportCriteriaDialog *dlg, Robot &r, SweepFormReport &rep)
{
    const QString form = dlg->objectName();
    const auto fault = [&](const QString &name, const QString &what) { rep.faults << SweepFault{form, name, what}; };
    const auto expect = [&](const QString &name, const QString &step, const QVariant &want) {
        const QVariant now = dlg->currentValue(name);
        const bool same = want.typeId() == QMetaType::QDate ? now.toDateTime().date() == want.toDate()
                                                             : now.toString() == want.toString();
        if (!same) fault(name, u"%1: the dialog takes %2, %3 expected"_s.arg(step, shownValue(now), shownValue(want)));
        return same;
    };
    for (QLabel *label : dlg->findChildren<QLabel *>()) {
        const QString name = label->objectName().mid(3);
        if (!label->objectName().startsWith(u"lbl"_s) || name.startsWith(u"Hint"_s)) continue;
        QWidget *w = dlg->control(name);
        if (!w) continue;
        if (!w->isVisibleTo(dlg) || !w->isEnabled()) {
            rep.notReached << name + u": disabled by the other criteria"_s;
            continue;
        }
        const QVariant was = dlg->currentValue(name);
        if (auto *cc = qobject_cast<CheckCombo *>(w)) {
            (void)cc;
            rep.notReached << name + u": a list of ticks, ticked in its pop-up (covered by the report's own test)"_s;
        } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
            rep.typed << name + u": criteria date"_s;
            if (!takeFocus(d)) continue;
            r.key(Qt::Key_Delete);
            r.type(u"15032026"_s);
            r.tab();
            expect(name, u"date typed ddMMyyyy"_s, QDate(2026, 3, 15));
            if (!takeFocus(d)) continue;
            r.key(Qt::Key_Delete);
            r.tab();
            expect(name, u"date removed"_s, QVariant());
            if (!was.isNull() && takeFocus(d)) {
                r.key(Qt::Key_Delete);
                r.type(was.toDateTime().date().toString(u"ddMMyyyy"_s));
                r.tab();
                expect(name, u"date typed back"_s, was.toDateTime().date());
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            rep.typed << name + u": criteria code"_s;
            const QString code = e->maxLength() < 3 ? u"1"_s.repeated(e->maxLength()) : u"B01"_s;
            if (!takeFocus(e)) continue;
            r.selectAll();
            r.type(code);
            r.tab();
            expect(name, u"code typed"_s, code);
            if (!takeFocus(e)) continue;
            r.selectAll();
            r.key(Qt::Key_Backspace);
            r.tab();
            expect(name, u"code removed"_s, QString());
            if (!was.toString().isEmpty() && takeFocus(e)) {
                r.selectAll();
                r.type(was.toString());
                r.tab();
            }
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            rep.typed << name + u": criteria list"_s;
            if (!takeFocus(m)) continue;
            r.selectAll();
            r.type(u"B01,B02"_s);
            expect(name, u"list typed with a comma"_s, u"B01\nB02"_s);
            r.selectAll();
            r.key(Qt::Key_Backspace);
            if (!was.toString().isEmpty()) r.type(was.toString().replace(u'\n', u','));
            expect(name, u"list put back"_s, was);
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            rep.typed << name + u": criteria tick"_s;
            if (!takeFocus(c)) continue;
            r.key(Qt::Key_Space);
            expect(name, u"ticked by Space"_s, was.toInt() == 1 ? 0 : 1);
            r.key(Qt::Key_Space);
            r.tab();
            expect(name, u"ticked back"_s, was);
        } else if (auto *b = qobject_cast<QComboBox *>(w)) {
            rep.typed << name + u": criteria choice"_s;
            if (b->count() < 2) {
                rep.notReached << name + u": a choice of fewer than two items"_s;
                continue;
            }
            const int before = b->currentIndex();
            const bool down = before + 1 < b->count();
            if (!takeFocus(b)) continue;
            r.key(down ? Qt::Key_Down : Qt::Key_Up);
            if (b->currentIndex() == before) fault(name, u"choice: the arrow key picks nothing"_s);
            else if (dlg->currentValue(name) == was && b->itemData(b->currentIndex()) != b->itemData(before))
                fault(name, u"choice: shows \"%1\", the dialog keeps %2"_s.arg(b->currentText(), shownValue(was)));
            r.key(down ? Qt::Key_Up : Qt::Key_Down);
            r.tab();
            expect(name, u"choice put back"_s, was);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            rep.typed << name + u": criteria radio"_s;
            QRadioButton *on = nullptr;
            const QList<QRadioButton *> radios = g->findChildren<QRadioButton *>();
            for (QRadioButton *rb : radios)
                if (rb->isChecked()) on = rb;
            if (!on || radios.size() < 2 || !takeFocus(on)) {
                rep.notReached << name + u": no radio button chosen to start from"_s;
                continue;
            }
            // The arrow towards the next button: down a column, or right along a row.
            const bool forward = radios.indexOf(on) + 1 < radios.size();
            const QRadioButton *next = radios.at(radios.indexOf(on) + (forward ? 1 : -1));
            const bool column = next->geometry().left() == on->geometry().left();
            const int there = column ? (forward ? Qt::Key_Down : Qt::Key_Up) : (forward ? Qt::Key_Right : Qt::Key_Left);
            const int back = column ? (forward ? Qt::Key_Up : Qt::Key_Down) : (forward ? Qt::Key_Left : Qt::Key_Right);
            r.key(there);
            if (dlg->currentValue(name) == was) fault(name, u"radio: the arrow key chooses nothing"_s);
            r.key(back);
            r.tab();
            expect(name, u"radio put back"_s, was);
        } else {
            rep.notReached << name + u": a control the sweep does not know"_s;
        }
    }
}

// What a list, pivot or chart shows, for the line; a pivot whose source has rows and that
// offers no field to lay out is a fault.
void tellShown(QWidget *form, SweepFormReport &rep)
{
    QStringList shown;
    for (GridView *g : form->findChildren<GridView *>())
        if (g->isVisibleTo(form) && g->visibleFields().size() > 0)
            shown << g->objectName() + u' ' + QString::number(g->rowCount()) + u" rows"_s;
    for (PivotView *p : form->findChildren<PivotView *>()) {
        if (!p->isVisibleTo(form)) continue;
        shown << p->objectName() + u' ' + QString::number(p->engine().fields().size()) + u" fields"_s;
    }
    for (QChartView *c : form->findChildren<QChartView *>())
        if (c->isVisibleTo(form) && c->chart()) shown << u"chart "_s + QString::number(c->chart()->series().size()) + u" series"_s;
    if (!shown.isEmpty()) rep.editors << u"shown: "_s + shown.join(u", "_s);
}

// The statement editor: a statement typed and run with F5, its pivot prepared, and every way
// out with the statement unsaved.
void sweepStatementEditor(TFormSqlRapor *f, SweepSteps &steps)
{
    Robot &r = *steps.robot;
    SweepFormReport &rep = *steps.report;
    const QString statement = u"SELECT SER_KOD, SER_ADI FROM SERVISLR ORDER BY SER_KOD"_s;
    if (!takeFocus(f->mSql)) {
        rep.notReached << u"mSql: does not take the focus"_s;
        return;
    }
    rep.typed << u"mSql: statement"_s;
    r.selectAll();
    r.type(statement);
    r.key(Qt::Key_F5);
    const int rows = f->cxGrid1DBTableView1->rowCount();
    rep.editors << u"F5: "_s + QString::number(rows) + u" rows"_s;
    if (rows == 0) rep.faults << SweepFault{f->objectName(), u"F5"_s, u"the typed statement shows no row"_s};
    r.click(u"btnPivotHazirla"_s);
    tellShown(f, rep);
    if (f->cxPivot->engine().fields().isEmpty())
        rep.faults << SweepFault{f->objectName(), u"btnPivotHazirla"_s, u"the pivot offers no field of the result"_s};
    QPointer<QPlainTextEdit> m = f->mSql;
    steps.waysOut(f->mSql, [m, statement] { return m && m->toPlainText() == statement; });
}

void reportSteps(QWidget *form, SweepSteps &steps)
{
    if (auto *dlg = qobject_cast<ReportCriteriaDialog *>(form); dlg && steps.depth == 0) {
        typeCriteria(dlg, *steps.robot, *steps.report);
        QPointer<QWidget> ok = dlg->findChild<QWidget *>(u"btnTamam"_s);
        steps.next(u"Tamam"_s, [ok] {
            if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        });
        return;
    }
    if (auto *f = qobject_cast<TFormSqlRapor *>(form)) {
        sweepStatementEditor(f, steps);
        return;
    }
    if (steps.depth > 0) tellShown(form, *steps.report);
}

// What the sweep finds in these forms that is the system's own rule, with the rule.
QHash<QString, QString> known()
{
    // The prospect list's first page lists the whole prospect row with its dealer name, notes,
    // year and month: the columns the report names carry their captions, the other columns of
    // the card are headed by their names. Each by name.
    const QStringList prospectColumns{
        u"PM_ALIMSEKLI"_s, u"PM_ARACDEG"_s, u"PM_BILGI"_s, u"PM_CARIKOD"_s, u"PM_CCKAD1"_s, u"PM_CCKAD2"_s,
        u"PM_CCKAD3"_s, u"PM_CCKDT1"_s, u"PM_CCKDT2"_s, u"PM_CCKDT3"_s, u"PM_DTAR"_s, u"PM_DTARIH"_s, u"PM_DYER"_s,
        u"PM_DYERI"_s, u"PM_EMAIL"_s, u"PM_ESAD"_s, u"PM_EVLITAR"_s, u"PM_FAALCINS"_s, u"PM_FAKS"_s, u"PM_GRUP"_s,
        u"PM_GRUPAD"_s, u"PM_HOBILER"_s, u"PM_ISDURUM"_s, u"PM_KACNBUMAR"_s, u"PM_KACNMARKA"_s, u"PM_KAYIP1"_s,
        u"PM_KAYIP2"_s, u"PM_KAYIP3"_s, u"PM_KAYIP4"_s, u"PM_KAYIP5"_s, u"PM_KAYIPDIGER"_s, u"PM_KAYIPNOT1"_s,
        u"PM_KAYIPNOT2"_s, u"PM_KAYIPNOT3"_s, u"PM_KAYIPNOT4"_s, u"PM_KAYIPNOT5"_s, u"PM_KIMLIKNO"_s,
        u"PM_KULLKISI"_s, u"PM_MEDDUR"_s, u"PM_MERID"_s, u"PM_MESLEK"_s, u"PM_MODEL1"_s, u"PM_MODEL2"_s,
        u"PM_MODEL3"_s, u"PM_MODEL4"_s, u"PM_MRID"_s, u"PM_MUS_TIP"_s, u"PM_NEDEN"_s, u"PM_OGRENIM"_s,
        u"PM_ONCBAYI"_s, u"PM_ONKM"_s, u"PM_ONMARKA"_s, u"PM_ONMODEL"_s, u"PM_ONMODYIL"_s, u"PM_ORG_TIP"_s,
        u"PM_OZEL1"_s, u"PM_OZEL2"_s, u"PM_OZEL3"_s, u"PM_PARKIRA1"_s, u"PM_PARKIRA2"_s, u"PM_PARKIRA3"_s,
        u"PM_PARKIRA4"_s, u"PM_PARKIRA5"_s, u"PM_PARKOZ1"_s, u"PM_PARKOZ2"_s, u"PM_PARKOZ3"_s, u"PM_PARKOZ4"_s,
        u"PM_PARKOZ5"_s, u"PM_RAKIP"_s, u"PM_REFERANS"_s, u"PM_SEKTOR"_s, u"PM_SEVIYE"_s, u"PM_SIGORTA"_s,
        u"PM_SIRADR"_s, u"PM_SIRARAC"_s, u"PM_SIRFAX"_s, u"PM_SIRIL"_s, u"PM_SIRILCE"_s, u"PM_SIRKET"_s,
        u"PM_SIRPARK"_s, u"PM_SIRPK"_s, u"PM_SIRTEL"_s, u"PM_TAKASDVZ"_s, u"PM_TAKASFYT"_s, u"PM_TAKASMI"_s,
        u"PM_TAVMUS"_s, u"PM_TAVMUS_AD"_s, u"PM_TAVMUS_SOYAD"_s, u"PM_TAVMUS_TEL"_s, u"PM_TEL3"_s, u"PM_TEL4"_s,
        u"PM_TESTNO"_s, u"PM_TESTSURUS"_s, u"PM_TESTSURUS_TRH"_s, u"PM_TIP1"_s, u"PM_TIP2"_s, u"PM_TKSMTR"_s,
        u"PM_UNVAN"_s, u"PM_URL"_s, u"PM_YEDEK"_s, u"PM_YENIMOD"_s};
    QHash<QString, QString> k;
    for (const QString &c : prospectColumns)
        k.insert(u"FormPotMList/cxGrid0DBTableView1."_s + c, u"the prospect list's first page lists the whole prospect row; a column the report does not name is headed by its name"_s);
    return k;
}

}   // namespace

class TstFormSweepReports : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepReports()
        : FormSweepTest(u"reports"_s, known())
    {
    }

protected:
    void prepare(FormSweep &sweep, QList<SweepTarget> &targets) override
    {
        sweep.setFormSteps(reportSteps);
        // The buttons of the warranty reports' sub-menu, each as a user presses it there.
        for (const WarrantyMenuButton &b : WarrantyMenuButtons()) {
            if (!b.run) continue;
            const QString component = b.component;
            targets << SweepTarget{u"reports"_s, u"warranty menu"_s, component, {}, [component](TAnaForm &) {
                                       auto *menu = new TFormGarantiGenel;
                                       menu->show();
                                       if (QPushButton *p = menu->button(component); p && p->isEnabled())
                                           QTest::mouseClick(p, Qt::LeftButton);
                                       delete menu;
                                   }};
        }
    }
};

VELMORA_TEST_MAIN(TstFormSweepReports)
#include "tst_form_sweep.moc"
