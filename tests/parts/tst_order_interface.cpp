// The distributor interface of a given order: the status query over the ERP's interface rows
// as a table (answered query, acceptance, refusal, the distributor's number once, the change
// warning), a failure midway that leaves the order as it was, the withdrawal and its refusal
// when a number arrived after the rows were read, and two dealers with one display number.
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "parts/distributor_interface.h"
#include "parts/order_document.h"
#include "tests/parts/order_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QLabel>
#include <QPushButton>

class TstOrderInterface : public QObject {
    Q_OBJECT
    PgConnection db;
    std::unique_ptr<OrderParties> erp;

    QVariantList header(double no)
    {
        const PgResult r = db.exec(u"SELECT COALESCE(TED_AKTAR, 0), COALESCE(HATALI, 0), COALESCE(DIST_SIPNO, ''), TOPLAM_TUTAR,"
                                   " NET_TUTAR, GENEL_TOPLAM, VF_TUTAR FROM VERSIPMA WHERE SIPARIS_NO = :N"_s, {{u"N"_s, no}});
        return r.rowValues(0);
    }
    // A saved bus order of two lines (OB-100 x 12 at 100 with 25 %, OB-200 x 2 at 250 with 10 %),
    // surcharge 6 %, for `account`.
    double savedOrder(double no, const QString &account = u"120.02.301"_s, const QString &key = {})
    {
        db.exec(u"INSERT INTO VERSIPMA (SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, ORG_TIP, ODE_TIP, TED_AKTAR,"
                " VF_ORAN, UPD_DATE) VALUES (:N, CURRENT_DATE, 'S', :C, :K, 2, '0030', 0, 6, clock_timestamp())"_s,
                {{u"N"_s, no}, {u"C"_s, account}, {u"K"_s, key.isEmpty() ? OrderDisplayNumber(no, u"S"_s, {}) : key}});
        db.exec(u"INSERT INTO VERSIPDE (SIP_NO, SIRA_NO, STOK_NO, STOK_KODU, STOK_ADI, BRM_FYT, SIP_MIK, SIP_TUTAR, ISK_ORAN, KDV,"
                " GELEN_MIK, BACK_ORDER, SON_GELEN, BO_DURUM) VALUES (:N, 10, 11, 'OB-100', 'FİLTRE', 100, 12, 1200, 25, 20, 0, 12, 0, 'BO'),"
                " (:N2, 20, 12, 'OB-200', 'BALATA', 250, 2, 500, 10, 20, 0, 2, 0, 'BO')"_s,
                {{u"N"_s, no}, {u"N2"_s, no}});
        return no;
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        erp = std::make_unique<OrderParties>(PartsDbSettings());
    }
    void cleanupTestCase()
    {
        erp.reset();
        SetMainConnection(nullptr);
    }
    void init()
    {
        CurrentUser = OrderUser();
        LoadOrderFixture(db);
    }

