// The vehicle master lists and cards (colours, vehicle types, registration tariffs,
// accessories) walked offscreen: a new row saved and found again, a change saved, a duplicate
// code refused with the card kept, the empty-code message, deleting used and unused rows, the
// picker's choice, and a user without the write right changing nothing.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "sales/sales_services.h"
#include "sales/vehicle_masters.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Which master a case walks, with the values its card is filled with.
struct Walk {
    // A function instead of the table itself, so a data row only names its master; the test body
    // calls table() when it needs the description.
    const MasterTable *(*table)();
    // Opens the master's list: pick(0) to browse, pick(1) as a picker whose result is the chosen
    // code. The refusedSave cases leave it null because that test opens the card directly and does
    // not call it.
    QString (*pick)(int);
    QVariantMap values;   // field -> typed text (combo fields: the item's value)
    QString nameField;    // a field changed by the second visit
};

// The table accessors hand out references; these four wrappers turn them into pointers so that
// they fit Walk::table.
const MasterTable *colours() { return &ColourTable(); }
const MasterTable *types() { return &VehicleTypeTable(); }
const MasterTable *tariffs() { return &TariffTable(); }
const MasterTable *accessories() { return &AccessoryTable(); }

// Finds a child by its object name. The result is null when the name does not exist, and the
// callers use it unchecked, so the names must match those the list gives its buttons.
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QLatin1String(name)); }

// Types a value into a card's editor as a user would.
void type(TFormMasterSakla *card, const QString &field, const QVariant &value)
{
    QWidget *w = card->editor(field);
    // QVERIFY2 returns from this helper only. The test is marked failed, but the calling dialog
    // handler goes on with its next step.
    QVERIFY2(w, qPrintable(field));
    if (auto *e = qobject_cast<DBEdit *>(w)) {
        e->setFocus();
        // With the old text selected, the typed text replaces it instead of being inserted into
        // it.
        e->selectAll();
        TypeText(e, value.toString());
        // Leaving the box ends the entry the way tabbing away would, before the next field is
        // filled or a button is clicked.
        e->clearFocus();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // Combo fields are found by the item's data, not by its visible label, so a case must give
        // the stored value.
        const int i = c->findData(value);
        QVERIFY2(i >= 0, qPrintable(field + u": "_s + value.toString()));
        c->setCurrentIndex(i);
        // QComboBox sends activated for a user's choice but not for setCurrentIndex, so it is sent
        // by hand for whatever the card has connected to it.
        Q_EMIT c->activated(i);
    }
}

// The code is one field of the row's key. For colours the key also holds RENK_TIP and MODEL_KOD,
// so the code alone need not identify a row there.
QString codeOf(const MasterTable &t, const QVariantMap &values) { return values.value(t.codeField()).toString(); }

} // namespace

// Makes Walk usable as a test data column. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Walk)

