// The warranty reports: the claim criteria to the claim list as one case table over a small
// fixture of claims, the dialog's own checks, and the walk from the launcher through the
// sub-menu to the list, its two printouts (read back with pdftotext) and its export.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "reports/claim_criteria.h"
#include "reports/claim_item_reports.h"
#include "reports/claim_list.h"
#include "reports/claim_status_reports.h"
#include "reports/report_framework.h"
#include "reports/technical_campaign_reports.h"
#include "core/ui/check_combo.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/warranty_menu.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Hidden windows are found too, since Qt lists them among the top-level widgets, so callers that
// need an open window also check isVisible(). The result is null when nothing bears the name;
// dealerPerformance uses that to prove that a closed window is gone.
QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

// The claim numbers of the fixture's dealers in a list's rows.
// A criteria record as the dialog first gives it: every status, every transmission.
TSorgu allClaims()
{
    TSorgu s;
    ClearSorgu(s);
    // The values must be set explicitly, because 0 is a real choice in both fields: in the case
    // table sec1 = 0 keeps approved claims and sec2 = 0 the unsent ones, while 7 and 5 set no
    // condition.
    s.sec1 = 7;
    s.sec2 = 5;
    return s;
}

// Joins the numbers in row order, so comparing the text checks the sort order as well as the
// selection. Rows of dealers outside the T60 prefix, such as U60C with its own claims, are passed
// over, and a list without fixture rows gives an empty string.
QString fixtureClaims(Dataset &d)
{
    QStringList out;
    // Rows are read by index with rowValue, without stepping through the dataset with first() and
    // next().
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.rowValue(r, u"CL_BAYI"_s).toString().startsWith(u"T60"_s))
            out << QString::number(qint64(d.rowValue(r, u"CL_CLAIMNO"_s).toDouble()));
    return out.join(u',');
}

}   // namespace

// One database and one fixture serve all the tests: initTestCase fills them, and QtTest then runs
// the slots in the order they are declared, calling a slot's _data partner first. The claims
// belong to dealers T60A and T60B, the priced items to U60C and the campaign to X60A to X60C, so a
// new row for one group leaves the figures of the others alone. The logged-in user, the remembered
// claim criteria and the neighbour services are global; a test that changes the last two puts them
// back at its end.
class TstWarrantyReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // The connection is opened in initTestCase; nothing here may run before that.
    PgConnection &db() { return DM1().Database1(); }
    // Runs each statement of a script (separated by ";" at a line end).
    void execAll(const QString &script)
    {
        // A semicolon inside a line does not split, so a multi-line INSERT stays whole as long as
        // none of its inner lines ends in one. A "--" comment line travels with the statement
        // below it, and the blank rest after the last semicolon is skipped.
        for (const QString &st : script.split(u";\n"_s))
            if (!st.trimmed().isEmpty()) db().exec(st);
    }

    void loginAs(const QString &login, int org = 3)
    {
        // The whole record is replaced first, so no field set by an earlier test survives. The
        // login has to match the LOGIN_NAME of the rights row that the launcher test inserts.
        CurrentUser = t_user();
        CurrentUser.login = login;
        CurrentUser.name = login.toUpper();
        CurrentUser.u_type = u"K"_s;
        CurrentUser.org_tip = qint16(org);
    }

    // The figures are chosen so that a wrong filter shows. The purchases of 6 and 4 lie on either
    // side of 15 January, which splits them when a start date is given. Of X60B's two sales only
    // the 2 of type 'İ' count, and the 50 of type 'S' would spoil the total. Seven vehicles are
    // done and an eighth is not. X60C is closed. The package amounts are quantity times price: 1 x
    // 100, 4 x 5 and 2 x 20, and for labour 1.5 x 200.
    void insertCampaignFixture()
    {
        // A bus campaign whose package holds three parts (one of headquarters' origin) and a
        // labour item; dealer X60A bought 10 of a part from headquarters, 2 from dealer X60B
        // (sold to X60B's account that stands for X60A) and used 7 in done campaign work.
        execAll(uR"(
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES
    ('X60A', 'EPSİLON OTOBÜS', 'EPSİLON', 2, '1'), ('X60B', 'ZETA OTOBÜS', 'ZETA', 2, '1'), ('X60C', 'ETA KAPALI', 'ETA', 2, '0');
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, KAYNAK) VALUES (9600010, 'XK1', 'KAPI MENTEŞESİ', 'T');
INSERT INTO IPAKET (IPNO, ADI, ORG_TIP) VALUES (980001, 'KAPI KAMPANYASI', 2);
INSERT INTO IPARCAYR (IPNO, STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT) VALUES
    (980001, 'XK1', 'KAPI MENTEŞESİ', 1, 100), (980001, 'XK2', 'CIVATA', 4, 5), (980001, 'XK3', 'CONTA', 2, 20);
INSERT INTO IPAKFRT (IPNO, FRT_KODU, FRT_ADI, FRT_ZAMAN, TUTAR) VALUES (980001, 'XF1', 'KAPI AYARI', 1.5, 200);
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, ORG_TIP, TARIH, PAKETKOD, TIP) VALUES (980101, 'TB-KAPI', 2, '2026-01-01', 980001, 'T');
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_TRH)
SELECT 980101, 'XCH' || g, 1, 'X60A', DATE '2026-02-01' + g FROM generate_series(1, 7) g;
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI) VALUES (980101, 'XCH99', 0);
INSERT INTO BAYIYPSPB (MUS_TES, STOK_KOD, MIKTAR, TARIH, ORG_TIP) VALUES ('X60A', 'XK1', 6, '2026-01-10', 2), ('X60A', 'XK1', 4, '2026-01-20', 2);
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, MERKEZ_BAYI) VALUES ('X60B', 'C-X60A', 'X60A');
INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, CARIKOD, TIP, SAT_TIP, STOK_KODU, MIKTAR) VALUES
    ('X60B', 2026, 1, 1, 'C-X60A', 'İ', 'P', 'XK1', 2), ('X60B', 2026, 1, 2, 'C-X60A', 'S', 'P', 'XK1', 50);
INSERT INTO KAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, EX_ORGTIP, EX_STATU) VALUES
    (980201, 'X60A', '2026-02-01', '2026-02-28', '2026/02', 2, 10);
