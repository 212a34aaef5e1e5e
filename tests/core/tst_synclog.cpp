// The dealer synchronisation log on a real database: the row limit and filters bound as
// values, the operation typed with a quote matched literally, the grids showing what was
// read (a failed read keeps it), the grouped export read back, edits through the dealer
// database grid saved with "Sakla", and the permission actions with their confirmations
// and the write right.
#include "core/admin_forms/sync_log.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/check_combo.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

// Each test opens its own TFormSyncLog on the shared connection, which is also set as the main
// connection for the form to use. initTestCase fills BAYILOG once with known rows, and the
// expected counts in the tests follow from them. The usual path is to choose a tab, set the
// filters, click btnListele and then compare three views of the data: the form's dataset, the
// grid's view and a direct query. The tests on BAYIDB change its rows and do not restore them, so
// the order of the test functions matters there.
class TstSyncLog : public QObject {
    Q_OBJECT
    PgConnection db;
    // Asks the database itself, so a check sees what was really saved and not what the form still
    // holds in memory.
    QVariant dbValue(const QString &sql) { return db.exec(sql).value(0, 0); }

    // A missing widget ends the whole run with its name in the message, so callers can use the
    // pointer without a check.
    template <class W> static W *child(QWidget &f, const char *name)
    {
        auto *w = f.findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    static void click(QWidget &f, const char *name) { QTest::mouseClick(child<QPushButton>(f, name), Qt::LeftButton); }
    static void chooseDealer(QWidget &f, const QString &code)
    {
        auto *c = child<QComboBox>(f, "cmbBayi");
        // Index 0 stands for no dealer. An unknown code gives -1 from findData, which the check
        // below reports.
        c->setCurrentIndex(code.isEmpty() ? 0 : c->findData(code));
        QVERIFY(c->currentIndex() >= 0);
    }
    // What the grid's view holds: its rows and the text it draws in a cell.
    static int viewRows(GridView *g) { return g->treeView()->model()->rowCount(); }
    // Dataset rows and view rows differ once the grid is grouped or sorted, so the index is looked
    // up through the grid's model from the dataset's row number and the field name.
    static QModelIndex cell(GridView *g, int sourceRow, const char *field)
    {
        return g->gridModel()->indexOfSourceRow(sourceRow, g->columnIndex(QString::fromLatin1(field)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // One dealer's runs: operations with and without a sub-operation, and a later row with
        // an earlier time (the group summary is the latest time, not the first row's).
        db.exec(QStringLiteral("DELETE FROM BAYILOG"));
        // Dealer 0000600301 gets six rows, four of them SYNC_STOK, and dealer 0000600210 one more
        // SYNC_STOK. That makes the five rows expected when filtering by "Stok aktarımı" and the
        // six data rows of the export.
        db.exec(QStringLiteral("INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, ALT_ISLEM, SONUC) VALUES "
                               "('0000600301', TIMESTAMP '2026-12-01 09:00', 'SYNC', 'SYNC_STOK', NULL, 'OK'), "
                               "('0000600301', TIMESTAMP '2026-12-01 09:05', 'SYNC', 'SYNC_STOK', 'HAREKET', 'OK'), "
                               "('0000600301', TIMESTAMP '2026-12-02 22:00', 'SYNC', 'SYNC_ISEMRI', NULL, 'OK'), "
                               "('0000600301', TIMESTAMP '2026-12-01 23:00', 'SYNC', 'SRTA', NULL, 'Tamam'), "
                               "('0000600301', TIMESTAMP '2026-12-05 10:00', NULL, 'SYNC_STOK', NULL, 'geç'), "
                               "('0000600301', TIMESTAMP '2026-12-03 10:00', NULL, 'SYNC_STOK', NULL, 'erken'), "
                               "('0000600210', TIMESTAMP '2026-12-09 10:00', 'SYNC', 'SYNC_STOK', NULL, 'OK')"));
        // 120 rows are more than the limit of 100, so a list of exactly 100 proves the cut. They
        // are inserted last and therefore head a list sorted newest first. The doubled quote is
        // SQL notation; the stored operation is X'Y.
        db.exec(QStringLiteral("INSERT INTO BAYILOG (BAYI, TARIH, ISLEM, SONUC) "
                               "SELECT '0000600225', clock_timestamp(), 'X''Y', 'tırnaklı' FROM generate_series(1, 120)"));
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = t_user();
        // Y gives the right to write; readOnlyUserChangesNothing replaces it with O. A fresh user
        // before each test keeps that change from reaching the next one.
        CurrentUser.parametre = QStringLiteral("Y");
    }

    // The table holds 127 rows in all. A limit of 0 must give no rows, not an unlimited list. The
    // typed quote finds its 120 rows as plain text, while the text made of quotes and OR equals no
    // stored operation and finds none. The last row filters by the description shown to the user,
    // which has to be translated to the operation SYNC_STOK.
    void syncLogLimitAndFilters_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("field");   // a column of the first row shown
        QTest::addColumn<QString>("text");    // and its text
        QTest::newRow("newest 100 of all") << QString() << 100 << 100 << "SONUC" << "tırnaklı";
        QTest::newRow("zero rows") << QString() << 0 << 0 << QString() << QString();
        QTest::newRow("typed quote") << QStringLiteral("X'Y") << 1000 << 120 << "ISLEM" << "X'Y";
        QTest::newRow("typed quote, injection-shaped") << QStringLiteral("' OR ''='") << 1000 << 0 << QString() << QString();
        QTest::newRow("operation chosen by its text") << QStringLiteral("Stok aktarımı") << 1000 << 5 << "ACIKLAMA"
                                                      << "Stok aktarımı";
    }
    void syncLogLimitAndFilters()
    {
        QFETCH(QString, op);
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, field);
        QFETCH(QString, text);
        ScriptedUiScope ui;
        TFormSyncLog f;
        // nothing is read before "Listele"
        QVERIFY(!f.syncLog().isActive());
        // Typed into the combo box as free text, not selected, so texts that are not in its list
        // can be tried too.
        child<QComboBox>(f, "cmbIslem")->setEditText(op);
        child<QSpinBox>(f, "speKayitAdet")->setValue(count);
        click(f, "btnListele");
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(f.syncLog().recordCount(), rows);
        GridView *g = f.syncLogGrid();
        QCOMPARE(viewRows(g), rows);
        // The comparison needs two rows to look at; ROW_ID must fall from the first to the second.
        if (rows > 1) {   // newest first
            f.syncLog().first();
            const int a = f.syncLog().value(QStringLiteral("ROW_ID")).toInt();
            f.syncLog().next();
            QVERIFY(a > f.syncLog().value(QStringLiteral("ROW_ID")).toInt());
        }
        if (!field.isEmpty())
            QCOMPARE(g->treeView()->model()->index(0, g->columnIndex(field)).data().toString(), text);
    }

    void moduleLogFilter_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("modules");
        QTest::newRow("all") << QString() << 0 << QStringList{QStringLiteral("@VELMORA"), QString()};
        QTest::newRow("module versions") << QString() << 1 << QStringList{QStringLiteral("@VELMORA")};
        QTest::newRow("logins") << QString() << 2 << QStringList{QString()};
        QTest::newRow("dealer without rows") << QStringLiteral("0000600301") << 0 << QStringList();
    }
    void moduleLogFilter()
    {
        QFETCH(QString, dealer);
        QFETCH(int, filter);
        QFETCH(QStringList, modules);
        ScriptedUiScope ui;
        TFormSyncLog f;
        // The tab is chosen first, because btnListele reads the list of the tab that is open.
        f.pages()->setCurrentIndex(1);
        chooseDealer(f, dealer);
        child<QComboBox>(f, "cmbFiltre")->setCurrentIndex(filter);
        click(f, "btnListele");
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        GridView *g = f.moduleLogGrid();
        QStringList shown;
        for (int r = 0; r < viewRows(g); ++r)
            shown << g->treeView()->model()->index(r, g->columnIndex(QStringLiteral("MODULNAME"))).data().toString();
        // Both lists are sorted because the order of the module rows is not what is tested here.
        shown.sort();
        modules.sort();
        QCOMPARE(shown, modules);
        // Delete clears the dealer
        auto *bayi = child<QComboBox>(f, "cmbBayi");
        // Puts the combo box on a real entry first, so that Delete has something to clear.
        bayi->setCurrentIndex(1);
        QTest::keyClick(bayi, Qt::Key_Delete);
        QCOMPARE(bayi->currentIndex(), 0);
    }