class TstVehicleMasters : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    // Reads the first cell of the first row as a number, which suits the count(*) queries below.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    // QtTest runs this before each test function and again before each of its data rows.
    // CurrentUser is global, so setting it here keeps the rights taken away in withoutWriteRight
    // from reaching another case.
    void init()
    {
        CurrentUser = SalesUser();
        LoadSalesMasters(db);
    }

    void newSaveReopen_data()
    {
        QTest::addColumn<Walk>("walk");
        // KRM is the code looked up after the save. The lookup goes by code alone and expects one
        // row, so no other colour in the test data may use KRM, whatever its type or model.
        QTest::newRow("colour") << Walk{colours, PickColor,
                                        {{u"RENK_TIP"_s, u"D"_s}, {u"MODEL_KOD"_s, u"CARGO20"_s}, {u"ARC_RENK_KODU"_s, u"KRM"_s},
                                         {u"ARC_RENK_ADI"_s, u"Kırmızı Işıltı"_s}},
                                        u"ARC_RENK_ADI"_s};
        QTest::newRow("vehicle type") << Walk{types, PickVehicleType,
                                              {{u"MODEL_KOD"_s, u"PANEL"_s}, {u"MODEL_AD"_s, u"Panel Van"_s}, {u"MARKA"_s, u"NORVA"_s},
                                               {u"ISCILIK_KOD"_s, u"P1"_s}, {u"BAK_ILK_KM"_s, u"1500"_s}, {u"ORG_TIP"_s, 1}},
                                              u"MODEL_AD"_s};
        // BANDROL is typed with a decimal comma: "1250,50" has to arrive in the table as 1250.5,
        // which the test body checks for this master.
        QTest::newRow("tariff") << Walk{tariffs, PickRegistrationTariff,
                                        {{u"TARIFE_KOD"_s, u"T2027"_s}, {u"TARIFE_AD"_s, u"Binek 2027"_s}, {u"MODEL_YIL"_s, u"2027"_s},
                                         {u"BANDROL"_s, u"1250,50"_s}, {u"TESCIL"_s, u"3000"_s}},
                                        u"TARIFE_AD"_s};
        // PickVehicleAccessory returns a record instead of a code, so the lambda takes KodNo out
        // of it to fit Walk::pick.
        QTest::newRow("accessory") << Walk{accessories, [](int m) { return PickVehicleAccessory(m).KodNo; },
                                           {{u"AKSESUAR_KODU"_s, u"ÇKL"_s}, {u"AKSESUAR_ADI"_s, u"Çekme Kolu"_s},
                                            {u"SATIS_TL"_s, u"4500"_s}, {u"KDV"_s, u"20"_s}},
                                           u"AKSESUAR_ADI"_s};
    }
    // New from the list, saved, the list standing on it; changed through "Değiştir" and saved
    // again; in picker mode "Seç" returns its code.
    void newSaveReopen()
    {
        QFETCH(Walk, walk);
        const MasterTable &t = *walk.table();
        const QString code = codeOf(t, walk.values);
        ScriptedUiScope ui;
        // Filled inside the list handler and used again for the second list, so it lives outside
        // both handlers.
        QVariantMap current;
        // The handlers are set up before anything opens. The list handler runs first, and its
        // clicks on New and Edit open the cards, whose own handlers run nested inside it.
        ui->onDialog(u"Form"_s + t.name + u"Br"_s, [&](QDialog *d) {
            auto *list = static_cast<TFormMasterBr *>(d);
            QTest::mouseClick(button(d, "btnNew"), Qt::LeftButton);
            // The click on New comes back once the card has closed, so this is the row the list
            // stands on after the save.
            current = list->currentKey();
            // Edit opens the card on the row the list stands on; no locate comes in between, which
            // is what shows that the list moved to the new row.
            QTest::mouseClick(button(d, "btnEdit"), Qt::LeftButton);
            SaveScreenshot(d, u"sales_master_"_s + t.name + u"_list.png"_s);
            return int(QDialog::Rejected);
        });
        // Two handlers are set for the same card name and are used in turn: this one for New, the
        // next one for Edit.
        ui->onDialog(u"Form"_s + t.name + u"Sakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormMasterSakla *>(d);
            // A QVariantMap runs in key order, not in the order written in the case, so the fields
            // are typed alphabetically by column name.
            for (auto it = walk.values.begin(); it != walk.values.end(); ++it) type(card, it.key(), it.value());
            SaveScreenshot(d, u"sales_master_"_s + t.name + u"_card.png"_s);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            return d->result();
        });
        QString shownName;
        ui->onDialog(u"Form"_s + t.name + u"Sakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormMasterSakla *>(d);
            // Read before typing, to show that the reopened card carries the name stored by the
            // first visit.
            shownName = card->QKayit->value(walk.nameField).toString();
            type(card, walk.nameField, u"Değişti"_s);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            return d->result();
        });
        walk.pick(0);
        // Proves that the list and both cards did open; a handler that was not used would leave
        // the script undrained.
        QVERIFY(ui->drained());
        // No message may appear on the way, so both saves went through without a question or a
        // refusal.
        QCOMPARE(ui->texts(), QStringList());
        QCOMPARE(current.value(t.codeField()).toString(), code);
        QCOMPARE(shownName, walk.values.value(walk.nameField).toString());
        const PgResult row = db.exec(u"SELECT * FROM "_s + t.table + u" WHERE "_s + t.codeField() + u" = :K"_s, {{u"K"_s, code}});
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, walk.nameField).toString(), u"Değişti"_s);
        // The typed text "1250,50" was read as a number with a comma for decimals.
        if (t.table == u"TAVERGI"_s) QCOMPARE(row.value(0, u"BANDROL"_s).toDouble(), 1250.5);
        // SEC is not among the typed values, so this is the value a new accessory gets: not
        // marked.
        if (t.table == u"AKSESUAR"_s) QCOMPARE(row.value(0, u"SEC"_s).toBool(), false);

        // The picker returns the current row's code.
        ScriptedUiScope pick;
        pick->onDialog(u"Form"_s + t.name + u"Br"_s, [&](QDialog *d) {
            auto *list = static_cast<TFormMasterBr *>(d);
            // This is a second list with its own position, so the row is found again by the full
            // key remembered from the first one.
            list->locateKey(current);
            QTest::mouseClick(button(d, "btnSelect"), Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(walk.pick(1), code);
    }

    // Kilometres typed with decimals are shown as they are stored, not rounded; whole ones
    // keep their grouping.
    void kilometresShownAsStored()
    {
        ScriptedUiScope ui;
        // The first visit types the values and saves; the second, set up below, reads how they are
        // shown.
        ui->onDialog(u"FormTypeSakla"_s, [&](QDialog *d) {
            Robot r(d);
            r.enter(u"edBAK_PER_KM"_s, u"12,5"_s);
            r.enter(u"edBAK_ILK_KM"_s, u"1500"_s);
            r.click(u"btnSakla"_s);
            return d->result();
        });
        QStringList shown;
        ui->onDialog(u"FormTypeSakla"_s, [&](QDialog *d) {
            Robot r(d);
            // Read from the boxes as displayed text, not from the dataset, because the formatting
            // is what is tested.
            shown << r.shown(u"edBAK_PER_KM"_s) << r.shown(u"edBAK_ILK_KM"_s);
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        // The returned code tells that the first card was saved and closed.
        QCOMPARE(EditVehicleType(u"CITY"_s, false), u"CITY"_s);
        QCOMPARE(Robot::stored(u"SELECT BAK_PER_KM FROM MODELKOD WHERE MODEL_KOD = 'CITY'"_s).toDouble(), 12.5);
        EditVehicleType(u"CITY"_s, false);
        // 12.5 keeps its decimal, shown with a comma, while 1500 is shown with a point between the
        // thousands.
        QCOMPARE(shown, (QStringList{u"12,5"_s, u"1.500"_s}));
        QCOMPARE(ui->texts(), QStringList());
    }

    // A number box that cannot read what is typed names the box by its caption, not by its
    // column; the card keeps the stored value and saves nothing wrong.
    void badNumberNamedByCaption_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("maintenance period") << u"FormTypeSakla"_s << u"edBAK_PER_KM"_s
                                            << u"'12a' geçerli bir sayı değil (Bakım Km Periyot)."_s;
        // The caption is shorter than the column name: the box of DIGER2 is reported as "Diğer",
        // without the 2.
        QTest::newRow("second other cost") << u"FormTAVSakla"_s << u"edDIGER2"_s << u"'12a' geçerli bir sayı değil (Diğer)."_s;
    }
    void badNumberNamedByCaption()
    {
        QFETCH(QString, card);
        QFETCH(QString, box);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        QString before, after;
        ui->onDialog(card, [&](QDialog *d) {
            Robot r(d);
            // Taken before the bad entry, so the test needs no knowledge of the value stored in
            // the row.
            before = r.shown(box);
            r.enter(box, u"12a"_s);
            after = r.shown(box);
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        // The dialog name decides which service opens the card: CITY for the vehicle type, T2026
        // for the tariff.
        if (card == u"FormTypeSakla"_s) EditVehicleType(u"CITY"_s, false);
        else EditRegistrationTariff(u"T2026"_s, false);
        QVERIFY2(ui->shownContaining(message), qPrintable(ui->texts().join(u" | "_s)));
        // mid(2) cuts the "ed" off the box name and leaves the column: "edBAK_PER_KM" becomes
        // BAK_PER_KM, which no shown text may contain.
        for (const QString &t : ui->texts()) QVERIFY2(!t.contains(box.mid(2)), qPrintable(t));
        QCOMPARE(after, before);
    }

    void refusedSave_data()
    {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<QString>("message");
        // The whole key has to match an existing colour to be a duplicate, so type and model are
        // given along with the code BYZ.
        QTest::newRow("colour duplicate") << Walk{colours, nullptr,
                                                  {{u"RENK_TIP"_s, u"D"_s}, {u"MODEL_KOD"_s, u"CITY15"_s}, {u"ARC_RENK_KODU"_s, u"BYZ"_s}},
                                                  u"ARC_RENK_ADI"_s}
                                          << u"Aynı Kodlu Kayıt Var."_s;
        // With no nameField the test types just these values; the name is filled and the code is
        // left empty.
        QTest::newRow("colour empty code") << Walk{colours, nullptr, {{u"ARC_RENK_ADI"_s, u"Adsız"_s}}, {}}
                                           << u"Renk Kodus Bilgisini Vermeden Kayıt Saklanamaz."_s;
        QTest::newRow("type duplicate") << Walk{types, nullptr, {{u"MODEL_KOD"_s, u"CITY"_s}}, u"MODEL_AD"_s}
                                        << u"Aynı Kodlu Kayıt Var."_s;
        QTest::newRow("type empty code") << Walk{types, nullptr, {{u"MODEL_AD"_s, u"Adsız"_s}}, {}}
                                         << u"Araç Tip Kodu Bilgisini Vermeden Kayıt Saklanamaz."_s;
        QTest::newRow("tariff duplicate") << Walk{tariffs, nullptr, {{u"TARIFE_KOD"_s, u"T2026"_s}}, u"TARIFE_AD"_s}
                                          << u"Aynı Kodlu Kayıt Var."_s;
        QTest::newRow("accessory duplicate") << Walk{accessories, nullptr, {{u"AKSESUAR_KODU"_s, u"KLM"_s}}, u"AKSESUAR_ADI"_s}
                                             << u"Aynı Kodlu Kayıt Var."_s;
        QTest::newRow("accessory empty code") << Walk{accessories, nullptr, {{u"AKSESUAR_ADI"_s, u"Adsız"_s}}, {}}
                                              << u"Aksesuar Kodu Bilgisini Vermeden Kayıt Saklanamaz."_s;
    }
    // A refused save keeps the card open with what was typed; nothing reaches the table.
    void refusedSave()
    {
        QFETCH(Walk, walk);
        QFETCH(QString, message);
        const MasterTable &t = *walk.table();
        const int before = count(u"SELECT count(*) FROM "_s + t.table);
        ScriptedUiScope ui;
        // The duplicate message takes an answer, and Cancel keeps the card on the unsaved row. The
        // empty-code message needs none, so no answer is queued for it.
        if (message == u"Aynı Kodlu Kayıt Var."_s) ui->answer(Answer::Cancel);
        bool kept = false;
        ui->onDialog(u"Form"_s + t.name + u"Sakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormMasterSakla *>(d);
            for (auto it = walk.values.begin(); it != walk.values.end(); ++it) type(card, it.key(), it.value());
            if (!walk.nameField.isEmpty()) type(card, walk.nameField, u"Yinelenen"_s);
            QTest::mouseClick(card->btnSakla, Qt::LeftButton);
            // A card that is still visible and whose dataset is still in Insert shows that the
            // save neither closed it nor turned the new row into a stored one.
            kept = d->isVisible() && card->QKayit->state() == Dataset::Insert;
            // Compares each typed value with the dataset as text; a single lost value is enough to
            // clear the flag.
            for (auto it = walk.values.begin(); it != walk.values.end(); ++it)
                if (card->QKayit->value(it.key()).toString() != it.value().toString()) kept = false;
            QTest::mouseClick(card->btnVazgec, Qt::LeftButton);
            return d->result();
        });
        // An empty key opens the card on a new row. The call returns the saved row's key, or an
        // empty map when the card was left without saving.
        const QVariantMap saved = EditMasterRow(t, {});
        QVERIFY(saved.isEmpty());
        // Exactly one text is expected, so leaving through btnVazgec afterwards must not ask
        // anything.
        QCOMPARE(ui->texts(), QStringList{message});
        QVERIFY(kept);
        QCOMPARE(count(u"SELECT count(*) FROM "_s + t.table), before);
    }

    // "Sakla" on an accessory nobody changed keeps the card open and stores nothing (its
    // selection mark stays); after a change it stores the row and closes with the code.
    void accessoryUnchangedStaysOpen()
    {
        ScriptedUiScope ui;
        bool openAfterFirst = false;
        ui->onDialog(u"FormAksesuarSakla"_s, [&](QDialog *d) {
            Robot r(d);
            r.click(u"btnSakla"_s);
            // QDialog::Rejected is 0, which is also the result of a dialog that has not finished.
            // Visibility is therefore checked as well.
            openAfterFirst = d->isVisible() && d->result() == 0;
            r.enter(u"edAKSESUAR_ADI"_s, u"Müzik Seti"_s);
            r.click(u"btnSakla"_s);
            return d->result();
        });
        QCOMPARE(EditVehicleAccessory(u"MUZIK"_s, false), u"MUZIK"_s);
        QVERIFY(openAfterFirst);
        QCOMPARE(ui->texts(), QStringList());
        // PostgreSQL writes a boolean joined to text as true or false, so one string checks both
        // the new name and the untouched mark.
        QCOMPARE(db.exec(u"SELECT AKSESUAR_ADI || '/' || SEC FROM AKSESUAR WHERE AKSESUAR_KODU = 'MUZIK'"_s).value(0, 0).toString(),
                 u"Müzik Seti/false"_s);
        // Unchanged and left with "Sakla" only: the mark is the one read.
        ui->onDialog(u"FormAksesuarSakla"_s, [&](QDialog *d) {
            Robot r(d);
            r.click(u"btnSakla"_s);
            openAfterFirst = d->isVisible();
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        // The mark is set straight in the table after the handler is queued but before the card
        // opens, so the card reads true.
        db.exec(u"UPDATE AKSESUAR SET SEC = true WHERE AKSESUAR_KODU = 'KLM'"_s);
        QCOMPARE(EditVehicleAccessory(u"KLM"_s, false), QString());
        QVERIFY(openAfterFirst);
        // The mark is still true, so the click on "Sakla" did not write it back as false.
        QCOMPARE(db.exec(u"SELECT SEC FROM AKSESUAR WHERE AKSESUAR_KODU = 'KLM'"_s).value(0, 0).toBool(), true);
    }

    // Escape on a changed card asks; Cancel keeps the card and what was typed, No drops it.
    void escapeAsks()
    {
        ScriptedUiScope ui;
        // The answers are used in order: Cancel for the first Escape, No for the second.
        ui->answer(Answer::Cancel).answer(Answer::No);
        bool kept = false;
        ui->onDialog(u"FormTAVSakla"_s, [&](QDialog *d) {
            auto *card = static_cast<TFormMasterSakla *>(d);
            type(card, u"TARIFE_AD"_s, u"Kaçak"_s);
            QTest::keyClick(d, Qt::Key_Escape);
            // Checked between the two key presses, while the first answer alone has taken effect.
            kept = d->isVisible() && card->QKayit->value(u"TARIFE_AD"_s).toString() == u"Kaçak"_s;
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(EditRegistrationTariff(u"T2026"_s, false), QString());
        QVERIFY(kept);
        // Both key presses asked, so the Cancel did not make the card forget that it was changed.
        QCOMPARE(ui->questions.size(), 2);
        QCOMPARE(db.exec(u"SELECT TARIFE_AD FROM TAVERGI WHERE TARIFE_KOD = 'T2026'"_s).value(0, 0).toString(), u"Binek 2026"_s);
    }

    void deleteRow_data()
    {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<QVariantMap>("key");
        QTest::addColumn<QString>("message");   // empty: deleted
        // These cases use table and pick alone; the typed values and the name field stay empty,
        // and the row comes from the key column.
        QTest::newRow("colour on a vehicle")
            << Walk{colours, PickColor, {}, {}}
            << QVariantMap{{u"RENK_TIP"_s, u"D"_s}, {u"MODEL_KOD"_s, u"CITY15"_s}, {u"ARC_RENK_KODU"_s, u"BYZ"_s}}
            << u"Bu Renk Kodu Araç Kayıtlarına İşlenmiş.Silinemez!"_s;
        QTest::newRow("colour unused")
            << Walk{colours, PickColor, {}, {}}
            << QVariantMap{{u"RENK_TIP"_s, u"I"_s}, {u"MODEL_KOD"_s, u"CITY15"_s}, {u"ARC_RENK_KODU"_s, u"SYH"_s}} << QString();
        QTest::newRow("type of a model") << Walk{types, PickVehicleType, {}, {}} << QVariantMap{{u"MODEL_KOD"_s, u"CITY"_s}}
                                         << u"Kayıt kullanılmış. silinemez!"_s;
        QTest::newRow("type unused") << Walk{types, PickVehicleType, {}, {}} << QVariantMap{{u"MODEL_KOD"_s, u"BOSTIP"_s}}
                                     << QString();
        QTest::newRow("tariff of a model") << Walk{tariffs, PickRegistrationTariff, {}, {}}
                                           << QVariantMap{{u"TARIFE_KOD"_s, u"T2026"_s}}
                                           << u"Bu Kayıt Model Kartında Kullanılmakta. Silinemez!"_s;
        QTest::newRow("tariff unused") << Walk{tariffs, PickRegistrationTariff, {}, {}}
                                       << QVariantMap{{u"TARIFE_KOD"_s, u"T2025"_s}} << QString();
        QTest::newRow("accessory of a model") << Walk{accessories, [](int m) { return PickVehicleAccessory(m).KodNo; }, {}, {}}
                                              << QVariantMap{{u"AKSESUAR_KODU"_s, u"KLM"_s}}
                                              << u"Bu Aksesuar Model Kayıtlarına yada Araç a İşlenmiş.Silinemez!"_s;
        QTest::newRow("accessory of a vehicle") << Walk{accessories, [](int m) { return PickVehicleAccessory(m).KodNo; }, {}, {}}
                                                << QVariantMap{{u"AKSESUAR_KODU"_s, u"PASPAS"_s}}
                                                << u"Bu Aksesuar Model Kayıtlarına yada Araç a İşlenmiş.Silinemez!"_s;
        QTest::newRow("accessory unused") << Walk{accessories, [](int m) { return PickVehicleAccessory(m).KodNo; }, {}, {}}
                                          << QVariantMap{{u"AKSESUAR_KODU"_s, u"MUZIK"_s}} << QString();
    }
    void deleteRow()
    {
        QFETCH(Walk, walk);
        QFETCH(QVariantMap, key);
        QFETCH(QString, message);
        const MasterTable &t = *walk.table();
        const QString code = codeOf(t, key);
        // Counts by code alone. Colours of another type or model may share a code, so the test
        // compares with the count before instead of expecting zero.
        const QString countSql = u"SELECT count(*) FROM "_s + t.table + u" WHERE "_s + t.codeField() + u" = '"_s + code + u"'"_s;
        const int before = count(countSql);
        // Without a row to begin with, a refused deletion could not be told from a missing row.
        QVERIFY(before > 0);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        ui->onDialog(u"Form"_s + t.name + u"Br"_s, [&](QDialog *d) {
            auto *list = static_cast<TFormMasterBr *>(d);
            list->locateKey(key);
            // Leaves when the row was not found, so that another row is not deleted in its place.
            // The queued answer then stays unused and the drained check below fails.
            if (list->currentKey() != key) return int(QDialog::Rejected);
            QTest::mouseClick(button(d, "btnDelete"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        walk.pick(0);
        QVERIFY(ui->drained());
        // The confirmation comes first even for a used row; the refusal follows after Yes.
        QCOMPARE(ui->texts(), QStringList{u"Kayıt Silinsin mi?"_s} + (message.isEmpty() ? QStringList() : QStringList{message}));
        QCOMPARE(count(countSql), message.isEmpty() ? before - 1 : before);
    }

    // Without the write right the lists offer no change and the cards save nothing.
    void withoutWriteRight()
    {
        CurrentUser = SalesUser(u"H"_s);
        for (const MasterTable *t : {&ColourTable(), &VehicleTypeTable(), &TariffTable(), &AccessoryTable()}) {
            // Colours need arac_al taken away as well. The user is set once before the loop, so
            // this stays in force for the three masters that follow.
            if (t == &ColourTable()) CurrentUser.arac_al = u"H"_s;
            ScriptedUiScope ui;
            // Starts as true, so the check below also fails if the handler does not run.
            // saveEnabled works the same way.
            bool anyEnabled = true;
            ui->onDialog(u"Form"_s + t->name + u"Br"_s, [&](QDialog *d) {
                anyEnabled = button(d, "btnNew")->isEnabled() || button(d, "btnEdit")->isEnabled()
                             || button(d, "btnDelete")->isEnabled();
                // A disabled button ignores the click. The empty list of texts below confirms that
                // not even the delete question was asked.
                QTest::mouseClick(button(d, "btnDelete"), Qt::LeftButton);
                return int(QDialog::Rejected);
            });
            // The loop has only the table description at hand, so the list is built directly in
            // mode 0, the mode that pick(0) asks for.
            TFormMasterBr *list = new TFormMasterBr(*t, 0);
            list->run();
            QVERIFY2(!anyEnabled, qPrintable(t->name));
            QCOMPARE(ui->texts(), QStringList());

            bool saveEnabled = true;
            ui->onDialog(u"Form"_s + t->name + u"Sakla"_s, [&](QDialog *d) {
                saveEnabled = static_cast<TFormMasterSakla *>(d)->btnSakla->isEnabled();
                return int(QDialog::Rejected);
            });
            // The card for a new row still opens without the right, but with "Sakla" disabled, and
            // the returned key is empty.
            QVERIFY(EditMasterRow(*t, {}).isEmpty());
            QVERIFY(!saveEnabled);
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the .moc include has to follow it.
VELMORA_TEST_MAIN(TstVehicleMasters)
#include "tst_vehicle_masters.moc"