INSERT INTO KAMPEXD (EX_NO, BAK_ID, KAMPNO, PAKETNO) VALUES (980201, 1, 980101, 980001);
)"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the environment comes first, then the data module's connection is
        // opened on the firm schema, and only then can execAll run, because it goes through that
        // connection.
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // The tests create their Dataset objects without naming a connection, so the main
        // connection has to be registered before the first of them opens.
        SetMainConnection(&DM1().Database1());
        // Two dealers of the two organisations, a model of each, and claims of every status.
        execAll(uR"(
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES
    ('T60A', 'ALFA OTOMOTİV', 'ALFA', 1, '1'), ('T60B', 'BETA OTOBÜS', 'BETA', 2, '1');
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP) VALUES ('T60M1', 'TEST BİNEK', 1), ('T60M2', 'TEST OTOBÜS', 2);
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM, CL_ILETDRM, CL_TAMIRTRH,
                    CL_BASTRH, CL_GONTRH, CL_KONTTRH, CL_PLAKA, CL_OPERKOD) VALUES
    ('T60A', 900001, 'CH001', 'IE1', 'T60M1', 'W', 'O', 'D', '2026-03-10 15:30', NULL, '2026-03-12 09:00', '2026-03-13', '34AB001', 'F10'),
    ('T60A', 900002, 'CH002', 'IE2', 'T60M1', 'E', 'R', NULL, NULL, '2026-03-10 08:00', '2026-03-12 23:30', '2026-03-13', '34AB002', NULL),
    ('T60A', 900003, 'CH003', 'IE3', 'T60M1', 'W', 'D', 'G', '2026-03-11', NULL, '2026-03-13', '2026-03-14', NULL, NULL),
    ('T60A', 900004, 'CH004', 'IE4', 'T60M1', 'W', 'U', 'O', '2026-03-09 23:59:59', NULL, '2026-03-13', '2026-03-14', NULL, NULL),
    ('T60B', 900005, 'CH005', 'IE5', 'T60M2', 'P', NULL, 'B', '2026-03-11', NULL, '2026-03-14', NULL, NULL, NULL),
    ('T60B', 900006, 'CH006', 'IE6', 'T60M2', 'W', 'B', 'R', '2026-03-12', NULL, '2026-03-14', '2026-03-15', NULL, NULL),
    ('T60B', 900007, 'CH007', 'IE7', 'T60M2', 'S', 'E', 'D', '2026-03-12', NULL, '2026-03-15', '2026-03-16', NULL, NULL);
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_SURE, CI_MIKTAR, CI_TTUTAR, CI_GUNTUTAR) VALUES
    ('T60A', 900001, 1, 2, 1, 'P100', 'FİLTRE', NULL, 1, 1000, 900),
    ('T60A', 900001, 1, 1, 2, 'L10', 'FİLTRE DEĞİŞİMİ', 2.5, 1, 250, 250),
    ('T60A', 900002, 1, 1, 1, 'P100', 'KOD PARÇAYA BENZEYEN İŞÇİLİK', 1, 1, 100, 0),
    ('T60A', 900003, 1, 4, 1, 'P100', 'DIŞ ALIM FİLTRE', NULL, 1, 300, 300),
    ('T60B', 900005, 1, 3, 1, 'L10', 'DIŞ İŞÇİLİK', 1, 1, 400, 350);
INSERT INTO CLAIMHIST (CL_BAYI, CL_CLAIMNO, INS_DATE, CL_DURUM, CL_GONTRH) VALUES
    ('T60A', 900001, '2026-03-12 09:05', NULL, NULL), ('T60A', 900001, '2026-03-13 10:00', 'O', NULL),
    ('T60A', 900003, '2026-03-13 11:00', 'B', '2026-03-13'), ('T60A', 900003, '2026-03-14 11:00', 'D', '2026-03-14 12:00');
INSERT INTO BAYILOG (BAYI, TARIH, ISLEM) VALUES ('T60A', '2026-03-20 17:45', 'CLA'), ('T60A', '2026-03-21 08:00', 'IEA');
-- The item reports' own dealer: a statement with a 10 % parts discount, a claim on it with
-- every kind of item and a claim without items; the parts' suppliers; the manufacturer copies.
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES ('U60C', 'GAMA SERVİS', 'GAMA', 1, '1');
INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, CLAIM_PRC_ISK) VALUES
    (960001, 'U60C', '2023-05-01', '2023-05-31', '2023-05', 10);
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM, CL_TAMIRTRH, CL_EXNO) VALUES
    ('U60C', 900011, 'CH011', 'IE11', 'T60M1', 'W', 'E', '2023-05-10', 960001),
    ('U60C', 900012, 'CH012', 'IE12', 'T60M1', 'W', NULL, '2023-06-10', NULL);
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_SURE, CI_MIKTAR, CI_TTUTAR, CI_GUNTUTAR) VALUES
    ('U60C', 900011, 1, 2, 1, 'P200', 'FAR', NULL, 1, 1000, 1200),
    ('U60C', 900011, 1, 1, 2, 'L20', 'FAR AYARI', 2.5, 1, 250, 250),
    ('U60C', 900011, 1, 3, 3, 'L30', 'DIŞ İŞÇİLİK', 1, 1, 400, 400),
    ('U60C', 900011, 1, 2, 4, 'P300', 'AMPUL', NULL, 5, 60, 50);
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, TEDARIK) VALUES
    (9600001, 'P200', 'FAR GRUBU', 'TED-B'), (9600002, 'P300', 'AMPUL H7', 'TED-A');
INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ARACTIP, CL_GARTIP, CL_CL_SEQNO) VALUES
    ('T60A', 900001, 'CH001', 'T60M1', 'W', 'S1'), ('T60B', 900005, 'CH005', 'T60M2', 'P', 'S5');
INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_TTUTAR, CI_GUNTUTAR, CI_KOD_ORJ) VALUES
    ('T60A', 900001, 1, 2, 1, 'P100', 1000, 900, 'P100-O'), ('T60B', 900005, 1, 3, 1, 'L10', 400, 350, NULL);
INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, GRUP_AD, BR_FIYAT_TL) VALUES ('ZZ', 'G', 'Genel', 100)
    ON CONFLICT (ISC_MOD_KOD, GRUP_KOD) DO UPDATE SET BR_FIYAT_TL = 100;
)"_s);
        // Runs after the claim rows but does not build on them: the campaign has its own dealers,
        // stock rows and package.
        insertCampaignFixture();
    }
    // The registered pointer refers to the data module's connection, so it is withdrawn once the
    // last test is done.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // --- the claim criteria to the claim list ----------------------------------------------
    void criteriaToClaims_data()
    {
        // In these columns -1 for the organisation, 0 for a claim number, an invalid date and an
        // empty text each stand for "no condition". Every row therefore differs from the first,
        // "nothing", only in the criterion it is about.
        QTest::addColumn<int>("status");       // sec1
        QTest::addColumn<int>("sent");         // sec2
        QTest::addColumn<int>("dealerOrg");
        QTest::addColumn<int>("firstNo");
        QTest::addColumn<int>("lastNo");
        QTest::addColumn<QDate>("repairFrom");
        QTest::addColumn<QDate>("repairTo");
        QTest::addColumn<QString>("chassis");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("labour");
        // Expected numbers in list order, compared as one text.
        QTest::addColumn<QString>("claims");
        // Expected wording of the criteria line. Each condition adds a part that begins with a
        // blank, hence the leading blank in the rows below.
        QTest::addColumn<QString>("description");
        // A default-constructed QDate is invalid, which makes the test leave the date field as
        // ClearSorgu set it.
        const QDate none;
        // The claims of U60C also match here, but fixtureClaims drops them, so seven numbers
        // remain.
        QTest::newRow("nothing") << 7 << 5 << -1 << 0 << 0 << none << none << "" << "" << ""
                                 << "900001,900002,900003,900004,900005,900006,900007" << "";
        QTest::newRow("Onay") << 0 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900001" << " Durum=O";
        QTest::newRow("Red") << 1 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900002" << " Durum=R";
        // 900003 has status D and 900004 has U. Choosing "to be corrected" brings both, while the
        // next row shows that "corrected" alone brings just the U.
        QTest::newRow("Düzeltme takes the corrected too")
            << 2 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900003,900004" << " Durum=D";
        QTest::newRow("Düzeltildi") << 3 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900004" << " Durum=U";
        // 900005 has no status at all and 900006 has B; an empty status counts as waiting for
        // approval.
        QTest::newRow("Onay Bekleyen: new and checked")
            << 4 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900005,900006" << " Durum=B";
        // Here the check date decides and not the status: 900005 is the one claim of these dealers
        // whose CL_KONTTRH is empty.
        QTest::newRow("Kontrol Edilmedi: no check date")
            << 5 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900005" << " Durum=Y";
        QTest::newRow("Ekstre") << 6 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900007" << " Durum=E";
        // 900002 has no sending status and 900005 has B. A plain comparison with 'B' would lose
        // the first, since SQL does not match NULL.
        QTest::newRow("İletilmedi: empty and B")
            << 7 << 0 << -1 << 0 << 0 << none << none << "" << "" << "" << "900002,900005" << " İletim=B";
        QTest::newRow("İletilecek") << 7 << 1 << -1 << 0 << 0 << none << none << "" << "" << "" << "900003" << " İletim=G";
        QTest::newRow("İletildi") << 7 << 2 << -1 << 0 << 0 << none << none << "" << "" << "" << "900001,900007" << " İletim=D";
        QTest::newRow("İletim Onay") << 7 << 3 << -1 << 0 << 0 << none << none << "" << "" << "" << "900004" << " İletim=O";
        QTest::newRow("İletim Red") << 7 << 4 << -1 << 0 << 0 << none << none << "" << "" << "" << "900006" << " İletim=R";
        // The organisation is that of the dealer, so all three claims of T60B come. The condition
        // filters but leaves no trace in the criteria line.
        QTest::newRow("bus dealers") << 7 << 5 << 2 << 0 << 0 << none << none << "" << "" << "" << "900005,900006,900007" << "";
        // The lower number stays 0 and must set no limit of its own; the text accordingly names
        // the upper limit alone.
        QTest::newRow("only the upper claim number")
            << 7 << 5 << -1 << 0 << 900002 << none << none << "" << "" << "" << "900001,900002" << " Cl.No<=900002";
        // Both ends belong to the range.
        QTest::newRow("claim number range")
            << 7 << 5 << -1 << 900003 << 900004 << none << none << "" << "" << "" << "900003,900004"
            << " Cl.No>=900003 Cl.No<=900004";
        // One day, any time of it; the claim without repair date counts by its work start.
        QTest::newRow("one repair day with the start-date fallback")
            << 7 << 5 << -1 << 0 << 0 << QDate(2026, 3, 10) << QDate(2026, 3, 10) << "" << "" << ""
            << "900001,900002" << " Tamir Trh>=10.03.2026 Tamir Trh<=10.03.2026";
        // The box takes one chassis number per line. The blanks around the second one are trimmed,
        // and the criteria line shows the list joined by a comma.
        QTest::newRow("chassis list") << 7 << 5 << -1 << 0 << 0 << none << none << "CH002\n CH006 " << "" << ""
                                      << "900002,900006" << " Şase=CH002,CH006";
        // The part code on a labour line does not count as the part.
        QTest::newRow("part code: part and outside purchase lines only")
            << 7 << 5 << -1 << 0 << 0 << none << none << "" << "P100" << "" << "900001,900003" << " Parça=P100";
        // 900001 has L10 on a labour line (type 1) and 900005 on an outside labour line (type 3);
        // both types are searched.
        QTest::newRow("labour code: labour and outside labour lines")
            << 7 << 5 << -1 << 0 << 0 << none << none << "" << "" << "L10" << "900001,900005" << " İşçilik=L10";
        QTest::newRow("labour code standing only on part lines")
            << 7 << 5 << -1 << 0 << 0 << none << none << "" << "" << "FİLTRE" << "" << " İşçilik=FİLTRE";
    }
    void criteriaToClaims()
    {
        QFETCH(int, status);
        QFETCH(int, sent);
        QFETCH(int, dealerOrg);
        QFETCH(int, firstNo);
        QFETCH(int, lastNo);
        QFETCH(QDate, repairFrom);
        QFETCH(QDate, repairTo);
        QFETCH(QString, chassis);
        QFETCH(QString, part);
        QFETCH(QString, labour);
        QFETCH(QString, claims);
        QFETCH(QString, description);
        TSorgu s;
        // GeriDon is not set in this test before the last check, so the conditions apply only
        // because ClearSorgu leaves the flag at 'T'.
        ClearSorgu(s);
        s.sec1 = status;
        s.sec2 = sent;
        s.BayiOrg = dealerOrg;
        s.SorguSecLInt1 = firstNo;
        s.SorguSecLInt2 = lastNo;
        // Both limits are passed as midnight. With 10 March in both fields the repair at 15:30
        // that day must still be found, so the query has to stretch the upper limit over the whole
        // day, while 900004, repaired on 9 March at 23:59:59, stays out.
        if (repairFrom.isValid()) s.trh1 = QDateTime(repairFrom, QTime(0, 0));
        if (repairTo.isValid()) s.trh2 = QDateTime(repairTo, QTime(0, 0));
        s.SorguStrY = chassis;
        s.Model1 = part;
        s.Tip1 = labour;
        QString d;
        // BuildQuery is called on the class, so the conditions and their description are tested
        // without opening the list window.
        const ReportQuery q = TFormClaimAList::BuildQuery(s, &d);
        Dataset list;
        q.applyTo(list);
        list.open();
        QCOMPARE(fixtureClaims(list), claims);
        QCOMPARE(d, description);
        // Any other flag than 'T' runs the list without conditions.
        s.GeriDon = u"0"_s;
        // The criteria reach the query as bound values, so an empty list of them shows that none
        // of the conditions set above was added.
        QCOMPARE(TFormClaimAList::BuildQuery(s).boundValues(), QVariantList{});
    }

    // --- the dialog -------------------------------------------------------------------------
    void dialogRefusesAClaimNumberThatIsNoWholeNumber()
    {
        ScriptedUiScope ui;
        loginAs(u"t60.user"_s);
        // The dialog opens with the criteria of its last use, so a test that expects the
        // first-time state has to clear them.
        ResetClaimCriteria();
        bool stayedOpen = false;
        // GetClaimReportCriteria does not return until the dialog is finished, so the script for
        // the dialog has to be registered before the call and does all its work inside it.
        ui->onDialog(u"FormClaimASor"_s, [&](QDialog *d) {
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"12a"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            // A refused "Tamam" leaves the result unset. The value is kept in a variable and
            // checked after the dialog has gone, so that a failure cannot leave it open.
            stayedOpen = d->result() != QDialog::Accepted;
            // Mode 1 has no item-type and inspection criteria; both radio groups start at "Tümü".
            [&] {
                // The check macros leave the surrounding function with a bare return, which a
                // lambda returning int does not allow. The small inner lambda takes that return,
                // and the script goes on to close the dialog even when a check fails.
                QVERIFY(!d->findChild<QGroupBox *>(u"rgKalemTip"_s));
                QVERIFY(d->findChild<QRadioButton *>(u"rgDurum7"_s)->isChecked());
                QVERIFY(d->findChild<QRadioButton *>(u"rgIletim5"_s)->isChecked());
            }();
            // The same dialog is still open; with a whole number the second click is accepted.
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"12"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        TSorgu s;
        GetClaimReportCriteria(1, s);
        QVERIFY(stayedOpen);
        // The refusal is told to the user in a message as well as by staying open.
        QVERIFY(ui->shownContaining(u"tam sayı"_s));
        QCOMPARE(s.GeriDon, u"T"_s);
        QCOMPARE(s.SorguSecLInt2, 12);
        // The lower number was left empty and arrives as 0, the value that sets no limit in the
        // claim list.
        QCOMPARE(s.SorguSecLInt1, 0);
        QCOMPARE(s.sec1, 7);
        // Mode 2 shows them; "Vazgeç" keeps what the last "Tamam" stored.
        ui->onDialog(u"FormClaimASor"_s, [&](QDialog *d) {
            [&] {
                QVERIFY(d->findChild<QGroupBox *>(u"rgKalemTip"_s));
                // The 12 was typed in the mode 1 dialog, so the two modes share their remembered
                // criteria.
                QCOMPARE(d->findChild<QLineEdit *>(u"edTalepNo2"_s)->text(), u"12"_s);
            }();
            // 99 would be a valid entry; typing it before cancelling shows below that a cancelled
            // dialog throws its input away.
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"99"_s);
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        GetClaimReportCriteria(2, s);
        // Any flag but 'T' means "not confirmed" for the caller. The record is filled all the
        // same, with the stored 12 and not the 99.
        QCOMPARE(s.GeriDon, u"0"_s);
        QCOMPARE(s.SorguSecLInt2, 12);
        // Without this the upper limit of 12 would greet the next test that opens the dialog.
        ResetClaimCriteria();
    }

    void pickersFillTheirBoxes()
    {
        ScriptedUiScope ui;
        ResetClaimCriteria();
        // The services are global function objects. They are copied here and put back after the
        // dialog; the checks in between sit in an inner lambda, so a failing one cannot skip the
        // restore.
        NeighbourServices keep = Neighbours();
        Neighbours().pickVehicle = [](int, int, double) { return u"CH005"_s; };
        // One service answers both the defect button and the labour button. The eight-letter code
        // is long enough to show where the two boxes differ.
        Neighbours().pickLabourOperation = [](int, TDonPara &r) { r.KodStr = u"ABCDEFGH"_s; };
        Neighbours().pickStockItem = [](int) {
            TypeStok s;
            s.StokKod = u"P100"_s;
            return s;
        };
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            auto *chassis = d->findChild<QPlainTextEdit *>(u"mmSase"_s);
            // The box already holds a number when the picker runs, which shows that a picked
            // vehicle is added on a new line and does not replace the text.
            chassis->setPlainText(u"CH001"_s);
            d->findChild<QPushButton *>(u"btnmmSase"_s)->click();
            for (const char *b : {"btnedParca", "btnedAriza", "btnedIscilik"})
                d->findChild<QAbstractButton *>(QString::fromLatin1(b))->click();
            [&] {
                QCOMPARE(chassis->toPlainText(), u"CH001\nCH005"_s);
                QCOMPARE(d->findChild<QLineEdit *>(u"edParca"_s)->text(), u"P100"_s);
                // The defect box keeps the first six characters of the picked code, so ABCDEFGH
                // becomes ABCDEF, while the labour box takes all eight.
                QCOMPARE(d->findChild<QLineEdit *>(u"edAriza"_s)->text(), u"ABCDEF"_s);
                QCOMPARE(d->findChild<QLineEdit *>(u"edIscilik"_s)->text(), u"ABCDEFGH"_s);
            }();
            // Cancelling keeps the picked values out of the remembered criteria.
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        TSorgu s;
        GetClaimReportCriteria(1, s);
        Neighbours() = keep;
        ResetClaimCriteria();
    }

    // --- the walk: launcher, sub-menu, dialog, list, printouts, export -------------------
    void claimListFromTheLauncher()
    {
        ScriptedUiScope ui;
        loginAs(u"t60.user"_s);
        ResetClaimCriteria();
        // The right has to be stored before the launcher opens, because the test expects its
        // warranty button to be enabled for this login.
        db().exec(u"INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('t60.user', 5, 1)"_s);
        // The log table may already hold such rows, so the test compares against this count and
        // not against a fixed number.
        const int logRowsBefore =
            db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormGarantiGenel' AND DETAIL = 'btnClaimListe'"_s).value(0, 0).toInt();
        ShowReportsLauncher();
        auto *launcher = qobject_cast<TFormListe *>(topLevel(u"FormListe"_s));
        QVERIFY(launcher);
        QVERIFY(launcher->button(u"btnGarantiRapor"_s)->isEnabled());
        launcher->button(u"btnGarantiRapor"_s)->click();
        auto *menu = qobject_cast<TFormGarantiGenel *>(topLevel(u"FormGarantiGenel"_s));
        QVERIFY(menu && menu->isVisible());
        SaveScreenshot(menu, u"warranty_menu.png"_s);

        // The folder and its files vanish when the function ends; the printouts and the workbook
        // are therefore read back before that.
        QTemporaryDir dir;
        const QString listPdf = dir.filePath(u"liste.pdf"_s), detailPdf = dir.filePath(u"ayrintili.pdf"_s);
        const QString xlsx = dir.filePath(u"claims.xlsx"_s);
        QString rows;
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            auto *dealers = d->findChild<QComboBox *>(u"lcBayi"_s);
            // The dealer is found by the code stored with the entry, so neither the order nor the
            // caption of the entries matters.
            dealers->setCurrentIndex(dealers->findData(u"T60A"_s));
            SaveScreenshot(d, u"warranty_claim_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        // Queued in advance for the export button pressed in the list script below, which asks for
        // a file name.
        ui->fileName(xlsx);
        // This script runs after the criteria dialog has been accepted. Both are registered before
        // the menu button is clicked, and that one click runs through the dialogs, the printouts
        // and the export.
        ui->onDialog(u"FormClaimAList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormClaimAList *>(d);
            rows = fixtureClaims(*f->Query1);
            // The items follow the current claim.
            f->Query1->first();
            // The count has to be read right after each move, since the item dataset shows the
            // items of the current row only: two for 900001, one for 900002.
            const int firstItems = f->QClaimI->recordCount();
            f->Query1->next();
            const int secondItems = f->QClaimI->recordCount();
            [&] {
                QCOMPARE(firstItems, 2);
                QCOMPARE(secondItems, 1);
                QCOMPARE(f->lblBayiAdi->text(), u"ALFA OTOMOTİV"_s);
                // The footer counts the claims.
                QCOMPARE(f->cxGrid1DBTableView1->footerValue(u"CL_CLAIMNO"_s).toInt(), f->Query1->recordCount());
                QCOMPARE(Robot(f).footer(f->cxGrid1DBTableView1->objectName(), u"CL_CLAIMNO"_s), u"4"_s);   // and shows it
                // WritePdf returns an error text, so an empty string is success. The same report
                // is written twice, without and with the item lines.
                QCOMPARE(WritePdf(f->statusReport(false), listPdf), QString());
                QCOMPARE(WritePdf(f->statusReport(true), detailPdf), QString());
            }();
            // The move to the second claim above is undone, so the picture shows the first claim
            // with its items.
            f->Query1->first();
            SaveScreenshot(d, u"warranty_claim_list.png"_s);
            f->btnExcel->click();
            f->btnKapat->click();
            return d->result();
        });
        // Returns only after the list window has closed, so everything the scripts collected is
        // ready on the next line.
        menu->button(u"btnClaimListe"_s)->click();
        // An unused script means that an expected dialog did not appear; the texts shown so far
        // are printed to tell why.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(rows, u"900001,900002,900003,900004"_s);
        // One confirmed run writes exactly one log row, under the menu's name and the button's.
        QCOMPARE(db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormGarantiGenel' AND DETAIL = 'btnClaimListe'"_s)
                     .value(0, 0)
                     .toInt(),
                 logRowsBefore + 1);

        // The printout: dealer header with its last claim upload, the claims' item totals, and
        // the dealer's footer summing its claims (1000 + 250 + 100 + 300 asked).
        const QString list = PdfText(listPdf);
        QVERIFY2(list.contains(u"GARANTİ TALEP DURUM RAPORU"_s), qPrintable(list));
        QVERIFY(list.contains(u"Bayi:T60A"_s));
        QVERIFY(list.contains(u"Güncel. Tarihi: 20.03.2026 17:45"_s));
        QVERIFY(list.contains(u"1.650,00"_s));
        // The second total sums the other amount column, CI_GUNTUTAR, over the same claims: 900 +
        // 250 + 0 + 300 = 1450.
        QVERIFY(list.contains(u"1.450,00"_s));
        // The item heading belongs to the detailed printout alone; its absence here and its
        // presence below prove that the switch works.
        QVERIFY(!list.contains(u"K.Tip"_s));
        const QString detail = PdfText(detailPdf);
        QVERIFY(detail.contains(u"K.Tip"_s));
        QVERIFY(detail.contains(u"DSTN"_s));
        QVERIFY(detail.contains(u"FİLTRE DEĞİŞİMİ"_s));

        // The workbook is opened by a separate program, so the test does not rely on the
        // exporter's own reading of it. The script prints three lines: the headings, the last row
        // and the number of rows.
        const QString sheet = ToolOutput(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).active
print("|".join(str(c.value) for c in ws[1]))
print("|".join("" if c.value is None else str(c.value) for c in ws[ws.max_row]))
print(ws.max_row)
)"_s, xlsx});
        QVERIFY2(sheet.contains(u"Talep No"_s) && sheet.contains(u"Bayi Adı"_s), qPrintable(sheet + ui->texts().join(u" | "_s) + QDir(dir.path()).entryList().join(u","_s)));
        // The row count is the script's last line, hence section -1.
        QCOMPARE(sheet.trimmed().section(u'\n', -1).toInt(), 6);   // header, four claims and the footer
        // The line before it holds the footer cells. It is split at the bars and searched for a
        // cell that is exactly "4", so a 4 inside a longer number does not count.
        QVERIFY2(sheet.trimmed().section(u'\n', -2, -2).split(u'|').contains(u"4"_s), qPrintable(sheet));   // it counts them

        // Cancelled: nothing runs and nothing is logged.
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        menu->button(u"btnClaimListe"_s)->click();
        QVERIFY(ui->drained());
        // The count is still one above the start, from the confirmed run.
        QCOMPARE(db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormGarantiGenel' AND DETAIL = 'btnClaimListe'"_s)
                     .value(0, 0)
                     .toInt(),
                 logRowsBefore + 1);
        menu->close();
        launcher->hide();
        ResetClaimCriteria();
    }

    // No match is no error for the claim list: the window opens empty and no message appears. The
    // item reports do the opposite, as itemReportsFromTheMenu shows.
    void emptyListStillOpens()
    {
        ScriptedUiScope ui;
        bool opened = false;
        ui->onDialog(u"FormClaimAList"_s, [&](QDialog *d) {
            opened = static_cast<TFormClaimAList *>(d)->Query1->isEmpty();
            return int(QDialog::Rejected);
        });
        TSorgu s;
        ClearSorgu(s);
        // A dealer code that the fixture does not contain. The criteria go straight to the report,
        // so no criteria dialog has to be scripted.
        s.SorguSecStr = u"YOKBAYI"_s;
        ShowClaimListReport(s);
        QVERIFY(opened);
        QVERIFY(ui->messages.isEmpty());
    }

    // --- the claim item reports ------------------------------------------------------------
    void estimatedAmount_data()
    {
        QTest::addColumn<int>("claim");
        QTest::addColumn<int>("line");       // 0: the claim's only row, without items
        QTest::addColumn<double>("rate");
        QTest::addColumn<QVariant>("amount");
        QTest::newRow("part: 10 % statement discount, plus 5 %") << 900011 << 1 << 100.0 << QVariant(945.0);
        // The hours in CI_SURE times the rate: 2.5 x 100.
        QTest::newRow("labour 2.5 h at 100") << 900011 << 2 << 100.0 << QVariant(250.0);
        QTest::newRow("outside labour as asked") << 900011 << 3 << 100.0 << QVariant(400.0);
        // An empty QVariant asks for NULL and not for 0: without an item there is nothing to
        // estimate.
        QTest::newRow("claim without items") << 900012 << 0 << 100.0 << QVariant();
        // A rate of 0 gives an amount of 0, which is different from the NULL above.
        QTest::newRow("no labour rate") << 900011 << 2 << 0.0 << QVariant(0.0);
    }
    // Each case looks for its row by claim and line number and checks the estimate on it. For
    // 900011 the claim total must be the same on each of its rows: 1000 + 250 + 400 + 60 = 1710.
    void estimatedAmount()
    {
        QFETCH(int, claim);
        QFETCH(int, line);
        QFETCH(double, rate);
        QFETCH(QVariant, amount);
        TSorgu s = allClaims();
        // Limits the query to the dealer whose items were made for these sums.
        s.SorguSecStr = u"U60C"_s;
        Dataset d;
        TFormClaimDetayList::BuildQuery(s, rate).applyTo(d);
        d.open();
        int row = -1;
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, u"CL_CLAIMNO"_s).toInt() == claim && d.rowValue(r, u"CI_SIRANO"_s).toInt() == line) row = r;
        // A claim without items still has one row, with its item fields empty, so it is looked up
        // by the claim number alone.
        if (line == 0)
            for (int r = 0; r < d.recordCount(); ++r)
                if (d.rowValue(r, u"CL_CLAIMNO"_s).toInt() == claim) row = r;
        // Guards the reads below, since -1 would mean that the query lost the row.
        QVERIFY(row >= 0);
        const QVariant v = d.rowValue(row, u"TAH_TUTAR"_s);
        if (amount.isNull()) {
            QVERIFY(v.isNull());
            QVERIFY(d.rowValue(row, u"CI_TIP"_s).isNull());
        } else {
            // The amounts are computed with percentages, so they are compared with a small
            // tolerance.
            QVERIFY(qAbs(v.toDouble() - amount.toDouble()) < 1e-6);
        }
        // The claim's totals cover all its items, whatever the row.
        if (claim == 900011) QCOMPARE(d.rowValue(row, u"CT_TALEPTUT"_s).toDouble(), 1710.0);
    }

    // Each call goes to the table: after the row's key is changed the next call already finds no
    // rate and returns 0.
    void labourRateReadOnce()
    {
        QCOMPARE(WarrantyLabourRate(), 100.0);
        db().exec(u"UPDATE FRTFYT SET ISC_MOD_KOD = 'ZY' WHERE ISC_MOD_KOD = 'ZZ' AND GRUP_KOD = 'G'"_s);
        QCOMPARE(WarrantyLabourRate(), 0.0);
        // The key is changed back because the tests that follow share this database.
        db().exec(u"UPDATE FRTFYT SET ISC_MOD_KOD = 'ZZ' WHERE ISC_MOD_KOD = 'ZY' AND GRUP_KOD = 'G'"_s);
    }

    void itemCriteria_data()
    {
        QTest::addColumn<int>("itemType");   // sec3
        QTest::addColumn<QString>("labour");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("rows");   // claim/line of the fixture's rows
        // The labour code picks the claims and the item type picks the lines. L10 stands in 900001
        // and 900005, and of these only 900001 has a part line, so one row is left.
        QTest::newRow("parts of the claims holding a labour code")
            << 6 << "L10" << "" << "900001/1";
        // Type 7 covers labour and outside labour, item types 1 and 3. Claim 900012 has no items
        // and drops out.
        QTest::newRow("labour lines only") << 7 << "" << "" << "900001/2,900002/1,900005/1,900011/2,900011/3";
        // "2023" matches the period "2023-05" from its start. 900012 is on no statement and is
        // missing. The four lines stand by item type first and then by line number, which gives 2,
        // 1, 4, 3.
        QTest::newRow("statement period prefix") << 0 << "" << "2023" << "900011/2,900011/1,900011/4,900011/3";
        QTest::newRow("a period no statement starts with") << 0 << "" << "2024" << "";
    }
    void itemCriteria()
    {
        QFETCH(int, itemType);
        QFETCH(QString, labour);
        QFETCH(QString, period);
        QFETCH(QString, rows);
        TSorgu s;
        ClearSorgu(s);
        s.sec1 = 7;
        s.sec2 = 5;
        s.sec3 = itemType;
        s.Tip1 = labour;
        s.str1 = period;
        Dataset d;
        TFormClaimDetayList::BuildQuery(s, 100).applyTo(d);
        d.open();
        QStringList got;
        // The organisation and the dealer are not limited here, so the loop keeps the claim
        // numbers 900001 to 900099 and ignores anything else in the database.
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, u"CL_CLAIMNO"_s).toInt() >= 900001 && d.rowValue(r, u"CL_CLAIMNO"_s).toInt() <= 900099)
                got << QString::number(d.rowValue(r, u"CL_CLAIMNO"_s).toInt()) + u'/' + d.rowValue(r, u"CI_SIRANO"_s).toString();
        QCOMPARE(got.join(u','), rows);
    }

    void analysisLayoutsFirstRows()
    {
        ScriptedUiScope ui;
        TSorgu s;
        ClearSorgu(s);
        s.sec1 = 7;
        s.sec2 = 5;
        // The number range keeps the pivot to the fixture's claims, so the first rows are
        // predictable.
        s.SorguSecLInt1 = 900001;
        s.SorguSecLInt2 = 900099;
        // The form built with 1 is the analysis view: it offers the layout box and hides the
        // cell-merging switch, which belongs to the plain list.
        TFormClaimDetayList f(1);
        QVERIFY(f.run(s));
        // The window has not been shown, so isVisible() would be false for both; isVisibleTo tells
        // whether they would appear with it.
        QVERIFY(f.cbSablon->isVisibleTo(&f) && !f.chkHucreBirlestir->isVisibleTo(&f));
        // The first row heading expected for each of the six layouts, in the order of
        // LayoutCaptions().
        const QStringList first{u"ALFA"_s, u"TEST BİNEK"_s, u"ALFA"_s, u"P200"_s, u"P300"_s, u"TED-A"_s};
        for (int i = 0; i < first.size(); ++i) {
            // The dataset is loaded once by run(); each pass only rearranges it.
            f.applyLayout(i);
            const PivotTableModel *m = f.cxPivot->tableModel();
            QString text;
            // A row header that opens and closes carries its "+" or "-" in front.
            for (int r = m->headerRows(); r < m->rowCount() && text.isEmpty(); ++r)
                text = m->text(r, 0).remove(QRegularExpression(u"^[+-] "_s)).trimmed();
            QVERIFY2(text == first[i], qPrintable(TFormClaimDetayList::LayoutCaptions()[i] + u": "_s + text));
            // The labour codes of the fixture begin with L and its part codes with P, so the first
            // letter is enough to tell them apart.
            if (i == 3) {
                // Part items only: no labour code among the rows.
                for (int r = m->headerRows(); r < m->rowCount(); ++r) QVERIFY(!m->text(r, 0).startsWith(u'L'));
                SaveScreenshot(&f, u"warranty_analysis_layout.png"_s);
            }
        }
    }

    void manufacturerItems_data()
    {
        QTest::addColumn<int>("dealerOrg");
        QTest::addColumn<int>("carOrg");
        QTest::addColumn<QString>("claims");
        // Only two claims have a manufacturer copy, 900001 of organisation 1 and 900005 of
        // organisation 2, so each filter leaves one of them or both.
        QTest::newRow("all") << -1 << -1 << "900001,900005";
        QTest::newRow("dealer organisation applies") << 1 << -1 << "900001";
        // Decided by the organisation of the vehicle's model: T60M2 belongs to organisation 2.
        QTest::newRow("vehicle organisation") << -1 << 2 << "900005";
        // Unlike the claim criteria's -1, a 0 here also means "no vehicle organisation".
        QTest::newRow("vehicle organisation 0 is none") << -1 << 0 << "900001,900005";
    }
    void manufacturerItems()
    {
        QFETCH(int, dealerOrg);
        QFETCH(int, carOrg);
        QFETCH(QString, claims);
        TSorgu s;
        ClearSorgu(s);
        s.sec1 = 7;
        s.sec2 = 5;
        s.BayiOrg = dealerOrg;
        s.AracOrg = carOrg;
        s.SorguSecLInt1 = 900001;
        s.SorguSecLInt2 = 900099;
        Dataset d;
        TFormUrtClaimDetayList::BuildQuery(s, 100).applyTo(d);
        d.open();
        QCOMPARE(fixtureClaims(d), claims);
        // With this filter a single row is left, so row 0 is surely claim 900001, whose copy
        // carries the original part code and the sequence number.
        if (dealerOrg == 1) {
            QCOMPARE(d.rowValue(0, u"CI_KOD_ORJ"_s).toString(), u"P100-O"_s);
            QCOMPARE(d.rowValue(0, u"CL_CL_SEQNO"_s).toString(), u"S1"_s);
            QCOMPARE(d.rowValue(0, u"GL_ADET"_s).toInt(), 0);
        }
    }

    void itemReportsFromTheMenu()
    {
        ScriptedUiScope ui;
        loginAs(u"t60.user"_s);
        ResetClaimCriteria();
        // The menu is fetched directly, without the launcher and its rights check.
        auto *menu = qobject_cast<TFormGarantiGenel *>(WarrantyReportsMenu());
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(u"kalem.xlsx"_s);
        int rows = 0;
        QString footer;
        auto criteria = [](QDialog *d) {
            d->findChild<QLineEdit *>(u"edTalepNo1"_s)->setText(u"900011"_s);
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"900012"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        };
        ui->onDialog(u"FormClaimASor"_s, criteria);
        ui->fileName(xlsx);
        ui->onDialog(u"FormClaimDetayList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormClaimDetayList *>(d);
            // The four items of 900011 and the one empty row of 900012.
            rows = f->Query1->recordCount();
            // The footer counts the lines shown and sums their amounts, though the grid had no
            // columns yet when the window asked for them.
            auto *grid = d->findChild<GridView *>(u"cxGrid1DBTableView1"_s);
            // A missing grid gives a readable text and not a crash inside the dialog.
            footer = grid ? grid->footerText(u"CL_CLAIMNO"_s) : u"no grid"_s;
            // Merging is switched on before the export, so the row and sum checks on the workbook
            // cover a merged grid.
            f->chkHucreBirlestir->setChecked(true);
            SaveScreenshot(d, u"warranty_claim_items.png"_s);
            f->btnExcel->click();
            return int(QDialog::Rejected);
        });
        menu->button(u"btnKalemRapor"_s)->click();
        QCOMPARE(rows, 5);
        QCOMPARE(footer, u"5"_s);
        // The script finds the amount column by its heading. It adds up the rows between heading
        // and footer, taking the empty cell of the claim without items as 0, and compares the sum
        // with the footer cell. Columns count from 1 in openpyxl's cell(), hence the + 1.
        const QString sheet = ToolOutput(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).active
