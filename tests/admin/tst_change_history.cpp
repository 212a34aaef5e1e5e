// The change history viewer: who may open it, the missing log table, one record or every
// record of a kind, the captions, the detail and labour logs that follow their rows, the
// quotation lines of parts and labour, and every kind over log tables made here the way the
// database-update module makes them.
#include "admin/admin_services.h"
#include "admin/change_history/change_history.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
// Finds the viewer among the application's top-level widgets, since ShowChangeHistory is called
// here without a result to hold on to. Hidden viewers are passed over, and null means that none is
// on screen. With two open, the first in Qt's unspecified order wins, so a test that opens a
// second viewer must look for it by itself.
TFormChLogBr *openViewer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<TFormChLogBr *>(w); v && v->isVisible()) return v;
    return nullptr;
}
// Closes viewers whether visible or not, then has pending deferred deletions carried out at once.
// Without that second step an object released through deleteLater would stay among the top-level
// widgets until an event loop got to it.
void closeViewers()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormChLogBr *>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// Reads one field of every row by index, with no call that moves the current row, so detail logs
// that follow that row stay where they are. Values go through QVariant::toString and not through
// the display format: 1.5 comes out as "1.5", a double 1001 as "1001".
QStringList column(const Dataset &d, const QString &field)
{
    QStringList r;
    for (int i = 0; i < d.recordCount(); ++i) r << d.rowValue(i, field).toString();
    return r;
}
} // namespace

// The log tables made in initTestCase are shared by the tests and not rebuilt between them, and Qt
// Test runs the slots in the order of declaration. A test that needs other contents has to drop or
// make its tables itself, as missingTable and everyKind do.
class TstChangeHistory : public QObject {
    Q_OBJECT
    PgConnection db;

