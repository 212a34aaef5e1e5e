// The manufacturer's result and error files and the history load, on files made by hand from
// the record layouts: every record kind, short lines, LF ends, unknown types, a record that
// matches two claims or none, an empty first error pair; records of claims not found are named
// and the rest of the file is stored; a malformed field mid-file refuses the whole file with
// its line number and changes nothing, and so does a file of another kind; lines passed over
// are named; simulation writes nothing; a correction file's lines reached by the
// result; the history year of "000000"; repeated labour codes; blank-padded sequence numbers;
// the form walk.
#include "claims/claim_file.h"
#include "claims/claim_result.h"
#include "claims/claim_result_form.h"
#include "claims/claims_services.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/text/cp1254.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// What the error memo names of resultFile() below, and the message it ends with.
const QString kResultFileEnd = QStringLiteral(
    "Dosyanın 2 satırı yazılamadı (satır 6, 10). Bulunamayan claimler: 0123/Z999/A/260302 (0 kayıt). "
    "Dosyanın diğer kayıtları yazıldı.");
const QStringList kResultFileErrors{
    QStringLiteral("Satır 6: Error:0456/B002/A/09/PZ line not found"),
    QStringLiteral("Satır 9: kayıt türü \"QQ\" tanınmadı, satır atlandı"),
    QStringLiteral("Satır 10: Error:0123/Z999/A/260302 claim not found"),
    QStringLiteral("Satır 11: kayıt tipi \"Z9\" tanınmadı, satır atlandı"),
    kResultFileEnd,
};

const QString kGolden = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/");

// A record typed field by field at the layout's 1-based positions.
struct Rec {
    QByteArray b;
    Rec &at(int pos, const QString &text)
    {
        const QByteArray e = ToCp1254(text);
        if (b.size() < pos - 1 + e.size()) b.append(pos - 1 + e.size() - b.size(), ' ');
        b.replace(pos - 1, e.size(), e);
        return *this;
    }
};

// A result detail record: record type, dealer claim code, sequence, sub-sequence, page, line id;
// its amounts zero until set (a header's eight at 103-182, a line's three at 52-81).
Rec result(const QString &type, const QString &ws, const QString &seq, const QString &sub, const QString &page,
           const QString &lineId)
{
    Rec r;
    r.at(1, QStringLiteral("GMD101KP01D1")).at(13, type).at(19, ws).at(23, seq).at(27, sub).at(28, page).at(30, lineId);
    if (type.startsWith(u'H')) r.at(103, QString(80, u'0'));
    if (type.startsWith(u'L') || type.startsWith(u'P')) r.at(52, QString(30, u'0'));
    return r;
}
// The result trailer.
QByteArray resultTrailer() { return "GMD101KP01E1END"; }

QByteArray file(const QList<QByteArray> &lines, const QString &ends = {})
{
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) out += lines[i] + (i < ends.size() && ends.at(i) == QLatin1Char('n') ? "\n" : "\r\n");
    return out;
}

// An error detail record: the sent record from position 13 up to the error pairs, then the pairs.
QByteArray errorRecord(const QByteArray &sent, int start, const QList<QPair<QString, QString>> &pairs)
{
    Rec r;
    r.b = "GMD104KP01D1" + sent.mid(12, start - 13);
    for (int k = 0; k < pairs.size(); ++k) r.at(start + 22 * k, pairs[k].first).at(start + 22 * k + 2, pairs[k].second);
    r.at(start + 22 * 6 - 1, QStringLiteral(" "));
    return r.b;
}

}   // namespace

class TstClaimResult : public QObject {
    Q_OBJECT
    PgConnection db, admin;
    ClaimRecords sent;   // the Judgement file of the fixture as sent

