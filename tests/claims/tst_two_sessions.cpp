// Two sessions on one claim or statement, the user at the keyboard of one form while another
// session writes the same rows: the manufacturer claim editor's header, its header and lines
// saved together, the manufacturer claim list's "Kayıt Sil" and the service campaign
// statement's header. A save over a row changed meanwhile writes nothing, says so and keeps
// what was typed; with nothing changed meanwhile it goes through, again after a save.
#include "claims/claims_services.h"
#include "claims/manufacturer_claim_editor.h"
#include "claims/manufacturer_claim_list.h"
#include "claims/service_campaign_statement.h"
#include "core/db/dataset.h"
#include "core/db/row_guard.h"
#include "core/grid/grid_view.h"
#include "tests/claims/campaign_usage_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QPushButton>

using namespace WorkshopFixture;
using namespace Qt::StringLiterals;

namespace {

const QString M1 = u"TSTM000001"_s;

// Claim 8800000011 (new, status 0) with two lines, 8800000012 (new) with one line.
const char *const kClaims = R"SQL(
DELETE FROM CCLAIMI WHERE CI_BAYI = 'TSTM000001';
DELETE FROM CCLAIMM WHERE CL_BAYI = 'TSTM000001';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES ('TSTM000001', 'TEST ÜRETİCİ BAYİ', 'TEST ÜRT', 'İZMİR', 1)
ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ARACTIP, CL_GARTIP, CL_CL_ALICI, CL_CL_STATU, CL_TAMIRTRH, CL_AKOD) VALUES
    ('TSTM000001', 8800000011, 'TSTMVEH0000000011', 'CITY15', 'W', 1, 0, TIMESTAMP '2026-01-10', '01'),
    ('TSTM000001', 8800000012, 'TSTMVEH0000000012', 'CITY15', 'W', 1, 0, TIMESTAMP '2026-01-11', '01');
INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_MIKTAR, CI_ANA) VALUES
    ('TSTM000001', 8800000011, 1, 1, 1, 'OP1', 'İŞÇİLİK', 1, '-'), ('TSTM000001', 8800000011, 1, 2, 1, 'P1', 'PARÇA', 1, 'X'),
    ('TSTM000001', 8800000012, 1, 1, 1, 'OP2', 'İŞÇİLİK', 1, '-');
)SQL";

TFormClaimClaimBr *makeList()
{
    auto *f = new TFormClaimClaimBr;
    f->setrights(0, CurrentUser.claim);
    f->setkeyfield(u"CL_CLAIMNO"_s);
    f->setsomethings();
    f->createform(false, false, false, true, false, true);
    return f;
}

QPointer<TFormClaimUreticiEdit> openClaim(double no)
{
    TBayiRec rec;
    rec.BayiKod = M1;
    rec.KayitNo = no;
    return ShowManufacturerClaimEditor(rec);
}

QString claimColumn(double no, const char *column)
{
    return value(u"SELECT COALESCE(%1::text, '-') FROM CCLAIMM WHERE CL_CLAIMNO = :N"_s.arg(QLatin1String(column)),
                 {{u"N"_s, no}})
        .toString();
}

QString lines(double no)
{
    return value(u"SELECT string_agg(CI_KOD || ':' || COALESCE(CI_AD, '') || ':' || CI_MIKTAR, ',' ORDER BY CI_TIP, CI_SIRANO) "
                 "FROM CCLAIMI WHERE CI_CLAIMNO = :N"_s,
                 {{u"N"_s, no}})
        .toString();
}

