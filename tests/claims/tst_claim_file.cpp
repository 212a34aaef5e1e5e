// The claim data file: the fixed-width field rules, every built file against a golden file
// composed by hand from the record tables (tests/claims/golden, see compose_golden.py), the
// written file read back by an independent reader, the stored sequence numbers and line ids,
// a simulation and a failing store that store nothing, a written file loaded back as history,
// and the preparation form driven through its widgets.
#include "claims/claim_file.h"
#include "claims/claim_records.h"
#include "claims/claim_result.h"
#include "claims/claim_send_form.h"
#include "claims/claims_services.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/text/text_helpers.h"
#include "core/settings/settings_store.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Resolved from the path of this source file as the compiler saw it, so golden files and the
// checker script are read from the source tree whatever the test's working directory is.
const QString kGolden = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/");
const QString kChecker = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/check_claim_file.py");
// A ready-made SQL list pasted after IN. The shared queries and the deletes at the end of the
// history test are limited to these two dealers, so their counts cover only rows under these
// dealers.
const QString kDealers = QStringLiteral("('TSTF000001', 'TSTF000002')");

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so callers that
    // compare two reads must make sure the expected side is not empty. No text mode is set, so
    // line ends arrive as they are stored.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The first differing line of two files, for a readable failure.
QString firstDifference(const QByteArray &got, const QByteArray &want)
{
    // The split removes line ends, so the comparison is by record content alone. The loop runs to
    // the longer list, and value() gives an empty record past the end of the shorter one, which
    // shows a missing line as empty brackets.
    const ClaimRecords a = SplitClaimFile(got), b = SplitClaimFile(want);
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1:\n got  [%2]\n want [%3]").arg(i + 1).arg(ClaimRecordText(a.value(i)), ClaimRecordText(b.value(i)));
    // Reached when the bytes differ but no record does. SplitClaimFile takes CR LF, LF and CR
    // alike, so a file written with other line ends ends up here.
    return QStringLiteral("same lines, different line ends");
}

}   // namespace

// Builds claim files on one connection and judges the outcome on another. The builder, the reader
// and the form work through db, while fixtures and checks go through admin, which sees only what
// db has committed. The fixture is loaded again before each test and each data row, and results
// are compared as text or bytes with files in the golden folder.
class TstClaimFile : public QObject {
    Q_OBJECT
    PgConnection db, admin;

