// The dataset's beforeEdit event with the silent abort, and screen locks told apart by their
// key text.
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/screen_lock.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <memory>

class TstEditGuard : public QObject {
    Q_OBJECT
    std::unique_ptr<PgConnection> m_main, m_other;

    static ConnectionSettings firm() { return TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()); }

    // A cached dataset over two rows of a table of this test.
    std::unique_ptr<Dataset> rows()
    {
        auto d = std::make_unique<Dataset>(m_main.get());
        d->setSql(QStringLiteral("SELECT ID, AD FROM TST_GUARD ORDER BY ID"));
        d->setModifySql(QStringLiteral("UPDATE TST_GUARD SET AD = :AD WHERE ID = :OLD_ID"));
        d->setCachedUpdates(true);
        d->open();
        return d;
    }
    QString stored(int id)
    {
        return m_main->exec(QStringLiteral("SELECT AD FROM TST_GUARD WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
            .value(0, 0)
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_main = std::make_unique<PgConnection>();
        m_main->open(firm());
        m_other = std::make_unique<PgConnection>();
        m_other->open(firm());
        // ali works on the main connection, veli on the other
        BindTestSession(*m_main, QStringLiteral("ali"));
        BindTestSession(*m_other, QStringLiteral("veli"));
        SetMainConnection(m_main.get());
        m_main->exec(QStringLiteral("CREATE TEMP TABLE TST_GUARD (ID integer PRIMARY KEY, AD varchar(20))"));
        m_main->exec(QStringLiteral("INSERT INTO TST_GUARD VALUES (1, 'bir'), (2, 'iki')"));
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        ResetRuntimeState();
    }

    // A refusal keeps the dataset in browse; a silent one shows nothing anywhere it passes:
    // the editor, the error barrier and the save helper.
    void refusedEditStaysInBrowse_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent abort") << true;
        QTest::newRow("error") << false;
    }
    void refusedEditStaysInBrowse()
    {
        QFETCH(bool, silent);
        ScriptedUiScope ui;
        auto d = rows();
        int asked = 0;
        d->beforeEdit = [&](Dataset &) {
            ++asked;
            if (silent) throw SilentAbort();
            throw DbError(QStringLiteral("Yetkiniz yok!"));
        };
        if (silent)
            QVERIFY_THROWS_EXCEPTION(SilentAbort, d->edit());
        else
            QVERIFY_THROWS_EXCEPTION(DbError, d->edit());
        QCOMPARE(d->state(), Dataset::Browse);

        DBEdit editor;
        editor.setDataBinding(d.get(), QStringLiteral("AD"));
        editor.link().write(QStringLiteral("yeni"));
        QCOMPARE(d->state(), Dataset::Browse);
        QCOMPARE(editor.text(), QStringLiteral("bir"));
        QCOMPARE(asked, 2);
        // Through the error barrier: silent shows nothing, an error shows "Hata:".
        const bool done = RunGuarded([&] { d->edit(); });
        QVERIFY(!done);
        if (silent) {
            QVERIFY(ui->messages.isEmpty());
        } else {
            QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
            QVERIFY(ui->shown(QStringLiteral("Hata:Yetkiniz yok!")));
        }
        QVERIFY(!d->updatesPending());
        QCOMPARE(stored(1), QStringLiteral("bir"));
    }

    // A silent abort thrown inside a save's extra step rolls back and says nothing; the cache
    // stays for the next try.
    void silentAbortInsideSaveKeepsCache()
    {
        ScriptedUiScope ui;
        auto d = rows();
        d->edit();
        d->setValue(QStringLiteral("AD"), QStringLiteral("değişti"));
        d->post();
        QVERIFY(!SaveCachedDatasets(*m_main, {d.get()}, [] { throw SilentAbort(); }));
        QVERIFY(ui->messages.isEmpty());
        QVERIFY(d->updatesPending());
        QCOMPARE(stored(1), QStringLiteral("bir"));
        QVERIFY(SaveCachedDatasets(*m_main, {d.get()}));
        QCOMPARE(stored(1), QStringLiteral("değişti"));
    }

    // Two dealers' claims with one number are two locks when the key text names the dealer;
    // without key text the older callers keep their single lock per number.
    void lockKeyTextSeparatesRecords()
    {
        ScriptedUiScope ui;
        CurrentUser.login = QStringLiteral("ali");
        SetScreenLock(*m_main, ScreenClaimEditor, QStringLiteral("E"), 7001, QStringLiteral("B001"));
        CurrentUser.login = QStringLiteral("veli");
        const typeTrueFalse same = GetScreenLock(*m_other, ScreenClaimEditor, false, 7001, QStringLiteral("B001"));
        QVERIFY(same.value);
        QVERIFY(same.description.contains(QStringLiteral("ali")));
        QVERIFY(!GetScreenLock(*m_other, ScreenClaimEditor, false, 7001, QStringLiteral("B002")).value);
        QVERIFY(!GetScreenLock(*m_other, ScreenClaimEditor, false, 7001).value);
        CurrentUser.login = QStringLiteral("ali");
        SetScreenLock(*m_main, ScreenClaimEditor, QStringLiteral("X"), 7001, QStringLiteral("B001"));
        CurrentUser.login = QStringLiteral("veli");
        QVERIFY(!GetScreenLock(*m_other, ScreenClaimEditor, false, 7001, QStringLiteral("B001")).value);
        QVERIFY(ui->messages.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstEditGuard)
#include "tst_edit_guard.moc"