    // The status query as the order window runs it on opening, by transfer state and the
    // ERP's answer in the first row.
    void statusQuery_data()
    {
        QTest::addColumn<int>("ted");
        QTest::addColumn<int>("statu");
        QTest::addColumn<QString>("sapNo");
        QTest::addColumn<QString>("storedNo");
        QTest::addColumn<int>("tedAfter");
        QTest::addColumn<int>("hataliAfter");
        QTest::addColumn<QString>("noAfter");
        QTest::addColumn<QString>("caption");
        QTest::newRow("10 answered 11") << 10 << 11 << u""_s << u""_s << 11 << 0 << u""_s << u"-"_s;
        QTest::newRow("12 accepted 1") << 12 << 1 << u"4500123"_s << u""_s << 1 << 0 << u"4500123"_s << u"AKTARILDI"_s;
        QTest::newRow("10 still waiting 0") << 10 << 0 << u""_s << u""_s << 10 << 0 << u""_s << u"AKTARILMAYI BEKLİYOR"_s;
        QTest::newRow("10 refused 2") << 10 << 2 << u""_s << u""_s << 10 << 1 << u""_s
                                      << u"AKTARILAMADI (Mesajlara göre siparişi düzelttikten sonra silip gönderiniz)"_s;
        QTest::newRow("1 without number gets it") << 1 << 1 << u"4500777"_s << u""_s << 1 << 0 << u"4500777"_s << u"AKTARILDI"_s;
        QTest::newRow("number written once") << 12 << 1 << u"4500999"_s << u"4500111"_s << 1 << 0 << u"4500111"_s << u"AKTARILDI"_s;
    }
    void statusQuery()
    {
        QFETCH(int, ted);
        QFETCH(int, statu);
        QFETCH(QString, sapNo);
        QFETCH(QString, storedNo);
        QFETCH(int, tedAfter);
        QFETCH(int, hataliAfter);
        QFETCH(QString, noAfter);
        QFETCH(QString, caption);
        const double no = savedOrder(1);
        erp->handOver(no, ted);
        erp->answerAll(no, statu, sapNo);
        if (statu == 11) {   // the ERP's answer: more filters at a new price, the pad replaced
            erp->answerLine(no, 10, 11, 24.0, 90.0, u"LS"_s);
            erp->answerLine(no, 20, 11, 2.0, QVariant(), u"S"_s, u"OB-400"_s);
        }
        if (statu == 2) erp->message(u"120.02.301"_s, u"000001"_s, u"Ödeme şartı hatalı"_s);
        if (!storedNo.isEmpty()) db.exec(u"UPDATE VERSIPMA SET DIST_SIPNO = :D WHERE SIPARIS_NO = 1"_s, {{u"D"_s, storedNo}});
        ScriptedUiScope ui;
        QString shownCaption;
        bool messages = false, withdraw = false;
        ui->onDialog(u"FormGonderilenSip"_s, [&](QDialog *d) {
            auto *w = static_cast<TFormGonderilenSip *>(d);
            shownCaption = w->lblDurum->text();
            messages = !w->pnlMesaj->isHidden() && w->QMesaj->recordCount() == 1;
            withdraw = w->btnSil->isEnabled();
            SaveScreenshot(d, u"parts_sent_order_"_s + QString::number(statu) + u".png"_s);
            return int(QDialog::Rejected);
        });
        TFormsipver f;
        f.openOrder(no);
        QVERIFY(ui->drained());
        QCOMPARE(shownCaption, caption);
        QCOMPARE(messages, statu == 2);
        QCOMPARE(withdraw, statu == 0 || statu == 2);
        const QVariantList h = header(no);
        QCOMPARE(h.value(0).toInt(), tedAfter);
        QCOMPARE(h.value(1).toInt(), hataliAfter);
        QCOMPARE(h.value(2).toString(), noAfter);
        QCOMPARE(f.transferState(), tedAfter);   // the window shows what the query wrote
        if (statu == 11) {
            // Lines from the answer; totals by the window's rule, the surcharge included.
            const PgResult l = db.exec(u"SELECT STOK_KODU, SIP_MIK, BRM_FYT, BO_DURUM, SIP_TUTAR, COALESCE(ORJ_KOD, ''),"
                                       " STOK_NO FROM VERSIPDE ORDER BY SIRA_NO"_s);
            QCOMPARE(l.rowValues(0), (QVariantList{u"OB-100"_s, 24.0, 90.0, u"LS"_s, 2160.0, u""_s, 11.0}));
            QCOMPARE(l.rowValues(1), (QVariantList{u"OB-400"_s, 2.0, 250.0, u"S"_s, 500.0, u"OB-200"_s, 14.0}));
            const double gross = 2160 + 500, disc = 540 + 50, vf = RoundTo2(6 * (gross - disc) / 100);
            const double vat = (2160 - 540) * 0.2 + (500 - 50) * 0.2;
            QCOMPARE(h.value(3).toDouble(), gross);
            QCOMPARE(h.value(6).toDouble(), vf);
            QCOMPARE(h.value(4).toDouble(), gross - disc + vf);
            QVERIFY(std::fabs(h.value(5).toDouble() - (gross - disc + vf + vat)) < 1e-6);
            QCOMPARE(f.TableAyrinti->field(u"SIP_MIK"_s).asFloat(), 24.0);
        }
        if (!noAfter.isEmpty())   // the documents of a numbered order were asked for
            QCOMPARE(erp->count(u"SELECT count(*) FROM STOKMREQ WHERE STOK_TIP = 'B' AND STOK_KOD = :K"_s, {{u"K"_s, noAfter}}), 1);
    }

    // Another save after the order was loaded: the change warning, a reload, no query.
    void changeWarning()
    {
        const double no = savedOrder(1);
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        erp->handOver(no, 10);
        erp->answerAll(no, 11);
        erp->db().exec(u"UPDATE VERSIPMA SET UPD_DATE = UPD_DATE + interval '1 millisecond' WHERE SIPARIS_NO = 1"_s);
        f.statusQuery();
        QVERIFY(ui->shown(u"Sipariş başkası tarafından değişiklik yapılmıştır. Lütfen kontrol edip tekrar göndermeyi deneyiniz!"_s));
        QCOMPARE(header(no).value(0).toInt(), 10);
        QCOMPARE(f.transferState(), 10);   // reloaded
        // Without lines the query stops with its error.
        db.exec(u"DELETE FROM VERSIPDE"_s);
        f.openOrder(no);
        QVERIFY(ui->shown(u"Aktarılacak Parça Bilgisi Bulunamadı!"_s));
    }

