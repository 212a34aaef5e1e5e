// The claim tables against the catalogue: every column of the claim records with its type
// and width; whole claim and statement numbers; the identity of a warranty condition; a
// second install that changes nothing, and an install over a narrower table made earlier.
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>

namespace {

// Columns as "NAME type": t<n> text of n characters, f float, s small integer, i integer,
// d date-time, m memo, a automatic number.
const QList<QPair<QString, QString>> &claimColumns()
{
    // The pairs are built on the first call and handed out by reference afterwards.
    // claimRecordColumnsMatchTheCatalogue splits each string at commas and then at single spaces,
    // so an entry needs exactly one space between name and code. The comparison goes by name,
    // which leaves the order of the entries free.
    static const QList<QPair<QString, QString>> tables{
        {"CLAIMM",
         "CL_BAYI t11, CL_CLAIMNO f, CL_SAYFA s, CL_ISEMRI t11, CL_SASE t20, CL_MOTOR t15, CL_SANZIMAN t15, "
         "CL_PLAKA t12, CL_ARACTIP t15, CL_MODELYIL s, CL_CARI t11, CL_MUSAD t45, CL_ADR1 t45, CL_ADR2 t45, CL_PK t8, "
         "CL_SEMT t25, CL_IL t25, CL_TEL1 t17, CL_TEL2 t17, CL_TEL3 t17, CL_CINSIYET t1, CL_TESLIMTRH d, CL_BASTRH d, "
         "CL_BASSAAT d, CL_BITTRH d, CL_BITSAAT d, CL_TAMIRTRH d, CL_KM f, CL_ARIZATRH d, CL_ARIZAKM f, CL_PARTRH d, "
         "CL_PARKM f, CL_FORMTRH d, CL_GONTRH d, CL_GELTRH d, CL_GARTIP t5, CL_MER_ONAY t1, CL_ONAY t1, CL_FATURA t1, "
         "CL_DURUM t1, CL_KONTTRH d, CL_DONUSTRH d, CL_DONUSNOT2 m, CL_DONUSNOT t255, CL_ILETDRM t1, CL_ILETTRH d, "
         "CL_AKOD t2, CL_BKOD t2, CL_CKOD t2, CL_OPERKOD t15, CL_SIKAYET1 t255, CL_SIKAYET2 t255, CL_TESHIS1 t255, "
         "CL_TESHIS2 t255, CL_TESHIS3 t255, CL_TAMIR1 t255, CL_TAMIR2 t255, CL_TAMIR3 t255, CL_NEDEN t255, "
         "CL_ACIKLA t100, CL_PERKOD t11, CL_MUDKOD t11, CL_MERPER t11, CL_ONAYKOD t5, CL_ONAYPER t11, CL_ONAYTRH d, "
         "CL_ONAYNOT t255, CL_RAPKOD t5, CL_RAPPER t11, CL_RAPTRH d, CL_RAPNOT t255, CL_TET1 f, CL_TET2 f, CL_TET3 f, "
         "CL_TET4 f, CL_TET5 f, CL_TET6 f, CL_TTT f, CL_KET1 f, CL_KET2 f, CL_KET3 f, CL_KET4 f, CL_KET5 f, CL_KET6 f, "
         "CL_KTT f, CL_TPLISSURE f, CL_TPLISCILIK f, CL_TPLPARCA f, CL_TAHTUTAR f, CL_CLAIMVAR s, CL_STATU s, "
         "CL_TRIENO t10, CL_TRBLNO t10, CL_TRSPNO t10, CL_FATFORM t15, CL_FATFORMNO f, CL_FATNO t15, CL_FATTRH d, "
         "CL_FATTIP t1, CL_FATTUTAR f, CL_EXNO f, CL_ONAYRAP s, CL_INCELE s, CL_MUSTERIARA s, CL_BAKADET s, "
         "CL_BULTENNO i, CL_BILGI1 s, CL_BILGINOT1 t50, CL_BILGI2 s, CL_BILGINOT2 t50, CL_CL_ALICI s, "
         "CL_SONDURUM t1, CL_YPDURUM t5"},
        {"CLAIMI",
         "CI_BAYI t11, CI_CLAIMNO f, CI_HATANO s, CI_TIP s, CI_SIRANO s, CI_TARIH d, CI_KOD t20, CI_AD t60, CI_FIYAT f, "
         "CI_SURE f, CI_MIKTAR f, CI_EKKOD t2, CI_EKSURE f, CI_KM f, CI_TUTAR f, CI_TORAN f, CI_TTUTAR f, CI_KORAN f, "
         "CI_KTUTAR f, CI_UORAN f, CI_GUNTUTAR f, CI_ISLEMTIP t1, CI_ONARKOD t15, CI_TEMIN t1, CI_ANA t1, "
         "CI_FATNO t15, CI_FATARIH d, CI_FATFIRM t45, CI_ODEKOD t2, CI_BODE s, CI_DRMKOD s, CI_DEPO t10, "
         "CI_IADEORAN s, CI_INCELE s, CI_GMTIP t2, CI_PQRNO t30, CI_ACIKLA t80, CI_GDEPO t15, CI_GDTRH d, "
         "CI_GDPER t15"},
        {"CLAIMONAY",
         "CO_BAYI t11, CO_CLAIMNO f, CO_GARTIP t5, CO_MALIYET f, CO_ACIKLAMA m, CO_STATU s, CO_STATU_DATE d, "
         "CO_TALEP_PER t11, CO_ONAY_PER t32, CO_ONAY_NOT t255, CO_EMAIL s, CO_EMAIL_LINK t255, CO_EMAIL_ADRES t100, "
         "CO_EMAIL_TRH d, AG_ID i, SNF_ID i, INS_DATE d, INS_USER t32, UPD_DATE d, UPD_USER t32"},
        {"CLAIMREQ",
         "REQ_ID i, CL_BAYI t11, CL_CLAIMNO f, ISTEK_TIP t1, ISTEK_KANAL t1, ISTEK_TRH d, ISTEK_PERKOD t11, "
         "ISTEK_NOT m, ISTEK_STATU i, CEVAP_TRH d, CEVAP_PERKOD i, CEVAP_NOT m"},
        {"CLAIMHIST",
         "ROW_ID a, CL_BAYI t11, CL_CLAIMNO f, INS_DATE d, UPD_USER t32, CL_MER_ONAY t1, CL_DURUM t1, "
         "CL_ACIKLA t255, CL_ARIZATRH d, CL_TAMIRTRH d, CL_GONTRH d, CL_KONTTRH d, CL_DONUSTRH d, "
         "CL_DONUSNOT t255, CL_DONUSNOT2 m, CL_STATU s"},
        {"CLAIMD",
         "CD_BAYI t11, CD_CLAIMNO f, CD_SIRANO s, CD_HATAKOD t15, CD_IMALATCI t11, CD_ISLEMTIP t1, CD_HATAACIK t80, "
         "CD_TAMIRKOD t5, CD_ONARKOD t15, CD_TPLISCILIK f, CD_TPLPARCA f"},
        {"CLAIMRET", "CL_BAYI t11, CL_CLAIMNO f"},
    };
    return tables;
}

// Turns a short code into the exact wording of PostgreSQL's format_type, because the caller
// compares plain strings. For example "t11" gives "character varying(11)" and "d" gives
// "timestamp(3) without time zone".
QString typeText(const QString &code)
{
    if (code.startsWith(QLatin1Char('t'))) return QStringLiteral("character varying(%1)").arg(code.mid(1));
    if (code == QLatin1String("f")) return QStringLiteral("double precision");
    if (code == QLatin1String("s")) return QStringLiteral("smallint");
    // An automatic number has the plain integer type as well. format_type does not show the
    // identity property, so the caller adds that part to both sides of the comparison.
    if (code == QLatin1String("i") || code == QLatin1String("a")) return QStringLiteral("integer");
    if (code == QLatin1String("d")) return QStringLiteral("timestamp(3) without time zone");
    if (code == QLatin1String("m")) return QStringLiteral("text");
    // An unknown code yields a text that is no type name, so a slip in the table above shows up as
    // a mismatch and does not pass unnoticed.
    return QStringLiteral("?") + code;
}

QStringList claimSqlFiles()
{
    // The path is joined from adjacent literals, so VELMORA_SOURCE_ROOT has to be defined as a
    // string literal. A missing directory gives an empty list and no error; initTestCase checks
    // for that.
    QDir dir(QStringLiteral(VELMORA_SOURCE_ROOT "/claims/sql"));
    QStringList files;
    // Sorting by name fixes the order in which applyClaimSql runs the scripts, so a new script's
    // file name decides its place in the install.
    for (const QString &f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << dir.filePath(f);
    return files;
}

QString readFile(const QString &path)
{
    QFile f(path);
    // qFatal ends the whole test program, so a script that cannot be read never counts as an empty
    // one.
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

}   // namespace

// All tests share one administrator connection, which initTestCase opens on the firm schema. They
// work directly on that schema's tables, so a test that stores a row deletes it again before it
// ends; a leftover row could collide with the next insert of the same values.
class TstClaimSchema : public QObject {
    Q_OBJECT
    PgConnection admin;
    // The schema under test. It is bound as :S in the catalogue queries, and applyClaimSql returns
    // the search path to it.
    QString schema;

    // Columns with their types, constraints, indexes and the procedures' text of a schema. Each
    // list is ordered by its whole entry: names alone tie (overloaded procedures, constraints of
    // one name on two tables), and a tie would let the order, not the schema, change the hash.
    QString fingerprint(const QString &s)
    {
        // Four lists (columns, constraints, indexes, procedures) are joined and hashed, so two
        // states can be compared as one short string. Dropped columns keep an entry in
        // pg_attribute and are filtered out. Index names are unique within a schema, so ordering
        // by name is enough there. pg_get_functiondef raises an error for an aggregate function,
        // so the schema may not contain one. Table rows are not part of the hash.
        return admin
            .exec(QStringLiteral(
                      "SELECT md5(concat_ws('|', "
                      " (SELECT string_agg(c.relname || '.' || a.attname || ':' || format_type(a.atttypid, a.atttypmod) "
                      "   || a.attnotnull || a.attidentity::text, ',' ORDER BY c.relname, a.attnum) "
                      "  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                      "  WHERE c.relnamespace = :S::regnamespace AND a.attnum > 0 AND NOT a.attisdropped), "
                      " (SELECT string_agg(conname || pg_get_constraintdef(k.oid), ',' "
                      "   ORDER BY conname || pg_get_constraintdef(k.oid)) "
                      "  FROM pg_constraint k WHERE k.connamespace = :S::regnamespace), "
                      " (SELECT string_agg(indexname || indexdef, ',' ORDER BY indexname) FROM pg_indexes "
                      "  WHERE schemaname = :S), "
                      " (SELECT string_agg(p.proname || pg_get_functiondef(p.oid), ',' "
                      "   ORDER BY p.proname || pg_get_functiondef(p.oid)) "
                      "  FROM pg_proc p WHERE p.pronamespace = :S::regnamespace)))"),
                  {{QStringLiteral("S"), s}})
            .value(0, 0)
            .toString();
    }
    void applyClaimSql(const QString &s)
    {
        // Names without a schema in the scripts resolve through the search path, so it has to
        // point to the target before the first script runs. Afterwards it goes back to the firm
        // schema, which the unqualified table names in the tests rely on.
        admin.setSearchPath(s);
        for (const QString &f : claimSqlFiles()) admin.execScript(readFile(f));
        admin.setSearchPath(schema);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        schema = t.firmSchema();
        admin.open(t.adminSettings(schema));
        // Without any script applyClaimSql would do nothing, and secondInstallChangesNothing would
        // pass without testing an install.
        QVERIFY(!claimSqlFiles().isEmpty());
    }

    void claimRecordColumnsMatchTheCatalogue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        // One data row per table, named after it, so a failure report names the table and the
        // remaining tables are still checked.
        for (const auto &t : claimColumns()) QTest::newRow(qPrintable(t.first)) << t.first << t.second;
    }
    void claimRecordColumnsMatchTheCatalogue()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // PostgreSQL stores unquoted names in lower case, hence the lowered table name here and
        // the raised column names below. A table that does not exist gives no rows and no error,
        // and each of its listed columns is then reported as missing.
        const PgResult r = admin.exec(
            QStringLiteral("SELECT a.attname::text, format_type(a.atttypid, a.atttypmod), a.attidentity::text <> '' "
                           "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                           "WHERE c.relnamespace = :S::regnamespace AND c.relname = :T::name AND a.attnum > 0 "
                           "AND NOT a.attisdropped"),
            {{QStringLiteral("S"), schema}, {QStringLiteral("T"), table.toLower()}});
        QHash<QString, QString> actual;
        for (int i = 0; i < r.rowCount(); ++i)
            actual.insert(r.value(i, 0).toString().toUpper(),
                          r.value(i, 1).toString() + (r.value(i, 2).toBool() ? QStringLiteral(" identity") : QString()));
        // Differences are collected and reported together, so one run shows everything that is
        // wrong with a table. The check goes both ways: the first loop finds missing or differing
        // columns, the second finds columns of the table that the list does not name.
        QStringList wrong;
        QSet<QString> listed;
        for (const QString &item : columns.split(QLatin1Char(','))) {
            const QStringList p = item.trimmed().split(QLatin1Char(' '));
            listed << p[0];
            QString want = typeText(p[1]);
            // ROW_ID with code "a" expects "integer identity". A column listed as "i" that turns
            // out to be an identity column therefore fails too, as "integer identity <> integer".
            if (p[1] == QLatin1String("a")) want += QStringLiteral(" identity");
            // A missing column yields an empty string here, which never equals the wanted text
            // because typeText does not return an empty one.
            if (actual.value(p[0]) != want) wrong << p[0] + QStringLiteral(": ") + actual.value(p[0], "missing") + " <> " + want;
        }
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            if (!listed.contains(it.key())) wrong << it.key() + QStringLiteral(": not listed");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Claim and statement numbers are floats that hold whole numbers only.
    void fractionalNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::newRow("claim") << "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP) "
                                  "VALUES ('T1', 99.5, 'I', 'S', 'M', 'W')";
        // The claim number 99 is whole in this row, so the refusal has to come from the statement
        // number 1.25.
        QTest::newRow("statement of a claim") << "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, "
                                                 "CL_GARTIP, CL_EXNO) VALUES ('T1', 99, 'I', 'S', 'M', 'W', 1.25)";
        QTest::newRow("line") << "INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO) "
                                 "VALUES ('T1', 7.1, 1, 1, 1)";
        QTest::newRow("statement line") << "INSERT INTO CLAIMEXD (EX_NO, CLAIM_NO) VALUES (12324001.5, 1)";
        QTest::newRow("manufacturer copy") << "INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO) VALUES ('T1', 0.5)";
        QTest::newRow("history") << "INSERT INTO CLAIMHIST (CL_BAYI, CL_CLAIMNO) VALUES ('T1', 3.3)";
    }
    void fractionalNumbersAreRefused()
    {
        QFETCH(QString, insert);
        try {
            admin.exec(insert);
            QFAIL("the fractional number was stored");
        } catch (const DbError &e) {
            // 23514 is PostgreSQL's code for a violated check constraint. A refusal for another
            // reason, such as a missing mandatory value (23502), fails the comparison, so the
            // inserts must be valid apart from the fraction.
            QCOMPARE(e.sqlState(), QStringLiteral("23514"));
        }
        // A ten-digit whole number fits.
        admin.exec(QStringLiteral("INSERT INTO CLAIMEXD (EX_NO, CLAIM_NO) VALUES (12324001, 2600009999)"));
        // The function runs once for each data row and stores this line each time, so it has to be
        // removed before the next run.
        admin.exec(QStringLiteral("DELETE FROM CLAIMEXD WHERE CLAIM_NO = 2600009999"));
    }

    // Two conditions may not share all eight range columns, empty ones counting as equal.
    void warrantyConditionIdentityCountsEmptyColumns()
    {
        // Only GARANTI_YIL differs between the two inserts, as it takes the %1. The model is left
        // NULL on purpose: an ordinary unique constraint treats NULLs as different and would let
        // the second row in.
        const QString row = QStringLiteral("INSERT INTO GRNKOSUL (ANA_MODEL, MODEL, MYIL_BAS, GARANTI_YIL) "
                                           "VALUES ('TSTKOSUL', NULL, 2024, %1)");
        admin.exec(row.arg(2));
        try {
            admin.exec(row.arg(3));
            QFAIL("a second condition with the same range was stored");
        } catch (const DbError &e) {
            // 23505 is the unique violation. The years 2 and 3 differ, so this also shows that the
            // warranty period is not part of the identity.
            QCOMPARE(e.sqlState(), QStringLiteral("23505"));
        }
        admin.exec(QStringLiteral("DELETE FROM GRNKOSUL WHERE ANA_MODEL = 'TSTKOSUL'"));
    }

    void secondInstallChangesNothing()
    {
        const QString before = fingerprint(schema);
        // An empty result would equal another empty result, and the comparison after the install
        // would prove nothing.
        QVERIFY(!before.isEmpty());
        const int claims = admin.exec(QStringLiteral("SELECT count(*) FROM CLAIMM")).value(0, 0).toInt();
        applyClaimSql(schema);
        QCOMPARE(fingerprint(schema), before);
        // The fingerprint covers structure only. A script that dropped and recreated CLAIMM could
        // leave the same hash and still lose its rows, which the count would reveal.
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM CLAIMM")).value(0, 0).toInt(), claims);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it; without that the meta-object code is missing at link time.
VELMORA_TEST_MAIN(TstClaimSchema)
#include "tst_claim_schema.moc"
