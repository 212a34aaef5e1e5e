// Campaign claims to the manufacturer through the list's widgets: the done rows of a bulletin
// with rows of two recipients and one without; "Çalışma Listesi Hazırla" makes one campaign
// work list per recipient that the campaign file of each recipient then finds, takes only
// the rows the grid shows, leaves listed rows alone, counts the rows without a recipient, and
// on a failure midway changes nothing. The select mode returns the chosen row's key.
#include "claims/campaign_claims.h"
#include "claims/claim_file.h"
#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QComboBox>
#include <QPushButton>

#include <tuple>

using namespace WorkshopFixture;

namespace {

// Bulletin 9301 in grid order (by chassis): A recipient 72, B and D recipient 71, C none,
// E already in work list 9399, F not done (never listed).
const char *const kFixture = R"SQL(
DELETE FROM KAMPANYA WHERE DOC_NO = 9301;
DELETE FROM CCLAIMEXM WHERE EX_YER IN (71, 72);
DELETE FROM KAMPDOC WHERE DOC_NO = 9301;
DELETE FROM CLKODTIP WHERE CC_TIP = 12 AND CC_KOD IN ('71', '72');
INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, CC_ENG, ORG_TIP) VALUES (12, '71', 'TEST ALICI A', 'TA01', 1),
    (12, '72', 'TEST ALICI B', 'TB01', 1);
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, AKTIF, TIP, ORG_TIP, CL_CL_ORDERNO)
    VALUES (9301, 'TST-KMP', TIMESTAMP '2026-05-01', 'E', 'K', 1, 'TSTORD01');
INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_STATU, EX_DONEM) VALUES (9399, 71, 2, 40, 'TST-GIDEN');
INSERT INTO KAMPANYA (KAMP_ID, DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_TRH, YAP_KM, CL_CL_STATU, CL_CL_ALICI, CL_CL_EXNO) VALUES
    (930101, 9301, 'TSTKC00000000000A', 1, 'TSTF000001', TIMESTAMP '2026-06-01', 1000, NULL, 72, NULL),
    (930102, 9301, 'TSTKC00000000000B', 1, 'TSTF000001', TIMESTAMP '2026-06-02', 2000, 0, 71, NULL),
    (930103, 9301, 'TSTKC00000000000C', 1, 'TSTF000001', TIMESTAMP '2026-06-03', 3000, NULL, NULL, NULL),
    (930104, 9301, 'TSTKC00000000000D', 1, 'TSTF000001', TIMESTAMP '2026-06-04', 4000, NULL, 71, NULL),
    (930105, 9301, 'TSTKC00000000000E', 1, 'TSTF000001', TIMESTAMP '2026-06-05', 5000, 2, 71, 9399),
    (930106, 9301, 'TSTKC00000000000F', 0, NULL, NULL, NULL, NULL, 71, NULL);
)SQL";

template <class T> T *openWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<T *>(w);
    return nullptr;
}

void closeWindow(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

void campaignUser(const QString &right)
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.dispoz = right;
    CurrentUser.org_tip = 0;
}

// Chooses the test bulletin and lists its done rows.
void filterBulletin(TFormClServisKampanya *f)
{
    f->cbKampanya->setCurrentIndex(f->cbKampanya->findData(9301));
    click(f->btnFiltrele);
}

}   // namespace

class TstCampaignClaims : public QObject {
    Q_OBJECT

    QVariant value(const QString &sql, const QVariantMap &p = {})
    {
        const PgResult r = upload().exec(sql, p);
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }
    // "KAMP_ID:work list:status" of the bulletin's rows, in key order.
    QString rows()
    {
        return value(QStringLiteral("SELECT string_agg(KAMP_ID % 100 || ':' || COALESCE(CL_CL_EXNO::bigint::text, '-') || ':' || "
                                    "COALESCE(CL_CL_STATU::text, '-'), ' ' ORDER BY KAMP_ID) FROM KAMPANYA WHERE DOC_NO = 9301"))
            .toString();
    }
    double listOf(int recipient)
    {
        return value(QStringLiteral("SELECT EX_NO FROM CCLAIMEXM WHERE EX_YER = :Y AND EX_TIP = 2 AND EX_NO <> 9399"),
                     {{QStringLiteral("Y"), recipient}})
            .toDouble();
    }
    int counter() { return value(QStringLiteral("SELECT LAST_NO FROM NUMARATOR WHERE KIND = 'CCLAIMEXM'")).toInt(); }

