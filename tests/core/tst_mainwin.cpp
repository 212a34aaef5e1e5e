// The main window: the rights rules over tiles and menu items, the lookup and command API,
// the window's own commands with their log rows, the information tile and the dashboards.
#include "core/db/main_connection.h"
#include "core/mainwin/dashboard_chart.h"
#include "core/mainwin/main_window.h"
#include "core/mainwin/tile_control.h"
#include "core/mainwin/user_view_rules.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "tests/core/tst_startup_fixture.h"
#include "core/forms/editor_form.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <cmath>
#include <QImage>
#include <QAction>
#include <QMenuBar>
#include <QTest>

namespace {
// Every right letter set to `letter`.
t_user userWith(const QString &letter, const QString &type, int org)
{
    t_user u;
    u.login = QStringLiteral("mw.user");
    u.name = QStringLiteral("Test Kullanıcı");
    u.u_type = type;
    u.org_tip = qint16(org);
    // Pointers to the fields let one loop set them all. diger21 is left out because it gets its
    // own value below.
    for (QString *f : {&u.beyan, &u.alis, &u.satis, &u.al_sip, &u.ver_sip, &u.stok, &u.cari, &u.maliyet, &u.arac_al,
                       &u.arac_sat, &u.isemri, &u.dispoz, &u.claim, &u.pdi, &u.ser_stok, &u.depo_stok, &u.personel,
                       &u.exper, &u.frtfct, &u.dial_up, &u.parametre, &u.fat_tanim, &u.frt_fiyat, &u.stok_fiyat,
                       &u.dov_kur, &u.ie_aktar, &u.diger01, &u.diger02, &u.diger03, &u.diger04, &u.diger05,
                       &u.diger06, &u.diger07, &u.diger08, &u.diger09, &u.diger10, &u.diger11, &u.diger12,
                       &u.diger13, &u.diger14, &u.diger15, &u.diger16, &u.diger17, &u.diger18, &u.diger19,
                       &u.diger20, &u.diger22})
        *f = letter;
    // Stays H whatever letter was asked for, even in the profile without letters.
    u.diger21 = QStringLiteral("H");
    // These fields take other letters than Y in the full profile. This has to follow the loop,
    // which would overwrite them.
    if (letter == QStringLiteral("Y")) {
        u.diger12 = u.diger13 = QStringLiteral("E");
        u.diger19 = QStringLiteral("T");
    }
    return u;
}

// Turns the name of a profile into a user, so that data rows can carry plain text. A name that
// matches nothing gives a default t_user, not an error, so a new profile needs its own branch
// here.
t_user profile(const QString &name)
{
    if (name == QLatin1String("all H")) return userWith(QStringLiteral("H"), QStringLiteral("K"), 3);
    if (name == QLatin1String("no letters")) return userWith(QString(), QStringLiteral("K"), 3);
    if (name == QLatin1String("supervisor")) return userWith(QStringLiteral("H"), QStringLiteral("S"), 3);
    if (name == QLatin1String("supervisor, messages")) {
        t_user u = userWith(QStringLiteral("H"), QStringLiteral("S"), 3);
        // This one letter is the whole difference from the plain supervisor, and it is what brings
        // the cxMesaj tile.
        u.diger16 = QStringLiteral("Y");
        return u;
    }
    if (name == QLatin1String("administrator, all H")) return userWith(QStringLiteral("H"), QStringLiteral("A"), 3);
    if (name == QLatin1String("administrator, training read")) {
        t_user u = userWith(QStringLiteral("H"), QStringLiteral("A"), 3);
        // Only this letter differs from the administrator with all H; the training items open
        // through it.
        u.diger20 = QStringLiteral("O");
        return u;
    }
    // The last character is the organisation type, so "full, org 2" gives 2. Only one digit is
    // read.
    if (name.startsWith(QLatin1String("full, org "))) return userWith(QStringLiteral("Y"), QStringLiteral("K"), name.right(1).toInt());
    return {};
}
} // namespace

