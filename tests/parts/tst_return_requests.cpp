// Return requests offscreen: the list's opening filter and status choice, one row per line,
// deletes by status with their lines; the card's status buttons, its save (refused without
// lines and after the ERP moved the request), a new request's number and dealer; the virtual
// purchase's movements, a second one refused, its exact removal, a failure leaving nothing,
// and its buttons while the card has unsaved changes.
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/services/neighbours.h"
#include "parts/parts_services.h"
#include "parts/return_request.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the return-request list and card and the virtual-purchase procedures against a real
// database, then compares what the forms hold with what the tables hold. Qt Test calls init before
// each test function and each data row, so the eight requests, their lines and the counters start
// from the same state and no test leans on an earlier one. A test sets CurrentUser, opens a
// ScriptedUiScope, builds the form and queues its answers before the click, because a question
// comes up inside that click. The forms' datasets show unsaved state, while one, count and
// statusOf read the stored rows, and many checks rest on that difference.
class TstReturnRequests : public QObject {
    Q_OBJECT
    // The data module's connection is the main one, as in the program (the server clock reads it).
    PgConnection &db = DM1().Database1();

    // Takes the first column of the first row, so the query must put the wanted value there.
    QVariant one(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    // A NULL turns into 0 here; where NULL itself matters the tests use one() with isNull().
    int count(const QString &sql, const QVariantMap &p = {}) { return one(sql, p).toInt(); }
    // Reads the stored status, not the one in an open card, so it can show that a click has not
    // written anything yet.
    int statusOf(int no) { return count(u"SELECT TALEP_STATU FROM IADETALEP WHERE TALEP_NO = :N"_s, {{"N", no}}); }
    // Gives one entry per dataset row, not per request: request 2 has two lines and so appears as
    // 2, 2. The order is the list's own, which lets the comparison check sorting as well.
    QList<int> numbers(const Dataset &d)
    {
        QList<int> out;
        for (int r = 0; r < d.recordCount(); ++r) out << d.rowValue(r, u"TALEP_NO"_s).toInt();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        // Registered only after the open, so code that asks for the main connection never gets one
        // that is still closed.
        SetMainConnection(&db);
    }
    void cleanupTestCase()
    {
        // The reverse of the set-up: the pointer goes first, so nothing can reach the closed
        // connection through it.
        SetMainConnection(nullptr);
        db.close();
    }
    void init()
    {
        // CurrentUser is global and several tests change its type, personnel code or rights, so it
        // is rebuilt whole each time.
        CurrentUser = PartsUser();
        CurrentUser.maliyet = u"Y"_s;
        // Must read as a whole number, since the status buttons store it as the answering person;
        // statusButtons expects 3 back.
        CurrentUser.per_kod = u"3"_s;
        CurrentUser.name = u"Gül Aydın"_s;
        LoadPartsFixture(db);
        // Runs after the general fixture and replaces its return data. Requests 1 to 8 carry the
        // statuses 5, 10, 11, 20, 30, 40, 50 and 1, and the tests pick a request by that mapping.
        // Each has one line of 2 x 100; requests 2 and 4 get a second. The counters hold the next
        // number to give out, so the first virtual purchase is 500 and the first account movement
        // 70.
        db.execScript(u"DELETE FROM IADESANALALIS; DELETE FROM IADETALEPD; DELETE FROM IADETALEP; DELETE FROM CARIHRK;"
                      "UPDATE NEWALIS SET YENINO = 500 WHERE ID = 1; UPDATE NEWCARI SET YENINO = 70 WHERE ID = 1;"
                      "INSERT INTO IADETALEP (TALEP_NO, TALEP_BAYI, TALEP_TIP, TALEP_STATU, TALEP_NEDEN, IADE_VAR) VALUES"
                      " (1, '0000600301', 10, 5, '027', 1), (2, '0000600301', 10, 10, '027', 1), (3, '0000600210', 10, 11, '028', 0),"
                      " (4, '0000600301', 10, 20, '101', 1), (5, '0000600210', 10, 30, '02C', 0), (6, '0000600400', 10, 40, '026', 1),"
                      " (7, '0000600210', 10, 50, '025', 0), (8, '0000600210', 10, 1, '025', 0);"
                      "INSERT INTO IADETALEPD (TALEP_NO, TALEP_SIRA, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, KALEM_FIYAT)"
                      " SELECT n, 1, 'P', 'ABC-001', 'IŞIK ÜNİTESİ', 2, 100 FROM generate_series(1, 8) n;"
                      "INSERT INTO IADETALEPD (TALEP_NO, TALEP_SIRA, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, KALEM_FIYAT)"
                      " VALUES (2, 2, 'P', 'TB-500', 'OTOBÜS FİLTRE', 3, 40.5), (4, 2, 'P', 'İÇ-100', 'ÇAMURLUK', 1, 900);"_s);
    }

    // The list opens on 5, 10 and 11 with a row per line; a choice shows its status alone,
    // "Tümü" all, and users other than administrators never status 0 or 1.
    void listStatusChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QList<int>>("rows");
        // A choice of -1 leaves the combo box alone, so this row checks the filter the list opens
        // with. Request 2 stands twice for its two lines.
        QTest::newRow("opening") << -1 << u"A"_s << QList<int>{3, 2, 2, 1};
        QTest::newRow("Tümü, administrator") << 0 << u"A"_s << QList<int>{8, 7, 6, 5, 4, 4, 3, 2, 2, 1};
        // Differs from the administrator's row only by request 8, which has status 1.
        QTest::newRow("Tümü, user") << 0 << u"K"_s << QList<int>{7, 6, 5, 4, 4, 3, 2, 2, 1};
        QTest::newRow("Onaylandı") << 20 << u"K"_s << QList<int>{4, 4};
        QTest::newRow("İptal") << 50 << u"A"_s << QList<int>{7};
    }
    void listStatusChoice()
    {
        QFETCH(int, choice);
        QFETCH(QString, userType);
        QFETCH(QList<int>, rows);
        // Set before the form is built, so that every step of its opening sees this user type.
        CurrentUser.u_type = userType;
        ScriptedUiScope ui;
        TFormIadeTalepBr f;
        f.setsomethings();
        f.createform(false, false, true, true, false, false);
        // The choice is a status held as item data, not a position in the box. The guard matters:
        // findData gives -1 for an unknown value, and index -1 would clear the selection.
        if (choice >= 0) f.cbStatu->setCurrentIndex(f.cbStatu->findData(choice));
        // The failure text adds the messages shown, the row count, the active flag and the chosen
        // entry, which tells a wrong filter from a dataset that did not open.
        QVERIFY2(numbers(*f.TableBr) == rows, qPrintable(ui->texts().join(u" | "_s) + QString::number(f.TableBr->recordCount()) + QString::number(f.TableBr->isActive()) + f.cbStatu->currentText()));
        if (choice == -1) {
            // Lands on the first of request 2's rows; the next row must be its second line, which
            // fixes the order of lines within a request.
            QVERIFY(f.TableBr->locate(u"TALEP_NO"_s, 2));
            QCOMPARE(f.TableBr->value(u"KALEM_KOD"_s).toString(), u"ABC-001"_s);
            f.TableBr->next();
            QCOMPARE(f.TableBr->value(u"KALEM_KOD"_s).toString(), u"TB-500"_s);
            // The field's stored value is 10; only its display text is the word.
            QCOMPARE(f.TableBr->field(u"TALEP_STATU"_s).displayText(), u"Yeni"_s);
        }
        f.close();
    }

