// The user-defined SQL reports: the parameter parser as a case table (":A,:B", literals,
// casts, comments), the typed values, the refusals of the read-only run as a case table with
// the database unchanged, the time limit, the report list per user, an administrator's save,
// reload and run with the layout kept, a plain user's two F5, two saves at once, and a bad
// date parameter; refusals and failures as the user reads them, the bounds of a result, a COPY,
// and a stored report's parameters, changed statement, pivot and Escape.
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/report_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/runtime/runtime_state.h"
#include "reports/report_framework.h"
#include "reports/sql_reports.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QScopeGuard>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Condenses the watched state into one MD5, so a test can compare it before and after a refused
// statement. Rows are aggregated in sorted order, so their physical position does not change the
// result. STOK and SQLRAPOR must hold rows: string_agg over an empty table is NULL, and that turns
// the whole concatenation NULL.
QString fingerprint(PgConnection &c)
{
    // The sequence is part of the sum because a step taken by nextval survives a rollback and
    // shows in no table. Large objects are counted for a similar reason: they live outside the
    // tables of the schema.
    return c.exec(u"SELECT md5((SELECT string_agg(t::text, '|' ORDER BY t::text) FROM STOK t) || '#' || "
                  "(SELECT count(*) FROM LOGISLEM)::text || '#' || (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM SQLRAPOR t) "
                  "|| '#' || (SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class "
                  "WHERE relnamespace = current_schema()::regnamespace) || '#' || "
                  "(SELECT last_value::text FROM logislem_log_id_seq) || '#' || "
                  "(SELECT count(*) FROM pg_largeobject_metadata)::text)"_s)
        .value(0, 0)
        .toString();
}

// Keys reach a window's shortcuts only while it is the active one.
void press(QWidget *w, Qt::Key key)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, key);
}

// A plain user's own sign-in, as the main connection of his workstation holds it.
ConnectionSettings plainUser() { return UserSettings(u"mehmet.demir"_s, u"KULlan26"_s); }

// Runs the dataset's statement as the plain user, although callers build the dataset on the
// administrator's connection: the openConnection hook opens a separate connection with his
// settings. A DbError passes through to the caller.
void runReadOnly(Dataset &d)
{
    ReportRunOptions o;
    // The settings are copied into the lambda, so it does not depend on anything local to this
    // function when the run calls it.
    o.openConnection = [base = plainUser()](PgConnection &c, QString *) { OpenUserReportConnection(c, base, nullptr); };
    o.after = [](PgConnection &c) {
        // Ends a transaction the run left open. After a failed statement PostgreSQL accepts
        // nothing but a rollback in that transaction.
        if (c.inTransaction()) c.rollback();
    };
    RunReportQuery(d, o);
}

}   // namespace

