// The dealer synchronisation log on a real database: the row limit and filters bound as
// values, the operation typed with a quote matched literally, and the dealer-database
// permission actions with their confirmations and the write right.
#include "core/admin_forms/sync_log.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

class TstSyncLog : public QObject {
    Q_OBJECT
    PgConnection db;
    QVariant dbValue(const QString &sql) { return db.exec(sql).value(0, 0); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        db.exec(QStringLiteral("INSERT INTO BAYILOG (BAYI, TARIH, ISLEM, SONUC) "
                               "SELECT '0000600225', clock_timestamp(), 'X''Y', 'tırnaklı' FROM generate_series(1, 120)"));
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = t_user();
        CurrentUser.parametre = QStringLiteral("Y");
    }

    void syncLogLimitAndFilters_data()
    {
        QTest::addColumn<int>("dealerIndex");   // 0 = all
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("newest 100 of all") << 0 << QString() << 100 << 100;
        QTest::newRow("zero rows") << 0 << QString() << 0 << 0;
        QTest::newRow("typed quote") << 0 << QStringLiteral("X'Y") << 1000 << 120;
        QTest::newRow("typed quote, injection-shaped") << 0 << QStringLiteral("' OR ''='") << 1000 << 0;
    }
    void syncLogLimitAndFilters()
    {
        QFETCH(int, dealerIndex);
        QFETCH(QString, op);
        QFETCH(int, count);
        QFETCH(int, rows);
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.findChild<QComboBox *>(QStringLiteral("cmbBayi"))->setCurrentIndex(dealerIndex);
        f.findChild<QComboBox *>(QStringLiteral("cmbIslem"))->setEditText(op);
        f.findChild<QSpinBox *>(QStringLiteral("speKayitAdet"))->setValue(count);
        f.listele();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(f.syncLog().recordCount(), rows);
        if (rows > 1) {   // newest first
            f.syncLog().first();
            const int a = f.syncLog().value(QStringLiteral("ROW_ID")).toInt();
            f.syncLog().next();
            QVERIFY(a > f.syncLog().value(QStringLiteral("ROW_ID")).toInt());
        }
    }

    void dealerDatabaseActions()
    {
        db.exec(QStringLiteral("UPDATE BAYIDB SET VPN = NULL, IZIN = 1 WHERE BAYI = '0000600210'"));
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.show();
        // before the list is read nothing is asked and nothing changes
        f.removeVpnLocks();
        QVERIFY(ui->questions.isEmpty());
        f.pages()->setCurrentIndex(2);
        f.listele();
        QVERIFY(f.dealerDbs().locate(QStringLiteral("BAYI"), QStringLiteral("0000600210")));
        f.toggleVpn();   // empty counts as 1: becomes 0
        QCOMPARE(dbValue(QStringLiteral("SELECT VPN FROM BAYIDB WHERE BAYI = '0000600210'")).toInt(), 0);
        QVERIFY(!dbValue(QStringLiteral("SELECT VPNUPDATE FROM BAYIDB WHERE BAYI = '0000600210'")).isNull());
        QCOMPARE(f.dealerDbs().value(QStringLiteral("BAYI")).toString(), QStringLiteral("0000600210"));
        // Ctrl+Alt+S inverts the permission after Yes
        ui->answer(Answer::Yes);
        auto *inv = f.findChild<QAction *>(QStringLiteral("SyncIzin1"));
        QCOMPARE(inv->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        inv->trigger();
        QVERIFY(ui->shown(QStringLiteral("Bayi izin durumunu değiştirmek istiyor musunuz?")));
        QCOMPARE(dbValue(QStringLiteral("SELECT IZIN FROM BAYIDB WHERE BAYI = '0000600210'")).toInt(), 0);
        ui->answer(Answer::No);
        f.invertPermission();
        QCOMPARE(dbValue(QStringLiteral("SELECT IZIN FROM BAYIDB WHERE BAYI = '0000600210'")).toInt(), 0);
        ui->answer(Answer::Yes);
        f.setVpnToLines();
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(BAYI || '=' || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString(),
                 QStringLiteral("0000600210=1,0000600301=0"));
    }

    void readOnlyUserChangesNothing()
    {
        CurrentUser.parametre = QStringLiteral("O");
        const QString before = dbValue(QStringLiteral("SELECT string_agg(BAYI || IZIN || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString();
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.pages()->setCurrentIndex(2);
        f.listele();
        QVERIFY(!f.findChild<QPushButton *>(QStringLiteral("btnVpnKaldir"))->isEnabled());
        f.toggleVpn();
        f.invertPermission();
        f.removeVpnLocks();
        QVERIFY(ui->questions.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, f.dealerDbs().edit());
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(BAYI || IZIN || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString(), before);
    }
};

VELMORA_TEST_MAIN(TstSyncLog)
#include "tst_synclog.moc"
