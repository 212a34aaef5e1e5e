// Lookup filters, the organisation preset of organisation editors and the combo fillers.
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/check_combo.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>

// Runs the lookup helpers against small in-memory datasets and real combo boxes and checks which
// rows, items or locks remain. The filter test narrows one dataset again and again and reads the
// result back as a string of dealer codes. The organisation test sets the type in the shared
// CurrentUser, applies it to combos, radio buttons and bound fields, and clears it at the end. The
// filler test sends SQL through the main connection, so that must be registered before it runs,
// and the value list it stores is used again later in the same test.
class TstLookupHelpers : public QObject {
    Q_OBJECT
    PgConnection m_conn;

    // Dealers: code, ORG_OM, ORG_OB, ORG_TIP, BOLGE.
    static void fillDealers(Dataset &ds)
    {
        // The order of these calls fixes the index of each field. The row values are written by
        // index, so they must follow the same order.
        ds.addField(QStringLiteral("BAYI_KOD"), QMetaType::QString);
        ds.addField(QStringLiteral("ORG_OM"), QMetaType::Int);
        ds.addField(QStringLiteral("ORG_OB"), QMetaType::Int);
        ds.addField(QStringLiteral("ORG_TIP"), QMetaType::Int);
        ds.addField(QStringLiteral("BOLGE"), QMetaType::QString);
        // The type agrees with the flags: ORG_OM 1 alone is type 1, ORG_OB 2 alone is type 2, and
        // C, which has both, is type 3.
        const QList<QVariantList> rows = {{QStringLiteral("A"), 1, 0, 1, QStringLiteral("R1")},
                                          {QStringLiteral("B"), 0, 2, 2, QStringLiteral("R1")},
                                          {QStringLiteral("C"), 1, 2, 3, QStringLiteral("R2")},
                                          {QStringLiteral("D"), 1, 0, 1, QStringLiteral("R2")}};
        ds.open();
        for (const QVariantList &r : rows) {
            ds.append();
            for (int i = 0; i < r.size(); ++i) ds.fieldAt(i).setValue(r[i]);
            ds.post();
        }
    }
    // Walks from the first row to the end, so only rows that pass the current filter add their
    // letter, in dataset order. It moves the cursor.
    static QString codes(Dataset &ds)
    {
        QString s;
        for (ds.first(); !ds.eof(); ds.next()) s += ds.value(QStringLiteral("BAYI_KOD")).toString();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_conn.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // The global connection points at a member of this object, so cleanupTestCase takes it
        // back before the object goes.
        SetMainConnection(&m_conn);
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        ResetRuntimeState();
    }