    void loadFixture()
    {
        admin.execScript(QString::fromUtf8(readAll(kGolden + QStringLiteral("fixture.sql"))));
    }
    // Stored numbers of the fixture dealers, in the form of judgement_stored.txt.
    QString storedIds()
    {
        QStringList out;
        // Claims with status 5 or without a sequence number are left out, so a run that stored
        // nothing gives no rows here.
        const PgResult m = admin.exec(QStringLiteral("SELECT CL_BAYI, CL_CLAIMNO, CL_CL_SEQNO, CL_CL_SUBSEQNO FROM CCLAIMM "
                                                     "WHERE CL_BAYI IN ") + kDealers
                                      + QStringLiteral(" AND CL_CL_SEQNO IS NOT NULL AND CL_CL_STATU <> 5 ORDER BY 1, 2"));
        // Claim numbers such as 7100000007 do not fit a 32-bit integer, and the default number
        // format would print them with an exponent, so they are written as a double in fixed
        // format without decimals.
        for (int i = 0; i < m.rowCount(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(m.value(i, 0).toString(), QString::number(m.value(i, 1).toDouble(), 'f', 0),
                                                    m.value(i, 2).toString(), m.value(i, 3).toString());
        // Line rows have seven fields against the four of a claim row, so both kinds can share one
        // text without being mistaken for each other.
        const PgResult l = admin.exec(QStringLiteral("SELECT CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_CL_PAGE_ID, "
                                                     "CI_CL_LINE_ID FROM CCLAIMI WHERE CI_BAYI IN ") + kDealers
                                      + QStringLiteral(" AND CI_CL_LINE_ID IS NOT NULL ORDER BY 1, 2, 3, 4, 5"));
        for (int i = 0; i < l.rowCount(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(l.value(i, 0).toString(), QString::number(l.value(i, 1).toDouble(), 'f', 0),
                            l.value(i, 2).toString(), l.value(i, 3).toString(), l.value(i, 4).toString(),
                            l.value(i, 5).toString(), l.value(i, 6).toString());
        // Nothing stored gives an empty string without a line end, which lets the simulation and
        // the failing store compare with QString(). Otherwise the last row ends in a newline, as
        // in the golden text.
        return out.isEmpty() ? QString() : out.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    QString campaignIds()
    {
        QString out;
        const PgResult r = admin.exec(QStringLiteral("SELECT KAMP_ID, CL_CL_SEQ_NO, CL_CL_LINE_ID, CL_CL_PAGE_ID FROM KAMPANYA "
                                                     "WHERE DOC_NO = 9201 AND CL_CL_SEQ_NO IS NOT NULL ORDER BY 1"));
        for (int i = 0; i < r.rowCount(); ++i) {
            out += QStringLiteral("%1 %2 %3\n").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString());
            // The page is expected to be 1 on each row and is not part of the golden text. Any
            // other value adds a line that makes the comparison fail.
            if (r.value(i, 3).toInt() != 1) out += QStringLiteral("page not 1\n");
        }
        return out;
    }
    // Runs the separate Python reader on a written file and returns what it printed. Success is a
    // text starting with OK; a script that stops with an error before printing returns an empty
    // text and fails the caller's check too.
    QString check(const QString &path, const QString &layout)
    {
        QProcess p;
        p.start(QStringLiteral("python3"), {kChecker, path, layout});
        // Also false when python3 could not be started at all, so this message covers a missing
        // interpreter as well as a run longer than 30 seconds.
        if (!p.waitForFinished(30000)) return QStringLiteral("checker did not finish");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Walks the open form in the order a user would, with the early clicks meant to be refused. A
    // failed check leaves only this helper, not the dialog handler that called it, but the test is
    // still recorded as failed.
    void driveSendForm(TFormClaimSend *f, ScriptedUi &uiRef, const QString &folder)
    {
        ScriptedUi *ui = &uiRef;
        QCOMPARE(f->windowTitle(), QStringLiteral("Claim Gönderme İşlemi"));
        QVERIFY(!f->btnGonderildi->isVisible());
        // No file type is chosen yet, so the build must stop at the first missing choice. The
        // later click, with a type but no work list, must give the next message.
        QTest::mouseClick(f->btnHazirla, Qt::LeftButton);
        QCOMPARE(ui->lastText(), QStringLiteral("Lütfen dosya türünü seçiniz!"));
        f->cbDosyaTuru->setCurrentIndex(2);   // Düzeltme: no work list
        QVERIFY(!f->cbEkstre->isEnabled());
        f->cbDosyaTuru->setCurrentIndex(1);
        QVERIFY(f->cbEkstre->isEnabled());
        QTest::mouseClick(f->btnHazirla, Qt::LeftButton);
        QCOMPARE(ui->lastText(), QStringLiteral("Ekstre seçiniz!"));
        // Recipients and work lists are selected by their stored data, not by position, so new
        // fixture entries do not shift the selection.
        f->cbClaimYeri->setCurrentIndex(f->cbClaimYeri->findData(82));
        QCOMPARE(f->edDistributorId->text(), QString());   // a recipient without an id
        f->cbClaimYeri->setCurrentIndex(f->cbClaimYeri->findData(81));
        QCOMPARE(f->edDistributorId->text(), QStringLiteral("KP01"));
        QVERIFY(f->cbEkstre->findData(9102.0) < 0);   // only the recipient's lists
        f->cbEkstre->setCurrentIndex(f->cbEkstre->findData(9101.0));
        QCOMPARE(f->edStartSeq->text(), QStringLiteral("A125"));   // after the recipient's last, A124
        // Replaces the proposed number with the one judgement.txt was composed for. Starting at
        // A999 also makes the numbering roll over to B001 inside the file.
        f->edStartSeq->setText(QStringLiteral("A999"));
        f->edDosyaYolu->setText(folder);
        // Removes the two refusals collected above, so the empty list after the click proves that
        // this build raised no message of its own.
        ui->clear();
        QTest::mouseClick(f->btnHazirla, Qt::LeftButton);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        // The count follows from the fixture's claims in work list 9101 and changes when lines are
        // added there.
        QCOMPARE(f->Memo->toPlainText().split('\n').size(), 58);
        SaveScreenshot(f, QStringLiteral("claim_send.png"));
        QTest::mouseClick(f->btnYaz, Qt::LeftButton);
        // The same golden file is used by the judgement rows of goldenFiles, so this shows that
        // the ids and options the form passes on give the same bytes as the settings spelled out
        // there.
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("GDM001"))), readAll(kGolden + QStringLiteral("judgement.txt")));
        QCOMPARE(ui->lastText(), QStringLiteral("Dosya yazıldı: ") + QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("GDM001"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        // The form is not handed a connection, so it has to find this one as the main connection.
        SetMainConnection(&db);
        CurrentUser.login = QStringLiteral("merkez.kullanici");
        // The preparation form opens for this value; preparationFormWalk shows that "O" is
        // refused.
        CurrentUser.claim = QStringLiteral("Y");
        FirmYearText = QStringLiteral("2026");
    }
    // The main connection is a pointer to a member of this object and must not outlive it.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Qt Test calls this before each test function and each data row. The simulated judgement row
    // depends on it: it expects no stored numbers although the row before it has just stored some.
    void init() { loadFixture(); }

    void sequenceAndLineIds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("first sequence") << "seq" << "" << "A001";
        QTest::newRow("next number") << "seq" << "A007" << "A008";
        // The number part runs from 001 to 999. After 999 the letter moves on and counting
        // restarts at 001, not 000.
        QTest::newRow("next letter") << "seq" << "A999" << "B001";
        // When the part after the letter is not a number, the letter is kept and counting starts
        // again, so Cxyz gives C001.
        QTest::newRow("no number") << "seq" << "Cxyz" << "C001";
        QTest::newRow("first line id") << "id" << "" << "AA";
        QTest::newRow("next line id") << "id" << "LA" << "LB";
        // PH would be followed by PI in plain alphabetical order; that id is left out and PJ comes
        // next.
        QTest::newRow("PI skipped") << "id" << "PH" << "PJ";
    }
    void sequenceAndLineIds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(kind == QLatin1String("seq") ? NextClaimSequence(in) : NextLineId(in), out);
    }

    // Number fields: halves to even, zeros before a minus, a wider number keeps its leading
    // characters; texts cut or filled on the code page's bytes; the empty-date test.
    void fieldRules()
    {
        // Both 12.5 and 13.5 lie halfway and go to their even neighbour, 12 and 14. Rounding
        // halves up would give 13 for the first.
        QCOMPARE(FixedNumber(12.5, 7), QByteArray("0000012"));
        QCOMPARE(FixedNumber(13.5, 7), QByteArray("0000014"));
        // The sign counts toward the width and stays next to the digits: -2.5 rounds to -2, and
        // four zeros in front fill six characters.
        QCOMPARE(FixedNumber(-2.5, 6), QByteArray("0000-2"));
        QCOMPARE(FixedNumber(-4000, 6), QByteArray("0-4000"));
        // A number too wide for its field is cut on the right, so 123 in two characters is read
        // back as 12. The history test applies the same rule to quantities.
        QCOMPARE(FixedNumber(123, 2), QByteArray("12"));
        QCOMPARE(FixedNumber(0.4, 2), QByteArray("00"));
        // The core's default stays away from zero for its other callers.
        QCOMPARE(PadNumber(QString(), 3, QLatin1Char('0'), 12.5), QStringLiteral("013"));
        // Twelve Turkish letters take one byte each in the code page and two spaces fill the field
        // to 14. In UTF-8 the letters alone would need 24 bytes.
        QCOMPARE(FixedText(QStringLiteral("ÇĞİÖŞÜçğıöşü"), 14), QByteArray("\xC7\xD0\xDD\xD6\xDE\xDC\xE7\xF0\xFD\xF6\xFE\xFC  "));
        QCOMPARE(FixedText(QStringLiteral("a✓b\U0001F600c"), 5), QByteArray("a?b?c"));
        QCOMPARE(FixedText(QStringLiteral("ABCDEFGHIJ"), 4), QByteArray("ABCD"));
        QVERIFY(IsEmptyClaimDate(QVariant(QMetaType(QMetaType::QDateTime))));
        // The limit is inclusive: 8 April 1900 still counts as empty and the next day is a real
        // date. A null date counts as empty as well.
        QVERIFY(IsEmptyClaimDate(QDate(1900, 4, 8)));
        QVERIFY(!IsEmptyClaimDate(QDate(1900, 4, 9)));
        // A null date is written as the fixed text 991230, not as blanks or zeros, so the field
        // keeps its six characters.
        QCOMPARE(YyMmDd(QVariant(QMetaType(QMetaType::QDate))), QByteArray("991230"));
        QCOMPARE(YyMmDd(QDateTime(QDate(2026, 3, 2), QTime(9, 15))), QByteArray("260302"));
        // Mixed line ends within one input each close one record, CR LF counts once, and the last
        // record is kept although no line end follows it.
        QCOMPARE(SplitClaimFile("a\r\nb\nc\rd"), (ClaimRecords{"a", "b", "c", "d"}));
    }

    // Each built file equals its golden file byte for byte; the written file passes the
    // independent reader; simulation and real build give the same file.
    void goldenFiles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("recipient");
        QTest::addColumn<double>("workList");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("distributor");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("shortLayout");
        QTest::addColumn<bool>("simulate");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("layout");
        const int J = int(ClaimFileType::Judgement), C = int(ClaimFileType::Correction), K = int(ClaimFileType::Campaign);
        QTest::newRow("judgement") << J << 81 << 9101.0 << "A999" << "KP01" << "D1" << false << false << "judgement.txt" << "full";
        // Points to the same golden file as the row above. Simulation may change what is stored
        // but not one byte of the output.
        QTest::newRow("judgement simulated") << J << 81 << 9101.0 << "A999" << "KP01" << "D1" << false << true << "judgement.txt" << "full";
        // A work list of 0 means that none is passed on; the request then keeps its default.
        QTest::newRow("correction") << C << 81 << 0.0 << "A001" << "KP01" << "D1" << false << false << "correction.txt" << "full";
        // The list matches no claims, yet the golden file must not be empty, so the build still
        // has to produce records.
        QTest::newRow("no claims") << J << 81 << 9199.0 << "A001" << "KP01" << "D1" << false << false << "empty.txt" << "full";
        QTest::newRow("short layout") << J << 82 << 9102.0 << "B500" << "" << "D1" << true << false << "short.txt" << "short";
        QTest::newRow("campaign") << K << 81 << 9103.0 << "C010" << "KP01" << "D7" << false << false << "campaign.txt" << "campaign";
    }
    void goldenFiles()
    {
        QFETCH(int, type);
        QFETCH(int, recipient);
        QFETCH(double, workList);
        QFETCH(QString, start);
        QFETCH(QString, distributor);
        QFETCH(QString, detail);
        QFETCH(bool, shortLayout);
        QFETCH(bool, simulate);
        QFETCH(QString, golden);
        QFETCH(QString, layout);
        ClaimFileSettings s;
        s.distributorId = distributor;
        s.detailId = detail;
        ClaimFileBuilder b(db, s);
        ClaimFileRequest r;
        r.type = ClaimFileType(type);
        r.recipient = recipient;
        if (workList > 0) r.workList = workList;
        r.startSequence = start;
        r.simulate = simulate;
        // The layout is read from the recipient's data in the database, as opposed to being copied
        // from the row; the row's flag only checks the answer.
        r.shortLayout = ClaimFileBuilder::isShortLayoutRecipient(db, recipient);
        QCOMPARE(r.shortLayout, shortLayout);
        b.build(r);
        const QByteArray want = readAll(kGolden + golden);
        // Guards against a golden file that is missing or misspelled, since readAll would return
        // nothing for it and the comparison would lose its meaning.
        QVERIFY(!want.isEmpty() || golden == QLatin1String("short.txt"));
        const QByteArray got = ClaimFileBytes(b.records());
        QVERIFY2(got == want, qPrintable(firstDifference(got, want)));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("GDM001"));
        WriteClaimFile(path, b.records());
        // Compares raw bytes once more after the trip to disk, so a writer that altered line ends
        // or encoding would be caught even though the records in memory were right.
        QCOMPARE(readAll(path), want);
        QVERIFY2(check(path, layout).startsWith(QLatin1String("OK")), qPrintable(check(path, layout)));

        if (r.type == ClaimFileType::Judgement && recipient == 81 && workList == 9101.0)
            QCOMPARE(storedIds(), simulate ? QString() : QString::fromUtf8(readAll(kGolden + QStringLiteral("judgement_stored.txt"))));
        if (r.type == ClaimFileType::Campaign)
            QCOMPARE(campaignIds(), QString::fromUtf8(readAll(kGolden + QStringLiteral("campaign_stored.txt"))));
        // A correction file stores no sequence numbers, but the pages and line ids of its lines.
        if (r.type == ClaimFileType::Correction)
            QCOMPARE(storedIds(), QStringLiteral("TSTF000001 7100000007 1 1 1 1 LA\nTSTF000001 7100000008 1 2 1 1 PA\n"));
    }