    void failedReadKeepsTheRows()
    {
        ScriptedUiScope ui;
        TFormSyncLog f;
        click(f, "btnListele");
        // The record count was not set, so 100 is the form's own default limit, and the failed
        // read below must leave these rows standing.
        QCOMPARE(viewRows(f.syncLogGrid()), 100);
        db.exec(QStringLiteral("ALTER TABLE BAYILOG RENAME TO BAYILOG_GONE"));
        click(f, "btnListele");
        // The table gets its name back before anything is checked. A failed check leaves the test
        // function at once, and the later tests would then find no BAYILOG.
        db.exec(QStringLiteral("ALTER TABLE BAYILOG_GONE RENAME TO BAYILOG"));
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->messages.first().kind, MsgKind::Error);
        QCOMPARE(viewRows(f.syncLogGrid()), 100);
        QCOMPARE(f.syncLog().recordCount(), 100);
    }

    void groupedExportAndScreenshots()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bayilog.xls"));
        TFormSyncLog f;
        f.resize(1250, 560);
        f.show();
        chooseDealer(f, QStringLiteral("0000600301"));
        child<QSpinBox>(f, "speKayitAdet")->setValue(1000);
        click(f, "btnListele");
        GridView *g = f.syncLogGrid();
        g->groupBy({QStringLiteral("ISLEM")});
        g->expandAll();
        // The file question opens during the click on btnExcel, so the name is queued before it.
        ui->fileName(file);
        click(f, "btnExcel");
        // kind "E" writes the workbook under the chosen name with its own extension and opens it
        const QString written = dir.filePath(QStringLiteral("bayilog.xlsx"));
        QVERIFY(QFile::exists(written));
        QCOMPARE(ui->openedUrls.size(), 1);
        QProcess py;
        // The workbook is read by a separate library. Rows with a value beyond the first column
        // count as data, the others as group captions. The script prints the header, the captions,
        // the number of data rows with their distinct user, sub-operation and description texts,
        // and the time of the row "geç". Six data rows give five distinct combinations, as "geç"
        // and "erken" agree in these columns. strftime works on real dates alone, so a date
        // exported as text would fail.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "rows=list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True))\n"
                                 "print('|'.join(rows[0]))\n"
                                 "data=[r for r in rows[1:] if any(v is not None for v in r[1:])]\n"
                                 "print('\\n'.join(r[0] for r in rows[1:] if r not in data))\n"
                                 "print(len(data), sorted({(r[4] or '', r[8] or '', r[10] or '', r[11] or '') for r in data}))\n"
                                 "print([r[3].strftime('%d.%m.%Y %H:%M') for r in data if r[5]=='geç'])\n"),
                  written});
        QVERIFY(py.waitForFinished(30000));
        // Error output is appended, so a Python failure appears in the comparison instead of a
        // mere missing text.
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError()).trimmed(),
                 QStringLiteral("Kayıt No|Bayi Kod|Bayi Adı|Tarih|User|Sonuç|Err.No|Err.Loc.|Altİşlem|Ses.Id|"
                                "İşlem Açıklama|Alt İşlem Açıklama\n"
                                "İşlem : SRTA (Tarih En Büyük: 01.12.2026 23:00:00)\n"
                                "İşlem : SYNC_ISEMRI (Tarih En Büyük: 02.12.2026 22:00:00)\n"
                                "İşlem : SYNC_STOK (Tarih En Büyük: 05.12.2026 10:00:00)\n"
                                "6 [('', '', 'Stok aktarımı', ''), ('SYNC', '', '', ''), "
                                "('SYNC', '', 'Stok aktarımı', ''), ('SYNC', '', 'İş emri aktarımı', ''), "
                                "('SYNC', 'HAREKET', 'Stok aktarımı', 'Stok hareketleri')]\n"
                                "['05.12.2026 10:00']"));

        // the third tab exports nothing and asks for no file
        f.pages()->setCurrentIndex(2);
        click(f, "btnExcel");
        // The count is still 1 from the first export, which shows that this click opened nothing.
        QCOMPARE(ui->openedUrls.size(), 1);

        click(f, "btnListele");
        SaveScreenshot(&f, QStringLiteral("synclog_bayivt.png"));
        f.pages()->setCurrentIndex(1);
        chooseDealer(f, QString());
        click(f, "btnListele");
        SaveScreenshot(&f, QStringLiteral("synclog_modul.png"));
        f.pages()->setCurrentIndex(0);
        SaveScreenshot(&f, QStringLiteral("synclog_sync.png"));
        QVERIFY(ui->messages.isEmpty());
    }

    // Three columns of one dealer are changed by three routes: a mouse click, a cell editor and a
    // direct setData. The grid shows the changes at once while the table keeps the old values
    // until btnSakla is clicked.
    void gridEditSavedWithSakla()
    {
        db.exec(QStringLiteral("UPDATE BAYIDB SET IZIN = 1, VPNVAR = 0, SYNYETKI = '01' WHERE BAYI = '0000600301'"));
        const QString before = QStringLiteral("1/0/01");
        auto stored = [this] {
            return dbValue(QStringLiteral("SELECT IZIN || '/' || VPNVAR || '/' || SYNYETKI FROM BAYIDB "
                                          "WHERE BAYI = '0000600301'")).toString();
        };
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.resize(1100, 500);
        f.show();
        f.pages()->setCurrentIndex(2);
        click(f, "btnListele");
        GridView *g = f.dealerDbGrid();
        QVERIFY(f.dealerDbs().locate(QStringLiteral("BAYI"), QStringLiteral("0000600301")));
        const int row = f.dealerDbs().recNo();
        QCOMPARE(g->currentSourceRow(), row);
        QAbstractItemModel *m = g->treeView()->model();
        // the key and the names are not edited
        QVERIFY(!(m->flags(cell(g, row, "BAYI")) & Qt::ItemIsEditable));
        // The flag merely tells the view not to open an editor; the model must refuse the write as
        // well.
        QVERIFY(!m->setData(cell(g, row, "SRVNAME"), QStringLiteral("X")));
        // a click on the permission's box flips it
        const QRect r = g->treeView()->visualRect(cell(g, row, "IZIN"));
        // Item views receive their mouse events through the viewport, and visualRect is given in
        // its coordinates.
        QTest::mouseClick(g->treeView()->viewport(), Qt::LeftButton, {}, r.center());
        // the rights through their check list
        const QModelIndex rights = cell(g, row, "SYNYETKI");
        QAbstractItemDelegate *d = g->treeView()->itemDelegateForIndex(rights);
        // The delegate is driven by hand with the steps a view takes for an edit: create the
        // editor, load it from the cell, write it back. In SYNYETKI each character stands for one
        // entry of the check list: "01" leaves the first unticked and ticks the second, and
        // ticking the first gives "11". The unique_ptr deletes the editor before the form that
        // holds its parent.
        std::unique_ptr<QWidget> editor(d->createEditor(g->treeView()->viewport(), {}, rights));
        auto *combo = qobject_cast<CheckCombo *>(editor.get());
        QVERIFY(combo);
        d->setEditorData(combo, rights);
        QCOMPARE(combo->itemCaption(0), QStringLiteral("Satış"));
        QVERIFY(!combo->isChecked(0));
        QVERIFY(combo->isChecked(1));
        combo->setChecked(0, true);
        d->setModelData(combo, m, rights);
        QVERIFY(m->setData(cell(g, row, "VPNVAR"), 1));
        // shown at once, written only by "Sakla"
        QCOMPARE(static_cast<QStyledItemDelegate *>(d)->displayText(rights.data(), QLocale()),
                 QStringLiteral("Satış;Servis"));
        QCOMPARE(cell(g, row, "SYNYETKI").data(Qt::EditRole).toString(), QStringLiteral("11"));
        QCOMPARE(stored(), before);
        click(f, "btnSakla");
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        // All three edits arrive together: IZIN 1 to 0 by the click, VPNVAR 0 to 1, SYNYETKI "01"
        // to "11".
        QCOMPARE(stored(), QStringLiteral("0/1/11"));
        QVERIFY(!f.dealerDbs().isEditing());
    }

    // Works through the actions on one dealer in a fixed sequence, each step starting from the
    // values the previous one left. An action has to save pending edits, ask where a question
    // belongs to it, write to the table and read the list again without losing the current row.
    void dealerDatabaseActions()
    {
        db.exec(QStringLiteral("UPDATE BAYIDB SET VPN = NULL, IZIN = 1 WHERE BAYI = '0000600210'"));
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.show();
        // before the list is read nothing is asked and nothing changes
        f.removeVpnLocks();
        QVERIFY(ui->questions.isEmpty());
        f.pages()->setCurrentIndex(2);
        click(f, "btnListele");
        QVERIFY(f.dealerDbs().locate(QStringLiteral("BAYI"), QStringLiteral("0000600210")));
        f.toggleVpn();   // empty counts as 1: becomes 0
        QCOMPARE(dbValue(QStringLiteral("SELECT VPN FROM BAYIDB WHERE BAYI = '0000600210'")).toInt(), 0);
        QVERIFY(!dbValue(QStringLiteral("SELECT VPNUPDATE FROM BAYIDB WHERE BAYI = '0000600210'")).isNull());
        // re-read, back on the same row, in the grid too
        QCOMPARE(f.dealerDbs().value(QStringLiteral("BAYI")).toString(), QStringLiteral("0000600210"));
        QCOMPARE(f.dealerDbGrid()->currentSourceRow(), f.dealerDbs().recNo());
        QCOMPARE(cell(f.dealerDbGrid(), f.dealerDbs().recNo(), "VPN").data(Qt::EditRole).toInt(), 0);
        // Ctrl+Alt+S on the grid inverts the permission after Yes
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Key events and shortcuts need an active window and the focus on the grid, so both are
        // arranged before the key is sent.
        f.dealerDbGrid()->treeView()->setFocus();
        ui->answer(Answer::Yes);
        QTest::keyClick(f.dealerDbGrid()->treeView(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(ui->shown(QStringLiteral("Bayi izin durumunu değiştirmek istiyor musunuz?")));
        QCOMPARE(dbValue(QStringLiteral("SELECT IZIN FROM BAYIDB WHERE BAYI = '0000600210'")).toInt(), 0);
        ui->answer(Answer::No);
        f.invertPermission();
        // IZIN was 0 after the Yes above, and No has to leave it there.
        QCOMPARE(dbValue(QStringLiteral("SELECT IZIN FROM BAYIDB WHERE BAYI = '0000600210'")).toInt(), 0);
        // a pending grid edit is written before an action, never overwritten by it
        QAbstractItemModel *m = f.dealerDbGrid()->treeView()->model();
        QVERIFY(m->setData(cell(f.dealerDbGrid(), f.dealerDbs().recNo(), "SYNYETKI"), QStringLiteral("10")));
        QTest::keyClick(f.dealerDbGrid()->treeView(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        // The edit "10" was never saved with btnSakla, so finding it in the table shows that the
        // shortcut's action saved it first.
        QCOMPARE(dbValue(QStringLiteral("SELECT SYNYETKI || '/' || VPNVAR FROM BAYIDB WHERE BAYI = '0000600210'")).toString(),
                 QStringLiteral("10/0"));
        ui->answer(Answer::Yes);
        click(f, "btnVpnHat");
        QVERIFY(ui->shown(QStringLiteral("Bayi vpn izinleri vpn hatlara ayarlamak istiyor musunuz?")));
        // VPN now equals VPNVAR for both dealers. The 1 of dealer 0000600301 comes from
        // gridEditSavedWithSakla, which ran earlier and left VPNVAR at 1 there, so moving or
        // skipping that test can change this result.
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(BAYI || '=' || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString(),
                 QStringLiteral("0000600210=0,0000600301=1"));
        ui->answer(Answer::Yes);
        click(f, "btnVpnKaldir");
        QVERIFY(ui->shown(QStringLiteral("Tüm bayi vpn izinlerini kaldırmak istiyor musunuz?")));
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(BAYI || '=' || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString(),
                 QStringLiteral("0000600210=0,0000600301=0"));
        QCOMPARE(f.dealerDbs().value(QStringLiteral("BAYI")).toString(), QStringLiteral("0000600210"));
        QVERIFY(ui->drained());
    }

    // Without the write right, the refusal is checked at each level: disabled buttons, a cell that
    // cannot be edited, a model that rejects setData, actions that return before asking, and a
    // dataset that throws on edit.
    void readOnlyUserChangesNothing()
    {
        CurrentUser.parametre = QStringLiteral("O");
        // In PostgreSQL a NULL in the joined text makes the whole text NULL, and string_agg leaves
        // it out. The snapshot covers both dealers because the test before this one set VPN to 0
        // for them.
        const QString before = dbValue(QStringLiteral("SELECT string_agg(BAYI || IZIN || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString();
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.pages()->setCurrentIndex(2);
        click(f, "btnListele");
        QVERIFY(!child<QPushButton>(f, "btnVpnKaldir")->isEnabled());
        QVERIFY(!child<QPushButton>(f, "btnSakla")->isEnabled());
        GridView *g = f.dealerDbGrid();
        QVERIFY(!(g->treeView()->model()->flags(cell(g, 0, "IZIN")) & Qt::ItemIsEditable));
        QVERIFY(!g->treeView()->model()->setData(cell(g, 0, "IZIN"), 0));
        f.toggleVpn();
        f.invertPermission();
        f.removeVpnLocks();
        // No answer was queued for the three actions, and none of them may ask: the right is
        // checked before the question.
        QVERIFY(ui->questions.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, f.dealerDbs().edit());
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(BAYI || IZIN || VPN, ',' ORDER BY BAYI) FROM BAYIDB")).toString(), before);
    }
};

VELMORA_TEST_MAIN(TstSyncLog)
#include "tst_synclog.moc"
