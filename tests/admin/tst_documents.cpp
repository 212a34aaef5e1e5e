// The documents form: filters by module and reference, the picture scaling read back by an
// independent reader, the size limits, the silent approval file, the browse mode over claims
// and forms, the rights of the modules, and the local files it writes.
#include "admin/admin_services.h"
#include "admin/documents/doc_br.h"
#include "admin/documents/doc_files.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Format and size of a picture as Pillow reads it: "JPEG 1200 800".
QString pilInfo(const QString &file)
{
    // Pillow shares no code with the Qt writer under test. Only standard output is read, so a file
    // that Pillow cannot open gives an empty text, which matches no expected value.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                                       "print(im.format, im.size[0], im.size[1])"),
                                        file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Returns the path so that the call can stand inside s->fileName(...). The file is closed on
// return, so its content is complete before anyone opens it.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The format is passed explicitly and so does not depend on how the suffix is written, as in
// "x.PNG".
QString writePicture(const QString &path, int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20, 120, 200));
    img.save(path, format);
    return path;
}

// A user who holds the module rights the tests rely on. init() assigns it before each test, and a
// test takes away a single right by overwriting its field, as editDeleteAndRights does with
// diger18 for module 110.
t_user writer()
{
    t_user u;
    u.name = QStringLiteral("Ayşe Yılmaz");
    u.login = QStringLiteral("AYSE");
    u.u_type = QStringLiteral("A");
    u.claim = QStringLiteral("Y");
    u.diger17 = QStringLiteral("Y");
    u.diger20 = QStringLiteral("Y");
    u.ver_sip = QStringLiteral("Y");
    u.diger18 = QStringLiteral("Y");
    u.isemri = QStringLiteral("Y");
    return u;
}

} // namespace