    // Deletes by status: 10, 30 and 50 with their lines, others refused; a request with a
    // virtual purchase stays with its purchase.
    void listDelete_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<bool>("deleted");
        // The row's name is the status and the first value the request number that carries it:
        // request 1 has status 5.
        QTest::newRow("5") << 1 << false;
        QTest::newRow("10") << 2 << true;
        QTest::newRow("11") << 3 << false;
        QTest::newRow("20") << 4 << false;
        QTest::newRow("30") << 5 << true;
        QTest::newRow("40") << 6 << false;
        QTest::newRow("50") << 7 << true;
    }
    void listDelete()
    {
        QFETCH(int, no);
        QFETCH(bool, deleted);
        ScriptedUiScope ui;
        TFormIadeTalepBr f;
        f.setsomethings();
        f.createform(false, false, true, true, false, false);
        // The opening filter hides requests 4 to 7, so without "Tümü" the locate below would fail
        // for them.
        f.cbStatu->setCurrentIndex(f.cbStatu->findData(0));
        QVERIFY(f.TableBr->locate(u"TALEP_NO"_s, no));
        // An answer is queued only where a question is expected; a refused status gives its
        // message instead.
        if (deleted) ui->answer(Answer::Yes);
        f.btnDeleteClick();
        QCOMPARE(count(u"SELECT count(*) FROM IADETALEP WHERE TALEP_NO = :N"_s, {{"N", no}}), deleted ? 0 : 1);
        // Compared as a yes or no, because a kept request may have one line or two.
        QCOMPARE(count(u"SELECT count(*) FROM IADETALEPD WHERE TALEP_NO = :N"_s, {{"N", no}}) == 0, deleted);
        QCOMPARE(ui->shown(u"Statü uygun değil!"_s), !deleted);
        // value(0) gives an empty text when no question was asked, so the comparison fails cleanly
        // instead of reading past the list.
        if (deleted) QCOMPARE(ui->questions.value(0), u"Kayıt Silinsin mi?"_s);
        f.close();
    }

    void deleteKeepsVirtualPurchase()
    {
        // Request 2 has status 10, which listDelete shows to be deletable, so the refusal here can
        // come only from this purchase.
        db.exec(u"SELECT * FROM SP_SET_IADESANALALIS('0000600301', 2)"_s);
        ScriptedUiScope ui;
        TFormIadeTalepBr f;
        f.setsomethings();
        f.createform(false, false, true, true, false, false);
        QVERIFY(f.TableBr->locate(u"TALEP_NO"_s, 2));
        ui->answer(Answer::Yes);
        // The database's refusal leaves the click handler as an exception; it is not turned into a
        // message on the way.
        QVERIFY_THROWS_EXCEPTION(DbError, f.btnDeleteClick());
        // Both lines must still be there: a delete that removed the lines before failing on the
        // request would show up here.
        QCOMPARE(count(u"SELECT count(*) FROM IADETALEPD WHERE TALEP_NO = 2"_s), 2);
        QCOMPARE(count(u"SELECT count(*) FROM STOKHRK WHERE SATISNO = 500"_s), 2);
        f.close();
    }

    // The status buttons as a table: allowed in their statuses after the question, stamping
    // the answering person and time; otherwise "Statü uygun değil!".
    void statusButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("no");
        QTest::addColumn<int>("after");   // 0: refused
        QTest::addColumn<QString>("question");
        const QString approve = u"Parça iadesi onaylansın mı?"_s;
        const QString reject = u"İade işlemi reddedilecek!. Devam etmek istiyormusunuz?"_s;
        // The button is given by its object name, since the test looks it up with findChild; a
        // misspelt name would yield a null pointer.
        QTest::newRow("Onayla 10") << u"btnOnayla"_s << 2 << 20 << approve;
        QTest::newRow("Onayla 30") << u"btnOnayla"_s << 5 << 20 << approve;
        QTest::newRow("Onayla 5") << u"btnOnayla"_s << 1 << 0 << QString();
        QTest::newRow("Onayla 20") << u"btnOnayla"_s << 4 << 0 << QString();
        QTest::newRow("Ret 5") << u"btnRet"_s << 1 << 30 << reject;
        QTest::newRow("Ret 10") << u"btnRet"_s << 2 << 30 << reject;
        // An approved request can still be rejected, though it cannot be approved a second time.
        QTest::newRow("Ret 20") << u"btnRet"_s << 4 << 30 << reject;
        QTest::newRow("Ret 40") << u"btnRet"_s << 6 << 0 << QString();
        QTest::newRow("Müşteri İadeyi Onayla 5") << u"btnMusteriIade"_s << 1 << 10 << u"Müşteriden iade onaylansın mı?"_s;
    }
    void statusButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, no);
        QFETCH(int, after);
        QFETCH(QString, question);
        ScriptedUiScope ui;
        TFormIadeTalep f;
        f.openRequest(no);
        // Taken from the table before the click, to prove afterwards that the click changed only
        // the card.
        const int before = statusOf(no);
        if (after) ui->answer(Answer::Yes);
        f.findChild<QPushButton *>(button)->click();
        if (!after) {
            QVERIFY(ui->shown(u"Statü uygun değil!"_s));
            // A refusal must not put the dataset into edit, or the card would look changed and ask
            // to be saved.
            QVERIFY(!f.QTalep->isEditing());
            return;
        }
        QCOMPARE(ui->questions.value(0), question);
        QCOMPARE(f.QTalep->value(u"TALEP_STATU"_s).toInt(), after);
        QCOMPARE(statusOf(no), before);   // stored only by "Sakla"
        QVERIFY2(f.btnSaklaClick(), qPrintable(ui->texts().join(u" | "_s)));
        // The IS NOT NULL columns come back as booleans, so the test checks that a time was
        // stamped without depending on its value.
        const PgResult r = db.exec(u"SELECT TALEP_STATU, TALEP_CEVAP_PER, TALEP_CEVAP_TRH IS NOT NULL, TALEP_STATU_USR,"
                                   " TALEP_STATU_TRH IS NOT NULL, IADE_STATU_PER, IADE_STATU_TRH IS NOT NULL"
                                   " FROM IADETALEP WHERE TALEP_NO = :N"_s, {{"N", no}});
        QCOMPARE(r.value(0, 0).toInt(), after);
        QCOMPARE(r.value(0, 1).toInt(), 3);
        QVERIFY(r.value(0, 2).toBool());
        QCOMPARE(r.value(0, 3).toString(), u"Gül Aydın"_s);
        QVERIFY(r.value(0, 4).toBool());
        const bool customer = button == u"btnMusteriIade"_s;
        // IADE_STATU_PER and IADE_STATU_TRH belong to the customer's confirmation alone; approving
        // or rejecting must leave both NULL.
        QCOMPARE(r.isNull(0, 5), !customer);
        QCOMPARE(r.value(0, 6).toBool(), customer);
    }

    // A personnel code that is no whole number stops the status change with "Hata:".
    void badPersonnelCode()
    {
        CurrentUser.per_kod = u"P-3"_s;
        ScriptedUiScope ui;
        TFormIadeTalep f;
        f.openRequest(2);
        // The question is still answered with Yes, so the failure comes from the personnel code
        // and not from a declined question.
        ui->answer(Answer::Yes);
        f.btnOnayla->click();
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QCOMPARE(f.QTalep->value(u"TALEP_STATU"_s).toInt(), 10);
    }

    // The ERP moved the request after the card read it: the save is refused with "Hata:",
    // nothing is written and the card keeps the change.
    void saveAfterErpMovedIsRefused()
    {
        ScriptedUiScope ui;
        TFormIadeTalep f;
        f.openRequest(2);
        ui->answer(Answer::Yes);
        f.btnOnayla->click();
        // A second changed field besides the status, so the test can see whether a refused save
        // wrote part of the row or lost what was typed.
        f.QTalep->setValue(u"TALEP_CEVAP"_s, u"Onaylandı, kargo ile gönderiniz."_s);
        // Plays the ERP: the stored status goes from 10 to 11 while the card still works from the
        // 10 it read.
        db.exec(u"UPDATE IADETALEP SET TALEP_STATU = 11 WHERE TALEP_NO = 2"_s);
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QCOMPARE(statusOf(2), 11);
        QVERIFY(one(u"SELECT TALEP_CEVAP FROM IADETALEP WHERE TALEP_NO = 2"_s).isNull());
        QVERIFY(f.QTalep->isEditing());
        QCOMPARE(f.QTalep->value(u"TALEP_CEVAP"_s).toString(), u"Onaylandı, kargo ile gönderiniz."_s);
        // The change is still pending after the refusal, so the Yes is ready for the cancel that
        // drops it.
        ui->answer(Answer::Yes);
        f.btnIptalClick();
    }

    // The telephone and postcode boxes take their masks; what is typed is stored with the
    // mask's literals, and a box emptied by the user (which still reads "( ) ") leaves the
    // field empty. The other masked boxes, untouched, stay empty too.
    void maskedBoxes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");     // empty: null
        QTest::addColumn<QString>("typed");      // typed into the cleared box
        QTest::addColumn<bool>("erased");        // cleared again after typing
        QTest::addColumn<QString>("expected");   // empty: null
        // Only digits are typed; the brackets and the space come from the mask and are part of the
        // stored text.
        QTest::newRow("telephone typed") << u"TEL1"_s << QString() << u"2125551234"_s << false << u"(212) 5551234"_s;
        QTest::newRow("telephone replaced") << u"TEL1"_s << u"(224) 5551010"_s << u"2165550000"_s << false << u"(216) 5550000"_s;
        QTest::newRow("telephone emptied") << u"TEL2"_s << u"(224) 5551010"_s << QString() << false << QString();
        // Starts empty, gets three digits and is emptied again: the leftover mask literals must
        // not be stored as a number.
        QTest::newRow("mobile typed and erased") << u"TEL3"_s << QString() << u"532"_s << true << QString();
        QTest::newRow("postcode typed") << u"PK"_s << QString() << u"16140"_s << false << u"16140"_s;
        QTest::newRow("postcode emptied") << u"PK"_s << u"34000"_s << QString() << false << QString();
    }
    void maskedBoxes()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(bool, erased);
        QFETCH(QString, expected);
        // A column name cannot be a bound parameter, so it is put into the text, while the value
        // is bound. An empty start value goes in as NULL, not as an empty string.
        db.exec(u"UPDATE IADETALEP SET %1 = :V WHERE TALEP_NO = 2"_s.arg(field),
                {{"V", before.isEmpty() ? QVariant() : QVariant(before)}});
        ScriptedUiScope ui;
        TFormIadeTalep f;
        f.openRequest(2);
        // Shown first because a hidden widget does not take the keyboard focus.
        f.show();
        // The boxes are named "ed" plus the field name, for example edTEL1.
        auto *box = f.findChild<QLineEdit *>(u"ed"_s + field);
        QVERIFY(box);
        QVERIFY(!box->inputMask().isEmpty());
        box->setFocus();
        // Deletes by key as a user would, so the box reports an edit; setting the text from code
        // would not send textEdited.
        const auto clear = [box] {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
        };
        clear();
        // With a mask, typing goes in at the cursor, so it is moved to the start for the first
        // digit to land in the first blank.
        box->home(false);
        QTest::keyClicks(box, typed);
        if (erased) clear();
        QVERIFY(f.QTalep->isEditing());
        QVERIFY2(f.btnSaklaClick(), qPrintable(ui->texts().join(u" | "_s)));
        const QVariant stored = one(u"SELECT %1 FROM IADETALEP WHERE TALEP_NO = 2"_s.arg(field));
        // An empty expectation means a real NULL; an empty string or bare brackets would fail.
        if (expected.isEmpty())
            QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
        else
            QCOMPARE(stored.toString(), expected);
        QStringList others{u"PK"_s, u"TEL1"_s, u"TEL2"_s, u"TEL3"_s};
        others.removeAll(field);
        // For TEL1 the condition becomes PK IS NULL AND TEL2 IS NULL AND TEL3 IS NULL, so one
        // matching row proves that the save left the three other boxes' fields empty.
        QCOMPARE(count(u"SELECT count(*) FROM IADETALEP WHERE TALEP_NO = 2 AND %1 IS NULL"_s.arg(others.join(u" IS NULL AND "_s))), 1);
        if (QTest::currentDataTag() == QLatin1String("telephone typed")) SaveScreenshot(&f, u"return_request_masks.png"_s);
        f.close();
    }

    // A new request: its number from the numbering procedure past every existing one, the
    // installation's own dealer; without lines it is not saved.
    void newRequest()
    {
        // Inserted directly, past the numbering procedure, so the next number must come from
        // looking at the existing requests and not just from a counter.
        db.exec(u"INSERT INTO IADETALEP (TALEP_NO, TALEP_BAYI, TALEP_STATU) VALUES (77, '0000600210', 10)"_s);
        ScriptedUiScope ui;
        TFormIadeTalep f;
        // Number 0 opens the card on a new row instead of reading a stored one.
        f.openRequest(0);
        QVERIFY(f.QTalep->state() == Dataset::Insert);
        QVERIFY(f.QTalep->value(u"TALEP_NO"_s).toInt() > 77);
        QCOMPARE(f.QTalep->value(u"TALEP_BAYI"_s).toString(), OwnDealerCode);
        QCOMPARE(f.QTalep->value(u"TALEP_STATU"_s).toInt(), 10);
        QCOMPARE(f.QTalep->value(u"TALEP_PERKOD"_s).toString(), u"3"_s);
        QVERIFY(!f.btnSanalAlisKaydet->isEnabled() && !f.btnSanalAlisIptal->isEnabled());
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shown(u"Boş Fiş Saklanmaz."_s));
        // The refused save must not leave a request row without lines behind.
        QCOMPARE(count(u"SELECT count(*) FROM IADETALEP WHERE TALEP_NO > 77"_s), 0);
        ui->answer(Answer::Yes);
        f.btnIptalClick();
    }

    // The virtual purchase: the request's lines bought from its dealer under one purchase
    // number, stock 'X', warehouse 'A' and one account 'A' movement; a second is refused;
    // removal takes exactly those rows.
    void virtualPurchase()
    {
        // A sale that happens to carry the same number stays through the removal.
        db.execScript(u"INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, BORC) VALUES ('0000600301', '2026-01-05', 'S', 500, 10);"
                      "INSERT INTO STOKHRK (SERVIS_KODU, SATISNO, TIP, SIRANO, STOK_NO, GIRMIK, CIKMIK) VALUES ('0000600301', 500, 'G', 1, 1, 1, 0);"_s);
        const double no = one(u"SELECT ALIS_NO FROM SP_SET_IADESANALALIS('0000600301', 2)"_s).toDouble();
        QCOMPARE(no, 500.0);
        QCOMPARE(count(u"SELECT YENINO FROM NEWALIS"_s), 501);
        // The type is part of the condition because the sale inserted above shares the number 500
        // under type 'G'.
        const PgResult s = db.exec(u"SELECT SERVIS_KODU, SIRANO, STOK_NO, FIYAT, GIRMIK, CIKMIK FROM STOKHRK"
                                   " WHERE SATISNO = 500 AND TIP = 'X' ORDER BY SIRANO"_s);
        QCOMPARE(s.rowCount(), 2);
        QCOMPARE(s.value(0, 0).toString(), u"0000600301"_s);
        QCOMPARE(s.value(0, 2).toInt(), 1);
        // The stock movement is an outgoing one under the dealer's code, 0 in and 2 out; the
        // warehouse rows below book the same parts as incoming.
        QCOMPARE(s.value(0, 4).toInt(), 0);
        QCOMPARE(s.value(0, 5).toInt(), 2);
        QCOMPARE(s.value(1, 2).toInt(), 6);   // the first part of the code TB-500
        QCOMPARE(s.value(1, 3).toDouble(), 40.5);
        const PgResult w = db.exec(u"SELECT GIRMIK, CIKMIK, DEPO_KODU, CARIKOD FROM DEPOHRK WHERE SATISNO = 500 AND TIP = 'A' ORDER BY SIRANO"_s);
        QCOMPARE(w.rowCount(), 2);
        QCOMPARE(w.value(1, 0).toInt(), 3);
        QCOMPARE(w.value(1, 1).toInt(), 0);
        QCOMPARE(w.value(1, 2).toString(), u"100"_s);
        const PgResult a = db.exec(u"SELECT CARI_NO, CARI_KOD, ALACAK, BORC, ACIKLAMA FROM CARIHRK WHERE REF_NO = 500 AND CRHRK_TUR = 'A'"_s);
        QCOMPARE(a.rowCount(), 1);
        QCOMPARE(a.value(0, 0).toInt(), 71);   // the sale above took 70
        QCOMPARE(a.value(0, 1).toString(), u"0000600301"_s);
        // The sum of the request's lines: 2 x 100 + 3 x 40.5 = 321.5, on the credit side only.
        QCOMPARE(a.value(0, 2).toDouble(), 321.5);
        QCOMPARE(a.value(0, 3).toDouble(), 0.0);
        QCOMPARE(a.value(0, 4).toString(), u"500 No.lu Alış Fat."_s);
        QCOMPARE(one(u"SELECT SANAL_ALIS FROM SP_CHK_IADESANALALIS('0000600301', 2)"_s).toDouble(), 500.0);
        // The check looks at the dealer as well as the request, and answers 0 rather than failing
        // when nothing matches.
        QCOMPARE(one(u"SELECT SANAL_ALIS FROM SP_CHK_IADESANALALIS('0000600210', 2)"_s).toDouble(), 0.0);

        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(u"SELECT * FROM SP_SET_IADESANALALIS('0000600301', 2)"_s));
        QCOMPARE(count(u"SELECT count(*) FROM CARIHRK WHERE CRHRK_TUR = 'A'"_s), 1);

        // Counts the rows of all four tables: 2 stock, 2 warehouse, 1 account and 1 link row in
        // IADESANALALIS.
        QCOMPARE(count(u"SELECT SILINEN FROM SP_DEL_IADESANALALIS('0000600301', 2)"_s), 6);
        // The one row left is the sale's, likewise in CARIHRK below: removal goes by type and
        // number, not by number alone.
        QCOMPARE(count(u"SELECT count(*) FROM STOKHRK WHERE SATISNO = 500"_s), 1);
        QCOMPARE(count(u"SELECT count(*) FROM DEPOHRK WHERE SATISNO = 500"_s), 0);
        QCOMPARE(count(u"SELECT count(*) FROM CARIHRK WHERE REF_NO = 500"_s), 1);
        QCOMPARE(count(u"SELECT count(*) FROM IADESANALALIS"_s), 0);
        // Removing again is harmless: it reports 0 rows and raises no error.
        QCOMPARE(count(u"SELECT SILINEN FROM SP_DEL_IADESANALALIS('0000600301', 2)"_s), 0);
    }

    // Refusals of the server side as a table, each leaving no row and the counters as they were.
    void virtualPurchaseRefused_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("setup");
        QTest::newRow("a line's part unknown") << u"0000600301"_s << 4 << QString();   // İÇ-100 is there, add one that is not
        QTest::newRow("customer return not confirmed") << u"0000600210"_s << 3 << QString();
        QTest::newRow("status 5") << u"0000600301"_s << 1 << QString();
        // Request 2 could be bought from its own dealer, 0000600301; only the dealer code is wrong
        // here.
        QTest::newRow("another dealer") << u"0000600210"_s << 2 << QString();
        QTest::newRow("no lines") << u"0000600301"_s << 2 << u"DELETE FROM IADETALEPD WHERE TALEP_NO = 2"_s;
    }
    void virtualPurchaseRefused()
    {
        QFETCH(QString, dealer);
        QFETCH(int, no);
        QFETCH(QString, setup);
        // The unknown part is added as a third line after two known ones, so anything booked for
        // those must be undone too.
        if (QTest::currentDataTag() == QLatin1String("a line's part unknown"))
            db.exec(u"INSERT INTO IADETALEPD (TALEP_NO, TALEP_SIRA, KALEM_KOD, KALEM_MIKTAR, KALEM_FIYAT) VALUES (4, 3, 'YOK-1', 1, 5)"_s);
        if (!setup.isEmpty()) db.exec(setup);
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(u"SELECT * FROM SP_SET_IADESANALALIS(:B, :N)"_s, {{"B", dealer}, {"N", no}}));
        QCOMPARE(count(u"SELECT count(*) FROM STOKHRK WHERE TIP = 'X'"_s), 0);
        QCOMPARE(count(u"SELECT count(*) FROM DEPOHRK WHERE TIP = 'A'"_s), 0);
        QCOMPARE(count(u"SELECT count(*) FROM CARIHRK"_s), 0);
        QCOMPARE(count(u"SELECT count(*) FROM IADESANALALIS"_s), 0);
        // The counters go back as well, so a refused purchase uses up neither a purchase number
        // nor an account number.
        QCOMPARE(count(u"SELECT YENINO FROM NEWALIS"_s), 500);
        QCOMPARE(count(u"SELECT YENINO FROM NEWCARI"_s), 70);
    }

    // On the card: "Sanal Alış Kaydet" stays off while the card has unsaved changes, also
    // after "Müşteri İadeyi Onayla"; after the save it records, the note shows, and "Sanal Alış
    // İptal" removes it.
    void virtualPurchaseOnCard()
    {
        ScriptedUiScope ui;
        TFormIadeTalep f;
        f.openRequest(1);
        f.show();
        QVERIFY(!f.btnSanalAlisKaydet->isEnabled());   // status 5
        QVERIFY(f.btnMusteriIade->isEnabled());
        ui->answer(Answer::Yes);
        f.btnMusteriIade->click();
        QCOMPARE(f.QTalep->value(u"TALEP_STATU"_s).toInt(), 10);
        // The card shows 10 but the table still has 5, and the procedure refuses status 5. Both
        // buttons therefore wait for the save.
        QVERIFY(!f.btnSanalAlisKaydet->isEnabled() && !f.btnSanalAlisIptal->isEnabled());
        f.btnSakla->click();
        QCOMPARE(statusOf(1), 10);
        QVERIFY(f.btnSanalAlisKaydet->isEnabled());
        QVERIFY(f.lblSanalAlis->text().isEmpty());
        ui->answer(Answer::Yes);
        f.btnSanalAlisKaydet->click();
        QCOMPARE(ui->questions.last(), u"Sanal alış kaydı yapılsın mı?"_s);
        // From here the note and the two buttons must agree with this: one purchase at a time, so
        // recording goes off as removal comes on.
        QVERIFY(f.hasVirtualPurchase());
        QCOMPARE(f.lblSanalAlis->text(), u"Müşteri iadeye istinaden Sanal Alış  yapılmıştır"_s);
        QVERIFY(!f.btnSanalAlisKaydet->isEnabled() && f.btnSanalAlisIptal->isEnabled());
        QCOMPARE(count(u"SELECT count(*) FROM IADESANALALIS WHERE TALEP_NO = 1"_s), 1);
        f.edAraKod->setText(u"abc"_s);
        QTest::keyClick(f.edAraKod, Qt::Key_Return);
        QCOMPARE(f.QTalepD->value(u"KALEM_KOD"_s).toString(), u"ABC-001"_s);
        // The button follows whether showDocuments is set, so the check holds with or without a
        // document viewer attached.
        QVERIFY(f.btnDokuman->isEnabled() == bool(Neighbours().showDocuments));
        SaveScreenshot(&f, u"parts_return_request_card.png"_s);
        ui->answer(Answer::Yes);
        f.btnSanalAlisIptal->click();
        QCOMPARE(ui->questions.last(), u"Sanal alış kaydı silinsin mi?"_s);
        QVERIFY(!f.hasVirtualPurchase());
        // init empties CARIHRK and this test books only the one purchase, so the whole table must
        // be empty again.
        QCOMPARE(count(u"SELECT count(*) FROM CARIHRK"_s), 0);
        f.close();
        // The rights are tested through the program's entry functions: 'O' is stopped from editing
        // with a message, while 'H' gets -1 from the list.
        CurrentUser.maliyet = u"O"_s;
        EditReturnRequest(1);
        QVERIFY(ui->shown(u"Yetkiniz yok!"_s));
        CurrentUser.maliyet = u"H"_s;
        QCOMPARE(ShowReturnRequests(0), -1);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include below must stay, or its
// meta-object code would be missing from the build.
VELMORA_TEST_MAIN(TstReturnRequests)
#include "tst_return_requests.moc"
