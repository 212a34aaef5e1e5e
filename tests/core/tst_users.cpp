// The users list and the rights entry on a real database: a user created (his password set
// by the server under the policy), copied with his rights and report rights, his password
// reset, deleted with his report rights; a refused password saving nothing; every right
// letter round-tripping through RIGHTS; users without the right kept out.
#include "core/admin_forms/admin_entries.h"
#include "core/admin_forms/rights_table.h"
#include "core/admin_forms/users_list.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

class TstUsers : public QObject {
    Q_OBJECT
    PgConnection db;
    bool haveRights = false;

    QVariant dbValue(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    static void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
    }
    static void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
    }
    static void click(QWidget *d, const char *name)
    {
        QTest::mouseClick(d->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    static void choose(QWidget *d, const QString &column, const QString &letter)
    {
        auto *c = d->findChild<QComboBox *>(QStringLiteral("cmb") + column);
        c->setCurrentIndex(c->findData(letter));
        Q_EMIT c->activated(c->currentIndex());
    }
    static QString shotDir()
    {
        const QString d = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(d);
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        haveRights = !dbValue(QStringLiteral("SELECT to_regclass('rights')::text")).isNull() &&
                     !dbValue(QStringLiteral("SELECT to_regproc('sp_pw_control')::text")).isNull();
        if (haveRights)   // the session's accepted login: the administrator
            db.exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('admin', 'YONetim26')"));
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        if (!haveRights)
            QSKIP("the users and password procedures are not installed");
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.u_type = QStringLiteral("A");
        CurrentUser.org_tip = 3;
    }

    void userCreatedCopiedResetAndDeleted()
    {
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QString password;
        ui->onDialog(QStringLiteral("FormHakGiris"), [&](QDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("edtUserName"));
            typeInto(name, QStringLiteral("ALİ VELİ YILMAZ"));
            leave(name);
            password = d->findChild<QLineEdit *>(QStringLiteral("edtSifre"))->text();
            choose(d, QStringLiteral("BEYAN"), QStringLiteral("Y"));
            choose(d, QStringLiteral("DIGER18"), QStringLiteral("B"));
            d->resize(1000, 640);
            d->grab().save(shotDir() + QStringLiteral("/hak_giris.png"));
            click(d, "btnSakla");
            return d->result();
        });
        list.newUser();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        const QVariantMap ali{{QStringLiteral("L"), QStringLiteral("ali.yilmaz")}};
        QCOMPARE(dbValue(QStringLiteral("SELECT BEYAN || DIGER18 || SUPERVIZOR || ORG_TIP FROM RIGHTS WHERE LOGIN_NAME = :L"), ali)
                     .toString(),
                 QStringLiteral("YBK3"));
        QCOMPARE(password.size(), 8);
        QVERIFY(dbValue(QStringLiteral("SELECT FN_PW_MATCH(:P, PW_HASH) FROM RIGHTS WHERE LOGIN_NAME = :L"),
                        {{QStringLiteral("L"), QStringLiteral("ali.yilmaz")}, {QStringLiteral("P"), password}})
                    .toBool());

        // Report rights of the source, then a copy renamed in the rights entry.
        db.exec(QStringLiteral("INSERT INTO RAPPER VALUES ('ali.yilmaz', 1, 1), ('ali.yilmaz', 2, 1);"
                               "INSERT INTO rb_rights VALUES ('ali.yilmaz', 10001, 1)"));
        list.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("ali.yilmaz"));
        ui->onDialog(QStringLiteral("FormHakGiris"), [&](QDialog *d) {
            auto *login = d->findChild<QLineEdit *>(QStringLiteral("edtLogin"));
            if (login->text() != QLatin1String("KOPYA_ali.yilmaz") || !login->isEnabled())
                return -1;
            if (static_cast<TFormHakGiris *>(d)->reportRights().recordCount() != 2)
                return -2;
            typeInto(login, QStringLiteral("ayse.yilmaz"));
            leave(login);
            click(d, "btnSakla");
            return d->result();
        });
        list.copyUser();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        const QVariantMap ayse{{QStringLiteral("L"), QStringLiteral("ayse.yilmaz")}};
        QCOMPARE(dbValue(QStringLiteral("SELECT BEYAN || DIGER18 || USER_NAME FROM RIGHTS WHERE LOGIN_NAME = :L"), ayse)
                     .toString(),
                 QStringLiteral("YBKOPYA_ALİ VELİ YILMAZ"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RAPPER WHERE LOGIN_NAME = :L"), ayse).toInt(), 2);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM rb_rights WHERE rb_login = :L"), ayse).toInt(), 1);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RAPPER WHERE LOGIN_NAME LIKE 'KOPYA%'")).toInt(), 0);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RAPPER WHERE LOGIN_NAME = :L"), ali).toInt(), 2);

        // Password reset through the change dialog: a new hash.
        list.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("ayse.yilmaz"));
        const QString hashBefore = dbValue(QStringLiteral("SELECT PW_HASH FROM RIGHTS WHERE LOGIN_NAME = :L"), ayse).toString();
        ui->onDialog(QStringLiteral("FormZidarDegis"), [](QDialog *d) {
            click(d, "btnTamam");
            return d->result();
        });
        list.resetPassword();
        QVERIFY(ui->shown(QStringLiteral("Şifreniz değiştirildi.")));
        QVERIFY(dbValue(QStringLiteral("SELECT PW_HASH FROM RIGHTS WHERE LOGIN_NAME = :L"), ayse).toString() != hashBefore);

        // Delete: the user and his report rights together.
        ui->clear();
        ui->answer(Answer::Yes);
        list.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("ayse.yilmaz"));
        list.deleteUser();
        QVERIFY(ui->shown(QStringLiteral("Silmek İstediğinizden Emin misiniz?")));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RIGHTS WHERE LOGIN_NAME = :L"), ayse).toInt(), 0);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RAPPER WHERE LOGIN_NAME = :L"), ayse).toInt(), 0);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM rb_rights WHERE rb_login = :L"), ayse).toInt(), 0);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RAPPER WHERE LOGIN_NAME = :L"), ali).toInt(), 2);

        list.resize(820, 520);
        QVERIFY(list.grab().save(shotDir() + QStringLiteral("/kullanici_haklari.png")));
    }

    void refusedPasswordSavesNothing()
    {
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        ui->onDialog(QStringLiteral("FormHakGiris"), [&](QDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("edtUserName"));
            typeInto(name, QStringLiteral("ZAYIF SIFRE"));
            leave(name);
            typeInto(d->findChild<QLineEdit *>(QStringLiteral("edtSifre")), QStringLiteral("abc"));
            click(d, "btnSakla");
            const int afterSave = d->result();
            click(d, "btnIptal");
            return afterSave == QDialog::Accepted ? -1 : d->result();
        });
        list.newUser();
        QVERIFY(ui->shownContaining(QStringLiteral("Hata:")));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RIGHTS WHERE LOGIN_NAME = 'zayif.sifre'")).toInt(), 0);
        QVERIFY(!list.users().updatesPending());
        QVERIFY(!list.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("zayif.sifre")));
    }

    void rightLettersRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("letter");
        for (const RightDefinition &d : RightDefinitions())
            for (const auto &l : d.letters)
                QTest::newRow(qPrintable(d.column + QLatin1Char('=') + l.first)) << d.column << l.first;
    }
    void rightLettersRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QString, letter);
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QVERIFY(list.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("mehmet.demir")));
        ui->onDialog(QStringLiteral("FormHakGiris"), [&](QDialog *d) {
            choose(d, column, letter);
            click(d, "btnSakla");
            return d->result();
        });
        list.editUser();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        const QString stored =
            dbValue(QStringLiteral("SELECT COALESCE(%1, '') FROM RIGHTS WHERE LOGIN_NAME = 'mehmet.demir'").arg(column))
                .toString();
        QCOMPARE(stored, letter);
        // A fresh list shows the stored letter again.
        TFormKullaniciHak again;
        QVERIFY(again.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("mehmet.demir")));
        QString shown;
        ui->onDialog(QStringLiteral("FormHakGiris"), [&](QDialog *d) {
            shown = d->findChild<QComboBox *>(QStringLiteral("cmb") + column)->currentData().toString();
            click(d, "btnIptal");
            return d->result();
        });
        again.editUser();
        QCOMPARE(shown, letter);
    }

    void administratorKeptSafe()
    {
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QVERIFY(list.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("admin")));
        list.deleteUser();
        QVERIFY(ui->shown(QStringLiteral("Admin Silinemez!")));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM RIGHTS WHERE LOGIN_NAME = 'admin'")).toInt(), 1);
        // a supervisor does not open an administrator's row, and has no policy button
        CurrentUser.u_type = QStringLiteral("S");
        TFormKullaniciHak sup;
        QVERIFY(!sup.findChild<QPushButton *>(QStringLiteral("btnPolicy"))->isEnabled());
        QVERIFY(sup.users().locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("admin")));
        sup.editUser();   // no dialog scripted: opening one would fail the test
        QCOMPARE(ui->unexpected(), 0);
    }

    void plainUserIsRefused()
    {
        CurrentUser.u_type = QStringLiteral("K");
        ScriptedUiScope ui;
        QCOMPARE(ShowUsersAndRights(), int(QDialog::Rejected));
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
    }
};

VELMORA_TEST_MAIN(TstUsers)
#include "tst_users.moc"
