// The firm and year selection: the update program's start, the remembered choice, the firm
// state it fills, a year that is not a number, and the close signal of the update program.
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/close_signal.h"
#include "core/startup/firm_select.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Tests the firm selection dialog against a firm table in the test database. Settings written
// beforehand decide what connectToHeadquarters preselects in the combo boxes, and a click on the
// OK button then fills the global firm state and saves the choice. initTestCase sets up the
// environment and the firm rows once, and init() clears the global state and the remembered choice
// before each test and data row. The remaining tests cover the start of the update program and a
// close request from outside.
class TestStartupFirm : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    std::unique_ptr<PgConnection> hq;

    static QString setting(const char *key)
    {
        return GetRegistryValue(QString(), QStringLiteral("Login"), QString::fromLatin1(key), StoreRegistry);
    }
    static void remember(const QString &firm, const QString &org = {})
    {
        // Both settings are always written, so leaving out org clears the remembered organisation.
        // The year is not touched; init() clears it separately.
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Name"), StoreRegistry, firm);
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Organisation"), StoreRegistry, org);
    }
    // The lookup goes by object name, so the names used here must match those the form sets;
    // findChild returns null for an unknown one.
    static QComboBox *combo(QWidget *w, const char *name) { return w->findChild<QComboBox *>(QString::fromLatin1(name)); }
    static QStringList ostrevanStarts(const ScriptedUi &ui)
    {
        // The first entry of a recorded start is the program path and the rest are its arguments:
        // a path ending in /Ostrevan followed by 1 and -OUT gives "1 -OUT". Starts of other
        // programs are ignored.
        QStringList out;
        for (const QStringList &p : ui.startedPrograms)
            if (p.value(0).endsWith(QStringLiteral("/Ostrevan"))) out << p.mid(1).join(u' ');
        return out;
    }

