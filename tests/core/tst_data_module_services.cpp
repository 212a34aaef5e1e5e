// The data module's routines beside the lookups: the locked counters under concurrent use,
// the server clock and the statement dump of the active form.
#include "core/dm/data_module.h"
#include "core/dm/statement_dump.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <thread>

namespace {
ConnectionSettings appFirm() { return TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()); }
// The counters are set up by the installation's side: the users' roles cannot write them.
void setUp(const QString &sql)
{
    PgConnection c;
    c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    c.execScript(sql);
}
}

class TstDataModuleServices : public QObject {
    Q_OBJECT
    QTemporaryDir m_programDir;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELMORA_PROGRAM_FOLDER", m_programDir.path().toUtf8());
        ResetRuntimeState();
        ModuleNumber = 1;
        FirmDatabaseName = QStringLiteral("NORVA2026");
        CurrentUser.login = QStringLiteral("can.ozturk");
        ScriptedUiScope ui;
        StartupMode = 1;
        QCOMPARE(DM1Create(TestDatabase::instance().appSettings()), DmResult::Accepted);
        StartupMode = 0;
    }
    void cleanupTestCase() { DM1Destroy(); }

    void counterReturnsTheValueBeforeTheIncrement()
    {
        setUp(QStringLiteral("UPDATE NEWTEKLF SET YENINO = 41"));
        QCOMPARE(NextCounter(QStringLiteral("NEWTEKLF"), QStringLiteral("YENINO")), 41.0);
        QCOMPARE(NextCounter(QStringLiteral("newteklf"), QStringLiteral("yenino")), 42.0);
        // Inside the caller's transaction the number is part of it.
        DM1().Database1().begin();
        QCOMPARE(NextCounter(QStringLiteral("NEWTEKLF"), QStringLiteral("YENINO")), 43.0);
        DM1().Database1().rollback();
        QCOMPARE(NextCounter(QStringLiteral("NEWTEKLF"), QStringLiteral("YENINO")), 43.0);
        // A counter table that lost its row starts again at 1.
        setUp(QStringLiteral("DELETE FROM NEWIPAK"));
        QCOMPARE(NextCounter(QStringLiteral("NEWIPAK"), QStringLiteral("YENINO")), 1.0);
        QCOMPARE(NextCounter(QStringLiteral("NEWIPAK"), QStringLiteral("YENINO")), 2.0);
    }

    void counterRefusesOtherNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("other table") << QStringLiteral("SERVISLR") << QStringLiteral("ORG_TIP");
        QTest::newRow("other column") << QStringLiteral("NEWSTOK") << QStringLiteral("ID");
        QTest::newRow("injection") << QStringLiteral("NEWSTOK; DROP TABLE SERVISLR") << QStringLiteral("YENINO");
    }
    void counterRefusesOtherNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QVERIFY_THROWS_EXCEPTION(DbError, NextCounter(table, column));
        QVERIFY(DM1().Database1().exec(QStringLiteral("SELECT count(*) FROM SERVISLR")).value(0, 0).toInt() > 0);
    }

    // Eight sessions drawing at once: every number once, none lost.
    void concurrentCountersAreUnique()
    {
        setUp(QStringLiteral("UPDATE NEWSTOK SET YENINO = 1000"));
        constexpr int sessions = 8, perSession = 40;
        std::vector<std::vector<double>> got(sessions);
        std::atomic<int> failures{0};
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int s = 0; s < sessions; ++s)
            threads.emplace_back([&, s] {
                try {
                    PgConnection c;
                    c.open(appFirm());
                    ++ready;
                    while (ready.load() < sessions) std::this_thread::yield();
                    for (int i = 0; i < perSession; ++i)
                        got[size_t(s)].push_back(NextCounterOn(c, QStringLiteral("NEWSTOK"), QStringLiteral("YENINO")));
                } catch (...) {
                    ++failures;
                    ++ready;
                }
            });
        for (auto &t : threads) t.join();
        QCOMPARE(failures.load(), 0);
        QSet<double> all;
        for (const auto &v : got) {
            for (int i = 1; i < int(v.size()); ++i) QVERIFY(v[size_t(i)] > v[size_t(i) - 1]);
            for (double d : v) all.insert(d);
        }
        QCOMPARE(all.size(), sessions * perSession);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1000.0);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 1000.0 + sessions * perSession - 1);
        QCOMPARE(DM1().Database1().exec(QStringLiteral("SELECT YENINO FROM NEWSTOK")).value(0, 0).toDouble(),
                 1000.0 + sessions * perSession);
    }

    // Another user's save, still open, holds the counter row: the message, OK retries,
    // anything else gives up.
    void busyCounterAsksAndRetries()
    {
        PgConnection other;
        other.open(appFirm());
        other.begin();
        const double before = NextCounterOn(other, QStringLiteral("NEWCARI"), QStringLiteral("YENINO")) + 1;
        PgConnection &main = DM1().Database1();
        main.execScript(QStringLiteral("SET lock_timeout = '150ms'"));
        {
            ScriptedUiScope ui;
            ui->answer(Answer::Ok).answer(Answer::Cancel);
            QVERIFY_THROWS_EXCEPTION(DbError, NextCounter(QStringLiteral("NEWCARI"), QStringLiteral("YENINO")));
            QCOMPARE(ui->questions,
                     QStringList(2, QStringLiteral("Diğer Kullanıcı Dosyaya Yazıyor.2-3 saniye sonra OK tuşuna basın.")));
            QCOMPARE(ui->messages[0].kind, MsgKind::Error);
        }
        {
            // Inside the caller's transaction the retry works once the other user is done.
            ScriptedUiScope ui;
            for (int i = 0; i < 40; ++i) ui->answer(Answer::Ok);
            main.begin();
            std::thread release([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                other.commit();
            });
            const double n = NextCounter(QStringLiteral("NEWCARI"), QStringLiteral("YENINO"));
            release.join();
            main.commit();
            QCOMPARE(n, before);
            QVERIFY(!ui->questions.isEmpty());
            QCOMPARE(NextCounter(QStringLiteral("NEWCARI"), QStringLiteral("YENINO")), before + 1);
        }
        main.execScript(QStringLiteral("SET lock_timeout = '30s'"));
    }

    void serverNowReadsTheServerClock()
    {
        PgConnection &main = DM1().Database1();
        PgConnection other;
        other.open(appFirm());
        const QDateTime server = other.exec(QStringLiteral("SELECT clock_timestamp()::timestamp(3)")).value(0, 0).toDateTime();
        const QDateTime now = ServerNow();
        QVERIFY(qAbs(server.msecsTo(now)) < 2000);
        QCOMPARE(ServerToday(), now.date());
        // Not the transaction time: inside a long transaction the clock moves on.
        main.begin();
        const QDateTime txStart = main.exec(QStringLiteral("SELECT now()::timestamp(3)")).value(0, 0).toDateTime();
        main.exec(QStringLiteral("SELECT pg_sleep(0.3)"));
        const QDateTime later = ServerNow();
        main.rollback();
        QVERIFY(txStart.msecsTo(later) >= 300);
        QCOMPARE(ServerNowAsDateTime().date(), now.date());
    }

    void dumpFormatAndSecrets()
    {
        QList<StatementInfo> items;
        items.push_back({QStringLiteral("QUser"),
                         QStringLiteral("SELECT * FROM RIGHTS WHERE LOGIN_NAME = :LOGIN AND USER_PASS = :PASSWORD"),
                         {{QStringLiteral("LOGIN"), QStringLiteral("can.ozturk")}, {QStringLiteral("PASSWORD"), QStringLiteral("Gizli123")}}});
        items.push_back({QStringLiteral("QList"), QStringLiteral("SELECT 1"), {}});
        QCOMPARE(FormatStatementDump(items),
                 QStringLiteral("QUser.Sql:\nSELECT * FROM RIGHTS WHERE LOGIN_NAME = :LOGIN AND USER_PASS = :PASSWORD\n\n"
                                "QUser.Params:\nLOGIN=can.ozturk\nPASSWORD=*****\n\n"
                                "QList.Sql:\nSELECT 1\n\n"));
        QCOMPARE(FormatStatementDump({}), QString());
        for (const char *n : {"PASSWORD", "USER_PASS", "YeniSifre", "ŞİFRE", "KULLANICI_PAROLA", "pass"})
            QVERIFY2(IsSecretParamName(QString::fromUtf8(n)), n);
        for (const char *n : {"LOGIN", "SER_KOD", "SIRA"}) QVERIFY2(!IsSecretParamName(QString::fromUtf8(n)), n);
    }

    // Ctrl+F11 on a form lists its datasets; secret values never appear.
    void ctrlF11DumpsTheActiveForm()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("FormTest"));
        auto *q = new Dataset(&form);
        q->setObjectName(QStringLiteral("QKontrol"));
        q->setSql(QStringLiteral("SELECT * FROM RIGHTS WHERE LOGIN_NAME = :LOGIN AND USER_PASS = :SIFRE AND TARIH > :TRH"));
        q->setParam(QStringLiteral("LOGIN"), QStringLiteral("elif.sahin"));
        q->setParam(QStringLiteral("SIFRE"), QStringLiteral("Cok.Gizli-9"));
        q->setParam(QStringLiteral("TRH"), QDate(2026, 3, 4));
        auto *memory = new Dataset(&form);
        memory->setObjectName(QStringLiteral("dxMemory"));
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));

        ScriptedUiScope ui;
        QString text;
        ui->onDialog(QStringLiteral("FormMesajGoster"), [&](QDialog *board) {
            text = board->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&form, Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(ui->drained());
        QVERIFY(text.startsWith(QStringLiteral("QKontrol.Sql:\nSELECT * FROM RIGHTS")));
        QVERIFY(text.contains(QStringLiteral("QKontrol.Params:\nLOGIN=elif.sahin\nSIFRE=*****\nTRH=04.03.2026\n")));
        QVERIFY(!text.contains(QStringLiteral("Cok.Gizli-9")));
        QVERIFY(!text.contains(QStringLiteral("dxMemory")));
        // F11 alone does nothing.
        QTest::keyClick(&form, Qt::Key_F11);
        QVERIFY(ui->messages.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstDataModuleServices)
#include "tst_data_module_services.moc"
