// The forms around the order window: the campaign list (quota, quantity 0, an unknown part,
// the order window gone), the stock comparison (each run from an empty temporary table, the
// distributor's answer read after the request), and the given-orders list (filters, the
// delete refused once the order was handed over, a read-only user).
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "parts/given_orders.h"
#include "parts/order_campaigns.h"
#include "parts/order_document.h"
#include "parts/parts_services.h"
#include "parts/stock_comparison.h"
#include "tests/parts/order_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

class TstOrderLists : public QObject {
    Q_OBJECT
    PgConnection db;
    std::unique_ptr<OrderParties> erp;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }
    double order(double no, const QString &type, int ted, const QString &date = u"CURRENT_DATE"_s)
    {
        db.exec(u"INSERT INTO VERSIPMA (SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, ORG_TIP, ODE_TIP, TED_AKTAR,"
                " TED_AKTRH, UPD_DATE) VALUES (:N, "_s + date + u", :T, '120.02.301', :K, 2, '0030', :TA,"
                " clock_timestamp() - interval '5 hours', clock_timestamp())"_s,
                {{u"N"_s, no}, {u"T"_s, type}, {u"K"_s, OrderDisplayNumber(no, type, {})}, {u"TA"_s, ted}});
        db.exec(u"INSERT INTO VERSIPDE (SIP_NO, SIRA_NO, STOK_NO, STOK_KODU, STOK_ADI, BRM_FYT, SIP_MIK, SIP_TUTAR, ISK_ORAN, KDV,"
                " GELEN_MIK, BACK_ORDER, SON_GELEN) VALUES (:N, 10, 11, 'OB-100', 'FİLTRE', 100, 12, 1200, 0, 20, 0, 12, 0),"
                " (:N2, 20, 14, 'OB-400', 'CONTA', 60, 3, 180, 0, 18, 0, 3, 0)"_s, {{u"N"_s, no}, {u"N2"_s, no}});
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
        delete CampaignPartsList();
        erp.reset();
        SetMainConnection(nullptr);
    }
    void init()
    {
        CurrentUser = OrderUser();
        LoadOrderFixture(db);
        db.execScript(u"INSERT INTO YPKAMP (KAMP_KOD, KAMP_ADI, ORG_TIP, BAS_TRH, BIT_TRH) VALUES"
                      " ('KMP26OB1', 'Bakım', 2, CURRENT_DATE - 1, CURRENT_DATE + 9),"
                      " ('ESKI', 'Bitmiş', 2, CURRENT_DATE - 30, CURRENT_DATE - 2);"
                      "INSERT INTO YPKAMPDET (KAMP_KOD, SIRA, TEXT1, STOK_ADI_TR, KAMP_FYT, KOTA, KDV) VALUES"
                      " ('KMP26OB1', 1, 'OB-100', 'ESKİ AD', 80, 5, 20), ('KMP26OB1', 2, 'OB-200', 'BALATA', 200, 10, 20),"
                      " ('KMP26OB1', 3, 'YOK-1', 'TANIMSIZ', 10, 5, 20), ('ESKI', 1, 'OB-400', 'CONTA', 1, 99, 18);"_s);
    }

    // Quota 5 takes 5 and refuses 6; rows with 0 are skipped; an unknown part is reported; the
    // order takes the campaign code; a campaign-only order refuses lines from elsewhere.
    void campaignList()
    {
        order(1, u"K"_s, 0);
        db.exec(u"DELETE FROM VERSIPDE"_s);
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(1);
        f.QStok->setSql(u"SELECT * FROM STOK WHERE STOK_NO = 11"_s);
        f.QStok->open();
        f.addCurrentPart();
        QVERIFY(ui->shown(u"Lütfen kampanya listesinden ürün ekleyiniz!!"_s));
        QCOMPARE(f.TableAyrinti->recordCount(), 0);
        f.btnKampanyaClick();
        TFormBrSpForm *l = CampaignPartsList();
        QVERIFY(l->isVisible());
        QCOMPARE(l->order(), &f);
        QCOMPARE(l->QKamp->recordCount(), 3);   // the ended campaign is not offered
        QCOMPARE(l->QKamp->rowValue(0, u"STOK_ADI_TR"_s).toString(), u"FİLTRE OTOBÜS"_s);   // name from the card
        const auto setQty = [l](int row, double q) {
            l->QKamp->setRecNo(row);
            l->QKamp->edit();
            l->QKamp->setValue(u"SIP_MIK"_s, q);
            l->QKamp->post();
        };
        QVERIFY_THROWS_EXCEPTION(SilentAbort, setQty(0, 6));
        QVERIFY(ui->shown(u"Kota miktarından fazla sipariş veremezsiniz!"_s));
        l->QKamp->cancel();
        setQty(0, 5);
        setQty(2, 2);
        QCOMPARE(l->grid->footerValue(u"TUTAR"_s).toDouble(), 5 * 80 + 2 * 10.0);
        SaveScreenshot(l, u"parts_campaign_list.png"_s);
        l->btnAktarClick();
        QVERIFY(ui->shown(u"YOK-1 kodlu ürün tanımı bulunamadı!"_s));
        QVERIFY(ui->shown(u"Aktarım tamamlandı!"_s));
        QCOMPARE(f.TableAyrinti->recordCount(), 1);   // OB-200 had 0
        QCOMPARE(f.TableAyrinti->field(u"BRM_FYT"_s).asFloat(), 80.0);
        QCOMPARE(f.TableAyrinti->field(u"ISK_ORAN"_s).asFloat(), 0.0);
        QCOMPARE(f.Table1->field(u"SIP_NO_MAL"_s).asString(), u"KKMP26OB/000001"_s);
        // Transferred again: the same part comes as a new line.
        l->btnAktarClick();
        QCOMPARE(f.TableAyrinti->recordCount(), 2);
        f.btnVazgecClick();
    }

    // The list outlives its order window and then writes nothing anywhere.
    void campaignWindowGone()
    {
        order(1, u"K"_s, 0);
        ScriptedUiScope ui;
        {
            TFormsipver f;
            f.openOrder(1);
            f.btnKampanyaClick();
        }
        TFormBrSpForm *l = CampaignPartsList();
        QVERIFY(!l->order());
        l->QKamp->first();
        l->QKamp->edit();
        l->QKamp->setValue(u"SIP_MIK"_s, 1.0);
        l->QKamp->post();
        l->btnAktarClick();
        QVERIFY(ui->shownContaining(u"sipariş penceresi kapatılmış"_s));
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPDE"_s), 2);
        QVERIFY(db.exec(u"SELECT KAMP_KOD FROM VERSIPMA"_s).value(0, 0).isNull());
        // Not a campaign order, no organisation: refused before the list opens.
        TFormsipver s;
        order(2, u"S"_s, 0);
        s.openOrder(2);
        s.btnKampanyaClick();
        QVERIFY(ui->shown(u"Sipariş türü \"KAMPANYA\" olmalı"_s));
    }

    // Each comparison starts from an empty temporary table; the distributor's answer is read
    // after the request; "Yenile" reads again without a new request.
    void stockComparison()
    {
        order(1, u"S"_s, 0);
        db.exec(u"INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, ATIL, UPTRH) VALUES ('0000600318', 'OB-100', 4, 'E', clock_timestamp()),"
                " ('0000600400', 'OB-100', 0, 'E', clock_timestamp()), ('0000600210', 'OB-400', 2, 'H', clock_timestamp())"_s);
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(1);
        for (int run = 0; run < 2; ++run) {
            int idleRows = -1, tempRows = -1;
            QStringList answers;
            QString title;
            ui->onDialog(u"FormSipVerAtil"_s, [&](QDialog *d) {
                auto *w = static_cast<TFormSipVerAtil *>(d);
                tempRows = db.exec(u"SELECT count(*) FROM TMPSIPSTK"_s).value(0, 0).toInt();
                idleRows = w->QAtil->recordCount();
                erp->answerMultiStock(u"Merkezde mevcut"_s);
                w->btnYenileClick();
                for (int r = 0; r < w->QMerkez->recordCount(); ++r)
                    answers << w->QMerkez->rowValue(r, u"STOK_KOD"_s).toString() + u":"_s + w->QMerkez->rowValue(r, u"ACIKLAMA"_s).toString();
                title = w->distributorTitle;
                SaveScreenshot(d, u"parts_stock_comparison.png"_s);
                return int(QDialog::Rejected);
            });
            f.btnStokSorgulaClick();
            QCOMPARE(title, u"Merkez Stok Sorgulama (OB)"_s);
            QCOMPARE(tempRows, 2);
            QCOMPARE(idleRows, 2);   // OB-100 at one dealer, OB-400 at none
            QCOMPARE(answers, (QStringList{u"OB-100:Merkezde mevcut"_s, u"OB-400:Merkezde mevcut"_s}));
        }
        QCOMPARE(count(u"SELECT count(DISTINCT BATCH_ID) FROM STOKMREQMULTI"_s), 2);
        db.exec(u"UPDATE VERSIPMA SET ORG_TIP = NULL"_s);
        f.openOrder(1);
        f.btnStokSorgulaClick();
        QVERIFY(ui->shown(u"Organizasyon seçiniz!"_s));
    }

    // Filters, the late answered orders in red, the delete refused once handed over (also when
    // the list is stale), a read-only user.
    void givenOrders()
    {
        order(1, u"S"_s, 0, u"CURRENT_DATE - 40"_s);
        order(2, u"A"_s, 11);
        order(3, u"S"_s, 0);
        ScriptedUiScope ui;
        TFormSipVerBak l;
        l.show();
        QCOMPARE(l.QSip->recordCount(), 2);   // the last 30 days, newest first
        QVERIFY(TFormSipVerBak::IsLate(l.QSip->rowValue(1, u"TED_AKTAR"_s), l.QSip->rowValue(1, u"GON_SAAT"_s)));
        l.btnFiltreKaldirClick();
        QCOMPARE(l.QSip->recordCount(), 3);
        QCOMPARE(l.QSip->rowValue(2, u"SIPARIS_NO"_s).toDouble(), 1.0);
        l.cbTur->setCurrentIndex(2);   // "Acil"
        l.btnFiltreleClick();
        QCOMPARE(l.QSip->recordCount(), 1);
        l.cbTur->setCurrentIndex(0);
        l.edParca->setText(u"OB-400"_s);
        l.btnFiltreleClick();
        QCOMPARE(l.QSip->recordCount(), 3);
        QCOMPARE(l.QDetay->recordCount(), 2);
        SaveScreenshot(&l, u"parts_given_orders.png"_s);

        // Handed over after the list was read: refused, nothing deleted.
        l.btnFiltreKaldirClick();
        l.QSip->locate(u"SIPARIS_NO"_s, 3);
        erp->setTransfer(3, 10);
        ui->answer(Answer::Yes);
        l.btnSilClick();
        QVERIFY(ui->shown(u"Aktarılmış sipariş silinemez!"_s));
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPDE WHERE SIP_NO = 3"_s), 2);
        // Answered (11) in the list: refused without the question.
        ui->clear();
        l.QSip->locate(u"SIPARIS_NO"_s, 2);
        l.btnSilClick();
        QVERIFY(ui->shown(u"Aktarılmış sipariş silinemez!"_s));
        QVERIFY(!ui->shown(u"Kayıt Silinsin mi?"_s));
        // Never handed over: lines and header go.
        l.QSip->locate(u"SIPARIS_NO"_s, 1);
        ui->answer(Answer::Yes);
        l.btnSilClick();
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPMA WHERE SIPARIS_NO = 1"_s) + count(u"SELECT count(*) FROM VERSIPDE WHERE SIP_NO = 1"_s), 0);
        QCOMPARE(l.QSip->recordCount(), 2);

        // A read-only user sees the list with every action disabled; no right: nothing opens.
        CurrentUser.al_sip = u"O"_s;
        TFormSipVerBak ro;
        for (QPushButton *b : {ro.btnYeni, ro.btnDetay, ro.btnSil, ro.btnExcel}) QVERIFY(!b->isEnabled());
        QVERIFY(ro.btnKapat->isEnabled());
        CurrentUser.al_sip = u"H"_s;
        QCOMPARE(ShowPartsOrderList(QString(), 0), 0);
        QCOMPARE(SiparisAc(1), -1.0);
    }
};

VELMORA_TEST_MAIN(TstOrderLists)
#include "tst_order_lists.moc"
