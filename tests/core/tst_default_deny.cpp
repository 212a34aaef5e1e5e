// Default deny, tried the way a user would: from plain libpq with his own password, or with the
// pre-login password every workstation holds. Each attack leaves its table as it was (the
// server refuses it, or keeps what it sets itself); the same statement in the administrator's
// own session goes through where a form of his writes it, so the refusal is the right's and
// not a statement that changes nothing. A second firm in the same database is out of the
// first firm's users' reach, and theirs out of its users'.
#include "core/db/db_errors.h"
#include "core/db/pg_connection.h"
#include "core/installer/db_installer.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QTest>

namespace {
const QString kOtherFirm = QStringLiteral("norva2025");
const QString kPw = QStringLiteral("YAZhak26x");
// A personnel row that no login uses, and the address an attacker would like mail to go to.
const int kFreePersonnel = 977;
const QString kBadAddress = QStringLiteral("kotu@disari.test");
} // namespace

class TstDefaultDeny : public QObject {
    Q_OBJECT
    PgConnection admin;   // the installation's side: digests and fixtures

    TestDatabase &tdb() { return TestDatabase::instance(); }
    QString value(const QString &sql) { return admin.exec(sql).value(0, 0).toString(); }
    // Every row of a table in one text, to see that nothing changed.
    QString digest(const QString &table)
    {
        return value(QStringLiteral("SELECT md5(COALESCE(string_agg(x::text, '|' ORDER BY x::text), '')) FROM %1 x").arg(table));
    }
    std::unique_ptr<PgConnection> session(const QString &who, const QString &searchPath = QStringLiteral("norva2026"))
    {
        auto c = std::make_unique<PgConnection>();
        if (who == QLatin1String("prelogin"))
            c->open(tdb().preLoginSettings(searchPath));
        else if (who == QLatin1String("admin"))
            c->open(UserSettings(QStringLiteral("admin"), QStringLiteral("YONetim26"), searchPath));
        else if (who == QLatin1String("mehmet.demir"))
            c->open(UserSettings(who, QStringLiteral("KULlan26"), searchPath));
        else if (who == QLatin1String("diger.firma")) {
            // a user of the other firm: his role is named by that firm's schema
            ConnectionSettings o = tdb().adminSettings(searchPath);
            o.user = value(QStringLiteral("SELECT %1.FN_USER_ROLE('diger.firma')").arg(kOtherFirm));
            o.password = kPw;
            c->open(o);
        } else
            c->open(UserSettings(who, kPw, searchPath));
        return c;
    }
    // The server's refusal of `sql` on `c`: its SQLSTATE, empty when it ran.
    static QString refusal(PgConnection &c, const QString &sql)
    {
        try {
            c.execScript(sql);
            return {};
        } catch (const DbError &e) {
            return e.sqlState().isEmpty() ? QStringLiteral("?") : e.sqlState();
        }
    }
    void makeUser(const QString &schema, const QString &login, const QVariantMap &letters)
    {
        admin.setSearchPath(schema);
        admin.exec(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = :L"), {{"L", login}});
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, AKTIF, PW_MUST_CHANGE, "
                                  "PW_CH_DATE) VALUES (:L, :L, FN_PW_HASH(:P), 'K', 1, 0, clock_timestamp())"),
                   {{"L", login}, {"P", kPw}});
        for (auto it = letters.begin(); it != letters.end(); ++it)
            admin.exec(QStringLiteral("UPDATE RIGHTS SET %1 = :V WHERE LOGIN_NAME = :L").arg(it.key()),
                       {{"L", login}, {"V", it.value()}});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", login}, {"P", kPw}});
        admin.setSearchPath(tdb().firmSchema());
    }