    // On a new account (an empty home folder, no documents folder) the form proposes a
    // folder that exists, and the first "Dosyaya Yaz" writes the file there.
    void newAccountWritesFirstFile()
    {
        QTemporaryDir home;
        // A variable that is not set comes back as a null array, which the guard below tells apart
        // from one set to an empty value.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME"),
                         oldDocs = qgetenv("XDG_DOCUMENTS_DIR");
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        // Runs on each way out, including a failed check. It is declared before the form, so the
        // form is destroyed first and sees the temporary home for its whole life.
        // XDG_DOCUMENTS_DIR needs no unset branch because the test has already removed it.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldConfig);
            if (!oldDocs.isNull()) qputenv("XDG_DOCUMENTS_DIR", oldDocs);
        });
        // No folder kept from an earlier session.
        SetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("TFormClaimSend"), QStringLiteral("DosyaYolu"), StoreDefault,
                         QString());
        ScriptedUiScope ui;
        TFormClaimSend f;
        Robot r(&f);
        const QString proposed = QDir::fromNativeSeparators(r.shown(QStringLiteral("edDosyaYolu")));
        // The folder has to exist before anything is written, otherwise the first write on a new
        // account would have no place to go.
        QVERIFY2(QFileInfo(proposed).isDir(), qPrintable(proposed));
        r.pick(QStringLiteral("cbDosyaTuru"), QStringLiteral("Judgement"));
        r.pick(QStringLiteral("cbClaimYeri"), f.cbClaimYeri->itemText(f.cbClaimYeri->findData(81)));
        // The list entries depend on the recipient, so this pick has to follow the one in
        // cbClaimYeri.
        r.pick(QStringLiteral("cbEkstre"), QStringLiteral("TST-J"));
        r.tick(QStringLiteral("chkSimulasyon"));
        r.click(QStringLiteral("btnHazirla"));
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        r.click(QStringLiteral("btnYaz"));
        const QString file = QDir(proposed).filePath(QStringLiteral("GDM001"));
        QVERIFY2(ui->lastText() == QStringLiteral("Dosya yazıldı: ") + QDir::toNativeSeparators(file), qPrintable(ui->texts().join('|')));
        // The first record starts with the same text as the file name. An absent file would give
        // an empty array and fail here.
        QCOMPARE(readAll(file).left(6), QByteArray("GDM001"));
        QCOMPARE(storedIds(), QString());   // a simulation stores nothing
        f.close();
    }

    // A store that fails at the server leaves every claim as it was: the build stores in one
    // transaction, and the form does not let the file be written.
    void failedStoreStoresNothing()
    {
        // The trigger refuses only the line with code P11, so other lines of the build can be
        // updated before the error comes. That makes the empty result of storedIds below a proof
        // of rollback and not of an early stop.
        admin.execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_REFUSE_LINE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.CI_KOD = 'P11' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER TST_REFUSE BEFORE UPDATE ON CCLAIMI FOR EACH ROW EXECUTE FUNCTION TST_REFUSE_LINE();"));
        // Drops the trigger on each way out, since it would break later builds that update the
        // same line. The function stays behind, and CREATE OR REPLACE allows the next run to
        // define it again.
        const auto drop = qScopeGuard([this] { admin.execScript(QStringLiteral("DROP TRIGGER TST_REFUSE ON CCLAIMI;")); });
        ScriptedUiScope ui;
        TFormClaimSend f;
        f.cbDosyaTuru->setCurrentIndex(1);
        f.cbClaimYeri->setCurrentIndex(f.cbClaimYeri->findData(81));
        f.cbEkstre->setCurrentIndex(f.cbEkstre->findData(9101.0));
        QTest::mouseClick(f.btnHazirla, Qt::LeftButton);
        QVERIFY(ui->lastText().startsWith(QLatin1String("Hata:")));
        QVERIFY(!f.writable());
        QCOMPARE(storedIds(), QString());
        QVERIFY(f.Memo->toPlainText().contains(QLatin1String("GDM001KP01E1END")));   // what was built is shown
        ui->clear();
        QTest::mouseClick(f.btnYaz, Qt::LeftButton);
        // Compares the whole list, so the refusal must be the only message and no "file written"
        // text may accompany it.
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Önce dosyayı hazırlayınız!")});
    }

    // A written file loaded back as history gives back what was written: one claim per
    // sub-sequence with its header fields and its lines on the same pages and line ids.
    void writtenFileLoadsBackAsHistory()
    {
        ClaimFileBuilder b(db, ClaimFileSettings{});
        ClaimFileRequest r;
        r.type = ClaimFileType::Judgement;
        r.recipient = 81;
        r.workList = 9101.0;
        r.startSequence = QStringLiteral("A999");
        // This build is not just a source of records: it stores sequence, page and line ids on the
        // original claims, and the queries below use them to pair each original with its loaded
        // copy.
        b.build(r);
        ClaimImportOptions o;
        o.recipient = 81;
        o.year = 2026;
        ClaimResultReader reader(db, o);
        QVERIFY2(reader.loadHistory(b.records()), qPrintable(reader.failure()));
        QVERIFY2(reader.errorLog().isEmpty(), qPrintable(reader.errorLog().join('\n')));
        // Original and loaded claim side by side by sequence and sub-sequence.
        const PgResult c = admin.exec(QStringLiteral(
            "SELECT o.CL_CL_SEQNO || o.CL_CL_SUBSEQNO, n.CL_BAYI = o.CL_BAYI, n.CL_SASE = left(o.CL_SASE, 17), "
            "n.CL_TAMIRTRH IS NOT DISTINCT FROM o.CL_TAMIRTRH::date, "
            "n.CL_KM = CASE WHEN o.CL_GARTIP = 'P' THEN o.CL_KM - o.CL_PARKM ELSE left(o.CL_KM::bigint::text, 6)::numeric END, "
            "n.CL_TESLIMTRH IS NOT DISTINCT FROM (CASE WHEN o.CL_GARTIP = 'P' THEN o.CL_PARTRH ELSE o.CL_TESLIMTRH END)::date, "
            "COALESCE(n.CL_GARTIP, '') = COALESCE(left(o.CL_GARTIP, 1), ''), "
            "COALESCE(n.CL_AKOD, '') = COALESCE(o.CL_AKOD, ''), COALESCE(n.CL_BKOD, '') = COALESCE(o.CL_BKOD, ''), "
            "n.CL_CL_EXP1 IS NOT DISTINCT FROM rtrim(left(COALESCE((SELECT i.CI_AD FROM CCLAIMI i WHERE i.CI_BAYI = o.CL_BAYI "
            "    AND i.CI_CLAIMNO = o.CL_CLAIMNO AND i.CI_KOD = 'NPN'), o.CL_CL_EXP1), 42)), "
            "o.CL_BAYI, o.CL_CLAIMNO, n.CL_CLAIMNO "
            "FROM CCLAIMM o JOIN CCLAIMM n ON n.CL_CL_ALICI = 81 AND n.CL_CL_YIL = 2026 AND n.CL_CL_SEQNO = o.CL_CL_SEQNO "
            "AND n.CL_CL_SUBSEQNO = o.CL_CL_SUBSEQNO AND n.CL_CLAIMNO <> o.CL_CLAIMNO "
            "WHERE o.CL_CL_EXNO = 9101 AND o.CL_CL_STATU = 1 AND o.CL_CL_ALICI = 81 ORDER BY 1"));
        // The inner join silently drops an original that has no loaded copy, so the row count is
        // what reveals a lost claim. The differing claim numbers in the join keep an original from
        // being paired with itself.
        QCOMPARE(c.rowCount(), 6);
        for (int i = 0; i < c.rowCount(); ++i) {
            const QString which = c.value(i, 0).toString();
            // Columns 1 to 9 are comparisons made in SQL with the cuts of the file applied, such
            // as 17 characters of CL_SASE or the first six digits of CL_KM. A comparison that
            // yields null converts to false and fails as well.
            for (int k = 1; k <= 9; ++k) QVERIFY2(c.value(i, k).toBool(), qPrintable(which + QStringLiteral(" column %1").arg(k)));
            // Each sent line comes back on its page and line id: parts by their first 10
            // characters, labour by its first 8 or, written as six blanks and an ending, as
            // the file holds it.
            const PgResult l = admin.exec(QStringLiteral(
                "SELECT o.CI_TIP, o.CI_KOD, o.CI_MIKTAR, o.CI_ANA, n.CI_KOD, n.CI_MIKTAR, n.CI_ANA, n.CI_TIP "
                "FROM CCLAIMI o LEFT JOIN CCLAIMI n ON n.CI_BAYI = o.CI_BAYI AND n.CI_CLAIMNO = :N "
                "AND n.CI_CL_PAGE_ID = o.CI_CL_PAGE_ID AND n.CI_CL_LINE_ID = o.CI_CL_LINE_ID "
                "WHERE o.CI_BAYI = :B AND o.CI_CLAIMNO = :O AND o.CI_TIP IN (1, 2, 6)"),
                {{"B", c.value(i, 10)}, {"O", c.value(i, 11)}, {"N", c.value(i, 12)}});
            for (int k = 0; k < l.rowCount(); ++k) {
                const bool labour = l.value(k, 0).toInt() == 1;
                const QString code = l.value(k, 1).toString(), back = l.value(k, 4).toString();
                // The left join keeps an original line without a partner, which appears as a null
                // code. Without this check it would only show up as a confusing code mismatch.
                QVERIFY2(!l.isNull(k, 4), qPrintable(which + QLatin1Char(' ') + code));
                // A labour code ending in 07, for example, may return as its first eight
                // characters or as six blanks followed by 07; other lines must match on ten
                // characters.
                QVERIFY2(labour ? (back == code.left(8) || back == QStringLiteral("      ") + code.right(2)) : back == code.left(10),
                         qPrintable(which + QLatin1Char(' ') + back));
                // The expected quantity goes through the two-character field first: 2.5 becomes
                // "02" and is compared as 2, and 0.4 becomes 0.
                QCOMPARE(l.value(k, 5).toDouble(), QString::fromLatin1(FixedNumber(l.value(k, 2).toDouble(), 2)).toDouble());
                // Types 2 and 6 both come back as 2, so the file does not preserve the difference
                // between them.
                QCOMPARE(l.value(k, 7).toInt(), labour ? 1 : 2);
                if (!labour) QCOMPARE(l.value(k, 6).toString(), l.value(k, 3).toString() == QLatin1String("X") ? QStringLiteral("X") : QStringLiteral("-"));
            }
            const int loaded = admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI = :B AND CI_CLAIMNO = :N"),
                                          {{"B", c.value(i, 10)}, {"N", c.value(i, 12)}}).value(0, 0).toInt();
            // The loop above starts from the originals and cannot notice surplus lines in the
            // copy; equal counts rule them out.
            QCOMPARE(loaded, l.rowCount());
        }
        // Sub-sequence A keeps the number computed from the file; B and C are numbered as
        // hand-entered claims of the working year.
        const PgResult nums = admin.exec(QStringLiteral(
            "SELECT CL_CL_SUBSEQNO, CL_CLAIMNO FROM CCLAIMM WHERE CL_CL_ALICI = 81 AND CL_CL_YIL = 2026 "
            "AND CL_CL_SEQNO = 'B001' ORDER BY 1"));
        QCOMPARE(nums.rowCount(), 3);
        // The sum is 8026012302001, which is 8026000000000 + 12300000 + 2000 + 1.
        QCOMPARE(nums.value(0, 1).toDouble(), 8026.0 * 1e9 + 123 * 1e5 + 2 * 1000 + 1);
        // Both limits are exclusive, so the numbers run from 2699990001 to 2699999999.
        for (int i = 1; i < 3; ++i) QVERIFY(nums.value(i, 1).toDouble() > 2699990000.0 && nums.value(i, 1).toDouble() < 2700000000.0);
        // Loading the same file again finds every claim and line again.
        const int before = admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI IN ") + kDealers).value(0, 0).toInt();
        QVERIFY(reader.loadHistory(b.records()));
        // An unchanged line count shows that the second load matched the existing lines and did
        // not add copies of them.
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI IN ") + kDealers).value(0, 0).toInt(), before);
        // The loaded copies belong to the same dealers as the fixture claims, so both are removed
        // here. The next init brings the fixture claims back.
        admin.exec(QStringLiteral("DELETE FROM CCLAIMI WHERE CI_BAYI IN ") + kDealers);
        admin.exec(QStringLiteral("DELETE FROM CCLAIMM WHERE CL_BAYI IN ") + kDealers);
    }

    // The form: messages before a build, the recipient's distributor id and work lists, the
    // start number after the last one used, the memo and the written file.
    void preparationFormWalk()
    {
        QTemporaryDir dir;
        ScriptedUiScope ui;
        bool ran = false;
        // The handler has to be registered before the form is opened, because it does the driving
        // while the dialog is up. Showing the dialog first matters, as the walk checks visibility
        // and sends mouse clicks.
        ui->onDialog(QStringLiteral("FormClaimSend"), [&](QDialog *d) {
            d->show();
            driveSendForm(qobject_cast<TFormClaimSend *>(d), ui.ui(), dir.path());
            ran = true;
            return int(QDialog::Rejected);
        });
        ShowClaimFilePreparation();
        // The checks live inside the handler, so without this flag a dialog that never opened
        // would let the test pass.
        QVERIFY(ran);
        CurrentUser.claim = QStringLiteral("O");
        ShowClaimFilePreparation();
        QCOMPARE(ui->lastText(), QStringLiteral("Yetkiniz yok!"));
        // CurrentUser is global to the run, so the permission is put back for whatever opens the
        // form next.
        CurrentUser.claim = QStringLiteral("Y");
    }
};

VELMORA_TEST_MAIN(TstClaimFile)
#include "tst_claim_file.moc"