    // A log table with the three log columns and the given columns, as the database-update
    // module creates them (text columns unless typed "NAME:type").
    void logTable(const QString &table, const QStringList &cols)
    {
        QStringList defs{QStringLiteral("LOG_STATE smallint"), QStringLiteral("LOG_DATE timestamp(3)"),
                         QStringLiteral("LOG_USER varchar(32)")};
        // The first colon splits name from type: "KM:integer" becomes "KM integer", and
        // "IPNO:double precision" keeps both words of its type. A bare "ADI" becomes "ADI
        // varchar(60)".
        for (const QString &c : cols)
            defs << (c.contains(u':') ? QString(c.section(u':', 0, 0) + u' ' + c.section(u':', 1)) : QString(c + QStringLiteral(" varchar(60)")));
        // Dropping first lets a test replace a table made earlier, rows included; a plain CREATE
        // would fail on it.
        db.execScript(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (%2);").arg(table, defs.join(QStringLiteral(", "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // The package and work-order logs with a few changes.
        logTable(QStringLiteral("CLOG_IPAKET"),
                 {QStringLiteral("IPNO:double precision"), QStringLiteral("ADI"), QStringLiteral("MODEL"),
                  QStringLiteral("MODEL_VARYANT"), QStringLiteral("KM:integer"), QStringLiteral("KAMP_KOD"),
                  QStringLiteral("AKTIF:smallint"), QStringLiteral("PARTUT:double precision"),
                  QStringLiteral("ISCTUT:double precision"), QStringLiteral("KDV_ORAN:double precision"),
                  QStringLiteral("KDV_TUTAR:double precision"), QStringLiteral("TUTAR:double precision"),
                  QStringLiteral("KAMP_FYT:double precision")});
        // Package 1001 has two changes, 1002 and 1003 one each. The rows are inserted out of date
        // order, so the newest-first result 1003, 1001, 1002, 1001 can't come from the insertion
        // order.
        db.execScript(QStringLiteral(
            "INSERT INTO CLOG_IPAKET (LOG_STATE, LOG_DATE, LOG_USER, IPNO, ADI, KM, TUTAR) VALUES\n"
            " (0, '2026-01-15 10:00', 'ayse', 1001, 'CITY 10.000', 10000, 1500),\n"
            " (1, '2026-02-01 11:00', 'mehmet', 1001, 'CITY 10.000 KM', 10000, 1612.5),\n"
            " (0, '2026-01-16 09:00', 'ayse', 1002, 'CITY 20.000', 20000, 2100),\n"
            " (2, '2026-03-01 08:00', 'admin', 1003, 'TOURLINE', 30000, 0);"));
        logTable(QStringLiteral("CLOG_ISEMRI"),
                 {QStringLiteral("IS_EMRI_NO"), QStringLiteral("IS_ENO"), QStringLiteral("ARAC_GIRIS_TRH:timestamp"),
                  QStringLiteral("TAHMINI_TES_TRH:timestamp"), QStringLiteral("KAPANDI"), QStringLiteral("CARI_KOD"),
                  QStringLiteral("PLAKA_NO"), QStringLiteral("SASI_NO"), QStringLiteral("DEPO_YAP")});
        logTable(QStringLiteral("CLOG_ISEAYRIN"),
                 {QStringLiteral("ISEMRI_NO"), QStringLiteral("STOK_KOD_NO"), QStringLiteral("YEDEK_P_ADI"),
                  QStringLiteral("KDV:double precision"), QStringLiteral("TESLIM_MIKTAR:double precision"),
                  QStringLiteral("STOK_FIYATI:double precision")});
        logTable(QStringLiteral("CLOG_ISCILIK"),
                 {QStringLiteral("ISEMRI_NO"), QStringLiteral("ARIZA_KODU"), QStringLiteral("ARIZA_ADI"), QStringLiteral("A_T"),
                  QStringLiteral("QTY:double precision"), QStringLiteral("SURE:double precision"),
                  QStringLiteral("KDV:double precision"), QStringLiteral("ISCILIK_B_FIYATI:double precision"),
                  QStringLiteral("TOPLAM:double precision"), QStringLiteral("FIILISURE:double precision"),
                  QStringLiteral("EXP"), QStringLiteral("ONARAN_KISI"), QStringLiteral("BOLUM_KODU"), QStringLiteral("ARIZA")});
        // Order 2026000101 has two changes, one part line and two labour changes. Order 2026000102
        // has a labour row but no part line, which lets workOrderHistory show that labour is
        // reached through the part line and not through the order number alone.
        db.execScript(QStringLiteral(
            "INSERT INTO CLOG_ISEMRI (LOG_STATE, LOG_DATE, LOG_USER, IS_EMRI_NO, PLAKA_NO) VALUES\n"
            " (0, '2026-04-01 09:00', 'servis1', '2026000101', '35 ABC 101'),\n"
            " (1, '2026-04-02 09:00', 'servis1', '2026000101', '35 ABC 101'),\n"
            " (0, '2026-04-03 09:00', 'servis2', '2026000102', '35 ABC 102');\n"
            "INSERT INTO CLOG_ISEAYRIN (LOG_STATE, LOG_DATE, LOG_USER, ISEMRI_NO, STOK_KOD_NO, TESLIM_MIKTAR) VALUES\n"
            " (0, '2026-04-01 10:00', 'servis1', '2026000101', 'FLT-100', 1);\n"
            "INSERT INTO CLOG_ISCILIK (LOG_STATE, LOG_DATE, LOG_USER, ISEMRI_NO, ARIZA_KODU, QTY) VALUES\n"
            " (0, '2026-04-01 10:30', 'servis1', '2026000101', 'BKM10', 1),\n"
            " (1, '2026-04-01 11:30', 'servis1', '2026000101', 'BKM10', 2),\n"
            " (0, '2026-04-03 10:30', 'servis2', '2026000102', 'FRN01', 1);"));
        // Quotations: parts and labour lines.
        logTable(QStringLiteral("CLOG_TEKLIF"),
                 {QStringLiteral("TEKNO:integer"), QStringLiteral("TEKLIFTRH:timestamp"), QStringLiteral("CARI_KODU"),
                  QStringLiteral("SASE_NO"), QStringLiteral("PLAKA_NO"), QStringLiteral("NETTUT:double precision")});
        logTable(QStringLiteral("CLOG_TEKPARCA"),
                 {QStringLiteral("TEKNO:integer"), QStringLiteral("STOK_KOD_NO"), QStringLiteral("STOK_ADI_TR"),
                  QStringLiteral("MIKTAR:double precision"), QStringLiteral("BRFYT:double precision"),
                  QStringLiteral("KDV:double precision"), QStringLiteral("ISKONTO:double precision")});
        // Labour lines have no stock code, name or quantity column, only FRT_ADI and FRT_ZAMAN,
        // which quotationLines expects under the part lines' names.
        logTable(QStringLiteral("CLOG_TEKISCI"),
                 {QStringLiteral("TEKNO:integer"), QStringLiteral("FRT_ADI"), QStringLiteral("FRT_ZAMAN:double precision"),
                  QStringLiteral("BRMFYT:double precision"), QStringLiteral("KDV:double precision"),
                  QStringLiteral("ISKONTO:double precision")});
        // The labour line is dated 10:00, later than both part lines at 09:00 and 09:30. Parts
        // coming first in the viewer therefore can't be an effect of sorting all lines by date.
        // The quotation has a null customer code, and its lines are expected all the same.
        db.execScript(QStringLiteral(
            "INSERT INTO CLOG_TEKLIF (LOG_STATE, LOG_DATE, LOG_USER, TEKNO, CARI_KODU) VALUES (0, '2026-05-01', 'satis', 7, NULL);\n"
            "INSERT INTO CLOG_TEKISCI (LOG_STATE, LOG_DATE, LOG_USER, TEKNO, FRT_ADI, FRT_ZAMAN) VALUES (0, '2026-05-01 10:00', 'satis', 7, 'Fren bakımı', 1.5);\n"
            "INSERT INTO CLOG_TEKPARCA (LOG_STATE, LOG_DATE, LOG_USER, TEKNO, STOK_KOD_NO, STOK_ADI_TR, MIKTAR) VALUES\n"
            " (0, '2026-05-01 09:00', 'satis', 7, 'BRK-1', 'Balata', 4), (1, '2026-05-01 09:30', 'satis', 7, 'BRK-2', 'Disk', 2);"));
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // A fresh user of type A before each test undoes what rights() sets and gives the other tests
    // a user who may open the viewer.
    void init()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
    }
    // Qt Test calls this after a failed check too. A viewer left open would otherwise be found by
    // openViewer() in the next test and pass for the new one.
    void cleanup() { closeViewers(); }

    void rights_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("A") << QStringLiteral("A") << true;
        QTest::newRow("S") << QStringLiteral("S") << true;
        QTest::newRow("K") << QStringLiteral("K") << false;
        QTest::newRow("none") << QString() << false;
    }
    void rights()
    {
        QFETCH(QString, type);
        QFETCH(bool, opens);
        CurrentUser.u_type = type;
        ScriptedUiScope s;
        ShowChangeHistory(QStringLiteral("IPAKET"), 1001);
        QVERIFY2((openViewer() != nullptr) == opens, qPrintable(s->texts().join(u'|')));
        QCOMPARE(s->shown(QStringLiteral("Yetkiniz yok!")), !opens);
    }