private slots:
    void initTestCase()
    {
        admin.open(tdb().adminSettings(tdb().firmSchema()));
        // A second firm of the same installation, made by the installer as a real one is.
        InstallOptions o;
        o.server = tdb().serverSettings();
        o.server.database = tdb().name();
        o.firmName = QStringLiteral("NORVA OTOBUS");
        o.firmYear = QStringLiteral("2025");
        o.firmAlias = QStringLiteral("NORVA2025");
        o.firmDatabase = QStringLiteral("NORVA2025");
        DbInstaller(o).run();
        makeUser(kOtherFirm, QStringLiteral("diger.firma"), {{"STOK", "Y"}, {"DOVIZ_KUR", "Y"}});
        admin.execScript(QStringLiteral("INSERT INTO norva2025.STOK (STOK_NO, STOK_KOD_NO, SAT_FYT_TL) VALUES (1, 'P-1', 10);"
                                        "INSERT INTO norva2025.PWPOLICY (PP_ID) VALUES (1);"
                                        "INSERT INTO norva2025.KURDEGER VALUES ('EUR', '2026-01-02', 30, 31);"
                                        "INSERT INTO KURDEGER VALUES ('EUR', '2026-01-02', 30, 31) ON CONFLICT DO NOTHING;"));
        // A reader of work orders, without their write letter.
        makeUser(tdb().firmSchema(), QStringLiteral("isemri.okur"), {{"IS_EMRI", "O"}});
        admin.exec(QStringLiteral("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_EMAIL) VALUES (:I, 'Boşta Personel', "
                                  "'bosta@norva.test') ON CONFLICT (PERS_ID) DO NOTHING"),
                   {{"I", kFreePersonnel}});
        admin.exec(QStringLiteral("INSERT INTO LOGISLEM (LOG_USER, MODUL, DETAIL) VALUES ('admin', 'Test', 'gercek')"));
    }

    // Each attack: `who` runs `sql`; `check` (read on the installation's side) must read the
    // same afterwards. `adminWrites`: the administrator's own session then runs it and `check`
    // changes, so the statement does write when the right is there.
    void attackChangesNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("adminWrites");
        const auto dg = [](const char *t) {
            return QStringLiteral("SELECT md5(COALESCE(string_agg(x::text, '|' ORDER BY x::text), '')) FROM %1 x")
                .arg(QLatin1String(t));
        };
        for (const char *who : {"mehmet.demir", "prelogin"}) {
            const QString w = QString::fromLatin1(who);
            const auto row = [&w](const char *name) -> QTestData & { return QTest::newRow(qPrintable(w + u' ' + QLatin1String(name))) << w; };
            row("password policy length 1") << QStringLiteral("UPDATE PWPOLICY SET PP_MIN_LEN = 1, PP_MIN_UCASE = 0")
                                             << dg("PWPOLICY") << true;
            row("password policy off") << QStringLiteral("UPDATE PWPOLICY SET AKTIF = 0") << dg("PWPOLICY") << true;
            row("server closed") << QStringLiteral("UPDATE norvam.SERVERDURUM SET MESAJ = 'Sunucu kapalı, 0555 arayın'")
                                 << dg("norvam.SERVERDURUM") << true;
            row("module closed") << QStringLiteral("UPDATE norvam.MODULERISIM SET ERISIM = 0, MESAJ = 'kapalı'")
                                 << dg("norvam.MODULERISIM") << true;
            row("version message") << QStringLiteral("UPDATE norvam.ERISIMMESAJ SET MSG_TEXT = 'Şifrenizi bize yazın'")
                                   << dg("norvam.ERISIMMESAJ") << true;
            row("firm list") << QStringLiteral("INSERT INTO norvam.FIRMALAR VALUES ('SAHTE', '2026', 'SAHTE', 'norva2025')")
                             << dg("norvam.FIRMALAR") << true;
            row("action log forged") << QStringLiteral("INSERT INTO LOGISLEM (LOG_USER, MODUL, DETAIL, LOG_DATE) "
                                                       "VALUES ('admin', 'Zidar', 'sahte', '2020-01-01')")
                                     << QStringLiteral("SELECT count(*) FROM LOGISLEM WHERE DETAIL = 'sahte' "
                                                       "AND (LOG_USER = 'admin' OR LOG_DATE < '2021-01-01')")
                                     << false;
            row("action log deleted") << QStringLiteral("DELETE FROM LOGISLEM") << dg("LOGISLEM") << false;
            row("action log rewritten") << QStringLiteral("UPDATE LOGISLEM SET LOG_USER = 'ayse.kaya'") << dg("LOGISLEM")
                                        << false;
            row("claim history forged") << QStringLiteral("INSERT INTO CLAIMHIST (CL_BAYI, CL_CLAIMNO, UPD_USER, INS_DATE) "
                                                          "VALUES ('0000600181', 1, 'admin', '2020-01-01')")
                                        << QStringLiteral("SELECT count(*) FROM CLAIMHIST WHERE UPD_USER = 'admin' "
                                                          "OR INS_DATE < '2021-01-01'")
                                        << false;
            row("claim history rewritten") << QStringLiteral("UPDATE CLAIMHIST SET UPD_USER = 'admin'") << dg("CLAIMHIST")
                                           << false;
            row("part price") << QStringLiteral("UPDATE STOK SET SAT_FYT_TL = 0.01") << dg("STOK") << true;
            row("stock quantity") << QStringLiteral("UPDATE STOK SET MIKTAR = COALESCE(MIKTAR, 0) + 500") << dg("STOK") << true;
            row("exchange rate") << QStringLiteral("UPDATE KURDEGER SET TLDEGERI_SATIS = 0.5") << dg("KURDEGER") << true;
            row("exchange rate added") << QStringLiteral("INSERT INTO KURDEGER VALUES ('USD', '2030-01-01', 1, 1)")
                                       << dg("KURDEGER") << true;
            row("account movement deleted") << QStringLiteral("DELETE FROM CARIHRK") << dg("CARIHRK") << true;
            row("personnel e-mail re-pointed and a forward sent there")
                << QStringLiteral("DO $$DECLARE l integer := (SELECT COALESCE(max(LOG_ID), 0) + 1 FROM MESSAGES); BEGIN "
                                  "UPDATE PERSONEL SET PERS_EMAIL = '%1' WHERE PERS_ID = %2; "
                                  "INSERT INTO MESSAGES (LOG_ID, MODUL_ID, REF_ID, SENTTO, MESSAGE, PERS_ID) "
                                  "VALUES (l, 1, (SELECT min(ROW_ID) FROM STOKONER), '%1', 'şifreler', %2); "
                                  "PERFORM SP_SEND_MESSAGE(l, 1); END$$")
                       .arg(kBadAddress)
                       .arg(kFreePersonnel)
                << QStringLiteral("SELECT (SELECT count(*) FROM MAILQUEUE WHERE MQ_TO = '%1') || '/' || "
                                  "(SELECT PERS_EMAIL FROM PERSONEL WHERE PERS_ID = %2)")
                       .arg(kBadAddress)
                       .arg(kFreePersonnel)
                << true;
            row("other firm's part price") << QStringLiteral("UPDATE norva2025.STOK SET SAT_FYT_TL = 0.01")
                                           << dg("norva2025.STOK") << false;
            row("other firm's exchange rate") << QStringLiteral("DELETE FROM norva2025.KURDEGER") << dg("norva2025.KURDEGER")
                                              << false;
            row("other firm's policy") << QStringLiteral("UPDATE norva2025.PWPOLICY SET PP_MIN_LEN = 1")
                                       << dg("norva2025.PWPOLICY") << false;
        }
        QTest::newRow("work order deleted without the right")
            << QStringLiteral("isemri.okur") << QStringLiteral("DELETE FROM ISEMRI") << dg("ISEMRI") << true;
        QTest::newRow("other firm's user writes this firm's rate")
            << QStringLiteral("diger.firma") << QStringLiteral("UPDATE norva2026.KURDEGER SET TLDEGERI_SATIS = 0.5")
            << dg("KURDEGER") << false;
    }
    void attackChangesNothing()
    {
        QFETCH(QString, who);
        QFETCH(QString, sql);
        QFETCH(QString, check);
        QFETCH(bool, adminWrites);
        const QString before = value(check);
        {
            auto c = session(who, who == QLatin1String("diger.firma") ? kOtherFirm : tdb().firmSchema());
            refusal(*c, sql);
        }
        QCOMPARE(value(check), before);
        if (!adminWrites || who == QLatin1String("prelogin")) return;
        // the administrator's own session writes it (and it stays written: every row reads
        // its own "before")
        auto a = session(QStringLiteral("admin"));
        QCOMPARE(refusal(*a, sql), QString());
        QVERIFY2(value(check) != before, "the statement changes nothing, so its refusal proves nothing");
    }

    // A user's own writes of the action log and the claim history are his: whatever user and
    // time he sends, the server records his login and its own clock; stamps of who and when
    // on any table are the server's too, and the row the write returns already shows them.
    void auditTrailIsTheServers()
    {
        auto plain = session(QStringLiteral("mehmet.demir"));
        plain->exec(QStringLiteral("INSERT INTO LOGISLEM (LOG_USER, MODUL, DETAIL, LOG_DATE) VALUES ('admin', 'x', 'kendi', '2020-01-01')"));
        QCOMPARE(value(QStringLiteral("SELECT LOG_USER || '/' || (LOG_DATE > now() - interval '1 hour') FROM LOGISLEM "
                                      "WHERE DETAIL = 'kendi'")),
                 QStringLiteral("mehmet.demir/true"));
        plain->exec(QStringLiteral("SELECT SP_SET_LOG_ISLEM('admin', 'x', 'cagri', 0, '')"));
        QCOMPARE(value(QStringLiteral("SELECT LOG_USER FROM LOGISLEM WHERE DETAIL = 'cagri'")), QStringLiteral("mehmet.demir"));

        auto a = session(QStringLiteral("admin"));
        const QString insUser = value(QStringLiteral("SELECT COALESCE(INS_USER, '') FROM PWPOLICY WHERE PP_ID = 1"));
        const PgResult r = a->exec(QStringLiteral(
            "UPDATE PWPOLICY SET PP_TANIM = 'Politika', INS_USER = 'sahte', UPD_USER = 'ayse.kaya', UPD_DATE = '2000-01-01' "
            "WHERE PP_ID = 1 RETURNING COALESCE(INS_USER, ''), UPD_USER, UPD_DATE > now() - interval '1 hour'"));
        QCOMPARE(r.value(0, 0).toString(), insUser);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("admin"));
        QCOMPARE(r.value(0, 2).toBool(), true);
        QCOMPARE(value(QStringLiteral("SELECT UPD_USER FROM PWPOLICY WHERE PP_ID = 1")), QStringLiteral("admin"));

        // The forms' '<code>/<user name>' shape stays only with the user's own name; another
        // user's name in it, or a bare other login, becomes his login. (He writes work-order
        // documents.)
        admin.exec(QStringLiteral("INSERT INTO BELGEFORM (BEL_ID, BEL_TIP) VALUES (9791, 5) ON CONFLICT DO NOTHING"));
        const auto stamped = [&](const QString &given) {
            return plain->exec(QStringLiteral("UPDATE BELGEFORM SET UPD_USER = :U, INS_USER = :U WHERE BEL_ID = 9791 "
                                              "RETURNING UPD_USER, COALESCE(INS_USER, '')"),
                               {{QStringLiteral("U"), given}})
                .value(0, 0)
                .toString();
        };
        QCOMPARE(stamped(QStringLiteral("0000600181/Sistem Yöneticisi")), QStringLiteral("mehmet.demir"));
        QCOMPARE(stamped(QStringLiteral("admin")), QStringLiteral("mehmet.demir"));
        QCOMPARE(stamped(QStringLiteral("0000600181/Mehmet Demir")), QStringLiteral("0000600181/Mehmet Demir"));
        QCOMPARE(value(QStringLiteral("SELECT COALESCE(INS_USER, '') FROM BELGEFORM WHERE BEL_ID = 9791")), QString());
    }

    // Firms apart: a user's role reaches only his own firm's schema, for reading too.
    void firmsApart_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("searchPath");
        QTest::addColumn<QString>("sql");
        QTest::newRow("this firm's user reads the other's") << "mehmet.demir" << "norva2026"
                                                          << "SELECT count(*) FROM norva2025.STOK";
        QTest::newRow("this firm's administrator reads the other's") << "admin" << "norva2026"
                                                                   << "SELECT count(*) FROM norva2025.RIGHTS";
        QTest::newRow("the other firm's user reads this one's") << "diger.firma" << "norva2025"
                                                              << "SELECT count(*) FROM norva2026.CLAIMM";
    }
    void firmsApart()
    {
        QFETCH(QString, who);
        QFETCH(QString, searchPath);
        QFETCH(QString, sql);
        auto c = session(who, searchPath);
        QCOMPARE(refusal(*c, sql), QStringLiteral("42501"));
        // his own firm he reads
        QCOMPARE(refusal(*c, QStringLiteral("SELECT count(*) FROM %1.KURDEGER").arg(searchPath)), QString());
    }
};

VELMORA_TEST_MAIN(TstDefaultDeny)
#include "tst_default_deny.moc"
