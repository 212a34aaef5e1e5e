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

#include <functional>

// Types text with its own characters (Turkish letters have no key code of their own).
static void typeText(QWidget *w, const QString &text)
{
    // The key code stays unknown and the character travels as the event's text, which is what a Qt
    // text editor inserts.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Qt Test runs initTestCase once and then the other slots, so the two datasets and the value list
// it fills are shared. followCursorAndWriteBack works on ds and leaves its posted changes there.
// The other two tests build a dataset of their own; the read-only one still needs cities and the
// list cxTstEdOrg from initTestCase for its drop-downs.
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
            // The editors are created without a parent. addRow makes them children of w, which
            // deletes them when the Form goes out of scope.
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

    // cities feeds the rows of the lookup box, ds is the dataset being edited. As members of the
    // test object they outlive the widgets that the tests bind to them.
    Dataset cities, ds;

private Q_SLOTS:
    void initTestCase()
    {
        // The list goes into the global registry under a name, and the combo boxes later ask for
        // it by that name.
        ValueLists::instance().put(QStringLiteral("cxTstEdOrg"),
                                   ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
        cities.addField(QStringLiteral("PLAKA"), QMetaType::Int);
        cities.addField(QStringLiteral("SEHIR"), QMetaType::QString);
        cities.open();
        // The order of these rows matters: the lookup test presses Up on İZMİR (35) and expects to
        // land on İSTANBUL (34).
        for (const auto &[k, n] : {std::pair{6, "ANKARA"}, std::pair{34, "İSTANBUL"}, std::pair{35, "İZMİR"}}) {
            cities.append();
            cities.setValue(QStringLiteral("PLAKA"), k);
            cities.setValue(QStringLiteral("SEHIR"), QString::fromUtf8(n));
            cities.post();
        }
        ds.addField(QStringLiteral("ADI"), QMetaType::QString);
        // The read-only flag sits on the field. The box bound to it has to turn read-only without
        // a call of its own.
        ds.addField(QStringLiteral("PLAKA_NO"), QMetaType::QString).setReadOnly(true);
        ds.addField(QStringLiteral("NOTU"), QMetaType::QString);
        ds.addField(QStringLiteral("TARIH"), QMetaType::QDate);
        ds.addField(QStringLiteral("AKTIF"), QMetaType::QString);
        ds.addField(QStringLiteral("ORG"), QMetaType::Int);
        ds.addField(QStringLiteral("SEHIR"), QMetaType::Int);
        ds.addField(QStringLiteral("ADET"), QMetaType::Int);
        ds.open();
        // Values stand in the order of the addField calls above, because the loop below writes
        // them by position. The second row leaves note, date and quantity null to show how the
        // editors display an empty field.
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
        // The editors are bound while the form is still hidden and the cursor stands wherever the
        // last append left it; first() below gives the test a known row.
        f.name->setDataBinding(&ds, QStringLiteral("ADI"));
        f.plate->setDataBinding(&ds, QStringLiteral("PLAKA_NO"));
        f.note->setDataBinding(&ds, QStringLiteral("NOTU"));
        f.date->setDataBinding(&ds, QStringLiteral("TARIH"));
        f.active->setDataBinding(&ds, QStringLiteral("AKTIF"));
        // A checked box stands for "E" and an unchecked one for "H", so the row of Ali shows a
        // tick and the row of Ayşe does not.
        f.active->setValues(QStringLiteral("E"), QStringLiteral("H"));
        f.org->setValueList(QStringLiteral("cxTstEdOrg"));
        f.org->setDataBinding(&ds, QStringLiteral("ORG"));
        // The key field is stored in ds; the fields after it are shown joined by " - ", so key 6
        // reads "ANKARA - 6".
        f.city->setListSource(&cities, QStringLiteral("PLAKA"), QStringLiteral("SEHIR;PLAKA"));
        f.city->setDataBinding(&ds, QStringLiteral("SEHIR"));
        f.qty->setDataBinding(&ds, QStringLiteral("ADET"));
        f.w.show();
        // The focus changes, clicks and keys below go to real widgets, so the window has to be up
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));

        ds.first();
        QCOMPARE(f.name->text(), QStringLiteral("Ali"));
        QCOMPARE(f.date->date(), QDate(2026, 2, 3));
        QVERIFY(f.active->isChecked());
        QCOMPARE(f.org->currentText(), QStringLiteral("Otomotiv"));
        QCOMPARE(f.city->currentText(), QStringLiteral("ANKARA - 6"));
        QCOMPARE(f.qty->value(), 4.0);
        // Here the field's own flag shows through: plate is read-only while name, on the same open
        // dataset, is not.
        QVERIFY(f.plate->isReadOnly());
        QVERIFY(!f.name->isReadOnly());
        SaveScreenshot(&f.w, QStringLiteral("data_editors.png"));

        ds.next();
        QCOMPARE(f.name->text(), QStringLiteral("Ayşe"));
        // Null must reach the editor as an empty date and not as some default day; the null note
        // likewise reads as empty text.
        QVERIFY(f.date->isNull());
        QVERIFY(!f.active->isChecked());
        QCOMPARE(f.city->currentText(), QStringLiteral("İZMİR - 35"));
        QCOMPARE(f.note->toPlainText(), QString());

        // Typing puts the dataset into edit; the text reaches the field before the post.
        f.name->setFocus();
        // Selecting the old text first makes the typed name replace "Ayşe" instead of being added
        // to it.
        f.name->selectAll();
        typeText(f.name, QStringLiteral("Ayşegül"));
        QCOMPARE(ds.state(), Dataset::Edit);
        // A click without a position goes to the middle of the widget, which in a wide form can
        // lie beside the tick and its label. The point near the left edge hits the tick.
        QTest::mouseClick(f.active, Qt::LeftButton, {}, QPoint(6, f.active->height() / 2));
        QCOMPARE(ds.value(QStringLiteral("AKTIF")).toString(), QStringLiteral("E"));
        // This date and the quantity further down are set from code, not by keys, and must reach
        // their fields all the same. Both are read back after the post.
        f.date->setDate(QDate(2026, 5, 19));
        // Up picks the previous list entry, from Otobüs (2) to Otomotiv (1), and the key of that
        // entry is in the field at once, before any post.
        QTest::keyClick(f.org, Qt::Key_Up);
        QCOMPARE(ds.value(QStringLiteral("ORG")).toInt(), 1);
        f.city->setFocus();
        QTest::keyClick(f.city, Qt::Key_Up);
        QCOMPARE(ds.value(QStringLiteral("SEHIR")).toInt(), 34);
        f.note->setFocus();
        QTest::keyClicks(f.note, QStringLiteral("not"));
        f.qty->setValue(3);
        // One post closes the edit that the first typed letter began; the changes made in all the
        // editors since then belong to it.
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
        // "üç" is no number and ADET is an integer field, so Return makes the box try to write and
        // fail. Exactly one message appears and the text goes back to "3", the quantity posted
        // above.
        typeText(&count, QStringLiteral("üç"));
        QTest::keyClick(&count, Qt::Key_Return);
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(count.text(), QStringLiteral("3"));
        // The refused entry is dropped here so that the next step starts its own edit.
        ds.cancel();

        // Delete clears a date; a read-only dataset makes every editor read-only.
        ds.edit();
        f.date->setFocus();
        QTest::keyClick(f.date, Qt::Key_Delete);
        QVERIFY(ds.field(QStringLiteral("TARIH")).isNull());
        // The cleared date is not kept: cancel restores the posted one before the dataset is made
        // read-only.
        ds.cancel();
        // The flag is set first and the cursor moved afterwards; the editors are checked after
        // that move. A drop-down has no read-only mode, so it is expected to be disabled instead.
        ds.setReadOnly(true);
        ds.first();
        QVERIFY(f.name->isReadOnly());
        QVERIFY(!f.org->isEnabled());
        // ds is shared by the test object, so the flag is taken off again.
        ds.setReadOnly(false);
    }

    void ownReadOnlyHoldsThroughRowReads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("when");   // 0 before binding, 1 bound to the closed dataset, 2 on the open row
        QTest::addColumn<bool>("throughQtClass");
        // Seven kinds at three moments give 21 rows, and the four rows below bring the total to
        // 25.
        for (const char *kind : {"line", "memo", "date", "spin", "tick", "combo", "lookup"})
            for (int when : {0, 1, 2})
                QTest::addRow("%s, %s", kind, when == 0 ? "set before binding" : when == 1 ? "set while closed" : "set on the row")
                    << QString::fromLatin1(kind) << when << false;
        // Just these four kinds have a setReadOnly in their Qt class. Ticks and drop-downs are
        // switched off through setEnabled, so they have no such row.
        for (const char *kind : {"line", "memo", "date", "spin"})
            QTest::addRow("%s, through its Qt class", kind) << QString::fromLatin1(kind) << 2 << true;
    }
    // A box a form makes read-only stays so while rows are read, edited and cancelled: a key
    // typed into it (a click on a tick, a pick in a drop-down) changes neither the box nor the
    // field, and the dataset does not go into edit.
    void ownReadOnlyHoldsThroughRowReads()
    {
        QFETCH(QString, kind);
        QFETCH(int, when);
        QFETCH(bool, throughQtClass);
        ScriptedUiScope ui;
        // The dataset stays closed until the box is bound, which is what makes the "set while
        // closed" moment possible. It is declared before the window, so it is destroyed after the
        // editors bound to it.
        Dataset row;
        row.addField(QStringLiteral("ADI"), QMetaType::QString);
        row.addField(QStringLiteral("NOTU"), QMetaType::QString);
        row.addField(QStringLiteral("TARIH"), QMetaType::QDate);
        row.addField(QStringLiteral("ADET"), QMetaType::Int);
        row.addField(QStringLiteral("AKTIF"), QMetaType::QString);
        row.addField(QStringLiteral("ORG"), QMetaType::Int);
        row.addField(QStringLiteral("SEHIR"), QMetaType::Int);
        QWidget w;
        auto *lay = new QFormLayout(&w);
        auto *other = new QLineEdit;
        other->setObjectName(QStringLiteral("edOther"));
        QWidget *box = nullptr;
        std::function<void(bool)> setOwn;   // the form's own call
        std::function<void()> bind;
        QString field;
        // A box bound to `name`; `own` is the form's call that makes it read-only.
        const auto use = [&](auto *e, const char *name, std::function<void(bool)> own) {
            // The field name has to be assigned before bind is built, because that lambda takes a
            // copy of it. The lambda also keeps the editor's real type, since box is a plain
            // QWidget pointer without setDataBinding.
            box = e, field = QLatin1String(name), setOwn = std::move(own);
            bind = [e, &row, field] { e->setDataBinding(&row, field); };
        };
        // Its own setReadOnly, or the one of its Qt class.
        const auto readOnlyBox = [&](auto *e, const char *name, auto qtClassCall) {
            // The plain call finds a setReadOnly of the editor's own class first. The Qt call
            // names the base class, so it goes past such a function, as code holding a plain Qt
            // pointer would.
            use(e, name, [e, throughQtClass, qtClassCall](bool ro) { throughQtClass ? qtClassCall(e, ro) : e->setReadOnly(ro); });
        };
        // "Read-only" is turned round for these kinds: setOwn(true) disables the box and
        // setOwn(false) enables it.
        const auto disabledBox = [&](auto *e, const char *name) { use(e, name, [e](bool ro) { e->setEnabled(!ro); }); };
        if (kind == u"line") {
            readOnlyBox(new DBEdit, "ADI", [](DBEdit *e, bool ro) { e->QLineEdit::setReadOnly(ro); });
        } else if (kind == u"memo") {
            readOnlyBox(new DBMemo, "NOTU", [](DBMemo *e, bool ro) { e->QPlainTextEdit::setReadOnly(ro); });
        } else if (kind == u"date") {
            readOnlyBox(new DBDateEdit, "TARIH", [](DBDateEdit *e, bool ro) { e->QDateEdit::setReadOnly(ro); });
        } else if (kind == u"spin") {
            readOnlyBox(new DBSpinEdit, "ADET", [](DBSpinEdit *e, bool ro) { e->QDoubleSpinBox::setReadOnly(ro); });
        } else if (kind == u"tick") {
            auto *e = new DBCheckBox;
            e->setText(QStringLiteral("Aktif"));
            e->setValues(QStringLiteral("E"), QStringLiteral("H"));
            disabledBox(e, "AKTIF");
        } else if (kind == u"combo") {
            auto *e = new DBComboBox;
            e->setValueList(QStringLiteral("cxTstEdOrg"));
            disabledBox(e, "ORG");
        } else {
            auto *e = new DBLookupCombo;
            e->setListSource(&cities, QStringLiteral("PLAKA"), QStringLiteral("SEHIR"));
            disabledBox(e, "SEHIR");
        }
        box->setObjectName(QStringLiteral("edBox"));
        lay->addRow(QStringLiteral("Kutu"), box);
        lay->addRow(QStringLiteral("Sonraki"), other);
        // The form's call comes at one of three moments: here before binding, after bind() with
        // the dataset still closed, or further down with the first row open. The expected result
        // is the same for all three.
        if (when == 0) setOwn(true);
        bind();
        if (when == 1) setOwn(true);
        row.open();
        // Again in the order of the addField calls. The two rows differ in every field, so a box
        // that stopped following the cursor would show the wrong row's value.
        const QVariantList values[] = {
            {QStringLiteral("Ali"), QStringLiteral("ilk"), QDate(2026, 2, 3), 4, QStringLiteral("E"), 1, 6},
            {QStringLiteral("Ayşe"), QStringLiteral("ikinci"), QDate(2026, 4, 5), 7, QStringLiteral("H"), 2, 34}};
        for (const QVariantList &v : values) {
            row.append();
            for (int i = 0; i < v.size(); ++i) row.fieldAt(i).setValue(v[i]);
            row.post();
        }
        row.first();
        if (when == 2) setOwn(true);
        // Rows read again: a move, an edit and its cancel, a move back.
        row.next();
        row.edit();
        row.cancel();
        row.first();
        const QVariant before = row.value(field);
        Robot r(&w);
        // Drop-downs and ticks are read through their Qt classes, the other kinds through the
        // robot by object name.
        const auto shownText = [&] {
            if (auto *c = qobject_cast<QComboBox *>(box)) return c->currentText();
            if (auto *b = qobject_cast<QCheckBox *>(box)) return QString::number(b->checkState());
            return r.shown(QStringLiteral("edBox"));
        };
        const QString shownBefore = shownText();
        if (kind == u"tick" || kind == u"combo" || kind == u"lookup") {
            // A disabled box takes neither the focus nor a click.
            QVERIFY(!box->isEnabled());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            // The input differs from the first row's values, 95 against a quantity of 4 or 1
            // January 2027 against 3 February 2026, so a keystroke that got through would be seen.
            // Up and Delete are tried too because they change a spin box or a date without typing.
            r.typeInto(QStringLiteral("edBox"), kind == u"date" ? QStringLiteral("01012027") : QStringLiteral("95"));
            if (kind == u"spin") r.key(Qt::Key_Up);
            if (kind == u"date") r.key(Qt::Key_Delete);
            // Leaving the box is a further chance for it to write, so the checks come after that.
            r.tabOut(box);
        }
        QCOMPARE(shownText(), shownBefore);
        QCOMPARE(row.value(field), before);
        // Comparing the value alone is not enough: a dataset that went into edit with nothing
        // changed would still pass it.
        QCOMPARE(row.state(), Dataset::Browse);
        QVERIFY(ui->messages.isEmpty());
        // Taken back, the field's own rule is in force again: the box writes.
        setOwn(false);
        QVERIFY(box->isEnabled());
        // The casts give null for the other kinds, so just the matching check runs. The date and
        // the quantity box share QAbstractSpinBox.
        if (auto *e = qobject_cast<QLineEdit *>(box)) QVERIFY(!e->isReadOnly());
        if (auto *e = qobject_cast<QPlainTextEdit *>(box)) QVERIFY(!e->isReadOnly());
        if (auto *e = qobject_cast<QAbstractSpinBox *>(box)) QVERIFY(!e->isReadOnly());
        // ... and a read-only dataset makes it read-only again at the next row.
        row.setReadOnly(true);
        row.next();
        // One line covers both ways of refusing input: ticks and drop-downs are disabled, the
        // text-like boxes report the Qt property readOnly.
        QVERIFY(!box->isEnabled() || box->property("readOnly").toBool());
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
        // A row posted without a value leaves the date null, so a bound box starts out empty like
        // the unbound one.
        row.append();
        row.post();
        QWidget w;
        auto *f = new QFormLayout(&w);
        // Both kinds run through the same steps by the base pointer. The cast two lines below is
        // valid because the same flag chose the type.
        OptionalDateEdit *box = bound ? new DBDateEdit : new OptionalDateEdit;
        box->setObjectName(QStringLiteral("edTarih"));
        if (bound) static_cast<DBDateEdit *>(box)->setDataBinding(&row, QStringLiteral("TARIH"));
        auto *next = new QLineEdit;
        next->setObjectName(QStringLiteral("edSonraki"));
        f->addRow(QStringLiteral("Tarih"), box);
        f->addRow(QStringLiteral("Sonraki"), next);
        Robot r(&w);
        QVERIFY(box->isNull());
        // Just the digits are typed; the box supplies the dots, and after Tab it shows 03.02.2026.
        r.typeInto(QStringLiteral("edTarih"), QStringLiteral("03022026"));
        r.tab();
        QCOMPARE(r.shown(QStringLiteral("edTarih")), QStringLiteral("03.02.2026"));
        // The date has already been accepted by leaving the box once, so the removal works on a
        // stored date and not on half-typed text.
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
        // The box must be null and look empty too; trimmed() lets blanks left by the date format
        // pass.
        QCOMPARE(r.shown(QStringLiteral("edTarih")).trimmed(), QString());
        // The null has to be in the field without a post, as soon as the box has lost the focus.
        if (bound) QVERIFY(row.field(QStringLiteral("TARIH")).isNull());
    }
};

// Q_OBJECT stands in a .cpp here, so the .moc include below has to follow the class; without it
// the program does not link.
VELMORA_TEST_MAIN(TstDataEditors)
#include "tst_data_editors.moc"
