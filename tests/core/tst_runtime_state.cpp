// The current-user record filled from a rights row, and the cleared criteria record.
#include "core/runtime/runtime_state.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QTemporaryDir>

// Checks how a rights row becomes a user record, how ClearSorgu resets a criteria record, and how
// the program's folders and connection parameters are built. The rows come from a map in rightsRow
// or from a server query; UserFromRightsRow returns a record of its own, while FillCurrentUser
// writes the global CurrentUser. The tests that change global state end by calling
// ResetRuntimeState, so its values do not reach the next test.
class TstRuntimeState : public QObject {
    Q_OBJECT

    static QVariantMap rightsRow()
    {
        // The values exercise separate conversion cases: a whole word for a one-letter right
        // (YAZ), a null (STOK), an empty approval level (DIGER21) and a 60-character group text.
        // DIGER01 must stay out of the row, because fillsUserFromRightsRow checks an absent column
        // with it.
        return {{QStringLiteral("user_name"), QStringLiteral("Ayşe Yılmaz")},
                {QStringLiteral("LOGIN_NAME"), QStringLiteral("ayse.yilmaz")},
                {QStringLiteral("USER_PASS"), QStringLiteral("$2a$06$hash")},
                {QStringLiteral("SUPERVIZOR"), QStringLiteral("Süpervizör")},
                {QStringLiteral("PERSONEL_KOD"), QStringLiteral("1234")},
                {QStringLiteral("CLAIM"), QStringLiteral("YAZ")},
                {QStringLiteral("STOK"), QVariant()},
                {QStringLiteral("SEPO_STOK"), QStringLiteral("O")},
                {QStringLiteral("PARAM"), QStringLiteral("Y")},
                {QStringLiteral("DOVIZ_KUR"), QStringLiteral("H")},
                {QStringLiteral("IS_EMRI"), QStringLiteral("O")},
                {QStringLiteral("DIGER07"), QStringLiteral("O")},
                {QStringLiteral("DIGER20"), QStringLiteral("Y")},
                {QStringLiteral("DIGER21"), QString()},
                {QStringLiteral("DIGER22"), QStringLiteral("YON")},
                {QStringLiteral("KAMP_GRP"), QStringLiteral("KBYH")},
                {QStringLiteral("CLAIM_GRP"), QString(60, QLatin1Char('W'))},
                {QStringLiteral("ORG_TIP"), 2},
                {QStringLiteral("CL_LIMIT_OO"), 1500.5},
                {QStringLiteral("CL_LIMIT_SO"), 9000.0}};
    }

private Q_SLOTS:
    void fillsUserFromRightsRow()
    {
        const t_user u = UserFromRightsRow(rightsRow(), QStringLiteral("gizli"));
        QCOMPARE(u.name, QStringLiteral("Ayşe Yılmaz"));
        QCOMPARE(u.login, QStringLiteral("ayse.yilmaz"));
        // The password is the second argument as typed, not the hash in USER_PASS.
        QCOMPARE(u.password, QStringLiteral("gizli"));
        QCOMPARE(u.u_type, QStringLiteral("S"));
        QCOMPARE(u.claim, QStringLiteral("Y"));        // first letter only
        QCOMPARE(u.stok, QString());                   // null column: no right
        // This field is read from the column spelled SEPO_STOK, so the key in rightsRow must keep
        // that spelling.
        QCOMPARE(u.depo_stok, QStringLiteral("O"));
        QCOMPARE(u.parametre, QStringLiteral("Y"));
        QCOMPARE(u.dov_kur, QStringLiteral("H"));
        QCOMPARE(u.isemri, QStringLiteral("O"));
        QCOMPARE(u.diger07, QStringLiteral("O"));
        QCOMPARE(u.diger20, QStringLiteral("Y"));
        QCOMPARE(u.diger01, QString());                // absent column: no right
        QCOMPARE(u.diger21, QStringLiteral("H"));      // empty approval level reads as none
        QCOMPARE(u.diger22, QStringLiteral("YON"));    // whole text
        QCOMPARE(u.kamp_grp, QStringLiteral("KBYH"));
        // The row holds 60 letters; the field keeps 50.
        QCOMPARE(u.claim_grp.size(), 50);
        QCOMPARE(u.org_tip, qint16(2));
        QCOMPARE(u.cl_limit_oo, 1500.5);
        QCOMPARE(u.cl_limit_so, 9000.0);
    }