    QString fingerprint()
    {
        return admin.exec(QStringLiteral(
                              "SELECT md5(COALESCE((SELECT string_agg(m::text, '|' ORDER BY m.CL_BAYI, m.CL_CLAIMNO) FROM CCLAIMM m "
                              "WHERE m.CL_BAYI LIKE 'TSTF%'), '') || COALESCE((SELECT string_agg(i::text, '|' ORDER BY i.CI_BAYI, "
                              "i.CI_CLAIMNO, i.CI_HATANO, i.CI_TIP, i.CI_SIRANO) FROM CCLAIMI i WHERE i.CI_BAYI LIKE 'TSTF%'), '') "
                              "|| (SELECT count(*) FROM CCLAIMMSG)::text || COALESCE((SELECT string_agg(a::text, '|') FROM ARAC a "
                              "WHERE a.SASE_NO LIKE 'TSTH%'), ''))"))
            .value(0, 0)
            .toString();
    }
    QVariantList claim(double no, const QString &columns)
    {
        const PgResult r = admin.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM CCLAIMM WHERE CL_CLAIMNO = :N"),
                                      {{"N", no}});
        return r.rowCount() ? r.rowValues(0) : QVariantList{};
    }
    // The sent record of a claim by sequence, sub-sequence and line id.
    QByteArray sentRecord(const QString &seq, const QString &sub, const QString &lineId)
    {
        for (const ClaimRecord &r : sent)
            if (r.mid(21, 4) == seq.toLatin1() && r.mid(25, 1) == sub.toLatin1() && r.mid(28, 2) == lineId.toLatin1()) return r;
        return {};
    }

    // Dosya Yılı 2026; recipient 81 unless given.
    ClaimImportOptions options(bool simulate = false, int recipient = 81)
    {
        ClaimImportOptions o;
        o.recipient = recipient;
        o.year = 2026;
        o.simulate = simulate;
        return o;
    }

    QByteArray resultFile()
    {
        Rec header;
        header.at(1, QStringLiteral("GMD101KP01H1")).at(58, QStringLiteral("0000011"));
        Rec h1 = result(QStringLiteral("H"), QStringLiteral("0123"), QStringLiteral("B001"), QStringLiteral("A"),
                        QStringLiteral("01"), QStringLiteral("EA"));
        h1.at(34, QStringLiteral("TSTCH000000000001")).at(52, QStringLiteral("260302")).at(58, QStringLiteral("012345"))
            .at(65, QStringLiteral("250115")).at(88, QStringLiteral("00077"));
        const char *amounts[] = {"0000001000", "0000002000", "0000030050", "0000000000", "0000030050", "0000000000",
                                 "0000000500", "0000000500"};
        for (int i = 0; i < 8; ++i) h1.at(103 + 10 * i, QLatin1String(amounts[i]));
        h1.at(183, QStringLiteral("R1")).at(185, QStringLiteral("8")).at(186, QStringLiteral("5")).at(187, QStringLiteral("J9"))
            .at(189, QStringLiteral("R1R2")).at(205, QStringLiteral("0630"));
        Rec l1 = result(QStringLiteral("L"), QStringLiteral("0123"), QStringLiteral("B001"), QStringLiteral("A"),
                        QStringLiteral("01"), QStringLiteral("LA"));
        l1.at(32, QStringLiteral("LAB12345")).at(52, QStringLiteral("0000001000")).at(62, QStringLiteral("0000002500"))
            .at(72, QStringLiteral("0000000000"));
        // The disapproved amount left at zero.
        Rec p1 = result(QStringLiteral("P"), QStringLiteral("0123"), QStringLiteral("B001"), QStringLiteral("A"),
                        QStringLiteral("01"), QStringLiteral("PA"));
        p1.at(32, QStringLiteral("PRT0000001")).at(52, QStringLiteral("0000000300")).at(62, QStringLiteral("0000120050"));
        Rec h4 = result(QStringLiteral("H"), QStringLiteral("0456"), QStringLiteral("B002"), QStringLiteral("A"),
                        QStringLiteral("01"), QStringLiteral("EA"));
        h4.at(34, QStringLiteral("TSTCH000000000004")).at(52, QStringLiteral("260305")).at(187, QStringLiteral("ZZ"));
        Rec hs = result(QStringLiteral("HS"), QStringLiteral("0123"), QStringLiteral("C010"), QStringLiteral("A"),
                        QStringLiteral("01"), QStringLiteral("01"));
        hs.at(34, QStringLiteral("TSTKA000000000001")).at(52, QStringLiteral("260101")).at(103, QStringLiteral("0000009999"));
        Rec xa = result(QStringLiteral("XA"), QStringLiteral("0123"), QStringLiteral("B001"), QStringLiteral("A"),
                        QStringLiteral("01"), QStringLiteral("XA"));
        xa.at(15, QStringLiteral("Fren balatası üretici hatası değil"));
        Rec unknown = result(QStringLiteral("QQ"), QStringLiteral("0123"), QStringLiteral("B001"), QStringLiteral("A"),
                             QStringLiteral("01"), QStringLiteral("EA"));
        Rec missing = result(QStringLiteral("H"), QStringLiteral("0123"), QStringLiteral("Z999"), QStringLiteral("A"),
                             QStringLiteral("01"), QStringLiteral("EA"));
        missing.at(52, QStringLiteral("260302"));
        // A line whose page and line id the claim does not have: nothing changes; it is named.
        Rec stale = result(QStringLiteral("P"), QStringLiteral("0456"), QStringLiteral("B002"), QStringLiteral("A"),
                           QStringLiteral("09"), QStringLiteral("PZ"));
        stale.at(52, QStringLiteral("0000000100"));
        Rec other;
        other.at(1, QStringLiteral("GMD101KP01Z9 ignored"));
        Rec trailer;
        trailer.at(1, QStringLiteral("GMD101KP01E1END"));
        return file({header.b, h1.b, l1.b, p1.b, h4.b, stale.b, hs.b, xa.b, unknown.b, missing.b, other.b, trailer.b},
                    QStringLiteral("rrrnrrnrrrrn"));
    }

    // An error file of three records: one claim's, then one whose fields the tests spoil.
    QByteArray errorFileLines()
    {
        Rec header, trailer;
        header.at(1, QStringLiteral("GMD104KP01H1ERRORS")).at(44, QStringLiteral("0000002"));
        trailer.at(1, QStringLiteral("GMD104KP01E1ERRORS END"));
        const QByteArray eaB = errorRecord(sentRecord(QStringLiteral("B001"), QStringLiteral("B"), QStringLiteral("EA")), 38,
                                           {{QStringLiteral("E1"), QStringLiteral("Claim type invalid")}});
        const QByteArray haA = errorRecord(sentRecord(QStringLiteral("B001"), QStringLiteral("A"), QStringLiteral("HA")), 74,
                                           {{QStringLiteral("C3"), QStringLiteral("Chassis unknown")}});
        return file({header.b, eaB, haA, trailer.b});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        SetMainConnection(&db);
        CurrentUser.login = QStringLiteral("merkez.kullanici");
        CurrentUser.claim = QStringLiteral("Y");
        FirmYearText = QStringLiteral("2026");
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // The fixture of the claim file tests, sent once as a Judgement file (numbers stored):
    // 0456/A999 C6, 0123/B001 A B C, 0456/B002, 0456/B003; two corrected claims share 0123/A123/A.
    void init()
    {
        QFile f(kGolden + QStringLiteral("fixture.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        admin.execScript(QString::fromUtf8(f.readAll()));
        admin.execScript(QStringLiteral(
            "UPDATE CCLAIMM SET CL_CL_SEQNO = 'A123', CL_CL_SUBSEQNO = NULL WHERE CL_CLAIMNO = 7100000008;"
            "DELETE FROM CCLAIMMSG WHERE CL_WS IN ('0123', '0456');"
            "DELETE FROM CLKODTIP WHERE CC_TIP = 16 AND CC_KOD IN ('J9', 'J2');"
            "INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, ORG_TIP) VALUES (16, 'J9', 'Red', 9), (16, 'J2', 'Gönderildi', 2);"
            "DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTH%';"
            "INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU) VALUES ('TSTH0000000000001', 'TSTMOD'), ('TSTH0000000000002', 'TSTMOD');"));
        ClaimFileBuilder b(db, ClaimFileSettings{});
        ClaimFileRequest r;
        r.type = ClaimFileType::Judgement;
        r.recipient = 81;
        r.workList = 9101.0;
        r.startSequence = QStringLiteral("A999");
        b.build(r);
        sent = b.records();
    }

    void errorPairs()
    {
        Rec r;
        r.at(1, QStringLiteral("x")).at(38, QStringLiteral("E1Claim type invalid  E2Ikinci hata"));
        const ErrorPairs p = ReadErrorPairs(r.b, 38);
        QCOMPARE(p.size(), 6);
        QCOMPARE(p[0].code, QStringLiteral("E1"));
        QCOMPARE(p[0].message, QStringLiteral("Claim type invalid  "));
        QCOMPARE(p[1].code, QStringLiteral("E2"));
        QCOMPARE(JoinErrorPairs(p), QStringLiteral("E1:Claim type invalid  ; E2:Ikinci hata"));
        bool ok = false;
        QCOMPARE(ClaimNumberOf(2015, QStringLiteral("0123"), 1, QStringLiteral("B007"), &ok), 15e9 + 123e5 + 2007);
        QVERIFY(ok);
        QCOMPARE(ClaimNumberOf(2015, QStringLiteral("KP"), 2, QStringLiteral("A001"), &ok), 115e9 + 9999e5 + 1001);
        ClaimNumberOf(2015, QStringLiteral("K1"), 1, QStringLiteral("A001"), &ok);
        QVERIFY(!ok);
    }

    // Every record kind of a result file, with short lines and LF ends. The file is read
    // through; the records that were not stored and the lines passed over are named with
    // their line numbers, and the end message names them and the claim not found.
    void resultFileWritesAmountsAndStatus()
    {
        ClaimResultReader reader(db, options());
        QVERIFY2(reader.readResultOrError(SplitClaimFile(resultFile())), qPrintable(reader.failure()));
        QCOMPARE(reader.endMessage(), kResultFileEnd + QStringLiteral(" Ayrıntılar hata listesinde."));
        const QVariantList c1 = claim(7100000001, QStringLiteral(
            "CL_L_CBACK_AMT, CL_P_CBACK_AMT, CL_L_APP_AMT, CL_T_APP_AMT, CL_P_DISAPP_AMT, CL_CL_REASON_CODE, CL_L_APP_RATIO, "
            "CL_P_APP_RATIO, CL_CL_JUD_CODE, CL_CL_REASON_CODES, CL_CL_CORR_DL, CL_CL_RFC_SEQ, CL_CL_STATU"));
        QCOMPARE(c1.value(0).toDouble(), 10.0);
        QCOMPARE(c1.value(1).toDouble(), 20.0);
        QCOMPARE(c1.value(2).toDouble(), 300.5);
        QCOMPARE(c1.value(3).toDouble(), 300.5);
        QCOMPARE(c1.value(4).toDouble(), 5.0);
        QCOMPARE(c1.value(5).toString(), QStringLiteral("R1"));
        QCOMPARE(c1.value(6).toInt(), 8);
        QCOMPARE(c1.value(7).toInt(), 5);
        QCOMPARE(c1.value(8).toString(), QStringLiteral("J9"));
        QCOMPARE(c1.value(9).toString().trimmed(), QStringLiteral("R1R2"));
        QCOMPARE(c1.value(10).toString(), QStringLiteral("0630"));
        QCOMPARE(c1.value(11).toString(), QStringLiteral("00077"));
        QCOMPARE(c1.value(12).toInt(), 9);                                       // the judgement code's status
        QCOMPARE(claim(7100000002, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 1);   // sub-sequence B untouched
        QCOMPARE(claim(7100000004, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 8);   // a code not in the table
        const PgResult lines = admin.exec(QStringLiteral(
            "SELECT CI_CL_LINE_ID, CI_CL_CBACK_AMT, CI_CL_APP_AMT, CI_CL_DISAPP_AMT FROM CCLAIMI WHERE CI_CLAIMNO = 7100000001 "
            "AND CI_CL_CBACK_AMT IS NOT NULL ORDER BY 1"));
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.value(0, 0).toString(), QStringLiteral("LA"));
        QCOMPARE(lines.value(0, 2).toDouble(), 25.0);
        QCOMPARE(lines.value(1, 0).toString(), QStringLiteral("PA"));
        QCOMPARE(lines.value(1, 2).toDouble(), 1200.5);
        QCOMPARE(lines.value(1, 3).toDouble(), 0.0);
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_CLAIMNO = 7100000004 AND CI_CL_CBACK_AMT IS NOT NULL"))
                     .value(0, 0).toInt(), 0);
        const QStringList log = reader.log();
        QVERIFY(log.contains(QStringLiteral("Distributor:KP01")));
        QVERIFY(log.contains(QStringLiteral("Record Count:0000011")));
        QVERIFY(log.contains(QStringLiteral("Campaign")));
        QVERIFY(log.contains(QStringLiteral("Explanation")));
        QVERIFY(log.contains(QStringLiteral("Uknown")));
        QVERIFY(log.contains(QStringLiteral("End:END")));
        QVERIFY(log.contains(QStringLiteral("  Claim No:%1").arg(QString::number(8026e9 + 123e5 + 2001, 'f', 0))));
        QVERIFY(log.contains(QStringLiteral("Açıklama :XA Fren balatası üretici hatası değil")));
        QCOMPARE(reader.errorLog(), kResultFileErrors);
    }

    // A malformed field mid-file: one message with line, field and text; nothing written.
    // Simulation decodes the whole file and writes nothing.
    void refusedAndSimulatedFilesChangeNothing_data()
    {
        QTest::addColumn<bool>("errorFile");   // the error file of errorFileLines() instead of resultFile()
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("simulate");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount") << false << 5 << 113 << "00001A0000" << false
                                << "Satır 5: Tutar pcb (113-122) okunamadı: \"00001A0000\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("repair date") << false << 5 << 52 << "261345" << false
                                     << "Satır 5: Tamir Tarihi okunamadı: \"261345\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("dealer code with a year") << false << 10 << 19 << "K1X " << false
                                                 << "Satır 10: Bayi Kod okunamadı: \"K1X\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("simulation") << false << 0 << 0 << "" << true << "";
        QTest::newRow("minus inside an amount") << false << 2 << 113 << "00-0001000" << false
                                                << "Satır 2: Tutar pcb (113-122) okunamadı: \"00-0001000\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("blank amount") << false << 2 << 123 << "          " << false
                                      << "Satır 2: Tutar lap (123-132) okunamadı: \"\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("blank line amount") << false << 3 << 62 << "          " << false
                                           << "Satır 3: Approved (62-71) okunamadı: \"\". Dosyadan hiçbir kayıt yazılmadı.";
        // The error file's third line, after a record that would be stored.
        QTest::newRow("error file, page") << true << 3 << 27 << "X1" << false
                                          << "Satır 3: Page okunamadı: \"X1\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("error file, simulation") << true << 0 << 0 << "" << true << "";
    }
    void refusedAndSimulatedFilesChangeNothing()
    {
        QFETCH(bool, errorFile);
        QFETCH(int, line);
        QFETCH(int, pos);
        QFETCH(QString, text);
        QFETCH(bool, simulate);
        QFETCH(QString, message);
        ClaimRecords lines = SplitClaimFile(errorFile ? errorFileLines() : resultFile());
        if (line > 0) lines[line - 1].replace(pos - 1, text.size(), text.toLatin1());
        const QString before = fingerprint();
        ClaimResultReader reader(db, options(simulate));
        QCOMPARE(reader.readResultOrError(lines), message.isEmpty());
        QCOMPARE(reader.failure(), message);
        QCOMPARE(fingerprint(), before);
        if (simulate) QVERIFY(reader.log().size() > (errorFile ? 10 : 20));
    }

    // A result file cut short is refused whole, naming the line: cut inside a detail line
    // (the charge-back amount "0000002000" of the first header half there), or without its
    // trailer; nothing is written.
    void cutFilesRefused_data()
    {
        QTest::addColumn<int>("keepLines");   // whole lines kept
        QTest::addColumn<int>("cutAt");       // characters kept of the next line; 0: none
        QTest::addColumn<QString>("message");
        QTest::newRow("cut inside a detail line")
            << 1 << 117
            << "Satır 2: Tutar pcb (113-122) okunamadı (satır bu alandan önce bitiyor): \"00000\". Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("cut before an amount") << 2 << 61
                                              << "Satır 3: Approved (62-71) okunamadı (satır bu alandan önce bitiyor): \"\". "
                                                 "Dosyadan hiçbir kayıt yazılmadı.";
        QTest::newRow("without the trailer") << 11 << 0
                                             << "Satır 11: dosyanın son kaydı (E1) yok, dosya eksik. Dosyadan hiçbir kayıt yazılmadı.";
    }
    void cutFilesRefused()
    {
        QFETCH(int, keepLines);
        QFETCH(int, cutAt);
        QFETCH(QString, message);
        const ClaimRecords all = SplitClaimFile(resultFile());
        ClaimRecords lines = all.mid(0, keepLines);
        if (cutAt > 0) lines << all[keepLines].left(cutAt);
        const QString before = fingerprint();
        ClaimResultReader reader(db, options());
        QVERIFY(!reader.readResultOrError(lines));
        QCOMPARE(reader.failure(), message);
        QCOMPARE(fingerprint(), before);
    }

    // A result header whose dealer, sequence, sub-sequence, recipient and repair date two
    // claims share: both claims take its amounts and status, as the header's key finds them;
    // nothing is named.
    void resultHeaderOfTwoClaimsStoredOnBoth()
    {
        admin.exec(QStringLiteral("UPDATE CCLAIMM SET CL_TAMIRTRH = '2026-02-01' WHERE CL_CLAIMNO IN (7100000007, 7100000008)"));
        Rec h = result(QStringLiteral("H"), QStringLiteral("0123"), QStringLiteral("A123"), QStringLiteral("A"),
                       QStringLiteral("01"), QStringLiteral("EA"));
        h.at(52, QStringLiteral("260201")).at(143, QStringLiteral("0000004200")).at(187, QStringLiteral("J9"));
        ClaimResultReader reader(db, options());
        QVERIFY2(reader.readResultOrError({h.b, resultTrailer()}), qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        QCOMPARE(reader.endMessage(), QString());
        for (double no : {7100000007.0, 7100000008.0}) {
            const QVariantList c = claim(no, QStringLiteral("CL_CL_STATU, CL_T_APP_AMT"));
            QCOMPARE(c.value(0).toInt(), 9);
            QCOMPARE(c.value(1).toDouble(), 42.0);
        }
    }

    // Error records: one claim goes to "Düzelt" and gets the messages; a record matching two
    // claims, or none, changes no status and the file goes on: its messages go to the first
    // claim of that sequence number, or to no claim when there is none; an empty first pair
    // stores none. The end message names the lines and the claims not found.
    void errorFileMarksClaimsAndStoresMessages()
    {
        Rec header, trailer;
        header.at(1, QStringLiteral("GMD104KP01H1ERRORS")).at(44, QStringLiteral("0000006"));
        trailer.at(1, QStringLiteral("GMD104KP01E1ERRORS END"));
        const QByteArray eaB = errorRecord(sentRecord(QStringLiteral("B001"), QStringLiteral("B"), QStringLiteral("EA")), 38,
                                           {{QStringLiteral("E1"), QStringLiteral("Claim type invalid")}});
        const QByteArray haA = errorRecord(sentRecord(QStringLiteral("B001"), QStringLiteral("A"), QStringLiteral("HA")), 74,
                                           {{QStringLiteral("C3"), QStringLiteral("Chassis unknown")}, {QStringLiteral("C4"), QStringLiteral("Sold date")}});
        Rec twice;
        twice.at(1, QStringLiteral("GMD104KP01D1EKP010123A123A01EAW")).at(38, QStringLiteral("D1Duplicate claim"));
        const QByteArray laC = errorRecord(sentRecord(QStringLiteral("B001"), QStringLiteral("C"), QStringLiteral("LA")), 52,
                                           {{QString(), QString()}, {QStringLiteral("L2"), QStringLiteral("Second only")}});
        Rec campaign;
        campaign.at(1, QStringLiteral("GMD104KP01D1EKP010123C010A0101TSTKA000000000001")).at(75, QStringLiteral("K1Campaign refused"));
        // No claim of sub-sequence D beside B002/A, and no claim at all of Z999.
        Rec otherSub, unknown;
        otherSub.b = errorRecord(sentRecord(QStringLiteral("B002"), QStringLiteral("A"), QStringLiteral("HA")), 74,
                                 {{QStringLiteral("C5"), QStringLiteral("Sub sequence")}});
        otherSub.at(26, QStringLiteral("D"));
        unknown.b = haA;
        unknown.at(22, QStringLiteral("Z999"));
        const QVariant statusB002 = claim(7100000004, QStringLiteral("CL_CL_STATU")).value(0);
        ClaimResultReader reader(db, options());
        QVERIFY2(reader.readResultOrError(SplitClaimFile(
                     file({header.b, eaB, haA, twice.b, laC, campaign.b, otherSub.b, unknown.b, trailer.b}))),
                 qPrintable(reader.failure()));
        const QString end = QStringLiteral(
            "Dosyanın 3 satırı yazılamadı (satır 4, 7, 8). Bulunamayan claimler: 0123/A123/A (2 kayıt), "
            "0456/B002/D (0 kayıt), 0123/Z999/A (0 kayıt). Dosyanın diğer kayıtları yazıldı.");
        QCOMPARE(reader.endMessage(), end + QStringLiteral(" Ayrıntılar hata listesinde."));
        QCOMPARE(claim(7100000004, QStringLiteral("CL_CL_STATU")).value(0), statusB002);
        QCOMPARE(claim(7100000002, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 4);
        QCOMPARE(claim(7100000001, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 4);
        QCOMPARE(claim(7100000003, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 4);
        QCOMPARE(claim(7100000007, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 5);
        QCOMPARE(claim(7100000008, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 5);
        const PgResult m = admin.exec(QStringLiteral(
            "SELECT trim(CL_SEQNO), CLAIMNO, trim(BAYI_KOD), PID, trim(LID), trim(ERRCOD1), trim(ERRMES1), trim(ERRCOD2) "
            "FROM CCLAIMMSG WHERE CL_WS IN ('0123', '0456') ORDER BY ROW_ID"));
        QCOMPARE(m.rowCount(), 6);
        QCOMPARE(m.value(0, 1).toDouble(), 7100000002.0);
        QCOMPARE(m.value(0, 2).toString(), QStringLiteral("TSTF000001"));
        QCOMPARE(m.value(0, 6).toString(), QStringLiteral("Claim type invalid"));
        QCOMPARE(m.value(1, 1).toDouble(), 7100000001.0);
        QCOMPARE(m.value(1, 4).toString(), QStringLiteral("HA"));
        QCOMPARE(m.value(1, 7).toString(), QStringLiteral("C4"));
        QCOMPARE(m.value(2, 1).toDouble(), 7100000007.0);   // two claims: the first of that sequence
        QCOMPARE(m.value(2, 0).toString(), QStringLiteral("A123"));
        QCOMPARE(m.value(2, 6).toString(), QStringLiteral("Duplicate claim"));
        QVERIFY(m.isNull(3, 1));
        QCOMPARE(m.value(3, 3).toInt(), 0);   // campaign lines carry page "00"
        QCOMPARE(m.value(4, 1).toDouble(), 7100000004.0);   // no claim of D: the first claim of B002
        QCOMPARE(m.value(4, 5).toString(), QStringLiteral("C5"));
        QVERIFY(m.isNull(5, 1));                             // no claim of Z999 at all
        QCOMPARE(m.value(5, 0).toString(), QStringLiteral("Z999"));
        QCOMPARE(m.value(5, 2).toString(), QStringLiteral("TSTF000001"));
        QCOMPARE(reader.errorLog(), (QStringList{QStringLiteral("Satır 4:  Error:0123/A123/A/2 record found"),
                                                 QStringLiteral("Satır 6:  Error:0123/C010/A/0 record found"),
                                                 QStringLiteral("Satır 7:  Error:0456/B002/D/0 record found"),
                                                 QStringLiteral("Satır 8:  Error:0123/Z999/A/0 record found"), end}));
        QVERIFY(reader.log().contains(QStringLiteral("Begin:ERRORS").leftJustified(36)));
        QVERIFY(reader.log().contains(QStringLiteral(" Chasis      :TSTCH000000000001")));
        QVERIFY(reader.log().contains(QStringLiteral(" Hatalar     :C3:Chassis unknown     ; C4:Sold date           ")));
    }

    // History: recipient 2 takes the year from the repair date and creates nothing before the
    // first vehicle record (naming that record, so the load does not report success); "STOCK" sold dates leave the vehicle without a sold date; a
    // correction file replaces the sub-sequence it carries and leaves the other one.
    void historyLoad()
    {
        Rec h1, ea, hbEarly, ha1, hb1, la, eaB, ha2, hb2, pa, x1, x2, x3, x4;
        h1.at(1, QStringLiteral("GDM001KP01H1CLAIMDATA")).at(43, QStringLiteral("0000014"));
        const QString p = QStringLiteral("GDM001KP01D1EKP010123H001");
        ea.at(1, p + QStringLiteral("A01EAW"));
        hbEarly.at(1, p + QStringLiteral("A01HBOP0001A1B1C"));
        ha1.at(1, p + QStringLiteral("A01HATSTH0000000000001 2503010-4000 STOCK"));
        hb1.at(1, p + QStringLiteral("A01HBOP0001A1B1C"));
        la.at(1, p + QStringLiteral("A01LAFRT00001023"));
        x1.at(1, p + QStringLiteral("A01XAbirinci"));
        x2.at(1, p + QStringLiteral("A01XBikinci"));
        x3.at(1, p + QStringLiteral("A01XCüçüncü"));
        x4.at(1, p + QStringLiteral("A01XDdördüncü"));
        eaB.at(1, p + QStringLiteral("B01EAW"));
        ha2.at(1, p + QStringLiteral("B01HATSTH0000000000002 250302001000 240101"));
        hb2.at(1, p + QStringLiteral("B01HBOP0002A2B2 "));
        pa.at(1, p + QStringLiteral("B01PAPRT000000101X"));
        const ClaimRecords lines{h1.b, ea.b, hbEarly.b, ha1.b, hb1.b, la.b, x1.b, x2.b, x3.b, x4.b, eaB.b, ha2.b, hb2.b, pa.b};
        ClaimImportOptions o = options(false, 2);
        o.year = 0;
        ClaimResultReader reader(db, o);
        const QString early = QStringLiteral("Satır 3: Error:0123/H001/A yıl yok (önce HA kaydı gelmeli), claim yazılmadı");
        QVERIFY(!reader.loadHistory(lines));
        QCOMPARE(reader.failure(), QStringLiteral("Dosyanın 1 satırı yazılamadı (satır 3). Ayrıntılar hata listesinde."));
        QCOMPARE(reader.errorLog(), QStringList{early});
        const QString q = QStringLiteral("SELECT CL_CLAIMNO, CL_SASE, CL_KM, CL_TESLIMTRH, CL_CL_YIL, CL_CL_EXP1, CL_CL_EXP2, "
                                         "CL_CL_EXP3, CL_ARACTIP, CL_CKOD FROM CCLAIMM WHERE CL_BAYI = 'TSTF000001' AND CL_CL_SEQNO = 'H001' "
                                         "AND CL_CL_ALICI = 2 ORDER BY CL_CL_SUBSEQNO");
        PgResult c = admin.exec(q);
        QCOMPARE(c.rowCount(), 2);
        QCOMPARE(c.value(0, 0).toDouble(), (2025.0 + 200 - 2100) * 1e9 + 123e5 + 8 * 1000 + 1);
        QCOMPARE(c.value(0, 2).toDouble(), -4000.0);
        QVERIFY(c.isNull(0, 3));                          // "STOCK": no delivery date
        QCOMPARE(c.value(0, 4).toInt(), 2025);
        QCOMPARE(c.value(0, 5).toString(), QStringLiteral("birinci"));
        QCOMPARE(c.value(0, 6).toString(), QStringLiteral("ikinci"));
        QCOMPARE(c.value(0, 7).toString(), QStringLiteral("dördüncü"));
        QCOMPARE(c.value(0, 8).toString(), QStringLiteral("TSTMOD"));
        QCOMPARE(c.value(1, 3).toDate(), QDate(2024, 1, 1));
        const PgResult arac = admin.exec(QStringLiteral("SELECT SASE_NO, CL_SOLDDATE FROM ARAC WHERE SASE_NO LIKE 'TSTH%' ORDER BY 1"));
        QVERIFY(arac.isNull(0, 1));
        QCOMPARE(arac.value(1, 1).toDate(), QDate(2024, 1, 1));
        const double b = c.value(1, 0).toDouble();
        QCOMPARE(admin.exec(QStringLiteral("SELECT CI_KOD, CI_ANA, CI_CL_PAGE_ID FROM CCLAIMI WHERE CI_CLAIMNO = :N"), {{"N", b}})
                     .value(0, 0).toString(), QStringLiteral("PRT0000001"));
        // The correction file replaces what it carries; the claims keep their numbers.
        o.correction = true;
        ClaimResultReader again(db, o);
        QVERIFY(!again.loadHistory(lines));
        QCOMPARE(again.errorLog(), QStringList{early});
        c = admin.exec(q);
        QCOMPARE(c.rowCount(), 2);
        QCOMPARE(c.value(1, 0).toDouble(), b);
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI = 'TSTF000001' AND CI_CLAIMNO IN (:A, :B)"),
                            {{"A", c.value(0, 0)}, {"B", b}}).value(0, 0).toInt(), 2);
        // Without a recipient, or without a year for another recipient.
        ClaimResultReader none(db, options(false, 0));
        QVERIFY(!none.loadHistory(lines));
        QCOMPARE(none.failure(), QStringLiteral("Lütfen Claim yerini doğru seçiniz!"));
        ClaimImportOptions noYear = options(false, 81);
        noYear.year = 0;
        ClaimResultReader withoutYear(db, noYear);
        QVERIFY(!withoutYear.loadHistory(lines));
        QCOMPARE(withoutYear.failure(), QStringLiteral("Lütfen dosya yılını seçiniz!"));
    }

    // A correction file stores the pages and line ids of its lines as a Judgement file does
    // (not the sequence numbers), so the result file then reaches the corrected line.
    void correctionLinesReachedByResult_data()
    {
        QTest::addColumn<double>("claimNo");
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("kind");     // the line's record type in the result file
        QTest::addColumn<QString>("lineId");
        QTest::newRow("labour line") << 7100000007.0 << "260201" << "L" << "LA";
        QTest::newRow("part line") << 7100000008.0 << "260202" << "P" << "PA";
    }
    void correctionLinesReachedByResult()
    {
        QFETCH(double, claimNo);
        QFETCH(QString, repair);
        QFETCH(QString, kind);
        QFETCH(QString, lineId);
        ClaimFileBuilder b(db, ClaimFileSettings{});
        ClaimFileRequest r;
        r.type = ClaimFileType::Correction;
        r.recipient = 81;
        b.build(r);
        const PgResult ids = admin.exec(QStringLiteral("SELECT CI_CL_PAGE_ID, CI_CL_LINE_ID FROM CCLAIMI WHERE CI_CLAIMNO = :N"),
                                        {{"N", claimNo}});
        QCOMPARE(ids.rowCount(), 1);
        QCOMPARE(ids.value(0, 0).toInt(), 1);
        QCOMPARE(ids.value(0, 1).toString(), lineId);
        QCOMPARE(claim(claimNo, QStringLiteral("CL_CL_SEQNO")).value(0).toString(), QStringLiteral("A123"));   // kept

        Rec h = result(QStringLiteral("H"), QStringLiteral("0123"), QStringLiteral("A123"), QStringLiteral("A"),
                       QStringLiteral("01"), QStringLiteral("EA"));
        h.at(52, repair).at(123, QStringLiteral("0000004200")).at(187, QStringLiteral("J9"));
        Rec l = result(kind, QStringLiteral("0123"), QStringLiteral("A123"), QStringLiteral("A"), QStringLiteral("01"), lineId);
        l.at(32, QStringLiteral("X")).at(52, QStringLiteral("0000000100")).at(62, QStringLiteral("0000004200"))
            .at(72, QStringLiteral("0000000000"));
        ClaimResultReader reader(db, options());
        QVERIFY2(reader.readResultOrError({h.b, l.b, resultTrailer()}), qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        QCOMPARE(claim(claimNo, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 9);
        QCOMPARE(admin.exec(QStringLiteral("SELECT CI_CL_APP_AMT FROM CCLAIMI WHERE CI_CLAIMNO = :N"), {{"N", claimNo}})
                     .value(0, 0).toDouble(), 42.0);
    }

    // A history claim takes its year from the repair date as 2000 + yy, "000000" too; it is
    // stored, and the load reports success.
    void historyYearFromRepairDate_data()
    {
        QTest::addColumn<QString>("repair");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("stored");
        QTest::newRow("empty repair date") << "000000" << 2000 << QDate();
        QTest::newRow("a repair date") << "250301" << 2025 << QDate(2025, 3, 1);
    }
    void historyYearFromRepairDate()
    {
        QFETCH(QString, repair);
        QFETCH(int, year);
        QFETCH(QDate, stored);
        const QString p = QStringLiteral("GDM001KP01D1EKP010123H001A01");
        Rec ea, ha, hb, la;
        ea.at(1, p + QStringLiteral("EAW"));
        ha.at(1, p + QStringLiteral("HATSTH0000000000001 ") + repair + QStringLiteral("001000 240101"));
        hb.at(1, p + QStringLiteral("HBOP0001A1B1C"));
        la.at(1, p + QStringLiteral("LAFRT0000101"));
        ClaimImportOptions o = options(false, 2);
        o.year = 0;
        ClaimResultReader reader(db, o);
        QVERIFY2(reader.loadHistory({ea.b, ha.b, hb.b, la.b}), qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        const double no = (year + 200.0 - 2100) * 1e9 + 123e5 + 8 * 1000 + 1;
        const QVariantList c = claim(no, QStringLiteral("CL_CL_YIL, CL_TAMIRTRH, (SELECT count(*) FROM CCLAIMI WHERE CI_CLAIMNO = CL_CLAIMNO)"));
        QCOMPARE(c.value(0).toInt(), year);
        QCOMPARE(c.value(1).toDate(), stored);
        QCOMPARE(c.value(2).toInt(), 1);
    }

    // Two labour lines whose codes share their first 8 characters, the second written as six
    // blanks and the code's last two: the code comes back only where the file tells it (a
    // shorter code is that same code); otherwise the field stays as it stands. No code is
    // made up from the previous one.
    void repeatedLabourCodes_data()
    {
        QTest::addColumn<QString>("first");    // positions 31-38 of the two records as written
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("storedFirst");
        QTest::addColumn<QString>("storedSecond");
        QTest::newRow("7 characters, L123456 twice") << "L123456" << "      56" << "L123456" << "L123456";
        QTest::newRow("2 characters, L7 twice") << "L7" << "      L7" << "L7" << "L7";
        QTest::newRow("8 characters, L1234567 twice") << "L1234567" << "      67" << "L1234567" << "      67";
        QTest::newRow("9 characters, A12345679 twice") << "A1234567" << "      79" << "A1234567" << "      79";
        QTest::newRow("10 characters, LAB1234501 and LAB1234502") << "LAB12345" << "      02" << "LAB12345" << "      02";
    }
    void repeatedLabourCodes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, storedFirst);
        QFETCH(QString, storedSecond);
        const QString p = QStringLiteral("GDM001KP01D1EKP010123K001A01");
        Rec ea, ha, hb, l1, l2;
        ea.at(1, p + QStringLiteral("EAW"));
        ha.at(1, p + QStringLiteral("HATSTH0000000000001 260301001000 240101"));
        hb.at(1, p + QStringLiteral("HBOP0001A1B1C"));
        l1.at(1, p + QStringLiteral("LA")).at(31, first).at(39, QStringLiteral("01"));
        l2.at(1, p + QStringLiteral("LB")).at(31, second).at(39, QStringLiteral("02"));
        ClaimResultReader reader(db, options());
        QVERIFY2(reader.loadHistory({ea.b, ha.b, hb.b, l1.b, l2.b}), qPrintable(reader.failure()));
        const PgResult l = admin.exec(QStringLiteral("SELECT CI_KOD FROM CCLAIMI WHERE CI_BAYI = 'TSTF000001' AND CI_CLAIMNO = :N "
                                                     "ORDER BY CI_CL_LINE_ID"),
                                      {{"N", (2026.0 + 8100 - 2100) * 1e9 + 123e5 + 11 * 1000 + 1}});
        QCOMPARE(l.rowCount(), 2);
        QCOMPARE(l.value(0, 0).toString(), storedFirst);
        QCOMPARE(l.value(1, 0).toString(), storedSecond);
    }

    // A file that holds no record of the kind read is refused whole: a message, no row changed.
    void otherFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("message");
        QByteArray noise;
        quint32 x = 2463534242u;   // a fixed xorshift sequence: the same bytes every run
        for (int i = 0; i < 4096; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            noise += char(x & 0xFF);
        }
        const QString notResult = QStringLiteral("Dosya bir sonuç (GMD101) ya da hata (GMD104) dosyası değil. Dosyadan hiçbir kayıt yazılmadı.");
        const QString notClaimFile = QStringLiteral("Dosya bir claim dosyası (GDM001) değil. Dosyadan hiçbir kayıt yazılmadı.");
        const QString empty = QStringLiteral("Dosya boş. Dosyadan hiçbir kayıt yazılmadı.");
        QTest::newRow("empty file, result reader") << QByteArray() << false << empty;
        QTest::newRow("blank lines, history load") << QByteArray("\r\n  \r\n") << true << empty;
        QTest::newRow("random bytes, result reader") << noise << false << notResult;
        QTest::newRow("random bytes, history load") << noise << true << notClaimFile;
        QTest::newRow("a claim data file, result reader")
            << QByteArray("GDM001KP01H1CLAIMDATA\r\nGDM001KP01D1EKP010123B001A01EAW\r\n") << false << notResult;
        QTest::newRow("a result file, history load") << QByteArray("GMD101KP01D1H   0123B001A01EA\r\n") << true << notClaimFile;
    }
    void otherFilesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, history);
        QFETCH(QString, message);
        const QString before = fingerprint();
        ClaimResultReader reader(db, options());
        const ClaimRecords lines = SplitClaimFile(bytes);
        QVERIFY(!(history ? reader.loadHistory(lines) : reader.readResultOrError(lines)));
        QCOMPARE(reader.failure(), message);
        QCOMPARE(fingerprint(), before);
    }

    // A sequence number stored with the blanks that fill it to its width is found by both
    // readers.
    void blankPaddedSequenceFound_data()
    {
        QTest::addColumn<bool>("errorFile");
        QTest::addColumn<int>("status");
        QTest::newRow("result file") << false << 9;
        QTest::newRow("error file") << true << 4;
    }
    void blankPaddedSequenceFound()
    {
        QFETCH(bool, errorFile);
        QFETCH(int, status);
        admin.exec(QStringLiteral("UPDATE CCLAIMM SET CL_CL_SEQNO = 'B002           ' WHERE CL_CLAIMNO = 7100000004"));
        ClaimRecord line;
        if (errorFile) {
            line = errorRecord(sentRecord(QStringLiteral("B002"), QStringLiteral("A"), QStringLiteral("HA")), 74,
                               {{QStringLiteral("C3"), QStringLiteral("Chassis unknown")}});
        } else {
            Rec h = result(QStringLiteral("H"), QStringLiteral("0456"), QStringLiteral("B002"), QStringLiteral("A"),
                           QStringLiteral("01"), QStringLiteral("EA"));
            h.at(52, QStringLiteral("260305")).at(187, QStringLiteral("J9"));
            line = h.b;
        }
        QVERIFY(!line.isEmpty());
        ClaimResultReader reader(db, options());
        QVERIFY2(reader.readResultOrError(errorFile ? ClaimRecords{line} : ClaimRecords{line, resultTrailer()}),
                 qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        QCOMPARE(claim(7100000004, QStringLiteral("CL_CL_STATU")).value(0).toInt(), status);
    }

    // The demo's sample answers fit the demo's sent work list.
    void demoSamplesFitTheDemoRows()
    {
        const QString demo = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../demo/");
        const auto lines = [&](const char *name) {
            QFile f(demo + QLatin1String(name));
            return f.open(QIODevice::ReadOnly) ? SplitClaimFile(f.readAll()) : ClaimRecords{};
        };
        ClaimImportOptions o = options(false, 1);
        ClaimResultReader reader(db, o);
        QVERIFY2(reader.readResultOrError(lines("claim_result_sample.txt")), qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        const PgResult a = admin.exec(QStringLiteral("SELECT CL_CL_STATU, CL_T_APP_AMT FROM CCLAIMM WHERE CL_BAYI = '0000600210' "
                                                     "AND CL_CLAIMNO = 2600000011"));
        QCOMPARE(a.value(0, 0).toInt(), 8);
        QCOMPARE(a.value(0, 1).toDouble(), 108.57);
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI = '0000600210' AND CI_CLAIMNO = 2600000011 "
                                           "AND CI_CL_APP_AMT > 0")).value(0, 0).toInt(), 2);
        QVERIFY2(reader.readResultOrError(lines("claim_error_sample.txt")), qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        QCOMPARE(admin.exec(QStringLiteral("SELECT CL_CL_STATU FROM CCLAIMM WHERE CL_BAYI = '0000600210' AND CL_CLAIMNO = 2600000013"))
                     .value(0, 0).toInt(), 4);
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMMSG WHERE CLAIMNO = 2600000013")).value(0, 0).toInt(), 2);
        // The ready work list builds, starting after the last sequence number used.
        ClaimFileSettings s;
        s.distributorId = QStringLiteral("D001");
        ClaimFileBuilder b(db, s);
        ClaimFileRequest r;
        r.type = ClaimFileType::Judgement;
        r.recipient = 1;
        r.workList = 2.0;
        r.startSequence = NextClaimSequence(admin.exec(QStringLiteral("SELECT * FROM SP_GET_NEWSEQNO(2, 1)")).value(0, 0).toString());
        QCOMPARE(r.startSequence, QStringLiteral("A003"));
        b.build(r);
        QCOMPARE(b.claimCount(), 3);
    }

    // The form: a result file chosen, loaded, read and logged.
    void resultFormWalk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("GMD101.TXT"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(resultFile());
        out.close();
        ScriptedUiScope ui;
        bool ran = false;
        QString label, lastYear, log, errors;
        QStringList before, after;
        int fileLines = 0;
        ui->fileName(path);
        ui->onDialog(QStringLiteral("FormClaimResult"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormClaimResult *>(d);
            d->show();
            QTest::mouseClick(f->btnYukle, Qt::LeftButton);
            QTest::mouseClick(f->btnHazirla, Qt::LeftButton);
            label = f->lblDosyaAdi->text();
            before = ui->texts();
            fileLines = int(f->MemoFile->toPlainText().split('\n').size());
            lastYear = f->cbYil->itemText(f->cbYil->count() - 1);
            f->cbClaimYeri->setCurrentIndex(f->cbClaimYeri->findData(81));
            f->cbYil->setCurrentIndex(f->cbYil->findData(2026));
            ui->clear();
            QTest::mouseClick(f->btnHazirla, Qt::LeftButton);
            after = ui->texts();
            log = f->MemoLog->toPlainText();
            errors = f->MemoError->toPlainText();
            SaveScreenshot(f, QStringLiteral("claim_result.png"));
            ran = true;
            return int(QDialog::Rejected);
        });
        ShowClaimResultImport();
        QVERIFY(ran);
        QCOMPARE(label, QStringLiteral("Dosya Adı: GMD101.TXT"));
        QCOMPARE(before, QStringList{QStringLiteral("Lütfen Claim yerini doğru seçiniz!")});
        QCOMPARE(fileLines, 12);
        QCOMPARE(lastYear, QString::number(QDate::currentDate().year()));   // the year list ends at the current year
        QCOMPARE(after, QStringList{kResultFileEnd + QStringLiteral(" Ayrıntılar hata listesinde.")});
        QVERIFY(log.contains(QLatin1String("Uknown")));
        QCOMPARE(errors, kResultFileErrors.join(QLatin1Char('\n')));
        QCOMPARE(claim(7100000001, QStringLiteral("CL_CL_STATU")).value(0).toInt(), 9);
    }
};

VELMORA_TEST_MAIN(TstClaimResult)
#include "tst_claim_result.moc"
