// The warranty parts store and the technical bulletin query: the search kinds as a case
// table, the assignment over selected rows (all or nothing, only with the claim write right,
// nothing for an empty panel), the close refused while a row is edited, the summary print,
// the part request form as PDF and by e-mail; the bulletins of a chassis, red rows and the
// package opened by a double click.
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "reports/bulletin_query.h"
#include "reports/reports_services.h"
#include "reports/warranty_parts_tracking.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Drives the parts tracking form and the bulletin dialog through their own widgets against a real
// database, then checks the result in the tables, the loaded dataset, the recorded messages and
// the PDF text. initTestCase inserts one small set of claims and bulletins that the slots share
// and partly change, so their order matters: Qt Test runs them as declared, and later ones rely on
// what the assignment slots left behind. CurrentUser is shared too, so a slot that alters its
// rights or organisation puts them back. Questions, file names and modal dialogs are scripted on a
// ScriptedUiScope before the click or call that raises them.
class TstWarrantyStore : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // Splits at a semicolon followed by a line break, so a statement may not contain that pair
    // itself. The trigger function in aFailureInTheMiddleLeavesEveryRow has it in its body and is
    // therefore sent through exec directly. The blank piece after the last statement is skipped.
    void execAll(const QString &script)
    {
        for (const QString &st : script.split(u";\n"_s))
            if (!st.trimmed().isEmpty()) db().exec(st);
    }
    // Reads the stored state past the form, one string per part line of claim 910001: line number,
    // depot code, year of the depot date, CI_GDPER and CI_INCELE. A null shows as a dash, or as 0
    // for CI_INCELE, so the untouched second line reads "2 - - - 0". Only the year of the date is
    // kept, which leaves the comparison free of day and time.
    QStringList storeColumns()
    {
        const PgResult r = db().exec(u"SELECT CI_SIRANO, COALESCE(CI_GDEPO, '-'), COALESCE(to_char(CI_GDTRH, 'YYYY'), '-'), "
                                     "COALESCE(CI_GDPER, '-'), COALESCE(CI_INCELE, 0) FROM CLAIMI "
                                     "WHERE CI_BAYI = 'W60A' AND CI_CLAIMNO = 910001 AND CI_TIP = 2 ORDER BY CI_CLAIMNO, CI_SIRANO"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                               r.value(i, 3).toString(), r.value(i, 4).toString()}
                       .join(u' ');
        return out;
    }
    // Picks the dealer by the combo's item data, not its caption, and presses the list button, so
    // callers start with loaded rows. The form has no parent; the caller deletes it or closes it.
    TFormGarantiParcaTakip *listed(const QString &dealer = u"W60A"_s)
    {
        auto *f = new TFormGarantiParcaTakip;
        f->lcBayi->setCurrentIndex(f->lcBayi->findData(dealer));
        f->btnListele->click();
        return f;
    }
    void selectAll(TFormGarantiParcaTakip *f) { f->cxGrid1DBBandedTableView1->treeView()->selectAll(); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // The environment has to exist before this, as the connection settings and the firm schema
        // come from the test database.
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        CurrentUser = t_user();
        CurrentUser.login = u"w60.user"_s;
        CurrentUser.name = u"DEPO SORUMLUSU"_s;
        CurrentUser.claim = u"Y"_s;
        CurrentUser.org_tip = 3;
        execAll(uR"(
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES ('W60A', 'DELTA SERVİS', 'DELTA', 1, '1');
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP) VALUES ('W60M', 'DELTA MODEL', 1);
INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM) VALUES (970001, 'W60A', '2026-02-01', '2026-02-28', '2026-02');
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM, CL_MER_ONAY, CL_EXNO, CL_PLAKA) VALUES
    ('W60A', 910001, 'WCH001', 'IE1', 'W60M', 'W', 'E', 'T', 970001, '34WW01'),
    ('W60A', 910002, 'WCH002', 'IE2', 'W60M', 'W', 'E', 'O', 970001, '34WW02');
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_MIKTAR, CI_TTUTAR, CI_INCELE) VALUES
    ('W60A', 910001, 1, 2, 1, 'WP1', 'AYNA', 1, 100, 1),
    ('W60A', 910001, 1, 2, 2, 'WP2', 'KAPI KOLU', 2, 50, 0),
    ('W60A', 910001, 1, 1, 3, 'WL1', 'AYNA DEĞİŞİMİ', 1, 80, 0),
    ('W60A', 910002, 1, 2, 1, 'WP3', 'TAMPON', 1, 300, 0);
INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD) VALUES (18, 'GD1', 'DEPODA'), (18, 'GD2', 'İMHA EDİLDİ'), (19, 'IP1', 'BAYİ');
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, ORG_TIP, TARIH, PAKETKOD, YAZI, TIP) VALUES
    (970101, 'TB-AYNA', 1, '2026-01-10', 970201, 'AYNA BAĞLANTISI', 'T'),
    (970102, 'TB-FREN', 0, '2026-01-11', NULL, 'FREN HORTUMU', 'T'),
    (970103, 'TB-OTOBUS', 2, '2026-01-12', NULL, 'OTOBÜS KAPISI', 'T');
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_TRH) VALUES
    (970101, 'WCH001', 1, 'W60A', '2026-02-01'), (970102, 'wch001 ', 0, NULL, NULL), (970103, 'WCH001', 0, NULL, NULL);
)"_s);
        // Closed after the CLKODTIP rows went in, so that the next open reads the new codes; the
        // assignment slots look up GD1, GD2 and IP1 in the combos.
        DM1().dataset(u"QClDepoStatu"_s)->close();
        DM1().dataset(u"QClImhaEden"_s)->close();
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // --- the listing -----------------------------------------------------------------------
    void searchKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::newRow("claim number by equality") << "Talep No" << "910001" << 2;
        QTest::newRow("chassis fragment without % is exact") << "Şase No" << "WCH" << 0;
        // The pattern fits both WCH001 and WCH002, but claim 910002 is not approved, so 2 rows are
        // expected and not 3.
        QTest::newRow("chassis with %") << "Şase No" << "WCH%" << 2;
        QTest::newRow("whole chassis") << "Şase No" << "WCH001" << 2;
        QTest::newRow("part code") << "Kalem Kodu" << "WP1" << 1;
        QTest::newRow("statement number") << "Ekstre No" << "970001" << 2;
        // Pasted into the SQL text this value would make the condition true for every row; 0 rows
        // shows it is compared as a plate.
        QTest::newRow("a quote is a value") << "Plaka" << "34' OR '1'='1" << 0;
    }
    void searchKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(int, rows);
        ScriptedUiScope ui;
        TFormGarantiParcaTakip *f = listed();
        f->cbAranan->setCurrentIndex(f->cbAranan->findText(kind));
        f->edAranan->setText(value);
        // Second listing on the same form: the dealer chosen in listed() stays and the search
        // value is added to it.
        f->btnListele->click();
        // Only approved claims on a statement, part lines only.
        QCOMPARE(f->Query1->recordCount(), rows);
        QVERIFY(f->filterDescription().startsWith(u"Bayi:W60A"_s));
        // For the part code case the description has to end in " Kalem Kodu WP1".
        QVERIFY(f->filterDescription().endsWith(u" "_s + kind + u" "_s + value));
        delete f;
    }

    // --- the assignment ----------------------------------------------------------------------
    void emptyAssignmentChangesNothing()
    {
        ScriptedUiScope ui;
        const QStringList before = storeColumns();
        TFormGarantiParcaTakip *f = listed();
        selectAll(f);
        f->btnSecilenlereAta->click();
        QVERIFY(f->pnlAta->isVisibleTo(f));
        // The answer is queued first because the click on btnAta raises the question. Even a Yes
        // must write nothing when no field of the panel was filled.
        ui->answer(Answer::Yes);
        f->btnAta->click();
        QVERIFY(ui->shown(u"Devam etmek istiyor musunuz?"_s));
        QCOMPARE(storeColumns(), before);
        QVERIFY(!f->pnlAta->isVisibleTo(f));
        delete f;
    }

    void assignmentOverTheSelectedRows()
    {
        ScriptedUiScope ui;
        TFormGarantiParcaTakip *f = listed();
        f->cxGrid1DBBandedTableView1->setCurrentSourceRow(1);
        f->btnSecilenlereAta->click();
        f->cbAtaDepo->setCurrentIndex(f->cbAtaDepo->findData(u"GD1"_s));
        f->cbAtaImha->setCurrentIndex(f->cbAtaImha->findData(u"IP1"_s));
        f->cbAtaIste->setCurrentIndex(1);
        SaveScreenshot(f, u"warranty_store_grid.png"_s);
        ui->answer(Answer::No);
        f->btnAta->click();
        QCOMPARE(storeColumns().value(1), u"2 - - - 0"_s);   // "No" writes nothing
        // The panel is not filled again: after the No it must still be open with its three
        // choices.
        ui->answer(Answer::Yes);
        f->btnAta->click();
        // The depot date is not entered in the panel; it is expected to be set along with the
        // depot, so the year is taken from the server's date, not from this machine's.
        const QString year = QString::number(ServerToday().year());
        QCOMPARE(storeColumns(), (QStringList{u"1 - - - 1"_s, u"2 GD1 "_s + year + u" IP1 1"_s}));
        // The loaded row must show the new depot as well, without another listing.
        QCOMPARE(f->Query1->rowValue(1, u"CI_GDEPO"_s).toString(), u"GD1"_s);
        // "İşareti Kaldır" over both rows.
        selectAll(f);
        f->btnSecilenlereAta->click();
        f->cbAtaDepo->setCurrentIndex(0);
        f->cbAtaImha->setCurrentIndex(0);
        f->cbAtaIste->setCurrentIndex(2);
        ui->answer(Answer::Yes);
        f->btnAta->click();
        QCOMPARE(storeColumns(), (QStringList{u"1 - - - 0"_s, u"2 GD1 "_s + year + u" IP1 0"_s}));
        delete f;
    }

    void withoutTheClaimRightNothingChanges()
    {
        ScriptedUiScope ui;
        const QStringList before = storeColumns();
        // Taken away before the form is created, so that the form and its grid work under the
        // reduced right from the start.
        CurrentUser.claim = u"O"_s;
        TFormGarantiParcaTakip *f = listed();
        QVERIFY(!f->cxGrid1DBBandedTableView1->isEditable());
        selectAll(f);
        f->btnSecilenlereAta->click();
        f->cbAtaDepo->setCurrentIndex(f->cbAtaDepo->findData(u"GD2"_s));
        ui->answer(Answer::Yes);
        f->btnAta->click();
        QVERIFY(ui->shown(u"Yetkiniz yok!"_s));
        // A post that gets past the grid is refused before it is written.
        f->Query1->edit();
        f->Query1->setValue(u"CI_GDEPO"_s, u"GD2"_s);
        // Editing the dataset directly goes round the read-only grid, so this checks that the post
        // itself is refused. The guard returns false when the guarded call fails.
        QVERIFY(!RunGuarded([&] { f->Query1->post(); }));
        QCOMPARE(storeColumns(), before);
        // Given back for the slots that follow, which need to write again.
        CurrentUser.claim = u"Y"_s;
        f->Query1->cancel();
        delete f;
    }

    void aFailureInTheMiddleLeavesEveryRow()
    {
        ScriptedUiScope ui;
        const QStringList before = storeColumns();
        // The second line's write fails on the server.
        db().exec(uR"(CREATE FUNCTION w60_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.CI_BAYI = 'W60A' AND NEW.CI_SIRANO = 2 THEN RAISE EXCEPTION 'satır yazılamadı'; END IF;
    RETURN NEW;
END $$)"_s);
        db().exec(u"CREATE TRIGGER w60_refuse BEFORE UPDATE ON CLAIMI FOR EACH ROW EXECUTE FUNCTION w60_refuse()"_s);
        TFormGarantiParcaTakip *f = listed();
        selectAll(f);
        f->btnSecilenlereAta->click();
        f->cbAtaDepo->setCurrentIndex(f->cbAtaDepo->findData(u"GD2"_s));
        ui->answer(Answer::Yes);
        f->btnAta->click();
        QVERIFY2(ui->shownContaining(u"Hata:"_s), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(storeColumns(), before);
        // Row 0 never received a depot in the earlier slots, so a GD2 here would mean that the
        // form still shows a value the database gave up.
        QVERIFY(f->Query1->rowValue(0, u"CI_GDEPO"_s).isNull());
        QCOMPARE(f->Query1->state(), Dataset::Browse);
        execAll(u"DROP TRIGGER w60_refuse ON CLAIMI;\nDROP FUNCTION w60_refuse();"_s);
        delete f;
    }

    void closingWhileARowIsEditedIsRefused()
    {
        ScriptedUiScope ui;
        // The form deletes itself once it is closed, so a guarded pointer is used and no delete
        // follows.
        QPointer<TFormGarantiParcaTakip> f = listed();
        f->show();
        f->Query1->edit();
        f->Query1->setValue(u"CI_GDPER"_s, u"IP1"_s);
        f->btnKapat->click();
        QVERIFY(ui->shown(u"Değişikliği saklayın yada iptal edin"_s));
        QVERIFY(f && f->isVisible());
        f->Query1->cancel();
        f->close();
        // The deletion is only posted by the close, and no event loop runs here to carry it out,
        // so it is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
    }

    // --- the prints --------------------------------------------------------------------------
    void summaryPrintHidesAndRestores()
    {
        ScriptedUiScope ui;
        TFormGarantiParcaTakip *f = listed();
        const QString full = f->gridPrint(false).texts().join(u'|');
        f->chkOzet->setChecked(true);
        const QString summary = f->gridPrint(true).texts().join(u'|');
        QVERIFY(full.contains(u"Bayi Ekstre Dönem"_s) && full.contains(u"Bayi Adı"_s));
        QVERIFY(!summary.contains(u"Bayi Ekstre Dönem"_s));
        QVERIFY(!summary.contains(u"Bayi Adı"_s));   // the dealer filter was used
        QVERIFY(summary.contains(u"Parça No"_s));
        // The summary checkbox is still on, so this also shows that the argument decides the
        // layout and that the columns hidden for the summary came back.
        QCOMPARE(f->gridPrint(false).texts().join(u'|'), full);
        // The full print shows every caption whole (wrapped in its column, not cut).
        const PrintDocument doc = f->gridPrint(false);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"tam.pdf"_s);
        // WritePdf returns an error text; empty means that the document was written.
        QCOMPARE(WritePdf(doc, pdf), QString());
        const QString text = PdfText(pdf).simplified();
        // Captions are compared word by word because a wrapped caption is broken over several
        // lines in the PDF.
        for (const PrintColumn &c : doc.columns)
            for (const QString &word : c.caption.split(u' ', Qt::SkipEmptyParts))
                QVERIFY2(text.contains(word), qPrintable(c.caption + u" in\n"_s + text));
        delete f;
    }

    void requestForm()
    {
        ScriptedUiScope ui;
        // No dealer chosen: the message, nothing else.
        TFormGarantiParcaTakip *none = listed(QString());
        none->sendRequestForm(u"Ön İzleme"_s);
        QVERIFY(ui->shown(u"Lütfen bayiye göre filtreleyiniz!"_s));
        delete none;
        // assignmentOverTheSelectedRows cleared CI_INCELE on both lines, so it is set again: 1 for
        // WP1, 0 for WP2. WP3 also gets 1, but its claim is not listed.
        db().exec(u"UPDATE CLAIMI SET CI_INCELE = CASE CI_SIRANO WHEN 1 THEN 1 ELSE 0 END WHERE CI_BAYI = 'W60A'"_s);
        TFormGarantiParcaTakip *f = listed();
        auto *senderLabel = f->findChild<QLabel *>(u"lblSevkAdres"_s);
        QVERIFY(senderLabel && !senderLabel->isHidden());
        QCOMPARE(senderLabel->text(), u"Sevk Adresi"_s);
        QCOMPARE(senderLabel->buddy(), f->cbSevkAdres);
        f->cbSevkAdres->setCurrentIndex(1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"istek.pdf"_s);
        ui->fileName(pdf);
        f->sendRequestForm(u"Dıosyaya Kaydet"_s);
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"GARANTİ PARÇA İSTEK FORMU"_s), qPrintable(text));
        QVERIFY(text.contains(u"TALEBİ YAPAN: DEPO SORUMLUSU"_s));
        QVERIFY(text.contains(u"SERVİS ADI: DELTA SERVİS"_s));
        QVERIFY(text.contains(u"NORVA OTOMOTİV FABRİKA 1"_s));
        QVERIFY(text.contains(u"NORVA OTOBÜS"_s));   // the bus logo for the second location
        QVERIFY(text.contains(u"WP1"_s));            // asked back
        QVERIFY(!text.contains(u"WP2"_s));           // not asked back
        // By e-mail: the PDF handed to the mail program.
        f->sendRequestForm(u"E-mail"_s);
        // Exactly one start also shows that saving to a file before this launched no program.
        QCOMPARE(ui->startedPrograms.size(), 1);
        const QStringList call = ui->startedPrograms.first();
        QCOMPARE(call.value(0), u"xdg-email"_s);
        QVERIFY(call.contains(u"--attach"_s));
        // The path is the last argument, and the file must outlive the call, since the mail
        // program reads it on its own.
        QVERIFY(QFileInfo(call.last()).exists() && call.last().endsWith(u".pdf"_s));
        delete f;
    }

    void mainMenuOpensANewWindowEachTime()
    {
        ScriptedUiScope ui;
        ShowWarrantyPartsTracking();
        ShowWarrantyPartsTracking();
        int windows = 0;
        // Closing inside the loop is possible because the list is a copy and the forms are deleted
        // later, by the posted events below.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormGarantiParcaTakip"_s && w->isVisible()) {
                ++windows;
                w->close();
            }
        QCOMPARE(windows, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- the bulletin query ---------------------------------------------------------------------
    void bulletinsOfAChassis()
    {
        ScriptedUiScope ui;
        // With organisation 1 the bulletins with ORG_TIP 1 and 0 are visible and the one with 2 is
        // not.
        CurrentUser.org_tip = 1;
        CurrentUser.dispoz = u"Y"_s;
        double openedPackage = 0;
        int rows = 0;
        QStringList styles;
        // The handler runs while the modal dialog is open and returns an int, so it copies its
        // findings into locals that are checked after the call.
        ui->onDialog(u"FormRaporTeknikKampanya"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormRaporTeknikKampanya *>(d);
            rows = f->Query1->recordCount();   // queried at once: the chassis was given
            for (int r = 0; r < rows; ++r) styles << f->cxGrid1DBTableView1->gridModel()->rowStyle(r);
            SaveScreenshot(d, u"warranty_bulletin_query.png"_s);
            // No package: the double click does nothing. With one: the package editor.
            f->openPackage(1);
            f->openPackage(0);
            return int(QDialog::Rejected);
        });
        // Registered before the query is shown, because this dialog opens from inside the other
        // one's handler.
        ui->onDialog(u"FormIPaketYaz"_s, [&](QDialog *d) {
            openedPackage = d->isVisible() ? 1 : 0.5;
            return int(QDialog::Rejected);
        });
        ShowTechnicalBulletinQuery(u"WCH001"_s);
        // The bus bulletin is not the automotive user's; one without organisation is everyone's.
        QCOMPARE(rows, 2);
        // The first bulletin is done (YAPILDI 1) and has no style, the second is open and red. The
        // second is stored as 'wch001 ', so the chassis must match regardless of case and trailing
        // blanks.
        QCOMPARE(styles, (QStringList{QString(), u"cxStyleRed"_s}));
        QVERIFY(openedPackage > 0);
        // Back to 3, under which chassisWithoutBulletins expects the bulletins of all three
        // organisations.
        CurrentUser.org_tip = 3;
    }

    void chassisWithoutBulletins()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormRaporTeknikKampanya"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormRaporTeknikKampanya *>(d);
            // QVERIFY and QCOMPARE leave with a plain return, which does not compile in a handler
            // returning int, so they sit in small void lambdas. A failure ends only the inner
            // lambda, and the dialog is still closed.
            [&] { QVERIFY(!f->Query1->isActive()); }();
            f->edSaseNo->setText(u"WCH001"_s);
            f->btnSorgula->click();
            [&] { QCOMPARE(f->Query1->recordCount(), 3); }();
            return int(QDialog::Rejected);
        });
        // The unknown chassis leaves the query inactive, but the dialog stays usable: the handler
        // then enters WCH001 and gets 3 rows.
        ShowTechnicalBulletinQuery(u"YOKSASE"_s);
        QVERIFY(ui->shown(u"Kayıt bulunamadı!"_s));
    }
};

VELMORA_TEST_MAIN(TstWarrantyStore)
#include "tst_warranty_store.moc"
