// Saved grid layouts of the report windows as a user meets them: the columns arranged with the
// mouse (a header clicked to sort, a column hidden from the header's menu), "Görünümü Sakla",
// the window closed and opened again, then "Listele" (or the list's own reopening) twice.
// The arrangement must come back when the window opens and stay through every reopening.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "reports/call_campaign_reports.h"
#include "reports/claim_list.h"
#include "reports/claim_status_reports.h"
#include "reports/part_availability.h"
#include "reports/report_framework.h"
#include "reports/work_order_list.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Two dealers' claims and work orders: enough rows for the lists that open only with rows.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('L72A', 'L72 ADANA', 'L72 ADANA', 1), "
    "('L72B', 'L72 BURSA', 'L72 BURSA', 1) ON CONFLICT DO NOTHING",
    "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_PLAKA, CL_KM) VALUES "
    "('L72A', 972001, 'L72CH1', 'L72-1', 'CITY15', 'G', '01 L 72', 1200), "
    "('L72B', 972002, 'L72CH2', 'L72-2', 'CITY15', 'G', '16 L 72', 800)",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, PLAKA_NO, ARAC_GIRIS_TRH, KAPANDI) VALUES "
    "('L72A', 'L72-1', 'A', 'L72CH1', '01 L 72', '2026-05-01 08:00', 'E'), "
    "('L72B', 'L72-2', 'A', 'L72CH2', '16 L 72', '2026-05-02 08:00', 'E')",
};

QHeaderView *headerOf(GridView *g) { return g->treeView()->header(); }

QPoint sectionCentre(GridView *g, const QString &field)
{
    QHeaderView *h = headerOf(g);
    const int logical = g->columnIndex(field);
    h->parentWidget()->ensurePolished();
    return {h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2};
}

// A click on the column's header, as the user sorts by it.
void clickHeader(GridView *g, const QString &field)
{
    QTest::mouseClick(headerOf(g)->viewport(), Qt::LeftButton, {}, sectionCentre(g, field));
    QApplication::processEvents();
}

// The header's menu opened over the column and "Bu Kolonu Gizle" chosen in it.
void hideFromHeaderMenu(GridView *g, const QString &field)
{
    bool chosen = false;
    QTimer::singleShot(0, [&chosen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction *a : menu->actions())
            if (a->text() == u"Bu Kolonu Gizle"_s) {
                chosen = true;
                a->trigger();
            }
        menu->close();
    });
    QWidget *viewport = headerOf(g)->viewport();
    const QPoint at = sectionCentre(g, field);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &e);
    QApplication::processEvents();
    QVERIFY2(chosen, "the header's menu did not offer \"Bu Kolonu Gizle\"");
}

struct Arrangement {
    QStringList visible;
    QString sorted;
    QString describe() const { return visible.join(u',') + u" sorted by "_s + sorted; }
    bool operator==(const Arrangement &o) const { return visible == o.visible && sorted == o.sorted; }
};

// Closes a report window; the ones that free themselves on closing are gone afterwards.
void closeWindow(QPointer<QDialog> &f)
{
    if (!f) return;
    f->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete f.data();
}

Arrangement arrangementOf(GridView *g) { return {g->visibleFields(), g->firstSortedField()}; }

// One report window: how it opens (with its rows where it opens only with rows), its grid,
// and how the user lists it again.
struct LayoutCase {
    std::function<QDialog *()> open;
    QString grid;
    std::function<void(Robot &)> listAgain;
};

}   // namespace

Q_DECLARE_METATYPE(LayoutCase)

class TstReportLayouts : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        if (const QString failed = OpenReportDatabase(kFixture, 120, true); !failed.isEmpty()) QFAIL(qPrintable(failed));
        SignInAsReportAdministrator();
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void savedLayoutComesBackAndStaysThroughListing_data()
    {
        QTest::addColumn<LayoutCase>("c");
        const auto listButton = [](Robot &r) { r.click(u"btnList"_s); };
        QTest::newRow("part availability") << LayoutCase{[] { return new TFormRaporSerBul; }, u"cxGrid1DBTableView1"_s, listButton};
        QTest::newRow("dealer warranty performance")
            << LayoutCase{[] { return new TFormBayiGarantiPerformans; }, u"cxGrid1DBTableView1"_s, listButton};
        QTest::newRow("call campaign weeks") << LayoutCase{[] { return new TFormCallReport(false); }, u"cxGrid1DBTableView1"_s, listButton};
        // The claim list opens with its rows and has no "Listele"; it opens again.
        QTest::newRow("claim list") << LayoutCase{[] {
                                                      auto *f = new TFormClaimAList;
                                                      f->run(EmptySorgu());
                                                      return f;
                                                  },
                                                  u"cxGrid1DBTableView1"_s, {}};
        // The work-order list reopens its rows in another order through "Sıralama Değiş".
        QTest::newRow("work-order list") << LayoutCase{[] {
                                                           auto *f = new TFormIsEmirList(EmptySorgu());
                                                           if (!f->run()) qWarning("the work-order list found no rows");
                                                           return f;
                                                       },
                                                       u"cxGrid1DBTableView1"_s, [](Robot &r) {
                                                           r.click(u"btnSiralama"_s);
                                                           r.click(u"rbSira1"_s);
                                                           r.click(u"btnSiralaTamam"_s);
                                                       }};
    }

    void savedLayoutComesBackAndStaysThroughListing()
    {
        QFETCH(LayoutCase, c);
        ScriptedUiScope ui;
        Arrangement saved;
        {
            QPointer<QDialog> f = c.open();
            Robot r(f);
            if (c.listAgain) c.listAgain(r);
            auto *g = r.find<GridView>(c.grid);
            QVERIFY(g);
            const QStringList shown = g->visibleFields();
            QVERIFY2(shown.size() >= 4, qPrintable(shown.join(u',')));
            const QString sortBy = shown[2], hide = shown[1];
            clickHeader(g, sortBy);
            hideFromHeaderMenu(g, hide);
            saved = arrangementOf(g);
            QCOMPARE(saved.sorted.toUpper(), sortBy.toUpper());
            QVERIFY(!saved.visible.contains(hide));
            r.click(u"btnGridSave"_s);
            closeWindow(f);
        }
        QPointer<QDialog> f = c.open();
        Robot r(f);
        auto *g = r.find<GridView>(c.grid);
        QVERIFY2(arrangementOf(g) == saved, qPrintable(u"opened: "_s + arrangementOf(g).describe() + u"\nsaved: "_s + saved.describe()));
        for (int round = 1; c.listAgain && round <= 2; ++round) {
            c.listAgain(r);
            QVERIFY2(arrangementOf(g) == saved, qPrintable(u"listed %1x: "_s.arg(round) + arrangementOf(g).describe() +
                                                           u"\nsaved: "_s + saved.describe()));
        }
        closeWindow(f);
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u" | "_s)));
    }
};

VELMORA_TEST_MAIN(TstReportLayouts)
#include "tst_report_layouts.moc"