// Each test builds its own TAnaForm and asks it by component name. What the tests share is global:
// the main connection and CurrentUser, which init() clears, and the database behind the two
// connections. A test that needs the database or a signed-in user sets both before it creates the
// form.
class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // The admin session prepares tables and reads the log, while app is the one handed to the
    // form. Declared after env, both are destroyed before it.
    std::unique_ptr<PgConnection> admin, app;

    // Asks what the rights say about each tile, not what is on the screen, so the form need not be
    // shown.
    QStringList visibleTiles(const TAnaForm &f) const
    {
        QStringList out;
        for (const QString &n : f.tileNames())
            if (f.rightsVisible(n)) out << n;
        return out;
    }
    // Ordered by LOG_ID, so a row's index tells its place in the sequence of writes. It reads
    // through the admin session, whatever the main connection is.
    PgResult logRows(const QString &user)
    {
        return admin->exec(QStringLiteral("SELECT MODUL, DETAIL, LOG_DETAIL FROM LOGISLEM WHERE LOG_USER = :U ORDER BY LOG_ID"),
                           {{QStringLiteral("U"), user}});
    }

private slots:
    void initTestCase()
    {
        // The environment comes first, and the connections to the firm are opened once it stands.
        env = std::make_unique<StartupTestEnv>();
        admin = StartupTestEnv::firmConnection(true);
        app = StartupTestEnv::firmConnection(false);
    }
    // Qt Test calls this before each test function and each data row, so neither a connection nor
    // a user carries over from the one before.
    void init()
    {
        SetMainConnection(nullptr);
        CurrentUser = t_user();
    }

    void rights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("tiles");      // exactly the visible tiles
        QTest::addColumn<QStringList>("enabled");    // menu items the rights enable
        QTest::addColumn<QStringList>("disabled");   // menu items the rights disable
        // Tiles that no right takes away: they are expected even for the user without any letters.
        const QStringList always{"ColorBtnListe", "btnRehber", "ColorButton9", "btnBakim", "btnCikis",
                                 "dxTileControl1Item1", "btnServisGrafik", "btnDashboard"};
        // Menu items that stay enabled for users whose letters are all H or empty.
        const QStringList untouched{"Personeller1", "PersonelEgitimDurumuRaporu1", "ParailikTablosu1",
                                    "BankoPrimRapor1", "TeknikBilgiTalepleri1", "SqlzlemeAnahtar1", "ZidarDeistir1", "k1"};
        const QStringList allTiles{"btnIsemri", "btnYP", "btnAracSatis", "btnYPSiparis", "btnClaim", "btnMerkezStok",
                                   "btnBayiPersonel", "ColorButton13", "cxBtnFiloTeklif", "btnSSHFilo", "BtnTDTForm",
                                   "ColorBtnListe", "cxMesaj", "cxOnlineMsg", "btnRehber", "ColorButton9", "btnBakim",
                                   "btnCikis", "dxTileControl1Item1", "btnServisGrafik", "btnSatisGrafik", "btnDashboard"};
        // Takes the list by value, so allTiles stays whole for the next row.
        const auto without = [&](QStringList l, const QStringList &drop) {
            for (const QString &d : drop) l.removeAll(d);
            return l;
        };
        QTest::newRow("all H") << "all H" << always << untouched
                               << QStringList{"Emrizleme1", "GarantiTalepleri1", "GarantiTalepleri2", "Rapor1",
                                              "Pazarlama1", "AraGmrkBedeli1", "StokDuzeltme1", "VersiyonLog1",
                                              "Egitimler1", "Egitimler2", "ilikPaketi1", "BayiRiskTeminatlar1"};
        // An empty letter refuses just as H does: the same tiles are expected as for the user with
        // all H.
        QTest::newRow("no letters") << "no letters" << always << untouched
                                    << QStringList{"Emrizleme1", "DvizKurlar1", "IadeTalepleri1", "Rapor1"};
        // cxOnlineMsg comes with the user type, not with a letter: the full profiles of type K
        // have every other right and still do not see it.
        QTest::newRow("supervisor") << "supervisor" << QStringList(always + QStringList{"cxOnlineMsg"})
                                    << untouched << QStringList{"StokDuzeltme1", "VersiyonLog1", "Departmanlar1"};
        // The supervisor needs the letter for cxMesaj, while an administrator sees that tile with
        // all H.
        QTest::newRow("supervisor, messages")
            << "supervisor, messages" << QStringList(always + QStringList{"cxMesaj", "cxOnlineMsg"}) << untouched
            << QStringList{"VersiyonLog1"};
        // The type alone opens items such as StokDuzeltme1, but not all of them: Emrizleme1 still
        // follows its letter and stays disabled.
        QTest::newRow("administrator, all H")
            << "administrator, all H" << QStringList(always + QStringList{"cxMesaj", "cxOnlineMsg"})
            << QStringList{"StokDuzeltme1", "VersiyonLog1", "Departmanlar1", "skontoOranlar1"}
            << QStringList{"Egitmen1", "PersonelGrevTanmlar1", "Grup1", "Emrizleme1"};
        // Egitmen1 moves from the disabled list of the row above to the enabled one, while
        // PersonelGrevTanmlar1 does not follow the training letter.
        QTest::newRow("administrator, training read")
            << "administrator, training read" << QStringList(always + QStringList{"cxMesaj", "cxOnlineMsg"})
            << QStringList{"Egitmen1", "Egitimler1", "Egitimler2", "EgitimLokasyonlari1", "PersonelSirklasyonRaporu1"}
            << QStringList{"PersonelGrevTanmlar1", "BayiOrganizasyonemas1"};
        // Type 1 is the only one of the three that keeps both cxBtnFiloTeklif and btnSSHFilo.
        QTest::newRow("full, org 1")
            << "full, org 1" << without(allTiles, {"cxOnlineMsg"})
            << QStringList{"AraGmrkBedeli1", "SatisTeklif1", "BayiRiskTeminatlar1", "OnlineExtre", "ServisKampanyas1",
                           "KamuBankoKampanyasi1", "AlmHedefeDahilOlmayanParaListesi1", "Rapor1", "Pazarlama1"}
            << QStringList{"OtobsServisFiloMterileri1", "StokDuzeltme1", "Grup1", "VersiyonLog1"};
        QTest::newRow("full, org 2")
            << "full, org 2" << without(allTiles, {"cxOnlineMsg", "cxBtnFiloTeklif", "btnSSHFilo"})
            << QStringList{"OtobsServisFiloMterileri1", "FiloSatTeklif1"}
            << QStringList{"AraGmrkBedeli1", "SatisTeklif1"};
        // Type 3 is not the sum of the other two: it keeps btnSSHFilo as type 1 does, but loses
        // cxBtnFiloTeklif and the items AraGmrkBedeli1 and SatisTeklif1 as type 2 does.
        QTest::newRow("full, org 3")
            << "full, org 3" << without(allTiles, {"cxOnlineMsg", "cxBtnFiloTeklif"})
            << QStringList{"OtobsServisFiloMterileri1"} << QStringList{"AraGmrkBedeli1", "SatisTeklif1"};
    }
    void rights()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        TAnaForm f;
        // The user is passed in directly; CurrentUser stays as init() left it.
        f.user_view(profile(user));
        QStringList expected = tiles;
        QStringList actual = visibleTiles(f);
        // Both lists are sorted because the order of the tiles is not under test. The comparison
        // is exact, so a tile too many fails as well as one missing.
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
        // The menu lists are samples: an item named in neither is not checked for that profile.
        for (const QString &n : enabled) QVERIFY2(f.rightsEnabled(n), qPrintable(n));
        for (const QString &n : disabled) QVERIFY2(!f.rightsEnabled(n), qPrintable(n));
        // The training menu is shown to everybody once the rights are applied.
        QVERIFY(f.rightsVisible(QStringLiteral("EgitimMenu")));
        // Import1 goes by the user type alone; even the full profiles of type K must not see it.
        QCOMPARE(f.rightsVisible(QStringLiteral("Import1")), profile(user).u_type == QStringLiteral("A"));
    }

    // The rules name their components as text, which the compiler cannot check. This catches a
    // misspelt or renamed component, since component() returns null for a name it does not know.
    void everyRuleNamesAnExistingComponent()
    {
        TAnaForm f;
        for (const UserViewRule &r : UserViewRules())
            for (const QString &n : r.components) QVERIFY2(f.component(n), qPrintable(n));
    }

    void menuAndTiles()
    {
        TAnaForm f;
        QStringList top;
        for (QAction *a : f.menuBar()->actions()) top << a->text();
        // Compared to the letter and in order, including the space after "Kartlar" and the & that
        // marks the shortcut key of "Garanti".
        QCOMPARE(top, (QStringList{"Kartlar ", "Araç", "Servis", "Yedek Parça", "Kampanya", "&Garanti", "Finans/İK",
                                   "Rapor", "Talep", "Pazarlama", "Log", "Şifre Değiştir", "Çıkış"}));
        QCOMPARE(f.menuItem(QStringLiteral("MMAramaListesi1"))->text(),
                 QStringLiteral("72 Saat Müşteri Memnuniyeti Geri Aramaları  - Detay Raporu"));
        QCOMPARE(f.tile(QStringLiteral("btnSSHFilo"))->text(), QStringLiteral("Satış Sonrası Filo Müşteri Yönetimi "));
        // The component name is also the Qt object name, so findChild must reach the same action.
        QCOMPARE(f.findChild<QAction *>(QStringLiteral("GarantiDosyalari1"))->text(), QStringLiteral("Garanti Talep  Dosyaları"));
        QCOMPARE(f.windowTitle(), QStringLiteral("VELMORA Merkez"));
        QCOMPARE(f.height(), 690);
        // Glyphs by tag: 9999 is image 0, 0 is none.
        QVERIFY(!f.tile(QStringLiteral("ColorButton9"))->glyph().isNull());
        QVERIFY(f.tile(QStringLiteral("btnDashboard"))->glyph().isNull());
        QCOMPARE(f.tile(QStringLiteral("btnCikis"))->textColor(), QColor(Qt::yellow));
        QVERIFY(f.component(QStringLiteral("nothing")) == nullptr);
    }

    // An item works only if three things hold: the rights allow it, it has a command and it has
    // not been made unavailable. The steps below take these away one at a time.
    void commandsEnableItemsTheRightsAllow()
    {
        TAnaForm f;
        f.user_view(profile(QStringLiteral("all H")));
        // Without a command every module item is disabled; the window's own ones work.
        QVERIFY(!f.isComponentEnabled(QStringLiteral("Personeller1")));
        QVERIFY(!f.isComponentEnabled(QStringLiteral("btnRehber")));
        QVERIFY(f.isComponentEnabled(QStringLiteral("btnCikis")));
        QVERIFY(f.isComponentEnabled(QStringLiteral("ZidarDeistir1")));

        int runs = 0;
        f.setCommand(QStringLiteral("Personeller1"), [&] { ++runs; });
        f.setCommand(QStringLiteral("btnRehber"), [&] { ++runs; });
        f.setCommand(QStringLiteral("Emrizleme1"), [&] { ++runs; });   // refused by the rights
        QVERIFY(f.isComponentEnabled(QStringLiteral("Personeller1")));
        QVERIFY(!f.isComponentEnabled(QStringLiteral("Emrizleme1")));
        f.click(QStringLiteral("Personeller1"));
        f.click(QStringLiteral("btnRehber"));
        f.click(QStringLiteral("Emrizleme1"));
        // Three clicks but two runs: the click on Emrizleme1 must not reach its command, although
        // one is set.
        QCOMPARE(runs, 2);
        QVERIFY(f.findChild<QAction *>(QStringLiteral("Personeller1")));
        // The command and the rights are still there; this switch alone disables the item.
        f.setAvailable(QStringLiteral("Personeller1"), false);
        QVERIFY(!f.isComponentEnabled(QStringLiteral("Personeller1")));
        // An empty function removes the command, and the tile is disabled again as it was at the
        // start.
        f.setCommand(QStringLiteral("btnRehber"), {});
        QVERIFY(!f.hasCommand(QStringLiteral("btnRehber")));
        QVERIFY(!f.isComponentEnabled(QStringLiteral("btnRehber")));

        // Hidden tiles leave no gap: "Rehber" moves up under "Liste ve Raporlar".
        f.show();
        QCOMPARE(f.tile(QStringLiteral("ColorBtnListe"))->pos(), QPoint(0, 0));
        // One tile height plus the gap of 8 pixels, in the same column.
        QCOMPARE(f.tile(QStringLiteral("btnRehber"))->pos(), QPoint(0, TTile::cellSize().height() + 8));
    }

    void startCloseAndClickRowsInTheLog()
    {
        ScriptedUiScope ui;
        // Set before the form exists, so that its first log row has a connection to go through.
        SetMainConnection(app.get());
        CurrentUser = profile(QStringLiteral("full, org 1"));
        // A login used by this test alone, so the exact row count below is not disturbed by rows
        // of other tests.
        CurrentUser.login = QStringLiteral("mw.log");
        BindTestSession(*app, CurrentUser.login);   // the log takes its user from the server's session
        {
            // The inner block destroys the form before the log is read, so a row written on the
            // way out would be counted too.
            TAnaForm f;
            f.show();
            f.click(QStringLiteral("btnServisGrafik"));
            QVERIFY(f.detailOpen());
            f.closeDetail();
            f.click(QStringLiteral("btnCikis"));
            QVERIFY(!f.isVisible());
        }
        const PgResult r = logRows(QStringLiteral("mw.log"));
        // The start, the tile and the end make three rows. Closing the detail writes none, and the
        // exit tile shows up only as the end of "main".
        QCOMPARE(r.rowCount(), 3);
        QCOMPARE(r.rowValues(0), (QVariantList{"main", "begin", "6002;64"}));
        QCOMPARE(r.rowValues(1), (QVariantList{"AnaForm", "btnServisGrafik", ""}));
        QCOMPARE(r.rowValues(2), (QVariantList{"main", "end", ""}));
    }

    void informationTile()
    {
        ScriptedUiScope ui;
        SetMainConnection(app.get());
        // The user and the firm's names are globals that the tile's text is built from, so they
        // are filled before the form is created.
        CurrentUser = profile(QStringLiteral("all H"));
        FirmName = QStringLiteral("NORVA OTOMOTIV");
        FirmYearText = QStringLiteral("2026");
        ServerName = QStringLiteral("NORVAVELMORA2");
        FirmDatabaseName = QStringLiteral("NORVA2026");
        TAnaForm f;
        f.show();
        const QStringList lines = f.infoText().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Firma :NORVA OTOMOTIV@2026"));
        QCOMPARE(lines[1], QStringLiteral("Kullanıcı :Test Kullanıcı"));
        // Only the leading @ of this line is checked, not what follows it.
        QVERIFY(lines[2].startsWith(u'@'));
        QCOMPARE(lines[3], QStringLiteral("Son Yedek Tarihi: YEDEK ALINMAMIŞ!"));
        // Its text reads as brightly as the other tiles': the contrast of the drawn text to the
        // tile's background (WCAG ratio) is at least 4.5:1, as on an active tile.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Measures the tile as it is really drawn: the most frequent colour is taken as the
        // background, and the result is the highest ratio any other colour reaches against it. The
        // blended pixels at the edges of letters score lower and so do not count.
        const auto contrast = [](QWidget *tile) {
            const QImage img = tile->grab().toImage();
            QHash<QRgb, int> counts;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
            // Starts from a value that normally has no pixels, so its count is 0 and the first
            // colour met replaces it.
            QRgb back = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(back)) back = it.key();
            // Relative luminance: each channel is made linear and then weighted. White gives 1 and
            // black 0, which makes the ratio 1.05 / 0.05 = 21, the highest possible.
            const auto lum = [](QRgb c) {
                const auto ch = [](int v) {
                    const double s = v / 255.0;
                    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
            };
            // 1 is the ratio of a colour to itself, so a tile drawn in a single colour returns 1
            // and fails the test.
            double best = 1;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                const double a = lum(it.key()), b = lum(back);
                // The lighter colour goes on top, so the ratio works for light text on dark and
                // for dark on light.
                best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
            }
            return best;
        };
        QWidget *info = f.findChild<QWidget *>(QStringLiteral("dxTileControl1Item1"));
        // Stops at a missing tile before it is drawn, and makes sure the contrast is not measured
        // on a disabled one.
        QVERIFY(info && info->isEnabled());
        QVERIFY2(contrast(info) >= 4.5, qPrintable(QString::number(contrast(info))));
    }

    void dashboardCounts()
    {
        ScriptedUiScope ui;
        // The work orders and their models as the workshop tables hold them.
        admin->execScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS ISEMRI (SERVIS_KOD varchar(11), IS_EMRI_NO varchar(15), SASI_NO varchar(30), "
            "ARAC_TIP varchar(15), ARAC_GIRIS_TRH timestamp(3));"
            "INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, CINS, ORG_TIP) VALUES ('MW-OM', 'Binek', 'OM', 1), "
            "('MW-OB', 'Otobus', 'OB', 2) ON CONFLICT (ARC_MODEL_KODU) DO NOTHING;"
            "INSERT INTO SERVISLR (SER_KOD, SER_ADI2, ORG_TIP) VALUES ('MW1', 'Bayi Bir', 3) "
            "ON CONFLICT (SER_KOD) DO NOTHING;"));
        // The admin session creates the table, so the login the form reads with has to be given
        // its rights.
        admin->execScript(QStringLiteral("GRANT ALL ON ISEMRI TO %1").arg(TestDatabase::instance().appUser()));
        const QDate today = QDate::currentDate();
        // dayOfWeek() is 1 on Monday and 7 on Sunday: on a Wednesday this is today plus 1 - 3, two
        // days back.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const QDate first = QDate(today.year(), today.month(), 1);
        const QDate jan = QDate(today.year(), 1, 1);
        // C1 comes twice today and must count once; C6 lies a day before the year. The dates can
        // coincide or cross a boundary, depending on the day the test runs, so the expected
        // figures are worked out from this list and not written as numbers.
        const QList<std::pair<QDate, QString>> entries{{today, "C1"}, {today, "C1"}, {today, "C2"}, {monday, "C3"},
                                                       {first, "C4"}, {jan, "C5"}, {jan.addDays(-1), "C6"}};
        // Orders left by anything earlier would add to the counts.
        admin->exec(QStringLiteral("DELETE FROM ISEMRI"));
        int number = 0;   // each order has its own number at the dealer
        for (const auto &e : entries) {
            // Every entry is stored once for each model, 14 orders in all. The user is of type 1,
            // so the half with MW-OB must not show in any figure.
            for (const char *model : {"MW-OM", "MW-OB"})
                admin->exec(QStringLiteral("INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, ARAC_TIP, ARAC_GIRIS_TRH) "
                                           "VALUES ('MW1', :N, :S, :M, :D)"),
                            {{QStringLiteral("N"), QString::number(++number)},
                             {QStringLiteral("S"), QString(e.second + QString::fromLatin1(model))},
                             {QStringLiteral("M"), QString::fromLatin1(model)},
                             {QStringLiteral("D"), QDateTime(e.first, QTime(10, 0))}});
        }
        // Expected distinct entries of the automotive model in each period.
        QSet<QString> year, month, week;
        for (const auto &e : entries) {
            // Chassis and day together make one entry, so the two C1 orders of today collapse into
            // one.
            const QString k = e.second + e.first.toString(Qt::ISODate);
            if (e.first >= jan) year << k;
            if (e.first >= first) month << k;
            // The week is tested on its own, not inside the year: early in January its Monday can
            // lie in December, and then even C6 may count here.
            if (e.first >= monday) week << k;
        }
        // The form gets a clock fixed at noon of the day the dates were built from, later than the
        // 10:00 of today's orders. The old clock is kept for the end of the test.
        auto oldClock = setClock(std::make_unique<ManualClock>(QDateTime(today, QTime(12, 0))));
        SetMainConnection(app.get());
        CurrentUser = profile(QStringLiteral("full, org 1"));
        TAnaForm f;
        f.show();
        // The frames come in a fixed order: year, month, week.
        QCOMPARE(f.tile(QStringLiteral("btnServisGrafik"))->frames(),
                 (QStringList{QStringLiteral("Servislere Yıllık Giren Araç Sayısı: ") + QString::number(year.size()),
                              QStringLiteral("Servislere Aylık Giren Araç Sayısı: ") + QString::number(month.size()),
                              QStringLiteral("Servislere Haftalık Giren Araç Sayısı: ") + QString::number(week.size())}));

        // The chart re-reads its rows each time its detail opens; per month, this organisation only.
        f.showServiceChart();
        TDashboardChart *chart = f.serviceChart();
        QVERIFY(chart->rowCount() > 0);
        QCOMPARE(chart->emptyMessage(), QString());
        double total = 0;
        for (double v : chart->totals()) total += v;
        // Keyed by chassis without the day. This is 5 for C1 to C5, or less when the Monday of C3
        // falls in the year before.
        QSet<QString> chassisThisYear;
        for (const auto &e : entries)
            if (e.first >= jan) chassisThisYear << e.second;
        QCOMPARE(int(total), int(chassisThisYear.size()));
        f.resize(1280, 690);
        SaveScreenshot(&f, QStringLiteral("ana_form_grafik_veri.png"));
        // Group 1 is by dealer. All orders belong to MW1, so its name from SERVISLR is the only
        // category.
        chart->setGroup(1);
        QCOMPARE(chart->categories(), QStringList{QStringLiteral("Bayi Bir")});
        f.closeDetail();
        // Closing the detail drops the rows, so the chart holds none until it is opened again.
        QCOMPARE(chart->rowCount(), 0);
        // The clock is global, so the previous one is put back for the tests that follow.
        setClock(std::move(oldClock));
    }

    // Without work orders the lines read zero (a figure, not a blank) and a chart without
    // rows says so.
    void dashboardWithoutTablesShowsZeroCounts()
    {
        ScriptedUiScope ui;
        TAnaForm f;   // no main connection at all
        f.show();
        QCOMPARE(f.tile(QStringLiteral("btnServisGrafik"))->frames(),
                 (QStringList{QStringLiteral("Servislere Yıllık Giren Araç Sayısı: 0"),
                              QStringLiteral("Servislere Aylık Giren Araç Sayısı: 0"),
                              QStringLiteral("Servislere Haftalık Giren Araç Sayısı: 0")}));
        f.showSalesChart();
        QCOMPARE(f.salesChart()->rowCount(), 0);
        QCOMPARE(f.salesChart()->emptyMessage(), QStringLiteral("Gösterilecek kayıt yok."));
        f.resize(1280, 690);
        SaveScreenshot(&f, QStringLiteral("ana_form_grafik_bos.png"));
        // Goes straight from one chart to the other without closing the detail in between.
        f.showServiceChart();
        QCOMPARE(f.serviceChart()->emptyMessage(), QStringLiteral("Gösterilecek kayıt yok."));
    }

    void closingTheMainWindowClosesTheOthers_data()
    {
        QTest::addColumn<bool>("otherRefuses");
        QTest::newRow("a launcher that closes") << false;
        QTest::newRow("a window that keeps a change") << true;
    }
    // The main window's close box with another window of the program open (the reports
    // launcher): the other window closes through its own close rule and the main window with
    // it; a window that refuses to close keeps the main window open too.
    void closingTheMainWindowClosesTheOthers()
    {
        QFETCH(bool, otherRefuses);
        ScriptedUiScope ui;
        CurrentUser = profile(QStringLiteral("full, org 1"));
        TAnaForm f;
        Robot main(&f);
        // Not a child of the main window, so Qt would not close it along with f by itself.
        EditorWindow other;
        other.setObjectName(QStringLiteral("FormListe"));
        // The rule returns true to let the window close. When it refuses, it first shows the
        // warning that the last check looks for.
        other.setCloseRule([otherRefuses] {
            if (otherRefuses) ShowWarning(SaveOrCancelText());
            return !otherRefuses;
        });
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // The other window was shown last, so the main one is brought to the front and awaited
        // before its close box is used.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        main.closeBox();
        // Both windows share one outcome: either both are gone or both are still open.
        QCOMPARE(other.isVisible(), otherRefuses);
        QCOMPARE(f.isVisible(), otherRefuses);
        // The exact list also shows that the user is warned only once, and not at all when the
        // other window closes.
        QCOMPARE(ui->texts(), otherRefuses ? QStringList{SaveOrCancelText()} : QStringList{});
    }
};

VELMORA_TEST_MAIN(TestMainWindow)
#include "tst_mainwin.moc"
