// The dealer master-data form on a real database: a dealer created, edited and found again,
// the computed columns, counterparts saved with their dealer, the bulk assignments over the
// shown dealers in one transaction, the export and the read-only user.
#include "core/admin_forms/admin_entries.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/db/record_use.h"
#include "core/masterdata/servisler.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

// Drives the dealer form as a user would, with clicks, typed keys and its grid, and then compares
// the database with what the form shows. One admin connection serves both as the main connection
// of the program and for the checks made here. ScriptedUiScope answers the form's questions and
// records its messages, so a case queues its answers before the click that needs them. The earlier
// cases use the small helpers of the class, the last ones a Robot. The cases share one database,
// so many first set the columns they depend on or remove the rows they added.
class TstServisler : public QObject {
    Q_OBJECT
    PgConnection db;
    QTemporaryDir programFolder;   // the grid layouts' settings file lives here

    QVariant dbValue(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    // Callers use the result without a null check, because a missing widget ends the run in qFatal
    // with its name.
    template <class W> static W *child(QWidget &f, const char *name)
    {
        auto *w = f.findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    static void click(QWidget &f, const char *name) { QTest::mouseClick(child<QAbstractButton>(f, name), Qt::LeftButton); }
    // Works on the focused editor: selectAll lets the first character replace the old content. An
    // empty text sends no key at all and so leaves the content as it was.
    static void type(QWidget &f, const char *name, const QString &text)
    {
        auto *e = child<QLineEdit>(f, name);
        e->setFocus();
        e->selectAll();
        // characters one by one as key events, Turkish letters included
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
    }

    // The text the dealer grid draws in the cell of a field, at a row of its view.
    static QString cellText(TFormServisler &f, int viewRow, const char *field)
    {
        GridView *g = f.dealerGrid();
        // viewRow counts the rows as sorted and filtered in the view, not the records of the
        // dataset, so row 0 changes its meaning with the filter.
        QAbstractItemModel *m = g->treeView()->model();
        return m->index(viewRow, g->columnIndex(QString::fromLatin1(field))).data(Qt::DisplayRole).toString();
    }
    static int viewRows(TFormServisler &f) { return f.dealerGrid()->treeView()->model()->rowCount(); }
    // Types into the grid's filter row above a column.
    static void filterGrid(TFormServisler &f, const char *field, const QString &text)
    {
        // The filter box of a field is named flt plus the field. The temporary byte array lives
        // until the call is over, so the pointer into it stays valid.
        type(f, QByteArray(QByteArray("flt") + field).constData(), text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        ProgramFolder = programFolder.path() + u'/';
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        // Starts each case with a blank user who may write; Y is the letter the read-only case
        // replaces.
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.parametre = QStringLiteral("Y");
    }

    void dealerCreatedEditedAndFoundAgain()
    {
        ScriptedUiScope ui;
        {
            // The inner block destroys the first form before the checks, so the second form must
            // load the dealer from the database.
            TFormServisler f;
            f.show();
            // Relies on the six dealers the database starts with, which is why the case deletes
            // its seventh at the end.
            QCOMPARE(f.dealers().recordCount(), 6);
            click(f, "navInsert");
            type(f, "edtSerKod", QStringLiteral("0000600999"));
            type(f, "edtSerAdi", QStringLiteral("YENİ BAYİ OTOMOTİV"));
            type(f, "edtSerAdi2", QStringLiteral("YENİ BAYİ"));
            type(f, "edtClaimKod", QStringLiteral("0999"));
            // BEYZ_TOP is the sum of the three boxes: 3 + 1 + 2 = 6 here, and 9 once the last one
            // is raised to 5.
            child<QSpinBox>(f, "edtBeyzMek")->setValue(3);
            child<QSpinBox>(f, "edtBeyzKap")->setValue(1);
            child<QSpinBox>(f, "edtBeyzBoy")->setValue(2);
            // four of the five rating factors set: the overall factor stays 0
            f.dealers().setValue(QStringLiteral("ORG_ELEM"), 1.0);
            f.dealers().setValue(QStringLiteral("KAR_MARJ"), 2.0);
            f.dealers().setValue(QStringLiteral("TSE_KATS"), 3.0);
            f.dealers().setValue(QStringLiteral("YATIRIM_KATS"), 4.0);
            click(f, "navPost");
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        const QVariantMap k{{QStringLiteral("K"), QStringLiteral("0000600999")}};
        QCOMPARE(dbValue(QStringLiteral("SELECT SER_ADI FROM SERVISLR WHERE SER_KOD = :K"), k).toString(),
                 QStringLiteral("YENİ BAYİ OTOMOTİV"));
        QCOMPARE(dbValue(QStringLiteral("SELECT BEYZ_TOP FROM SERVISLR WHERE SER_KOD = :K"), k).toInt(), 6);
        QCOMPARE(dbValue(QStringLiteral("SELECT TOP_KATSAYI FROM SERVISLR WHERE SER_KOD = :K"), k).toDouble(), 0.0);
        QCOMPARE(dbValue(QStringLiteral("SELECT CLAIM_KOD FROM SERVISLR WHERE SER_KOD = :K"), k).toString(),
                 QStringLiteral("0999"));

        // A fresh form shows every dealer in its grid, finds the new one through the grid's
        // filter row, edits it and adds a counterpart.
        ScriptedUiScope ui2;
        TFormServisler f;
        f.show();
        QCOMPARE(viewRows(f), 7);
        QCOMPARE(cellText(f, 0, "SER_KOD"), QStringLiteral("0000600181"));
        QCOMPARE(cellText(f, 0, "ORG_TIP"), QStringLiteral("OM+OB"));
        // Lower case finds YENİ BAYİ OTOMOTİV, so the filter looks for a part of the text and
        // pairs i with the dotted İ as Turkish does.
        filterGrid(f, "SER_ADI", QStringLiteral("yeni bayi"));
        QCOMPARE(viewRows(f), 1);
        QCOMPARE(cellText(f, 0, "SER_KOD"), QStringLiteral("0000600999"));
        QCOMPARE(cellText(f, 0, "BEYZ_TOP"), QStringLiteral("6"));
        // The one remaining row has also become the current dealer, so the edits below reach
        // 0000600999 and not the first dealer of the list.
        QCOMPARE(child<QLineEdit>(f, "edtSerKod")->text(), QStringLiteral("0000600999"));
        child<QSpinBox>(f, "edtBeyzBoy")->setValue(5);
        // The fifth factor completes the set, and the overall factor is no longer 0: the expected
        // 12 equals 1 x 2 x 3 x 4 x 50 / 100.
        f.dealers().setValue(QStringLiteral("BOLGE_POT"), 50.0);
        // A new counterpart starts with type 1. The dealer is in edit meanwhile, so a single
        // navPost stores both together.
        click(f, "btnMuhYeni");
        QCOMPARE(f.counterparts().value(QStringLiteral("MUH_TIP")).toInt(), 1);
        QCOMPARE(f.dealers().state(), Dataset::Edit);
        f.counterparts().setValue(QStringLiteral("MUH_KOD"), QStringLiteral("0000600998"));
        f.counterparts().setValue(QStringLiteral("MUH_AD"), QStringLiteral("YENİ BAYİ DEPO"));
        QCOMPARE(child<QTableView>(f, "GridMuhatap")->model()->rowCount(), 1);
        click(f, "navPost");
        QVERIFY2(ui2->messages.isEmpty(), qPrintable(ui2->texts().join('|')));
        QCOMPARE(cellText(f, 0, "BEYZ_TOP"), QStringLiteral("9"));
        QCOMPARE(dbValue(QStringLiteral("SELECT BEYZ_TOP FROM SERVISLR WHERE SER_KOD = :K"), k).toInt(), 9);
        QCOMPARE(dbValue(QStringLiteral("SELECT TOP_KATSAYI FROM SERVISLR WHERE SER_KOD = :K"), k).toDouble(), 12.0);
        QCOMPARE(dbValue(QStringLiteral("SELECT MUH_TIP || '/' || MUH_KOD FROM BAYIMHTP WHERE BAYI_KOD = :K"), k)
                     .toString(),
                 QStringLiteral("1/0000600998"));
        db.exec(QStringLiteral("DELETE FROM BAYIMHTP WHERE BAYI_KOD = :K"), k);
        db.exec(QStringLiteral("DELETE FROM SERVISLR WHERE SER_KOD = :K"), k);
    }

    // A dealer that work orders, staff or claims still name is not deleted; once nothing
    // refers to it, it is.
    void usedDealerIsNotDeleted_data()
    {
        // refer makes another table name the dealer, unrefer takes that back; both are given the
        // same :K as the dealer row itself.
        QTest::addColumn<QString>("refer");
        QTest::addColumn<QString>("unrefer");
        QTest::newRow("staff") << u"INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES (:K, '99', 'USTA')"_s
                               << u"DELETE FROM ISCIUSTA WHERE SERVIS_KOD = :K"_s;
        QTest::newRow("claim") << u"INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP)"
                                  " VALUES (:K, 990001, '1', 'SASE990001', 'X', 'G')"_s
                               << u"DELETE FROM CLAIMM WHERE CL_BAYI = :K"_s;
    }
    void usedDealerIsNotDeleted()
    {
        QFETCH(QString, refer);
        QFETCH(QString, unrefer);
        const QVariantMap k{{u"K"_s, u"0000600777"_s}};
        // A DbError is turned into a readable failure with its message; QFAIL also leaves the
        // case, as the rest is pointless without the rows.
        try {
            db.exec(u"INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2) VALUES (:K, 'KULLANILAN BAYİ', 'KULLANILAN')"_s, k);
            db.exec(refer, k);
            QVERIFY(IsRecordInUse(db, u"SERVISLR"_s, u"SER_KOD"_s, k.value(u"K"_s)));
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        ScriptedUiScope ui;
        {
            TFormServisler f;
            f.show();
            // navDelete acts on the current record, so the dealer has to be made current first.
            QVERIFY(f.dealers().locate(u"SER_KOD"_s, k.value(u"K"_s)));
            ui->answer(Answer::Yes);
            click(f, "navDelete");
            QVERIFY2(ui->shownContaining(u"Bu Kayıt Kullanılmış. Silinemez!"_s), qPrintable(ui->texts().join(u'|')));
            QCOMPARE(dbValue(u"SELECT COUNT(*) FROM SERVISLR WHERE SER_KOD = :K"_s, k).toInt(), 1);
            QVERIFY(f.dealers().locate(u"SER_KOD"_s, k.value(u"K"_s)));   // still listed
            db.exec(unrefer, k);
            // Forgets the refusal shown before, which the check for Silinemez would otherwise find
            // again.
            ui->clear();
            ui->answer(Answer::Yes);
            click(f, "navDelete");
            QVERIFY2(!ui->shownContaining(u"Silinemez"_s), qPrintable(ui->texts().join(u'|')));
            QCOMPARE(dbValue(u"SELECT COUNT(*) FROM SERVISLR WHERE SER_KOD = :K"_s, k).toInt(), 0);
        }
        db.exec(u"DELETE FROM SERVISLR WHERE SER_KOD = :K"_s, k);
    }

    // Every declared referring column exists in the installed schema (a misspelt one would
    // silently never refuse).
    void declaredReferencesExist()
    {
        for (const auto &[table, key] : DeclaredRecordMasters()) {
            // PostgreSQL keeps unquoted names in lower case, so the schema's names are raised to
            // upper case to match the declared ones. The master's own key column is checked before
            // the columns that refer to it.
            QVERIFY(dbValue(u"SELECT COUNT(*) FROM information_schema.columns WHERE upper(table_name) = :T"
                            " AND upper(column_name) = :C"_s, {{u"T"_s, table}, {u"C"_s, key}}).toInt() > 0);
            for (const RecordReference &r : RecordReferencesOf(table, key))
                QVERIFY2(dbValue(u"SELECT COUNT(*) FROM information_schema.columns WHERE upper(table_name) = :T"
                                 " AND upper(column_name) = :C"_s, {{u"T"_s, r.table}, {u"C"_s, r.column}}).toInt() > 0,
                         qPrintable(r.table + u'.' + r.column));
        }
    }

    void closingWhileEditingIsRefused()
    {
        ScriptedUiScope ui;
        TFormServisler f;
        f.show();
        type(f, "edtSerAdi2", QStringLiteral("X"));
        // close() returns false while an edit is open and the form stays; only after the cancel
        // does it close. Typing one letter is enough to open the edit.
        QVERIFY(!f.close());
        QVERIFY(ui->shown(QStringLiteral("Değişikliği Saklayın yada İptal ediniz!")));
        click(f, "navCancel");
        QVERIFY(f.close());
    }

    void bulkPermissionOverFilteredDealers()
    {
        // Clears the flag everywhere first, so the list read back holds only the dealers assigned
        // here.
        db.exec(QStringLiteral("UPDATE SERVISLR SET KILIT_7 = false"));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormServisler f;
        f.show();
        filterGrid(f, "SEHIR", QStringLiteral("bursa"));
        QCOMPARE(viewRows(f), 2);
        auto *izin = child<QComboBox>(f, "cmbIzin");
        izin->setCurrentIndex(izin->findData(QStringLiteral("KILIT_7")));
        click(f, "btnIzinAta");
        QVERIFY(ui->shown(QStringLiteral("Filtrelenen Tüm Bayilere Atamak istiyor musunuz?")));
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(SER_KOD, ',' ORDER BY SER_KOD) FROM SERVISLR WHERE KILIT_7"))
                     .toString(),
                 QStringLiteral("0000600301,0000600400"));
        // "<seçiniz>" changes nothing and asks nothing
        izin->setCurrentIndex(0);
        // The one queued Yes went to the first click. A question from this second one would have
        // no answer and fail the case.
        click(f, "btnIzinAta");
        QVERIFY(ui->drained());
    }

    void bulkFailureLeavesEveryRowAsBefore()
    {
        db.exec(QStringLiteral("UPDATE SERVISLR SET SAT_KILIT_GUN = 30"));
        // The fourth dealer refuses the change in the middle of the loop.
        db.execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_REFUSE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.SER_KOD = '0000600301' THEN RAISE EXCEPTION 'kilitli bayi'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER TST_REFUSE BEFORE UPDATE ON SERVISLR FOR EACH ROW EXECUTE FUNCTION TST_REFUSE();"));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormServisler f;
        f.show();
        child<QSpinBox>(f, "speSatKilitGun")->setValue(45);
        click(f, "btnGunAta");
        QVERIFY(ui->shownContaining(QStringLiteral("kilitli bayi")));
        // The trigger goes first, as PostgreSQL does not drop a function that a trigger still
        // uses.
        db.execScript(QStringLiteral("DROP TRIGGER TST_REFUSE ON SERVISLR; DROP FUNCTION TST_REFUSE();"));
        // No row differs from 30 although the loop had already passed other dealers, so the whole
        // assignment was rolled back as one.
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM SERVISLR WHERE SAT_KILIT_GUN <> 30")).toInt(), 0);
        // The rows held by the form must be back at 30 as well, or it would show 45 where the
        // database has none; record numbers start at 0.
        for (int r = 0; r < f.dealers().recordCount(); ++r) {
            f.dealers().setRecNo(r);
            QCOMPARE(f.dealers().value(QStringLiteral("SAT_KILIT_GUN")).toInt(), 30);
        }
        QVERIFY(!f.dealers().updatesPending());
        // The same assignment succeeds once the refusal is gone.
        ui->answer(Answer::Yes);
        click(f, "btnGunAta");
        // IS DISTINCT FROM also counts a null as different from 45, which the plain comparison
        // would pass over.
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM SERVISLR WHERE SAT_KILIT_GUN IS DISTINCT FROM 45")).toInt(), 0);
    }

    void readOnlyUserChangesNothing_data()
    {
        QTest::addColumn<QString>("letter");
        // O, H and an empty letter must all lock the form; a missing right counts as none and not
        // as full access.
        QTest::newRow("read") << QStringLiteral("O");
        QTest::newRow("none") << QStringLiteral("H");
        QTest::newRow("empty") << QString();
    }
    void readOnlyUserChangesNothing()
    {
        QFETCH(QString, letter);
        CurrentUser.parametre = letter;
        ScriptedUiScope ui;
        TFormServisler f;
        f.show();
        const QString before = f.dealers().value(QStringLiteral("SER_ADI")).toString();
        QTest::keyClicks(child<QLineEdit>(f, "edtSerAdi"), QStringLiteral("XYZ"));
        QCOMPARE(f.dealers().state(), Dataset::Browse);
        QCOMPARE(f.dealers().value(QStringLiteral("SER_ADI")).toString(), before);
        for (const char *b : {"navInsert", "navDelete", "navPost", "btnGunAta", "btnIzinAta", "btnMuhYeni"})
            QVERIFY2(!child<QWidget>(f, b)->isEnabled(), b);
        QVERIFY(!child<QCheckBox>(f, "chkKilit5")->isEnabled());
        // Called directly, past the disabled button, it must still end without a message or a
        // question, as an unscripted question fails the case.
        f.assignDays();
        QVERIFY(ui->messages.isEmpty());
        // The dataset refuses as well, so the rule does not hang on the widgets alone.
        QVERIFY_THROWS_EXCEPTION(DbError, f.dealers().edit());
    }

    void fieldRepresentativesFollowTheOrganisation_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QStringList>("names");
        // ORG_TIP works as two bits: 1 is OM, 2 is OB and 3 is both. With 0 nothing is narrowed
        // and the three representatives are all offered. The empty entry stands first in each
        // list.
        QTest::newRow("OM") << 1 << QStringList{QString(), QStringLiteral("Can Öztürk")};
        QTest::newRow("OB") << 2 << QStringList{QString(), QStringLiteral("Gül Aydın")};
        QTest::newRow("both") << 3 << QStringList{QString(), QStringLiteral("Can Öztürk"), QStringLiteral("Gül Aydın")};
        QTest::newRow("none") << 0
                              << QStringList{QString(), QStringLiteral("Can Öztürk"), QStringLiteral("Elif Şahin"),
                                             QStringLiteral("Gül Aydın")};
    }
    void fieldRepresentativesFollowTheOrganisation()
    {
        QFETCH(int, org);
        QFETCH(QStringList, names);
        // Only the three representatives of the master data: the personnel demo adds more.
        db.exec(QStringLiteral("UPDATE PERSONEL SET PERS_MAN_ID = NULL"));
        db.exec(QStringLiteral("DELETE FROM PERSONEL WHERE PERS_ID > 3"));
        ScriptedUiScope ui;
        TFormServisler f;
        f.show();
        f.dealers().edit();
        f.dealers().setValue(QStringLiteral("ORG_TIP"), org);
        auto *saha = child<QComboBox>(f, "cmbPerSaha");
        // Opens and closes the list first, so that the items are read as the user finds them after
        // ORG_TIP has changed.
        saha->showPopup();
        saha->hidePopup();
        QStringList got;
        for (int i = 0; i < saha->count(); ++i)
            got << saha->itemText(i);
        QCOMPARE(got, names);
        // the parts representative is never narrowed
        QCOMPARE(child<QComboBox>(f, "cmbPerYp")->count(), 4);
        // The changed ORG_TIP is dropped, so the stored dealer stays as it was for the other
        // cases.
        f.dealers().cancel();
    }

    void exportAndScreenshot()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bayiler.xlsx"));
        ui->fileName(file);
        TFormServisler f;
        f.show();
        // The grid's columns as the grid shows them, sorted by name descending and filtered.
        GridView *g = f.dealerGrid();
        g->sortBy(QStringLiteral("SER_ADI"), Qt::DescendingOrder);
        // The filter finds part of the shown text, so OB also keeps the OM+OB dealers: two of
        // each, 4 rows.
        g->setFilterRowText(QStringLiteral("ORG_TIP"), QStringLiteral("OB"));
        QCOMPARE(viewRows(f), 4);
        f.exportGrid();
        QVERIFY(QFile::exists(file));
        // The export also hands the finished file over for opening, exactly once.
        QCOMPARE(ui->openedUrls.size(), 1);
        // A separate reader, Python with openpyxl, opens the workbook, so both must be installed
        // on the machine. It prints the row count, the first two headings, whether the lock-days
        // column and KILIT_9 are there, then the dealers in file order, which must be the grid's
        // descending name order.
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "rows=list(ws.iter_rows(values_only=True))\n"
                                 "h=list(rows[0]); d=[dict(zip(h,r)) for r in rows[1:]]\n"
                                 "print(len(d), h[0], h[1], h.index('Satış Kilit Gün ') > 0, 'KILIT_9' in h)\n"
                                 "for r in d: print(r['Bayi Kod'], r['Organizasyon'], r['Toplam'], r['Saha Sorumlusu'])\n"),
                  file});
        QVERIFY(py.waitForFinished(30000));
        // Standard error is appended, so a Python traceback appears in the comparison instead of
        // an empty result.
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError()).trimmed(),
                 QStringLiteral("4 Bayi Kod Bayi Adı True False\n"
                                "0000600400 OM+OB 7 Can Öztürk\n"
                                "0000600301 OB 7 Gül Aydın\n"
                                "0000600318 OB 7 Gül Aydın\n"
                                "0000600181 OM+OB 7 Can Öztürk"));
        // 0000600210 is not among the four filtered dealers, so the filter is cleared before that
        // dealer is looked up for the picture.
        g->clearFilter();
        g->clearSort();
        f.resize(1200, 820);
        QVERIFY(f.dealers().locate(QStringLiteral("SER_KOD"), QStringLiteral("0000600210")));
        SaveScreenshot(&f, QStringLiteral("servisler.png"));
    }

    // "..." beside the region opens the region definitions, editable, and reads them again.
    void regionButtonOpensTheRegions()
    {
        ScriptedUiScope ui;
        TFormServisler f;
        f.show();
        QString title;
        bool editable = false;
        // The handler runs while the dialog is open, looks at it in place of the user and returns
        // the result. The captured locals carry title and editability out.
        ui->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
            title = d->windowTitle();
            editable = !d->findChild<QPushButton *>(QStringLiteral("btnNew"))->isHidden();
            return int(QDialog::Rejected);
        });
        click(f, "btnBolge");
        QCOMPARE(title, QStringLiteral("Bölgeler"));
        QVERIFY(editable);
        QVERIFY(ui->drained());
    }

    void gridBandsAndSavedLayout()
    {
        ScriptedUiScope ui;
        {
            // Closing this form saves the layout into the settings file under programFolder, and
            // the second form below reads it. This one must therefore be closed, and closed
            // successfully, before the other is created.
            TFormServisler f;
            f.resize(1200, 820);
            f.show();
            GridView *g = f.dealerGrid();
            QCOMPARE(g->viewKind(), GridViewKind::Banded);
            QCOMPARE(g->bands().first().fields, (QStringList{QStringLiteral("SER_KOD"), QStringLiteral("SER_ADI")}));
            QVERIFY(g->fixedView()->isVisible());
            QVERIFY(!g->fixedView()->header()->isSectionHidden(g->columnIndex(QStringLiteral("SER_KOD"))));
            // reserved flags and rating factors have no column
            QCOMPARE(g->columnIndex(QStringLiteral("KILIT_9")), -1);
            QCOMPARE(g->columnIndex(QStringLiteral("TOP_KATSAYI")), -1);
            g->setColumnWidth(QStringLiteral("SEHIR"), 173);
            g->setColumnVisible(QStringLiteral("WEB_ID"), false);
            QVERIFY(f.close());
        }
        TFormServisler f;
        f.show();
        QCOMPARE(f.dealerGrid()->column(QStringLiteral("SEHIR"))->width, 173);
        QVERIFY(!f.dealerGrid()->visibleFields().contains(QStringLiteral("WEB_ID")));
        // Makes the column visible again and saves that by closing, as the settings file serves
        // the other cases of this run too.
        f.dealerGrid()->setColumnVisible(QStringLiteral("WEB_ID"), true);
        QVERIFY(f.close());
    }

    void singleInstanceEntry()
    {
        ScriptedUiScope ui;
        ShowDealerMasterData();
        QWidget *first = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormServisler"))
                first = w;
        QVERIFY(first);
        // Minimised first, so the second call has something to do: it must bring the same window
        // back and not open another.
        first->showMinimized();
        ShowDealerMasterData();
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += w->objectName() == QLatin1String("FormServisler");
        QCOMPARE(count, 1);
        QVERIFY(!first->isMinimized());
        // Deleted by hand, so that the window does not stay open for the following cases.
        delete first;
    }

    // The stored dealer "NORVA MERKEZ", changed by keyboard in each kind of editor: the editor
    // shows the change at once and "✓" stores it whole; the same again after the save and
    // after a cancel.
    void everyChangeOfAStoredDealerIsKept_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("values");   // what is typed or picked, three times
        QTest::newRow("text") << u"edtSerAdi2"_s << u"SER_ADI2"_s << u"text"_s
                              << QStringList{u"XY"_s, u"KUZEY ŞUBE"_s, u"GÜNEY İLÇE"_s};
        // Spin values are steps and not contents: +1 becomes 1 through toInt(). A tick needs no
        // value, so its three entries are empty and only fill the rounds.
        QTest::newRow("spin") << u"edtStokIskonto"_s << u"STOK_ISKONTO"_s << u"spin"_s << QStringList{u"+1"_s, u"+1"_s, u"+1"_s};
        QTest::newRow("tick") << u"chkKilit1"_s << u"KILIT_1"_s << u"tick"_s << QStringList{u""_s, u""_s, u""_s};
        QTest::newRow("combo") << u"cmbAracGrp"_s << u"ARAC_GRP"_s << u"combo"_s
                               << QStringList{u"Ticari"_s, u"Otobüs"_s, u"Binek"_s};
    }
    void everyChangeOfAStoredDealerIsKept()
    {
        QFETCH(QString, editor);
        QFETCH(QString, field);
        QFETCH(QString, kind);
        QFETCH(QStringList, values);
        ScriptedUiScope ui;
        TFormServisler f;
        Robot r(&f);
        // The SQL below names this dealer, so the form must have it as the current one from the
        // start.
        QCOMPARE(f.dealers().value(u"SER_KOD"_s).toString(), u"0000600181"_s);
        const QString sql = u"SELECT %1 FROM SERVISLR WHERE SER_KOD = '0000600181'"_s.arg(field);
        // Makes one change in the way its kind of editor needs and checks the display. The state
        // before is kept because a step and a tick are relative to it. Tab leaves the editor,
        // which ends the input. A failed check in here returns from the lambda only; the case goes
        // on but is reported as failed.
        auto change = [&](const QString &v) {
            const QString before = r.shown(editor);
            const bool wasTicked = kind == u"tick"_s && r.checked(editor);
            if (kind == u"text"_s) r.enter(editor, v);
            else if (kind == u"spin"_s) r.step(editor, v.toInt());
            else if (kind == u"tick"_s) r.tick(editor);
            else r.pick(editor, v);
            r.tab();
            // what the editor shows right after the change
            if (kind == u"text"_s || kind == u"combo"_s) QCOMPARE(r.shown(editor), v);
            else if (kind == u"spin"_s) QCOMPARE(r.shown(editor).toInt(), before.toInt() + v.toInt());
            else QCOMPARE(r.checked(editor), !wasTicked);
        };
        // Compares the column with the editor in the type of its kind. A combo shows a caption but
        // stores the data behind the entry, so currentData() is compared there.
        auto storedMatchesShown = [&] {
            const QVariant s = Robot::stored(sql);
            if (kind == u"text"_s) QCOMPARE(s.toString(), r.shown(editor));
            else if (kind == u"spin"_s) QCOMPARE(s.toInt(), r.shown(editor).toInt());
            else if (kind == u"tick"_s) QCOMPARE(s.toBool(), r.checked(editor));
            else QCOMPARE(s.toString(), r.find<QComboBox>(editor)->currentData().toString());
        };
        change(values[0]);
        r.click(u"navPost"_s);
        storedMatchesShown();
        change(values[1]);
        r.click(u"navPost"_s);
        storedMatchesShown();
        const QString saved = r.shown(editor);
        const bool savedTick = r.checked(editor);
        change(values[2]);
        r.click(u"navCancel"_s);
        QCOMPARE(r.shown(editor), saved);
        QCOMPARE(r.checked(editor), savedTick);
        // The same value again after the cancel: a form that still took it for entered would lose
        // this change.
        change(values[2]);
        r.click(u"navPost"_s);
        storedMatchesShown();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
    }

    void emptyDateBoxTakesATypedDate_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::newRow("Sözlş.Tarihi") << u"edtSozTrh"_s << u"SOZ_TRH"_s;
        QTest::newRow("Söz.Bit.Trh") << u"edtSozBitTrh"_s << u"SOZ_BIT_TRH"_s;
        QTest::newRow("TSE Tarihi") << u"edtTseTar"_s << u"TSE_TAR"_s;
    }
    // An empty date box of a stored dealer takes a date typed ddMMyyyy, "✓" stores it, and
    // removed again the box is empty and null is stored.
    void emptyDateBoxTakesATypedDate()
    {
        QFETCH(QString, editor);
        QFETCH(QString, field);
        // Empties the date first, whatever the database holds, so the box starts blank.
        db.exec(u"UPDATE SERVISLR SET %1 = NULL WHERE SER_KOD = '0000600181'"_s.arg(field));
        const QString sql = u"SELECT %1 FROM SERVISLR WHERE SER_KOD = '0000600181'"_s.arg(field);
        ScriptedUiScope ui;
        TFormServisler f;
        Robot r(&f);
        QCOMPARE(r.shown(editor).trimmed(), QString());
        r.typeInto(editor, u"15032026"_s);
        r.tab();
        // The eight digits 15032026 are read as day 15, month 03, year 2026; the dots are added by
        // the box.
        QCOMPARE(r.shown(editor), u"15.03.2026"_s);
        if (ScreenshotsWanted()) SaveScreenshot(&f, u"dealer_dates.png"_s);
        r.click(u"navPost"_s);
        QCOMPARE(Robot::stored(sql).toDate(), QDate(2026, 3, 15));
        r.clear(editor);
        QCOMPARE(r.shown(editor).trimmed(), QString());
        r.click(u"navPost"_s);
        QVERIFY(Robot::stored(sql).isNull());
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
    }

    void openCounterpartCellIsNotLost_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close box") << true;
        QTest::newRow("Kapat") << false;
    }
    // A counterpart name typed into its cell, the editor still open, then the form closed:
    // the form refuses as for any unsaved change, and the typed name is kept and can be saved.
    void openCounterpartCellIsNotLost()
    {
        QFETCH(bool, closeBox);
        // Exactly one counterpart, so row 0 of the grid is known and the last query returns a
        // single row.
        db.execScript(u"DELETE FROM BAYIMHTP WHERE BAYI_KOD = '0000600181';"
                "INSERT INTO BAYIMHTP (BAYI_KOD, MUH_TIP, MUH_KOD, MUH_AD) VALUES ('0000600181', 1, '0000600182', 'DEPO')"_s);
        ScriptedUiScope ui;
        TFormServisler f;
        Robot r(&f);
        r.typeInCell(u"GridMuhatap"_s, 0, u"MUH_AD"_s, u"ANA DEPO"_s);
        // Without this the case could pass with the name already taken over, and say nothing about
        // an editor still open.
        QVERIFY(r.cellEditorOpen(u"GridMuhatap"_s));
        if (closeBox) r.closeBox();
        else r.click(u"btnKapat"_s);
        QVERIFY(f.isVisible());
        // Comparing the whole list also proves that the refusal is shown once and nothing else is.
        QCOMPARE(ui->texts(), QStringList{u"Değişikliği Saklayın yada İptal ediniz!"_s});
        QCOMPARE(r.cellText(u"GridMuhatap"_s, 0, u"MUH_AD"_s), u"ANA DEPO"_s);
        r.click(u"navPost"_s);
        QCOMPARE(Robot::stored(u"SELECT MUH_AD FROM BAYIMHTP WHERE BAYI_KOD = '0000600181'"_s).toString(), u"ANA DEPO"_s);
    }
};

VELMORA_TEST_MAIN(TstServisler)
#include "tst_servisler.moc"
