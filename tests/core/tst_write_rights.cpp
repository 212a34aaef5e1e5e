// The module rights that guard writes hold on the server: signed in from plain libpq as a user
// without the right, each guarded write is refused with the form's message and changes
// nothing; the same write by a user with the right goes through. Rows of one right and column
// are alternatives, only the guarded columns of a partly guarded table count, and neither a
// shared login without a user, nor a procedure that runs with its owner's rights, nor a
// shadowed rights table lends a right.
#include "core/db/db_errors.h"
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QTest>

namespace {
const QString kRefused = QStringLiteral("Yetkiniz yok!");
const QString kPw = QStringLiteral("YAZhak26x");

// One row of each guarded table, picked by its key; the writes below change it.
const char *const kFirstClaim =
    "(CL_BAYI, CL_CLAIMNO) IN (SELECT CL_BAYI, CL_CLAIMNO FROM CLAIMM ORDER BY 1, 2 LIMIT 1)";
} // namespace

class TstWriteRights : public QObject {
    Q_OBJECT
    PgConnection admin;   // the installation's side: digests and fixtures

    TestDatabase &tdb() { return TestDatabase::instance(); }
    std::unique_ptr<PgConnection> signIn(const QString &login, const QString &password)
    {
        auto c = std::make_unique<PgConnection>();
        c->open(UserSettings(login, password));
        return c;
    }
    // Every row of a table in one text, to see that nothing changed.
    QString digest(const QString &table)
    {
        return admin.exec(QStringLiteral("SELECT md5(COALESCE(string_agg(x::text, '|' ORDER BY x::text), '')) FROM %1 x")
                              .arg(table))
            .value(0, 0)
            .toString();
    }
    // The server's refusal of `sql` on `c`: its SQLSTATE and text, empty when it ran.
    static QPair<QString, QString> refusal(PgConnection &c, const QString &sql)
    {
        try {
            c.exec(sql);
            return {};
        } catch (const DbError &e) {
            return {e.sqlState(), e.serverText()};
        }
    }
    // A user of its own with the given right letters (RIGHTS column = letter), signing in with kPw.
    void makeUser(const QString &login, const QVariantMap &letters)
    {
        admin.exec(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = :L"), {{"L", login}});
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, AKTIF, PW_MUST_CHANGE, "
                                  "PW_CH_DATE) VALUES (:L, :L, FN_PW_HASH(:P), 'K', 1, 0, clock_timestamp())"),
                   {{"L", login}, {"P", kPw}});
        for (auto it = letters.begin(); it != letters.end(); ++it)
            admin.exec(QStringLiteral("UPDATE RIGHTS SET %1 = :V WHERE LOGIN_NAME = :L").arg(it.key()),
                       {{"L", login}, {"V", it.value()}});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", login}, {"P", kPw}});
    }

