// Service campaign statements through their forms: a bus dealer's work-order statement listed,
// transferred, edited (both refusals), saved with its usage marks, reopened and deleted; the
// minimum of a new statement; removing lines by button and by the grid; a save whose last step
// fails; the bulk preparation of three dealer and campaign pairs; drafts sent to the dealers;
// which statuses may be deleted; a counter-sale statement. Usages come from the shared fixture
// (period March 2026, bus dealer TSTK000002, campaign 9101 with parts 10 % and labour 15 %).
#include "claims/claims_services.h"
#include "claims/service_campaign_statement.h"
#include "claims/service_campaign_statements.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/check_combo.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "tests/claims/campaign_usage_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace WorkshopFixture;

namespace {

const QString Bus = QStringLiteral("TSTK000002");
const QDateTime March1(QDate(2026, 3, 1), QTime(0, 0)), March31(QDate(2026, 3, 31), QTime(0, 0));

QString usageMarks(int campaign)
{
    const PgResult r = upload().exec(QStringLiteral("SELECT string_agg(YAP_IENO || '=' || COALESCE(CAST(EX_NO AS bigint)::text, '-'), ',' "
                                                    "ORDER BY YAP_IENO) FROM KAMPBAK WHERE YAP_BAYI = :B AND KAMP_NO = :K"),
                                     {{QStringLiteral("B"), Bus}, {QStringLiteral("K"), campaign}});
    return r.value(0, 0).toString();
}

// A new statement of the bus dealer, set up on the header as a user would choose it.
std::unique_ptr<TFormMKampExtreCreate> newStatement(const QString &kind, int campaign, const QString &callerKind = QStringLiteral("S"))
{
    auto f = std::make_unique<TFormMKampExtreCreate>(Bus, 0, -1, callerKind, 0, QDate(), QDate());
    Dataset *h = f->Stmt->QExtre;
    h->setValue(QStringLiteral("EX_TIP"), kind);
    h->setValue(QStringLiteral("EX_ORGTIP"), 2);
    h->setValue(QStringLiteral("EX_KAMPNO"), double(campaign));
    h->setValue(QStringLiteral("EX_TARIH"), March1);
    h->setValue(QStringLiteral("EX_TARIH2"), March31);
    return f;
}

// The row of the lines (or -1) with this work order and code.
int lineRow(Dataset *lines, const QString &order, const QString &code)
{
    for (int r = 0; r < lines->recordCount(); ++r)
        if (lines->rowValue(r, QStringLiteral("ISEMRI")).toString() == order && lines->rowValue(r, QStringLiteral("PI_KOD")).toString() == code)
            return r;
    return -1;
}

// Types a value into a cell of the lines grid, as the grid's editor writes it.
void typeIntoLine(TFormMKampExtreCreate &f, int row, const QString &field, const QVariant &value)
{
    QAbstractItemModel *m = f.gridLines->sourceModel();
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == f.Stmt->QLines->field(field).displayLabel()) col = c;
    QVERIFY(col >= 0);
    m->setData(m->index(row, col), value, Qt::EditRole);
}

// The list window over every period (it opens on the last 180 days of the server's clock).
TFormMKampEkstre *openList(const QString &kind)
{
    ShowServiceCampaignStatements(kind);
    auto *list = topLevel<TFormMKampEkstre>(QStringLiteral("FormMKampEkstre"));
    if (list) {
        list->deTarih1->setDate(list->deTarih1->minimumDate());
        list->listele();
    }
    return list;
}

double statementValue(double no, const char *column)
{
    return value(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM MKAMPEXM WHERE EX_NO = :N"),
                 {{QStringLiteral("N"), no}})
        .toDouble();
}

}   // namespace

class TstServiceCampaignStatement : public QObject {
    Q_OBJECT
    ManualClock *clock = nullptr;

    // A listed and transferred statement of campaign 9101; its accepted total is 54:
    // K2A part 1 x 120 x 10 % + K2B part 1 (of 3) x 120 x 10 % + K2A labour 2 h x 100 x 15 %.
    std::unique_ptr<TFormMKampExtreCreate> transferredStatement()
    {
        auto f = newStatement(QStringLiteral("S"), 9101);
        f->show();
        QTest::mouseClick(f->btnEkle, Qt::LeftButton);
        QTest::mouseClick(f->btnListeleIE, Qt::LeftButton);
        QTest::mouseClick(f->btnAktarIE, Qt::LeftButton);
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        startDataModule();
        auto c = std::make_unique<ManualClock>(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
        clock = c.get();
        setClock(std::move(c));
    }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        upload().execScript(QString::fromUtf8(CampaignUsageFixture::sql()));
        CurrentUser.login = QStringLiteral("merkez.kullanici");
        CurrentUser.diger18 = QStringLiteral("Y");
        CurrentUser.u_type = QStringLiteral("A");
        CurrentUser.org_tip = 3;
    }
    void cleanup() { closeAll(QStringLiteral("FormMKampEkstre")); }