    // A kind is checked against its own master log table, which may be named otherwise.
    void missingTable()
    {
        ScriptedUiScope s;
        db.execScript(QStringLiteral("DROP TABLE IF EXISTS CLOG_STOK; DROP TABLE IF EXISTS CLOG_FISTK; DROP TABLE IF EXISTS CLOG_FISTKAYR;"));
        const QString msg = QStringLiteral("Kayıt geçmişini aktif etmek için. Veri tabanı güncelleme modülünu çalıştırınız!");
        // STKFIS is the case with a differing name: its master log is CLOG_FISTK, not CLOG_STKFIS.
        // YOKBOYLE has to end in the same message and open nothing.
        for (const char *kind : {"STOK", "STKFIS", "YOKBOYLE"}) {
            s->clear();
            ShowChangeHistory(QLatin1String(kind), 1);
            QCOMPARE(s->lastText(), msg);
            QVERIFY(!openViewer());
        }
        // Once both tables exist the same kind opens, although they are empty: a log without rows
        // is a valid history, not a missing one.
        logTable(QStringLiteral("CLOG_FISTK"), {QStringLiteral("HRKNO:integer"), QStringLiteral("TIP"), QStringLiteral("TARIH:timestamp"),
                                                QStringLiteral("BRUTTUT:double precision"), QStringLiteral("ACIKLAMA1"),
                                                QStringLiteral("CIKDEPO"), QStringLiteral("GIRDEPO"), QStringLiteral("KULLANICI"),
                                                QStringLiteral("PERSON_KOD"), QStringLiteral("FIS_NO")});
        logTable(QStringLiteral("CLOG_FISTKAYR"), {QStringLiteral("HRKNO:integer"), QStringLiteral("SIRANO"), QStringLiteral("STOK_KOD_NO"),
                                                   QStringLiteral("STOK_ADI"), QStringLiteral("MIKTAR"), QStringLiteral("FIYAT"),
                                                   QStringLiteral("KDV")});
        s->clear();
        ShowChangeHistory(QStringLiteral("STKFIS"), 5);
        QVERIFY(openViewer());
        QCOMPARE(openViewer()->windowTitle(), QStringLiteral("Stok Fişleri Geçmiş Listesi"));
        QVERIFY(s->messages.isEmpty());
    }

