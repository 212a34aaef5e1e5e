// The database installer: schemas, firm list, idempotent re-run, clean failure; the firm list
// steers no schema, the server's own schemas are no firm names, the server's role lock has a
// deadline, and the maintenance database is closed to other logins.
#include "core/installer/db_installer.h"
#include "tests/support/test_db.h"
#include "tests/support/user_login.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

// Runs DbInstaller in-process, and in one test the built command-line program, against a real
// PostgreSQL server, then reads the system catalogues over separate connections to judge the
// result. Tests that start from nothing use a database name carrying the process id, so parallel
// runs do not collide, and the failure tests end by asking the server whether that database
// exists. Two tests instead rerun the installer over the shared test database and compare a digest
// taken before with one taken after. Each test starts from options() and changes only the fields
// it is about.
class TstInstaller : public QObject {
    Q_OBJECT

    InstallOptions options(const QString &db)
    {
        InstallOptions o;
        o.server = TestDatabase::instance().serverSettings();
        o.server.database = db;
        return o;
    }
    // Connects to the database named in the server settings, not to the one asked about, so the
    // question can be put when that one does not exist.
    bool databaseExists(const QString &db)
    {
        PgConnection c;
        c.open(TestDatabase::instance().serverSettings());
        return c.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :N"), {{QStringLiteral("N"), db}})
                   .rowCount() > 0;
    }
    void dropDatabase(const QString &db)
    {
        PgConnection c;
        c.open(TestDatabase::instance().serverSettings());
        // FORCE ends sessions still connected, which matters because installsSchemasAndFirm calls
        // this while its own connection to the database is open. The name is pasted in unquoted,
        // since an identifier cannot be bound as a parameter; callers must pass plain lower-case
        // names.
        c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
    }
    // A fingerprint of what the install made: objects per schema and the firm rows.
    QString fingerprint(const QString &db)
    {
        ConnectionSettings s = TestDatabase::instance().serverSettings();
        s.database = db;
        PgConnection c;
        c.open(s);
        // Three parts joined by '|': relation names, the number of functions, the firm rows.
        // pg_class also lists indexes and sequences, so an extra index shows up too, whereas
        // functions enter only as a count and a replaced body leaves the text the same.
        const PgResult r = c.exec(QStringLiteral(
            "SELECT (SELECT string_agg(n.nspname || '.' || c.relname, ',' ORDER BY n.nspname, c.relname) FROM pg_class c "
            "  JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN ('norvam', 'norva2026')) || '|' || "
            "(SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
            "  WHERE n.nspname IN ('norvam', 'norva2026')) || '|' || "
            "(SELECT string_agg(FIRMA_ADI || '/' || YILI || '/' || DATABASE_NAME, ',') FROM norvam.FIRMALAR)"));
        return r.value(0, 0).toString();
    }

private Q_SLOTS:
    void installsSchemasAndFirm()
    {
        const QString db = QStringLiteral("t_inst_a_%1").arg(QCoreApplication::applicationPid());
        // A leftover from an earlier process with the same id would turn the fresh install into a
        // rerun.
        dropDatabase(db);
        DbInstaller(options(db)).run();
        ConnectionSettings s = TestDatabase::instance().serverSettings();
        s.database = db;
        PgConnection c;
        c.open(s);
        const PgResult schemas = c.exec(QStringLiteral(
            "SELECT string_agg(nspname, ',' ORDER BY nspname) FROM pg_namespace WHERE nspname IN ('norvam','norva2026')"));
        // Digits sort before letters, so "norva2026" comes ahead of "norvam".
        QCOMPARE(schemas.value(0, 0).toString(), QStringLiteral("norva2026,norvam"));
        const PgResult firm = c.exec(QStringLiteral("SELECT FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME FROM norvam.FIRMALAR"));
        QCOMPARE(firm.rowCount(), 1);
        QCOMPARE(firm.value(0, 0).toString(), QStringLiteral("NORVA OTOMOTIV"));
        QCOMPARE(firm.value(0, 3).toString(), QStringLiteral("NORVA2026"));
        // The server check answers with an empty text on a fresh install.
        c.setSearchPath(QStringLiteral("norvam"));
        QCOMPARE(c.exec(QStringLiteral("SELECT * FROM SP_CHK_SERVER()")).value(0, 0).toString(), QString());
        // The collation is Turkish.
        QCOMPARE(c.exec(QStringLiteral("SELECT upper('ıi')")).value(0, 0).toString(), QStringLiteral("Iİ"));
        // The database's sessions run without the server's JIT compilation.
        QCOMPARE(c.exec(QStringLiteral("SHOW jit")).value(0, 0).toString(), QStringLiteral("off"));

        const QString before = fingerprint(db);
        DbInstaller(options(db)).run();
        QCOMPARE(fingerprint(db), before);
        dropDatabase(db);
    }