    // A failure midway through the synchronisation leaves lines, state and totals as they were.
    void failureMidway()
    {
        const double no = savedOrder(1);
        erp->handOver(no, 10);
        erp->answerAll(no, 11);
        erp->answerLine(no, 10, 11, 30.0);
        erp->answerLine(no, 20, 11, 7.0);
        db.execScript(u"CREATE OR REPLACE FUNCTION TST_REFUSE_LINE() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN IF NEW.SIRA_NO = 20 THEN RAISE EXCEPTION 'satır kilitli'; END IF; RETURN NEW; END $$;"
                      " CREATE TRIGGER TST_REFUSE BEFORE UPDATE ON VERSIPDE FOR EACH ROW EXECUTE FUNCTION TST_REFUSE_LINE();"_s);
        ScriptedUiScope ui;
        TFormsipver f;
        QVERIFY_THROWS_EXCEPTION(DbError, f.openOrder(no));
        db.execScript(u"DROP TRIGGER TST_REFUSE ON VERSIPDE; DROP FUNCTION TST_REFUSE_LINE();"_s);
        QCOMPARE(header(no).value(0).toInt(), 10);
        QCOMPARE(db.exec(u"SELECT string_agg(CAST(SIP_MIK AS text), ',' ORDER BY SIRA_NO) FROM VERSIPDE"_s).value(0, 0).toString(), u"12,2"_s);
    }

    // The withdrawal: refused at once with a number; refused when the number arrived after the
    // rows were read; otherwise the rows go and the order is back at 0, in one transaction.
    void withdrawal_data()
    {
        QTest::addColumn<QString>("numberWhen");   // "", "before", "after"
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("no number") << u""_s << true;
        QTest::newRow("number before the read") << u"before"_s << false;
        QTest::newRow("number after the read") << u"after"_s << false;
    }
    void withdrawal()
    {
        QFETCH(QString, numberWhen);
        QFETCH(bool, withdrawn);
        const double no = savedOrder(1);
        erp->handOver(no, 10);
        erp->answerAll(no, 2, numberWhen == u"before"_s ? u"4500321"_s : QString());
        db.exec(u"UPDATE VERSIPMA SET DIST_SIPNO = NULL"_s);
        ScriptedUiScope ui;
        const QString refused = u"Merkez Teklif nosu almış spariş silinemez!. B/O Durumunu LS yapıp göndererek siparişi iptal edebilirsiniz."_s;
        ui->onDialog(u"FormGonderilenSip"_s, [&](QDialog *d) {
            auto *w = static_cast<TFormGonderilenSip *>(d);
            if (numberWhen == u"after"_s)
                erp->db().exec(u"UPDATE BAYIYPSP SET SAP_SIPNO = '4500654', STATU = 1"_s);
            if (numberWhen != u"before"_s) ui->answer(Answer::Yes);
            w->btnSilClick();
            return d->result();
        });
        TFormsipver f;
        f.openOrder(no);
        const int rows = erp->count(u"SELECT count(*) FROM BAYIYPSP"_s);
        if (withdrawn) {
            QVERIFY(ui->shown(u"Merkezdeki Gönderilmiş sipariş silinsin mi?"_s));
            QVERIFY(ui->shown(u"Sipariş Silindi Mevcut Siparişi Düzenleyip Tekrar Merkeze Gönderebilirisiniz.!"_s));
            QCOMPARE(rows, 0);
            QCOMPARE(header(no).value(0).toInt(), 0);
            QCOMPARE(header(no).value(1).toInt(), 0);
            QCOMPARE(f.transferState(), 0);
            QVERIFY(f.TableAyrinti->field(u"SIP_MIK"_s).isReadOnly() == false);
        } else {
            QVERIFY(ui->shown(refused));
            QCOMPARE(rows, 2);
            QCOMPARE(header(no).value(0).toInt(), 10);
        }
    }

    // Two dealers' orders with one display number: only the shown order's rows count.
    void twoDealersOneNumber()
    {
        const double mine = savedOrder(1);
        savedOrder(2, u"120.02.302"_s, u"000001"_s);
        erp->handOver(2, 10);
        erp->answerAll(2, 1, u"4500222"_s);          // the other dealer's order was accepted
        erp->handOver(mine, 10);
        erp->answerAll(mine, 11);
        erp->answerLine(mine, 10, 11, 36.0);
        ScriptedUiScope ui;
        int shownRows = -1;
        ui->onDialog(u"FormGonderilenSip"_s, [&](QDialog *d) {
            shownRows = static_cast<TFormGonderilenSip *>(d)->QSipDurum->recordCount();
            return int(QDialog::Rejected);
        });
        TFormsipver f;
        f.openOrder(mine);
        QCOMPARE(shownRows, 2);
        QCOMPARE(header(mine).value(0).toInt(), 11);
        QCOMPARE(header(mine).value(2).toString(), QString());
        QCOMPARE(db.exec(u"SELECT SIP_MIK FROM VERSIPDE WHERE SIP_NO = 2 AND SIRA_NO = 10"_s).value(0, 0).toDouble(), 12.0);
        QCOMPARE(db.exec(u"SELECT SIP_MIK FROM VERSIPDE WHERE SIP_NO = 1 AND SIRA_NO = 10"_s).value(0, 0).toDouble(), 36.0);
        // Withdrawing this order leaves the other dealer's rows.
        ExecSql(u"SELECT * FROM SP_DEL_BAYIYPSP('120.02.301', '000001')"_s);
        QCOMPARE(erp->count(u"SELECT count(*) FROM BAYIYPSP WHERE BAYI_KOD = '120.02.302'"_s), 2);
    }
};

VELMORA_TEST_MAIN(TstOrderInterface)
#include "tst_order_interface.moc"
