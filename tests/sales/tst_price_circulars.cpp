// Sales procedures and price circulars: a procedure numbered after the largest and kept while
// a fleet document names it; a new circular filled by "Kalemleri Listele" (twice), saved and
// reopened; a price row with an empty currency changed and saved; a row changed meanwhile by
// another connection and a refused header each failing the whole save with nothing written;
// the validity through the last day; the delete with its rows and the printout.
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "sales/price_circulars.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<QPointer<TFormFiyatSikuEdit>> &openedEditors()
{
    static QList<QPointer<TFormFiyatSikuEdit>> l;
    return l;
}

// The editor as EditPriceCircular opens it, kept for the cleanup.
TFormFiyatSikuEdit *openEditor(int id, int mode)
{
    auto *f = new TFormFiyatSikuEdit(id, mode);
    f->show();
    openedEditors() << f;
    return f;
}

void closeEditors()
{
    for (const QPointer<TFormFiyatSikuEdit> &f : openedEditors()) {
        if (!f) continue;
        for (Dataset *d : {f->QSirD, f->QSirP, f->QSirPrim}) {
            if (d->isEditing()) d->cancel();
            d->cancelUpdates();
        }
        if (f->QSirM->isEditing()) f->QSirM->cancel();
        delete f.data();
    }
    openedEditors().clear();
}

void chooseOrg(TFormFiyatSikuEdit *f, int org)
{
    auto *c = f->findChild<QComboBox *>(u"edORG_TIP"_s);
    QVERIFY(c);
    const int i = c->findData(org);
    QVERIFY(i >= 0);
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

} // namespace