    void wrongPasswordLeavesNothing()
    {
        const QString db = QStringLiteral("t_inst_b_%1").arg(QCoreApplication::applicationPid());
        InstallOptions o = options(db);
        // Only this copy of the settings gets the wrong password; databaseExists() reads the
        // settings afresh and can still log in.
        o.server.password = QStringLiteral("definitely-wrong");
        QVERIFY_THROWS_EXCEPTION(DbError, DbInstaller(o).run());
        QVERIFY(!databaseExists(db));
    }

    void brokenScriptRollsBackAndDropsNewDatabase()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("core/sql"));
        QFile good(root.filePath(QStringLiteral("core/sql/01_a.sql")));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(QFile(QStringLiteral(VELMORA_SOURCE_ROOT "/core/sql/01_norvam_firms.sql")).exists()
                       ? "-- schema: norvam\nCREATE TABLE IF NOT EXISTS FIRMALAR (FIRMA_ADI varchar(18), YILI varchar(4),"
                         " ALIASADI varchar(22), DATABASE_NAME varchar(50));\n"
                       : "");
        good.close();
        QFile bad(root.filePath(QStringLiteral("core/sql/02_b.sql")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The first statement is valid and the second is a syntax error, so the failure comes from
        // a script that also holds good work. The message must name this file.
        bad.write("CREATE TABLE T1 (A integer);\nTHIS IS NOT SQL;\n");
        bad.close();
        const QString db = QStringLiteral("t_inst_c_%1").arg(QCoreApplication::applicationPid());
        InstallOptions o = options(db);
        // Points the installer at the temporary tree, so it reads these two scripts instead of the
        // project's.
        o.sourceRoot = root.path();
        try {
            DbInstaller(o).run();
            QFAIL("broken script accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("02_b.sql")), qPrintable(e.message()));
        }
        QVERIFY(!databaseExists(db));
    }

    // The program itself: non-zero exit and a clear message for bad connection data.
    void programExitCodes_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        const auto s = TestDatabase::instance().serverSettings();
        QTest::newRow("wrong password") << QString::number(s.port) << QStringLiteral("wrong");
        // The right password with a port where no server is expected leaves the connection as the
        // only thing that can fail; the row above does the reverse.
        QTest::newRow("unreachable server") << QStringLiteral("1") << s.password;
    }
    void programExitCodes()
    {
        QFETCH(QString, port);
        QFETCH(QString, password);
        const QString db = QStringLiteral("t_inst_d_%1").arg(QCoreApplication::applicationPid());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited password file setting could otherwise compete with the password this row
        // supplies.
        env.remove(QStringLiteral("VELMORA_DB_ADMIN_PASSWORD_FILE"));
        env.insert(QStringLiteral("VELMORA_DB_ADMIN_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMORA_BUILD_ROOT "/core/velmora-dbinstall"),
                {QStringLiteral("--port"), port, QStringLiteral("--database"), db});
        // Also false when the program could not be started, so a missing binary fails here and not
        // at the exit code.
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).startsWith(QStringLiteral("Kurulum başarısız: ")));
        QVERIFY(!databaseExists(db));
    }

    // Rows of the firm list that name the server's catalogue and a schema no install made:
    // the installer goes on over the test's database, makes and changes neither, and keeps the
    // firm it recorded. Nobody but the server's administrators reaches the maintenance
    // database afterwards.
    void firmListSteersNoSchema()
    {
        PgConnection admin;
        admin.open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
        admin.exec(QStringLiteral("INSERT INTO FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) VALUES "
                                  "('KATALOG', '2026', 'KATALOG', 'pg_catalog'), ('YENI', '2026', 'YENI', 'kotu_yeni')"));
        const auto catalogue = [&admin] {
            // Count and highest oid together: three relations with top oid 900 read "3/900". An
            // added relation changes the count, and one dropped and replaced by another would
            // still normally move the oid.
            return admin.exec(QStringLiteral("SELECT count(*) || '/' || COALESCE(max(oid)::text, '') FROM pg_class "
                                             "WHERE relnamespace = 'pg_catalog'::regnamespace")).value(0, 0).toString();
        };
        const QString before = catalogue();
        DbInstaller inst(options(TestDatabase::instance().name()));
        inst.run();
        QCOMPARE(catalogue(), before);
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'kotu_yeni'")).value(0, 0).toInt(), 0);
        // The aggregate equals a single schema name only if the table holds exactly that one row,
        // so neither inserted firm was recorded.
        QCOMPARE(admin.exec(QStringLiteral("SELECT string_agg(SCHEMA_NAME, ',') FROM INSTALLED_SCHEMAS")).value(0, 0).toString(),
                 TestDatabase::instance().firmSchema());
        QVERIFY2(!inst.log().join(u'\n').contains(QStringLiteral("firma şeması kuruldu")), qPrintable(inst.log().join(u'\n')));
        // The privilege check counts rights granted to PUBLIC as well, so it also catches the
        // CONNECT right PostgreSQL gives everyone by default.
        QVERIFY(!admin.exec(QStringLiteral("SELECT has_database_privilege(:R, 'postgres', 'CONNECT')"),
                            {{QStringLiteral("R"), UserRole(QStringLiteral("mehmet.demir"))}})
                     .value(0, 0)
                     .toBool());
        // The database is shared with the other tests, so the two invented firms must not stay in
        // its list.
        admin.exec(QStringLiteral("DELETE FROM FIRMALAR WHERE FIRMA_ADI IN ('KATALOG', 'YENI')"));
    }

    // The installer run again with the demo data over an installed database with its demo
    // rows, one of them changed by a user since: the install goes through, says the demo rows
    // were left out, and every row of every table of the headquarters and the firm schema
    // stays as it was.
    void demoRerunChangesNothing()
    {
        const QString firm = TestDatabase::instance().firmSchema();
        PgConnection admin;
        admin.open(TestDatabase::instance().adminSettings(firm));
        admin.exec(QStringLiteral("UPDATE ISEMRI SET MUSTALIM_1 = 'Kullanıcının yazdığı' "
                                  "WHERE IS_EMRI_NO = (SELECT min(IS_EMRI_NO) FROM ISEMRI)"));
        const auto digest = [&admin, &firm] {
            // Table names cannot vary inside plain SQL, so format() builds one query per table and
            // query_to_xml runs it; xpath then takes the hash out of the result. Rows are sorted
            // as text before hashing, so physical order does not matter, and an empty table hashes
            // the empty string. Each table gives one line, "schema.table=hash".
            return admin.exec(QStringLiteral(
                "SELECT string_agg(t.table_schema || '.' || t.table_name || '=' || "
                "  (xpath('/row/d/text()', query_to_xml(format('SELECT md5(COALESCE(string_agg(r::text, ''|'' "
                "   ORDER BY r::text), '''')) AS d FROM %I.%I r', t.table_schema, t.table_name), false, true, '')))[1]::text, "
                "  E'\\n' ORDER BY t.table_schema, t.table_name) "
                "FROM information_schema.tables t WHERE t.table_type = 'BASE TABLE' AND t.table_schema IN ('norvam', :F)"),
                {{QStringLiteral("F"), firm}}).value(0, 0).toString();
        };
        const QString before = digest();
        // Guards against two empty digests comparing equal. Lines are joined by newlines, so more
        // than 100 of them means at least 102 tables.
        QVERIFY(before.count(u'\n') > 100);
        InstallOptions o = options(TestDatabase::instance().name());
        o.demo = true;
        DbInstaller inst(o);
        inst.run();
        QVERIFY2(inst.log().contains(QStringLiteral("demo verileri yüklenmedi: veritabanı zaten kurulu")),
                 qPrintable(inst.log().join(u'\n')));
        const QString after = digest();
        if (after != before) {
            const QStringList a = after.split(u'\n'), b = before.split(u'\n');
            QStringList changed;
            // A line missing from the old digest is a new or altered table; cutting at the first
            // '=' turns "norvam.firmalar=ab12" into "norvam.firmalar" for the message.
            for (const QString &line : a)
                if (!b.contains(line)) changed << line.section(u'=', 0, 0);
            QFAIL(qPrintable(QStringLiteral("tables changed by the second demo load: ") + changed.join(u',')));
        }
    }

    // The server's own schemas and the headquarters schema are refused as a firm's, before
    // anything is made.
    void reservedFirmNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        // "PG_TOAST" checks that letter case does not get a name through, and "pg_yeni" that the
        // prefix alone is enough, without such a schema existing.
        for (const char *n : {"pg_catalog", "PG_TOAST", "pg_yeni", "information_schema", "public", "norvam"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void reservedFirmNamesRefused()
    {
        QFETCH(QString, name);
        const QString db = QStringLiteral("t_inst_e_%1").arg(QCoreApplication::applicationPid());
        InstallOptions o = options(db);
        o.firmDatabase = name;
        try {
            DbInstaller(o).run();
            QFAIL("a reserved name was taken for a firm");
        } catch (const DbError &e) {
            // The message must repeat the name exactly as given, upper case included.
            QCOMPARE(e.message(), QStringLiteral("Bu ad firma veritabanı adı olarak kullanılamaz: ") + name);
        }
        QVERIFY(!databaseExists(db));
    }

    // While another install holds the server's role lock, a run waits only until its deadline
    // and then says why, having made nothing.
    void roleLockWaitEnds()
    {
        const QString db = QStringLiteral("t_inst_f_%1").arg(QCoreApplication::applicationPid());
        // Has to stay in scope until the run below has ended, since the lock is held through this
        // object.
        const ServerRoleLock other(TestDatabase::instance().serverSettings());
        InstallOptions o = options(db);
        // Keeps the test short, and the same figure must come back in the message as "1 saniye".
        o.roleLockWaitSeconds = 1;
        QElapsedTimer t;
        t.start();
        try {
            DbInstaller(o).run();
            QFAIL("installed past another install's lock");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Kurulum başlatılamadı: sunucuda başka bir kurulum sürüyor, "
                                                           "1 saniye beklendi.")),
                     qPrintable(e.message()));
        }
        // A loose ceiling over the one-second wait: it leaves room for a slow machine yet still
        // shows that the deadline was obeyed.
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(!databaseExists(db));
    }
};

VELMORA_TEST_MAIN(TstInstaller)
#include "tst_installer.moc"
