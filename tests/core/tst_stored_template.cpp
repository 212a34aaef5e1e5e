// The stored document templates: a row of this system's format is read, a missing or foreign
// row gives the built-in template, and a foreign row is written over only after Yes.
#include "core/db/main_connection.h"
#include "core/print/stored_template.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

// The tests work on one row of RESIMLER, which init deletes before each of them, so each begins
// with a missing template. What WriteStoredTemplate and the two reading functions report is
// compared with the raw bytes that stored() fetches by its own query. The state found by reading
// decides the rest: missing falls back silently, foreign falls back with a message, and
// overwriting a foreign row needs a Yes.
class TstStoredTemplate : public QObject {
    Q_OBJECT
    PgConnection db;
    const QString mark = QStringLiteral("#DENEME");

    QByteArray stored()
    {
        return db.exec(QStringLiteral("SELECT RESIM FROM RESIMLER WHERE KOD = 'TSTSABLON' AND TIP = 'T'")).value(0, 0).toByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    // db is a member of this test object, so the global pointer is cleared before the object goes
    // away.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init() { db.exec(QStringLiteral("DELETE FROM RESIMLER WHERE KOD = 'TSTSABLON'")); }

    void readsOwnFormatAndFallsBack()
    {
        ScriptedUiScope ui;
        QCOMPARE(ReadStoredTemplate(db, "TSTSABLON", "T", mark).state, StoredTemplate::State::Missing);
        QCOMPARE(StoredTemplateOrDefault(db, "TSTSABLON", "T", mark, "yerleşik", "okunamadı"), QString("yerleşik"));
        QVERIFY(ui->messages.isEmpty());

        QVERIFY(WriteStoredTemplate(db, "TSTSABLON", "T", mark, "Başlık {A.B}"));
        // The writer puts the mark and a line break in front of the text. Reading returns both
        // parts, and TemplateBody cuts the mark line off again.
        QCOMPARE(QString::fromUtf8(stored()), QString("#DENEME\nBaşlık {A.B}"));
        const QString t = StoredTemplateOrDefault(db, "TSTSABLON", "T", mark, "yerleşik", "okunamadı");
        QCOMPARE(t, QString("#DENEME\nBaşlık {A.B}"));
        QCOMPARE(TemplateBody(t, mark), QString("Başlık {A.B}"));
        // another format's mark is another format
        QCOMPARE(ReadStoredTemplate(db, "TSTSABLON", "T", "#BASKA").state, StoredTemplate::State::Foreign);
    }

    void foreignRowKeptUnlessConfirmed()
    {
        ScriptedUiScope ui;
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end: 4 + 3 + 13 = 20 bytes. The literal is split after \xff because the following b is a
        // hex digit and would be read as part of the escape.
        const QByteArray foreign("TPF0\x00\x01\xff" "binary report", 20);
        db.exec(QStringLiteral("INSERT INTO RESIMLER (KOD, TIP, RESIM) VALUES ('TSTSABLON', 'T', :R)"), {{"R", foreign}});
        const StoredTemplate r = ReadStoredTemplate(db, "TSTSABLON", "T", mark);
        QCOMPARE(r.state, StoredTemplate::State::Foreign);
        QCOMPARE(r.raw, foreign);
        QCOMPARE(StoredTemplateOrDefault(db, "TSTSABLON", "T", mark, "yerleşik", "okunamadı"), QString("yerleşik"));
        QVERIFY(ui->shown("okunamadı"));

        ui->answer(Answer::No);
        QVERIFY(!WriteStoredTemplate(db, "TSTSABLON", "T", mark, "yeni"));
        QVERIFY(ui->shown(ReplaceForeignTemplateQuestion()));
        // After No, the row must still hold the foreign bytes unchanged.
        QCOMPARE(stored(), foreign);

        ui->answer(Answer::Yes);
        QVERIFY(WriteStoredTemplate(db, "TSTSABLON", "T", mark, "yeni"));
        QCOMPARE(QString::fromUtf8(stored()), QString("#DENEME\nyeni"));
        QVERIFY(ui->drained());
    }
};

VELMORA_TEST_MAIN(TstStoredTemplate)
#include "tst_stored_template.moc"