void closeEditor(QPointer<TFormClaimUreticiEdit> &e)
{
    if (!e) return;
    e->btnIptalClick();
    e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TstTwoSessionsClaims : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        upload().execScript(QString::fromUtf8(kClaims));
        OpenClaimCodeLists();
        CurrentUser.login = u"merkez.kullanici"_s;
        CurrentUser.claim = u"Y"_s;
        CurrentUser.org_tip = 0;
        CurrentUser.diger18 = u"Y"_s;
        CurrentUser.u_type = u"A"_s;
        FirmYearText = u"2026"_s;
    }

    // The result file's sequence number written meanwhile stays; the note typed stays on the
    // form; with nothing changed meanwhile the same editor saves, and saves again.
    void claimEditorHeader()
    {
        ScriptedUiScope ui;
        QPointer<TFormClaimUreticiEdit> e = openClaim(8800000011.0);
        QVERIFY(e);
        Robot r(e);
        upload().exec(u"UPDATE CCLAIMM SET CL_CL_SEQNO = 'Z999', CL_CL_STATU = 2 WHERE CL_CLAIMNO = 8800000011"_s);
        r.enter(u"edExp1"_s, u"İNCELEME NOTU"_s);
        r.click(u"btnSakla"_s);
        QVERIFY2(ui->shownContaining(RowChangedText()), qPrintable(ui->lastText()));
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_SEQNO"), u"Z999"_s);
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_STATU"), u"2"_s);
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_EXP1"), u"-"_s);
        QCOMPARE(r.shown(u"edExp1"_s), u"İNCELEME NOTU"_s);
        QVERIFY(e->QClaimM->hasUnsavedChanges());
        // Read again ("İptal" reopens the claim): the save goes through, twice in a row.
        r.click(u"btnIptal"_s);
        QCOMPARE(r.shown(u"edSeq"_s), u"Z999"_s);
        r.enter(u"edExp1"_s, u"İNCELEME NOTU"_s);
        ui->clear();
        r.click(u"btnSakla"_s);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_EXP1"), u"İNCELEME NOTU"_s);
        r.enter(u"edExp2"_s, u"İKİNCİ NOT"_s);
        r.click(u"btnSakla"_s);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_EXP2"), u"İKİNCİ NOT"_s);
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_SEQNO"), u"Z999"_s);
        closeEditor(e);
    }

    // A header and its lines are saved together: the line the user edited, changed by another
    // session meanwhile, refuses the whole save; the header's note is not written either.
    void claimEditorHeaderAndLines()
    {
        ScriptedUiScope ui;
        QPointer<TFormClaimUreticiEdit> e = openClaim(8800000011.0);
        QVERIFY(e);
        Robot r(e);
        const QString before = lines(8800000011.0);
        r.enter(u"edExp1"_s, u"BAŞLIK NOTU"_s);
        r.typeInCell(u"gridLines"_s, 0, u"CI_AD"_s, u"YENİ İŞÇİLİK"_s);
        r.key(Qt::Key_Return);
        QCOMPARE(e->QClaimI->rowValue(0, u"CI_AD"_s).toString(), u"YENİ İŞÇİLİK"_s);
        upload().exec(u"UPDATE CCLAIMI SET CI_MIKTAR = 3 WHERE CI_CLAIMNO = 8800000011 AND CI_TIP = 1"_s);
        r.click(u"btnSakla"_s);
        QVERIFY2(ui->shownContaining(RowChangedText()), qPrintable(ui->lastText()));
        QCOMPARE(claimColumn(8800000011.0, "CL_CL_EXP1"), u"-"_s);
        QCOMPARE(lines(8800000011.0), QString(before).replace(u"OP1:İŞÇİLİK:1"_s, u"OP1:İŞÇİLİK:3"_s));
        QCOMPARE(r.shown(u"edExp1"_s), u"BAŞLIK NOTU"_s);
        QCOMPARE(r.cellText(u"gridLines"_s, 0, u"CI_AD"_s), u"YENİ İŞÇİLİK"_s);
        closeEditor(e);
    }

    // "Kayıt Sil" reads the claim as it is now: taken on meanwhile (status 2) it stays with its
    // lines; changed meanwhile it stays and says so; unchanged it goes with its lines.
    void claimListDelete_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("taken on") << u"UPDATE CCLAIMM SET CL_CL_STATU = 2 WHERE CL_CLAIMNO = 8800000012"_s
                                  << u"İşlem görmüş claim silinemez!. Silmek için \"Yeni\" statüsüne alınız."_s << false;
        QTest::newRow("changed") << u"UPDATE CCLAIMM SET CL_CL_SEQNO = 'Z1' WHERE CL_CLAIMNO = 8800000012"_s << RowChangedText()
                                 << false;
        QTest::newRow("deleted meanwhile") << u"DELETE FROM CCLAIMI WHERE CI_CLAIMNO = 8800000012; "
                                              "DELETE FROM CCLAIMM WHERE CL_CLAIMNO = 8800000012"_s
                                           << RowChangedText() << true;
        QTest::newRow("nothing") << QString() << QString() << true;
    }
    void claimListDelete()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        QFETCH(bool, deleted);
        ScriptedUiScope ui;
        std::unique_ptr<TFormClaimClaimBr> f(makeList());
        f->show();
        Robot r(f.get());
        r.enter(u"edServis"_s, M1);
        r.click(u"btnFiltrele"_s);
        QVERIFY(f->TableBr->locate(u"CL_CLAIMNO"_s, 8800000012.0));
        if (!meanwhile.isEmpty()) upload().execScript(meanwhile);
        ui->answer(Answer::Yes);
        r.click(u"btnDelete"_s);
        if (!said.isEmpty()) QVERIFY2(ui->shownContaining(said), qPrintable(ui->lastText()));
        const int heads = count(u"SELECT count(*) FROM CCLAIMM WHERE CL_CLAIMNO = 8800000012"_s);
        const int lineCount = count(u"SELECT count(*) FROM CCLAIMI WHERE CI_CLAIMNO = 8800000012"_s);
        QCOMPARE(heads, deleted ? 0 : 1);
        QCOMPARE(lineCount, deleted ? 0 : 1);   // a header and its lines go or stay together
        QCOMPARE(count(u"SELECT count(*) FROM CCLAIMI WHERE CI_CLAIMNO = 8800000011"_s), 2);
    }

    // The dealer's invoice number and the status another session set stay; the period typed
    // stays on the form.
    void serviceCampaignStatement()
    {
        upload().execScript(QString::fromUtf8(CampaignUsageFixture::sql()));
        upload().exec(u"INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_KAMPNO, EX_TARIH, EX_TARIH2, EX_STATU, EX_TUTAR, "
                      "EX_ADET) VALUES (990777, 'TSTK000002', 2, 'S', 9101, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-31', 50, 0, 0)"_s);
        ScriptedUiScope ui;
        TFormMKampExtreCreate f(QString(), 0, 990777, u"S"_s, 0, QDate(), QDate());
        f.show();
        Robot r(&f);
        upload().exec(u"UPDATE MKAMPEXM SET EX_STATU = 30, EX_FATNO = 'F-123' WHERE EX_NO = 990777"_s);
        r.enter(u"edDonem"_s, u"2026/03"_s);
        r.click(u"btnSakla"_s);
        QVERIFY2(ui->shownContaining(RowChangedText()), qPrintable(ui->lastText()));
        QCOMPARE(value(u"SELECT EX_STATU || '/' || EX_FATNO || '/' || COALESCE(EX_DONEM, '-') FROM MKAMPEXM WHERE EX_NO = 990777"_s)
                     .toString(),
                 u"30/F-123/-"_s);
        QCOMPARE(r.shown(u"edDonem"_s), u"2026/03"_s);
        QVERIFY(f.isVisible());
        // Read again, the save goes through and keeps the other session's status.
        f.Stmt->dropChanges();
        f.Stmt->reread();
        r.enter(u"edDonem"_s, u"2026/03"_s);
        ui->clear();
        r.click(u"btnSakla"_s);
        QVERIFY2(!ui->shownContaining(RowChangedText()), qPrintable(ui->lastText()));
        QCOMPARE(value(u"SELECT EX_STATU || '/' || EX_FATNO || '/' || COALESCE(EX_DONEM, '-') FROM MKAMPEXM WHERE EX_NO = 990777"_s)
                     .toString(),
                 u"30/F-123/2026/03"_s);
        f.Stmt->dropChanges();
    }
};

VELMORA_TEST_MAIN(TstTwoSessionsClaims)
#include "tst_two_sessions.moc"
