// Vehicle features: new brand-model and feature numbers from eight connections at once, the
// feature register's new brand-model with its copied features ("Aktar" twice adds nothing),
// the group switch, and the brand comparison with a feature only the third model has.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/sales_services.h"
#include "sales/vehicle_features.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <thread>

using namespace Qt::StringLiterals;

// Exercises the feature catalogue against a real database, first through the SQL number function
// alone and then through the register and comparison forms. The tests drive the forms' datasets,
// buttons and boxes, then compare what the datasets show with what the tables hold. The fixture
// rows are rebuilt before each test and each data row, so literal expectations such as model 4 or
// feature 41 hold in whatever order the tests run.
class TstVehicleFeatures : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    // The row counts and numbers expected below come from these rows, so a change here moves them.
    // Model 1 has features 10, 20 and 40, model 2 has 20 and 40, and model 3 has 20 and 30.
    // Feature 10 carries an empty text for model 1, which is why MOTOR later appears as a row
    // without values.
    void init()
    {
        CurrentUser = SalesUser();
        // Our model 1 with competitors 2 and 3; feature 30 only model 3 has; 40 is equipment.
        db.execScript(u"DELETE FROM MODELOZ; DELETE FROM ARACRAKIP; DELETE FROM MARKAMODEL; DELETE FROM OZELLIK;"
                      "INSERT INTO MARKAMODEL VALUES (1, 'NORVA', 'City', 1), (2, 'ORKAN', 'Vesta', 1), (3, 'TESSA', 'Aria', 1);"
                      "INSERT INTO OZELLIK VALUES (10, 'T', 'MOTOR', 1, 1), (20, 'T', 'Motor Gücü', 0, 2), (30, 'T', 'Hibrit', 0, 3),"
                      " (40, 'D', 'Klima', 0, 1);"
                      "INSERT INTO MODELOZ VALUES (1, 10, '', 'T'), (1, 20, '110', 'T'), (2, 20, '120', 'T'), (3, 20, '150', 'T'),"
                      " (3, 30, '48V', 'T'), (1, 40, 'Var', 'D'), (2, 40, 'Yok', 'D');"
                      "INSERT INTO ARACRAKIP VALUES (1, 2), (1, 3);"_s);
    }

    void newTableKeyFromEightConnections_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::newRow("MARKAMODEL") << u"MARKAMODEL"_s << u"INSERT INTO MARKAMODEL (MM_ID, MARKA, MODEL) VALUES (:K, 'X', 'Y')"_s;
        QTest::newRow("OZELLIK") << u"OZELLIK"_s << u"INSERT INTO OZELLIK (OZ_ID, OZ_GRUP, OZ_ADI) VALUES (:K, 'T', 'Z')"_s;
    }
    // Each connection draws a number and inserts it in one transaction, 20 times over.
    void newTableKeyFromEightConnections()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        const int before = count(u"SELECT count(*) FROM "_s + table);
        std::vector<std::thread> threads;
        // One slot per thread, so the workers write without a lock. They don't compare results
        // themselves, because a failing QCOMPARE would only return from the lambda.
        std::vector<QString> errors(8);
        for (int t = 0; t < 8; ++t) {
            // The index is captured by value because the loop goes on changing it; the rest is by
            // reference, which holds because the threads are joined before these locals go away.
            threads.emplace_back([&, t] {
                try {
                    PgConnection c;
                    c.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
                    for (int i = 0; i < 20; ++i) {
                        // Until the commit, other sessions can't see the inserted row, so a number
                        // worked out from visible rows alone could be handed out twice. Keeping
                        // the draw and the insert in one transaction puts that case to the test.
                        c.begin();
                        const int k = c.exec(u"SELECT SP_NEW_TABLE_KEY(:T)"_s, {{u"T"_s, table}}).value(0, 0).toInt();
                        c.exec(insert, {{u"K"_s, k}});
                        c.commit();
                    }
                } catch (const std::exception &e) {
                    // An exception leaving a thread function would end the whole program, so its
                    // text is kept for the main thread. The thread's remaining rounds are dropped.
                    errors[size_t(t)] = QString::fromUtf8(e.what());
                }
            });
        }
        // All threads are joined before the first comparison, since a failing one returns at once
        // and destroying a joinable thread terminates the program.
        for (auto &th : threads) th.join();
        for (const QString &e : errors) QCOMPARE(e, QString());
        const QString key = table == u"OZELLIK"_s ? u"OZ_ID"_s : u"MM_ID"_s;
        QCOMPARE(count(u"SELECT count(*) FROM "_s + table), before + 160);
        // Distinct numbers must equal the total, seeded rows included: MARKAMODEL goes from 3 to
        // 163 and OZELLIK from 4 to 164.
        QCOMPARE(count(u"SELECT count(DISTINCT "_s + key + u") FROM "_s + table), before + 160);
    }

    // A new brand-model saved with "Yes" gets every catalogue feature of both groups; "Aktar"
    // again adds nothing. Its number is the largest + 1.
    void newBrandModelCopiesFeatures()
    {
        ScriptedUiScope ui;
        // One answer is for the question raised by saving the new model, the other for the button
        // click further down.
        ui->answer(Answer::Yes).answer(Answer::Yes);
        auto *f = new TFormAracKarsilastirma;
        f->show();
        f->QMarkaModel->append();
        f->QMarkaModel->setValue(u"MARKA"_s, u"KAVRA"_s);
        f->QMarkaModel->setValue(u"MODEL"_s, u"Lumo"_s);
        f->QMarkaModel->post();
        QCOMPARE(f->QMarkaModel->value(u"MM_ID"_s).toInt(), 4);
        // Features 10, 20 and 30 of group T plus 40 of group D, although the form is showing only
        // group T.
        QCOMPARE(count(u"SELECT count(*) FROM MODELOZ WHERE MD_ID = 4"_s), 4);
        QCOMPARE(f->QModelOz->recordCount(), 3);   // the technical ones are shown
        QTest::mouseClick(f->btnAktar, Qt::LeftButton);
        QCOMPARE(count(u"SELECT count(*) FROM MODELOZ WHERE MD_ID = 4"_s), 4);
        QCOMPARE(ui->texts(), (QStringList{u"Tüm özellikleri aktarmak istiyor musunuz?"_s, u"Tüm özellikleri aktarmak istiyor musunuz?"_s}));
        // The result is the number of rows added, and it is 0 when the model already has the whole
        // catalogue.
        QCOMPARE(CopyAllFeatures(4), 0);
        QCOMPARE(CopyAllFeatures(2), 2);   // 10 and 30 were missing
        f->close();
    }

    // "Özellik Grubu" switches the catalogue and the values; a new feature takes the group.
    void groupSwitch()
    {
        // No answers are queued, because the closing check expects this whole path to run without
        // a message.
        ScriptedUiScope ui;
        auto *f = new TFormAracKarsilastirma;
        f->show();
        QVERIFY(f->QMarkaModel->locate(u"MM_ID"_s, 1));
        QCOMPARE(f->QOzellik->recordCount(), 3);
        QCOMPARE(f->QModelOz->recordCount(), 2);
        f->setGroup(u"D"_s);
        QCOMPARE(f->QOzellik->recordCount(), 1);
        QCOMPARE(f->QModelOz->recordCount(), 1);
        QCOMPARE(f->QModelOz->value(u"OZ_TXT"_s).toString(), u"Var"_s);
        f->QOzellik->append();
        f->QOzellik->setValue(u"OZ_ADI"_s, u"Kablosuz Şarj"_s);
        f->QOzellik->post();
        // The test never set the group, so the D comes from the form's current group. The number
        // is the largest over both groups plus one: 40 gives 41.
        QCOMPARE(db.exec(u"SELECT OZ_GRUP || OZ_ID FROM OZELLIK WHERE OZ_ADI = 'Kablosuz Şarj'"_s).value(0, 0).toString(), u"D41"_s);
        // A value for the feature, through the navigator.
        f->PageControl->setCurrentIndex(0);
        f->findChild<QToolButton *>(u"navModelOzEkle"_s)->click();
        f->QModelOz->setValue(u"OZ_ID"_s, 41);
        f->QModelOz->setValue(u"OZ_TXT"_s, u"Var"_s);
        f->findChild<QToolButton *>(u"navModelOzKaydet"_s)->click();
        // Neither the model nor the group was typed for the new value. The row is found only if
        // the form filled in the located model 1 and the current group D.
        QCOMPARE(count(u"SELECT count(*) FROM MODELOZ WHERE MD_ID = 1 AND OZ_ID = 41 AND OZ_GRUP = 'D'"_s), 1);
        SaveScreenshot(f, u"sales_features.png"_s);
        f->close();
        QVERIFY(ui->texts().isEmpty());
    }

    void comparison_data()
    {
        QTest::addColumn<QList<int>>("models");   // the four boxes, 0 empty
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("rows");   // feature|1|2|3|4
        QTest::newRow("first model only") << QList<int>{1, 0, 0, 0} << u"T"_s
                                          << QStringList{u"MOTOR||||"_s, u"Motor Gücü|110|||"_s};
        // Hibrit is listed as soon as one chosen model has it, with blanks for the others. In the
        // row above, where only model 1 is chosen, it is absent.
        QTest::newRow("feature only the third has") << QList<int>{1, 2, 3, 0} << u"T"_s
                                                     << QStringList{u"MOTOR||||"_s, u"Motor Gücü|110|120|150|"_s, u"Hibrit|||48V|"_s};
        QTest::newRow("equipment") << QList<int>{1, 2, 3, 0} << u"D"_s << QStringList{u"Klima|Var|Yok||"_s};
    }
    void comparison()
    {
        QFETCH(QList<int>, models);
        QFETCH(QString, group);
        QFETCH(QStringList, rows);
        ScriptedUiScope ui;
        auto *f = new TFormAracKarsilastirma2;
        f->show();
        // The group is picked by its stored code, so the test doesn't depend on the caption or
        // position of the entry.
        f->cxGrup->setCurrentIndex(f->cxGrup->findData(group));
        for (int i = 0; i < 4; ++i) {
            if (!models[i]) continue;
            // The boxes are filled from the first onwards, because the competitor boxes offer
            // entries that depend on model 1. A model that isn't offered gives -1 and fails here
            // with its number.
            const int at = f->cbModel[i]->findData(models[i]);
            QVERIFY2(at >= 0, qPrintable(QString::number(models[i])));
            f->cbModel[i]->setCurrentIndex(at);
            // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the
            // signal is sent by hand to act as the pick.
            Q_EMIT f->cbModel[i]->activated(at);
        }
        QStringList shown;
        for (int r = 0; r < f->QKarsilastir->recordCount(); ++r) {
            QStringList cells{f->QKarsilastir->rowValue(r, u"OZ_ADI"_s).toString()};
            // An absent value becomes an empty cell, so the separators stay in place: three models
            // chosen gives "Motor Gücü|110|120|150|", with the fourth cell blank.
            for (int c = 1; c <= 4; ++c) cells << f->QKarsilastir->rowValue(r, u"ARAC%1"_s.arg(c)).toString();
            shown << cells.join(u'|');
        }
        QCOMPARE(shown, rows);
        QCOMPARE(f->gridKarsilastir->column(u"ARAC1"_s)->caption, u"NORVA City"_s);
        // The fourth box is empty in every data row, so its column keeps the numbered caption,
        // while a chosen model's column shows brand and model.
        QCOMPARE(f->gridKarsilastir->column(u"ARAC4"_s)->caption, u"4.Araç"_s);
        // The competitor boxes offer only model 1's competitors.
        QCOMPARE(f->cbModel[1]->count(), 3);
        // The group in the name keeps the two three-model rows from overwriting each other's
        // picture.
        if (models[2]) SaveScreenshot(f, u"sales_comparison_"_s + group + u".png"_s);
        f->close();
    }
};

VELMORA_TEST_MAIN(TstVehicleFeatures)
#include "tst_vehicle_features.moc"
