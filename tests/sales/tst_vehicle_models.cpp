// The model card and list: every column the card does not show survives a save unchanged; the
// main model's values and the exchange-rate action as a case table; a new model's ticks and
// picture go in with its save and leave nothing when it is cancelled; the list's search,
// filter, delete rule and in-grid edit; a user without `diger05` changes nothing (also
// through the sale window); the vehicle card picks a model and a colour through its slots.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "parts/currencies.h"
#include "sales/sales_services.h"
#include "sales/vehicle_masters.h"
#include "sales/vehicle_models.h"
#include "sales/vehicle_sales.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "workshop/vehicle_card.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void typeInto(TFormModelSakla *card, const QString &column, const QString &text)
{
    // Only text boxes can be filled this way; a combo fails the cast and is reported with its
    // column name.
    auto *e = qobject_cast<DBEdit *>(card->editor(column));
    QVERIFY2(e, qPrintable(column));
    e->setFocus();
    // Selecting first makes the typed text replace the present one.
    e->selectAll();
    TypeText(e, text);
    // Ends the entry as leaving the box would, before a button is clicked.
    e->clearFocus();
}

// Ticks the lines of the codes in the check-list dialog and saves it.
std::function<int(QDialog *)> tick(const QStringList &codes, QString *caption = nullptr)
{
    // The codes are copied because the handler runs later, when the dialog opens. The caption is
    // kept as a pointer, so the caller's string must still exist then.
    return [codes, caption](QDialog *d) {
        auto *f = static_cast<TFormAksSec *>(d);
        // Title and heading go into one string parted by a bar, so one comparison covers both.
        if (caption) *caption = d->windowTitle() + u"|"_s + f->lblBaslik->text();
        // Sets each line one way or the other, so ticks the dialog opened with are cleared too. An
        // empty list of codes therefore unticks everything.
        for (int i = 0; i < f->CheckList->count(); ++i) {
            QListWidgetItem *it = f->CheckList->item(i);
            it->setCheckState(codes.contains(it->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
        }
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        return d->result();
    };
}

// Builds a small one-colour picture in memory, so the test needs no image file in the source tree.
QByteArray jpeg()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 160));
    QByteArray data;
    QBuffer b(&data);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 80);
    return data;
}

} // namespace