    const QString kUntouched = QStringLiteral("1:-:- 2:-:0 3:-:- 4:-:- 5:9399:2 6:-:-");

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void cleanup()
    {
        // A failed step leaves its list open; the next test opens a fresh one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormClServisKampanya")) closeWindow(w);
    }
    void init()
    {
        upload().execScript(QString::fromUtf8(kFixture));
        OpenClaimCodeLists();
    }

    // Shown rows only, one list per recipient in grid order, the campaign file of each
    // recipient finds its rows, listed rows and rows without a recipient stay as they were.
    void workListsPerRecipient()
    {
        campaignUser(QStringLiteral("Y"));
        ScriptedUiScope ui;
        QCOMPARE(ShowCampaignClaimList(0), QString());
        auto *f = openWindow<TFormClServisKampanya>("FormClServisKampanya");
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Servis Kampanya Claimleri"));
        QVERIFY(!f->TableBr->isActive() || f->TableBr->isEmpty());
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnDelete, f->btnExport, f->btnPrint, f->btnSave, f->btnSelect})
            QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
        QVERIFY(f->btnHazirla->isEnabled());

        filterBulletin(f);
        QCOMPARE(f->TableBr->recordCount(), 5);   // F is not done
        QCOMPARE(f->shownKampIds(), (QVector<int>{930101, 930102, 930103, 930104, 930105}));

        // The grid's own filter narrows what is prepared: only D.
        const int before = counter();
        f->dbgridbr->setFilterRowText(QStringLiteral("SASE_NO"), QStringLiteral("0000D"));
        QCOMPARE(f->shownKampIds(), QVector<int>{930104});
        click(f->btnHazirla);
        const double d = before + 1;
        QCOMPARE(ui->lastText(), QStringLiteral("Ekstre Numarası Verildi : %1").arg(d, 0, 'f', 0));
        QCOMPARE(rows(), QStringLiteral("1:-:- 2:-:0 3:-:- 4:%1:1 5:9399:2 6:-:-").arg(d, 0, 'f', 0));
        QCOMPARE(value(QStringLiteral("SELECT EX_YER || '/' || EX_TIP || '/' || EX_STATU FROM CCLAIMEXM WHERE EX_NO = :N"),
                       {{QStringLiteral("N"), d}}).toString(), QStringLiteral("71/2/10"));

        // Every shown row: recipient 72 comes first in the grid and draws the first number.
        f->dbgridbr->clearFilter();
        ui->clear();
        click(f->btnHazirla);
        const double a = before + 2, b = before + 3;
        QCOMPARE(ui->lastText(), QStringLiteral("Ekstre Numarası Verildi : %1, %2\r\nClaim yeri boş olan 1 kayda ekstre numarası "
                                                "verilmedi.").arg(a, 0, 'f', 0).arg(b, 0, 'f', 0));
        QCOMPARE(rows(), QStringLiteral("1:%1:1 2:%2:1 3:-:- 4:%3:1 5:9399:2 6:-:-")
                             .arg(a, 0, 'f', 0).arg(b, 0, 'f', 0).arg(d, 0, 'f', 0));
        QCOMPARE(listOf(72), a);
        // The list shows the new numbers and the pickers offer the new work lists.
        QVERIFY(f->TableBr->locate(QStringLiteral("KAMP_ID"), 930101));
        QCOMPARE(f->TableBr->value(QStringLiteral("CL_CL_EXNO")).toDouble(), a);
        QVERIFY(f->cbEkstre->findData(a) > 0 && f->cbEkstre->findData(b) > 0);
        SaveScreenshot(f, QStringLiteral("campaign_claims.png"));

        // The campaign file of each recipient finds that recipient's rows.
        for (const auto &[recipient, list, chassis] : {std::tuple{72, a, QStringList{QStringLiteral("TSTKC00000000000A")}},
                                                       std::tuple{71, b, QStringList{QStringLiteral("TSTKC00000000000B")}}}) {
            ClaimFileBuilder builder(upload(), ClaimFileSettings{});
            ClaimFileRequest req;
            req.type = ClaimFileType::Campaign;
            req.recipient = recipient;
            req.workList = list;
            req.startSequence = QStringLiteral("A001");
            req.simulate = true;
            builder.build(req);
            QStringList found;
            for (const QByteArray &rec : builder.records())
                for (const QString &c : chassis)
                    if (rec.contains(c.toLatin1())) found << c;
            QCOMPARE(found, chassis);
        }

        // Nothing left to give: -1, and the row without a recipient is still counted.
        ui->clear();
        click(f->btnHazirla);
        QCOMPARE(ui->lastText(), QStringLiteral("Ekstre Numarası Verildi : -1\r\nClaim yeri boş olan 1 kayda ekstre numarası verilmedi."));
        QCOMPARE(counter(), before + 3);

        // The filters narrow the list by work list, recipient and status.
        f->cbEkstre->setCurrentIndex(f->cbEkstre->findData(a));
        click(f->btnFiltrele);
        QCOMPARE(f->shownKampIds(), QVector<int>{930101});
        f->cbEkstre->setCurrentIndex(0);
        f->cbClaimYeri->setCurrentIndex(f->cbClaimYeri->findData(71));
        f->cbStatu->setCurrentIndex(f->cbStatu->findData(2));
        click(f->btnFiltrele);
        QCOMPARE(f->shownKampIds(), QVector<int>{930105});
        closeWindow(f);
    }

    // A failure at the second recipient leaves rows, work lists and the counter as they were.
    void failureMidwayChangesNothing()
    {
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_FAIL_CCLAIMEXM() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'çalışma listesi yazılamadı'; END $$;"
            "DROP TRIGGER IF EXISTS TST_FAIL_CCLAIMEXM ON CCLAIMEXM;"
            "CREATE TRIGGER TST_FAIL_CCLAIMEXM BEFORE INSERT ON CCLAIMEXM FOR EACH ROW WHEN (NEW.EX_YER = 71) "
            "EXECUTE FUNCTION TST_FAIL_CCLAIMEXM();"));
        campaignUser(QStringLiteral("Y"));
        ScriptedUiScope ui;
        ShowCampaignClaimList(0);
        auto *f = openWindow<TFormClServisKampanya>("FormClServisKampanya");
        QVERIFY(f);
        filterBulletin(f);
        const int before = counter();
        const int lists = value(QStringLiteral("SELECT count(*) FROM CCLAIMEXM")).toInt();
        click(f->btnHazirla);
        upload().execScript(QStringLiteral("DROP TRIGGER TST_FAIL_CCLAIMEXM ON CCLAIMEXM; DROP FUNCTION TST_FAIL_CCLAIMEXM();"));
        QVERIFY2(ui->lastText().startsWith(QLatin1String("Hata:")), qPrintable(ui->lastText()));
        QCOMPARE(rows(), kUntouched);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMEXM")).toInt(), lists);
        QCOMPARE(counter(), before);
        // The grid keeps its rows, and a second try (now without the fault) gives both lists.
        QCOMPARE(f->TableBr->recordCount(), 5);
        click(f->btnHazirla);
        QVERIFY2(ui->lastText().startsWith(QStringLiteral("Ekstre Numarası Verildi : ")), qPrintable(ui->lastText()));
        QVERIFY(listOf(71) > 0 && listOf(72) > 0);
        closeWindow(f);
    }

    // An empty grid, a read-only user, and the select mode.
    void emptyRightsAndSelect()
    {
        campaignUser(QStringLiteral("Y"));
        ScriptedUiScope ui;
        ShowCampaignClaimList(0);
        auto *f = openWindow<TFormClServisKampanya>("FormClServisKampanya");
        QVERIFY(f);
        click(f->btnHazirla);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Kayıt bulunamadı!")});
        f->cbKampanya->setCurrentIndex(f->cbKampanya->findData(9301));
        f->cbClaimYeri->setCurrentIndex(f->cbClaimYeri->findData(72));
        f->cbStatu->setCurrentIndex(f->cbStatu->findData(8));
        click(f->btnFiltrele);
        QVERIFY(f->TableBr->isEmpty());
        ui->clear();
        click(f->btnHazirla);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Kayıt bulunamadı!")});
        closeWindow(f);

        campaignUser(QStringLiteral("O"));
        ShowCampaignClaimList(0);
        f = openWindow<TFormClServisKampanya>("FormClServisKampanya");
        QVERIFY(f);
        QVERIFY(!f->btnHazirla->isEnabled());
        filterBulletin(f);
        f->btnHazirlaClick();
        QCOMPARE(rows(), kUntouched);
        closeWindow(f);

        ui->onDialog(QStringLiteral("FormClServisKampanya"), [](QDialog *d) {
            auto *s = static_cast<TFormClServisKampanya *>(d);
            d->show();
            filterBulletin(s);
            s->TableBr->locate(QStringLiteral("KAMP_ID"), 930104);
            click(s->btnSelect);
            return d->result();
        });
        QCOMPARE(ShowCampaignClaimList(1), QStringLiteral("930104"));
        QVERIFY(ui->drained());
    }
};

VELMORA_TEST_MAIN(TstCampaignClaims)
#include "tst_campaign_claims.moc"