    // One package, or every package for an empty, null or 0 key; captions by position.
    void packageHistory_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QStringList>("packages");
        QTest::newRow("one") << QVariant(1001.0) << QStringList{QStringLiteral("1001"), QStringLiteral("1001")};
        QTest::newRow("text key") << QVariant(QStringLiteral("1002")) << QStringList{QStringLiteral("1002")};
        const QStringList all{QStringLiteral("1003"), QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1001")};
        QTest::newRow("0") << QVariant(0) << all;
        QTest::newRow("empty") << QVariant(QString()) << all;
        QTest::newRow("null") << QVariant() << all;
    }
    void packageHistory()
    {
        QFETCH(QVariant, key);
        QFETCH(QStringList, packages);
        ScriptedUiScope s;
        ShowChangeHistory(QStringLiteral("IPAKET"), key);
        TFormChLogBr *v = openViewer();
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Bakım Paket Kayıt Geçmişi"));
        QCOMPARE(column(*v->TableBr, QStringLiteral("IPNO")), packages);
        QVERIFY(!v->hasDetail());
        // isHidden() asks about the button itself, whereas isVisible() is also false when a parent
        // isn't shown. The three editing buttons are gone, while printing and export remain.
        QVERIFY(v->btnNew->isHidden() && v->btnEdit->isHidden() && v->btnDelete->isHidden());
        QVERIFY(!v->btnPrint->isHidden() && !v->btnExport->isHidden());
        // Captions are bound to positions: the three log columns, then the 13 package columns, 16
        // in all. A column added or moved in the query without its caption shifts the labels after
        // it.
        QStringList captions;
        for (int i = 0; i < v->TableBr->fieldCount(); ++i) captions << v->TableBr->fieldAt(i).displayLabel();
        QCOMPARE(captions, (QStringList{QStringLiteral("İşlem Tipi"), QStringLiteral("İşlem Trh."), QStringLiteral("Kullanıcı"),
                                        QStringLiteral("Paket No"), QStringLiteral("Paket Adı"), QStringLiteral("Model"),
                                        QStringLiteral("Varyant"), QStringLiteral("KM"), QStringLiteral("Kampanya Kod"),
                                        QStringLiteral("Aktif"), QStringLiteral("Parça Tutar"), QStringLiteral("İşç.Tutar"),
                                        QStringLiteral("Kdv%"), QStringLiteral("Kdv Tut."), QStringLiteral("Toplam"),
                                        QStringLiteral("Kamp.Tutar")}));
        QVERIFY(s->messages.isEmpty());
    }

    void packageValues()
    {
        ScriptedUiScope s;
        ShowChangeHistory(QStringLiteral("IPAKET"), 1001);
        TFormChLogBr *v = openViewer();
        Dataset &t = *v->TableBr;
        // The newest row comes first: state 1 of 1 February with 1612.5, shown with Turkish
        // separators as 1.612,5. The next row is state 0 of 15 January.
        t.first();
        QCOMPARE(t.field(QStringLiteral("LOG_STATE")).displayText(), QStringLiteral("Değiştirildi"));
        QCOMPARE(t.field(QStringLiteral("TUTAR")).displayText(), QStringLiteral("1.612,5"));
        // The key names the package: no thousands separator.
        QCOMPARE(t.field(QStringLiteral("IPNO")).displayText(), QStringLiteral("1001"));
        t.next();
        QCOMPARE(t.field(QStringLiteral("LOG_STATE")).displayText(), QStringLiteral("Yeni"));
        QCOMPARE(v->Alan->text(), QStringLiteral("Paket No"));
        // The list's own search works on the log's columns.
        ShowChangeHistory(QStringLiteral("IPAKET"), 0);
        TFormChLogBr *all = nullptr;
        // The first viewer is still open, so openViewer() could return either of the two; the new
        // one is the visible viewer that isn't v.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TFormChLogBr *>(w); x && x != v && x->isVisible()) all = x;
        QVERIFY(all);
        all->SetTanimForField(QStringLiteral("ADI"));
        // Lower-case "km" matches only 'CITY 10.000 KM', the newer name of package 1001; the other
        // three names don't contain it. Return starts the search.
        qobject_cast<QLineEdit *>(all->cxTanim.data())->setText(QStringLiteral("km"));
        QTest::keyClick(all->cxTanim.data(), Qt::Key_Return);
        QCOMPARE(column(*all->TableBr, QStringLiteral("IPNO")), QStringList{QStringLiteral("1001")});
        // The search stays on the list's fields; the key is bound, so a crafted text is only text.
        ShowChangeHistory(QStringLiteral("IPAKET"), QStringLiteral("1001 OR 1=1"));
        // A text that is a number, like "1002", is accepted as key for the numeric IPNO; this one
        // isn't a number and is refused with a message that quotes it.
        QCOMPARE(s->lastText(), QStringLiteral("Hata:Kayıt anahtarı geçersiz: 1001 OR 1=1"));
    }

