// The declared schema: one owner and one definition per table, migrations of installed
// databases, and the installed catalogue held to the declarations.
#include "core/installer/db_installer.h"
#include "core/installer/sql_sources.h"
#include "core/startup/installation_settings.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Tests the declared schema from two sides. The text tests write small SQL trees or read the
// program's own, and pass them through the ownership check and the table parser without a
// database. The database tests run the installer on databases made for them, then compare the
// PostgreSQL catalogue with the same declarations, and take fingerprints of catalogue, rows and
// version records before and after a run to show what changed. The tests share only the list of
// database names to drop, so each can run alone.
void writeFile(const QString &path, const QByteArray &text)
{
    // Opening a file for writing does not create its folders, so a path such as
    // core/sql/migrations/0001_x.sql needs them made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // The check macro returns from this helper alone, which is why the helper returns void; the
    // calling test goes on but is already marked as failed.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    // WriteOnly truncates, so a second call with the same path replaces the text;
    // migrationsRunOnceEach changes its definitions that way. The file is closed when f goes out
    // of scope, so the text is on disk before the installer reads it.
    f.write(text);
}

QStringList migrationLines(const QStringList &log)
{
    // The filter keeps the log's order, so comparing its result with a list also checks the order
    // in which the migrations ran. The phrase has to match the installer's log wording exactly, or
    // the tests that expect no migration would pass on anything.
    return log.filter(QStringLiteral("geçiş uygulandı"));
}

// The columns whose declarations disagreed before every table had one definition.
const QStringList kWidened = {
    QStringLiteral("tdtform.tdt_sase character varying(30)"),
    QStringLiteral("kontformm.kf_sase character varying(30)"),
    QStringLiteral("belgeform.bel_sase_no character varying(30)"),
    QStringLiteral("model.ozel1 character varying(15)"),
    QStringLiteral("tarizpar.izp_malzeme character varying(18)"),
    QStringLiteral("bayiypspb.sip_neden character varying(20)"),
    QStringLiteral("cclaimexm.ex_donem character varying(10)"),
};

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds a slot from the function
// of the same name ending in _data. The members above the slots are helpers and are not run as
// tests.
class TstSchemaCatalogue : public QObject {
    Q_OBJECT

    QStringList m_dropAtEnd;

