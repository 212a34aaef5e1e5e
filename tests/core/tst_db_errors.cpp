// Database errors as a user meets them: each failed save names the field (or the record) in
// Turkish, the server's English stays out of the message (it goes to the statement dump),
// nothing is written and the typed values stay in the editors.
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/dm/statement_dump.h"
#include "core/lists/liste_br.h"
#include "core/ui/data_editors.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

// Types text as key presses, one character each (Turkish letters included).
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

namespace {
// The fields of the fixture table, its captions and the editors' object names.
const QStringList kFields{u"KOD"_s, u"AD"_s, u"ADET"_s, u"TUTAR"_s, u"BOLGE"_s, u"PUAN"_s, u"NOTU"_s};
const QStringList kLabels{u"Kod"_s, u"Adı"_s, u"Adet"_s, u"Tutar"_s, u"Bölge"_s, u"Puan"_s, u"Not"_s};
}   // namespace

class TstDbErrors : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();

    int rows() { return db.exec(u"SELECT COUNT(*) FROM T_HATA"_s).value(0, 0).toInt(); }

    // A small card over T_HATA: one line editor per field, as a form would bind them.
    struct Card {
        Dataset ds;
        QWidget w;
        QList<DBEdit *> edits;
        explicit Card(PgConnection &c) : ds(&c)
        {
            // NOTU is read as plain text, so only the server knows its limit.
            ds.setSql(u"SELECT KOD, AD, ADET, TUTAR, BOLGE, PUAN, NOTU::text AS NOTU FROM T_HATA ORDER BY KOD"_s);
            ds.setInsertSql(u"INSERT INTO T_HATA (KOD, AD, ADET, TUTAR, BOLGE, PUAN, NOTU) "
                            "VALUES (:KOD, :AD, :ADET, :TUTAR, :BOLGE, :PUAN, :NOTU)"_s);
            ds.setDeleteSql(u"DELETE FROM T_HATA WHERE KOD = :OLD_KOD"_s);
            ds.open();
            for (int i = 0; i < kFields.size(); ++i) ds.field(kFields[i]).setDisplayLabel(kLabels[i]);
            auto *form = new QFormLayout(&w);
            for (const QString &f : kFields) {
                auto *e = new DBEdit(&w);
                e->setObjectName(u"edt"_s + f);
                e->setDataBinding(&ds, f);
                form->addRow(f, e);
                edits << e;
            }
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        db.execScript(u"INSERT INTO BOLGE (BOLGE_ID, BOLGE_AD) VALUES ('EGE', 'Ege') ON CONFLICT DO NOTHING;"
                      "CREATE TABLE T_HATA (KOD varchar(5) PRIMARY KEY, AD varchar(10) NOT NULL, ADET smallint,"
                      " TUTAR numeric(5,2), BOLGE varchar(15) REFERENCES BOLGE (BOLGE_ID),"
                      " PUAN integer CHECK (PUAN BETWEEN 1 AND 5), NOTU varchar(8));"
                      "CREATE TABLE T_HATA_KULLANIM (KOD varchar(5) REFERENCES T_HATA (KOD));"
                      "INSERT INTO T_HATA (KOD, AD) VALUES ('A1', 'Mevcut');"
                      "INSERT INTO T_HATA_KULLANIM VALUES ('A1');"_s);
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        db.close();
    }

    // Each row: what the user types into the editors of a new record (a field left out stays
    // empty) and the one message the save shows.
    void failedSaveNamesTheField_data()
    {
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, QVariantMap typed, const QString &message) {
            QTest::newRow(name) << typed << message;
        };
        row("key empty (server)", {{u"AD"_s, u"Yeni"_s}}, u"'Kod' alanı boş bırakılamaz."_s);
        row("name empty (server)", {{u"KOD"_s, u"B1"_s}}, u"'Adı' alanı boş bırakılamaz."_s);
        row("duplicate key (server)", {{u"KOD"_s, u"A1"_s}, {u"AD"_s, u"İkinci"_s}},
            u"'Kod' alanı 'A1' olan bir kayıt zaten var."_s);
        row("text too long (server)", {{u"KOD"_s, u"B3"_s}, {u"AD"_s, u"Ad"_s}, {u"NOTU"_s, u"dokuz harf"_s}},
            u"'Not' alanı en çok 8 karakter olabilir."_s);
        row("small integer out of range", {{u"KOD"_s, u"B4"_s}, {u"AD"_s, u"Ad"_s}, {u"ADET"_s, u"40000"_s}},
            u"'Adet' alanı -32768 ile 32767 arasında olmalıdır."_s);
        row("numeric out of range", {{u"KOD"_s, u"B5"_s}, {u"AD"_s, u"Ad"_s}, {u"TUTAR"_s, u"1234,5"_s}},
            u"'Tutar' alanı -999,99 ile 999,99 arasında olmalıdır."_s);
        row("missing reference (server)", {{u"KOD"_s, u"B6"_s}, {u"AD"_s, u"Ad"_s}, {u"BOLGE"_s, u"YOK"_s}},
            u"'Bölge' alanındaki 'YOK' değeri tanımlı değil."_s);
        row("check rule (server)", {{u"KOD"_s, u"B7"_s}, {u"AD"_s, u"Ad"_s}, {u"PUAN"_s, u"9"_s}},
            u"'Puan' alanının değeri geçerli değil."_s);
    }
    void failedSaveNamesTheField()
    {
        QFETCH(QVariantMap, typed);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        Card card(db);
        const int before = rows();
        card.ds.append();
        for (int i = 0; i < kFields.size(); ++i)
            if (typed.contains(kFields[i])) {
                card.edits[i]->setFocus();
                typeText(card.edits[i], typed.value(kFields[i]).toString());
            }
        RunGuarded([&] { card.ds.post(); });

        QCOMPARE(ui->texts(), QStringList{u"Hata:"_s + message});
        QCOMPARE(rows(), before);
        QCOMPARE(card.ds.state(), Dataset::Insert);
        for (int i = 0; i < kFields.size(); ++i)
            QCOMPARE(card.edits[i]->text(), typed.value(kFields[i]).toString());
        // The server's own words are kept for the statement dump, not shown.
        for (const char *english : {"violates", "value too long", "out of range", "null value"})
            QVERIFY2(!message.contains(QLatin1String(english)), english);
    }

    void serverTextGoesToTheDump()
    {
        ScriptedUiScope ui;
        Card card(db);
        card.ds.append();
        card.ds.setValue(u"KOD"_s, u"A1"_s);
        card.ds.setValue(u"AD"_s, u"Çift"_s);
        RunGuarded([&] { card.ds.post(); });
        QVERIFY(RecentServerErrors().last().contains(u"duplicate key value violates unique constraint"_s));
        QVERIFY(RecentServerErrors().last().startsWith(u"23505"_s));
        ui->onDialog(u"FormMesajGoster"_s, [](QDialog *) { return int(QDialog::Accepted); });
        const QString dump = DumpActiveFormSql();
        QVERIFY(dump.contains(u"Sunucu hataları:"_s));
        QVERIFY(dump.contains(u"t_hata_pkey"_s));
    }

    // A record that another table still uses is refused in the system's words; it stays.
    void deleteOfRecordInUse()
    {
        ScriptedUiScope ui;
        Card card(db);
        QVERIFY(card.ds.locate(u"KOD"_s, u"A1"_s));
        RunGuarded([&] { card.ds.deleteRecord(); });
        QCOMPARE(ui->texts(), QStringList{u"Hata:Bu Kayıt Kullanılmış. Silinemez!"_s});
        QCOMPARE(db.exec(u"SELECT COUNT(*) FROM T_HATA WHERE KOD = 'A1'"_s).value(0, 0).toInt(), 1);
        QVERIFY(card.ds.locate(u"KOD"_s, u"A1"_s));
    }

    // Editors take the column's maximum length; a form's own limit stays.
    void editorsTakeTheColumnLength()
    {
        Card card(db);
        QCOMPARE(card.edits[kFields.indexOf(u"KOD"_s)]->maxLength(), 5);
        QCOMPARE(card.edits[kFields.indexOf(u"AD"_s)]->maxLength(), 10);
        QCOMPARE(card.ds.field(u"NOTU"_s).maxLength(), 0);   // plain text: no known limit
        DBEdit own;
        own.setMaxLength(3);
        own.setDataBinding(&card.ds, u"AD"_s);
        QCOMPARE(own.maxLength(), 3);

        // A value longer than the column, set by code, is refused before the server sees it;
        // typing stops at the limit.
        card.ds.append();
        card.ds.setValue(u"KOD"_s, u"B9"_s);
        card.ds.setValue(u"AD"_s, u"ÇOK UZUN BİR AD"_s);
        const QStringList serverErrors = RecentServerErrors();
        try {
            card.ds.post();
            QFAIL("saved");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), u"'Adı' alanı en çok 10 karakter olabilir."_s);
        }
        QCOMPARE(RecentServerErrors(), serverErrors);
        card.ds.cancel();
        card.ds.append();
        QLineEdit *name = card.edits[kFields.indexOf(u"AD"_s)];
        typeText(name, u"ÇOK UZUN BİR AD"_s);
        QCOMPARE(name->text(), u"ÇOK UZUN B"_s);
        card.ds.cancel();
    }

    // Errors that are not data errors keep their text (a procedure's own Turkish message).
    void otherErrorsKeepTheirText()
    {
        try {
            db.exec(u"DO $$BEGIN RAISE EXCEPTION 'Bayi kodu hatalı'; END$$"_s);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), u"Bayi kodu hatalı"_s);
        }
    }
};

VELMORA_TEST_MAIN(TstDbErrors)
#include "tst_db_errors.moc"