    // Listed, transferred, edited with both refusals, saved with its usage marks, reopened and
    // deleted with the marks freed.
    void statementWalk()
    {
        ScriptedUiScope ui;
        auto f = newStatement(QStringLiteral("S"), 9101);
        f->show();
        QVERIFY(f->tabs->isTabVisible(f->tabs->indexOf(f->tsIsEmri)));
        QVERIFY(!f->tabs->isTabVisible(f->tabs->indexOf(f->tsBanko)));
        QCOMPARE(f->windowTitle(), QStringLiteral("Servis/Filo Kampanyası Ekstresi"));
        QTest::mouseClick(f->btnListeleIE, Qt::LeftButton);
        QCOMPARE(ui->messages.size(), 0);
        // The listing: the three orders of TSTKP1 against purchases 5 and earlier issues 3; the
        // part bought nowhere; 59 days before the start listed, 61 days not; a stated usage not.
        QStringList listed;
        for (const CampaignListingRow &r : f->Stmt->listingRows())
            listed << r.ISEMRI_NO + u' ' + r.STOK_KOD_NO + u' '
                          + (r.accepted ? QString::number(r.MER_KBL) + u'/' + (r.isPart() ? QString::number(r.MER_KBL_ADET) : QString())
                                        : QStringLiteral("-"));
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("K2A L1 15/"), QStringLiteral("K2A TSTKP1 10/1"), QStringLiteral("K2B TSTKP1 10/1"),
                                      QStringLiteral("K2C TSTKP1 -"), QStringLiteral("K2D TSTKP4 -"), QStringLiteral("K2Z TSTKP0 -")}));
        QCOMPARE(f->Stmt->QListe->recordCount(), 6);

        QTest::mouseClick(f->btnAktarIE, Qt::LeftButton);
        Dataset *l = f->Stmt->QLines;
        // K2D had no invoice discount to match the campaign's, so it stays out.
        QCOMPARE(l->recordCount(), 5);
        QCOMPARE(f->tabs->currentWidget(), f->tsDetay);
        QVERIFY(!f->cbBayi->isEnabled());
        QVERIFY(!f->cbKamp->isEnabled());
        QCOMPARE(f->Stmt->acceptedTotal(), 54.0);
        // A second transfer adds nothing.
        QVERIFY(f->Stmt->transferWorkOrders(0));
        QCOMPARE(l->recordCount(), 5);

        // Both refusals through the grid; the values stay as they were.
        const int k2b = lineRow(l, QStringLiteral("K2B"), QStringLiteral("TSTKP1"));
        QVERIFY(k2b >= 0);
        typeIntoLine(*f, k2b, QStringLiteral("MER_KBL"), 20.0);
        QVERIFY(ui->shown(QStringLiteral("Merkez Kabul % si Merkez İskontosundan büyük olamaz!")));
        QCOMPARE(l->rowValue(k2b, QStringLiteral("MER_KBL")).toDouble(), 10.0);
        typeIntoLine(*f, k2b, QStringLiteral("MER_KBL_ADET"), 4.0);
        QVERIFY(ui->shown(QStringLiteral("Kabul Adet, Miktardan büyük olamaz!")));
        QCOMPARE(l->rowValue(k2b, QStringLiteral("MER_KBL_ADET")).toDouble(), 1.0);
        // A valid change recomputes the headquarters price: 8 % of 120.
        typeIntoLine(*f, k2b, QStringLiteral("MER_KBL"), 8.0);
        QCOMPARE(l->rowValue(k2b, QStringLiteral("MER_FYT")).toDouble(), 9.6);
        typeIntoLine(*f, k2b, QStringLiteral("MER_KBL"), 10.0);
        // The customer price of an administrator's line: 10 % of 250 is 25.
        typeIntoLine(*f, k2b, QStringLiteral("MUS_FYT"), 250.0);
        QCOMPARE(l->rowValue(k2b, QStringLiteral("MER_FYT")).toDouble(), 25.0);
        typeIntoLine(*f, k2b, QStringLiteral("MUS_FYT"), 120.0);
        // A new statement cannot be closed before it is saved or cancelled.
        ui->clear();
        f->close();
        QVERIFY(ui->shown(QStringLiteral("Değişiklik mevcut. Devam etmek için saklayın yada iptal edin!")));
        QVERIFY(f->isVisible());

        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        const double no = f->Stmt->exNo();
        QVERIFY(no > 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXD WHERE EX_NO = :N"), {{QStringLiteral("N"), no}}), 5);
        QCOMPARE(statementValue(no, "EX_TUTAR"), 54.0);
        QCOMPARE(statementValue(no, "EX_ADET"), 4.0);
        QCOMPARE(statementValue(no, "EX_STATU"), 50.0);
        const QString n = QString::number(qint64(no));
        QCOMPARE(usageMarks(9101), QStringLiteral("K2A=%1,K2B=%1,K2C=%1,K2D=-,K2E=-,K2F=990009,K2Z=%1").arg(n));
        QVERIFY(!f->Stmt->isNew());
        f->close();
        QVERIFY(!f->isVisible());

        // Reopened: the lines tab with the saved lines; dealer, campaign and kind fixed.
        auto g = std::make_unique<TFormMKampExtreCreate>(QString(), 0, no, QStringLiteral("S"), 0, QDate(), QDate());
        g->show();
        QCOMPARE(g->tabs->currentWidget(), g->tsDetay);
        QCOMPARE(g->Stmt->QLines->recordCount(), 5);
        QCOMPARE(g->Stmt->dealer(), Bus);
        QVERIFY(!g->cbBayi->isEnabled());
        QVERIFY(!g->cbTip->isEnabled());
        QVERIFY(g->edTutar->text().contains(QStringLiteral("54")));
        SaveScreenshot(g.get(), QStringLiteral("service_campaign_statement_work_orders.png"));
        const PrintDocument doc = g->statementDocument();
        QVERIFY(doc.texts().join(u'\n').contains(QStringLiteral("Kampanya İş Emrileri")));
        QVERIFY(doc.texts().join(u'\n').contains(QStringLiteral("K2B")));
        // The control tab recomputes the saved part lines: K2A in full, K2B for 1 of 3.
        QTest::mouseClick(g->btnKontrol, Qt::LeftButton);
        QCOMPARE(g->tabs->currentWidget(), g->tsKontrol);
        Dataset *k = g->Stmt->QKontrol;
        QCOMPARE(k->recordCount(), 4);
        QStringList control;
        for (int r = 0; r < k->recordCount(); ++r)
            control << k->rowValue(r, QStringLiteral("ISEMRI")).toString() + u' '
                           + FormatDisplayValue(k->rowValue(r, QStringLiteral("HESAP_KBL")));
        QCOMPARE(control, (QStringList{QStringLiteral("K2Z "), QStringLiteral("K2A 10"), QStringLiteral("K2B "), QStringLiteral("K2C 10")}));
        g->close();

        // Deleted from the list: lines, header and marks go.
        auto *list = openList(QStringLiteral("S"));
        QVERIFY(list);
        QVERIFY(list->QEkstre->locate(QStringLiteral("EX_NO"), no));
        ui->answer(Answer::Yes);
        QVERIFY(list->deleteCurrent());
        QVERIFY(ui->shown(QStringLiteral("Ekstreyi silmek istiyormusunuz?")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXD WHERE EX_NO = :N"), {{QStringLiteral("N"), no}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXM WHERE EX_NO = :N"), {{QStringLiteral("N"), no}}), 0);
        QCOMPARE(usageMarks(9101), QStringLiteral("K2A=-,K2B=-,K2C=-,K2D=-,K2E=-,K2F=990009,K2Z=-"));
        QVERIFY(ui->drained());
    }

    // "Birden Fazla Kampanya": the tick list shows, an empty set is refused, and the listing
    // covers every ticked campaign.
    void severalCampaigns()
    {
        ScriptedUiScope ui;
        auto f = newStatement(QStringLiteral("S"), -1);
        f->show();
        QVERIFY(f->ccKampanyalar->isVisible());
        QTest::mouseClick(f->btnListeleIE, Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Lütfen Aktarılacak Kampanyayı Seçiniz!")));
        f->ccKampanyalar->setCheckedValues({9101, 9105});
        ui->clear();
        QTest::mouseClick(f->btnListeleIE, Qt::LeftButton);
        QCOMPARE(ui->messages.size(), 0);
        QSet<QString> orders;
        for (const CampaignListingRow &r : f->Stmt->listingRows()) orders.insert(r.ISEMRI_NO + u'/' + QString::number(r.KAMPNO));
        QVERIFY(orders.contains(QStringLiteral("K2A/9101")));
        QVERIFY(orders.contains(QStringLiteral("K2H/9105")));
        // The vehicle outside campaign 9105's list is not listed.
        QVERIFY(!orders.contains(QStringLiteral("K2I/9105")));
        f->Stmt->QExtre->setValue(QStringLiteral("EX_KAMPNO"), 9101.0);
        QVERIFY(!f->ccKampanyalar->isVisible());
        ui->answer(Answer::Yes);
        QTest::mouseClick(f->btnIptal, Qt::LeftButton);
    }

    // A new statement needs an accepted total of 50; an existing one may fall below it.
    void minimumOfANewStatement_data()
    {
        QTest::addColumn<double>("labourRate");
        QTest::addColumn<bool>("saved");
        // 24 from the parts and 2 h x 100 at the labour rate.
        QTest::newRow("exactly 50.00") << 13.0 << true;
        QTest::newRow("49.99") << 12.995 << false;
    }
    void minimumOfANewStatement()
    {
        QFETCH(double, labourRate);
        QFETCH(bool, saved);
        ScriptedUiScope ui;
        auto f = transferredStatement();
        const int labour = lineRow(f->Stmt->QLines, QStringLiteral("K2A"), QStringLiteral("L1"));
        typeIntoLine(*f, labour, QStringLiteral("MER_KBL"), labourRate);
        ui->clear();
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        const double no = f->Stmt->exNo();
        QCOMPARE(ui->shown(QStringLiteral("50 TL altına ekstre düzenlenmemektedir!")), !saved);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXM WHERE EX_NO = :N"), {{QStringLiteral("N"), no}}), saved ? 1 : 0);
        QCOMPARE(usageMarks(9101).contains(QString::number(qint64(no))), saved);
        if (!saved) {
            QVERIFY(f->Stmt->isNew());
            QCOMPARE(f->Stmt->QLines->recordCount(), 5);
            ui->answer(Answer::Yes);
            QTest::mouseClick(f->btnIptal, Qt::LeftButton);
            QVERIFY(!f->isVisible());
            return;
        }
        QCOMPARE(statementValue(no, "EX_TUTAR"), 50.0);
        // Saved once, the statement keeps its lines below the minimum.
        typeIntoLine(*f, lineRow(f->Stmt->QLines, QStringLiteral("K2A"), QStringLiteral("L1")), QStringLiteral("MER_KBL"), 0.0);
        ui->clear();
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        QCOMPARE(ui->messages.size(), 0);
        QCOMPARE(statementValue(no, "EX_TUTAR"), 24.0);
    }

    // "Seçilen Kalemi Sil" works on drafts only and asks first; the grid's delete zeroes a
    // line in any status. Neither deletes the line.
    void removingLines()
    {
        ScriptedUiScope ui;
        auto f = transferredStatement();
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        const double no = f->Stmt->exNo();
        f->close();
        upload().exec(QStringLiteral("UPDATE MKAMPEXM SET EX_STATU = 10 WHERE EX_NO = :N"), {{QStringLiteral("N"), no}});
        auto g = std::make_unique<TFormMKampExtreCreate>(QString(), 0, no, QStringLiteral("S"), 0, QDate(), QDate());
        g->show();
        Dataset *l = g->Stmt->QLines;
        const int k2a = lineRow(l, QStringLiteral("K2A"), QStringLiteral("TSTKP1"));
        l->setRecNo(k2a);
        ui->clear();
        QTest::mouseClick(g->btnKalemSil, Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Statu uygun değil yalnız taslak durumunda işlem yapabilirsiniz!")));
        QCOMPARE(ui->questions.size(), 0);
        QCOMPARE(l->rowValue(k2a, QStringLiteral("MER_KBL")).toDouble(), 10.0);
        const auto actions = g->gridLines->actions();
        QVERIFY(!actions.isEmpty());
        actions.first()->trigger();
        QVERIFY(ui->shown(QStringLiteral("Kabul oranı sıfırlanmıştır!")));
        QCOMPARE(l->rowValue(k2a, QStringLiteral("MER_KBL")).toDouble(), 0.0);
        QCOMPARE(l->rowValue(k2a, QStringLiteral("STATU")).toInt(), 1);
        QCOMPARE(l->recordCount(), 5);
        QTest::mouseClick(g->btnSakla, Qt::LeftButton);
        QCOMPARE(statementValue(no, "EX_TUTAR"), 42.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXD WHERE EX_NO = :N AND STATU = 1"), {{QStringLiteral("N"), no}}), 1);

        // Back in draft: the button asks, and No leaves the line.
        upload().exec(QStringLiteral("UPDATE MKAMPEXM SET EX_STATU = 50 WHERE EX_NO = :N"), {{QStringLiteral("N"), no}});
        g->Stmt->reread();
        const int k2b = lineRow(l, QStringLiteral("K2B"), QStringLiteral("TSTKP1"));
        l->setRecNo(k2b);
        ui->answer(Answer::No);
        QTest::mouseClick(g->btnKalemSil, Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Kalem silinsin mi? (Kabul tutarı sıfırlanacaktır)")));
        QCOMPARE(l->rowValue(k2b, QStringLiteral("MER_KBL")).toDouble(), 10.0);
        ui->answer(Answer::Yes);
        QTest::mouseClick(g->btnKalemSil, Qt::LeftButton);
        QCOMPARE(l->rowValue(k2b, QStringLiteral("MER_KBL")).toDouble(), 0.0);
        QVERIFY(ui->drained());
    }

    // The save's last step fails: lines, header, usage marks and totals stay as stored, and the
    // form keeps the edit for a second try.
    void failedSaveChangesNothing()
    {
        ScriptedUiScope ui;
        auto f = transferredStatement();
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        const double no = f->Stmt->exNo();
        const QString marks = usageMarks(9101);
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_FAIL_TOTALS() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'toplam yazılamadı'; END $$; "
            "CREATE TRIGGER TST_FAIL_TOTALS BEFORE UPDATE OF EX_TUTAR ON MKAMPEXM FOR EACH ROW EXECUTE FUNCTION TST_FAIL_TOTALS();"));
        const auto dropTrigger = qScopeGuard([] { upload().execScript(QStringLiteral("DROP TRIGGER IF EXISTS TST_FAIL_TOTALS ON MKAMPEXM;")); });
        Dataset *l = f->Stmt->QLines;
        typeIntoLine(*f, lineRow(l, QStringLiteral("K2A"), QStringLiteral("L1")), QStringLiteral("MER_KBL"), 10.0);
        typeIntoLine(*f, lineRow(l, QStringLiteral("K2C"), QStringLiteral("TSTKP1")), QStringLiteral("MER_KBL_ADET"), 1.0);
        typeIntoLine(*f, lineRow(l, QStringLiteral("K2C"), QStringLiteral("TSTKP1")), QStringLiteral("MER_KBL"), 5.0);
        f->Stmt->QExtre->edit();
        f->Stmt->QExtre->setValue(QStringLiteral("EX_DONEM"), QStringLiteral("2026/03"));
        ui->clear();
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        QVERIFY(ui->shownContaining(QStringLiteral("toplam yazılamadı")));
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(COALESCE(MER_KBL, -1)::text, ',' ORDER BY ISEMRI, TIP, SIRANO) FROM MKAMPEXD "
                                      "WHERE EX_NO = :N"),
                       {{QStringLiteral("N"), no}})
                     .toString(),
                 QStringLiteral("15,10,10,-1,-1"));
        QCOMPARE(statementValue(no, "EX_TUTAR"), 54.0);
        QVERIFY(value(QStringLiteral("SELECT EX_DONEM FROM MKAMPEXM WHERE EX_NO = :N"), {{QStringLiteral("N"), no}}).isNull());
        QCOMPARE(usageMarks(9101), marks);
        // What was typed is still there; once the failure is gone, the save goes through.
        QCOMPARE(l->rowValue(lineRow(l, QStringLiteral("K2C"), QStringLiteral("TSTKP1")), QStringLiteral("MER_KBL")).toDouble(), 5.0);
        QCOMPARE(f->Stmt->QExtre->value(QStringLiteral("EX_DONEM")).toString(), QStringLiteral("2026/03"));
        f->close();
        QVERIFY(f->isVisible());
        upload().execScript(QStringLiteral("DROP TRIGGER IF EXISTS TST_FAIL_TOTALS ON MKAMPEXM;"));
        ui->clear();
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        QCOMPARE(ui->messages.size(), 0);
        QCOMPARE(statementValue(no, "EX_TUTAR"), 24.0 + 20.0 + 6.0);
        QCOMPARE(value(QStringLiteral("SELECT EX_DONEM FROM MKAMPEXM WHERE EX_NO = :N"), {{QStringLiteral("N"), no}}).toString(),
                 QStringLiteral("2026/03"));
    }

    // Three pairs of the bus dealer prepared in bulk: two statements save and close after the
    // timer without anybody answering; the maintenance-agreement pair stays below the minimum
    // and stays open until the user cancels it.
    void bulkPreparation()
    {
        // Campaign 9105's listed vehicle gets an invoiced labour line: 5 h x 100 x 15 % = 75.
        upload().execScript(QStringLiteral(
            "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI, ISK_ORAN, KDV, "
            "GARANTI_TIPI) VALUES ('TSTK000002', 'K2H', 1, 'L5', 'TEST BAKIM', 1, 5, 100, 20, 20, 'M');"
            "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP) VALUES ('TSTK000002', '5006', 2026, "
            "TIMESTAMP '2026-03-22', 'I', 2);"
            "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, REFSIRA, MIKTAR, ISKONTO, GARANTI_TIP) "
            "VALUES ('TSTK000002', '5006', 2026, 'I', 'L5', 'K2H', 1, 5, 20, 'M');"));
        ScriptedUiScope ui;
        ShowServiceCampaignStatements(QStringLiteral("S"));
        auto *list = topLevel<TFormMKampEkstre>(QStringLiteral("FormMKampEkstre"));
        QVERIFY(list);
        QTest::mouseClick(list->btnToplu, Qt::LeftButton);
        QVERIFY(list->pnlToplu->isVisible());
        QTest::mouseClick(list->btnTopluListele, Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Lütfen tarih aralığını giriniz!")));
        list->cbTopluBayi->setCurrentIndex(list->cbTopluBayi->findData(Bus));
        list->deTopluT1->setDate(March1.date());
        list->deTopluT2->setDate(March31.date());
        QTest::mouseClick(list->btnTopluListele, Qt::LeftButton);
        QStringList pairs;
        for (int r = 0; r < list->QToplu->recordCount(); ++r)
            pairs << list->QToplu->rowValue(r, QStringLiteral("SNO")).toString() + u'/'
                         + list->QToplu->rowValue(r, QStringLiteral("KAMP_ADET")).toString();
        QCOMPARE(pairs, (QStringList{QStringLiteral("9101/4"), QStringLiteral("9102/1"), QStringLiteral("9105/2")}));
        QTest::mouseClick(list->btnTopluSec, Qt::LeftButton);

        QStringList outcomes;
        const auto unattended = [&](QDialog *d) {
            auto *f = qobject_cast<TFormMKampExtreCreate *>(d);
            clock->advance(1000);
            if (!f->isVisible()) {
                outcomes << QStringLiteral("saved");
                return int(QDialog::Rejected);
            }
            // Left open: the user cancels the draft.
            outcomes << QStringLiteral("open");
            ui->answer(Answer::Yes);
            QTest::mouseClick(f->btnIptal, Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        ui->answer(Answer::Yes);
        for (int i = 0; i < 3; ++i) ui->onDialog(QStringLiteral("FormMKampExtreCreate"), unattended);
        const int before = count(QStringLiteral("SELECT count(*) FROM MKAMPEXM WHERE EX_BAYI = :B"), {{QStringLiteral("B"), Bus}});
        QTest::mouseClick(list->btnTopluEkstrele, Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Toplu ektreleme işlemine başlansın mı?")));
        QCOMPARE(outcomes, (QStringList{QStringLiteral("saved"), QStringLiteral("open"), QStringLiteral("saved")}));
        QVERIFY(ui->shown(QStringLiteral("50 TL altına ekstre düzenlenmemektedir!")));
        QVERIFY(ui->drained());
        QVERIFY(!list->pnlToplu->isVisible());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXM WHERE EX_BAYI = :B"), {{QStringLiteral("B"), Bus}}), before + 2);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(CAST(EX_KAMPNO AS integer)::text || '/' || EX_TIP || '/' || EX_TUTAR::text "
                                      "|| '/' || EX_STATU::text, ',' ORDER BY EX_KAMPNO) FROM MKAMPEXM WHERE EX_BAYI = :B"),
                       {{QStringLiteral("B"), Bus}})
                     .toString(),
                 QStringLiteral("9101/S/54/50,9105/S/75/50"));
        QVERIFY(!usageMarks(9101).contains(QStringLiteral("K2A=-")));
        QVERIFY(usageMarks(9102).contains(QStringLiteral("K2G=-")));
    }

    // "Taslakları->Bayiye Gönder Yap" moves the selected drafts only; a second opening of the
    // list brings the same window forward with the new kind.
    void draftsToDealers()
    {
        upload().execScript(QStringLiteral(
            "INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_KAMPNO, EX_TARIH, EX_TARIH2, EX_STATU, EX_TUTAR) VALUES "
            "(990101, 'TSTK000002', 2, 'S', 9101, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-31', 50, 60), "
            "(990102, 'TSTK000002', 2, 'S', 9101, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-31', 20, 70), "
            "(990103, 'TSTK000002', 2, 'S', 9105, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-31', 50, 80), "
            "(990104, 'TSTK000002', 2, 'B', 9104, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-31', 50, 90);"));
        ScriptedUiScope ui;
        auto *list = openList(QStringLiteral("S"));
        QVERIFY(list);
        list->cbBayi->setCurrentIndex(list->cbBayi->findData(Bus));
        QTest::mouseClick(list->btnListele, Qt::LeftButton);
        // The counter-sale statement belongs to the other list.
        QCOMPARE(list->QEkstre->recordCount(), 3);
        ui->answer(Answer::Yes);
        list->sendDraftsToDealers({0, 1, 2});
        QVERIFY(ui->shown(QStringLiteral("Seçilen taslaklar bayiye gönderilecektir. Devam etmek istiyor musunuz?")));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(CAST(EX_NO AS bigint)::text || '=' || EX_STATU::text, ',' ORDER BY EX_NO) "
                                      "FROM MKAMPEXM WHERE EX_NO BETWEEN 990101 AND 990104"))
                     .toString(),
                 QStringLiteral("990101=10,990102=20,990103=10,990104=50"));

        ShowServiceCampaignStatements(QStringLiteral("B"));
        QCOMPARE(topLevel<TFormMKampEkstre>(QStringLiteral("FormMKampEkstre")), list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Banko Satış Kampanya Ekstreleri"));
        QTest::mouseClick(list->btnListele, Qt::LeftButton);
        QCOMPARE(list->QEkstre->recordCount(), 1);
        QVERIFY(ui->drained());
    }

    // Statuses 10, 50 and 60 may be deleted; 20, 30 and 40 not.
    void deleteByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("deleted");
        for (int s : {10, 50, 60}) QTest::newRow(qPrintable(QString::number(s))) << s << true;
        for (int s : {20, 30, 40}) QTest::newRow(qPrintable(QString::number(s))) << s << false;
    }
    void deleteByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, deleted);
        upload().exec(QStringLiteral("INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_TARIH2, EX_STATU) VALUES "
                                     "(990111, 'TSTK000002', 2, 'S', TIMESTAMP '2026-03-31', :S)"),
                      {{QStringLiteral("S"), status}});
        upload().exec(QStringLiteral("UPDATE KAMPBAK SET EX_NO = 990111 WHERE YAP_IENO = 'K2A'"));
        ScriptedUiScope ui;
        auto *list = openList(QStringLiteral("S"));
        QVERIFY(list);
        QVERIFY(list->QEkstre->locate(QStringLiteral("EX_NO"), 990111.0));
        if (deleted) ui->answer(Answer::Yes);
        QCOMPARE(list->deleteCurrent(), deleted);
        QCOMPARE(ui->shown(QStringLiteral("Ekstre statüsü silmeye uygun değil!")), !deleted);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPEXM WHERE EX_NO = 990111")), deleted ? 0 : 1);
        QCOMPARE(usageMarks(9101).startsWith(QStringLiteral("K2A=-")), deleted);
        QVERIFY(ui->drained());
    }

    // A public counter-sale statement: its own tab, captions and columns; the sales listed,
    // accepted up to the two pieces bought, transferred with the originals kept.
    void counterSaleStatement()
    {
        ScriptedUiScope ui;
        auto f = newStatement(QStringLiteral("B"), 9104, QStringLiteral("B"));
        f->show();
        QCOMPARE(f->windowTitle(), QStringLiteral("Banko Satış Kampanya Ekstresi"));
        QVERIFY(f->tabs->isTabVisible(f->tabs->indexOf(f->tsBanko)));
        QVERIFY(!f->tabs->isTabVisible(f->tabs->indexOf(f->tsIsEmri)));
        QCOMPARE(f->btnEkle->text(), QStringLiteral("Banko Satış Ekle"));
        QCOMPARE(f->lblTarih->text(), QStringLiteral("Satış Trh Başla."));
        QVERIFY(!f->cbTip->isEnabled());
        QTest::mouseClick(f->btnEkle, Qt::LeftButton);
        QCOMPARE(f->tabs->currentWidget(), f->tsBanko);
        QTest::mouseClick(f->btnListeleBanko, Qt::LeftButton);
        QVERIFY(f->Stmt->QListe->recordCount() >= 2);
        QTest::mouseClick(f->btnAktarBanko, Qt::LeftButton);
        Dataset *l = f->Stmt->QLines;
        QVERIFY(l->recordCount() >= 2);
        for (int r = 0; r < l->recordCount(); ++r) {
            QCOMPARE(l->rowValue(r, QStringLiteral("MUS_FYT")), l->rowValue(r, QStringLiteral("SAT_FYT")));
            QCOMPARE(l->rowValue(r, QStringLiteral("MER_KBL_BAK")), l->rowValue(r, QStringLiteral("MER_KBL")));
        }
        QVERIFY(f->gridLines->groupedFields().isEmpty());
        QVERIFY(!f->gridLines->visibleFields().contains(QStringLiteral("SASE_NO")));
        QVERIFY(f->gridLines->visibleFields().contains(QStringLiteral("SAT_FYT")));
        SaveScreenshot(f.get(), QStringLiteral("service_campaign_statement_counter_sales.png"));
        ui->answer(Answer::Yes);
        QTest::mouseClick(f->btnIptal, Qt::LeftButton);
        QVERIFY(!f->isVisible());
    }

    // A damage-discount statement takes its lines from an approved request form only; a work
    // order supported once is refused the second time.
    void damageDiscount()
    {
        ScriptedUiScope ui;
        auto f = newStatement(QStringLiteral("P"), 0);
        f->show();
        QVERIFY(f->btnPakTalep->isEnabled());
        QVERIFY(!f->btnEkle->isEnabled());
        QVERIFY(!f->btnListeleIE->isEnabled());
        QVERIFY(f->Stmt->listDamageDiscount(990101));
        QCOMPARE(f->Stmt->listingRows().size(), 1);
        QVERIFY(f->Stmt->listingRows().first().accepted);
        QVERIFY(f->Stmt->transferWorkOrders(0));
        QCOMPARE(f->Stmt->QLines->recordCount(), 1);
        // The mirror at 300 with the form's second discount of 30 %.
        QCOMPARE(f->Stmt->acceptedTotal(), 90.0);
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        const double no = f->Stmt->exNo();
        QCOMPARE(statementValue(no, "EX_TUTAR"), 90.0);
        f->close();

        auto g = newStatement(QStringLiteral("P"), 0);
        ui->clear();
        QVERIFY(!g->Stmt->listDamageDiscount(990101));
        QVERIFY(ui->shown(QStringLiteral("Bu iş emrine daha önce destek verilmiş !.( Ektre No:") + QString::number(qint64(no))
                          + QStringLiteral(")")));
        upload().exec(QStringLiteral("UPDATE BELGEFORM SET BEL_STATU = 50 WHERE BEL_ID = 990101"));
        QVERIFY(!g->Stmt->listDamageDiscount(990101));
        QVERIFY(ui->shown(QStringLiteral("PAK formu onaylanmamış !")));
        upload().exec(QStringLiteral("UPDATE BELGEFORM SET BEL_BAYI = 'TSTK000001' WHERE BEL_ID = 990101"));
        QVERIFY(!g->Stmt->listDamageDiscount(990101));
        QVERIFY(ui->shown(QStringLiteral("Farklı bayi seçilemez !")));
        ui->answer(Answer::Yes);
        QTest::mouseClick(g->btnIptal, Qt::LeftButton);
    }

    // The editor refuses users without the statement right; the list refuses the others.
    void rights()
    {
        ScriptedUiScope ui;
        CurrentUser.diger18 = QStringLiteral("O");
        QCOMPARE(ShowServiceCampaignStatement(Bus, QString(), 0, -1, QStringLiteral("S"), 0, QDate(), QDate()), -1.0);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        ShowServiceCampaignStatements(QStringLiteral("S"));
        auto *list = topLevel<TFormMKampEkstre>(QStringLiteral("FormMKampEkstre"));
        QVERIFY(list);
        QVERIFY(!list->btnSil->isEnabled());
        QVERIFY(!list->btnToplu->isEnabled());
        closeAll(QStringLiteral("FormMKampEkstre"));
        ui->clear();
        CurrentUser.diger18 = QStringLiteral("H");
        ShowServiceCampaignStatements(QStringLiteral("S"));
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        QVERIFY(!topLevel<TFormMKampEkstre>(QStringLiteral("FormMKampEkstre")));
    }
};

VELMORA_TEST_MAIN(TstServiceCampaignStatement)
#include "tst_service_campaign_statement.moc"