    void cutsTextsToTheirLimits()
    {
        QVariantMap row = rightsRow();
        row[QStringLiteral("LOGIN_NAME")] = QString(40, QLatin1Char('x'));
        // QVariantMap keys are case-sensitive, so this must be spelled as in rightsRow; USER_NAME
        // would add a second entry instead of replacing the first. The letter takes two bytes in
        // UTF-8, so keeping 32 of the 33 shows that the limit counts characters: 32 bytes would
        // hold just 16.
        row[QStringLiteral("user_name")] = QString(33, QChar(0x015F));
        FillCurrentUser(row, QString(40, QLatin1Char('p')));
        QCOMPARE(CurrentUser.login, QString(32, QLatin1Char('x')));
        QCOMPARE(CurrentUser.name, QString(32, QChar(0x015F)));
        QCOMPARE(CurrentUser.password.size(), 32);
        ResetRuntimeState();
        QVERIFY(CurrentUser.login.isEmpty());
    }

    void fillsFromServerRow()
    {
        PgConnection c;
        c.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // PostgreSQL folds unquoted aliases to lower case, so these columns arrive as login_name
        // and so on, while rightsRow has mostly upper-case keys. Both spellings have to be found.
        const PgResult r = c.exec(QStringLiteral(
            "SELECT 'Ali' AS USER_NAME, 'ali' AS LOGIN_NAME, 'K' AS SUPERVIZOR, 'O' AS STOK, "
            "NULL::varchar AS DIGER21, 1::smallint AS ORG_TIP, 12.5::float8 AS CL_LIMIT_OO"));
        FillCurrentUser(r, 0);
        QCOMPARE(CurrentUser.login, QStringLiteral("ali"));
        QCOMPARE(CurrentUser.u_type, QStringLiteral("K"));
        QCOMPARE(CurrentUser.stok, QStringLiteral("O"));
        // A null approval level reads as H, like the empty text in rightsRow, whereas a null STOK
        // there gives an empty right.
        QCOMPARE(CurrentUser.diger21, QStringLiteral("H"));
        QCOMPARE(CurrentUser.org_tip, qint16(1));
        QCOMPARE(CurrentUser.cl_limit_oo, 12.5);
        // No password was passed to FillCurrentUser, so the field has to be empty.
        QVERIFY(CurrentUser.password.isEmpty());
        ResetRuntimeState();
    }

    void clearSorguSetsFiltersToMinusOne()
    {
        TSorgu s;
        // The fields get values other than the cleared ones first, so the checks below fail if
        // ClearSorgu leaves one of them alone.
        s.GeriDon = QStringLiteral("F");
        s.Bayi = QStringLiteral("X");
        s.BayiOrg = s.AracOrg = s.YPOrg = 0;
        s.sec4 = 6;
        s.trh1 = QDateTime::currentDateTime();
        s.rapTip = 3;
        ClearSorgu(s);
        QCOMPARE(s.GeriDon, QStringLiteral("T"));
        QCOMPARE(s.BayiOrg, -1);
        QCOMPARE(s.AracOrg, -1);
        QCOMPARE(s.YPOrg, -1);
        QCOMPARE(s.rapTip, 0);
        QCOMPARE(s.sec4, 0);
        QVERIFY(s.Bayi.isEmpty());
        QVERIFY(!IsRealDate(s.trh1));
        // The boundary lies between these two days: 9 April 1900 still counts as no date, 10 April
        // 1900 as a real one.
        QVERIFY(!IsRealDate(QDate(1900, 4, 9)));
        QVERIFY(IsRealDate(QDate(1900, 4, 10)));
    }

    void programFoldersAndConnectionParams()
    {
        QTemporaryDir dir;
        InitProgramFolders(dir.path());
        QCOMPARE(ProgramFolder, dir.path() + QStringLiteral("/"));
        // What the program writes for its user goes to the user's folders, not the program's.
        QCOMPARE(BackupFolder, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/velmora/YEDEK/"));
        // The expected paths are built from the XDG variables, so these must be set in the
        // environment of the test run.
        QCOMPARE(TempFolder, qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/velmora/TEMP/"));
        QCOMPARE(SettingsFileName, qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/velmora/ayarlar.ini"));
        QVERIFY(QDir(BackupFolder).exists());
        QVERIFY(QDir(TempFolder).exists());
        // The folders above were created by InitProgramFolders, yet nothing may appear in the
        // program's own folder.
        QCOMPARE(QDir(ProgramFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The whole list is compared, so the order of the entries and the empty LANGDRIVER entry
        // matter too.
        QCOMPARE(MakeFirmConnectionParams(QStringLiteral("S1"), QStringLiteral("norva2026"), QStringLiteral("u")),
                 (QStringList{QStringLiteral("SERVER NAME=S1"), QStringLiteral("DATABASE NAME=norva2026"),
                              QStringLiteral("DATE MODE=1"), QStringLiteral("LANGDRIVER="),
                              QStringLiteral("USER NAME=u")}));
        ResetRuntimeState();
    }
};

VELMORA_TEST_MAIN(TstRuntimeState)
#include "tst_runtime_state.moc"