private slots:
    void initTestCase() { admin.open(tdb().adminSettings(tdb().firmSchema())); }

    // Each guarded write: refused for the plain user (who reads claims but writes none of
    // these), nothing changed; done by the administrator, who has every right, it changes the
    // table (so the refused write would have changed it too).
    void guardedWriteNeedsItsRight_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::newRow("claim approved") << "CLAIMM"
            << QStringLiteral("UPDATE CLAIMM SET CL_MER_ONAY = CASE WHEN CL_MER_ONAY = 'O' THEN 'T' ELSE 'O' END WHERE %1")
                   .arg(QLatin1String(kFirstClaim));
        QTest::newRow("claim line amount") << "CLAIMI"
            << QStringLiteral("UPDATE CLAIMI SET CI_MIKTAR = COALESCE(CI_MIKTAR, 0) + 1 WHERE ctid = (SELECT ctid FROM CLAIMI LIMIT 1)");
        QTest::newRow("claim approval row") << "CLAIMONAY"
            << QStringLiteral("DELETE FROM CLAIMONAY WHERE ctid = (SELECT ctid FROM CLAIMONAY LIMIT 1)");
        QTest::newRow("labour group price changed") << "FRTFYT"
            << QStringLiteral("UPDATE FRTFYT SET BR_FIYAT_TL = COALESCE(BR_FIYAT_TL, 0) + 1");
        QTest::newRow("labour group price added") << "FRTFYT"
            << QStringLiteral("INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, BR_FIYAT_TL) VALUES ('YAZHAK', 'K', 99)");
        QTest::newRow("labour operation repriced") << "FRT"
            << QStringLiteral("UPDATE FRT SET BIRIM_FIYAT_TL = COALESCE(BIRIM_FIYAT_TL, 0) + 1 "
                              "WHERE ctid = (SELECT ctid FROM FRT LIMIT 1)");
        QTest::newRow("price circular") << "FIYATSIRKUM"
            << QStringLiteral("UPDATE FIYATSIRKUM SET SIR_ACIKLAMA = 'yazma hakkı' WHERE SIR_ID = (SELECT min(SIR_ID) FROM FIYATSIRKUM)");
        QTest::newRow("price circular line") << "FIYATSIRKUD"
            << QStringLiteral("DELETE FROM FIYATSIRKUD WHERE ctid = (SELECT ctid FROM FIYATSIRKUD LIMIT 1)");
        QTest::newRow("price circular bonus") << "FIYATSIRKUPRIM"
            << QStringLiteral("UPDATE FIYATSIRKUPRIM SET PRIM_TUTAR = COALESCE(PRIM_TUTAR, 0) + 1");
        QTest::newRow("parts order") << "VERSIPMA"
            << QStringLiteral("UPDATE VERSIPMA SET ISKONTO = COALESCE(ISKONTO, 0) + 1 WHERE SIPARIS_NO = (SELECT min(SIPARIS_NO) FROM VERSIPMA)");
        QTest::newRow("parts order line") << "VERSIPDE"
            << QStringLiteral("UPDATE VERSIPDE SET SIP_MIK = COALESCE(SIP_MIK, 0) + 1 WHERE ctid = (SELECT ctid FROM VERSIPDE LIMIT 1)");
        QTest::newRow("vehicle sale deleted") << "ASATIS"
            << QStringLiteral("DELETE FROM ASATIS WHERE ctid = (SELECT ctid FROM ASATIS LIMIT 1)");
        QTest::newRow("fleet offer") << "SATISTEKM"
            << QStringLiteral("UPDATE SATISTEKM SET TEK_STATU = COALESCE(TEK_STATU, 0) + 1 WHERE TEK_ID = (SELECT min(TEK_ID) FROM SATISTEKM)");
        QTest::newRow("fleet offer line") << "SATISTEKD"
            << QStringLiteral("UPDATE SATISTEKD SET MIKTAR = COALESCE(MIKTAR, 0) + 1 WHERE ctid = (SELECT ctid FROM SATISTEKD LIMIT 1)");
        QTest::newRow("fleet offer bonus") << "SATISTEKPRIM"
            << QStringLiteral("DELETE FROM SATISTEKPRIM WHERE ctid = (SELECT ctid FROM SATISTEKPRIM LIMIT 1)");
        QTest::newRow("general parameters") << "PARAMET"
            << QStringLiteral("UPDATE PARAMET SET GARANTI_SURE = COALESCE(GARANTI_SURE, 0) + 1");
        QTest::newRow("company information") << "FIRKIM"
            << QStringLiteral("UPDATE FIRKIM SET EADI = 'BAŞKA FİRMA'");
    }
    void guardedWriteNeedsItsRight()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        const QString before = digest(table);
        auto plain = signIn(QStringLiteral("mehmet.demir"), QStringLiteral("KULlan26"));
        const auto refused = refusal(*plain, sql);
        QCOMPARE(refused.first, QStringLiteral("42501"));
        QCOMPARE(refused.second, kRefused);
        QCOMPARE(digest(table), before);
        // and the user reads it as the form says it
        QCOMPARE(UserDbError(DbError(refused.second, refused.first)).message(), kRefused);

        auto allowed = signIn(QStringLiteral("admin"), QStringLiteral("YONetim26"));
        QCOMPARE(refusal(*allowed, sql), (QPair<QString, QString>()));
        QVERIFY2(digest(table) != before, "the write changes nothing, so its refusal proves nothing");
    }

    // Labour repricing through the server procedure: refused before it changes a price for a
    // user without the labour price right, run for one with it.
    void labourRepricingProcedure()
    {
        const QString before = digest(QStringLiteral("FRT"));
        auto plain = signIn(QStringLiteral("mehmet.demir"), QStringLiteral("KULlan26"));
        QCOMPARE(refusal(*plain, QStringLiteral("SELECT SP_FRT_FIYAT_GUNCELLE()")),
                 qMakePair(QStringLiteral("42501"), kRefused));
        QCOMPARE(digest(QStringLiteral("FRT")), before);
        makeUser(QStringLiteral("frt.fiyat"), {{"FRT_FIYAT", "Y"}});
        auto priced = signIn(QStringLiteral("frt.fiyat"), kPw);
        QCOMPARE(refusal(*priced, QStringLiteral("SELECT SP_FRT_FIYAT_GUNCELLE()")), (QPair<QString, QString>()));
    }

    // Who may write what of a partly guarded table: the rights of one column are alternatives,
    // an unguarded column is anyone's, and the letter must be the write letter.
    void rightsByColumn_data()
    {
        QTest::addColumn<QVariantMap>("letters");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        const QString price = QStringLiteral("UPDATE FRT SET BIRIM_FIYAT_TL = COALESCE(BIRIM_FIYAT_TL, 0) + 1 "
                                             "WHERE ctid = (SELECT ctid FROM FRT LIMIT 1)");
        const QString time = QStringLiteral("UPDATE FRT SET FRT_ZAMAN = COALESCE(FRT_ZAMAN, 0) + 1 "
                                            "WHERE ctid = (SELECT ctid FROM FRT LIMIT 1)");
        QTest::newRow("labour price right prices") << QVariantMap{{"FRT_FIYAT", "Y"}} << price << true;
        QTest::newRow("labour catalogue right prices") << QVariantMap{{"FRTFCT", "Y"}} << price << true;
        QTest::newRow("read letters do not price") << QVariantMap{{"FRT_FIYAT", "O"}, {"FRTFCT", "O"}} << price << false;
        QTest::newRow("no letter does not price") << QVariantMap{{"FRT_FIYAT", QVariant()}} << time << false;
        QTest::newRow("labour time with the price right") << QVariantMap{{"FRT_FIYAT", "Y"}} << time << true;
        QTest::newRow("claim read right writes no claim") << QVariantMap{{"CLAIM", "O"}}
            << QStringLiteral("UPDATE CLAIMM SET CL_MER_ONAY = 'O' WHERE %1").arg(QLatin1String(kFirstClaim)) << false;
        QTest::newRow("company name needs the parameter right") << QVariantMap{{"DIGER12", "E"}}
            << QStringLiteral("UPDATE FIRKIM SET ADR2 = 'Yeni Adres'") << false;
        QTest::newRow("SMS origin is the SMS form's") << QVariantMap{{"DIGER12", "E"}}
            << QStringLiteral("UPDATE FIRKIM SET SMS_ORIG1 = 'NORVA'") << true;
        QTest::newRow("parameter right writes company name") << QVariantMap{{"PARAM", "Y"}}
            << QStringLiteral("UPDATE FIRKIM SET ADR2 = 'Yeni Adres 2'") << true;
    }
    void rightsByColumn()
    {
        QFETCH(QVariantMap, letters);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        makeUser(QStringLiteral("sutun.hak"), letters);
        auto c = signIn(QStringLiteral("sutun.hak"), kPw);
        const auto r = refusal(*c, sql);
        if (allowed)
            QCOMPARE(r, (QPair<QString, QString>()));
        else
            QCOMPARE(r, qMakePair(QStringLiteral("42501"), kRefused));
    }

    // No way around the check: the pre-login login, a procedure that
    // runs with its (superuser) owner's rights, and a rights table of the caller's own on his
    // search path all leave the plain user refused; the installer's superuser session and the
    // administrator's own session write.
    void noWayAroundTheCheck()
    {
        const QString approve =
            QStringLiteral("UPDATE CLAIMM SET CL_MER_ONAY = CASE WHEN CL_MER_ONAY = 'O' THEN 'T' ELSE 'O' END WHERE %1")
                .arg(QLatin1String(kFirstClaim));
        const QString before = digest(QStringLiteral("CLAIMM"));

        // The pre-login login holds no table right at all: the server refuses it before any check.
        PgConnection shared;
        shared.open(tdb().preLoginSettings(tdb().firmSchema()));
        QCOMPARE(refusal(shared, approve).first, QStringLiteral("42501"));

        admin.exec(QStringLiteral("CREATE OR REPLACE FUNCTION T_DEFINER_APPROVE() RETURNS void LANGUAGE sql "
                                  "SECURITY DEFINER AS $$ %1 $$").arg(approve));
        admin.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION T_DEFINER_APPROVE() TO PUBLIC"));
        auto plain = signIn(QStringLiteral("mehmet.demir"), QStringLiteral("KULlan26"));
        QCOMPARE(refusal(*plain, QStringLiteral("SELECT T_DEFINER_APPROVE()")), qMakePair(QStringLiteral("42501"), kRefused));

        // his own rights row and an "unchecked" answer, first on his search path
        plain->exec(QStringLiteral("CREATE TEMP TABLE rights (LOGIN_NAME varchar(32), CLAIM varchar(1))"));
        plain->exec(QStringLiteral("INSERT INTO pg_temp.rights VALUES ('mehmet.demir', 'Y')"));
        plain->exec(QStringLiteral("CREATE FUNCTION pg_temp.FN_UNCHECKED_WRITER() RETURNS boolean LANGUAGE sql AS 'SELECT true'"));
        plain->exec(QStringLiteral("SET search_path = pg_temp, norva2026"));
        QCOMPARE(refusal(*plain, approve), qMakePair(QStringLiteral("42501"), kRefused));
        QCOMPARE(digest(QStringLiteral("CLAIMM")), before);

        QCOMPARE(refusal(admin, approve), (QPair<QString, QString>()));
        BindTestSession(shared, QStringLiteral("admin"));
        QCOMPARE(refusal(shared, approve), (QPair<QString, QString>()));
        admin.exec(QStringLiteral("DROP FUNCTION T_DEFINER_APPROVE()"));
    }
};

VELMORA_TEST_MAIN(TstWriteRights)
#include "tst_write_rights.moc"
