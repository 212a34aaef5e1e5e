// Test drive reports: a report started from the card (saved, on the card, reopened), the staff
// pick and its cancel, new numbers from eight connections at once, the brand by kind and by
// setting, the transferred flag, the close rule while editing, a report without a prospect,
// and the list: kinds, searches, the prospect joined by dealer and number, delete, pick, cancel.
#include "admin/dealer_staff.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "sales/potential_customer_card.h"
#include "sales/sales_services.h"
#include "sales/test_drives.h"
#include "tests/sales/potential_customer_fixture.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The dealer staff picker: chooses the staff code, or cancels with an empty code.
std::function<int(QDialog *)> pickStaff(const QString &code)
{
    return [code](QDialog *d) {
        auto *f = static_cast<TFormPersonBr *>(d);
        if (code.isEmpty() || !f->table().locate(u"ISCI_KOD"_s, code)) return int(QDialog::Rejected);
        f->onSelect();
        return int(QDialog::Accepted);
    };
}

QList<int> numbers(const Dataset *d)
{
    QList<int> out;
    for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, u"TEST_NO"_s).toInt();
    return out;
}

} // namespace

class TstTestDrives : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    std::unique_ptr<Clock> m_previousClock;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_previousClock = setClock(std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
    }
    void cleanupTestCase()
    {
        setClock(std::move(m_previousClock));
    }
    void init()
    {
        CurrentUser = SalesUser();
        LoadProspects(db);
    }

    // "Yeni Test Sürüşü" on the card: a new-car report for the card's dealer and prospect, the
    // staff picked with "Sec &1" (a cancelled pick keeps it), saved, on the card at once, and
    // the report form shows it again with its prospect.
    void startedFromTheCard()
    {
        ScriptedUiScope ui;
        QString brand, dealer, staffAfterCancel, prospectShown;
        bool buttonsFollowInsert = false, brandHidden = false;
        double prospect = 0;
        QDate date;
        ui->onDialog(u"FormTestSurusPalix"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormTestSurusPalix *>(d);
            if (f->QTest->state() != Dataset::Insert) return int(QDialog::Rejected);
            brand = f->QTest->value(u"TEST_MARKA"_s).toString();
            dealer = f->QTest->value(u"BAYI_KOD"_s).toString();
            prospect = f->QTest->value(u"MUS_PMNO"_s).toDouble();
            date = f->QTest->value(u"TARIH"_s).toDate();
            buttonsFollowInsert = Widget<QPushButton>(d, u"btnSecPer"_s)->isEnabled()
                                  && !Widget<QPushButton>(d, u"btnKapat"_s)->isEnabled();
            brandHidden = Widget(d, u"TEST_MARKA"_s)->isHidden();
            prospectShown = Widget<QLineEdit>(d, u"pm_PM_AD"_s)->text();
            Widget<QPushButton>(d, u"btnSecPer"_s)->click();
            Widget<QPushButton>(d, u"btnSecPer"_s)->click();
            staffAfterCancel = f->QTest->value(u"PER_KOD"_s).toString();
            f->QTest->setValue(u"TEST_MODEL"_s, u"CITY"_s);
            f->QTest->setValue(u"TEST_MESAFE"_s, 18);
            f->QTest->setValue(u"DEGER1"_s, u"I"_s);
            SaveScreenshot(d, u"test_drive_new.png"_s);
            Widget<QPushButton>(d, u"btnSakla"_s)->click();
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormPersonBr"_s, pickStaff(u"S2"_s));
        ui->onDialog(u"FormPersonBr"_s, pickStaff(QString()));
        TFormPotansiyelMusteri card;
        card.openProspect(u"0000600210"_s, 900);
        QVERIFY(card.QTest->isEmpty());
        Widget<QPushButton>(&card, u"btnYeniTest"_s)->click();
        QVERIFY(buttonsFollowInsert);
        QVERIFY(brandHidden);
        QCOMPARE(prospectShown, u"Ayşe Çınar"_s);
        QCOMPARE(brand, u"PALIX"_s);
        QCOMPARE(dealer, u"0000600210"_s);
        QCOMPARE(prospect, 900.0);
        QCOMPARE(date, QDate(2026, 12, 15));
        QCOMPARE(staffAfterCancel, u"S2"_s);
        QCOMPARE(numbers(card.QTest), QList<int>{1});
        QCOMPARE(card.QTest->value(u"TEST_MODEL"_s).toString(), u"CITY"_s);
        const PgResult row = db.exec(u"SELECT PER_KOD, AKTARILDI, IKINCIEL, BAYI_KOD FROM TESTSRS WHERE TEST_NO = 1"_s);
        QCOMPARE(row.value(0, 0).toString(), u"S2"_s);
        QCOMPARE(row.value(0, 1).toBool(), false);
        QCOMPARE(row.value(0, 2).toBool(), false);

        QString shownName;
        ui->onDialog(u"FormTestSurusPalix"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormTestSurusPalix *>(d);
            if (!f->QTest->locate(u"TEST_NO"_s, 1)) return int(QDialog::Rejected);
            shownName = Widget<QLineEdit>(d, u"pm_PM_AD"_s)->text();
            SaveScreenshot(d, u"test_drive_report.png"_s);
            return int(QDialog::Rejected);
        });
        ShowTestDriveReport(0, 0, 0);
        QCOMPARE(shownName, u"Ayşe Çınar"_s);
        QVERIFY(ui->drained());
    }

    // Eight connections saving new reports at once get eight times twenty different numbers.
    void numbersFromEightConnections()
    {
        TFormTestSurusPalix form(0);
        const QString insert = form.QTest->insertSql();
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                try {
                    PgConnection c;
                    c.open(SalesDbSettings());
                    QVariantMap p;
                    const QRegularExpression re(u":([A-Z_0-9]+)"_s);
                    for (auto it = re.globalMatch(insert); it.hasNext();) p.insert(it.next().captured(1), QVariant());
                    p[u"MUS_PMNO"_s] = 900.0 + t;
                    p[u"BAYI_KOD"_s] = u"0000600210"_s;
                    for (int i = 0; i < 20; ++i) c.exec(insert, p);
                } catch (...) {
                    ++failures;
                }
            });
        for (auto &th : threads) th.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count(u"SELECT count(DISTINCT TEST_NO) FROM TESTSRS"_s), 160);
        QCOMPARE(count(u"SELECT max(TEST_NO) FROM TESTSRS"_s), 160);
    }

    // New-car reports take the brand setting ("PALIX" unless set); second-hand ones no brand.
    void brandByKindAndSetting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("brand");
        QTest::newRow("new car") << 0 << QString() << u"PALIX"_s;
        QTest::newRow("new car, brand set") << 0 << u"ORVEX"_s << u"ORVEX"_s;
        QTest::newRow("second-hand") << 1 << u"ORVEX"_s << QString();
    }
    void brandByKindAndSetting()
    {
        QFETCH(int, kind);
        QFETCH(QString, setting);
        QFETCH(QString, brand);
        QTemporaryFile ini;
        QVERIFY(ini.open());
        ini.write(setting.isEmpty() ? QByteArray() : ("[Sales]\nTestDriveBrand=" + setting.toUtf8() + "\n"));
        ini.flush();
        qputenv("VELMORA_INSTALL_INI", QFile::encodeName(ini.fileName()));
        TFormTestSurusPalix f(kind);
        f.openTable();
        f.startNew(u"0000600210"_s, 900);
        qunsetenv("VELMORA_INSTALL_INI");
        QCOMPARE(f.QTest->value(u"TEST_MARKA"_s).toString(), brand);
        QCOMPARE(f.windowTitle(), kind == 1 ? u"İkinci El Test Sürüşü"_s : u"Test Sürüşü"_s);
        QCOMPARE(Widget(&f, u"TEST_MARKA"_s)->isHidden(), kind == 0);
        QCOMPARE(f.QTest->value(u"IKINCIEL"_s).toBool(), kind == 1);
        f.QTest->cancel();
    }

    // Editing and saving an existing report clears its transferred flag; leaving while editing
    // is refused with the form's text; a report without a prospect number is not saved.
    void savingAndLeaving()
    {
        db.exec(u"INSERT INTO TESTSRS (TEST_NO, MUS_PMNO, BAYI_KOD, AKTARILDI, IKINCIEL) VALUES (7, 900, '0000600210', true, NULL)"_s);
        ScriptedUiScope ui;
        TFormTestSurusPalix f(0);
        f.openTable();
        f.show();
        QCOMPARE(numbers(f.QTest), QList<int>{7});   // a null kind is a new-car report
        Widget<QPushButton>(&f, u"btnEditRow"_s)->click();
        f.QTest->setValue(u"ACIKLAMA"_s, u"Not"_s);
        QVERIFY(!f.closeForm());
        QVERIFY(ui->shown(u"Değişikliği Saklayın yada İptal edin!"_s));
        Widget<QPushButton>(&f, u"btnSakla"_s)->click();
        QCOMPARE(db.exec(u"SELECT AKTARILDI FROM TESTSRS WHERE TEST_NO = 7"_s).value(0, 0).toBool(), false);

        Widget<QPushButton>(&f, u"btnInsert"_s)->click();
        Widget<QPushButton>(&f, u"btnSakla"_s)->click();
        QCOMPARE(f.QTest->state(), Dataset::Insert);
        QVERIFY(ui->messages.size() >= 2);
        QCOMPARE(count(u"SELECT count(*) FROM TESTSRS"_s), 1);
        Widget<QPushButton>(&f, u"btnVazgec"_s)->click();
        QVERIFY(f.closeForm());
    }

    // The list: the kind's reports with their prospect joined by dealer and number (a report
    // without a dealer shows none), the name search (begins with, newest first), all after the
    // question, a date, delete after the question, and "&Sec" moving the report form.
    void list()
    {
        db.execScript(u"INSERT INTO TESTSRS (TEST_NO, TARIH, MUS_PMNO, BAYI_KOD, IKINCIEL, TEST_MODEL) VALUES"
                      " (1, '2026-12-01', 900, '0000600210', false, 'CITY'), (2, '2026-12-05', 900, '0000600301', NULL, 'TOURLINE'),"
                      " (3, '2026-12-03', 900, NULL, false, 'CITY'), (4, '2026-12-04', 901, '0000600210', true, 'CARGO'),"
                      " (5, '2026-12-02', 901, '0000600210', false, 'CARGO')"_s);
        ScriptedUiScope ui;
        TFormTestSurusBr l(1, 0);
        QCOMPARE(l.windowTitle(), u"Test Sürüş Listesi"_s);
        QVERIFY(l.QList->isEmpty());
        ui->answer(Answer::Yes);
        QTest::keyClick(l.edAd, Qt::Key_Return);
        QVERIFY(ui->shown(u"Tüm Kayıtları Görmek İstiyor musunuz?"_s));
        QCOMPARE(numbers(l.QList), (QList<int>{2, 3, 5, 1}));
        QStringList names;
        for (int r = 0; r < l.QList->recordCount(); ++r) names << l.QList->rowValue(r, u"PM_AD"_s).toString();
        QCOMPARE(names, (QStringList{u"José Ulaşım Turizm"_s, QString(), u"Güneş Işık Lojistik A.Ş."_s, u"Ayşe Çınar"_s}));
        SaveScreenshot(&l, u"test_drive_list.png"_s);
        l.edAd->setText(u"ay"_s);
        l.searchName();
        QCOMPARE(numbers(l.QList), QList<int>{1});
        l.dtTarih->setDate(QDate(2026, 12, 2));
        l.searchDate();
        QCOMPARE(numbers(l.QList), QList<int>{5});
        ui->answer(Answer::No);
        l.btnSilClick();
        ui->answer(Answer::Yes);
        l.btnSilClick();
        QVERIFY(ui->shown(u"Kayıt Silinsin mi?"_s));
        QCOMPARE(count(u"SELECT count(*) FROM TESTSRS WHERE TEST_NO = 5"_s), 0);
        QVERIFY(l.QList->isEmpty());

        TFormTestSurusBr second(0, 1);
        QCOMPARE(second.windowTitle(), u"İkinci El Test Sürüş Listesi"_s);
        ui->answer(Answer::No);
        second.searchName();   // the question answered with No: nothing listed
        QVERIFY(second.QList->isEmpty());

        // "&Sec" in the report form: a pick moves to the report, a cancel leaves it where it was.
        ui->onDialog(u"FormTestSurusBr"_s, [](QDialog *d) {
            auto *b = static_cast<TFormTestSurusBr *>(d);
            b->dtTarih->setDate(QDate(2026, 12, 3));
            b->searchDate();
            b->btnSecClick();
            return int(QDialog::Accepted);
        });
        ui->onDialog(u"FormTestSurusBr"_s, [](QDialog *) { return int(QDialog::Rejected); });
        TFormTestSurusPalix f(0);
        f.openTable();
        f.QTest->first();
        Widget<QPushButton>(&f, u"btnSec"_s)->click();
        QCOMPARE(f.QTest->value(u"TEST_NO"_s).toInt(), 3);
        QCOMPARE(Widget<QLineEdit>(&f, u"pm_PM_AD"_s)->text(), QString());
        Widget<QPushButton>(&f, u"btnSec"_s)->click();
        QCOMPARE(f.QTest->value(u"TEST_NO"_s).toInt(), 3);
        f.QTest->locate(u"TEST_NO"_s, 2);
        QCOMPARE(Widget<QLineEdit>(&f, u"pm_PM_AD"_s)->text(), u"José Ulaşım Turizm"_s);
    }

    void pickAndCancelTheList()
    {
        db.exec(u"INSERT INTO TESTSRS (TEST_NO, TARIH, MUS_PMNO, BAYI_KOD, IKINCIEL) VALUES (4, '2026-12-04', 901, '0000600210', true)"_s);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        ui->onDialog(u"FormTestSurusBr"_s, [](QDialog *d) {
            auto *b = static_cast<TFormTestSurusBr *>(d);
            if (Widget<QPushButton>(d, u"btnYeni"_s)->isEnabled()) return int(QDialog::Rejected);
            QTest::keyClick(b->edAd, Qt::Key_Return);
            QTest::keyClick(b->grid->treeView(), Qt::Key_Return);
            return b->chosen >= 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        ui->onDialog(u"FormTestSurusBr"_s, [](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(ShowTestDriveList(2, 1).RapNo, 4);
        QCOMPARE(ShowTestDriveList(1, 1).RapNo, -1);
    }
};

VELMORA_TEST_MAIN(TstTestDrives)
#include "tst_test_drives.moc"