heads = [c.value for c in ws[1]]
last = [c.value for c in ws[ws.max_row]]
tahmini = heads.index("Tahmini Tut")
print(ws.max_row, heads[2], last[2], last[tahmini] == sum(ws.cell(r, tahmini + 1).value or 0 for r in range(2, ws.max_row)))
)"_s, xlsx});
        // The heading, the five lines and the footer: the claim count and the amounts' sum.
        QCOMPARE(sheet.trimmed(), u"7 Talep No 5 True"_s);
        // Nothing matches: the message, and no window.
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            // The dialog still shows the numbers of the previous run, so both are overwritten.
            d->findChild<QLineEdit *>(u"edTalepNo1"_s)->setText(u"999999"_s);
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"999999"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        menu->button(u"btnUreticiKalem"_s)->click();
        QVERIFY(ui->drained());
        QVERIFY(ui->shown(u"Sorguya Dahil Bilgi Yok"_s));
        menu->close();
        ResetClaimCriteria();
    }

    // --- the claim summaries ---------------------------------------------------------------
    void claimStatusCounts()
    {
        ScriptedUiScope ui;
        auto *menu = qobject_cast<TFormGarantiGenel *>(WarrantyReportsMenu());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"durum.pdf"_s);
        QString line;
        QHash<QString, QStringList> counts;
        ui->onDialog(u"FormClaimDurumSor"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormClaimDurumSor *>(d);
            // Without criteria: every dealer, the two labels and separators only.
            Dataset &q = *f->Query1;
            // The query is built from the dialog's fields as they stand, here still empty, and run
            // on the dialog's own dataset.
            f->buildQuery().applyTo(q);
            q.open();
            for (int r = 0; r < q.recordCount(); ++r) {
                QStringList c;
                for (const char *n : {"CLAIM_ADET", "DRM1", "DRM2", "DRM3", "DRM4", "DRM5"})
                    c << q.rowValue(r, QLatin1String(n)).toString();
                // Keyed by dealer, because without criteria the result covers the other fixture
                // dealers too.
                counts.insert(q.rowValue(r, u"CL_BAYI"_s).toString(), c);
            }
            q.close();
            line = f->criteriaLine();
            // One sending day: claims that arrived at any time of it.
            f->dtGonderme1->setDate(QDate(2026, 3, 12));
            // On that day 900001 arrived at 09:00 and 900002 at 23:30. The second would be lost if
            // the upper date ended at midnight.
            f->dtGonderme2->setDate(QDate(2026, 3, 12));
            SaveScreenshot(d, u"warranty_claim_status_criteria.png"_s);
            [&] { QCOMPARE(WritePdf(f->report(), pdf), QString()); }();
            // "Tamam" opens the preview from inside this dialog; the next script closes it.
            f->btnTamam->click();
            return d->result();
        });
        ui->onDialog(u"PrintPreview"_s, [](QDialog *) { return int(QDialog::Rejected); });
        menu->button(u"btnClaimDurum"_s)->click();
        QVERIFY(ui->drained());
        QCOMPARE(line, u"Gönderme Trh:  -  Talep Trh: - "_s);
        // Claims, approved (with the statement one), rejected, to be corrected, new or
        // corrected, checked.
        QCOMPARE(counts.value(u"T60A"_s), (QStringList{u"4"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s}));
        // T60B's three claims fall into three groups: 900007 with status E counts as approved,
        // 900005 without a status as new, and 900006 with B as checked.
        QCOMPARE(counts.value(u"T60B"_s), (QStringList{u"3"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s}));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"CLAIM DURUM RAPORU"_s), qPrintable(text));
        // The printout puts the checked claims before those awaiting approval, although the query
        // delivers them last, as DRM5.
        QVERIFY2(text.indexOf(u"Kont.Edildi"_s) >= 0 && text.indexOf(u"Kont.Edildi"_s) < text.indexOf(u"O.Bekleyen"_s), qPrintable(text));
        QVERIFY(text.contains(u"Gönderme Trh: 12.03.2026 - 12.03.2026"_s));
        // The two claims of 12 March: one approved and one rejected. The gaps are matched loosely
        // because pdftotext pads the columns with a varying number of blanks.
        QRegularExpression dealerLine(u"T60A\\s+ALFA OTOMOTİV\\s+2\\s+1\\s+1"_s);
        QVERIFY2(dealerLine.match(text).hasMatch(), qPrintable(text));
        QVERIFY(text.contains(u"Toplam"_s));
        menu->close();
    }

    void dealerPerformance()
    {
        ScriptedUiScope ui;
        auto *menu = qobject_cast<TFormGarantiGenel *>(WarrantyReportsMenu());
        // This window is not modal: the click returns at once and the test works on the open
        // window, so no dialog script is needed.
        menu->button(u"btnBayiPerformans"_s)->click();
        auto *f = qobject_cast<TFormBayiGarantiPerformans *>(topLevel(u"FormBayiGarantiPerformans"_s));
        QVERIFY(f && f->isVisible());
        f->bayi->dealer->setCurrentIndex(f->bayi->dealer->findData(u"T60A"_s));
        f->btnList->click();
        QCOMPARE(f->Query1->recordCount(), 1);
        auto v = [&](const char *n) { return f->Query1->value(QLatin1String(n)).toString(); };
        // 4 claims, 5 arrivals (one sent back and sent again), 1 approved, 2 corrected,
        // 1 rejected, 2 others.
        QCOMPARE((QStringList{v("TALEP_NO"), v("TALEP_SAYISI"), v("TALEP_ONAY"), v("TALEP_DUZELTME"), v("TALEP_RET"),
                              v("TALEP_DIGER")}),
                 (QStringList{u"4"_s, u"5"_s, u"1"_s, u"2"_s, u"1"_s, u"2"_s}));
        // The rates are shares of the 4 claims and not of the 5 arrivals: 2 of 4 is 50 %, where 2
        // of 5 would give 40 %.
        QCOMPARE(f->Query1->value(u"ORAN_DUZELTME"_s).toDouble(), 50.0);
        QCOMPARE(f->Query1->value(u"ORAN_ONAY"_s).toDouble(), 25.0);
        SaveScreenshot(f, u"warranty_dealer_performance.png"_s);
        // The second date takes its whole day (the claim that arrived at 23:30).
        f->dtGonderme1->setDate(QDate(2026, 3, 12));
        f->dtGonderme2->setDate(QDate(2026, 3, 12));
        f->btnList->click();
        // 900001 from 09:00 and 900002 from 23:30.
        QCOMPARE(f->Query1->value(u"TALEP_NO"_s).toInt(), 2);
        f->close();
        // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
        // pending deletions are delivered by hand before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!topLevel(u"FormBayiGarantiPerformans"_s));
        menu->close();
    }

    // --- the technical-campaign reports -----------------------------------------------------
    void campaignStatementRows()
    {
        ScriptedUiScope ui;
        TFormPivotTeknikKampanya f;
        f.bayi->dealer->setCurrentIndex(f.bayi->dealer->findData(u"X60A"_s));
        f.btnList->click();
        Dataset &q = *f.Query1;
        // One row for each line of the package, three parts and one labour item, for the single
        // statement; the seven repaired vehicles do not multiply them.
        QCOMPARE(q.recordCount(), 4);
        QStringList rows;
        // A NULL in the headquarters amount is written as an empty text, so those rows end in a
        // blank and differ from a real 0.
        for (int r = 0; r < q.recordCount(); ++r)
            rows << q.rowValue(r, u"KALEM_TIP"_s).toString() + u' ' + q.rowValue(r, u"STOK_KOD_NO"_s).toString() + u' '
                        + q.rowValue(r, u"PAR_TUT"_s).toString() + u' '
                        + (q.rowValue(r, u"PAR_TUT_NORVA"_s).isNull() ? QString() : q.rowValue(r, u"PAR_TUT_NORVA"_s).toString());
        // Labour counts fully at headquarters, a part of other origin not at all.
        QCOMPARE(rows, (QStringList{u"P XK1 100 100"_s, u"P XK2 20 "_s, u"P XK3 40 "_s, u"I XF1 300 300"_s}));
        QCOMPARE(q.rowValue(0, u"YIL"_s).toInt(), 2026);
        SaveScreenshot(&f, u"warranty_campaign_statement.png"_s);
    }

    void campaignPartsBalance_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("xk1");      // bought, from dealers, total, used, remaining
        QTest::addColumn<bool>("remainingShown");
        QTest::newRow("whole period: 10 + 2 - 7 = 5") << QDate() << "10 2 12 7 5" << true;
        // From 15 January the purchase of 6 drops out and 4 remain, plus 2 from the other dealer,
        // against 7 used. The -1 is still computed, but it ignores the earlier purchases and is no
        // true stock, so the column is hidden.
        QTest::newRow("from a start date: no balance column") << QDate(2026, 1, 15) << "4 2 6 7 -1" << false;
    }
    void campaignPartsBalance()
    {
        QFETCH(QDate, from);
        QFETCH(QString, xk1);
        QFETCH(bool, remainingShown);
        ScriptedUiScope ui;
        TFormTeknikKampanyaParcaRapor f;
        // Chosen by the stored organisation number, 2, to which the campaign and its dealers
        // belong.
        f.cbOrg->setCurrentIndex(f.cbOrg->findData(2));
        f.ccKampanya->setCheckedValues({980101});
        if (from.isValid()) f.dtTarih1->setDate(from);
        f.btnList->click();
        QHash<QString, QString> got;
        Dataset &q = *f.Query1;
        for (int r = 0; r < q.recordCount(); ++r) {
            // T60B is an active dealer of the same organisation and may appear as well; only the
            // campaign's own dealers are kept.
            if (!q.rowValue(r, u"SER_KOD"_s).toString().startsWith(u"X60"_s)) continue;
            QStringList v;
            for (const char *n : {"ALIS_ADET", "BAYIDEN_ALIS", "TOPLAM_ALIS", "EXTRE_ADET", "KALAN_ADET"})
                v << QString::number(q.rowValue(r, QLatin1String(n)).toDouble());
            // The figures are stored under dealer and part, so the order of the rows plays no
            // role.
            got.insert(q.rowValue(r, u"SER_KOD"_s).toString() + u'/' + q.rowValue(r, u"STOK_KOD_NO"_s).toString(), v.join(u' '));
        }
        QCOMPARE(got.value(u"X60A/XK1"_s), xk1);
        // Every active dealer with every campaign part; the closed dealer without figures is not.
        QVERIFY(got.contains(u"X60B/XK3"_s));
        QVERIFY(!got.contains(u"X60C/XK1"_s));
        // Checked after the list has run, since the choice of dates decides whether the column is
        // shown.
        QCOMPARE(q.findField(u"KALAN_ADET"_s)->isVisible(), remainingShown);
        if (!from.isValid()) SaveScreenshot(&f, u"warranty_campaign_parts.png"_s);
    }
};

// The class with its Q_OBJECT stands in a .cpp file, so the moc output has to be included after it
// for the test slots to be found.
VELMORA_TEST_MAIN(TstWarrantyReports)
#include "tst_warranty_reports.moc"
