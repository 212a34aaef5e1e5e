// The shared data module: light and full start-up passes, the version check and its answers,
// the identity of the three connections, the cached lookups, memory tables and value lists,
// the refresh of lookups after a code-table edit, the dealer upload log and the risk report.
#include "core/data/value_lists.h"
#include "core/dm/data_module.h"
#include "core/dm/dealer_risk.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "core/print/report_print.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
// The settings the module is created with. They come back by value, so failuresEndTheProgram can
// change its copy to name another database.
ConnectionSettings serverSettings() { return TestDatabase::instance().appSettings(); }

PgConnection &admin()
{
    // One connection serves the whole run and is opened at first use, or again if it was closed.
    // It is separate from the module's three connections, so a test can alter tables before the
    // module exists or after it was refused.
    static PgConnection c;
    if (!c.isOpen()) c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    return c;
}

QString appNameOf(PgConnection &c)
{
    // The name is asked from the server and not from the client's settings, so it shows what
    // really arrived there.
    return c.exec(QStringLiteral("SELECT current_setting('application_name')")).value(0, 0).toString();
}

const ValueList &list(const char *name)
{
    // An unregistered name stops the whole test program with the name in the output. That is why
    // callers can use the reference without a check.
    const ValueList *l = ValueLists::instance().find(QString::fromLatin1(name));
    if (!l) qFatal("value list %s is not registered", name);
    return *l;
}
}

// Before each test init() throws the module away, resets the global state and sets a version rule
// that lets the program in. The tests then run a light or a full pass and look at connections,
// datasets and value lists, while a ScriptedUiScope records messages and supplies answers. The
// database is not reset: rows a test inserts stay unless it deletes them, and a renamed table or
// function has to be renamed back by the test itself.
class TstDataModule : public QObject {
    Q_OBJECT
    QTemporaryDir m_programDir;

