// The dealer organisation chart on a small template: persons of one position side by side
// under its parent with (position, rank) keys, child positions under the first person, an
// empty position without text, a stored cycle drawn once; the template list's keys and
// refusals; the form with both charts.
#include "admin/dealer_org_chart.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

class TestOrgChart : public QObject {
    Q_OBJECT
    PgConnection db, admin;

    QString outline(const TOrgChart &chart)
    {
        QHash<QString, QString> text;
        for (const OrgNode &n : chart.nodes())
            text.insert(n.key, n.text.section(QStringLiteral("\r\n"), 0, 0));
        QStringList out;
        for (const auto &[key, depth] : chart.outline())
            out << QString(depth, QLatin1Char('-')) + key + QLatin1Char('=') + text.value(key);
        return out.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        SetMainConnection(&db);
        CurrentUser = t_user();
        CurrentUser.login = "admin";
        CurrentUser.diger20 = "Y";
        CurrentUser.org_tip = 3;
        // Position 1 (duty 1) over 2 (duty 3) and 3 (duty 9, nobody); position 5 under 2.
        admin.execScript("DELETE FROM BAYIPOZ;"
                         "INSERT INTO BAYIPOZ (POZ_ID, POZ_TANIM, POZ_PARENT, POZ_GOREV) VALUES "
                         "(1, 'Müdür', NULL, 1), (2, 'Teknisyen', 1, 3), (3, 'Boş Pozisyon', 1, 9), (5, 'Çırak', 2, 2);"
                         "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, GOREV1) VALUES "
                         "('0000600301', 'T1', 'Tek Bir', '3'), ('0000600301', 'T2', 'Tek İki', '3'), "
                         "('0000600301', 'T3', 'Tek Üç', '3') ON CONFLICT DO NOTHING;");
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // Three technicians: T1 keeps the position's key and carries the apprentice position;
    // T2 and T3 stand beside him. Positions without a person have no text.
    void dealerChart()
    {
        TOrgChart chart;
        chart.setNodes(DealerChartNodes("0000600301"));
        QCOMPARE(outline(chart), QString("P1#0=Hüseyin Kaya -P2#0=Tek Bir --P5#0= -P2#1=Tek İki -P2#2=Tek Üç "
                                         "-P3#0="));
        for (const OrgNode &n : chart.nodes())
            if (n.key == "P2#1")
                QCOMPARE(n.text, QString("Tek İki\r\nTeknisyen"));
    }

    // A cycle stored in the template (1 under 5, 5 under 2, 2 under 1) still draws, each
    // member once at the top.
    void storedCycle()
    {
        TOrgChart chart;
        chart.setNodes({{"A", "C", "a"}, {"B", "A", "b"}, {"C", "B", "c"}, {"D", "B", "d"}});
        const auto lines = chart.outline();
        QCOMPARE(lines.size(), 4);
        QSet<QString> keys;
        for (const auto &l : lines)
            keys.insert(l.first);
        QCOMPARE(keys.size(), 4);
        chart.setHorizontal(true);   // lays out again without looping
        QVERIFY(!chart.scene()->items().isEmpty());
    }

    // New template rows get the next key; a row without a title is refused and nothing is
    // written.
    void templateList()
    {
        ScriptedUiScope ui;
        TFormBayiOrgSema form;
        QTableWidget *list = form.templateList();
        QCOMPARE(list->rowCount(), 4);
        form.addPosition();
        const int r = list->rowCount() - 1;
        list->item(r, 4)->setText("1");
        QVERIFY(!form.saveTemplate());
        QVERIFY(ui->lastText().contains("Tanım"));
        QCOMPARE(admin.exec("SELECT COUNT(*) FROM BAYIPOZ").value(0, 0).toInt(), 4);
        list->item(r, 2)->setText("Muhasebe");
        list->item(r, 3)->setText("x");
        QVERIFY(!form.saveTemplate());
        list->item(r, 3)->setText("2");
        QVERIFY(form.saveTemplate());
        QCOMPARE(admin.exec("SELECT POZ_ID FROM BAYIPOZ WHERE POZ_TANIM = 'Muhasebe'").value(0, 0).toInt(), 6);
        // A parent that leads back to the row is refused; nothing is written.
        list->item(0, 4)->setText("5");
        QVERIFY(!form.saveTemplate());
        QVERIFY(admin.exec("SELECT POZ_PARENT FROM BAYIPOZ WHERE POZ_ID = 1").isNull(0, 0));
        form.loadTemplate();

        // The template chart: dropping a position on its own descendant is refused, on
        // another position accepted; a double click renames.
        TOrgChart *chart = form.templateChart();
        QVERIFY(chart->isEditable());
        QVERIFY(!form.movePosition("P2#0", "P5#0"));
        QVERIFY(ui->lastText().contains("alt pozisyon"));
        QVERIFY(form.movePosition("P5#0", "P3#0"));
        QCOMPARE(admin.exec("SELECT POZ_PARENT FROM BAYIPOZ WHERE POZ_ID = 5").value(0, 0).toInt(), 3);
        ui->inputValue("Kalfa");
        form.resize(1000, 650);
        form.show();
        form.findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
        QApplication::processEvents();
        QTest::mouseDClick(chart->viewport(), Qt::LeftButton, {}, chart->nodeCentre("P5#0"));
        QCOMPARE(admin.exec("SELECT POZ_TANIM FROM BAYIPOZ WHERE POZ_ID = 5").value(0, 0).toString(), QString("Kalfa"));
        form.findChild<QTabWidget *>("PageControl")->setCurrentIndex(0);
        form.show();
        for (int i = 0; i < form.findChild<QComboBox *>("cmbBayi")->count(); ++i)
            if (form.findChild<QComboBox *>("cmbBayi")->itemData(i).toString() == "0000600301") {
                form.findChild<QComboBox *>("cmbBayi")->setCurrentIndex(i);
                form.showDealer("0000600301");
            }
        QApplication::processEvents();
        SaveScreenshot(&form, "dealer_org_chart.png");
        form.findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
        QApplication::processEvents();
        SaveScreenshot(&form, "dealer_org_template.png");
    }
};

VELMORA_TEST_MAIN(TestOrgChart)
#include "tst_org_chart.moc"
