// General parameters and company information on a real database: the method switch of the
// idle-stock multiple, the telephone stored without blanks, the default shortcut, and a user
// without the write right who cannot save.
#include "core/admin_forms/admin_entries.h"
#include "core/db/main_connection.h"
#include "core/masterdata/firm_params.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

// Drives the general parameters and company information dialogs through scripted handlers on a
// real firm schema and checks what ends up in PARAMET and FIRKIM. A test sets or reads the stored
// values by SQL, registers a handler under the dialog's name, calls the Show function that opens
// it, then compares messages and columns. All tests share one admin connection, which also serves
// as the main connection, and the global CurrentUser, which init resets before each test. Changed
// rows are not put back, so a test must not count on values it has neither written nor read
// itself.
class TstParam : public QObject {
    Q_OBJECT
    PgConnection db;
    QVariant dbValue(const QString &sql) { return db.exec(sql).value(0, 0); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // The global keeps a pointer to the member db, so it has to be set before a dialog is
        // opened and withdrawn in cleanupTestCase before this object goes.
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        // Starting from an empty t_user drops the "O" right that readOnlyUserCannotSave leaves
        // behind; the saving tests need "Y".
        CurrentUser = t_user();
        CurrentUser.parametre = QStringLiteral("Y");
    }

    void multipleFollowsTheMethod_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("chosen");
        QTest::newRow("1 -> 2") << 1 << 2;
        QTest::newRow("2 -> 1") << 2 << 1;
    }
    void multipleFollowsTheMethod()
    {
        QFETCH(int, stored);
        QFETCH(int, chosen);
        // The method is stored before the dialog opens. In the row "1 -> 2" the multiple must
        // therefore open disabled and become enabled after the choice; "2 -> 1" is the reverse.
        db.exec(QStringLiteral("UPDATE PARAMET SET ATIL_TIP = :T"), {{QStringLiteral("T"), stored}});
        ScriptedUiScope ui;
        auto handler = [&](QDialog *d) {
            auto *carpan = d->findChild<QDoubleSpinBox *>(QStringLiteral("edtAtilCarpan"));
            if (carpan->isEnabled() != (stored == 2))
                return -1;
            auto *tip = d->findChild<QComboBox *>(QStringLiteral("cmbAtilTip"));
            tip->setCurrentIndex(tip->findData(chosen));
            // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
            // signal is sent by hand.
            Q_EMIT tip->activated(tip->currentIndex());
            if (carpan->isEnabled() != (chosen == 2))
                return -2;
            SaveScreenshot(d, QStringLiteral("general_parameters.png"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnSakla")), Qt::LeftButton);
            return d->result();
        };
        int result = 0;
        // QVERIFY cannot be used in a lambda that returns a value, so the handler reports -1 or -2
        // for a failed check; the copy in result brings it to the QCOMPARE below.
        ui->onDialog(QStringLiteral("FormParam"), [&](QDialog *d) { return result = handler(d); });
        ShowGeneralParameters();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dbValue(QStringLiteral("SELECT ATIL_TIP FROM PARAMET")).toInt(), chosen);
    }

    void companyPhoneAndShortcut()
    {
        // Both columns start with values other than the expected ones, so the checks cannot pass
        // on old data.
        db.exec(QStringLiteral("UPDATE FIRKIM SET ACE = 'Ctrl+K', TLF = NULL"));
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("EczBilgiForm"), [](QDialog *d) {
            auto *tlf = d->findChild<QLineEdit *>(QStringLiteral("edtTlf"));
            tlf->setText(QStringLiteral("212 555 12 34"));
            // setText does not emit textEdited, so the edit is signalled by hand as if typed.
            Q_EMIT tlf->textEdited(tlf->text());
            d->findChild<QLineEdit *>(QStringLiteral("edtKisayol"))->clear();
            SaveScreenshot(d, QStringLiteral("company_info.png"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnSakla")), Qt::LeftButton);
            return d->result();
        });
        ShowCompanyInfo();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(dbValue(QStringLiteral("SELECT TLF FROM FIRKIM")).toString(), QStringLiteral("2125551234"));
        QCOMPARE(dbValue(QStringLiteral("SELECT ACE FROM FIRKIM")).toString(), QStringLiteral("Ctrl+J"));
    }

    // A phone number longer than the column is named in Turkish and nothing is saved; the
    // dialog stays open with the number typed. The rights program is not part of this
    // build, so its button is disabled instead of closing the dialog.
    void companyPhoneTooLongAndRightsButton()
    {
        db.exec(QStringLiteral("UPDATE FIRKIM SET TLF = '2125551234'"));
        ScriptedUiScope ui;
        // The starting values are the failing ones, so the test cannot pass if the handler does
        // not run.
        bool stayed = false, sifreEnabled = true;
        QString typed;
        ui->onDialog(QStringLiteral("EczBilgiForm"), [&](QDialog *d) {
            sifreEnabled = d->findChild<QPushButton *>(QStringLiteral("btnSifre"))->isEnabled();
            auto *tlf = d->findChild<QLineEdit *>(QStringLiteral("edtTlf"));
            // Without blanks this is 13 digits, two more than the 11 the field takes.
            tlf->setText(QStringLiteral("0212 555 12 34 56"));
            Q_EMIT tlf->textEdited(tlf->text());
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnSakla")), Qt::LeftButton);
            // Must be read before the cancel button is clicked, which closes the dialog.
            stayed = d->isVisible() && d->result() != QDialog::Accepted;
            typed = tlf->text();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnVazgec")), Qt::LeftButton);
            return d->result();
        });
        ShowCompanyInfo();
        QVERIFY(!sifreEnabled);
        QVERIFY(stayed);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("'ŞİRKET TELEFONU' alanı en çok 11 karakter olabilir.")});
        QCOMPARE(typed, QStringLiteral("0212555123456"));   // the digits as typed, blanks removed for the save
        QCOMPARE(dbValue(QStringLiteral("SELECT TLF FROM FIRKIM")).toString(), QStringLiteral("2125551234"));
    }

    void readOnlyUserCannotSave()
    {
        CurrentUser.parametre = QStringLiteral("O");
        const int before = dbValue(QStringLiteral("SELECT GARANTI_SURE FROM PARAMET")).toInt();
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("FormParam"), [](QDialog *d) {
            auto *sakla = d->findChild<QPushButton *>(QStringLiteral("btnSakla"));
            auto *sure = d->findChild<QAbstractSpinBox *>(QStringLiteral("edtGarantiSure"));
            if (sakla->isEnabled() || !sure->isReadOnly())
                return -1;
            QTest::keyClicks(sure, QStringLiteral("9"));
            // Calls the save slot directly, going round the disabled button, so the slot itself
            // has to refuse, and to do so without a message.
            static_cast<TFormParam *>(d)->onSakla();
            return d->result();
        });
        ShowGeneralParameters();
        QCOMPARE(dbValue(QStringLiteral("SELECT GARANTI_SURE FROM PARAMET")).toInt(), before);
        QVERIFY(ui->messages.isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp.
VELMORA_TEST_MAIN(TstParam)
#include "tst_param.moc"