    void resetState(const QString &login = {})
    {
        // The old module goes before the globals it worked with are reset. Module number 1 matches
        // the row that setVersionRule changes, and the firm name comes back later as DBNAME in the
        // Qdb dataset. With no login given, the application name ends right after its semicolon.
        DM1Destroy();
        ResetRuntimeState();
        ModuleNumber = 1;
        FirmDatabaseName = QStringLiteral("NORVA2026");
        DbUserName = TestDatabase::instance().appUser();
        DbPassword = TestDatabase::instance().appPassword();
        CurrentUser.login = login;
    }
    DmResult runPass(bool light)
    {
        // The kind of pass is handed to DM1Create through a global: 1 for light, 0 for full. It is
        // put back to 0 so that the next pass does not inherit it. The module is not destroyed
        // here, so two calls in a row run both passes on one module.
        StartupMode = light ? 1 : 0;
        const DmResult r = DM1Create(serverSettings());
        StartupMode = 0;
        return r;
    }
    void setVersionRule(int minVersion, int access = 1, const QString &message = {})
    {
        // An empty message is written as a typed null, so the column holds NULL and not an empty
        // text. Just the row of module 1 changes; a test with another module number is not helped
        // by this rule.
        admin().exec(QStringLiteral("UPDATE norvam.MODULERISIM SET MIN_VER = :V, ERISIM = :E, MESAJ = :M WHERE MODUL = 1"),
                     {{QStringLiteral("V"), minVersion}, {QStringLiteral("E"), access},
                      {QStringLiteral("M"), message.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(message)}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_programDir.isValid());
        // The program folder becomes a temporary directory, set before the first module is
        // created. QTemporaryDir removes it along with the test object.
        qputenv("VELMORA_PROGRAM_FOLDER", m_programDir.path().toUtf8());
    }
    void init()
    {
        resetState();
        // 6002 is the running program's own version, as the refusal text in versionRefused_data
        // shows. The minimum is therefore just met, while 6003 refuses the program.
        setVersionRule(6002);
    }
    // init() clears away the module of the test before it, so the one left by the last test is
    // destroyed here.
    void cleanupTestCase() { DM1Destroy(); }

    void lightPassOpensOnlyTheMainConnection()
    {
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        // A light pass succeeds with the main connection alone: the other two stay closed and the
        // lookup datasets inactive.
        QCOMPARE(runPass(true), DmResult::Accepted);
        QVERIFY(DM1().Database1().isOpen());
        QVERIFY(!DM1().UniConnection1().isOpen());
        QVERIFY(!DM1().ADOConnection1().isOpen());
        QVERIFY(!DM1().dataset(QStringLiteral("TBayi"))->isActive());
        QVERIFY(!DM1().dataset(QStringLiteral("QGartip"))->isActive());
        // Still the design values: the full pass replaces them.
        QCOMPARE(list("cxGarTip").items().size(), 4);
        QCOMPARE(list("cxGarTip").captionOf(QStringLiteral("E")), QStringLiteral("İyi Niyet"));
        QCOMPARE(list("cxIeTip").items().size(), 12);
        QCOMPARE(list("cxIeTip").items()[10].caption, QStringLiteral("Uz.Grn.Bkm"));
        // Firm schema on the search path, Turkish date input.
        QCOMPARE(DM1().Database1().exec(QStringLiteral("SELECT count(*) FROM SERVISLR")).value(0, 0).toInt() > 0, true);
        // Read month first, this text would be 2 March; 3 February shows that the server takes the
        // day first.
        QCOMPARE(DM1().Database1().exec(QStringLiteral("SELECT '03.02.2026'::date")).value(0, 0).toDate(), QDate(2026, 2, 3));
        QCOMPARE(DM1().Database1().exec(QStringLiteral("SELECT current_setting('lock_timeout')")).value(0, 0).toString(),
                 QStringLiteral("30s"));
        // No login is set yet in this pass, so nothing follows the semicolon.
        QCOMPARE(appNameOf(DM1().Database1()), QStringLiteral("VELMORA DMS;"));
    }

    void fullPassLoadsLookupsAndLists()
    {
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        // Prepares the claim defaults checked near the end. Among the organisation 2 limits, 0 and
        // 500, the smallest is 0; the -5 belongs to organisation 1 and must not win. NUM2 is set
        // to null so that the second ratio falls back to its default of 80, while NUM3 supplies
        // 70.
        admin().execScript(QStringLiteral("DELETE FROM CLAIMLIMIT; INSERT INTO CLAIMLIMIT VALUES (2, 'W', 0), (2, 'W', 500), (1, 'W', -5);"
                                          "UPDATE PARAMLIST SET NUM2 = NULL, NUM3 = 70 WHERE KEY3 = '_CL_UZGRNKORAN'"));
        QCOMPARE(runPass(true), DmResult::Accepted);
        // The login is set between the two passes, so the light pass runs without a user and the
        // full pass with one, on the same module.
        CurrentUser.login = QStringLiteral("elif.sahin");
        QCOMPARE(runPass(false), DmResult::Accepted);
        QVERIFY(DM1().UniConnection1().isOpen());
        QVERIFY(DM1().ADOConnection1().isOpen());
        // The datasets a full pass has to leave open. The name is passed as the failure text, so a
        // failing run says which one was closed.
        for (const char *n : {"QDept", "QGorev", "QPerson", "TBayi", "QSehir", "QModelKod", "TModel", "QMarka", "QDoviz",
                              "QGartip", "QClYer", "QOdeKod", "QAKod", "QBKod", "QCKod", "QBayiExtre", "QClAracModel",
                              "QClYetkiKod", "QClJudgement", "QClReason", "QUrtExtre", "QClDepoStatu", "QClImhaEden",
                              "dxTip", "dxOrgBolum", "Qdb"})
            QVERIFY2(DM1().dataset(QString::fromLatin1(n))->isActive(), n);
        // These stay closed even after a full pass. A test that expects them open has to open them
        // some other way.
        for (const char *n : {"QOper", "QKampList", "QMModel", "TAksesuar", "QIETips"})
            QVERIFY2(!DM1().dataset(QString::fromLatin1(n))->isActive(), n);

        // Dealers with their organisation bits, reachable by data source name too.
        DmDataset *bayi = DM1().dataset(QStringLiteral("DSBayi"));
        QCOMPARE(bayi, DM1().dataset(QStringLiteral("TBayi")));
        // The flag catches the case in which the dealer is not found: the loop would then compare
        // nothing and pass.
        bool both = false;
        for (int r = 0; r < bayi->recordCount(); ++r)
            if (LookupValue(*bayi, r, QStringLiteral("SER_KOD")).toString() == QStringLiteral("0000600400")) {
                // The two organisation bits are kept in columns of their own, with values 1 and 2.
                // Together they make 3, which the list cxRepOrg shows as "OM+OB".
                QCOMPARE(LookupValue(*bayi, r, QStringLiteral("ORG_OM")).toInt(), 1);
                QCOMPARE(LookupValue(*bayi, r, QStringLiteral("ORG_OB")).toInt(), 2);
                both = true;
            }
        QVERIFY(both);
        QCOMPARE(list("cxRepBayiler").captionOf(QStringLiteral("0000600301")), QStringLiteral("ŞAHİN OTOBÜS"));
        // The dealer staff follow the dealer the lookup stands on.
        DmDataset *per = DM1().dataset(QStringLiteral("DSBayiPer"));
        // Each locate() moves the cursor of the dealer dataset, and the staff dataset follows with
        // no call made on it: 2 rows, then 1, then 0 for a dealer without staff.
        QVERIFY(bayi->locate(QStringLiteral("SER_KOD"), QStringLiteral("0000600210")));
        QCOMPARE(per->recordCount(), 2);
        QCOMPARE(per->value(QStringLiteral("ISCI_ADI")).toString(), QStringLiteral("Ayşe Yılmaz"));
        QVERIFY(bayi->locate(QStringLiteral("SER_KOD"), QStringLiteral("0000600301")));
        QCOMPARE(per->recordCount(), 1);
        QVERIFY(bayi->locate(QStringLiteral("SER_KOD"), QStringLiteral("0000600181")));
        QCOMPARE(per->recordCount(), 0);

        // Lists filled from the firm tables.
        QCOMPARE(list("cxGarTip").captionOf(QStringLiteral("X")), QStringLiteral("X CLAIM"));
        // The key comes from the firm tables, unlike the four design entries that the light pass
        // test counts.
        QCOMPARE(list("cxGarTip").captionOf(QStringLiteral("U")), QStringLiteral("Uzatılmış Garanti"));
        QCOMPARE(list("cxClYpDurum").captionOf(QStringLiteral("02")), QStringLiteral("Onaylandı"));
        QCOMPARE(list("cxBolge").captionOf(QStringLiteral("EGE")), QStringLiteral("Ege Bölgesi"));
        // Keys keep their own type: this list is asked with a number, the ones above with text.
        QCOMPARE(list("cxRepGorev").captionOf(2), QStringLiteral("Servis Danışmanı"));
        // Still the same 12 entries as after the light pass.
        QCOMPARE(list("cxIeTip").items().size(), 12);
        QCOMPARE(list("ccIETip").items().first().shortCaption, QStringLiteral("A"));
        const ValueList &arac = list("cxClAracModel");
        QCOMPARE(arac.items().size(), 3);
        // The full caption carries a trailing semicolon and the short caption is the bare code.
        // The entry at index 2 has tag 3.
        QCOMPARE(arac.items()[0].caption, QStringLiteral("CARGO;"));
        QCOMPARE(arac.items()[0].shortCaption, QStringLiteral("CARGO"));
        QCOMPARE(arac.items()[2].tag, 3);
        QCOMPARE(list("CbJudgement").items()[1].caption, QStringLiteral("Red"));
        QCOMPARE(list("ccAnaModel").items().first().shortCaption, QStringLiteral("CARGO"));
        QCOMPARE(list("cxClKalemTip").captionOf(5), QStringLiteral("YolYardım"));

        // Claim defaults: the smallest organisation-2 "W" limit, the ratios with their defaults.
        QCOMPARE(ClaimLimitDefault, 0.0);
        QCOMPARE(ExtWarrantyRatios[0], 90.0);
        QCOMPARE(ExtWarrantyRatios[1], 80.0);
        QCOMPARE(ExtWarrantyRatios[2], 70.0);

        DmDataset *db = DM1().dataset(QStringLiteral("Qdb"));
        QCOMPARE(LookupValue(*db, 0, QStringLiteral("DBNAME")).toString(), QStringLiteral("NORVA2026"));
        // With no backup logged for the firm database the column holds a fixed text instead of a
        // time. The check needs a log without such a row, and the rows inserted below stay in the
        // table.
        QCOMPARE(LookupValue(*db, 0, QStringLiteral("SONYEDEK")).toString(), QStringLiteral("YEDEK ALINMAMIŞ!"));
        admin().exec(QStringLiteral("INSERT INTO norvam.YEDEKLOG (DBNAME, BITIS_TRH) VALUES ('NORVA2026', '2026-03-04 01:02:03')"));
        // An open dataset keeps the rows it has read, so the new log entry shows after a refresh
        // and not before.
        db->refresh();
        QCOMPARE(LookupValue(*db, 0, QStringLiteral("SONYEDEK")).toString(), QStringLiteral("2026-03-04 01:02:03"));
        // A backup of the whole PostgreSQL database holds the firm database too; a backup
        // recorded for another database does not count.
        admin().exec(QStringLiteral("INSERT INTO norvam.YEDEKLOG (DBNAME, BITIS_TRH) VALUES "
                                    "(current_database(), '2026-03-05 04:05:06.789'), ('BASKA', '2026-04-01 00:00:00')"));
        db->refresh();
        // The entry of 5 March beats the one of 4 March, and its fraction .789 is cut off. The
        // newest row of all, 1 April, belongs to BASKA and is passed over.
        QCOMPARE(LookupValue(*db, 0, QStringLiteral("SONYEDEK")).toString(), QStringLiteral("2026-03-05 04:05:06"));
    }

    void claimLimitWithoutRowsKeepsDefault()
    {
        ScriptedUiScope ui;
        // The one remaining row belongs to organisation 1 and does not count, so the limit falls
        // back to 10000. The test before shows the other side: a stored limit of 0 is a real value
        // and is not replaced.
        admin().execScript(QStringLiteral("DELETE FROM CLAIMLIMIT; INSERT INTO CLAIMLIMIT VALUES (1, 'W', 5)"));
        QCOMPARE(runPass(false), DmResult::Accepted);
        QCOMPARE(ClaimLimitDefault, 10000.0);
    }

    void applicationNames_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << QStringLiteral("can.ozturk") << QStringLiteral("VELMORA DMS;can.ozturk");
        // "VELMORA DMS;" takes 12 characters, which leaves 20 of the login, the letters a to t,
        // within the limit of 32.
        QTest::newRow("cut at 32") << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")
                                   << QStringLiteral("VELMORA DMS;abcdefghijklmnopqrst");
    }
    void applicationNames()
    {
        QFETCH(QString, login);
        QFETCH(QString, expected);
        ScriptedUiScope ui;
        // init() has already reset the state with an empty login. The reset is repeated because
        // the login must be in place before the pass opens the connections.
        resetState(login);
        QCOMPARE(runPass(false), DmResult::Accepted);
        QCOMPARE(appNameOf(DM1().Database1()), expected);
        QCOMPARE(appNameOf(DM1().UniConnection1()), expected);
        // The third connection is left without a name and, as checked below, without a workstation
        // id.
        QCOMPARE(appNameOf(DM1().ADOConnection1()), QString());
        const auto ws = [](PgConnection &c) {
            // The second argument makes PostgreSQL return null for a setting that was never made,
            // where it would otherwise raise an error. Null reads as empty text.
            return c.exec(QStringLiteral("SELECT current_setting('velmora.workstation_id', true)")).value(0, 0).toString();
        };
        // Unlike the application name, the workstation id holds the whole login, so the 36
        // characters of the second row arrive uncut.
        QCOMPARE(ws(DM1().Database1()), login);
        QCOMPARE(ws(DM1().UniConnection1()), login);
        QCOMPARE(ws(DM1().ADOConnection1()), QString());
    }