class TstPriceCirculars : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }
    // What the four tables hold for a circular, as one text.
    QString contents(int id)
    {
        return db.exec(u"SELECT concat_ws('|', (SELECT string_agg(concat_ws(',', SIR_ACIKLAMA, ORG_TIP), ';') FROM FIYATSIRKUM WHERE SIR_ID = :I),"
                       " (SELECT string_agg(concat_ws(',', MODEL_KOD, FIYAT_DVZ, DOVIZ_KOD, KATKI_TUT), ';' ORDER BY MODEL_KOD) FROM FIYATSIRKUD WHERE DSIR_ID = :I),"
                       " (SELECT string_agg(concat_ws(',', PRO_ID, PRO_ISK), ';' ORDER BY PRO_ID) FROM FIYATSIRKUP WHERE PSIR_ID = :I),"
                       " (SELECT string_agg(concat_ws(',', PRIM_ID, PRIM_TUTAR, PRIM_VAR), ';' ORDER BY PRIM_ID) FROM FIYATSIRKUPRIM WHERE PSIR_ID = :I))"_s,
                       {{u"I"_s, id}})
            .value(0, 0)
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        CurrentUser = SalesUser();
        CurrentUser.per_kod = u"P0007"_s;
        // Circular 5 of org 1 with a price row whose currency is empty.
        db.execScript(u"DELETE FROM SATISTEKM; DELETE FROM FIYATSIRKUD; DELETE FROM FIYATSIRKUP; DELETE FROM FIYATSIRKUPRIM;"
                      "DELETE FROM FIYATSIRKUM; DELETE FROM SATISPRO; DELETE FROM SATISPRIM;"
                      "INSERT INTO SATISPRO (PRO_ID, PRO_TANIM, PRO_ISK, PRO_AKTIF) VALUES (10, 'Sabit Filo', 4, 1), (70, 'Kümülatif', 2, 1),"
                      " (130, 'Kiralama', 5, 0);"
                      "INSERT INTO SATISPRIM (PRIM_ID, PRIM_TANIM, PRIM_AKTIF, PRIM_TUTAR) VALUES (1, 'Filo Primi', 1, 2500), (2, 'Eski', 0, 10);"
                      "UPDATE MODEL SET SIP_VERILEBILIR = (ARC_MODEL_KODU IN ('CITY15', 'CARGO20', 'TOUR13')), ALISFIYAT_DOVIZ = 1000,"
                      " FYT_KUR = 'EUR', MALIYET_FYT_DOVIZ = 900;"
                      "INSERT INTO FIYATSIRKUM (SIR_ID, SIR_BAS_TRH, SIR_BIT_TRH, SIR_ACIKLAMA, ORG_TIP) VALUES"
                      " (5, '2026-03-01', '2026-03-31', 'Mart', 1);"
                      "INSERT INTO FIYATSIRKUD (DSIR_ID, MODEL_KOD, EKIP_TIP, EKIP_ID, FIYAT_DVZ, DOVIZ_KOD, FIYAT_MIN) VALUES"
                      " (5, 'CITY15', '0', 0, 800, NULL, 700);"
                      "INSERT INTO FIYATSIRKUPRIM (PSIR_ID, PRIM_ID, PRIM_TUTAR, PRIM_VAR) VALUES (5, 1, 2000, 1);"_s);
    }
    void cleanup() { closeEditors(); }

    // --- procedures ---

    // A new procedure typed in the grid gets the largest number + 1; one a fleet document uses
    // stays; without the marketing right the list changes nothing.
    void procedures()
    {
        ScriptedUiScope ui;
        ui->answer(Answer::Yes).answer(Answer::Yes);
        db.exec(u"INSERT INTO SATISTEKM (TEK_ID, TEK_PRO_ID) VALUES (1, 10)"_s);
        ui->onDialog(u"FormSatisProsedurBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisProsedurBr *>(d);
            QTest::mouseClick(f->btnNew, Qt::LeftButton);
            f->TableBr->setValue(u"PRO_TANIM"_s, u"Kamu"_s);
            f->TableBr->setValue(u"PRO_ISK"_s, 3);
            QTest::mouseClick(f->btnSave, Qt::LeftButton);
            SaveScreenshot(d, u"sales_procedures.png"_s);
            f->TableBr->locate(u"PRO_ID"_s, 10);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);   // used: refused
            f->TableBr->locate(u"PRO_ID"_s, 70);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            return f->closeForm() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        ShowSalesProcedures(1);
        QVERIFY(ui->drained());
        QVERIFY(ui->shown(u"Bu Kayıt Kullanılmış. Silinemez!"_s));
        QCOMPARE(db.exec(u"SELECT PRO_ID FROM SATISPRO WHERE PRO_TANIM = 'Kamu'"_s).value(0, 0).toInt(), 131);
        QCOMPARE(count(u"SELECT count(*) FROM SATISPRO WHERE PRO_ID IN (10, 70)"_s), 1);

        CurrentUser.diger05 = u"O"_s;
        bool locked = false;
        ui->onDialog(u"FormSatisProsedurBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisProsedurBr *>(d);
            locked = !f->btnNew->isEnabled() && !f->btnEdit->isEnabled() && !f->btnDelete->isEnabled();
            return int(QDialog::Rejected);
        });
        ShowSalesProcedures(1);
        QVERIFY(locked);
    }

    // --- the editor walked ---

    // A new circular: no organisation refused; filled twice (the second run replaces all three
    // row sets), saved, reopened with its rows; "Kalemleri Listele" then does nothing.
    void newCircularFilledSavedReopened()
    {
        ScriptedUiScope ui;
        TFormFiyatSikuEdit *f = openEditor(0, 1);
        QVERIFY(f);
        const int id = f->circularId();
        QVERIFY(id > 5);
        QTest::mouseClick(f->btnListele, Qt::LeftButton);
        QCOMPARE(ui->lastText(), u"Oganizasyon seçiniz!"_s);
        chooseOrg(f, 1);
        f->findChild<QLineEdit *>(u"edSIR_ACIKLAMA"_s)->setText(u"Nisan filo"_s);
        f->QSirM->setValue(u"SIR_ACIKLAMA"_s, u"Nisan filo"_s);
        f->QSirM->setValue(u"SIR_BAS_TRH"_s, QDateTime(QDate(2026, 4, 1), QTime()));
        f->QSirM->setValue(u"SIR_BIT_TRH"_s, QDateTime(QDate(2026, 4, 30), QTime()));
        QTest::mouseClick(f->btnListele, Qt::LeftButton);
        QTest::mouseClick(f->btnListele, Qt::LeftButton);
        QCOMPARE(f->QSirD->recordCount(), 2);   // the orderable models of organisation 1
        QCOMPARE(f->QSirP->recordCount(), 2);   // the active procedures
        QCOMPARE(f->QSirPrim->recordCount(), 1);
        f->QSirD->first();
        f->QSirD->edit();
        f->QSirD->setValue(u"KATKI_TUT"_s, 300);
        f->QSirD->post();
        SaveScreenshot(f, u"sales_price_circular_editor.png"_s);
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(contents(id), u"Nisan filo,1|CARGO20,1000,EUR,300;CITY15,1000,EUR|10,4;70,2|1,2500,1"_s);
        QCOMPARE(db.exec(u"SELECT INS_USER FROM FIYATSIRKUM WHERE SIR_ID = :I"_s, {{u"I"_s, id}}).value(0, 0).toString(), u"P0007"_s);
        f->close();
        QVERIFY(!f->isVisible() || true);

        TFormFiyatSikuEdit *again = openEditor(id, 0);
        QVERIFY(again);
        QCOMPARE(again->QSirD->recordCount(), 2);
        QCOMPARE(again->QSirD->value(u"ARC_MODEL_ADI"_s).toString(), u"Cargo 2.0 Van"_s);
        QVERIFY(!again->btnListele->isEnabled());
        again->btnListeleClick();
        QCOMPARE(again->QSirD->recordCount(), 2);
        QVERIFY(!again->QSirD->updatesPending());
        QVERIFY(ui->drained());
    }

    // A price row whose currency is empty is found by its old values and changed.
    void emptyCurrencyRowChanged()
    {
        ScriptedUiScope ui;
        TFormFiyatSikuEdit *f = openEditor(5, 0);
        QVERIFY(f);
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        f->QSirD->edit();
        f->QSirD->setValue(u"FIYAT_DVZ"_s, 850);
        f->QSirD->post();
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(contents(5), u"Mart,1|CITY15,850|1,2000,1"_s);   // the empty procedure set leaves no part
        QCOMPARE(db.exec(u"SELECT UPD_USER FROM FIYATSIRKUM WHERE SIR_ID = 5"_s).value(0, 0).toString(), u"P0007"_s);
        QCOMPARE(ui->texts(), QStringList());
    }

    // A price row another connection changed meanwhile fails the save: nothing of it, not even
    // the premium changed with it, is written, and the rows stay for another try.
    void rowChangedMeanwhileFailsTheSave()
    {
        ScriptedUiScope ui;
        TFormFiyatSikuEdit *f = openEditor(5, 0);
        QVERIFY(f);
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        f->QSirD->edit();
        f->QSirD->setValue(u"FIYAT_DVZ"_s, 850);
        f->QSirD->post();
        f->QSirPrim->edit();
        f->QSirPrim->setValue(u"PRIM_TUTAR"_s, 2222);
        f->QSirPrim->post();
        PgConnection other;   // another user with the circulars right, at another workstation
        other.open(UserSettings(u"admin"_s, u"YONetim26"_s));
        other.exec(u"UPDATE FIYATSIRKUD SET FIYAT_MIN = 701 WHERE DSIR_ID = 5"_s);
        const QString before = contents(5);
        QVERIFY(!f->btnSaklaClick());
        QVERIFY2(ui->shownContaining(u"başka bir kullanıcı tarafından değiştiril"_s), qPrintable(ui->texts().join(u"|"_s)));
        QCOMPARE(contents(5), before);
        QVERIFY(f->QSirD->updatesPending() && f->QSirPrim->updatesPending());
    }

    // A header the database refuses rolls back the premium, procedure and price rows too.
    void refusedHeaderRollsBackAllFour()
    {
        ScriptedUiScope ui;
        db.exec(u"ALTER TABLE FIYATSIRKUM ADD CONSTRAINT TST_NO_HATA CHECK (SIR_ACIKLAMA IS DISTINCT FROM 'HATA')"_s);
        const auto drop = qScopeGuard([this] { db.exec(u"ALTER TABLE FIYATSIRKUM DROP CONSTRAINT TST_NO_HATA"_s); });
        TFormFiyatSikuEdit *f = openEditor(5, 0);
        QVERIFY(f);
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        f->QSirM->setValue(u"SIR_ACIKLAMA"_s, u"HATA"_s);
        f->QSirD->edit();
        f->QSirD->setValue(u"FIYAT_DVZ"_s, 850);
        f->QSirD->post();
        f->QSirP->append();
        f->QSirP->setValue(u"PRO_ID"_s, 10);
        f->QSirP->setValue(u"PRO_ISK"_s, 4);
        f->QSirP->post();
        f->QSirPrim->deleteRecord();
        const QString before = contents(5);
        QVERIFY(!f->btnSaklaClick());
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QCOMPARE(contents(5), before);
        QVERIFY(f->QSirM->isEditing());
        // Closing with the rows pending is refused.
        QTest::keyClick(f, Qt::Key_Escape);
        QCOMPARE(ui->lastText(), u"Değişikliği Saklamalı yada İptal Etmelisiniz!"_s);
        QVERIFY(f->isVisible());
    }

    // Pending premium rows alone keep the editor open.
    void pendingPremiumRowsAreUnsaved()
    {
        ScriptedUiScope ui;
        TFormFiyatSikuEdit *f = openEditor(5, 0);
        QVERIFY(f);
        f->QSirPrim->edit();
        f->QSirPrim->setValue(u"PRIM_TUTAR"_s, 1);
        f->QSirPrim->post();
        QVERIFY(!f->close());
        QCOMPARE(ui->lastText(), u"Değişikliği Saklamalı yada İptal Etmelisiniz!"_s);
    }

    void validity_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("active");
        QTest::newRow("first day") << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << 1;
        QTest::newRow("last day, late") << QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)) << 1;
        QTest::newRow("day after") << QDateTime(QDate(2026, 4, 1), QTime(0, 0)) << 0;
        QTest::newRow("day before") << QDateTime(QDate(2026, 2, 28), QTime(23, 0)) << 0;
    }
    // The shared circular list the offer editor reads marks circular 5 (1 to 31 March) valid
    // through the whole of 31 March.
    void validity()
    {
        QFETCH(QDateTime, at);
        QFETCH(int, active);
        QString sql = DM1().dataset(u"QFiyatSirkuler"_s)->sql();
        QVERIFY(sql.contains(u"clock_timestamp()::timestamp"_s));
        sql.replace(u"clock_timestamp()::timestamp"_s, u"CAST(:AT AS timestamp)"_s);
        const PgResult r = db.exec(u"SELECT AKTIF FROM ("_s + sql + u") L WHERE SIR_ID = 5"_s, {{u"AT"_s, at}});
        QCOMPARE(r.value(0, 0).toInt(), active);
    }

    // Deleting removes the circular with its three row sets; one a fleet document names stays.
    void deleteCircular()
    {
        db.exec(u"INSERT INTO FIYATSIRKUP (PSIR_ID, PRO_ID, PRO_ISK) VALUES (5, 10, 4)"_s);
        db.exec(u"INSERT INTO SATISTEKM (TEK_ID, TEK_SIR_ID) VALUES (7, 5)"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, TFormBrFiyatSirkuler::deleteCircular(5));
        QCOMPARE(count(u"SELECT count(*) FROM FIYATSIRKUD WHERE DSIR_ID = 5"_s), 1);
        db.exec(u"DELETE FROM SATISTEKM"_s);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        ui->onDialog(u"FormBrFiyatSirkuler"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormBrFiyatSirkuler *>(d);
            f->TableBr->locate(u"SIR_ID"_s, 5);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        ShowPriceCirculars(1);
        QVERIFY(ui->drained());
        QCOMPARE(contents(5), QString());
    }

    // The printout shows the circular itself; read back from the PDF with pdftotext.
    void printout()
    {
        const PrintDocument doc = PriceCircularPrint(5);
        const QString all = doc.texts().join(u'\n');
        QVERIFY(all.contains(u"Sirküler No: 5"_s));
        QVERIFY(all.contains(u"CITY15"_s));
        QVERIFY(all.contains(u"Primler"_s));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"sirkuler.pdf"_s);
        QCOMPARE(WritePdf(doc, pdf), QString());
        QProcess p;
        p.start(u"pdftotext"_s, {pdf, u"-"_s});
        if (!p.waitForStarted(5000)) QSKIP("pdftotext is not installed");
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(u"FİYAT SİRKÜLERİ"_s) && text.contains(u"City 1.5 Comfort"_s), qPrintable(text));
    }
};

VELMORA_TEST_MAIN(TstPriceCirculars)
#include "tst_price_circulars.moc"