    // Changes a copy, so the shared server settings keep their own database and search path while
    // host, port and user carry over.
    ConnectionSettings database(const QString &db, const QString &searchPath = {})
    {
        ConnectionSettings s = TestDatabase::instance().serverSettings();
        s.database = db;
        s.searchPath = searchPath;
        return s;
    }
    // Reserves a name without creating the database; the installer or restoreLegacyDatabase does
    // that. The process id keeps test runs on the same server apart: tag "legacy" in process 4711
    // gives t_cat_legacy_4711.
    QString newDatabaseName(const char *tag)
    {
        const QString db = QStringLiteral("t_cat_%1_%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
        // Process ids are reused, so a database left by an earlier interrupted run could bear this
        // name.
        dropDatabase(db);
        // The name is noted before the database exists, so a test that fails halfway still has its
        // database dropped.
        m_dropAtEnd << db;
        return db;
    }
    void dropDatabase(const QString &db)
    {
        // The session uses the database of the server settings, not db, because PostgreSQL refuses
        // to drop the database a session is connected to.
        PgConnection c;
        c.open(TestDatabase::instance().serverSettings());
        // FORCE ends sessions that are still open on the database, which would otherwise make the
        // drop fail. An identifier cannot be a bound parameter, so it is put in as text; the names
        // from newDatabaseName need no quoting.
        c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
    }
    InstallOptions options(const QString &db, bool demo)
    {
        InstallOptions o;
        o.server = database(db);
        o.demo = demo;
        o.appUser = TestDatabase::instance().preLoginUser();
        o.appPassword = TestDatabase::instance().preLoginPassword();
        return o;
    }
    // Holds both installed schemas to the SQL files. The demo flag goes to ReadSqlFiles and so
    // decides which files are the measure; copiedInstallerInstalls passes false because it starts
    // the installer with nothing but a database name.
    void expectCatalogueAsDeclared(PgConnection &c, bool demo = true)
    {
        const QList<SqlFile> files = ReadSqlFiles(kSqlResourceRoot, demo);
        // The first of each pair is the schema in the database, the second the target its files
        // carry: norva2026 is one firm's schema and is made from the files with target "firm".
        for (const auto &[schema, target] : {std::pair{QStringLiteral("norvam"), QStringLiteral("norvam")},
                                             std::pair{QStringLiteral("norva2026"), QStringLiteral("firm")}}) {
            // All differences of a schema are shown in one message. A failure returns here, so the
            // second schema is not looked at once the first one differs.
            const QStringList diff = CatalogueDifferences(c, schema, target, files);
            QVERIFY2(diff.isEmpty(), qPrintable(schema + QStringLiteral(":\n") + diff.join(u'\n')));
        }
    }
    // Everything the install made: columns, constraints, indexes, views, functions, triggers.
    QString catalogueFingerprint(PgConnection &c)
    {
        // Each object becomes one line of text, and the sorted lines become one md5, so the order
        // in which the catalogue returns them does not matter. A column without a default needs
        // the COALESCE: its line would otherwise be null and string_agg would skip it. Aggregates
        // are kept out by prokind because pg_get_functiondef raises an error for them, and
        // internal triggers, such as those behind foreign keys, are left out.
        return c.exec(QStringLiteral(
                   "SELECT md5(string_agg(x, E'\\n' ORDER BY x)) FROM ("
                   " SELECT n.nspname || '.' || r.relname || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod) "
                   "   || a.attnotnull || COALESCE(pg_get_expr(d.adbin, d.adrelid), '') AS x "
                   " FROM pg_attribute a JOIN pg_class r ON r.oid = a.attrelid JOIN pg_namespace n ON n.oid = r.relnamespace "
                   " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                   " WHERE n.nspname IN ('norvam', 'norva2026') AND a.attnum > 0 AND NOT a.attisdropped "
                   " UNION ALL SELECT n.nspname || '.' || r.relname || ' ' || pg_get_constraintdef(k.oid) FROM pg_constraint k "
                   " JOIN pg_class r ON r.oid = k.conrelid JOIN pg_namespace n ON n.oid = r.relnamespace "
                   " WHERE n.nspname IN ('norvam', 'norva2026') "
                   " UNION ALL SELECT pg_get_indexdef(i.indexrelid) FROM pg_index i JOIN pg_class r ON r.oid = i.indrelid "
                   " JOIN pg_namespace n ON n.oid = r.relnamespace WHERE n.nspname IN ('norvam', 'norva2026') "
                   " UNION ALL SELECT pg_get_functiondef(p.oid) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                   " WHERE n.nspname IN ('norvam', 'norva2026') AND p.prokind IN ('f', 'p') "
                   " UNION ALL SELECT t.tgname || ' ' || r.relname FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid "
                   " JOIN pg_namespace n ON n.oid = r.relnamespace WHERE n.nspname IN ('norvam', 'norva2026') AND NOT t.tgisinternal"
                   ") s"))
            .value(0, 0)
            .toString();
    }
    // Each table's rows as the programs read them, one digest per table, over the columns the
    // tables have now, or over those of an earlier call (columns a migration adds are left out).
    QMap<QString, QString> rowFingerprints(PgConnection &c, QMap<QString, QString> *columns = nullptr)
    {
        QMap<QString, QString> out;
        QMap<QString, QString> now;
        // The query writes SQL: for a table with columns a and b it returns COALESCE(a::text, '~')
        // || '|' || COALESCE(b::text, '~'). Without the COALESCE one null column would make the
        // whole row null and drop it from the digest. Sorting by column name makes the physical
        // column order irrelevant. The version table is left out because installer runs write to
        // it.
        const PgResult tables = c.exec(QStringLiteral(
            "SELECT table_schema || '.' || table_name, string_agg('COALESCE(' || quote_ident(column_name) || "
            "'::text, ''~'')', ' || ''|'' || ' ORDER BY column_name) FROM information_schema.columns "
            "WHERE table_schema IN ('norvam', 'norva2026') AND table_name <> 'schema_version' "
            "AND (table_schema, table_name) IN (SELECT table_schema, table_name FROM information_schema.tables "
            "  WHERE table_type = 'BASE TABLE') GROUP BY 1"));
        for (int i = 0; i < tables.rowCount(); ++i) now.insert(tables.value(i, 0).toString(), tables.value(i, 1).toString());
        // An empty map is filled by the first call and then left alone, so passing the same map
        // again digests the same columns even after a migration has added others.
        if (columns && columns->isEmpty()) *columns = now;
        const QMap<QString, QString> &use = columns ? *columns : now;
        // The loop follows the tables present now. A table dropped since the earlier call is
        // missing from the result, and a new one, absent from the earlier map, is digested over
        // its own current columns.
        for (auto t = now.cbegin(); t != now.cend(); ++t) {
            const QString table = t.key();
            // Names come from the catalogue itself.
            out.insert(table, c.exec(QStringLiteral("SELECT count(*) || ':' || COALESCE(md5(string_agg(r, E'\\n' ORDER BY r)), '') "
                                                    "FROM (SELECT %1 AS r FROM %2) x")
                                         .arg(use.value(table, t.value()), table))
                                  .value(0, 0)
                                  .toString());
        }
        return out;
    }
    // Gives one line per column in the form kWidened uses, for example "model.ozel1 character
    // varying(15)". The relkind condition limits it to ordinary tables, leaving out views and
    // indexes.
    QStringList columnTypes(PgConnection &c, const QString &schema)
    {
        const PgResult r = c.exec(QStringLiteral(
            "SELECT r.relname || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
            "JOIN pg_class r ON r.oid = a.attrelid JOIN pg_namespace n ON n.oid = r.relnamespace "
            "WHERE n.nspname = :S AND r.relkind = 'r' AND a.attnum > 0 ORDER BY 1"),
            {{QStringLiteral("S"), schema}});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
    // The time of application is part of the text, so equal results before and after a run also
    // show that no record was deleted and written again with the same content.
    QString versionRows(PgConnection &c, const QString &schema)
    {
        return c.exec(QStringLiteral("SELECT string_agg(SUBSYSTEM || '/' || VERSION || '/' || NAME || '/' || RAN || '/' || "
                                     "APPLIED_AT, ',' ORDER BY SUBSYSTEM, VERSION) FROM %1.SCHEMA_VERSION").arg(schema))
            .value(0, 0)
            .toString();
    }
    // A database made by the installer as it was before schema versions: its dump, with demo rows.
    void restoreLegacyDatabase(const QString &db)
    {
        // PostgreSQL accepts an encoding and locale different from those of the template only when
        // the new database is copied from template0.
        PgConnection admin;
        admin.open(TestDatabase::instance().serverSettings());
        admin.execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                                        "ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'").arg(db));
        const ConnectionSettings s = TestDatabase::instance().serverSettings();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password goes through the environment, where libpq looks for it; in the argument
        // list it would show up in the process table.
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
        // With verify-full the client checks both the certificate chain and the host name, so it
        // needs the root certificate file named on the next line.
        env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("verify-full"));
        env.insert(QStringLiteral("PGSSLROOTCERT"), Installation::caFile());
        p.setProcessEnvironment(env);
        // The arguments after the sh script become $0 to $4: dump file, host, port, user and
        // database. Being quoted, they may contain spaces. A pipeline's exit code is that of its
        // last command, here psql, and ON_ERROR_STOP makes psql fail at the first SQL error
        // instead of going on. The -X option keeps a user's psqlrc from changing the run.
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$0\" | /usr/lib/postgresql/15/bin/psql -q -X -v ON_ERROR_STOP=1 "
                                                      "-h \"$1\" -p \"$2\" -U \"$3\" -d \"$4\" >/dev/null"),
                 QStringLiteral(VELMORA_SOURCE_ROOT "/tests/core/data/legacy_install.sql.gz"), s.host,
                 QString::number(s.port), s.user, db});
        // False means the two minutes passed or the shell never started; the exit code is only
        // meaningful after this check.
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        // Qt Test calls this after the last test even if some failed. Names whose database was
        // never created do no harm, since the drop uses IF EXISTS.
        for (const QString &db : m_dropAtEnd) dropDatabase(db);
    }

    // The program's own SQL: every object defined once and changed only by its owner.
    void installedSqlKeepsOwnership()
    {
        const QList<SqlFile> files = ReadSqlFiles(kSqlResourceRoot, false);
        // This check and the next guard against an empty or partial list, for which the ownership
        // check would find no breach and pass.
        QVERIFY(std::any_of(files.cbegin(), files.cend(),
                            [](const SqlFile &f) { return f.path == QStringLiteral("claims/sql/84_technical_support.sql"); }));
        QVERIFY(std::any_of(files.cbegin(), files.cend(), [](const SqlFile &f) { return f.migration; }));
        const QStringList breaches = CheckSqlOwnership(files);
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
        // The resources are the source tree's files.
        const QList<SqlFile> source = ReadSqlFiles(QStringLiteral(VELMORA_SOURCE_ROOT), false);
        // Equal sizes are needed before the loop, which uses one index for both lists.
        QCOMPARE(source.size(), files.size());
        for (int i = 0; i < files.size(); ++i) QVERIFY2(source[i].text == files[i].text, qPrintable(files[i].path));
    }

    // A second file that touches a table another subsystem owns is named with its line.
    void ownershipBreaches_data()
    {
        // The breach column holds text that at least one reported breach must contain; an empty
        // one means that none may be reported. The tables and functions the rows refer to come
        // from the files ownershipBreaches writes first.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("breach");
        QTest::newRow("second definition") << "workshop/sql/20_b.sql" << "CREATE TABLE IF NOT EXISTS ARAC (A integer);"
                                          << "workshop/sql/20_b.sql:1: ARAC is defined in core/sql/10_a.sql already";
        // The comment takes up the first line, so the expected ":2:" shows that lines are counted
        // from the top of the file, comments included.
        QTest::newRow("column added elsewhere") << "workshop/sql/20_b.sql"
                                                << "-- note\nALTER TABLE ARAC ADD COLUMN IF NOT EXISTS X varchar(30);"
                                                << "workshop/sql/20_b.sql:2: alters ARAC, owned by core";
        // Only the message is expected here, without path or line, so the row does not depend on
        // where the statement stands.
        QTest::newRow("index elsewhere") << "workshop/sql/20_b.sql" << "CREATE INDEX IF NOT EXISTS ARAC_X ON ARAC (A);"
                                         << "indexes ARAC, owned by core";
        QTest::newRow("trigger elsewhere") << "workshop/sql/20_b.sql"
                                           << "DROP TRIGGER IF EXISTS T ON ARAC;\nCREATE TRIGGER T BEFORE INSERT ON ARAC "
                                              "FOR EACH ROW EXECUTE FUNCTION F();"
                                           << "sets a trigger on ARAC, owned by core";
        // The body of a DO block is a dollar-quoted string, yet its statements do run, so the
        // check has to look inside it. The last row is the counterpart: a CREATE TABLE in an
        // ordinary literal must not count.
        QTest::newRow("alter inside a DO block") << "workshop/sql/20_b.sql"
                                                 << "DO $$ BEGIN ALTER TABLE ARAC ADD CONSTRAINT C CHECK (A > 0); END $$;"
                                                 << "alters ARAC, owned by core";
        // Being a migration gives no right to another subsystem's table: the subsystem comes from
        // the path, here workshop, while ARAC belongs to core.
        QTest::newRow("migration of another's table") << "workshop/sql/migrations/0001_x.sql"
                                                      << "ALTER TABLE IF EXISTS ARAC ALTER COLUMN A TYPE bigint;"
                                                      << "workshop/sql/migrations/0001_x.sql:1: alters ARAC, owned by core";
        QTest::newRow("function defined twice") << "workshop/sql/20_b.sql"
                                                << "CREATE OR REPLACE FUNCTION SP_A() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;"
                                                << "SP_A is defined in core/sql/10_a.sql already";
        // Core owns ARAC, so the breach is the place and not the owner: in an ordinary SQL file a
        // column has to stand in the CREATE TABLE itself.
        QTest::newRow("own column outside CREATE TABLE") << "core/sql/20_b.sql"
                                                         << "ALTER TABLE ARAC ADD COLUMN IF NOT EXISTS X varchar(30);"
                                                         << "core/sql/20_b.sql:1: adds a column outside CREATE TABLE";
        // The statement touches no object, so the number alone is the breach. Numbers count within
        // a subsystem: core/0001 and workshop/0001 exist side by side in the installed program.
        QTest::newRow("migration number twice") << "core/sql/migrations/0001_y.sql" << "SELECT 1;"
                                                << "migration number used by core/sql/migrations/0001_x.sql";
        // The owner's own index, trigger and migration, and names in literals or comments, are fine.
        QTest::newRow("owner's own changes") << "core/sql/migrations/0002_y.sql"
                                             << "-- ALTER TABLE ARAC in a comment\nALTER TABLE IF EXISTS ARAC ALTER COLUMN A "
                                                "TYPE bigint;\nSELECT 'CREATE TABLE STOK (A integer)';"
                                             << "";
    }
    void ownershipBreaches()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QString, breach);
        // Each data row gets its own folder, removed at the end of the call, so a file from one
        // row cannot cause a breach in the next.
        QTemporaryDir root;
        // Makes core the owner of ARAC, its index and SP_A, which the data rows then try to define
        // or change.
        writeFile(root.filePath(QStringLiteral("core/sql/10_a.sql")),
                  "CREATE TABLE IF NOT EXISTS ARAC (A integer PRIMARY KEY);\n"
                  "CREATE INDEX IF NOT EXISTS ARAC_A ON ARAC (A);\n"
                  "CREATE OR REPLACE FUNCTION SP_A() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;\n");
        // Takes number 0001 in core for the row that uses it twice; the row of permitted changes
        // therefore uses 0002.
        writeFile(root.filePath(QStringLiteral("core/sql/migrations/0001_x.sql")),
                  "ALTER TABLE IF EXISTS ARAC ALTER COLUMN A TYPE integer;\n");
        // A second subsystem with a table and index of its own, which must not be reported in the
        // row that expects no breach.
        writeFile(root.filePath(QStringLiteral("workshop/sql/10_own.sql")),
                  "CREATE TABLE IF NOT EXISTS ISEMRI (N integer);\nCREATE INDEX IF NOT EXISTS ISEMRI_N ON ISEMRI (N);\n");
        // The row's path must differ from the three above, or it would replace the file it is
        // meant to clash with.
        writeFile(root.filePath(path), text.toUtf8());
        const QStringList breaches = CheckSqlOwnership(ReadSqlFiles(root.path(), false));
        // A row with an expected breach tolerates further ones beside it, while the row without
        // one demands an empty list.
        if (breach.isEmpty())
            QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
        else
            QVERIFY2(!breaches.filter(breach).isEmpty(), qPrintable(breaches.join(u'\n')));
    }

    void declarationsAreRead()
    {
        // The commas are the hard part: in a default value, in a comment, in numeric(18, 2) and in
        // the key list. Splitting the text at every comma would give wrong columns.
        const auto t = ParseCreateTable(QStringLiteral(
            "-- a note\nCREATE TABLE IF NOT EXISTS T (\n  A varchar(11) NOT NULL DEFAULT 'x,y', -- (comment, with comma)\n"
            "  B double precision,\n  C timestamp(3) DEFAULT clock_timestamp(),\n  D numeric(18, 2),\n"
            "  E integer GENERATED BY DEFAULT AS IDENTITY,\n  F char(10),\n  PRIMARY KEY (A, E)\n) WITH (fillfactor = 85);"));
        // The result is dereferenced from here on, so a statement that was not recognised has to
        // stop the test first.
        QVERIFY(t);
        QCOMPARE(t->name, QStringLiteral("T"));
        QStringList got;
        for (const DeclaredColumn &c : t->columns) got << c.name + u' ' + c.type;
        // Types come out in the spelling of PostgreSQL's format_type, varchar(11) as character
        // varying(11) and numeric(18, 2) without the space, so they can be compared with the
        // catalogue as text. Six entries also show that the PRIMARY KEY clause is not taken for a
        // column.
        QCOMPARE(got, QStringList({"A character varying(11)", "B double precision", "C timestamp(3) without time zone",
                                   "D numeric(18,2)", "E integer", "F character(10)"}));
        QCOMPARE(t->primaryKey, QStringList({"A", "E"}));
        // A key written on the column gives the same list as one written as a separate clause.
        QCOMPARE(ParseCreateTable(QStringLiteral("CREATE TABLE U (K smallint PRIMARY KEY, V text)"))->primaryKey,
                 QStringList{"K"});
    }

    // The test template is a new database made by the installer.
    void newDatabaseIsAsDeclared()
    {
        PgConnection c;
        c.open(TestDatabase::instance().adminSettings());
        expectCatalogueAsDeclared(c);
        for (const QString &s : {QStringLiteral("norvam"), QStringLiteral("norva2026")}) {
            // Every migration is present, none ran: the definitions hold them already.
            const QStringList have = SchemaMigrations(c, s);
            // RAN tells a migration that was executed from one that was merely recorded because
            // the new tables already contained its change.
            QCOMPARE(c.exec(QStringLiteral("SELECT count(*) FROM %1.SCHEMA_VERSION WHERE RAN = 1").arg(s)).value(0, 0).toInt(), 0);
            if (s == QStringLiteral("norva2026"))
                for (const char *m : {"core/0001", "workshop/0001", "claims/0001", "parts/0001"})
                    QVERIFY2(have.contains(QLatin1String(m)), qPrintable(have.join(u',')));
        }
        // The widest declaration had to win in a new database too, not just in a migrated one.
        const QStringList types = columnTypes(c, QStringLiteral("norva2026"));
        for (const QString &w : kWidened) QVERIFY2(types.contains(w), qPrintable(w));
        // A signed-in user reads the version table and writes none of it.
        c.setSearchPath(QStringLiteral("norva2026"));
        // The table name is unqualified, so it is resolved through the search path set just
        // before. The three columns are the rights to read, insert and delete, for the application
        // user and not for the connected administrator.
        QCOMPARE(c.exec(QStringLiteral("SELECT has_table_privilege(:U, 'schema_version', 'SELECT'), "
                                       "has_table_privilege(:U, 'schema_version', 'INSERT'), "
                                       "has_table_privilege(:U, 'schema_version', 'DELETE')"),
                        {{QStringLiteral("U"), TestDatabase::instance().appUser()}})
                     .rowValues(0),
                 QVariantList({true, false, false}));
    }

    // A database of the installer before this change gets its migrations once and ends up as
    // declared, with every row as it was.
    void legacyDatabaseIsMigrated()
    {
        const QString db = newDatabaseName("legacy");
        restoreLegacyDatabase(db);
        PgConnection c;
        c.open(database(db));
        // These two lines make sure the dump really has the old types, 20 characters instead of 30
        // and a fixed character(10); otherwise the later check of kWidened would prove nothing
        // about the migrations.
        QVERIFY(columnTypes(c, QStringLiteral("norva2026")).contains(QStringLiteral("tdtform.tdt_sase character varying(20)")));
        QVERIFY(columnTypes(c, QStringLiteral("norva2026")).contains(QStringLiteral("cclaimexm.ex_donem character(10)")));
        QMap<QString, QString> columns;
        // The map is empty here, so this call stores the old column lists for the comparison after
        // the migration.
        const QMap<QString, QString> before = rowFingerprints(c, &columns);
        // With few tables or an empty tdtform the comparison of rows could pass without comparing
        // data.
        QVERIFY(before.size() > 100);
        QVERIFY(before.value(QStringLiteral("norva2026.tdtform")) != QStringLiteral("0:"));

        // Installed without demo data, because the dump brings its own rows.
        DbInstaller first(options(db, false));
        first.run();
        // Every migration of the shared schema ran there first, then every one of the firm
        // schemas, in order, and each is recorded.
        QStringList expected, firmExpected, recorded;
        // The expected log is derived from the SQL files, so a new migration needs no change here.
        // Two lists are kept because the shared schema is migrated completely before the firm
        // schema, whatever order the files are read in.
        for (const SqlFile &f : ReadSqlFiles(kSqlResourceRoot, false)) {
            if (f.migration && f.target == QStringLiteral("norvam"))
                expected << QStringLiteral("geçiş uygulandı: norvam ") + f.path;
            if (f.migration && f.target == QStringLiteral("firm")) {
                firmExpected << QStringLiteral("geçiş uygulandı: norva2026 ") + f.path;
                // The final 1 is the RAN value: on an old database each firm migration must have
                // been executed, not merely recorded.
                recorded << QStringLiteral("%1/%2/1").arg(f.subsystem).arg(f.version);
            }
        }
        expected << firmExpected;
        QCOMPARE(migrationLines(first.log()), expected);
        QVERIFY(firmExpected.first().contains(QStringLiteral("core/sql/migrations/0001_")));
        expectCatalogueAsDeclared(c);
        const QStringList types = columnTypes(c, QStringLiteral("norva2026"));
        for (const QString &w : kWidened) QVERIFY2(types.contains(w), qPrintable(w));
        // Uses the stored column lists, so added columns do not count. A change from character(10)
        // to varchar(10) does not show either, as PostgreSQL drops the padding blanks when it
        // casts the fixed type to text.
        const QMap<QString, QString> after = rowFingerprints(c, &columns);
        // A table lost in the migration gives an empty text here, which never equals a digest, so
        // it fails as well.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        // Tables the definitions hold and the old install lacked are made, empty but for the
        // rows their definition seeds (the survey answers' reserved "Diğer", the installation's
        // role names), the installer's record of the firm schema it keeps and of the roles of
        // the users it found (one for each login).
        const QHash<QString, int> seeded{
            {QStringLiteral("norva2026.cevaplar"), 1},
            {QStringLiteral("norvam.installation"), 1},
            {QStringLiteral("norvam.installed_schemas"), 1},
            {QStringLiteral("norva2026.userrole"),
             c.exec(QStringLiteral("SELECT count(*) FROM norva2026.RIGHTS")).value(0, 0).toInt()}};
        // Tables missing from the seeded map must begin with "0:". The colon is part of the
        // comparison so that an expected 1 does not accept 12 rows.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()))
                QVERIFY2(it.value().startsWith(QString::number(seeded.value(it.key(), 0)) + QLatin1Char(':')), qPrintable(it.key()));
        // std::sort compares character codes. The query needs the "C" collation to match that,
        // because this database was created with Turkish ICU sorting.
        std::sort(recorded.begin(), recorded.end());
        QCOMPARE(c.exec(QStringLiteral("SELECT string_agg(SUBSYSTEM || '/' || VERSION || '/' || RAN, ',' "
                                       "ORDER BY SUBSYSTEM COLLATE \"C\", VERSION) FROM norva2026.SCHEMA_VERSION"))
                     .value(0, 0)
                     .toString(),
                 recorded.join(u','));
        // The control-form view the claims migration dropped is there again.
        QCOMPARE(c.exec(QStringLiteral("SELECT count(*) FROM information_schema.views WHERE table_schema = 'norva2026' "
                                       "AND table_name = 'vw_uzatgrn_kontrol'")).value(0, 0).toInt(), 1);

        // Taken after the first run, so that the second run is compared with the migrated state
        // and not with the old one.
        const QString catalogue = catalogueFingerprint(c);
        const QString versions = versionRows(c, QStringLiteral("norva2026"));
        DbInstaller second(options(db, false));
        second.run();
        QVERIFY2(migrationLines(second.log()).isEmpty(), qPrintable(second.log().join(u'\n')));
        QCOMPARE(catalogueFingerprint(c), catalogue);
        QCOMPARE(versionRows(c, QStringLiteral("norva2026")), versions);

        // Its users have roles of their own now, without a server password (a bcrypt hash
        // cannot become one). The first sign-in takes the old password through the password
        // functions on the installation's login, the user chooses a new one under the policy,
        // and that one signs in to the server as him.
        ConnectionSettings user = database(db, QStringLiteral("norva2026"));
        // The server role has a name different from the login, so it is looked up through the
        // administrator's connection before the user can connect.
        user.user = c.exec(QStringLiteral("SELECT norva2026.FN_USER_ROLE('mehmet.demir')")).value(0, 0).toString();
        user.password = QStringLiteral("KULlan26");
        PgConnection own;
        // This must fail, or the steps below would not show that changing the password is what
        // opens the server to the user.
        QVERIFY_THROWS_EXCEPTION(DbError, own.open(user));
        // Copied from user, so the database and the norva2026 search path stay; the function names
        // below are unqualified and depend on that path.
        ConnectionSettings installation = user;
        installation.user = TestDatabase::instance().preLoginUser();
        installation.password = TestDatabase::instance().preLoginPassword();
        PgConnection program;
        program.open(installation);
        QCOMPARE(program.exec(QStringLiteral("SELECT LOGIN_NAME FROM SP_GET_RIGHTS('mehmet.demir', 'KULlan26')"))
                     .value(0, 0).toString(),
                 QStringLiteral("mehmet.demir"));
        // The last sign-in depends on this call: it sets the new password, and the connection
        // below opens with it.
        QCOMPARE(program.exec(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('mehmet.demir', 'KULlan26', 'YENsif26b', 1)"))
                     .value(0, 0).toInt(),
                 1);
        user.password = QStringLiteral("YENsif26b");
        own.open(user);
        // The session is opened by role name, and the function has to lead back from that role to
        // the login.
        QCOMPARE(own.exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(), QStringLiteral("mehmet.demir"));
    }

    // A second run of the installer on a new database applies no migration and changes nothing.
    void secondRunChangesNothing()
    {
        const QString db = newDatabaseName("twice");
        // The first run loads demo data and the second does not ask for it, so the row comparison
        // also shows that a run without demo leaves those rows in place.
        DbInstaller(options(db, true)).run();
        PgConnection c;
        c.open(database(db));
        expectCatalogueAsDeclared(c);
        const QString catalogue = catalogueFingerprint(c);
        // No column map is passed, so both calls use the columns present at the time; the equal
        // catalogue checked before makes these the same.
        const QMap<QString, QString> rows = rowFingerprints(c);
        const QString versions = versionRows(c, QStringLiteral("norvam")) + versionRows(c, QStringLiteral("norva2026"));
        DbInstaller again(options(db, false));
        again.run();
        // Stricter than the legacy test, which looks for migration lines only: here the second run
        // may not log anything at all.
        QVERIFY2(again.log().isEmpty(), qPrintable(again.log().join(u'\n')));
        QCOMPARE(catalogueFingerprint(c), catalogue);
        QCOMPARE(rowFingerprints(c), rows);
        QCOMPARE(versionRows(c, QStringLiteral("norvam")) + versionRows(c, QStringLiteral("norva2026")), versions);
    }

    // Migrations run in order, each in a transaction of its own: a failing one keeps the ones
    // before it and is tried again on the next run.
    void migrationsRunOnceEach()
    {
        QTemporaryDir root;
        // The first line of the file sends the table to the shared schema. The next file has no
        // such line, and its table T ends up in the firm schema norva2026.
        writeFile(root.filePath(QStringLiteral("core/sql/01_firms.sql")),
                  "-- schema: norvam\nCREATE TABLE IF NOT EXISTS FIRMALAR (FIRMA_ADI varchar(18), YILI varchar(4), "
                  "ALIASADI varchar(22), DATABASE_NAME varchar(50));\n");
        writeFile(root.filePath(QStringLiteral("core/sql/02_t.sql")),
                  "CREATE TABLE IF NOT EXISTS T (A integer PRIMARY KEY, B varchar(5));\n");
        // Present at the first install: recorded, not run (it would fail on the new table).
        writeFile(root.filePath(QStringLiteral("core/sql/migrations/0001_old.sql")), "ALTER TABLE T DROP COLUMN GONE;\n");
        const QString db = newDatabaseName("steps");
        InstallOptions o = options(db, false);
        o.appUser.clear();
        // The installer reads this folder instead of the SQL it carries, so the test can change
        // definitions and migrations between runs.
        o.sourceRoot = root.path();
        DbInstaller(o).run();
        PgConnection c;
        c.open(database(db, QStringLiteral("norva2026")));
        // Five characters fill varchar(5) completely, so the value shows later whether widening
        // kept the data.
        c.execScript(QStringLiteral("INSERT INTO T VALUES (1, 'abcde')"));
        QCOMPARE(SchemaMigrations(c, QStringLiteral("norva2026")), QStringList{"core/0001"});

        // Definition and migration have to change together. CREATE TABLE IF NOT EXISTS leaves the
        // existing table alone, so only 0002 widens it, and without the new definition the widened
        // column would differ from its declaration.
        writeFile(root.filePath(QStringLiteral("core/sql/02_t.sql")),
                  "CREATE TABLE IF NOT EXISTS T (A integer PRIMARY KEY, B varchar(10));\n");
        writeFile(root.filePath(QStringLiteral("core/sql/migrations/0002_wider.sql")),
                  "ALTER TABLE IF EXISTS T ALTER COLUMN B TYPE varchar(10);\n");
        // The first statement is valid and would set B to 'x'; the second fails. Finding 'abcde'
        // afterwards proves that the first was rolled back with it.
        writeFile(root.filePath(QStringLiteral("core/sql/migrations/0003_broken.sql")),
                  "UPDATE T SET B = 'x';\nTHIS IS NOT SQL;\n");
        try {
            DbInstaller(o).run();
            QFAIL("a broken migration was accepted");
        } catch (const DbError &e) {
            // The message must name the file, as the SQL error alone would not say which migration
            // failed.
            QVERIFY2(e.message().contains(QStringLiteral("core/sql/migrations/0003_broken.sql")), qPrintable(e.message()));
        }
        // 0002 stays recorded because it was committed before 0003 began; 0003 is missing and so
        // still due.
        QCOMPARE(SchemaMigrations(c, QStringLiteral("norva2026")), QStringList({"core/0001", "core/0002"}));
        // The names are in lower case because PostgreSQL folds unquoted identifiers, so T and B
        // are stored as t and b.
        QCOMPARE(c.exec(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                       "WHERE attrelid = 'norva2026.t'::regclass AND attname = 'b'")).value(0, 0).toString(),
                 QStringLiteral("character varying(10)"));
        QCOMPARE(c.exec(QStringLiteral("SELECT B FROM T")).value(0, 0).toString(), QStringLiteral("abcde"));

        // The failed migration was never recorded, so it can be corrected under the same number.
        // The new value has six characters and needs the width from 0002; a second execution would
        // show as 'abcde!!'.
        writeFile(root.filePath(QStringLiteral("core/sql/migrations/0003_broken.sql")), "UPDATE T SET B = B || '!';\n");
        DbInstaller fixed(o);
        fixed.run();
        QCOMPARE(migrationLines(fixed.log()), QStringList{"geçiş uygulandı: norva2026 core/sql/migrations/0003_broken.sql"});
        QCOMPARE(c.exec(QStringLiteral("SELECT B FROM T")).value(0, 0).toString(), QStringLiteral("abcde!"));
        // Read again, because the definition of T has been rewritten since the first install. The
        // empty result that follows is the starting point for the two differences made by hand.
        const QList<SqlFile> files = ReadSqlFiles(root.path(), false);
        QCOMPARE(CatalogueDifferences(c, QStringLiteral("norva2026"), QStringLiteral("firm"), files), QStringList());
        // A column the definitions do not declare is named.
        c.execScript(QStringLiteral("ALTER TABLE T ADD COLUMN EXTRA integer; ALTER TABLE T ALTER COLUMN B TYPE varchar(12)"));
        // Both kinds of difference are expected at once, with the changed type before the
        // undeclared column; each names the file that declares the table.
        QCOMPARE(CatalogueDifferences(c, QStringLiteral("norva2026"), QStringLiteral("firm"), files),
                 QStringList({"T.B: installed character varying(12), declared character varying(10) in core/sql/02_t.sql",
                              "T.EXTRA: installed, not declared in core/sql/02_t.sql"}));
    }

    // The installer carries its SQL: a copy of the program elsewhere installs.
    void copiedInstallerInstalls()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("velmora-dbinstall"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BUILD_ROOT "/core/velmora-dbinstall"), copy));
        // The owner may read and execute the copy, which is enough to start it.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const QString db = newDatabaseName("copy");
        QProcess p;
        // Started from the temporary folder, the copy finds no SQL through a path relative to the
        // source tree and has to use what it carries.
        p.setWorkingDirectory(dir.path());
        p.start(copy, {QStringLiteral("--database"), db});
        QVERIFY(p.waitForFinished(120000));
        // An installer that fails reports on standard error, and that text becomes the test's
        // message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        PgConnection c;
        c.open(database(db));
        expectCatalogueAsDeclared(c, false);
    }
};

VELMORA_TEST_MAIN(TstSchemaCatalogue)
#include "tst_schema_catalogue.moc"