    void filters()
    {
        Dataset ds;
        fillDealers(ds);
        // Each filter replaces the one before: if they added up, the A and C filter after this one
        // would find nothing.
        FilterLookupByField(ds, QStringLiteral("BAYI_KOD"), QStringLiteral("B"));
        QCOMPARE(codes(ds), QStringLiteral("B"));
        // A list of values keeps the rows that match any one of them.
        FilterLookupByField(ds, QStringLiteral("BAYI_KOD"), QVariantList{QStringLiteral("A"), QStringLiteral("C")});
        QCOMPARE(codes(ds), QStringLiteral("AC"));

        FilterLookupByOrg(ds, QStringLiteral("OM"));
        QCOMPARE(codes(ds), QStringLiteral("ACD"));
        // ORG_OB is 2 in B and C, and only C lies in region R2.
        FilterLookupByOrg(ds, QStringLiteral("2"), QStringLiteral("R2"));
        QCOMPARE(codes(ds), QStringLiteral("C"));
        FilterLookupByOrg(ds, QStringLiteral("3"));   // leaves the filter as it is
        QCOMPARE(codes(ds), QStringLiteral("C"));

        // The type is matched exactly: C is of type 3 and stays out, although its ORG_OM is set.
        FilterLookupByOrgType(ds, QStringLiteral("1"));
        QCOMPARE(codes(ds), QStringLiteral("AD"));
        // Type 3 sets no filter of its own, so the rows of type 1 remain.
        FilterLookupByOrgType(ds, QStringLiteral("3"));
        QCOMPARE(codes(ds), QStringLiteral("AD"));

        // The flag says how the listed regions combine: true accepts either region, false asks for
        // both at once.
        FilterLookupMulti(ds, {QStringLiteral("ORG_OM")}, {1}, true, QVariantList{QStringLiteral("R1"), QStringLiteral("R2")},
                          QStringLiteral("BOLGE"));
        QCOMPARE(codes(ds), QStringLiteral("ACD"));
        FilterLookupMulti(ds, {QStringLiteral("ORG_OM")}, {1}, false, QVariantList{QStringLiteral("R1"), QStringLiteral("R2")},
                          QStringLiteral("BOLGE"));
        QCOMPARE(codes(ds), QString());   // no row is in both regions
        // Fields and values pair up by position and all pairs must hold, even with true: joined by
        // OR, they would let A in through ORG_OM.
        FilterLookupMulti(ds, {QStringLiteral("ORG_OM"), QStringLiteral("BOLGE")}, {1, QStringLiteral("R2")}, true);
        QCOMPARE(codes(ds), QStringLiteral("CD"));
        // Without any field pairs the region alone decides, here given as a single value.
        FilterLookupMulti(ds, {}, {}, true, QStringLiteral("R1"), QStringLiteral("BOLGE"));
        QCOMPARE(codes(ds), QStringLiteral("AB"));
    }

    void userOrgType_data()
    {
        QTest::addColumn<int>("orgTip");
        QTest::addColumn<bool>("locked");
        QTest::newRow("automotive") << 1 << true;
        QTest::newRow("bus") << 2 << true;
        QTest::newRow("both") << 3 << false;
        QTest::newRow("none") << 0 << false;
    }
    void userOrgType()
    {
        QFETCH(int, orgTip);
        QFETCH(bool, locked);
        // The helper reads the type from this global, so it is set before any call.
        CurrentUser.org_tip = qint16(orgTip);
        QComboBox combo;
        combo.addItem(QStringLiteral("-"), 0);
        combo.addItem(QStringLiteral("Otomotiv"), 1);
        combo.addItem(QStringLiteral("Otobüs"), 2);
        combo.addItem(QStringLiteral("OM+OB"), 3);
        ApplyUserOrgType(&combo);
        QCOMPARE(!combo.isEnabled(), locked);
        if (locked) QCOMPARE(combo.currentData().toInt(), orgTip);

        // The button ids equal the organisation types, so button(orgTip) is the one the lock must
        // have checked.
        QWidget box;
        QButtonGroup group;
        for (int id = 0; id < 4; ++id) group.addButton(new QRadioButton(&box), id);
        ApplyUserOrgType(&group);
        QCOMPARE(!group.button(0)->isEnabled(), locked);
        if (locked) QVERIFY(group.button(orgTip)->isChecked());

        // Bound to a field: a new row takes the user's type; an existing value locks everybody.
        Dataset ds;
        ds.addField(QStringLiteral("ORG_TIP"), QMetaType::Int);
        ds.open();
        // The appended row starts with a null field; it stays null for a user whose type locks
        // nothing.
        ds.append();
        QComboBox bound;
        bound.addItem(QStringLiteral("Otomotiv"), 1);
        bound.addItem(QStringLiteral("Otobüs"), 2);
        ApplyUserOrgType(&bound, ds, QStringLiteral("ORG_TIP"));
        QCOMPARE(!bound.isEnabled(), locked);
        QCOMPARE(ds.field(QStringLiteral("ORG_TIP")).isNull(), !locked);
        ds.field(QStringLiteral("ORG_TIP")).setValue(2);
        // Enabled again by hand, so the lock checked next can only come from the second call, also
        // for users of type 0 or 3.
        bound.setEnabled(true);
        ApplyUserOrgType(&bound, ds, QStringLiteral("ORG_TIP"));
        QVERIFY(!bound.isEnabled());

        // The same through a data-bound combo's own binding.
        ds.cancel();
        // The cancelled row held a 2; a fresh one is needed to see whether the preset writes the
        // field.
        ds.append();
        DBComboBox dbCombo;
        dbCombo.setDataBinding(&ds, QStringLiteral("ORG_TIP"));
        ApplyUserOrgType(&dbCombo);
        QCOMPARE(!dbCombo.isEnabled(), locked);
        QCOMPARE(ds.field(QStringLiteral("ORG_TIP")).isNull(), !locked);
        CurrentUser.org_tip = 0;
    }