// Tests put rows into BINDOC with addDoc() or through the buttons of the form, then read the
// result back with plain SQL, so the form is not judged by its own display. The user's part is
// scripted: file names and answers have to be queued before the click that asks for them, and
// drained() shows that none was left over.
class TstDocuments : public QObject {
    Q_OBJECT
    PgConnection db;
    QTemporaryDir tmp;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }
    // One hash over all rows, so a test can show that nothing at all changed. In SQL a NULL makes
    // the whole concatenation NULL and string_agg skips it, so the columns that may be empty are
    // wrapped in COALESCE. The ordering keeps the hash stable, and an empty table gives an empty
    // text.
    QString fingerprint()
    {
        return db.exec(QStringLiteral("SELECT COALESCE(md5(string_agg(ROW_ID || '/' || DOC_DESC || '/' || DOC_NAME || '/' || "
                                      "COALESCE(md5(DOC_BIN), '') || '/' || COALESCE(DOC_SUBGRP, -1), ',' ORDER BY ROW_ID)), '') FROM BINDOC"))
            .value(0, 0)
            .toString();
    }
    // Goes past the form and its checks. A numeric reference belongs in ref and a text reference
    // such as "0000600210/F1" in ref2; an absent one is bound as a NULL that still has its
    // column's type. The name also serves as the description, and the new ROW_ID is returned.
    int addDoc(int grp, const QVariant &ref, const QString &name, const QByteArray &bytes, const QVariant &ref2 = {})
    {
        return db.exec(QStringLiteral("INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_REF_ID, DOC_REF_ID2) "
                                      "VALUES (:N, :N, :G, :B, :R, :R2) RETURNING ROW_ID"),
                       {{QStringLiteral("N"), name}, {QStringLiteral("G"), grp}, {QStringLiteral("B"), bytes},
                        {QStringLiteral("R"), ref.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(ref.toDouble())},
                        {QStringLiteral("R2"), ref2.isNull() ? QVariant(QMetaType(QMetaType::QString)) : ref2}})
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        QVERIFY(tmp.isValid());
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Qt Test runs this before every test function and every data row. The counts in the tests are
    // absolute and therefore need empty tables, and the user has to be restored because a test may
    // have changed the rights.
    void init()
    {
        CurrentUser = writer();
        db.execScript(QStringLiteral("DELETE FROM BINDOC; DELETE FROM CLAIMI; DELETE FROM CLAIMM; DELETE FROM TDTFORM;"));
    }

    void resizeCases_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedInfo");
        // The picture is within the limits and keeps its size, yet it is still turned into a JPEG
        // and gets the new name ending.
        QTest::newRow("small picture is not enlarged") << "small.png" << 900 << 300 << 0 << "small.png_resized.jpg" << "JPEG 900 300";
        // The longer side comes down to 1200 for module 0, a factor of 0.5. The next two rows show
        // 1600 for modules 101 and 109: 3200 high becomes 1600, and 2000 wide becomes 1600 with
        // the height going from 1000 to 800.
        QTest::newRow("2400x1600 into the message box") << "big.jpg" << 2400 << 1600 << 0 << "big.jpg_resized.jpg" << "JPEG 1200 800";
        QTest::newRow("tall picture for a claim") << "tall.bmp" << 1600 << 3200 << 101 << "tall.bmp_resized.jpg" << "JPEG 800 1600";
        QTest::newRow("upper-case PNG") << "x.PNG" << 2000 << 1000 << 109 << "x.PNG_resized.jpg" << "JPEG 1600 800";
        // Only the suffix differs in kind from big.jpg: the same 2400x1600 picture is stored under
        // its own name and in full size when it ends in ".jpeg".
        QTest::newRow("jpeg is not scaled") << "photo.jpeg" << 2400 << 1600 << 0 << "photo.jpeg" << "JPEG 2400 1600";
    }
    void resizeCases()
    {
        QFETCH(QString, file);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, module);
        QFETCH(QString, storedName);
        QFETCH(QString, storedInfo);
        // Upper-casing makes "x.PNG" and "small.png" take the same branch, and the prefix "JP"
        // covers both "jpg" and "jpeg".
        const QString suffix = QFileInfo(file).suffix().toUpper();
        const char *format = suffix == QLatin1String("BMP") ? "BMP" : suffix.startsWith(QLatin1String("JP")) ? "JPEG" : "PNG";
        const QString src = writePicture(tmp.filePath(file), w, h, format);
        // Kept so that the end of the test can show that resizing did not touch the user's own
        // file.
        const QByteArray before = [&] { QFile f(src); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        ScriptedUiScope s;
        TFormDocBr f;
        f.module = module;
        f.reference = module == 101 ? QVariant(4711) : QVariant(5);
        f.openDocuments();
        // The click on NavInsert asks for a file, so the answer has to be waiting before it.
        s->fileName(src);
        f.NavInsert->click();
        QVERIFY2(s->messages.isEmpty(), qPrintable(s->texts().join(QLatin1Char('|'))));
        // Insert only fills a new row in the dataset; the post is what writes it, and the count
        // right after relies on that.
        f.NavPost->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BINDOC")), 1);
        const PgResult r = db.exec(QStringLiteral("SELECT DOC_NAME, DOC_DESC, DOC_BIN, DOC_GRP, DOC_USER FROM BINDOC"));
        QCOMPARE(r.value(0, 0).toString(), storedName);
        // The description starts out as the stored name, including the "_resized.jpg" ending.
        QCOMPARE(r.value(0, 1).toString(), storedName);
        QCOMPARE(r.value(0, 3).toInt(), module);
        QCOMPARE(r.value(0, 4).toString(), QStringLiteral("NORVA/Ayşe Yılmaz"));
        // The file keeps the original suffix, for example back_small.png, although it holds a
        // JPEG. Pillow recognises the format by content, so the suffix does not affect the result.
        const QString back = writeFile(tmp.filePath(QStringLiteral("back_") + file), r.value(0, 2).toByteArray());
        QCOMPARE(pilInfo(back), storedInfo);
        // The source stays as it was, and nothing is written beside it.
        QFile again(src);
        again.open(QIODevice::ReadOnly);
        QCOMPARE(again.readAll(), before);
        QVERIFY(!QFile::exists(src + QStringLiteral("_resized.jpg")));
    }

    void stampAndRounding()
    {
        // Halves go to the even neighbour; a stamp leaves the corner light grey.
        QCOMPARE(ResizedImageSize(1000, 333, 500, 0), QSize(500, 166));   // 166.5 -> 166
        // Only the 166.5 case above tells this rule from rounding halves up, which would give 167.
        // This one separates it from cutting off the fraction, which would give 169. The height
        // limit of 0 sets no limit.
        QCOMPARE(ResizedImageSize(1000, 339, 500, 0), QSize(500, 170));   // 169.5 -> 170
        // 400x300 is well inside 1600x1600, so the size must stay and the stamp is the only
        // intended change.
        const QString out = ResizeImageToJpeg(writePicture(tmp.filePath(QStringLiteral("s.png")), 400, 300, "PNG"),
                                              QStringLiteral("Talep No: 12"), 1600, 1600, 80);
        QImage img(out);
        QCOMPARE(img.size(), QSize(400, 300));
        // The point lies in the stamped area at the top left. JPEG is lossy, hence the tolerance
        // of 12 around 238. Without a stamp the picture's own red of 20 and blue of 200 would both
        // fall outside it.
        const QColor corner = img.pixelColor(100, 13);
        QVERIFY(qAbs(corner.red() - 238) < 12 && qAbs(corner.blue() - 238) < 12);
        // The folder that holds the result must not be readable for the group or for others;
        // masking leaves just those two bits to compare.
        QCOMPARE(QFileInfo(QFileInfo(out).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("message");
        // The limits count 1024 * 1024 bytes per MB: 3 * 1048576 = 3145728, and likewise 10485760
        // and 104857600 in the next rows.
        QTest::newRow("109: 3 MB") << 109 << qint64(3145728) << "3 mb tan büyük dosya yükleyemezsiniz!";
        QTest::newRow("110: 10 MB") << 110 << qint64(10485760) << "10 mb tan büyük dosya yükleyemezsiniz!";
        QTest::newRow("105: 100 MB") << 105 << qint64(104857600) << "100 mb tan büyük dosya yükleyemezsiniz!";
    }
    void sizeLimits()
    {
        QFETCH(int, module);
        QFETCH(qint64, limit);
        QFETCH(QString, message);
        const QString exact = tmp.filePath(QStringLiteral("exact.pdf"));
        const QString over = tmp.filePath(QStringLiteral("over.pdf"));
        for (const auto &[path, size] : {std::pair{exact, limit}, std::pair{over, limit + 1}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize() sets the length without the test having to build up to 100 MB in memory;
            // the content plays no part in this check.
            QVERIFY(f.resize(size));
        }
        ScriptedUiScope s;
        TFormDocBr f;
        f.module = module;
        f.reference = 77;
        f.openDocuments();
        // The file that is one byte too large comes first: it must give exactly one message, leave
        // the dataset out of edit mode and store nothing, so the later count of 1 can only come
        // from the accepted file.
        s->fileName(over);
        f.NavInsert->click();
        QCOMPARE(s->texts(), QStringList{message});
        QVERIFY(!f.TableDoc->isEditing());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BINDOC")), 0);
        // A file of exactly the limit is accepted, so the bound is inclusive.
        s->fileName(exact);
        f.NavInsert->click();
        f.NavPost->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BINDOC WHERE length(DOC_BIN) = ") + QString::number(limit)), 1);
        // These files can take 100 MB each, and the next data row uses the same names with other
        // sizes.
        QFile::remove(exact);
        QFile::remove(over);
    }

    void filtersByModuleAndReference()
    {
        // The rows overlap on purpose: a.pdf and b.pdf share the module, a.pdf and c.pdf share the
        // reference. A filter that ignored either one would list too much. d.pdf and e.pdf carry
        // text references and no numeric one.
        addDoc(110, 5, QStringLiteral("a.pdf"), "A");
        addDoc(110, 6, QStringLiteral("b.pdf"), "B");
        addDoc(109, 5, QStringLiteral("c.pdf"), "C");
        addDoc(104, {}, QStringLiteral("d.pdf"), "D", QStringLiteral("0000600210/F1"));
        addDoc(104, {}, QStringLiteral("e.pdf"), "E", QStringLiteral("0000600210/F2"));
        const auto names = [](TFormDocBr &f) {
            QStringList out;
            for (int r = 0; r < f.TableDoc->recordCount(); ++r) out << f.TableDoc->rowValue(r, QStringLiteral("DOC_NAME")).toString();
            return out;
        };
        ScriptedUiScope s;
        struct Case { int module; QVariant ref; QStringList expected; };
        // 5.4 has to find the row stored with 5, and a null reference lists the whole module. The
        // last case contains quotes and has to be compared as a plain value; pasted into the SQL
        // text it would be true for every row and list d.pdf and e.pdf.
        const QList<Case> cases{{110, 5.4, {QStringLiteral("a.pdf")}},
                                {110, QVariant(), {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}},
                                {104, QStringLiteral("0000600210/F2"), {QStringLiteral("e.pdf")}},
                                {104, QStringLiteral("x' OR '1'='1"), {}}};
        for (const Case &c : cases) {
            TFormDocBr f;
            f.module = c.module;
            f.reference = c.ref;
            f.openDocuments();
            QCOMPARE(names(f), c.expected);
            // The test for an empty list stands before the read of row 0, because the last case
            // has no rows.
            QVERIFY(!f.TableDoc->findField(QStringLiteral("DOC_BIN")) || f.TableDoc->isEmpty()
                    || f.TableDoc->rowValue(0, QStringLiteral("DOC_BIN")).isNull());   // the list never carries the bytes
        }
    }

    void rowIdNeverBelowLargest()
    {
        // An explicit ROW_ID does not draw on the usual numbering, so the next insert shows
        // whether numbering takes the largest existing id into account.
        db.exec(QStringLiteral("INSERT INTO BINDOC (ROW_ID, DOC_DESC, DOC_NAME, DOC_GRP) VALUES (5000, 'x', 'x', 0)"));
        const int id = addDoc(0, 0, QStringLiteral("y.pdf"), "Y");
        QVERIFY(id > 5000);
        // addDoc() does not name DOC_DATE, so a valid date here must have been filled in by the
        // database.
        QVERIFY(db.exec(QStringLiteral("SELECT DOC_DATE FROM BINDOC WHERE ROW_ID = :I"), {{QStringLiteral("I"), id}}).value(0, 0).toDateTime().isValid());
    }

    void editDeleteAndRights()
    {
        const int id = addDoc(110, 9, QStringLiteral("plan.pdf"), "PLAN");
        // Without the module's write right nothing can change.
        CurrentUser.diger18 = QStringLiteral("O");
        {
            // The block ends the form and its scripted user interface before the second pair is
            // created below.
            ScriptedUiScope s;
            const QString before = fingerprint();
            TFormDocBr f;
            f.module = 110;
            f.reference = 9;
            f.openDocuments();
            QVERIFY(!f.NavInsert->isEnabled());
            QVERIFY(!f.NavDelete->isEnabled());
            QVERIFY(f.TableDoc->isReadOnly());
            // Driven past the disabled buttons, the dataset refuses as well.
            bool refused = false;
            try {
                f.TableDoc->setReadOnly(false);
                f.TableDoc->edit();
                f.TableDoc->setValue(QStringLiteral("DOC_DESC"), QStringLiteral("değişti"));
                f.TableDoc->post();
            } catch (const DbError &) {
                refused = true;
            }
            QVERIFY(refused);
            // The exception alone would not show that nothing had been written before it, so the
            // whole table is compared too.
            QCOMPARE(fingerprint(), before);
        }
        // The right is given back before the next form is created and opened, so that form works
        // under the full rights.
        CurrentUser.diger18 = QStringLiteral("Y");
        ScriptedUiScope s;
        TFormDocBr f;
        f.module = 110;
        f.reference = 9;
        f.openDocuments();
        f.TableDoc->edit();
        // An emptied "Tanım" is refused by name and the row stays in edit with what was typed.
        for (const QString &blank : {QString(), QStringLiteral("   ")}) {
            f.TableDoc->setValue(QStringLiteral("DOC_DESC"), blank);
            f.NavPost->click();
            QVERIFY2(s->lastText().contains(QStringLiteral("'Tanım' alanı boş bırakılamaz.")), qPrintable(s->lastText()));
            QVERIFY(f.TableDoc->isEditing());
        }
        // Still the same edit session: the refused posts above kept the row open, so no second
        // edit() is needed.
        f.TableDoc->setValue(QStringLiteral("DOC_DESC"), QStringLiteral("Kampanya planı"));
        f.NavPost->click();
        QCOMPARE(db.exec(QStringLiteral("SELECT DOC_DESC FROM BINDOC WHERE ROW_ID = :I"), {{QStringLiteral("I"), id}}).value(0, 0).toString(),
                 QStringLiteral("Kampanya planı"));
        // The list does not load DOC_BIN, so a post that wrote every column back would replace the
        // stored bytes with nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BINDOC WHERE DOC_BIN = 'PLAN'")), 1);   // the bytes stay
        // "No" has to leave the row in place. That drained() holds further down shows that both
        // clicks really asked.
        s->answer(Answer::No);
        f.NavDelete->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BINDOC")), 1);
        s->answer(Answer::Yes);
        f.NavDelete->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BINDOC")), 0);
        QVERIFY(s->drained());
        // Work-order attachments are read-only for everybody.
        TFormDocBr k;
        k.module = 111;
        k.reference = QVariant();
        k.openDocuments();
        // The user again holds all the rights from writer(), so the disabled button comes from the
        // module itself.
        QVERIFY(!k.NavInsert->isEnabled());
        // The consent list names its module instead of showing its number.
        const int kvkk = addDoc(111, 0, QStringLiteral("kvkk.pdf"), "K");
        // The row was inserted behind the open dataset, which has to be reopened before locate()
        // can find it.
        k.TableDoc->close();
        k.TableDoc->open();
        QVERIFY(k.TableDoc->locate(QStringLiteral("ROW_ID"), kvkk));
        QCOMPARE(k.TableDoc->field(QStringLiteral("DOC_GRP")).displayText(), QStringLiteral("İş Emri"));
    }

    void approvalFileKeepsItsRow()
    {
        ScriptedUiScope s;
        s->fileName(writeFile(tmp.filePath(QStringLiteral("onay1.pdf")), "first"));
        // For module 113 without a document id no list is shown: the chosen file is stored at once
        // and the id of its row is returned.
        const int first = ShowDocuments(113, 4711, 0, 0);
        QVERIFY(first > 0);
        s->fileName(writeFile(tmp.filePath(QStringLiteral("onay2.pdf")), "second"));
        // Same module and reference, so the second file replaces name and bytes in the existing
        // row, and the id that others may have stored stays valid.
        QCOMPARE(ShowDocuments(113, 4711, 0, 0), first);
        const PgResult r = db.exec(QStringLiteral("SELECT ROW_ID, DOC_NAME, DOC_BIN, DOC_REF_ID FROM BINDOC WHERE DOC_GRP = 113"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("onay2.pdf"));
        QCOMPARE(r.value(0, 2).toByteArray(), QByteArray("second"));
        QCOMPARE(r.value(0, 3).toDouble(), 4711.0);
        // Cancelled file choice: nothing changes and nothing is returned.
        s->fileName(QString());
        QCOMPARE(ShowDocuments(113, 4711, 0, 0), 0);
        QCOMPARE(db.exec(QStringLiteral("SELECT DOC_BIN FROM BINDOC WHERE DOC_GRP = 113")).value(0, 0).toByteArray(), QByteArray("second"));
        // With the document id the file opens and nothing is returned.
        QCOMPARE(ShowDocuments(113, 4711, first, 0), 0);
        // The earlier calls only stored a file, so this is the first URL that was opened.
        QCOMPARE(s->openedUrls.size(), 1);
        QFile opened(QUrl(s->openedUrls.first()).toLocalFile());
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll(), QByteArray("second"));
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("onay2.pdf"));
        // The copy must not lie in a folder directly under the temp directory whose name starts
        // like the document's.
        QVERIFY(!QFileInfo(opened).path().startsWith(QDir::tempPath() + QStringLiteral("/onay")));
        QVERIFY(s->drained());
    }

    void documentIdOpensAndReturnsZero()
    {
        const int id = addDoc(0, 0, QStringLiteral("duyuru.pdf"), "%PDF-1.4 duyuru");
        ScriptedUiScope s;
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QCOMPARE(s->openedUrls.size(), 1);
        QCOMPARE(QFileInfo(QUrl(s->openedUrls.first()).toLocalFile()).fileName(), QStringLiteral("duyuru.pdf"));
        // Two openings never share a file.
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QVERIFY(s->openedUrls.at(0) != s->openedUrls.at(1));
        // No application for the file: the user is told which file and where it was written.
        s->openUrlSucceeds = false;
        // The script now reports that the URL could not be opened. The call still returns 0, so
        // the message is the only sign of the failure.
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QVERIFY2(s->lastText().startsWith(QStringLiteral("Dosya açılamadı: duyuru.pdf")), qPrintable(s->lastText()));
        s->openUrlSucceeds = true;
        // The failed attempt was recorded as well. Taking it out brings the list back to two
        // entries, which the last size check relies on to show that the refused name opened
        // nothing.
        s->openedUrls.removeLast();
        // A stored name that climbs out of the folder is refused before anything is written.
        db.exec(QStringLiteral("UPDATE BINDOC SET DOC_NAME = '../../etc/x' WHERE ROW_ID = :I"), {{QStringLiteral("I"), id}});
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QCOMPARE(s->openedUrls.size(), 2);
        QVERIFY(s->lastText().startsWith(QStringLiteral("Hata:")));
    }

    void selectReturnsTheRow()
    {
        const int id = addDoc(0, 0, QStringLiteral("m.pdf"), "M");
        ScriptedUiScope s;
        // The handler takes the place of the user when the form is shown: it clicks and then hands
        // back the dialog's result. It is registered under the form's name, which is what makes
        // the cast to TFormDocBr valid.
        s->onDialog(QStringLiteral("FormDocBr"), [](QDialog *d) {
            auto *f = static_cast<TFormDocBr *>(d);
            f->btnSec->click();
            return f->result();
        });
        // With every argument zero the form is shown for choosing. The table holds a single row,
        // so that row is the current one and btnSec returns its id.
        QCOMPARE(ShowDocuments(0, 0, 0, 0), id);
        s->onDialog(QStringLiteral("FormDocBr"), [](QDialog *d) {
            // Leaving with btnCikis has to return 0 even though a row is current.
            static_cast<TFormDocBr *>(d)->btnCikis->click();
            return d->result();
        });
        QCOMPARE(ShowDocuments(0, 0, 0, 0), 0);
    }

    void browseModeOverClaims()
    {
        // Claims 101 and 102 share CL_EXNO 9001, so one search value can match two of them. Claim
        // 104 gets no document below and therefore must not show up even in the unfiltered list.
        db.execScript(QStringLiteral(
            "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_EXNO, CL_ISEMRI, CL_ARACTIP, CL_GARTIP) VALUES"
            " ('0000600210', 101, 'NMTAU1001KE000101', 9001, '2026000101', 'OM', 'W'),"
            " ('0000600210', 102, 'NMTAU1001KE000102', 9001, '2026000102', 'OM', 'W'),"
            " ('0000600225', 103, 'NMTAU1002KE000201', 9002, '2026000201', 'OM', 'W'),"
            " ('0000600225', 104, 'NMTAU1002KE000202', NULL, '2026000202', 'OM', 'W');"
            "INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD) VALUES"
            " ('0000600225', 103, 1, 1, 1, 'P-4711'), ('0000600210', 101, 1, 2, 1, 'L-100');"));
        for (int c : {101, 102, 103}) addDoc(101, c, QStringLiteral("foto%1.jpg").arg(c), "J");
        addDoc(101, 102, QStringLiteral("ruhsat.pdf"), "R");
        ScriptedUiScope s;
        TFormDocBr f;
        f.module = 101;
        // Module 101 with reference 0 selects the browse mode; recordModeScreenshot opens the same
        // module with 4711 and gets the plain list for one record.
        f.reference = 0;
        f.openDocuments();
        QVERIFY(f.browseMode());
        QVERIFY(!f.PanelMaster->isHidden());
        QVERIFY(!f.QMaster->isActive());
        QVERIFY(!f.TableDoc->isActive());   // nothing before "Listele"
        // and no edit button looks usable before it
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(f.NavInsert), static_cast<QAbstractButton *>(f.NavDelete),
                                   static_cast<QAbstractButton *>(f.NavPost), static_cast<QAbstractButton *>(f.btnOpen)})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        f.resize(1000, 620);
        SaveScreenshot(&f, QStringLiteral("documents_browse_empty.png"));

        const auto claims = [&] {
            QList<int> out;
            for (int r = 0; r < f.QMaster->recordCount(); ++r) out << f.QMaster->rowValue(r, QStringLiteral("CL_CLAIMNO")).toInt();
            return out;
        };
        struct Case { int choice; QString text; QList<int> expected; };
        // The number selects the field to search: 4 the claim number, 2 the chassis, 5 CL_EXNO, 6
        // the part code from CLAIMI. An empty text lists all claims with documents. The text " 102
        // \n\n103" is read line by line, with blanks trimmed and the empty line skipped. The last
        // two texts must be treated as values and match nothing.
        const QList<Case> cases{
            {4, QString(), {101, 102, 103}},
            {4, QStringLiteral(" 102 \n\n103"), {102, 103}},
            {2, QStringLiteral("NMTAU1002KE000201"), {103}},
            {5, QStringLiteral("9001"), {101, 102}},
            {6, QStringLiteral("P-4711"), {103}},
            {2, QStringLiteral("x') OR ('1'='1"), {}},
            {4, QStringLiteral("1 OR 1=1"), {}},
        };
        for (const Case &c : cases) {
            // The choice is the item's data and not its position, so the entries can be reordered
            // without breaking the test.
            f.cbAlan->setCurrentIndex(f.cbAlan->findData(c.choice));
            f.memoAranan->setPlainText(c.text);
            f.btnListele->click();
            QCOMPARE(claims(), c.expected);
        }
        f.cbAlan->setCurrentIndex(f.cbAlan->findData(4));
        f.memoAranan->setPlainText(QString());
        f.btnListele->click();
        // Moving to another claim has to reload the documents: claim 102 owns foto102.jpg and
        // ruhsat.pdf, hence two rows.
        f.QMaster->locate(QStringLiteral("CL_CLAIMNO"), 102);
        QCOMPARE(f.TableDoc->recordCount(), 2);
        QVERIFY(!f.NavInsert->isEnabled());   // browse mode is read-only
        SaveScreenshot(&f, QStringLiteral("documents_browse_listed.png"));

        // "Tümünü Kaydet": every claim's documents, named by claim and chassis; same names never
        // overwrite one another.
        addDoc(101, 102, QStringLiteral("ruhsat.pdf"), "R2");
        // The second ruhsat.pdf was added after the last listing, so the list is fetched again
        // before saving.
        f.btnListele->click();
        QTemporaryDir out;
        s->fileName(out.path());
        f.btnSaveAll->click();
        QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        // Five files for five documents. The second ruhsat.pdf of claim 102 gets " (2)" before its
        // suffix, and it sorts first because a blank comes before a dot.
        QCOMPARE(files, (QStringList{QStringLiteral("101_NMTAU1001KE000101_foto101.jpg"),
                                     QStringLiteral("102_NMTAU1001KE000102_foto102.jpg"),
                                     QStringLiteral("102_NMTAU1001KE000102_ruhsat (2).pdf"),
                                     QStringLiteral("102_NMTAU1001KE000102_ruhsat.pdf"),
                                     QStringLiteral("103_NMTAU1002KE000201_foto103.jpg")}));
        QVERIFY(s->drained());
    }

    void recordModeScreenshot()
    {
        addDoc(101, 4711, QStringLiteral("ruhsat.pdf"), "R");
        addDoc(101, 4711, QStringLiteral("km.jpg"), "K");
        // One row with a subgroup and one without, so the screenshot shows both.
        db.exec(QStringLiteral("UPDATE BINDOC SET DOC_SUBGRP = 31 WHERE DOC_NAME = 'km.jpg'"));
        ScriptedUiScope s;
        TFormDocBr f;
        f.module = 101;
        f.reference = 4711;
        f.openDocuments();
        QVERIFY(f.PanelMaster->isHidden());
        QCOMPARE(f.TableDoc->recordCount(), 2);
        QVERIFY(f.cxGridDoc->visibleFields().contains(QStringLiteral("DOC_SUBGRP")));
        QVERIFY(!f.cxGridDoc->visibleFields().contains(QStringLiteral("ROW_ID")));
        QVERIFY(!f.cxGridDoc->visibleFields().contains(QStringLiteral("BAYI_KOD")));
        f.resize(900, 420);
        SaveScreenshot(&f, QStringLiteral("documents_record.png"));
    }
};

// The class is declared with Q_OBJECT in this source file, so the moc output has to be included
// here, after the class.
VELMORA_TEST_MAIN(TstDocuments)
#include "tst_documents.moc"