    // Every refused answer ends the program; only message id 2 offers the update program.
    void versionRefused_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<int>("minVersion");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("answer");   // -1: no question expected
        QTest::addColumn<bool>("updaterStarted");
        QTest::addColumn<QString>("text");
        // The text names the running version and the required one, so it follows the 6003 given in
        // the rows below.
        const QString old = QStringLiteral("Kullandığınız program sürümü (6002) artık geçerli değil. Geçerli sürüm: 6003.\r\n"
                                           "Güncelleme programı çalıştırılsın mı?");
        QTest::newRow("id 2, yes") << true << 6003 << 1 << int(Answer::Yes) << true << old;
        QTest::newRow("id 2, no") << true << 6003 << 1 << int(Answer::No) << false << old;
        // Cancel counts as a refusal like No, and the full pass makes the same check as the light
        // one.
        QTest::newRow("id 2, cancel, full pass") << false << 6003 << 1 << int(Answer::Cancel) << false << old;
        // The version would do here, but access is 0. The user sees the message stored in the
        // table and is asked nothing.
        QTest::newRow("id 4, closed") << true << 6002 << 0 << -1 << false << QStringLiteral("Bakım çalışması var.");
    }
    void versionRefused()
    {
        QFETCH(bool, light);
        QFETCH(int, minVersion);
        QFETCH(int, access);
        QFETCH(int, answer);
        QFETCH(bool, updaterStarted);
        QFETCH(QString, text);
        // The column text has two uses. It is the expected message in every row, and for a closed
        // module it is also written to the table, because the program then takes its message from
        // there.
        setVersionRule(minVersion, access, access ? QString() : text);
        ScriptedUiScope ui;
        // The answer has to be queued before the pass, which asks while it runs. Rows with -1
        // queue nothing.
        if (answer >= 0) ui->answer(Answer(answer));
        QCOMPARE(runPass(light), DmResult::Refused);
        // The refusal is a single message of kind Error whether or not it asks something. When it
        // asks, it is counted among the questions as well.
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->messages[0].kind, MsgKind::Error);
        QCOMPARE(ui->messages[0].text, text);
        QCOMPARE(ui->questions.size(), answer >= 0 ? 1 : 0);
        if (updaterStarted) {
            QCOMPARE(ui->startedPrograms.size(), 1);
            // The first entry is the program's path and the rest are its arguments, here the
            // single argument "1".
            QCOMPARE(ui->startedPrograms[0].mid(1), QStringList{QStringLiteral("1")});
            QVERIFY(ui->startedPrograms[0][0].endsWith(QStringLiteral("/Ostrevan")));
        } else {
            QVERIFY(ui->startedPrograms.isEmpty());
        }
        // No queued answer may be left over, which shows that the question was really asked.
        QVERIFY(ui->drained());
    }

    void unknownModuleIsRefused()
    {
        ScriptedUiScope ui;
        // init() sets the rule of module 1, so the number 7 finds nothing that would let it in.
        ModuleNumber = 7;
        QCOMPARE(runPass(true), DmResult::Refused);
        QCOMPARE(ui->lastText(), QStringLiteral("Modül 7 bu veritabanında tanımlı değil. Sistem yöneticinize başvurunuz."));
    }

    void failuresEndTheProgram()
    {
        {
            // Each block has its own ScriptedUiScope, so lastText() can come from that block's
            // failure alone.
            ScriptedUiScope ui;
            ConnectionSettings bad = serverSettings();
            bad.database = QStringLiteral("velmora_missing_db");
            // runPass uses the regular settings, so this block sets the start-up mode by hand and
            // puts it back afterwards.
            StartupMode = 1;
            QCOMPARE(DM1Create(bad), DmResult::ConnectionFailed);
            StartupMode = 0;
            QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
            QVERIFY(ui->lastText().contains(QStringLiteral("velmora_missing_db")));
        }
        {
            // A firm schema without the version procedure: the check throws, nothing is accepted.
            ScriptedUiScope ui;
            // A rename takes the procedure away and can be undone exactly, with its body and
            // rights kept.
            admin().execScript(QStringLiteral("ALTER FUNCTION SP_GET_ACCESS(integer, integer, varchar) RENAME TO SP_GET_ACCESS_OFF"));
            const DmResult r = runPass(true);
            // The name is restored before anything is compared. A failing QCOMPARE leaves the
            // function at once, and the later tests would then find no version procedure.
            admin().execScript(QStringLiteral("ALTER FUNCTION SP_GET_ACCESS_OFF(integer, integer, varchar) RENAME TO SP_GET_ACCESS"));
            QCOMPARE(r, DmResult::Failed);
            QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
        }
        {
            // A firm parameter table that cannot be read stops the full pass.
            ScriptedUiScope ui;
            // The same pattern with a table: rename, run the pass, rename back, and compare last.
            admin().execScript(QStringLiteral("ALTER TABLE PARAMUH RENAME TO PARAMUH_OFF"));
            const DmResult r = runPass(false);
            admin().execScript(QStringLiteral("ALTER TABLE PARAMUH_OFF RENAME TO PARAMUH"));
            QCOMPARE(r, DmResult::Failed);
            QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
            // PostgreSQL folds unquoted names to lower case, so the error names the table as
            // "paramuh".
            QVERIFY(ui->lastText().contains(QStringLiteral("paramuh")));
        }
    }

    void fixedValueLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("caption");
        const auto row = [](const char *n, int count, int index, QVariant v, const char *caption) {
            // The row is named after the list and the index, for example "cxRepOrg[3]", so that
            // one list can appear more than once without equal names.
            QTest::newRow(qPrintable(QStringLiteral("%1[%2]").arg(QString::fromLatin1(n)).arg(index)))
                << QString::fromLatin1(n) << count << index << v << QString::fromUtf8(caption);
        };
        row("cxRepOrg", 4, 3, 3, "OM+OB");
        row("cxOrg", 3, 2, 2, "Otobüs");
        row("cxClDurum", 7, 6, QStringLiteral(""), "Yeni");
        row("cxClStatu", 10, 9, 80, "Manuel Fat.");
        row("cxStatu", 10, 6, 92, "Hata(Claim)");
        row("cxClUreticiStatu", 8, 7, 10, "Dublike");
        // A null value marks an entry without a key. fixedValueLists checks it by isNull and skips
        // the comparison of type and value.
        row("cxRepMerkezTalepStatu", 8, 0, QVariant(), "");
        row("cxRepMerkezTalepStatu", 8, 7, 6, "Kapandı (Merkezde)");
        row("cxMKampExtreStatu", 7, 6, 61, "Onaya Gönderildi");
        row("ccAracCinsi", 3, 1, QStringLiteral("HT"), "Hafif Ticari");
        // Some lists are keyed by text that looks like a number and others, such as cxRepOrg, by
        // real integers. The type given here is therefore part of what is tested.
        row("cxTDTVites", 3, 2, QStringLiteral("3"), "AMT");
        row("cxTDTGaranti", 2, 0, QStringLiteral("1"), "NORVA GARANTİSİ");
        row("cxKFStatu", 6, 5, 20, "Düzeltildi");
        row("cxOrgBolum", 18, 17, QStringLiteral("D"), "Diğer");
        row("cxX", 2, 1, 2, " ");
        row("cxEditRepAylar", 12, 7, 8, "Ağustos");
        row("cxIEDurum1", 13, 7, 60, "Norvadan Parça Bekliyor");
        row("cxIEDurum3", 7, 6, QStringLiteral("60"), "Sigorta Ret");
        row("cxRepSatinAlmaIhtimal", 5, 4, QStringLiteral("4"), "%100");
        row("cxRepEgitimPersonelDurum", 7, 0, 0, "");
        row("cxRepEgitimPersonelDurum", 7, 4, 8, "Katıldı");
        row("cxRepMezuniyet", 8, 6, QStringLiteral("UNIV"), "Üniversite (4) yıl");
        row("cxRepSerKampGrup", 10, 9, QStringLiteral("O"), "Potansiyel Filo");
        row("RepTalepNeden", 10, 7, QStringLiteral("02K"), "İADE=Mücbir sebep ile iade alım");
        row("repStokAnaGrup", 7, 4, QStringLiteral("E"), "Tavrel");
    }
    void fixedValueLists()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QString, caption);
        (void)DM1();   // registers the lists
        // No pass runs in this test. init() destroyed the last module, so a module made by DM1()
        // alone has to register these lists, without any connection.
        const ValueList *l = ValueLists::instance().find(name);
        QVERIFY(l);
        QCOMPARE(l->items().size(), count);
        // The size check above stops a list that is too short before the index is used.
        const ValueListItem &it = l->items()[index];
        QCOMPARE(it.value.isNull(), value.isNull());
        if (!value.isNull()) {
            // QVariant treats numbers of different types as equal, an int 3 and a long long 3 for
            // example. The type is compared separately so that a list with keys of the wrong type
            // does not pass.
            QCOMPARE(it.value.typeId(), value.typeId());
            QCOMPARE(it.value, value);
        }
        QCOMPARE(it.caption, caption);
    }

    void repositoryItemsAndMemoryTables()
    {
        // The name is written in small letters on purpose: repository items are found whatever the
        // case.
        const RepositoryItem *b = DM1().repositoryItem(QStringLiteral("cxrepbayiler"));
        QVERIFY(b);
        QCOMPARE(b->kind, RepositoryKind::Lookup);
        QCOMPARE(b->dataset, QStringLiteral("TBayi"));
        QCOMPARE(b->listFields, (QStringList{QStringLiteral("SER_ADI2"), QStringLiteral("SEHIR"), QStringLiteral("SER_KOD"),
                                             QStringLiteral("ORG_TIP")}));
        // The column ORG_TIP is shown through another value list, so the drop-down reads "OM+OB"
        // and not the bare number 3.
        QCOMPARE(b->fieldLists.value(QStringLiteral("ORG_TIP")), QStringLiteral("cxRepOrg"));
        QCOMPARE(DM1().repositoryItem(QStringLiteral("cxRepCheckBox"))->kind, RepositoryKind::CheckBox);
        QCOMPARE(DM1().repositoryItem(QStringLiteral("ccIEFatTur"))->kind, RepositoryKind::CheckCombo);

        // These memory tables have their rows as soon as the module exists; no pass has run yet at
        // this point.
        DmDataset *oneri = DM1().dataset(QStringLiteral("dsOneri"));
        QCOMPARE(oneri->recordCount(), 9);
        // The blank at the end of the text is part of the stored value, and the comparison is
        // exact.
        QCOMPARE(LookupValue(*oneri, 7, QStringLiteral("VALUE")).toString(), QStringLiteral("Parça kalitesi iyi "));
        QCOMPARE(LookupValue(*DM1().dataset(QStringLiteral("memOnerStatu2")), 12, QStringLiteral("CAPTION")).toString(),
                 QStringLiteral("Hatalı Fiyat"));

        ScriptedUiScope ui;
        // The organisation table and the question types are checked after a full pass, unlike the
        // two tables above.
        QCOMPARE(runPass(false), DmResult::Accepted);
        DmDataset *bolum = DM1().dataset(QStringLiteral("DSOrgBolum"));
        QCOMPARE(bolum->recordCount(), 18);
        QCOMPARE(LookupValue(*bolum, 17, QStringLiteral("BOLUM")).toString(), QStringLiteral("En Direkt"));
        QCOMPARE(LookupValue(*DM1().dataset(QStringLiteral("dxSoruTip")), 2, QStringLiteral("NAME")).toString(), QStringLiteral("Seçme/Giriş"));
        // A second full pass does not double the memory tables.
        QCOMPARE(runPass(false), DmResult::Accepted);
        QCOMPARE(DM1().dataset(QStringLiteral("dxTip"))->recordCount(), 6);
    }

    // A code-table edit followed by RefreshLookup shows in the datasets and in the value
    // lists made from them.
    void refreshRebuildsValueLists_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("caption");
        // This list builds its caption from the code plus a semicolon, like "CARGO;", and not from
        // the name. That is why the expected text differs from the other rows.
        QTest::newRow("vehicle types") << 13 << QStringLiteral("QClAracModel") << QStringLiteral("cxClAracModel") << QStringLiteral("ZNEW;");
        QTest::newRow("judgement") << 16 << QStringLiteral("QClJudgement") << QStringLiteral("CbJudgement") << QStringLiteral("Yeni kod");
        QTest::newRow("warranty types") << 9 << QStringLiteral("QGartip") << QStringLiteral("cxGarTip") << QStringLiteral("Yeni kod");
        QTest::newRow("recipients") << 12 << QStringLiteral("QClYer") << QStringLiteral("cxClUreticiList") << QStringLiteral("Yeni kod");
        // No dataset is named for this type, so the test checks the value list and skips the
        // search for the new row.
        QTest::newRow("part warranty states") << 20 << QString() << QStringLiteral("cxClYpDurum") << QStringLiteral("Yeni kod");
    }
    void refreshRebuildsValueLists()
    {
        QFETCH(int, type);
        QFETCH(QString, dataset);
        QFETCH(QString, listName);
        QFETCH(QString, caption);
        ScriptedUiScope ui;
        QCOMPARE(runPass(false), DmResult::Accepted);
        // The size is taken from the loaded data, so the test does not depend on how many codes
        // the table holds.
        const int before = ValueLists::instance().find(listName)->items().size();
        admin().exec(QStringLiteral("INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD) VALUES (:T, 'ZNEW', 'Yeni kod')"),
                     {{QStringLiteral("T"), type}});
        // Another type reopens nothing of this one.
        RefreshLookup(QStringLiteral("CLKODTIP"), 5);
        QCOMPARE(ValueLists::instance().find(listName)->items().size(), before);
        // The table name is given in small letters this time and must still be recognised.
        RefreshLookup(QStringLiteral("clkodtip"), type);
        // The list is looked up again after the refresh instead of being kept from before it.
        const ValueList *l = ValueLists::instance().find(listName);
        QCOMPARE(l->items().size(), before + 1);
        QCOMPARE(l->captionOf(QStringLiteral("ZNEW")), caption);
        if (!dataset.isEmpty()) {
            DmDataset *d = DM1().dataset(dataset);
            bool found = false;
            // The new code may stand anywhere in the dataset, so all rows are searched.
            for (int r = 0; r < d->recordCount(); ++r) found |= LookupValue(*d, r, QStringLiteral("CC_KOD")).toString() == QStringLiteral("ZNEW");
            QVERIFY(found);
        }
        admin().exec(QStringLiteral("DELETE FROM CLKODTIP WHERE CC_KOD = 'ZNEW'"));
        // An empty table name refreshes without a filter on table or type. With the code deleted,
        // the list must shrink to its old size, which also leaves the counts expected by other
        // tests intact.
        RefreshLookup(QString());
        QCOMPARE(ValueLists::instance().find(listName)->items().size(), before);
    }

    void refreshByTableName()
    {
        ScriptedUiScope ui;
        QCOMPARE(runPass(false), DmResult::Accepted);
        DmDataset *egitmen = DM1().dataset(QStringLiteral("QEgitmen"));
        // A full pass leaves this dataset closed. The refresh by table name below therefore has to
        // open it, not just reread it.
        QVERIFY(!egitmen->isActive());
        admin().exec(QStringLiteral("INSERT INTO EGITMEN (EGITMEN_AD, ORG_TIP, AKTIF) VALUES ('Deniz Koç', 1, 1)"));
        RefreshLookup(QStringLiteral("EGITMEN"));
        QVERIFY(egitmen->isActive());
        QCOMPARE(LookupValue(*egitmen, 0, QStringLiteral("EGITMEN_AD")).toString(), QStringLiteral("Deniz Koç"));
        // Unknown tables change nothing.
        RefreshLookup(QStringLiteral("SERVISLR_YOK"));
    }

    void latestDealerUpload()
    {
        ScriptedUiScope ui;
        QCOMPARE(runPass(true), DmResult::Accepted);
        // The rows are built so that each condition matters. The newest of all is the upload of T2
        // on 9 April and the newest of T1 is SRTB on 5 April. For T1 with SRTA the answer is 3
        // April, "yeni", and not the older row of 1 April.
        admin().execScript(QStringLiteral(
            "INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC) VALUES "
            "('T1', '2026-04-01 10:00', 'a', 'SRTA', 'eski'), ('T1', '2026-04-03 09:00', 'b', 'SRTA', 'yeni'), "
            "('T1', '2026-04-05 09:00', 'c', 'SRTB', 'başka işlem'), ('T2', '2026-04-09 09:00', 'd', 'SRTA', 'başka bayi')"));
        DM1().GetBayiLogTarih(QStringLiteral("T1"), QStringLiteral("SRTA"));
        DmDataset *q = DM1().dataset(QStringLiteral("DSBayiLogTrh"));
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(LookupValue(*q, 0, QStringLiteral("SONUC")).toString(), QStringLiteral("yeni"));
        QCOMPARE(LookupValue(*q, 0, QStringLiteral("TARIH")).toDateTime(), QDateTime(QDate(2026, 4, 3), QTime(9, 0)));
        // A dealer without uploads has to give an empty dataset; the row found by the call before
        // must not remain.
        DM1().GetBayiLogTarih(QStringLiteral("T3"), QStringLiteral("SRTA"));
        QCOMPARE(q->recordCount(), 0);
    }

    void dealerRiskTotals()
    {
        ScriptedUiScope ui;
        QCOMPARE(runPass(true), DmResult::Accepted);
        // Amounts chosen so that every total has its own value: TOn = 10 n, TZn = 100 n, but
        // group 22 differs between the two amounts.
        admin().execScript(QStringLiteral(
            "INSERT INTO BAYIRT (BAYI_KOD, KKT_ID, ORG_TIP, GRUP_NO, GRUP_AD, ORAN, TUTAR_ORANLI, TUTAR_ORANSIZ, TARIH) "
            "SELECT '0000600225', 2, 1, g, 'Grup ' || g, g * 0.5, CASE WHEN g = 22 THEN 7 ELSE 10 * g END, "
            "CASE WHEN g = 22 THEN 9999 ELSE 100 * g END, '2026-05-01 12:00' FROM generate_series(1, 22) g "
            "WHERE g <> 5"));
        // The second argument is matched with ORG_TIP and the third with KKT_ID. Further down,
        // ORG_TIP 2 finds no rows and gives a report without figures.
        const DealerRiskReport r = ReadDealerRisk(QStringLiteral("0000600225"), 1, 2);
        QVERIFY(r.hasFigures);
        QCOMPARE(r.dealerName, QStringLiteral("IŞIK MOTORLU ARAÇLAR LTD."));
        QCOMPARE(r.kindName, QStringLiteral("Araç"));
        QCOMPARE(r.A[3], QStringLiteral("Grup 3"));
        QCOMPARE(r.TO[5], 0.0);   // a missing group counts as 0
        QCOMPARE(r.TO0, 10.0 + 20 + 7);
        QCOMPARE(r.TZ0, 100.0 + 200 + 7);   // TO22, not TZ22
        // The sum of groups 19, 20 and 21 from the amounts with ratio, 600 in all.
        QCOMPARE(r.TSTF, 190.0 + 200 + 210);
        // Builds on the total of groups 1, 2 and 22: 37 plus 370 from groups 3, 4 and 6 to 9 gives
        // 407. The same sum without ratio is 307 plus 3700, so 4007.
        QCOMPARE(r.TBO, 37.0 + 30 + 40 + 60 + 70 + 80 + 90);
        QCOMPARE(r.TBZ, 307.0 + 300 + 400 + 600 + 700 + 800 + 900);
        QCOMPARE(r.TAO, 100.0 + 110 + 180);
        QCOMPARE(r.TAZ, 1000.0 + 1100 + 1800);
        // The excess is the first total less the second: 407 - 390 = 17 with ratio and 4007 - 3900
        // = 107 without.
        QCOMPARE(r.TRFO, r.TBO - r.TAO);
        QCOMPARE(r.TRFZ, r.TBZ - r.TAZ);
        // For group 3 the column without ratio shows the amount with ratio, 30 and not 300. Group
        // 6 shows its own 600.
        QCOMPARE(r.withoutRatioCell(3), 30.0);
        QCOMPARE(r.withoutRatioCell(6), 600.0);
        // Reading the report must leave its two datasets closed again.
        QVERIFY(!DM1().dataset(QStringLiteral("QBayiRT"))->isActive());
        QVERIFY(!DM1().dataset(QStringLiteral("QBayiAd"))->isActive());
        QVERIFY(!ReadDealerRisk(QStringLiteral("0000600225"), 2, 2).hasFigures);

        // The printout pairs the left and the right half row by row.
        const PrintDocument doc = BuildDealerRiskDocument(r);
        QCOMPARE(doc.page.orientation, QPageLayout::Landscape);
        QMap<QString, QStringList> rows;
        for (const PrintBand &b : doc.bands)
            if (!b.cells.isEmpty()) {
                rows.insert(b.cells[0], b.cells.mid(0, 4));
                rows.insert(b.cells[4], b.cells.mid(4, 4));
            }
        QCOMPARE(rows.value(QStringLiteral("AÇIK BORÇLAR")), (QStringList{QStringLiteral("AÇIK BORÇLAR"), QString(), QStringLiteral("37,00"), QStringLiteral("307,00")}));
        // Group 4 prints its ratio of 2,00 and then 40,00 in both amount columns, not 400,00 in
        // the second.
        QCOMPARE(rows.value(QStringLiteral("Grup 4")), (QStringList{QStringLiteral("Grup 4"), QStringLiteral("2,00"), QStringLiteral("40,00"), QStringLiteral("40,00")}));
        QCOMPARE(rows.value(QStringLiteral("Grup 3")).value(1), QString());   // no ratio printed for group 3
        QCOMPARE(rows.value(QStringLiteral("RISK FAZLASI")).value(3), QStringLiteral("107,00"));
        QCOMPARE(rows.value(QStringLiteral("***** SD Degeri (S-T-F)")).value(3), QStringLiteral("7,00"));
        // This row has a figure where others have a label: the 190 of group 19 is its first cell,
        // and the total of 600 its last.
        QCOMPARE(rows.value(QStringLiteral("190,00")).value(3), QStringLiteral("600,00"));
        QTemporaryDir tmp;
        const QString keep = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!keep.isEmpty()) QDir().mkpath(keep);
        // The file goes into the temporary directory and disappears with it, unless a screenshot
        // folder is set in the environment; then it is kept there.
        const QString pdf = keep.isEmpty() ? tmp.filePath(QStringLiteral("risk.pdf")) : keep + QStringLiteral("/dealer_risk.pdf");
        // WritePdf returns a text, which is empty when the file was written.
        QCOMPARE(WritePdf(doc, pdf), QString());
        QProcess text;
        // The tool pdftotext has to be installed and on the path, otherwise waitForFinished
        // returns false. The final "-" sends the text to standard output. Reading it back shows
        // that the Turkish letters survive in the file.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(printed.contains(QStringLiteral("MÜSTERI RISKI (Detay)")));
        QVERIFY(printed.contains(QStringLiteral("IŞIK MOTORLU ARAÇLAR LTD.")));
        QVERIFY(printed.contains(QStringLiteral("TOPLAM ALACAK")));

        // The preview opens inside PrintDealerRT and waits there, so its handler has to be
        // registered first. drained() then shows that the dialog really came up.
        ui->onDialog(QStringLiteral("PrintPreview"), [](QDialog *) { return int(QDialog::Accepted); });
        PrintDealerRT(QStringLiteral("0000600225"), 1, 2);
        QVERIFY(ui->drained());
    }
};

VELMORA_TEST_MAIN(TstDataModule)
#include "tst_data_module.moc"