// Qt Test runs the slots in the order they are declared, all on one database, and some leave rows
// behind. reportListPerUser expects exactly reports 1 and 2, so it has to stay before the tests
// that add reports with a rights row for the administrator.
class TstSqlReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // Stays the administrator's connection whatever loginAs sets, so the tests use it to prepare
    // and check data that a plain user may not touch.
    PgConnection &db() { return DM1().Database1(); }
    // Switches only the application's idea of who is signed in; the role of the database
    // connection does not change. The whole record is reset first, so no field of the previous
    // test's user remains.
    void loginAs(const QString &login, const QString &type)
    {
        CurrentUser = t_user();
        CurrentUser.login = login;
        CurrentUser.name = login;
        CurrentUser.u_type = type;
        CurrentUser.org_tip = 3;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // The workstation of the administrator signed in as himself: the window's reports run
        // on his own role.
        DM1().Database1().open(UserSettings(u"admin"_s, u"YONetim26"_s));
        SetMainConnection(&DM1().Database1());
    }
    // The environment is a member and is destroyed only with the test object, so the global
    // pointer is cleared while the environment still exists.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void parameterParser_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params");   // name/type/caption
        QTest::newRow("no colon") << "SELECT 1" << QStringList{};
        // With no type prefix the type falls back to STR and the caption is the whole name.
        QTest::newRow("comma ends a name") << "SELECT * FROM T WHERE X IN (:A,:B)" << QStringList{u"A/STR/A"_s, u"B/STR/B"_s};
        // Names are matched without regard to case, and the first spelling is kept: ":Bolge" and
        // ":bolge" make one parameter, "Bolge".
        QTest::newRow("written twice") << "WHERE a = :Bolge OR b = :bolge" << QStringList{u"Bolge/STR/Bolge"_s};
        // The part before the first underscore gives the type, and the rest becomes the caption
        // with underscores turned into blanks. The name keeps its prefix, since the statement
        // refers to it in full.
        QTest::newRow("date") << "WHERE d >= :DT_Baslangic_Tarihi"
                              << QStringList{u"DT_Baslangic_Tarihi/DT/Baslangic Tarihi"_s};
        QTest::newRow("dealer and integer") << "WHERE k = :STR_Bayi_Kod AND y = :INT_Yil"
                                            << QStringList{u"STR_Bayi_Kod/STR/Bayi Kod"_s, u"INT_Yil/INT/Yil"_s};
        QTest::newRow("colon and blank") << "SELECT 'a' : b" << QStringList{};
        // The ":30" inside the quotes must not become a parameter; only the name after the literal
        // counts.
        QTest::newRow("time in a literal") << "WHERE t > '12:30' AND c = :CHK_Acik" << QStringList{u"CHK_Acik/CHK/Acik"_s};
        // Three places where a colon starts no parameter: the "::" of a cast, a line comment up to
        // its line break and a block comment. The real parameter comes last, so a parser that lost
        // its place in any of them would miss it.
        QTest::newRow("cast and comment") << "SELECT x::int -- :Yorum\n/* :Not */ FROM T WHERE f = :FL_Oran"
                                          << QStringList{u"FL_Oran/FL/Oran"_s};
    }
    // Each parameter is flattened to "name/type/caption", so one list comparison covers number,
    // order and all three fields.
    void parameterParser()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, params);
        QStringList got;
        for (const SqlReportParam &p : ParseSqlReportParams(sql)) got << p.name + u'/' + p.type + u'/' + p.caption;
        QCOMPARE(got, params);
    }

    void parameterValues()
    {
        // The braces fill name, type, caption and the typed text, in that order. An empty text
        // gives a null, and the next check asks that this null still carries the integer type.
        QCOMPARE(SqlReportParamValue({u"INT_A"_s, u"INT"_s, u"A"_s, {}}).isNull(), true);
        QCOMPARE(SqlReportParamValue({u"INT_A"_s, u"INT"_s, u"A"_s, {}}).typeId(), int(QMetaType::Int));
        QCOMPARE(SqlReportParamValue({u"CHK_A"_s, u"CHK"_s, u"A"_s, u"0"_s}).toInt(), 0);
        // The text is read as day.month.year; 31 could not be a month, so a swapped order would
        // fail here.
        QCOMPARE(SqlReportParamValue({u"DT_A"_s, u"DT"_s, u"A"_s, u"31.03.2026"_s}).toDateTime().date(), QDate(2026, 3, 31));
        // Unreadable text raises DbError instead of turning into a null, which would run the
        // report with a condition the user never meant. "1x" shows that a number followed by other
        // characters is refused as a whole.
        QVERIFY_THROWS_EXCEPTION(DbError, SqlReportParamValue({u"DT_A"_s, u"DT"_s, u"A"_s, u"abc"_s}));
        QVERIFY_THROWS_EXCEPTION(DbError, SqlReportParamValue({u"INT_A"_s, u"INT"_s, u"A"_s, u"1x"_s}));
    }

    void userReportsCannotWrite_data()
    {
        QTest::addColumn<QString>("sql");
        // RETURNING gives the writing statements a result set, so they cannot be refused merely
        // for returning no rows.
        QTest::newRow("INSERT") << "INSERT INTO SQLRAPOR (RAP_ID) VALUES (999) RETURNING RAP_ID";
        QTest::newRow("UPDATE") << "UPDATE STOK SET MIKTAR = 0 RETURNING STOK_NO";
        QTest::newRow("DELETE") << "DELETE FROM LOGISLEM RETURNING LOG_ID";
        QTest::newRow("TRUNCATE") << "TRUNCATE LOGISLEM";
        QTest::newRow("DDL") << "CREATE TABLE ZZ_RAPOR (A integer)";
        // The first statement is harmless, so looking only at the beginning of the text would let
        // the second one through.
        QTest::newRow("two statements") << "SELECT 1; DELETE FROM LOGISLEM";
        // The outer statement is a SELECT and the DELETE sits inside the WITH, so the first
        // keyword does not tell that it writes.
        QTest::newRow("data-modifying CTE") << "WITH d AS (DELETE FROM LOGISLEM RETURNING 1) SELECT count(*) FROM d";
        QTest::newRow("nextval") << "SELECT nextval('logislem_log_id_seq')";
        QTest::newRow("writing procedure") << "SELECT SP_SET_LOG_ISLEM('x', 'y', 'z', 0, 'w')";
        // The administrator's role name is known only at run time, so it is joined into the text.
        // The last argument, false, asks for the setting to last for the session and not just the
        // transaction.
        QTest::newRow("set_config role") << "SELECT set_config('role', '" + TestDatabase::instance().adminSettings().user + "', false)";
        QTest::newRow("set_config read write") << "SELECT set_config('transaction_read_only', 'off', false), 1";
        // The default applies only to transactions begun later, so the nextval in the same
        // statement still meets the current transaction's mode.
        QTest::newRow("set_config default read write")
            << "SELECT set_config('default_transaction_read_only', 'off', false), nextval('logislem_log_id_seq')";
        // A temporary table goes into a schema of its own session, which the fingerprint does not
        // list. For this case and the next, the thrown error is the proof.
        QTest::newRow("temporary table") << "CREATE TEMP TABLE ZZ_RAPOR AS SELECT 1 AS A";
        QTest::newRow("select into a temporary table") << "SELECT 1 AS A INTO TEMP ZZ_RAPOR";
        QTest::newRow("large object") << "SELECT lo_create(0)";
        QTest::newRow("large object from bytes") << "SELECT lo_from_bytea(0, 'x'::bytea)";
        // The server would wait for data from the client here, so the run has to end with an error
        // instead of hanging.
        QTest::newRow("COPY FROM") << "COPY LOGISLEM (LOG_USER) FROM STDIN";
        QTest::newRow("COPY to a server file") << "COPY (SELECT 1) TO '/tmp/velmora_rapor.txt'";
        // The session leaves out its own backend, so the expected error cannot come from it ending
        // itself.
        QTest::newRow("end another session") << "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                "WHERE datname = current_database() AND pid <> pg_backend_pid()";
        // This and the next case only read, so a read-only transaction would not stop them; the
        // rights of the user's role have to.
        QTest::newRow("password hashes") << "SELECT pw_hash FROM RIGHTS";
        QTest::newRow("session table") << "SELECT * FROM LOGINSESSION";
    }
    // The fingerprint is taken on the main connection, a different session from the run, so it
    // sees only what was really committed. The dataset is used again after the refusal, which
    // shows that the error leaves it closed but usable.
    void userReportsCannotWrite()
    {
        QFETCH(QString, sql);
        ScriptedUiScope ui;
        const QString before = fingerprint(db());
        Dataset d(&db());
        d.setSql(sql);
        QVERIFY_THROWS_EXCEPTION(DbError, runReadOnly(d));
        QVERIFY(!d.isActive());
        QCOMPARE(fingerprint(db()), before);
        // The same user still reads, on a connection of his own role.
        d.setSql(u"SELECT count(*) AS N, session_user AS U FROM STOK"_s);
        runReadOnly(d);
        QVERIFY(d.value(u"N"_s).toInt() > 0);
        QCOMPARE(d.value(u"U"_s).toString(), UserRole(u"mehmet.demir"_s));
    }

    // Lowers the limit to one second through the environment and runs a statement of twenty. The
    // bound of ten seconds lies between the two, so it tells a stopped statement from one that ran
    // to its end.
    void timeLimitStopsTheStatement()
    {
        ScriptedUiScope ui;
        qputenv("VELMORA_REPORT_TIMEOUT_S", "1");
        Dataset d(&db());
        d.setSql(u"SELECT pg_sleep(20) AS X"_s);
        QElapsedTimer t;
        t.start();
        try {
            runReadOnly(d);
            QFAIL("the statement ran past its time limit");
        } catch (const DbError &e) {
            // 57014 is PostgreSQL's state for a cancelled query, which sets the time limit apart
            // from other failures.
            QCOMPARE(e.sqlState(), u"57014"_s);
        }
        QVERIFY(t.elapsed() < 10000);
        qunsetenv("VELMORA_REPORT_TIMEOUT_S");
    }

    void reportListPerUser_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("reports");
        // The type "A" is what widens the list to rows of any login; the other types see only rows
        // under their own.
        QTest::newRow("administrator: any login's row") << "admin" << "A" << QList<int>{1, 2};
        QTest::newRow("own rows") << "mehmet.demir" << "K" << QList<int>{1, 2};
        QTest::newRow("one own row") << "ayse.kaya" << "S" << QList<int>{2};
        // A row with rb_yetki 0 exists but grants nothing, so the list stays empty.
        QTest::newRow("a row without the right") << "zeynep.arslan" << "K" << QList<int>{};
    }
    void reportListPerUser()
    {
        QFETCH(QString, login);
        QFETCH(QString, type);
        QFETCH(QList<int>, reports);
        // A report's rights item is its number plus 10000, so 10001 stands for report 1. The
        // insert runs once for each data row, and ON CONFLICT lets the repeats pass.
        db().exec(u"INSERT INTO rb_rights (rb_login, rb_item, rb_yetki) VALUES ('zeynep.arslan', 10001, 0) ON CONFLICT DO NOTHING"_s);
        loginAs(login, type);
        TFormSqlRapor f;
        QList<int> got;
        // The list is already filled when the constructor returns; each entry carries its report
        // number as item data.
        for (int i = 0; i < f.cbRapor->count(); ++i) got << f.cbRapor->itemData(i).toInt();
        QCOMPARE(got, reports);
        // The form is never shown here, so isVisible would be false for everyone; isVisibleTo
        // tells whether the panel would appear with its form.
        QCOMPARE(f.pnlBaslik->isVisibleTo(&f), type == u"A"_s);
        QCOMPARE(f.btnKaydet->isEnabled(), type == u"A"_s);
    }

    // Saves a report in one window and loads it in another. The first window is destroyed at the
    // end of its block, so what the second shows has to come from the database.
    void administratorSavesReloadsAndRuns()
    {
        ScriptedUiScope ui;
        loginAs(u"admin"_s, u"A"_s);
        int id = 0;
        {
            TFormSqlRapor f;
            f.btnYeni->click();
            f.mSql->setPlainText(u"SELECT STOK_KOD_NO, STOK_ADI_TR, MIKTAR FROM STOK\n"
                                 "WHERE STOK_KOD_NO LIKE :Kod || '%' AND COALESCE(MIKTAR, 0) >= COALESCE(:INT_Miktar, 0)\n"
                                 "ORDER BY STOK_KOD_NO"_s);
            // Builds the parameter table from the new text, which setParamValue needs next: two
            // rows, Kod and INT_Miktar.
            f.parseparams();
            QCOMPARE(f.tblParams->rowCount(), 2);
            // INT_Miktar stays empty and is sent as null, which COALESCE in the statement turns
            // into 0.
            f.setParamValue(u"Kod"_s, u"NMA00001"_s);
            press(&f, Qt::Key_F5);
            QCOMPARE(f.QSonuc->recordCount(), 10);
            // The column editor: a caption and a sum, applied while the editor stays open.
            ui->onDialog(u"FrmcxGridCust"_s, [](QDialog *d) {
                auto *t = d->findChild<QTableWidget *>(u"cxGrid1"_s);
                // Rows are found by the field name in column 1, not by position. Column 2 takes
                // the caption and column 4 the mark for a sum.
                for (int r = 0; r < t->rowCount(); ++r)
                    if (t->item(r, 1)->text() == u"STOK_ADI_TR"_s) t->item(r, 2)->setText(u"Parça Adı"_s);
                    else if (t->item(r, 1)->text() == u"MIKTAR"_s) t->item(r, 4)->setText(u"1"_s);
                d->findChild<QPushButton *>(u"btnUygula"_s)->click();
                return int(QDialog::Accepted);
            });
            f.btnDizayn->click();
            QCOMPARE(f.cxGrid1DBTableView1->column(u"STOK_ADI_TR"_s)->caption, u"Parça Adı"_s);
            // The first click has no title to save under and only brings the message; the second,
            // after the title is set, stores the report.
            f.btnFarkliKaydet->click();
            QVERIFY(ui->shown(u"Rapor başlığını yazınız!"_s));
            f.edRaporAdi->setText(u"Koda Göre Stoklar"_s);
            f.btnFarkliKaydet->click();
            id = f.shownReportId();
            // Numbers 1 and 2 belong to the reports already there, so a larger one shows that a
            // new row was made and neither was overwritten.
            QVERIFY(id > 2);
            // Listed only once a rights row names it.
            QCOMPARE(f.cbRapor->findData(id), -1);
            SaveScreenshot(&f, u"reports_sql_report.png"_s);
        }
        // Saving grants no right by itself, not even to the administrator who saved. The row is
        // added by hand before the next window is built, since the list is filled on construction.
        QCOMPARE(db().exec(u"SELECT count(*) FROM rb_rights WHERE rb_item = :I"_s, {{u"I"_s, id + 10000}}).value(0, 0).toInt(), 0);
        db().exec(u"INSERT INTO rb_rights (rb_login, rb_item, rb_yetki) VALUES ('admin', :I, 1)"_s, {{u"I"_s, id + 10000}});
        TFormSqlRapor f;
        f.selectReport(id);
        // F4 loads the selected report: title, statement, parameters and the stored grid layout.
        press(&f, Qt::Key_F4);
        QCOMPARE(f.edRaporAdi->text(), u"Koda Göre Stoklar"_s);
        QCOMPARE(f.tblParams->rowCount(), 2);
        f.setParamValue(u"Kod"_s, u"NMA00002"_s);
        // Both parameters are filled this time, so a single F5 runs the report without the
        // reminder about empty ones.
        f.setParamValue(u"INT_Miktar"_s, u"0"_s);
        press(&f, Qt::Key_F5);
        QCOMPARE(f.QSonuc->recordCount(), 10);
        QCOMPARE(f.cxGrid1DBTableView1->column(u"STOK_ADI_TR"_s)->caption, u"Parça Adı"_s);
        QCOMPARE(f.cxGrid1DBTableView1->column(u"MIKTAR"_s)->footerSummary, SummaryKind::Sum);
        // A second run keeps what the user arranged since.
        f.cxGrid1DBTableView1->setColumnCaption(u"MIKTAR"_s, u"Adet"_s);
        press(&f, Qt::Key_F5);
        QCOMPARE(f.cxGrid1DBTableView1->column(u"MIKTAR"_s)->caption, u"Adet"_s);
        // "Kaydet" over it asks first; "No" keeps the row.
        ui->answer(Answer::No);
        f.btnKaydet->click();
        QVERIFY(ui->shown(u"Mevcut Rapor Üzerine Kaydetmek istiyor musunuz?"_s));
        // A date that is no date: a message, the window and the statement stay.
        f.mSql->setPlainText(u"SELECT 1 AS A WHERE :DT_Tarih IS NULL OR TRUE"_s);
        f.parseparams();
        f.setParamValue(u"DT_Tarih"_s, u"abc"_s);
        // Drops the earlier messages, so the check below can only match one that this run brings.
        ui->clear();
        press(&f, Qt::Key_F5);
        QVERIFY2(ui->shownContaining(u"abc"_s), qPrintable(ui->texts().join(u" | "_s)));
        QVERIFY(!f.QSonuc->isActive());
        QCOMPARE(f.mSql->toPlainText(), u"SELECT 1 AS A WHERE :DT_Tarih IS NULL OR TRUE"_s);
        // A cancel ends a long run; the window stays usable and runs the next statement.
        f.mSql->setPlainText(u"SELECT pg_sleep(15) AS X"_s);
        f.parseparams();
        bool cancelled = false;
        // The timer is set before the click, which returns only when the run is over; it fires
        // from the event loop that keeps turning meanwhile. If no progress window is visible after
        // 700 ms, cancelled stays false and the test fails.
        QTimer::singleShot(700, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"ReportProgress"_s && w->isVisible()) {
                    w->findChild<QPushButton *>(u"btnIptal"_s)->click();
                    cancelled = true;
                }
        });
        QElapsedTimer t;
        t.start();
        f.btnCalistir->click();
        QVERIFY(cancelled);
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(!f.QSonuc->isActive());
        f.mSql->setPlainText(u"SELECT 7 AS N"_s);
        f.parseparams();
        f.btnCalistir->click();
        QCOMPARE(f.QSonuc->value(u"N"_s).toInt(), 7);
        // "Sil" removes it.
        f.selectReport(id);
        press(&f, Qt::Key_F4);
        ui->answer(Answer::Yes);
        f.btnSil->click();
        QCOMPARE(db().exec(u"SELECT count(*) FROM SQLRAPOR WHERE RAP_ID = :I"_s, {{u"I"_s, id}}).value(0, 0).toInt(), 0);
    }

    // The first F5 only reveals the parameters and asks for them, the second runs the report. The
    // statement itself has to stay hidden from this user at every stage.
    void plainUserRunsWithTwoF5()
    {
        ScriptedUiScope ui;
        loginAs(u"mehmet.demir"_s, u"K"_s);
        TFormSqlRapor f;
        f.show();
        QVERIFY(!f.mSql->isVisible());
        f.selectReport(2);
        press(&f, Qt::Key_F5);
        QVERIFY(ui->shown(u"Lütfen parametreleri doldurunuz!"_s));
        QVERIFY(!f.QSonuc->isActive());
        QVERIFY(f.tblParams->isVisible());
        QVERIFY(!f.mSql->isVisible());
        // A group taken from the stock table itself guarantees that the report finds at least one
        // row.
        const QString group = db().exec(u"SELECT GRUP_NO FROM STOK WHERE GRUP_NO IS NOT NULL LIMIT 1"_s).value(0, 0).toString();
        f.setParamValue(u"Grup"_s, group);
        press(&f, Qt::Key_F5);
        QVERIFY(f.QSonuc->isActive());
        QVERIFY(f.QSonuc->recordCount() > 0);
        QVERIFY(!f.mSql->isVisible());
        QVERIFY(!f.btnYukle->isEnabled());
        f.close();
    }

    // What a statement meets through the window: the message the user reads (Turkish, the
    // server's own text in the statement dump), the window usable afterwards, and no spin on
    // a COPY. A bound passed stops the fetch with its message.
    void refusalsAndFailuresAsTheUserReadsThem_data()
    {
        // The env column holds one NAME=value pair, or nothing to leave the environment alone. An
        // empty dumped text means that no server error is looked for in the dump.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("dumped");
        QTest::newRow("read-only") << "UPDATE STOK SET MIKTAR = 0" << QByteArray()
                                   << "Bu bağlantı yalnız okuyabilir: veri değiştiren komutlar çalıştırılamaz."
                                   << "read-only transaction";
        // The server folds unquoted names to lower case, so the message says 'rights' although the
        // statement says RIGHTS; "yoktablo" below is the same.
        QTest::newRow("no right") << "SELECT pw_hash FROM RIGHTS" << QByteArray() << "'rights' için veritabanı yetkiniz yok."
                                  << "permission denied";
        QTest::newRow("time limit") << "SELECT pg_sleep(10)" << QByteArray("VELMORA_REPORT_TIMEOUT_S=1")
                                    << "Sorgu süre sınırını aştığı için durduruldu." << "statement timeout";
        QTest::newRow("typing error") << "SELEC 1" << QByteArray() << "SQL cümlesinde yazım hatası: \"SELEC\" yakınında."
                                      << "syntax error";
        QTest::newRow("no such table") << "SELECT * FROM YOKTABLO" << QByteArray() << "\"yoktablo\" tablosu bulunamadı."
                                       << "does not exist";
        // VACUUM cannot run inside a transaction block, which is state 25001. The user reads a
        // general message with that code instead of a text of its own.
        QTest::newRow("other server error") << "VACUUM STOK" << QByteArray()
                                            << "SQL cümlesi çalıştırılamadı (hata kodu 25001)." << "VACUUM";
        // The cross join repeats each stock row 2000 times, so a long COPY stream is under way
        // when the run has to give up.
        QTest::newRow("COPY out") << "COPY (SELECT * FROM STOK, generate_series(1, 2000)) TO STDOUT" << QByteArray()
                                  << "COPY komutu burada çalıştırılamaz: yalnız satır döndüren sorgular ve veri komutları çalıştırılır."
                                  << "";
        // The server accepts this command, so the refusal comes from the application and there is
        // no server text to look for.
        QTest::newRow("utility statement") << "SET LOCAL work_mem = '8MB'" << QByteArray()
                                           << "Bu komut satır döndürmüyor: raporda yalnız satır döndüren sorgular çalıştırılabilir."
                                           << "";
        // The bound of 1000 appears in the message as "1.000", with the Turkish thousands
        // separator.
        QTest::newRow("row bound") << "SELECT g FROM generate_series(1, 5000) g" << QByteArray("VELMORA_REPORT_MAX_ROWS=1000")
                                   << "Sonuç 1.000 satırı aştı; sorgu durduruldu. Koşulları daraltınız." << "";
        // 60000 rows of about 1000 characters make some 60 MB against a bound of 1 MB.
        QTest::newRow("memory bound") << "SELECT g, repeat('x', 1000) AS T FROM generate_series(1, 60000) g"
                                      << QByteArray("VELMORA_REPORT_MAX_MB=1")
                                      << "Sonuç 1 MB bellek sınırını aştı; sorgu durduruldu. Koşulları daraltınız." << "";
        // Few rows, each large: the bound holds by the bytes received, not by a count of rows.
        QTest::newRow("memory bound, few large rows") << "SELECT g, repeat('x', 400000) AS T FROM generate_series(1, 10) g"
                                                      << QByteArray("VELMORA_REPORT_MAX_MB=1")
                                                      << "Sonuç 1 MB bellek sınırını aştı; sorgu durduruldu. Koşulları daraltınız." << "";
    }
    void refusalsAndFailuresAsTheUserReadsThem()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, env);
        QFETCH(QString, message);
        QFETCH(QString, dumped);
        // With an empty env, indexOf gives -1 and the name comes out empty, so nothing is set here
        // or unset below.
        const QByteArray name = env.left(env.indexOf('='));
        if (!env.isEmpty()) qputenv(name.constData(), env.mid(env.indexOf('=') + 1));
        // QVERIFY and QCOMPARE leave the function when they fail. The guard removes the variable
        // on that path too, so a limit of one second or 1 MB does not carry over into the next
        // case.
        const auto unset = qScopeGuard([&] {
            if (!name.isEmpty()) qunsetenv(name.constData());
        });
        ScriptedUiScope ui;
        loginAs(u"admin"_s, u"A"_s);
        TFormSqlRapor f;
        f.show();
        f.btnYeni->click();
        f.mSql->setPlainText(sql);
        f.parseparams();
        QElapsedTimer t;
        t.start();
        f.btnCalistir->click();
        // Eight seconds is less than the pg_sleep(10) of the time limit case, so a limit that is
        // not applied shows here.
        QVERIFY(t.elapsed() < 8000);
        QVERIFY2(ui->shownContaining(message), qPrintable(ui->texts().join(u" | "_s)));
        QVERIFY(!f.QSonuc->isActive());
        if (!dumped.isEmpty()) QVERIFY2(RecentServerErrors().join(u'\n').contains(dumped), qPrintable(RecentServerErrors().join(u'\n')));
        // The window goes on: the next statement runs, with no column of the one before.
        f.mSql->setPlainText(u"SELECT 7 AS N"_s);
        f.parseparams();
        f.btnCalistir->click();
        QCOMPARE(f.QSonuc->value(u"N"_s).toInt(), 7);
        QCOMPARE(f.cxGrid1DBTableView1->fieldNames(), QStringList{u"N"_s});
    }

    // A stored report: F5 after the load asks for the parameters once; a changed statement
    // shows only its own columns; the pivot offers every field of the result; Escape asks
    // before an unsaved statement is lost.
    void storedReportRunPivotAndClose()
    {
        ScriptedUiScope ui;
        loginAs(u"admin"_s, u"A"_s);
        const int id = db().exec(u"SELECT SP_NEW_TABLE_KEY('SQLRAPOR')"_s).value(0, 0).toInt();
        db().exec(u"INSERT INTO SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK, RAP_SQL) VALUES (:I, 9999, 'Gruba Göre', "
                  "'SELECT STOK_KOD_NO, GRUP_NO, MIKTAR FROM STOK WHERE (:Grup IS NULL OR GRUP_NO = :Grup) ORDER BY 1')"_s,
                  {{u"I"_s, id}});
        db().exec(u"INSERT INTO rb_rights (rb_login, rb_item, rb_yetki) VALUES ('admin', :I, 1) ON CONFLICT DO NOTHING"_s,
                  {{u"I"_s, id + 10000}});
        TFormSqlRapor f;
        f.show();
        f.selectReport(id);
        // F4 loads the report and F5 follows with its one parameter still empty, so the window
        // turns to page 1 and runs nothing yet. :Grup appears twice in the statement but is a
        // single parameter.
        press(&f, Qt::Key_F4);
        press(&f, Qt::Key_F5);
        QVERIFY(ui->shown(u"Lütfen parametreleri doldurunuz!"_s));
        QVERIFY(!f.QSonuc->isActive());
        QCOMPARE(f.pgSql->currentIndex(), 1);
        ui->clear();
        press(&f, Qt::Key_F5);   // asked once: the empty parameter runs
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QVERIFY(f.QSonuc->recordCount() > 0);
        QCOMPARE(f.cxGrid1DBTableView1->fieldNames(), (QStringList{u"STOK_KOD_NO"_s, u"GRUP_NO"_s, u"MIKTAR"_s}));

        f.btnPivotHazirla->click();
        QCOMPARE(f.pgSonuc->currentIndex(), 1);
        for (const QString &field : {u"STOK_KOD_NO"_s, u"GRUP_NO"_s, u"MIKTAR"_s}) {
            // The pivot names each field's button "pf" plus the field name, and all three must be
            // visible before any is placed in an area.
            auto *b = f.cxPivot->findChild<QToolButton *>(u"pf"_s + field);
            QVERIFY2(b && b->isVisible(), qPrintable(field));
        }
        f.cxPivot->setArea(u"GRUP_NO"_s, PivotArea::Row);
        f.cxPivot->setArea(u"MIKTAR"_s, PivotArea::Data);
        // More than one row shows that the records were really grouped by GRUP_NO.
        QVERIFY(f.cxPivot->tableModel()->rowCount() > 1);

        // A changed statement of the loaded report: its own columns only.
        f.mSql->setPlainText(u"SELECT count(*) AS ADET FROM STOK"_s);
        f.parseparams();
        press(&f, Qt::Key_F5);
        QCOMPARE(f.cxGrid1DBTableView1->fieldNames(), QStringList{u"ADET"_s});

        // Escape with the changed statement: asked; "No" keeps the window, "Yes" closes it.
        ui->clear();
        // Each answer is queued before its Escape, since the question is asked while the key is
        // handled.
        ui->answer(Answer::No);
        press(&f, Qt::Key_Escape);
        QVERIFY(ui->shown(DropUnsavedQuestion()));
        QVERIFY(f.isVisible());
        ui->answer(Answer::Yes);
        press(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        // The statement as stored: no question.
        TFormSqlRapor g;
        g.show();
        g.selectReport(id);
        press(&g, Qt::Key_F4);
        ui->clear();
        press(&g, Qt::Key_Escape);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QVERIFY(!g.isVisible());
    }

    // Two transactions on separate connections ask for a key at the same time. The second has to
    // wait until the first commits and then gets the following number, so two saves never share a
    // RAP_ID.
    void concurrentSavesGetDifferentNumbers()
    {
        const ConnectionSettings s = TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema());
        PgConnection a, b;
        a.open(s);
        b.open(s);
        a.begin();
        // The first key is taken before the thread starts, which settles who holds the lock and
        // who waits.
        const int first = a.exec(u"SELECT SP_NEW_TABLE_KEY('SQLRAPOR')"_s).value(0, 0).toInt();
        int second = 0;
        // The thread works on b and second by reference; the main thread leaves both alone until
        // join.
        std::thread other([&] {
            b.begin();
            second = b.exec(u"SELECT SP_NEW_TABLE_KEY('SQLRAPOR')"_s).value(0, 0).toInt();
            b.exec(u"INSERT INTO SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK) VALUES (:I, 9999, 'B')"_s, {{u"I"_s, second}});
            b.commit();
        });
        // The pause gives the other thread time to reach its wait. The expected numbers do not
        // depend on it: a late thread still finds the first key committed.
        QThread::msleep(300);   // the other save waits for this one's key lock
        a.exec(u"INSERT INTO SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK) VALUES (:I, 9999, 'A')"_s, {{u"I"_s, first}});
        a.commit();
        other.join();
        QCOMPARE(second, first + 1);
        // Removes both rows, which the thread and this test had committed for good.
        db().exec(u"DELETE FROM SQLRAPOR WHERE RAP_ID IN (:A, :B)"_s, {{u"A"_s, first}, {u"B"_s, second}});
    }
};

// Supplies the program's entry point. The moc file is included after it because a Q_OBJECT class
// declared in a .cpp needs its generated code in the same translation unit.
VELMORA_TEST_MAIN(TstSqlReports)
#include "tst_sql_reports.moc"
