// The dealer master-data form on a real database: a dealer created, edited and found again,
// the computed columns, counterparts saved with their dealer, the bulk assignments over the
// shown dealers in one transaction, the export and the read-only user.
#include "core/admin_forms/admin_entries.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/masterdata/servisler.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

class TstServisler : public QObject {
    Q_OBJECT
    PgConnection db;

    QVariant dbValue(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    template <class W> static W *child(QWidget &f, const char *name)
    {
        auto *w = f.findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    static void click(QWidget &f, const char *name) { QTest::mouseClick(child<QAbstractButton>(f, name), Qt::LeftButton); }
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

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.parametre = QStringLiteral("Y");
    }

    void dealerCreatedEditedAndFoundAgain()
    {
        ScriptedUiScope ui;
        {
            TFormServisler f;
            f.show();
            QCOMPARE(f.dealers().recordCount(), 6);
            click(f, "navInsert");
            type(f, "edtSerKod", QStringLiteral("0000600999"));
            type(f, "edtSerAdi", QStringLiteral("YENİ BAYİ OTOMOTİV"));
            type(f, "edtSerAdi2", QStringLiteral("YENİ BAYİ"));
            type(f, "edtClaimKod", QStringLiteral("0999"));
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

        // A fresh form finds it through the grid filter, edits it and adds a counterpart.
        ScriptedUiScope ui2;
        TFormServisler f;
        f.show();
        type(f, "edtFiltre", QStringLiteral("yeni bayi"));
        QCOMPARE(f.dealers().recordCount(), 1);
        QCOMPARE(child<QLineEdit>(f, "edtSerKod")->text(), QStringLiteral("0000600999"));
        child<QSpinBox>(f, "edtBeyzBoy")->setValue(5);
        f.dealers().setValue(QStringLiteral("BOLGE_POT"), 50.0);
        click(f, "btnMuhYeni");
        QCOMPARE(f.counterparts().value(QStringLiteral("MUH_TIP")).toInt(), 1);
        QCOMPARE(f.dealers().state(), Dataset::Edit);
        f.counterparts().setValue(QStringLiteral("MUH_KOD"), QStringLiteral("0000600998"));
        f.counterparts().setValue(QStringLiteral("MUH_AD"), QStringLiteral("YENİ BAYİ DEPO"));
        click(f, "navPost");
        QVERIFY2(ui2->messages.isEmpty(), qPrintable(ui2->texts().join('|')));
        QCOMPARE(dbValue(QStringLiteral("SELECT BEYZ_TOP FROM SERVISLR WHERE SER_KOD = :K"), k).toInt(), 9);
        QCOMPARE(dbValue(QStringLiteral("SELECT TOP_KATSAYI FROM SERVISLR WHERE SER_KOD = :K"), k).toDouble(), 12.0);
        QCOMPARE(dbValue(QStringLiteral("SELECT MUH_TIP || '/' || MUH_KOD FROM BAYIMHTP WHERE BAYI_KOD = :K"), k)
                     .toString(),
                 QStringLiteral("1/0000600998"));
        db.exec(QStringLiteral("DELETE FROM BAYIMHTP WHERE BAYI_KOD = :K"), k);
        db.exec(QStringLiteral("DELETE FROM SERVISLR WHERE SER_KOD = :K"), k);
    }

    void closingWhileEditingIsRefused()
    {
        ScriptedUiScope ui;
        TFormServisler f;
        f.show();
        type(f, "edtSerAdi2", QStringLiteral("X"));
        QVERIFY(!f.close());
        QVERIFY(ui->shown(QStringLiteral("Değişikliği Saklayın yada İptal ediniz!")));
        click(f, "navCancel");
        QVERIFY(f.close());
    }

    void bulkPermissionOverFilteredDealers()
    {
        db.exec(QStringLiteral("UPDATE SERVISLR SET KILIT_7 = false"));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormServisler f;
        f.show();
        type(f, "edtFiltre", QStringLiteral("bursa"));
        QCOMPARE(f.dealers().recordCount(), 2);
        auto *izin = child<QComboBox>(f, "cmbIzin");
        izin->setCurrentIndex(izin->findData(QStringLiteral("KILIT_7")));
        click(f, "btnIzinAta");
        QVERIFY(ui->shown(QStringLiteral("Filtrelenen Tüm Bayilere Atamak istiyor musunuz?")));
        QCOMPARE(dbValue(QStringLiteral("SELECT string_agg(SER_KOD, ',' ORDER BY SER_KOD) FROM SERVISLR WHERE KILIT_7"))
                     .toString(),
                 QStringLiteral("0000600301,0000600400"));
        // "<seçiniz>" changes nothing and asks nothing
        izin->setCurrentIndex(0);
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
        db.execScript(QStringLiteral("DROP TRIGGER TST_REFUSE ON SERVISLR; DROP FUNCTION TST_REFUSE();"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM SERVISLR WHERE SAT_KILIT_GUN <> 30")).toInt(), 0);
        for (int r = 0; r < f.dealers().recordCount(); ++r) {
            f.dealers().setRecNo(r);
            QCOMPARE(f.dealers().value(QStringLiteral("SAT_KILIT_GUN")).toInt(), 30);
        }
        QVERIFY(!f.dealers().updatesPending());
        // The same assignment succeeds once the refusal is gone.
        ui->answer(Answer::Yes);
        click(f, "btnGunAta");
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM SERVISLR WHERE SAT_KILIT_GUN IS DISTINCT FROM 45")).toInt(), 0);
    }

    void readOnlyUserChangesNothing_data()
    {
        QTest::addColumn<QString>("letter");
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
        f.assignDays();
        QVERIFY(ui->messages.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, f.dealers().edit());
    }

    void fieldRepresentativesFollowTheOrganisation_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QStringList>("names");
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
        ScriptedUiScope ui;
        TFormServisler f;
        f.show();
        f.dealers().edit();
        f.dealers().setValue(QStringLiteral("ORG_TIP"), org);
        auto *saha = child<QComboBox>(f, "cmbPerSaha");
        saha->showPopup();
        saha->hidePopup();
        QStringList got;
        for (int i = 0; i < saha->count(); ++i)
            got << saha->itemText(i);
        QCOMPARE(got, names);
        // the parts representative is never narrowed
        QCOMPARE(child<QComboBox>(f, "cmbPerYp")->count(), 4);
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
        f.exportGrid();
        QVERIFY(QFile::exists(file));
        QProcess py;
        py.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import zipfile,sys,re; z=zipfile.ZipFile(sys.argv[1]); "
                                 "s=z.read('xl/sharedStrings.xml').decode(); w=z.read('xl/worksheets/sheet1.xml').decode(); "
                                 "print(len(re.findall('<row ', w)), 'Bayi Kod' in s, '0000600181' in s)"),
                  file});
        QVERIFY(py.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError()).trimmed(),
                 QStringLiteral("7 True True"));
        f.resize(1200, 820);
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        QVERIFY(f.grab().save(shots + QStringLiteral("/servisler.png")));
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
        first->showMinimized();
        ShowDealerMasterData();
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += w->objectName() == QLatin1String("FormServisler");
        QCOMPARE(count, 1);
        QVERIFY(!first->isMinimized());
        delete first;
    }
};

VELMORA_TEST_MAIN(TstServisler)
#include "tst_servisler.moc"
