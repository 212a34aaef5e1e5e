// Every main-window command that an administrator can use opens its window, and the window
// closes again, without any dialog nobody expected.
#include "velmora/commands.h"

#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What a command opens: a modal form (run through the scripted user) or a window that stays.
struct Opens {
    enum Kind { Modal, Window, ClosesMainWindow } kind;
    QString name;   // component name of the form
};

const QHash<QString, Opens> &expectedWindows()
{
    static const QHash<QString, Opens> w{
        {u"btnRehber"_s, {Opens::Window, u"FormRehber"_s}},
        {u"mTedarikciler"_s, {Opens::Modal, u"FormKartListeBr"_s}},
        {u"GarantiYetkiLimitleri1"_s, {Opens::Modal, u"FormKartListeBr"_s}},
        {u"ClaimKalemDnmTablosu1"_s, {Opens::Modal, u"FormKartListeBr"_s}},
        {u"SqlzlemeAnahtar1"_s, {Opens::Modal, u"FormMesajGoster"_s}},
        {u"btnCikis"_s, {Opens::ClosesMainWindow, {}}},
        {u"k1"_s, {Opens::ClosesMainWindow, {}}},
    };
    return w;
}

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

void saveScreen(QWidget *w, const QString &component)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_KEEP_PNG"))
        return;
    const QString dir = QStringLiteral(VELMORA_BUILD_ROOT "/screens");
    QDir().mkpath(dir);
    w->grab().save(dir + u"/commands_"_s + component + u".png"_s);
}

} // namespace

class TstCommandsGui : public QObject {
    Q_OBJECT

    t_user administrator()
    {
        t_user u;
        u.login = u"admin"_s;
        u.name = u"Sistem Yöneticisi"_s;
        u.u_type = u"A"_s;
        for (QString *letter : {&u.satis, &u.al_sip, &u.stok, &u.maliyet, &u.arac_al, &u.arac_sat, &u.isemri,
                                &u.dispoz, &u.claim, &u.depo_stok, &u.personel, &u.exper, &u.frtfct, &u.parametre,
                                &u.dov_kur, &u.diger03, &u.diger04, &u.diger05, &u.diger06, &u.diger07, &u.diger09,
                                &u.diger14, &u.diger16, &u.diger18, &u.diger20, &u.diger22})
            *letter = u"Y"_s;
        u.diger12 = u.diger13 = u"E"_s;
        u.diger17 = u.diger19 = u"T"_s;
        u.diger21 = u"H"_s;
        u.org_tip = 3;
        return u;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DM1().Database1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        CurrentUser = administrator();
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        CurrentUser = t_user();
    }

    void everyUsableCommandOpensAndCloses_data()
    {
        QTest::addColumn<QString>("component");
        for (const MainCommand &c : MainWindowCommands())
            if (CommandAvailable(c, CurrentUser))
                QTest::newRow(qPrintable(c.component)) << c.component;
    }

    void everyUsableCommandOpensAndCloses()
    {
        QFETCH(QString, component);
        const MainCommand &command = *FindMainCommand(component);
        QVERIFY2(expectedWindows().contains(component), "a usable command without an expected window");
        const Opens opens = expectedWindows().value(component);

        QWidget mainWindow;
        mainWindow.setObjectName(u"AnaForm"_s);
        mainWindow.show();
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        bool shown = false;
        if (opens.kind == Opens::Modal) {
            ui->onDialog(opens.name, [&](QDialog *d) {
                shown = d->isVisible();
                saveScreen(d, component);
                return int(QDialog::Rejected);
            });
        }

        RunMainCommand(command, mainWindow);

        switch (opens.kind) {
        case Opens::Modal:
            QVERIFY(shown);
            break;
        case Opens::Window: {
            QPointer<QWidget> w = topLevel(opens.name);
            QVERIFY2(w, "the window did not open");
            saveScreen(w, component);
            w->close();
            QTRY_VERIFY(!w || !w->isVisible());
            break;
        }
        case Opens::ClosesMainWindow:
            QVERIFY(!mainWindow.isVisible());
            break;
        }
        QVERIFY(ui->drained());
        QCOMPARE(ui->unexpected(), 0);
    }
};

VELMORA_TEST_MAIN(TstCommandsGui)
#include "tst_commands_gui.moc"