// The tests share one database connection and the row TSTM1, which init() makes afresh; codes
// starting with TST are reserved for rows made here.
class TstVehicleModels : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }
    // The whole row as text, without the name, which the save test changes on purpose. jsonb keeps
    // its keys in a fixed order, so equal rows give equal strings.
    QString rowJson(const QString &code)
    {
        return db.exec(u"SELECT (to_jsonb(m) - 'arc_model_adi')::text FROM MODEL m WHERE ARC_MODEL_KODU = :K"_s, {{u"K"_s, code}})
            .value(0, 0)
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        CurrentUser = SalesUser();
        LoadSalesMasters(db);
        // Clears what an earlier or broken-off test left behind before TSTM1 goes in. The cost of
        // 100, the margin of 10 and the empty first interval are the starting point of the sums in
        // mainModelAndRate.
        db.execScript(u"DELETE FROM MODEL WHERE ARC_MODEL_KODU LIKE 'TST%'; DELETE FROM RESIMLER WHERE KOD LIKE 'TST%';"
                      "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, MARKA, MBAK_ILK_KM, MALIYET_FYT_USD, KAR_ORANI)"
                      " VALUES ('TSTM1', 'Deneme Modeli', 'CARGO', 'NORVA', 0, 100, 10);"_s);
    }

    // Every column filled with a value of its type; the card changes one field and saves.
    void unshownColumnsKept()
    {
        // Asks the database for the columns, so one added to the table later is covered without a
        // change here. The code is left out because it finds the row, the name because the card
        // changes it.
        const PgResult cols = db.exec(u"SELECT column_name, data_type, character_maximum_length FROM information_schema.columns"
                                      " WHERE table_schema = current_schema() AND table_name = 'model'"
                                      " AND column_name NOT IN ('arc_model_kodu', 'arc_model_adi')"_s);
        QStringList sets;
        for (int i = 0; i < cols.rowCount(); ++i) {
            const QString name = cols.value(i, 0).toString(), type = cols.value(i, 1).toString();
            // Null for types without a length, which gives 0; the value is used for character
            // columns alone.
            const int len = cols.value(i, 2).toInt();
            QString v;
            // The text is made from the column's own name and cut to its length, so two columns
            // mixed up by the save would normally show.
            if (type == u"character varying"_s) v = u"'"_s + QString(u"X"_s + name.toUpper()).left(len) + u"'"_s;
            else if (type == u"double precision"_s) v = QString::number(10.25 + i);
            else if (type == u"smallint"_s || type == u"integer"_s) v = QString::number(i + 1);
            else if (type == u"boolean"_s) v = u"true"_s;
            else if (type == u"bytea"_s) v = u"'\\x0102ff'::bytea"_s;
            else v = u"'metin'"_s;
            sets << name + u" = "_s + v;
        }
        db.exec(u"UPDATE MODEL SET "_s + sets.join(u", "_s) + u" WHERE ARC_MODEL_KODU = 'TSTM1'"_s);
        const QString before = rowJson(u"TSTM1"_s);
        // Checks that the fill worked. The JSON keys are in lower case, so this capital text can
        // only come from a value: a column muh_kdv_a is filled with X and its name in capitals.
        QVERIFY(before.contains(u"XMUH_KDV_A"_s));
        ScriptedUiScope ui;
        ui->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormModelSakla *>(d);
            typeInto(card, u"ARC_MODEL_ADI"_s, u"Yeni Ad"_s);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(EditVehicleModel(u"TSTM1"_s, false), u"TSTM1"_s);
        QCOMPARE(ui->texts(), QStringList());
        // Columns the card does show are compared as well, so opening and saving must not reformat
        // or replace them either.
        QCOMPARE(rowJson(u"TSTM1"_s), before);
        QCOMPARE(db.exec(u"SELECT ARC_MODEL_ADI FROM MODEL WHERE ARC_MODEL_KODU = 'TSTM1'"_s).value(0, 0).toString(), u"Yeni Ad"_s);
    }

    // The rate multiplies the cost of 100 USD, and the margin of 10 per cent goes on top: 100 x 3
    // = 300 and 300 x 1.10 = 330; 100 x 36.5 = 3650 and 3650 x 1.10 = 4015.
    void mainModelAndRate_data()
    {
        QTest::addColumn<double>("firstKm");      // the model's MBAK_ILK_KM before
        QTest::addColumn<double>("rate");         // 0: no rate picked
        QTest::addColumn<double>("expectedKm");
        QTest::addColumn<double>("costTl");
        QTest::addColumn<double>("saleTl");
        // An interval of 0 counts as empty and takes the main model's 500, while the 300 in the
        // next case is kept. With no rate both prices stay at 0.
        QTest::newRow("interval empty: taken") << 0.0 << 0.0 << 500.0 << 0.0 << 0.0;
        QTest::newRow("interval entered: kept") << 300.0 << 0.0 << 300.0 << 0.0 << 0.0;
        QTest::newRow("rate 3") << 300.0 << 3.0 << 300.0 << 300.0 << 330.0;
        QTest::newRow("rate 36,5") << 0.0 << 36.5 << 500.0 << 3650.0 << 4015.0;
    }
    void mainModelAndRate()
    {
        QFETCH(double, firstKm);
        QFETCH(double, rate);
        QFETCH(double, expectedKm);
        QFETCH(double, costTl);
        QFETCH(double, saleTl);
        // Puts the fields the card is to fill back to empty, so what is read later comes from the
        // main model and the rate. FYT_KUR is the currency the rate dialog should ask for.
        db.exec(u"UPDATE MODEL SET MBAK_ILK_KM = :KM, MBAK_PER_KM = 0, MALIYET_FYT_TL = 0, SATIS_FIYAT_TL = 0, OZEL1 = NULL,"
                " FYT_KUR = 'USD' WHERE ARC_MODEL_KODU = 'TSTM1'"_s,
                {{u"KM"_s, firstKm}});
        ScriptedUiScope ui;
        QString askedCurrency;
        ui->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormModelSakla *>(d);
            const int i = card->cbKasaModeli->findData(u"CITY"_s);
            card->cbKasaModeli->setCurrentIndex(i);
            // setCurrentIndex alone does not send activated, the signal of a user's choice, so it
            // is sent by hand to have the main model's values taken over.
            Q_EMIT card->cbKasaModeli->activated(i);
            // Opens the rate dialog on top of the card; its handler below runs before this click
            // returns, so the prices are in place when the card is saved.
            QTest::mouseClick(card->btnKur, Qt::LeftButton);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            return d->result();
        });
        ui->onDialog(u"FormDoviz"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormDoviz *>(d);
            // The card passes its currency as the search text, which is compared with USD at the
            // end.
            askedCurrency = f->ARAMA;
            f->DovizKuruTL = rate;
            // A rate of 0 stands for leaving the dialog without a choice; the prices must then
            // stay as they were.
            return rate > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QCOMPARE(EditVehicleModel(u"TSTM1"_s, false), u"TSTM1"_s);
        QCOMPARE(askedCurrency, u"USD"_s);
        const PgResult r = db.exec(u"SELECT MODEL, MARKA, OZEL1, MBAK_ILK_KM, MBAK_PER_KM, MKONT_KM, MALIYET_FYT_TL, SATIS_FIYAT_TL"
                                   " FROM MODEL WHERE ARC_MODEL_KODU = 'TSTM1'"_s);
        QCOMPARE(r.value(0, u"MODEL"_s).toString(), u"CITY"_s);
        // OZEL1 was set to NULL above, so C1 was copied from the main model CITY.
        QCOMPARE(r.value(0, u"OZEL1"_s).toString(), u"C1"_s);
        QCOMPARE(r.value(0, u"MBAK_ILK_KM"_s).toDouble(), expectedKm);
        // Expected in all four cases, since this interval starts at 0 in each, unlike the first
        // interval.
        QCOMPARE(r.value(0, u"MBAK_PER_KM"_s).toDouble(), 15000.0);
        QCOMPARE(r.value(0, u"MKONT_KM"_s).toDouble(), 1000.0);
        QCOMPARE(r.value(0, u"MALIYET_FYT_TL"_s).toDouble(), costTl);
        QCOMPARE(r.value(0, u"SATIS_FIYAT_TL"_s).toDouble(), saleTl);
    }

    // A new model's ticks and picture: saved with the model, or gone with a cancelled one.
    void newModelDetails_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void newModelDetails()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"resim.jpg"_s);
        {
            // The inner block closes the file, so its content is on disk before the card reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg());
        }
        ScriptedUiScope ui;
        // Queues the path that the file dialog behind btnResim will return.
        ui->fileName(file);
        QString accessoryCaption, colourCaption;
        bool drawn = false;
        ui->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormModelSakla *>(d);
            // The code is typed before the details are opened; the rows counted below are stored
            // under it.
            typeInto(card, u"ARC_MODEL_KODU"_s, u"TSTYENI"_s);
            typeInto(card, u"ARC_MODEL_ADI"_s, u"Yeni Model"_s);
            // Accessories first, then colours: both open a FormAksSec, and the two tick handlers
            // below are used in this order.
            QTest::mouseClick(card->btnAksesuar, Qt::LeftButton);
            QTest::mouseClick(card->btnRenk, Qt::LeftButton);
            QTest::mouseClick(card->btnResim, Qt::LeftButton);
            // One flag carries two findings out of the handler: the picture is drawn on the card,
            // and no accessory row exists yet.
            drawn = !card->imgResim->pixmap().isNull();
            // Nothing is written before the model is.
            if (count(u"SELECT count(*) FROM MODELAKS WHERE MODEL_KOD = 'TSTYENI'"_s) != 0) drawn = false;
            QTest::mouseClick(save ? card->btnSakla : card->btnVazgec, Qt::LeftButton);
            return d->result();
        });
        ui->onDialog(u"FormAksSec"_s, tick({u"KLM"_s, u"MUZIK"_s}, &accessoryCaption));
        ui->onDialog(u"FormAksSec"_s, tick({u"SYH"_s}, &colourCaption));
        // A saved card returns the new code, a cancelled one an empty string.
        QCOMPARE(EditVehicleModel(QString(), true), save ? u"TSTYENI"_s : QString());
        QVERIFY(drawn);
        QCOMPARE(accessoryCaption, u"Araç Modeli Aksesualarını Seç|Aksesuar Listesi"_s);
        QCOMPARE(colourCaption, u"Araç Renkleri Seç|Renkler"_s);
        // One expected count serves both cases. The two ticked accessories give 2 x 1 = 2 rows
        // after a save and 2 x 0 = 0 after a cancel.
        const int n = save ? 1 : 0;
        QCOMPARE(count(u"SELECT count(*) FROM MODEL WHERE ARC_MODEL_KODU = 'TSTYENI'"_s), n);
        QCOMPARE(count(u"SELECT count(*) FROM MODELAKS WHERE MODEL_KOD = 'TSTYENI'"_s), 2 * n);
        QCOMPARE(count(u"SELECT count(*) FROM MODELRNK WHERE MODEL_KOD = 'TSTYENI' AND RENK_KOD = 'SYH'"_s), n);
        QCOMPARE(count(u"SELECT count(*) FROM RESIMLER WHERE KOD = 'TSTYENI' AND TIP = 'M'"_s), n);
        if (save) {
            // The test does not type this field; a new model is stored with 1 in it. The count
            // helper serves here to read a number.
            QCOMPARE(count(u"SELECT D_BASI_STK_MIK FROM MODEL WHERE ARC_MODEL_KODU = 'TSTYENI'"_s), 1);
            // The stored model: ticks replace its rows at once; none ticked removes them all.
            ScriptedUiScope again;
            again->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
                auto *card = static_cast<TFormModelSakla *>(d);
                QTest::mouseClick(card->btnAksesuar, Qt::LeftButton);
                // The card is left without saving, yet the accessory rows are gone afterwards: on
                // a stored model the check-list writes by itself, not with the card's save.
                QTest::mouseClick(card->btnVazgec, Qt::LeftButton);
                return d->result();
            });
            again->onDialog(u"FormAksSec"_s, tick({}));
            QCOMPARE(EditVehicleModel(u"TSTYENI"_s, false), QString());
            QCOMPARE(count(u"SELECT count(*) FROM MODELAKS WHERE MODEL_KOD = 'TSTYENI'"_s), 0);
        }
    }

    // The card's messages: an empty code, a duplicate kept in edit, an unchanged row not saved.
    void refusedSaves()
    {
        ScriptedUiScope ui;
        // Meant for the duplicate message, where Cancel goes back to the card. The empty-code
        // message takes no answer.
        ui->answer(Answer::Cancel);
        bool kept = false, unchangedOpen = false;
        ui->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormModelSakla *>(d);
            typeInto(card, u"ARC_MODEL_ADI"_s, u"Adsız"_s);
            // The code is still empty here, so this click brings the first message; the next one,
            // with the existing code CITY15, brings the second.
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            typeInto(card, u"ARC_MODEL_KODU"_s, u"CITY15"_s);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            // The name typed before both refusals must still be in the dataset, and the row must
            // still be a new one.
            kept = d->isVisible() && card->QModel->state() == Dataset::Insert
                   && card->QModel->value(u"ARC_MODEL_ADI"_s).toString() == u"Adsız"_s;
            QTest::mouseClick(card->btnVazgec, Qt::LeftButton);
            return d->result();
        });
        ui->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormModelSakla *>(d);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            unchangedOpen = d->isVisible();
            SaveScreenshot(d, u"sales_model_card.png"_s);
            // Nothing was changed, so Escape closes the card without a question; the two messages
            // compared below are all that may appear.
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(EditVehicleModel(QString(), true), QString());
        QCOMPARE(EditVehicleModel(u"CITY15"_s, false), QString());
        QCOMPARE(ui->texts(), (QStringList{u"Model Kodu Bilgisini Vermeden Kayıt Saklanamaz."_s, u"Aynı Kodlu Kayıt Var."_s}));
        QVERIFY(kept);
        QVERIFY(unchangedOpen);
    }

    // The list: search over code, name and main model; the order filter; deleting a model
    // a vehicle uses is refused, one no vehicle uses goes.
    void list()
    {
        // Makes sure a vehicle uses CITY15, so its deletion has a reason to be refused, and marks
        // TSTM1 as not orderable for the filter.
        db.execScript(u"UPDATE ARAC SET ARC_MODEL_KODU = 'CITY15' WHERE SASE_NO = (SELECT min(SASE_NO) FROM ARAC);"
                      "UPDATE MODEL SET SIP_VERILEBILIR = false WHERE ARC_MODEL_KODU = 'TSTM1';"_s);
        ScriptedUiScope ui;
        // One Yes for each deletion, as the question comes before the check for use.
        ui->answer(Answer::Yes).answer(Answer::Yes);
        QStringList found, ordered;
        int all = 0;
        ui->onDialog(u"FormModelBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormModelBr *>(d);
            all = f->TableBr->recordCount();
            f->edAranan->setText(u"cargo"_s);
            // The search starts with Return, not while typing. The text is in small letters and
            // still has to find CARGO20.
            QTest::keyClick(f->edAranan, Qt::Key_Return);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) found << f->TableBr->rowValue(r, u"ARC_MODEL_KODU"_s).toString();
            f->edAranan->clear();
            // An empty search brings the full list back, so the order filter is tested without the
            // search on top.
            QTest::keyClick(f->edAranan, Qt::Key_Return);
            // Toggling the box filters at once; no key or button follows.
            f->cbSiparis->setChecked(true);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) ordered << f->TableBr->rowValue(r, u"ARC_MODEL_KODU"_s).toString();
            // The filter hides TSTM1, so it has to be off before that row can be located for
            // deletion.
            f->cbSiparis->setChecked(false);
            SaveScreenshot(d, u"sales_model_list.png"_s);
            f->TableBr->locate(u"ARC_MODEL_KODU"_s, u"CITY15"_s);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            f->TableBr->locate(u"ARC_MODEL_KODU"_s, u"TSTM1"_s);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        QCOMPARE(PickVehicleModel(0), QString());
        // Taken before any search or filter, so the later checks on missing codes are not made
        // against an almost empty list.
        QVERIFY(all >= 4);
        QVERIFY(found.contains(u"CARGO20"_s));
        QVERIFY(found.contains(u"TSTM1"_s));   // main model CARGO
        QVERIFY(!found.contains(u"CITY15"_s));
        QVERIFY(!ordered.contains(u"TSTM1"_s));
        QVERIFY(ordered.contains(u"CITY15"_s));
        // CITY15 gives the question and then the refusal; TSTM1 gives the question alone and is
        // deleted.
        QCOMPARE(ui->texts(), (QStringList{u"Kayıt Silinsin mi?"_s, u"Bu Model Araç Kayıtlarına İşlenmiş.Silinemez!"_s,
                                           u"Kayıt Silinsin mi?"_s}));
        QCOMPARE(count(u"SELECT count(*) FROM MODEL WHERE ARC_MODEL_KODU = 'CITY15'"_s), 1);
        QCOMPARE(count(u"SELECT count(*) FROM MODEL WHERE ARC_MODEL_KODU = 'TSTM1'"_s), 0);
    }

    // The report text edited in the grid is written at once.
    void reportTextEditedInGrid()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormModelBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormModelBr *>(d);
            f->TableBr->locate(u"ARC_MODEL_KODU"_s, u"TSTM1"_s);
            f->TableBr->edit();
            f->TableBr->setValue(u"RAPOR_TEXT1"_s, u"RAPOR-T"_s);
            // Posting the row is the only save step here. The list is then closed as rejected, and
            // the text must be in the table all the same.
            f->TableBr->post();
            return int(QDialog::Rejected);
        });
        PickVehicleModel(0);
        QCOMPARE(db.exec(u"SELECT RAPOR_TEXT1 FROM MODEL WHERE ARC_MODEL_KODU = 'TSTM1'"_s).value(0, 0).toString(), u"RAPOR-T"_s);
    }

    // Picker mode: a double click returns the model; browse mode without the right: nothing.
    void pickAndRights()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormModelBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormModelBr *>(d);
            f->TableBr->locate(u"ARC_MODEL_KODU"_s, u"TOUR13"_s);
            // The grid's signal is sent directly with the current row, which spares the test from
            // working out where the row is drawn.
            Q_EMIT f->dbgridbr->rowDoubleClicked(f->TableBr->recNo());
            return d->result();
        });
        QCOMPARE(PickVehicleModel(1), u"TOUR13"_s);

        CurrentUser = SalesUser(u"H"_s);
        // Starts as true, so the check fails too if the list does not open.
        bool anyEnabled = true;
        ui->onDialog(u"FormModelBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormModelBr *>(d);
            anyEnabled = f->btnNew->isEnabled() || f->btnEdit->isEnabled() || f->btnDelete->isEnabled();
            Q_EMIT f->dbgridbr->rowDoubleClicked(0);   // opens no card
            return int(QDialog::Rejected);
        });
        PickVehicleModel(0);
        QVERIFY(!anyEnabled);
        QVERIFY(ui->drained());
    }

    // Without `diger05` the card only shows the model, also when the sale window opens it.
    void readOnlyCard()
    {
        // Takes the rights away first and then gives arac_sat back, so the sale window can be used
        // while the model stays locked.
        CurrentUser = SalesUser(u"H"_s);
        CurrentUser.arac_sat = u"Y"_s;
        // The sale is deleted before it is inserted because a test that failed halfway would have
        // left it behind. Its MODEL_KOD is what leads the sale window to the card of TSTM1.
        db.execScript(u"DELETE FROM ASATIS WHERE SATIS_NO = 7101;"
                      "INSERT INTO ASATIS (SATIS_NO, CARIKOD, TIP, FATARIH, SASE_NO, MODEL_KOD) VALUES (7101, '0000600210', 'F',"
                      " CURRENT_DATE, 'TSTRO', 'TSTM1');"_s);
        const QString before = rowJson(u"TSTM1"_s);
        ScriptedUiScope ui;
        bool readOnly = false;
        ui->onDialog(u"FormAracSatis"_s, [&](QDialog *d) {
            // Opens the model card from within the sale window; the next handler runs inside this
            // click.
            QTest::mouseClick(static_cast<TFormAracSatis *>(d)->btnModelKarti, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormModelSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormModelSakla *>(d);
            // The card must say it is read-only and also have each button that could change the
            // model or its details disabled.
            readOnly = card->isReadOnly() && !card->btnSakla->isEnabled() && !card->btnAksesuar->isEnabled()
                       && !card->btnRenk->isEnabled() && !card->btnResim->isEnabled() && !card->btnKur->isEnabled();
            auto *e = qobject_cast<DBEdit *>(card->editor(u"ARC_MODEL_ADI"_s));
            // Typing and clicking are tried in spite of the locked card, to show that nothing gets
            // through to the row.
            TypeText(e, u"x"_s);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        ShowVehicleSale(0, 7101);
        QVERIFY(readOnly);
        QCOMPARE(rowJson(u"TSTM1"_s), before);
        db.execScript(u"DELETE FROM ASATIS WHERE SATIS_NO = 7101;"_s);
    }

    // The vehicle card's "&Araç Modeli Seç" and "Renk Listesi" pick through the slots.
    void vehicleCardPicks()
    {
        // The vehicle card reaches the pickers through these shared slots instead of calling the
        // sales code itself, so they have to be filled before it opens.
        Neighbours().pickVehicleModel = PickVehicleModel;
        Neighbours().pickColor = PickColor;
        CurrentUser.diger04 = u"Y"_s;   // the vehicle card's own right
        const QString chassis = db.exec(u"SELECT min(SASE_NO) FROM ARAC"_s).value(0, 0).toString();
        ScriptedUiScope ui;
        bool enabled = false;
        QString model, colour;
        ui->onDialog(u"FormAracSakla"_s, [&](QDialog *d) {
            auto *c = static_cast<TFormAracSakla *>(d);
            enabled = c->btnModelSec->isEnabled() && c->btnRenk->isEnabled();
            // Each click opens a picker and returns when it has closed, so both choices are in the
            // vehicle's dataset by the time it is read below.
            QTest::mouseClick(c->btnModelSec, Qt::LeftButton);
            QTest::mouseClick(c->btnRenk, Qt::LeftButton);
            model = c->QArac->value(u"ARC_MODEL_KODU"_s).toString();
            colour = c->QArac->value(u"ARC_RENK_KODU"_s).toString();
            // Drops the picked values after they were read. The vehicle's row stays as it was, and
            // no edit is pending when the card closes.
            if (c->QArac->isEditing()) c->QArac->cancel();
            c->btnVazgec->click();
            return int(QDialog::Rejected);
        });
        bool modelPicker = false, colourPicker = false;
        ui->onDialog(u"FormModelBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormModelBr *>(d);
            // isVisibleTo asks whether the button would show within the dialog; it is the sign
            // that the list was opened as a picker.
            modelPicker = f->btnSelect->isVisibleTo(d);
            f->TableBr->locate(u"ARC_MODEL_KODU"_s, u"CARGO20"_s);
            QTest::mouseClick(f->btnSelect, Qt::LeftButton);
            return d->result();
        });
        ui->onDialog(u"FormRenkBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMasterBr *>(d);
            colourPicker = f->btnSelect->isVisibleTo(d);
            // The list is searched by the full key of a colour, while the vehicle card takes over
            // just the code GRI.
            f->locateKey({{u"RENK_TIP"_s, u"D"_s}, {u"MODEL_KOD"_s, u"TOUR13"_s}, {u"ARC_RENK_KODU"_s, u"GRI"_s}});
            QTest::mouseClick(f->btnSelect, Qt::LeftButton);
            return d->result();
        });
        ShowVehicleCard(chassis, false);
        // Cleared before the checks, because a failing QVERIFY leaves the function at once and the
        // slots would stay filled for other tests.
        Neighbours().pickVehicleModel = nullptr;
        Neighbours().pickColor = nullptr;
        QVERIFY(enabled);
        QVERIFY(modelPicker);
        QVERIFY(colourPicker);
        QCOMPARE(model, u"CARGO20"_s);
        QCOMPARE(colour, u"GRI"_s);
    }
};

VELMORA_TEST_MAIN(TstVehicleModels)
#include "tst_vehicle_models.moc"
