// The order detail against the plan: its panels for one dealer and month against counts the
// test computes in SQL, the month and dealer switches, the period of an opening, the plan
// table's "Model Aktar" run twice, the year total stored on save, the lock months and the
// printout read back with pdftotext.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "sales/order_plan.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/manual_clock_scope.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// The rows of a dataset as "a|b|c" lines, in its order.
QStringList rowsOf(Dataset *d, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields) cells << d->rowValue(r, f).toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class TstOrderPlan : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    // What a panel must show, computed here in SQL without the form's statements.
    QStringList expected(const QString &sql)
    {
        const PgResult r = db.exec(sql);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (const QVariant &v : r.rowValues(i)) cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        CurrentUser = SalesUser();
        // Dealer 0000600225, 2032: plans for CITY15 (March 3, May 7) and CARGO20 (March 2);
        // approved in March: CITY15 twice (BYZ, SYH), TOUR13 once (no plan row); in May CITY15
        // once; waiting in March: CITY15 twice, CARGO20 once; another dealer's March orders.
        db.execScript(u"DELETE FROM ARCSIP WHERE SIP_NO BETWEEN 5000 AND 5999; DELETE FROM POQ WHERE POQ_YIL = 2032;"
                      "DELETE FROM POQLOCK WHERE YIL = 2032;"
                      "INSERT INTO POQ (POQ_BAYI, POQ_YIL, POQ_MODEL, POQ_3, POQ_5, POQ_TOP) VALUES"
                      " ('0000600225', 2032, 'CITY15', 3, 7, 10), ('0000600225', 2032, 'CARGO20', 2, NULL, 2),"
                      " ('0000600210', 2032, 'CITY15', 9, 9, 18);"
                      "INSERT INTO ARCSIP (BAYI, SIP_NO, POQ_YIL, POQ_AY, POQ_TIP, CEVAP_KOD, ONAY_TIP, ONAY_RENK) VALUES"
                      " ('0000600225', 5001, 2032, 3, 'CITY15', 'O', 'CITY15', 'BYZ'),"
                      " ('0000600225', 5002, 2032, 3, 'CITY15', 'O', 'CITY15', 'SYH'),"
                      " ('0000600225', 5003, 2032, 3, 'TOUR13', 'O', 'TOUR13', 'BYZ'),"
                      " ('0000600225', 5004, 2032, 5, 'CITY15', 'O', 'CITY15', 'BYZ'),"
                      " ('0000600225', 5005, 2032, 3, 'CITY15', NULL, NULL, NULL),"
                      " ('0000600225', 5006, 2032, 3, 'CITY15', '', NULL, NULL),"
                      " ('0000600225', 5007, 2032, 3, 'CARGO20', 'Y', NULL, NULL),"
                      " ('0000600225', 5008, 2032, 3, 'CARGO20', 'R', NULL, NULL),"
                      " ('0000600210', 5009, 2032, 3, 'CITY15', NULL, NULL, NULL),"
                      " ('0000600210', 5010, 2032, 3, 'CITY15', 'O', 'CITY15', 'BYZ');"_s);
    }

    // "Bayi Aylık Genel" shows both of its columns whole, captions included, without a scroll.
    void monthTotalsShownWhole()
    {
        ScriptedUiScope ui;
        auto *f = static_cast<TFormArcSpPO *>(CreateTFormArcSpPO(nullptr));
        Robot r(f);
        auto *g = r.find<GridView>(u"gridGenel"_s);
        QVERIFY(g);
        auto *view = g->findChild<QTreeView *>();
        QVERIFY(view);
        QCOMPARE(r.columns(u"gridGenel"_s), (QStringList{u"ONSIP"_s, u"KESIN"_s}));
        const QFontMetrics fm(view->header()->font());
        int used = 0;
        for (const QString &field : {u"ONSIP"_s, u"KESIN"_s}) used += r.columnWidth(u"gridGenel"_s, field);
        QVERIFY2(used <= view->viewport()->width(), qPrintable(u"%1 > %2"_s.arg(used).arg(view->viewport()->width())));
        QVERIFY(r.columnWidth(u"gridGenel"_s, u"KESIN"_s) >= fm.horizontalAdvance(u"Kesin Sip. Toplam"_s));
        delete f;
    }

    // Opened on 20 October the detail shows January of the next year; the dealer and the
    // month switch every panel; the colour panel follows the main grid's row.
    void detailPanels()
    {
        ManualClockScope clock;
        clock->set(QDateTime(QDate(2031, 10, 20), QTime(9, 0)));
        ScriptedUiScope ui;
        auto *f = static_cast<TFormArcSpPO *>(CreateTFormArcSpPO(nullptr));
        f->show();
        QCOMPARE(f->cbYil->currentText(), u"2032"_s);
        QCOMPARE(f->cbAy->currentText(), u"1"_s);
        QCOMPARE(f->lblAyAdi->text(), u"Ocak"_s);
        QVERIFY(!f->period().dealer.isEmpty());

        SelectDealer(f->cbBayi, u"0000600225"_s);
        Q_EMIT f->cbBayi->activated(f->cbBayi->currentIndex());
        f->cbAy->setCurrentText(u"3"_s);
        QCOMPARE(f->lblAyAdi->text(), u"Mart"_s);
        const QString d = u"'0000600225'"_s;
        auto month = [&](int m) {
            return expected(uR"(SELECT k.m, COALESCE((SELECT POQ_%1 FROM POQ WHERE POQ_BAYI = %2 AND POQ_YIL = 2032 AND POQ_MODEL = k.m), 0),
                  (SELECT count(*) FROM ARCSIP WHERE BAYI = %2 AND POQ_YIL = 2032 AND POQ_AY = %1 AND POQ_TIP = k.m AND CEVAP_KOD = 'O')
               FROM (SELECT POQ_MODEL m FROM POQ WHERE POQ_BAYI = %2 AND POQ_YIL = 2032
                     UNION SELECT POQ_TIP FROM ARCSIP WHERE BAYI = %2 AND POQ_YIL = 2032 AND POQ_AY = %1 AND CEVAP_KOD = 'O') k
               ORDER BY 1)"_s.arg(m).arg(d));
        };
        const QStringList march = month(3);
        QCOMPARE(march, (QStringList{u"CARGO20|2|0"_s, u"CITY15|3|2"_s, u"TOUR13|0|1"_s}));
        QCOMPARE(rowsOf(f->QModelAy, {u"MODEL_KOD"_s, u"ONSIP"_s, u"KESIN"_s}), march);
        QCOMPARE(rowsOf(f->QAnaModel, {u"ANA_MODEL"_s, u"ONSIP"_s, u"KESIN"_s}),
                 (QStringList{u"CARGO|2|0"_s, u"CITY|3|2"_s, u"TOURLINE|0|1"_s}));
        QCOMPARE(rowsOf(f->QGenel, {u"ONSIP"_s, u"KESIN"_s}), QStringList{u"5|3"_s});
        QCOMPARE(rowsOf(f->QYillik, {u"MODEL_KOD"_s, u"ONSIP"_s, u"KESIN"_s}),
                 (QStringList{u"CARGO20|2|0"_s, u"CITY15|10|3"_s, u"TOUR13|0|1"_s}));
        // Waiting orders by their plan model: empty, null and 'Y' answers of this dealer only.
        QCOMPARE(rowsOf(f->QBekleyen, {u"MODEL"_s, u"ADET"_s}), (QStringList{u"CARGO20|1"_s, u"CITY15|2"_s}));
        f->QModelAy->locate(u"MODEL_KOD"_s, u"CITY15"_s);
        QCOMPARE(rowsOf(f->QRenk, {u"ONAY_RENK"_s, u"ADET"_s}), (QStringList{u"BYZ|1"_s, u"SYH|1"_s}));
        QCOMPARE(f->lblModelAdi->text(), u"City 1.5 Comfort"_s);
        SaveScreenshot(f, u"sales_order_detail.png"_s);

        // May: the plan column of May in the month panels; the year panel stays.
        f->cbAy->setCurrentText(u"5"_s);
        QCOMPARE(rowsOf(f->QModelAy, {u"MODEL_KOD"_s, u"ONSIP"_s, u"KESIN"_s}), month(5));
        QCOMPARE(month(5), (QStringList{u"CARGO20|0|0"_s, u"CITY15|7|1"_s}));
        QCOMPARE(rowsOf(f->QGenel, {u"ONSIP"_s, u"KESIN"_s}), QStringList{u"7|1"_s});
        QCOMPARE(f->QBekleyen->recordCount(), 0);

        // Closing hides; the next opening starts from the defaults again.
        QVERIFY(f->close());
        QVERIFY(!f->isVisible());
        f->show();
        QCOMPARE(f->cbAy->currentText(), u"1"_s);
        QCOMPARE(ui->texts(), QStringList());
        delete f;
    }

    // "Bayi Sipariş Detayları": the dealer's waiting orders of the period as a picker; the
    // month panels are read again afterwards.
    void dealerOrders()
    {
        ScriptedUiScope ui;
        TFormArcSpPO f;
        f.show();
        SelectDealer(f.cbBayi, u"0000600225"_s);
        f.cbYil->setCurrentText(u"2032"_s);
        f.cbAy->setCurrentText(u"3"_s);
        QList<int> listed;
        ui->onDialog(u"FormAracSipVerBr"_s, [&](QDialog *d) {
            auto *l = d->findChild<Dataset *>(u"QSipList"_s);
            for (int r = 0; r < l->recordCount(); ++r) listed << l->rowValue(r, u"SIP_NO"_s).toInt();
            db.execScript(u"UPDATE ARCSIP SET CEVAP_KOD = 'O', ONAY_RENK = 'KRM' WHERE SIP_NO = 5005;"_s);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(f.btnBayiSip, Qt::LeftButton);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, (QList<int>{5005, 5006, 5007}));
        QCOMPARE(rowsOf(f.QBekleyen, {u"MODEL"_s, u"ADET"_s}), (QStringList{u"CARGO20|1"_s, u"CITY15|1"_s}));
    }

    // The plan table: "Model Aktar" twice adds each missing pre-order model once and leaves
    // the rows there; a saved row stores its year total; the lock months; the printout.
    void planTable()
    {
        ScriptedUiScope ui;
        TFormPOQ *t = ShowPlanTable(u"0000600225"_s, 2032);
        QCOMPARE(t->windowTitle(), u"0000600225"_s);
        QCOMPARE(rowsOf(t->QPOQ, {u"POQ_MODEL"_s, u"POQ_3"_s}), (QStringList{u"CARGO20|2"_s, u"CITY15|3"_s}));
        const QStringList preOrderModels = expected(u"SELECT ARC_MODEL_KODU FROM MODEL WHERE POQ_VER ORDER BY 1"_s);
        QVERIFY(preOrderModels.contains(u"CITY15"_s) && !preOrderModels.contains(u"CARGO20"_s));
        for (int run = 0; run < 2; ++run) QTest::mouseClick(t->btnModelAktar, Qt::LeftButton);
        QCOMPARE(db.exec(u"SELECT count(*), count(DISTINCT POQ_MODEL) FROM POQ WHERE POQ_BAYI = '0000600225' AND POQ_YIL = 2032"_s).rowValues(0),
                 (QVariantList{qlonglong(preOrderModels.size() + 1), qlonglong(preOrderModels.size() + 1)}));
        QCOMPARE(expected(u"SELECT POQ_3, POQ_5 FROM POQ WHERE POQ_BAYI = '0000600225' AND POQ_YIL = 2032 AND POQ_MODEL = 'CITY15'"_s),
                 QStringList{u"3|7"_s});

        QVERIFY(t->QPOQ->locate(u"POQ_MODEL"_s, u"CARGO20"_s));
        t->QPOQ->edit();
        t->QPOQ->setValue(u"POQ_1"_s, 2);
        t->QPOQ->setValue(u"POQ_2"_s, 3);
        t->QPOQ->setValue(u"POQ_3"_s, 5);
        t->QPOQ->post();
        QCOMPARE(expected(u"SELECT POQ_TOP FROM POQ WHERE POQ_BAYI = '0000600225' AND POQ_YIL = 2032 AND POQ_MODEL = 'CARGO20'"_s),
                 QStringList{u"10"_s});
        t->btnToplamClick();
        QCOMPARE(rowsOf(t->QGenelTop, {u"BASLIK"_s, u"OCAK"_s, u"MART"_s, u"TOPLAM"_s}), QStringList{u"TOPLAM|2|8|20"_s});
        QCOMPARE(rowsOf(t->QModelTop, {u"ARAC_MODEL"_s, u"TOPLAM"_s}).first(), u"CARGO|10"_s);

        // A lock month is stored at once; the first change creates the row.
        t->cbOLock->setCurrentIndex(4);
        Q_EMIT t->cbOLock->activated(4);
        QCOMPARE(expected(u"SELECT PO_LOCK, O_LOCK FROM POQLOCK WHERE BAYI = '0000600225' AND YIL = 2032"_s), QStringList{u"0|4"_s});
        t->cbPoLock->setCurrentIndex(2);
        Q_EMIT t->cbPoLock->activated(2);
        QCOMPARE(expected(u"SELECT PO_LOCK, O_LOCK FROM POQLOCK WHERE BAYI = '0000600225' AND YIL = 2032"_s), QStringList{u"2|4"_s});
        SaveScreenshot(t, u"sales_plan_table.png"_s);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"poq.pdf"_s);
        QCOMPARE(WritePdf(t->planPrint(), pdf), QString());
        const QString text = PdfText(pdf);
        for (const QString &s : {u"2032 YILI"_s, u"POQ TABLOSU"_s, u"CARGO20"_s, u"Model Bazında Toplamlar"_s, u"Genel Toplam"_s, u"Aralık"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u"\n"_s + text));
        QVERIFY(t->close());
    }
};

VELMORA_TEST_MAIN(TstOrderPlan)
#include "tst_order_plan.moc"