    // Work orders: the part lines follow the order, the labour grid follows the part line.
    void workOrderHistory()
    {
        ScriptedUiScope s;
        ShowChangeHistory(QStringLiteral("ISEMRI"), QStringLiteral("2026000101"));
        TFormChLogBr *v = openViewer();
        QVERIFY(v && v->hasDetail());
        QCOMPARE(v->windowTitle(), QStringLiteral("İşemri Geçmiş Listesi"));
        QCOMPARE(v->TableBr->recordCount(), 2);
        QCOMPARE(v->QDetay->recordCount(), 1);
        QVERIFY(v->cxGridIscilik && v->cxGridIscilik->isVisible());
        QCOMPARE(column(*v->QIscilik, QStringLiteral("QTY")), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
        QCOMPARE(v->QIscilik->field(QStringLiteral("LOG_DATE")).displayLabel(), QStringLiteral("İşlem Tarihi"));
        QCOMPARE(v->QIscilik->field(QStringLiteral("ARIZA_KODU")).displayLabel(), QStringLiteral("İşçilik Kodu"));
        QCOMPARE(v->QDetay->field(QStringLiteral("LOG_STATE")).displayText(), QStringLiteral("Yeni"));
        QVERIFY(v->actDetayYazdir && v->actDetayAktar);
        v->resize(1000, 680);
        SaveScreenshot(v, QStringLiteral("change_history_work_order.png"));
        // Must close before the next opening, or openViewer() could return this viewer again.
        closeViewers();
        // A work order without part lines: the labour grid is empty.
        ShowChangeHistory(QStringLiteral("ISEMRI"), QStringLiteral("2026000102"));
        v = openViewer();
        QCOMPARE(v->QDetay->recordCount(), 0);
        // The log does hold a labour row for this order, FRN01; it stays out because there is no
        // part line to follow.
        QCOMPARE(v->QIscilik->recordCount(), 0);
        closeViewers();
        // Every work order: the part lines and the labour follow the current order.
        ShowChangeHistory(QStringLiteral("ISEMRI"), QStringLiteral("0"));
        v = openViewer();
        QCOMPARE(v->TableBr->recordCount(), 3);
        // Moving the current row is what makes the details change to this order. It has two master
        // rows with the same number, so the counts are the same whichever of them is found.
        v->TableBr->locate(QStringLiteral("IS_EMRI_NO"), QStringLiteral("2026000101"));
        QCOMPARE(v->QDetay->recordCount(), 1);
        QCOMPARE(v->QIscilik->recordCount(), 2);
    }

    void quotationLines()
    {
        ScriptedUiScope s;
        ShowChangeHistory(QStringLiteral("TEKLIF"), 7);
        TFormChLogBr *v = openViewer();
        QVERIFY(v && v->hasDetail());
        QCOMPARE(column(*v->QDetay, QStringLiteral("STOK_TIP")),
                 (QStringList{QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("I")}));
        // The labour name FRT_ADI fills both the code and the name column, and FRT_ZAMAN, 1.5, the
        // quantity.
        QCOMPARE(column(*v->QDetay, QStringLiteral("STOK_KOD_NO")),
                 (QStringList{QStringLiteral("BRK-2"), QStringLiteral("BRK-1"), QStringLiteral("Fren bakımı")}));
        QCOMPARE(column(*v->QDetay, QStringLiteral("STOK_ADI_TR")).last(), QStringLiteral("Fren bakımı"));
        QCOMPARE(column(*v->QDetay, QStringLiteral("MIKTAR")).last(), QStringLiteral("1.5"));
    }

    // Every kind opens over log tables made from its own columns, with its detail where it has one.
    void everyKind_data()
    {
        QTest::addColumn<QString>("kind");
        for (const ChangeLogKind &k : ChangeLogKinds()) QTest::newRow(qPrintable(k.kind)) << k.kind;
    }
    void everyKind()
    {
        QFETCH(QString, kind);
        const ChangeLogKind *k = FindChangeLogKind(kind);
        QVERIFY(k);
        if (kind != QLatin1String("IPAKET") && kind != QLatin1String("ISEMRI") && kind != QLatin1String("TEKLIF")) {
            db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS BANKA (BANKA_KOD varchar(10), BANKA_ADI varchar(40));"));
            // Collects the columns a query reads through one alias: with alias L, "L.CARI_KOD"
            // gives CARI_KOD. The word boundary keeps an alias that merely ends in L from
            // matching, and names must be in upper case. A column read without the alias isn't
            // found and would be absent from the table.
            const auto columnsOf = [](const QString &sql, const QString &alias) {
                QStringList cols;
                QRegularExpression re(QStringLiteral("\\b%1\\.([A-Z_0-9]+)").arg(alias));
                for (auto it = re.globalMatch(sql); it.hasNext();) {
                    const QString c = it.next().captured(1);
                    // Log columns are skipped because logTable adds them, repeats because CREATE
                    // TABLE refuses a column named twice. Amounts are stored with their type
                    // attached, so the second look is for "MIKTAR:double precision", which a
                    // search for plain "MIKTAR" wouldn't find.
                    if (c == QLatin1String("LOG_STATE") || c == QLatin1String("LOG_DATE") || c == QLatin1String("LOG_USER")
                        || cols.contains(c) || cols.contains(c + QStringLiteral(":double precision")))
                        continue;
                    // Amounts are numbers in the logged tables (the sales lines compute with them).
                    const bool number = c == QLatin1String("MIKTAR") || c == QLatin1String("FIYAT");
                    cols << (number ? c + QStringLiteral(":double precision") : c);
                }
                return cols;
            };
            logTable(k->masterTable, columnsOf(k->masterSql, QStringLiteral("L")));
            // A quoted '1' fits a text key as well as a numeric one, since PostgreSQL converts the
            // literal to the column's type. The key field must be among the columns that the
            // master query reads through L.
            db.exec(QStringLiteral("INSERT INTO %1 (LOG_STATE, LOG_DATE, LOG_USER, %2) VALUES (1, '2026-06-01', 'x', '1')")
                        .arg(k->masterTable, k->keyField));
            if (!k->detailTable.isEmpty()) logTable(k->detailTable, columnsOf(k->detailSql, QStringLiteral("D")));
        }
        ScriptedUiScope s;
        ShowChangeHistory(kind, 0);
        TFormChLogBr *v = openViewer();
        QVERIFY2(v, qPrintable(s->lastText()));
        QCOMPARE(v->windowTitle(), k->caption);
        QVERIFY(v->TableBr->recordCount() >= 1);
        QCOMPARE(v->hasDetail(), !k->detailTable.isEmpty());
        QCOMPARE(v->TableBr->fieldCount(), k->masterCaptions.size());
        QCOMPARE(v->TableBr->fieldAt(1).displayLabel(), QStringLiteral("İşlem Trh."));
        // A label equal to the field name means that no caption was set. KM and KBMY are let
        // through; KM's caption in the package history is the name itself.
        for (int i = 0; i < v->TableBr->fieldCount(); ++i)
            QVERIFY2(v->TableBr->fieldAt(i).displayLabel() != v->TableBr->fieldAt(i).name()
                         || v->TableBr->fieldAt(i).name() == QLatin1String("KM") || v->TableBr->fieldAt(i).name() == QLatin1String("KBMY"),
                     qPrintable(v->TableBr->fieldAt(i).name()));
        QVERIFY(s->messages.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstChangeHistory)
#include "tst_change_history.moc"
