#pragma once
// The sales tests' common ground: the firm schema on the main connection, a user with the
// vehicle-sales rights the case needs, and a small known set of vehicle masters.
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/robot.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>

inline t_user SalesUser(const QString &write = QStringLiteral("Y"), int org = 3)
{
    t_user u;
    u.login = QStringLiteral("satis");
    u.name = QStringLiteral("Satış Sorumlusu");
    u.u_type = QStringLiteral("A");
    u.diger05 = write;
    u.arac_al = QStringLiteral("Y");
    u.arac_sat = write;
    u.claim = QStringLiteral("Y");
    u.org_tip = qint16(org);
    return u;
}

// A list the scripted interaction shows is made modal, as the program's exec makes it: the
// windows it opens must be usable beside it.
inline void ShowModal(QWidget *list)
{
    list->hide();
    list->setWindowModality(Qt::ApplicationModal);
    list->show();
    list->activateWindow();
    QApplication::processEvents();
}

// The top-level window of the given kind that is shown, or nullptr.
template <class Form> Form *ShownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Clicks a button of a list shown modally and returns the window of the given kind it opens;
// `inFront`: the window opened active, as one of the list's own windows, which the modal list
// does not block.
template <class Form> Form *OpenOverModalList(QWidget *list, const QString &button, bool &inFront)
{
    Robot(list).click(button);
    Form *f = ShownWindow<Form>();
    bool owned = false;
    for (QWidget *w = f ? f->parentWidget() : nullptr; w; w = w->parentWidget()) owned = owned || w == list;
    inFront = f && owned && QApplication::activeWindow() == f;
    return f;
}

inline ConnectionSettings SalesDbSettings()
{
    return TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema());
}

// The test's own connection to the firm schema, the main connection while the test object lives.
class SalesMainConnection : public PgConnection {
public:
    SalesMainConnection()
    {
        open(SalesDbSettings());
        SetMainConnection(this);
    }
    ~SalesMainConnection() { SetMainConnection(nullptr); }
};

// Colours, vehicle types, tariffs and accessories with one used and one unused row each: the
// colour BYZ of CITY15 is on a vehicle, the type CITY and the tariff T2026 on a model, the
// accessory KLM on a model and PASPAS on a vehicle.
inline void LoadSalesMasters(PgConnection &db)
{
    db.execScript(QStringLiteral(
        "DELETE FROM RENK; DELETE FROM MODELAKS; DELETE FROM ARCAKS; DELETE FROM MODELRNK; DELETE FROM AKSESUAR;"
        "DELETE FROM TAVERGI; DELETE FROM MODELKOD WHERE MODEL_KOD NOT IN ('CITY', 'CARGO', 'TOURLINE');"
        "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, MARKA, ISCILIK_KOD, BAK_ILK_KM, BAK_PER_KM, KONT_KM, ORG_TIP)"
        " VALUES ('BOSTIP', 'Kullanılmayan Tip', 'NORVA', 'B1', 500, 10000, 1000, 1);"
        "UPDATE MODELKOD SET BAK_ILK_KM = 500, BAK_PER_KM = 15000, KONT_KM = 1000 WHERE MODEL_KOD = 'CITY';"
        "INSERT INTO RENK (RENK_TIP, MODEL_KOD, ARC_RENK_KODU, ARC_RENK_ADI) VALUES"
        " ('D', 'CITY15', 'BYZ', 'Beyaz'), ('I', 'CITY15', 'BYZ', 'Beyaz Döşeme'), ('I', 'CITY15', 'SYH', 'Siyah Döşeme'),"
        " ('D', 'CARGO20', 'BYZ', 'Buz Beyaz'), ('D', 'TOUR13', 'GRI', 'Gümüş Gri');"
        "UPDATE ARAC SET ARC_RENK_KODU = NULL WHERE ARC_RENK_KODU IN ('SYH', 'GRI');"
        "UPDATE ARAC SET ARC_RENK_KODU = 'BYZ' WHERE SASE_NO = (SELECT min(SASE_NO) FROM ARAC);"
        "INSERT INTO TAVERGI (TARIFE_KOD, TARIFE_AD, MODEL_YIL, CKF, SIGORTA, BANDROL, TESCIL, DIGER1, DIGER2) VALUES"
        " ('T2026', 'Binek 2026', 2026, 150, 4200, 900, 2800, 0, 0), ('T2025', 'Binek 2025', 2025, 140, 4000, 850, 2600, 0, 0);"
        "UPDATE MODEL SET TAV_KOD = NULL; UPDATE MODEL SET TAV_KOD = 'T2026' WHERE ARC_MODEL_KODU = 'CITY15';"
        "INSERT INTO AKSESUAR (AKSESUAR_KODU, AKSESUAR_ADI, ALIS_TL, SATIS_TL, KDV, SEC) VALUES"
        " ('KLM', 'Klima', 18000, 24000, 20, false), ('PASPAS', 'Paspas Takımı', 800, 1200, 20, false),"
        " ('MUZIK', 'Müzik Sistemi', 6000, 9000, 20, true);"
        "INSERT INTO MODELAKS (MODEL_KOD, AKS_KOD) VALUES ('CITY15', 'KLM');"
        "INSERT INTO ARCAKS (SASE_NO, AKS_KOD) SELECT min(SASE_NO), 'PASPAS' FROM ARAC;"));
}

// Types the text into the widget letter by letter, as key events carrying each letter (the
// Turkish ones too, which have no key of their own).
inline void TypeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Every row of the tables, in key order, as one text: equal before and after an action that
// must not write.
inline QString TablesContent(PgConnection &db, const QStringList &tables)
{
    QString out;
    for (const QString &t : tables)
        out += t + QLatin1Char(':')
               + db.exec(QStringLiteral("SELECT COALESCE(string_agg(x::text, '|' ORDER BY x::text), '') FROM %1 x").arg(t))
                     .value(0, 0)
                     .toString()
               + QLatin1Char('\n');
    return out;
}

// True when the action throws the data layer's error.
inline bool ThrowsDbError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &) {
        return true;
    }
    return false;
}

// QVERIFY for the handlers of scripted dialogs, which return the dialog's result: a failed
// check fails the test and closes the dialog.
#define DIALOG_VERIFY(condition)                                                   \
    do {                                                                           \
        if (!(condition)) {                                                        \
            QTest::qFail(#condition, __FILE__, __LINE__);                          \
            return int(QDialog::Rejected);                                         \
        }                                                                          \
    } while (false)
