// Data-aware editors offscreen: they follow the cursor, write what the user does into the
// dataset (which goes into edit) and honour read-only fields.
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QFormLayout>
#include <QLineEdit>

// Types text with its own characters (Turkish letters have no key code of their own).
static void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class TstDataEditors : public QObject {
    Q_OBJECT

    struct Form {
        QWidget w;
        DBEdit *name = new DBEdit;
        DBEdit *plate = new DBEdit;
        DBMemo *note = new DBMemo;
        DBDateEdit *date = new DBDateEdit;
        DBCheckBox *active = new DBCheckBox;
        DBComboBox *org = new DBComboBox;
        DBLookupCombo *city = new DBLookupCombo;
        DBSpinEdit *qty = new DBSpinEdit;
        Form()
        {
            auto *f = new QFormLayout(&w);
            f->addRow(QStringLiteral("Adı"), name);
            f->addRow(QStringLiteral("Plaka"), plate);
            f->addRow(QStringLiteral("Not"), note);
            f->addRow(QStringLiteral("Tarih"), date);
            f->addRow(QString(), active);
            f->addRow(QStringLiteral("Org."), org);
            f->addRow(QStringLiteral("Şehir"), city);
            f->addRow(QStringLiteral("Adet"), qty);
            active->setText(QStringLiteral("Aktif"));
            name->setObjectName(QStringLiteral("edName"));
        }
    };

    Dataset cities, ds;

private Q_SLOTS:
    void initTestCase()
    {
        ValueLists::instance().put(QStringLiteral("cxTstEdOrg"),
                                   ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
        cities.addField(QStringLiteral("PLAKA"), QMetaType::Int);
        cities.addField(QStringLiteral("SEHIR"), QMetaType::QString);
        cities.open();
        for (const auto &[k, n] : {std::pair{6, "ANKARA"}, std::pair{34, "İSTANBUL"}, std::pair{35, "İZMİR"}}) {
            cities.append();
            cities.setValue(QStringLiteral("PLAKA"), k);
            cities.setValue(QStringLiteral("SEHIR"), QString::fromUtf8(n));
            cities.post();
        }
        ds.addField(QStringLiteral("ADI"), QMetaType::QString);
        ds.addField(QStringLiteral("PLAKA_NO"), QMetaType::QString).setReadOnly(true);
        ds.addField(QStringLiteral("NOTU"), QMetaType::QString);
        ds.addField(QStringLiteral("TARIH"), QMetaType::QDate);
        ds.addField(QStringLiteral("AKTIF"), QMetaType::QString);
        ds.addField(QStringLiteral("ORG"), QMetaType::Int);
        ds.addField(QStringLiteral("SEHIR"), QMetaType::Int);
        ds.addField(QStringLiteral("ADET"), QMetaType::Int);
        ds.open();
        const QVariantList rows[] = {
            {QStringLiteral("Ali"), QStringLiteral("06 A 1"), QStringLiteral("ilk"), QDate(2026, 2, 3), QStringLiteral("E"), 1, 6, 4},
            {QStringLiteral("Ayşe"), QStringLiteral("34 B 2"), QVariant(), QVariant(), QStringLiteral("H"), 2, 35, QVariant()}};
        for (const QVariantList &r : rows) {
            ds.append();
            for (int i = 0; i < r.size(); ++i) ds.fieldAt(i).setValue(r[i]);
            ds.post();
        }
    }

    void followCursorAndWriteBack()
    {
        ScriptedUiScope ui;
        Form f;
        f.name->setDataBinding(&ds, QStringLiteral("ADI"));
        f.plate->setDataBinding(&ds, QStringLiteral("PLAKA_NO"));
        f.note->setDataBinding(&ds, QStringLiteral("NOTU"));
        f.date->setDataBinding(&ds, QStringLiteral("TARIH"));
        f.active->setDataBinding(&ds, QStringLiteral("AKTIF"));
        f.active->setValues(QStringLiteral("E"), QStringLiteral("H"));
        f.org->setValueList(QStringLiteral("cxTstEdOrg"));
        f.org->setDataBinding(&ds, QStringLiteral("ORG"));
        f.city->setListSource(&cities, QStringLiteral("PLAKA"), QStringLiteral("SEHIR;PLAKA"));
        f.city->setDataBinding(&ds, QStringLiteral("SEHIR"));
        f.qty->setDataBinding(&ds, QStringLiteral("ADET"));
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));

        ds.first();
        QCOMPARE(f.name->text(), QStringLiteral("Ali"));
        QCOMPARE(f.date->date(), QDate(2026, 2, 3));
        QVERIFY(f.active->isChecked());
        QCOMPARE(f.org->currentText(), QStringLiteral("Otomotiv"));
        QCOMPARE(f.city->currentText(), QStringLiteral("ANKARA - 6"));
        QCOMPARE(f.qty->value(), 4.0);
        QVERIFY(f.plate->isReadOnly());
        QVERIFY(!f.name->isReadOnly());
        SaveScreenshot(&f.w, QStringLiteral("data_editors.png"));

        ds.next();
        QCOMPARE(f.name->text(), QStringLiteral("Ayşe"));
        QVERIFY(f.date->isNull());
        QVERIFY(!f.active->isChecked());
        QCOMPARE(f.city->currentText(), QStringLiteral("İZMİR - 35"));
        QCOMPARE(f.note->toPlainText(), QString());

        // Typing puts the dataset into edit; the text reaches the field before the post.
        f.name->setFocus();
        f.name->selectAll();
        typeText(f.name, QStringLiteral("Ayşegül"));
        QCOMPARE(ds.state(), Dataset::Edit);
        QTest::mouseClick(f.active, Qt::LeftButton, {}, QPoint(6, f.active->height() / 2));
        QCOMPARE(ds.value(QStringLiteral("AKTIF")).toString(), QStringLiteral("E"));
        f.date->setDate(QDate(2026, 5, 19));
        QTest::keyClick(f.org, Qt::Key_Up);
        QCOMPARE(ds.value(QStringLiteral("ORG")).toInt(), 1);
        f.city->setFocus();
        QTest::keyClick(f.city, Qt::Key_Up);
        QCOMPARE(ds.value(QStringLiteral("SEHIR")).toInt(), 34);
        f.note->setFocus();
        QTest::keyClicks(f.note, QStringLiteral("not"));
        f.qty->setValue(3);
        ds.post();
        QCOMPARE(ds.value(QStringLiteral("ADI")).toString(), QStringLiteral("Ayşegül"));
        QCOMPARE(ds.value(QStringLiteral("NOTU")).toString(), QStringLiteral("not"));
        QCOMPARE(ds.value(QStringLiteral("TARIH")).toDate(), QDate(2026, 5, 19));
        QCOMPARE(ds.value(QStringLiteral("ADET")).toInt(), 3);

        // A value the field refuses is reported and the editor shows the field again.
        f.qty->setDataBinding(nullptr, {});
        DBEdit count;
        count.setDataBinding(&ds, QStringLiteral("ADET"));
        count.show();
        count.setFocus();
        typeText(&count, QStringLiteral("üç"));
        QTest::keyClick(&count, Qt::Key_Return);
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(count.text(), QStringLiteral("3"));
        ds.cancel();

        // Delete clears a date; a read-only dataset makes every editor read-only.
        ds.edit();
        f.date->setFocus();
        QTest::keyClick(f.date, Qt::Key_Delete);
        QVERIFY(ds.field(QStringLiteral("TARIH")).isNull());
        ds.cancel();
        ds.setReadOnly(true);
        ds.first();
        QVERIFY(f.name->isReadOnly());
        QVERIFY(!f.org->isEnabled());
        ds.setReadOnly(false);
    }

    void typedDateCanBeRemoved_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("byDelete");
        QTest::newRow("criteria box, digits erased") << false << false;
        QTest::newRow("criteria box, Delete") << false << true;
        QTest::newRow("bound box, digits erased") << true << false;
        QTest::newRow("bound box, Delete") << true << true;
    }
    // A date typed into an empty box and removed again stays removed when the box loses the
    // focus (a report's criteria can run without it again); a bound box writes null.
    void typedDateCanBeRemoved()
    {
        QFETCH(bool, bound);
        QFETCH(bool, byDelete);
        ScriptedUiScope ui;
        Dataset row;
        row.addField(QStringLiteral("TARIH"), QMetaType::QDate);
        row.open();
        row.append();
        row.post();
        QWidget w;
        auto *f = new QFormLayout(&w);
        OptionalDateEdit *box = bound ? new DBDateEdit : new OptionalDateEdit;
        box->setObjectName(QStringLiteral("edTarih"));
        if (bound) static_cast<DBDateEdit *>(box)->setDataBinding(&row, QStringLiteral("TARIH"));
        auto *next = new QLineEdit;
        next->setObjectName(QStringLiteral("edSonraki"));
        f->addRow(QStringLiteral("Tarih"), box);
        f->addRow(QStringLiteral("Sonraki"), next);
        Robot r(&w);
        QVERIFY(box->isNull());
        r.typeInto(QStringLiteral("edTarih"), QStringLiteral("03022026"));
        r.tab();
        QCOMPARE(r.shown(QStringLiteral("edTarih")), QStringLiteral("03.02.2026"));
        r.clickInto(QStringLiteral("edTarih"));
        if (byDelete) {
            r.key(Qt::Key_Delete);
        } else {
            r.selectAll();
            r.key(Qt::Key_Backspace);
        }
        r.clickInto(QStringLiteral("edSonraki"));
        QVERIFY(r.focused() == next);
        QVERIFY(box->isNull());
        QCOMPARE(r.shown(QStringLiteral("edTarih")).trimmed(), QString());
        if (bound) QVERIFY(row.field(QStringLiteral("TARIH")).isNull());
    }
};

VELMORA_TEST_MAIN(TstDataEditors)
#include "tst_data_editors.moc"