private slots:
    void initTestCase()
    {
        // The environment comes first, because its constructor sets the variables and QSettings
        // paths that later code reads.
        env = std::make_unique<StartupTestEnv>();
        hq = std::make_unique<PgConnection>();
        hq->open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
        // The old rows are deleted so that a repeated run starts from the same table. ARSIV is
        // inserted last yet expected as the first firm, so the form cannot rely on insertion
        // order. Its year ESKI is deliberately not a number.
        hq->execScript(QStringLiteral(
            "DELETE FROM FIRMALAR;"
            "INSERT INTO FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) VALUES "
            "('NORVA OTOMOTIV', '2025', 'NORVA2025', 'NORVA2025'), ('NORVA OTOMOTIV', '2026', 'NORVA2026', 'NORVA2026'), "
            "('NORVA OTOBUS', '2024', 'NOB2024', 'NOB2024'), ('NORVA OTOBUS', '2026', 'NOB2026', 'NOB2026'), "
            "('ARSIV', '2026', 'ARS', 'ARS'), ('ARSIV', 'ESKI', 'ARSX', 'ARSX');"));
    }
    void init()
    {
        ResetRuntimeState();
        remember(QString());
        // yearThatIsNotANumberStopsBeforeSaving relies on this being empty when it checks that no
        // year was saved.
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Year"), StoreRegistry, QString());
    }

    void updateProgramIsStartedOnCreation_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("module");
        QTest::addColumn<QStringList>("starts");
        QTest::newRow("internal") << "NORVAVELMORA" << 1 << QStringList{"1"};
        QTest::newRow("address") << "10.0.0.1,9436" << 1 << QStringList{"1"};
        QTest::newRow("external alias") << "NORVAVELMORA2_DIS" << 1 << QStringList{"1 -OUT"};
        // The server is the same as in the row above, so only the module number explains why
        // nothing is started.
        QTest::newRow("administration program") << "NORVAVELMORA2_DIS" << 4 << QStringList{};
    }
    void updateProgramIsStartedOnCreation()
    {
        QFETCH(QString, server);
        QFETCH(int, module);
        QFETCH(QStringList, starts);
        ScriptedUiScope ui;
        // The attempt is still recorded in startedPrograms, which is why most rows expect an
        // entry.
        ui->setProgramsStart(false);   // a failure to start it changes nothing
        // The globals have to be set before the form is created, since the constructor itself
        // starts the program.
        ServerName = server;
        ModuleNumber = module;
        TFormFirmaSec form;
        QCOMPARE(ostrevanStarts(ui.ui()), starts);
        QCOMPARE(form.objectName(), QStringLiteral("TFormFirmaSec"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Firma Seçimi"));
    }

    void preselection_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("olderSetting");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("year");
        // NORVA OTOBUS has the years 2024 and 2026, and the last one in the list is preselected.
        // For ARSIV that is ESKI, which comes after 2026.
        QTest::newRow("remembered firm") << "NORVA OTOBUS" << "" << "NORVA OTOBUS" << "2026";
        QTest::newRow("firm no longer there") << "KAPANDI" << "" << "ARSIV" << "ESKI";
        QTest::newRow("nothing remembered") << "" << "" << "ARSIV" << "ESKI";
        // With no remembered firm, the value from the older setting is used.
        QTest::newRow("older setting") << "" << "NORVA OTOMOTIV" << "NORVA OTOMOTIV" << "2026";
    }
    void preselection()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, olderSetting);
        QFETCH(QString, firm);
        QFETCH(QString, year);
        ScriptedUiScope ui;
        remember(remembered, QStringLiteral("2"));
        // 2024 is a real year of NORVA OTOBUS, so the expected 2026 shows that the saved year is
        // ignored.
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Year"), StoreRegistry,
                         QStringLiteral("2024"));
        QSettings older(QSettings::NativeFormat, QSettings::UserScope,
                        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        // init() does not clear this key, so every row writes it, even when empty, to replace the
        // value of the row before. It is written directly because SetRegistryValue does not write
        // to store 3.
        older.setValue(QStringLiteral("TFormFirmaSec/Label3_Caption"), olderSetting);
        older.sync();
        TFormFirmaSec form;
        QVERIFY(form.connectToHeadquarters());
        QCOMPARE(combo(&form, "cbFirma")->currentText(), firm);
        QCOMPARE(combo(&form, "cbYil")->currentText(), year);   // the remembered year is not used
        QCOMPARE(combo(&form, "cbOrganizasyon")->currentData().toInt(), 2);
        // The form is never shown here, so isVisible() would be false for any child; isVisibleTo
        // tells whether the box itself is hidden. It keeps the remembered organisation all the
        // same.
        QVERIFY(!combo(&form, "cbOrganizasyon")->isVisibleTo(&form));
    }

    void okFillsTheFirmState()
    {
        ScriptedUiScope ui;
        remember(QStringLiteral("NORVA OTOBUS"), QStringLiteral("1"));
        TFormFirmaSec form;
        QVERIFY(form.connectToHeadquarters());
        form.show();
        // Index 0 is 2024, not the preselected 2026, so the values below must come from the choice
        // made in the box.
        combo(&form, "cbYil")->setCurrentIndex(0);
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnTamam")), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(FirmName, QStringLiteral("NORVA OTOBUS"));
        QCOMPARE(FirmYearText, QStringLiteral("2024"));
        QCOMPARE(FirmYear, 2024);
        QCOMPARE(FirmAlias, QStringLiteral("NOB2024"));
        QCOMPARE(FirmDatabaseName, QStringLiteral("NOB2024"));
        // The period covers the whole calendar year of the chosen firm year.
        QCOMPARE(PeriodStart, QDate(2024, 1, 1));
        QCOMPARE(PeriodEnd, QDate(2024, 12, 31));
        QCOMPARE(DbUserName, TestDatabase::instance().preLoginUser());
        // value(1) gives an empty string when the list is too short, so the check fails instead of
        // reading past the end.
        QCOMPARE(FirmConnectionParams.value(1), QStringLiteral("DATABASE NAME=NOB2024"));
        QCOMPARE(HqConnectionParams.value(1), QStringLiteral("DATABASE NAME=NORVAM"));
        QCOMPARE(setting("Company Name"), QStringLiteral("NORVA OTOBUS"));
        QCOMPARE(setting("Company Year"), QStringLiteral("2024"));
        QCOMPARE(setting("Organisation"), QStringLiteral("1"));
    }

    void yearThatIsNotANumberStopsBeforeSaving()
    {
        ScriptedUiScope ui;
        remember(QStringLiteral("ARSIV"));
        TFormFirmaSec form;
        QVERIFY(form.connectToHeadquarters());
        form.show();
        // ESKI is already preselected, so the first click on OK meets the invalid year without
        // further input.
        QCOMPARE(combo(&form, "cbYil")->currentText(), QStringLiteral("ESKI"));
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnTamam"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(ui->lastText(), QStringLiteral("'ESKI' geçerli bir yıl değil."));
        QVERIFY(form.isVisible());
        // The year is checked before any state changes: the dialog stays open, FirmName stays
        // empty and neither setting is rewritten.
        QVERIFY(FirmName.isEmpty());
        QCOMPARE(setting("Company Name"), QStringLiteral("ARSIV"));   // unchanged: only the earlier value
        QCOMPARE(setting("Company Year"), QString());
        // Another year of the same firm goes on.
        combo(&form, "cbYil")->setCurrentIndex(0);
        // Index 0 is 2026 for ARSIV. The same dialog accepts it, so a refused year leaves the form
        // usable.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(FirmYear, 2026);
    }

    void updateProgramEndsTheWaitingSelection()
    {
        ScriptedUiScope ui;
        TFormFirmaSec form;
        QVERIFY(form.connectToHeadquarters());
        form.show();
        QVERIFY(RequestCloseForm(QStringLiteral("TFormFirmaSec")));
        // The request does not have to close the form at once; QTRY_VERIFY keeps processing events
        // until it is hidden or the time runs out.
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(FirmName.isEmpty());
    }
};

VELMORA_TEST_MAIN(TestStartupFirm)
#include "tst_startup_firm.moc"