    void fillersFromStatements()
    {
        const QString sql = QStringLiteral(
            "SELECT * FROM (VALUES (2, 'Otobüs', 20), (1, 'Otomotiv', 10), (3, 'Her ikisi', 30)) AS t(K, AD, TG) "
            "WHERE K <= :MAXK ORDER BY AD");
        QComboBox combo;
        combo.addItem(QStringLiteral("old"));
        // The 2 fills :MAXK and leaves two rows. The count of 2 also shows that the old item was
        // cleared.
        FillComboFromSql(&combo, sql, {2});
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QStringLiteral("Otobüs"));   // query order (tr-TR collation)
        QCOMPARE(combo.itemData(0).toInt(), 2);

        Dataset q;
        q.setSql(sql);
        q.setParam(QStringLiteral("MAXK"), 3);
        // TG becomes the item data and K goes under ComboTagRole. Sorted by caption, "Her ikisi"
        // comes first, hence 30 and 3.
        FillComboFromQuery(&combo, q, QStringLiteral("TG"), QStringLiteral("K"), QStringLiteral("AD"));
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemData(0).toInt(), 30);
        QCOMPARE(combo.itemData(0, ComboTagRole).toInt(), 3);
        QVERIFY(!q.isActive());   // opened for the fill, closed again

        // Fills a named list in ValueLists instead of a widget; the list is copied into a combo
        // further down.
        FillComboFromSql(ImageComboItems{QStringLiteral("cxTestOrg")}, sql, {3});
        const ValueList *list = ValueLists::instance().find(QStringLiteral("cxTestOrg"));
        QVERIFY(list);
        QCOMPARE(list->items().size(), 3);
        QCOMPARE(list->captionOf(1), QStringLiteral("Otomotiv"));

        // The short caption is the key K, not the caption text.
        FillComboFromSql(CheckComboItems{QStringLiteral("ccTestOrg")}, sql, {1});
        QCOMPARE(ValueLists::instance().find(QStringLiteral("ccTestOrg"))->items().first().shortCaption, QStringLiteral("1"));

        CheckCombo check;
        FillComboFromSql(&check, sql, {2});
        QCOMPARE(check.itemCount(), 2);
        QCOMPARE(check.itemShortCaption(0), QStringLiteral("2"));
        QCOMPARE(check.itemCaption(1), QStringLiteral("Otomotiv"));

        // Errors of a combo-box fill reach the caller.
        Dataset bad;
        // g = 1 gives 1, but g = 2 divides by zero, so the server fails the statement.
        bad.setSql(QStringLiteral("SELECT 1 / (2 - g) AS K, 'x' AS AD FROM generate_series(1, 3) g"));
        QVERIFY_THROWS_EXCEPTION(DbError, FillComboFromQuery(&combo, bad));
        // The true puts an empty item ahead of the three in the list, which makes 4.
        CopyImageComboItems(&combo, QStringLiteral("cxTestOrg"), true);
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.itemText(0), QString());
        RemoveComboItemByValue(&combo, 2);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.findData(2), -1);
    }
};

VELMORA_TEST_MAIN(TstLookupHelpers)
#include "tst_lookup_helpers.moc"
