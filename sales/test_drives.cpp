/*
 * Edits test drive reports stored in TESTSRS and offers a searchable list of them. The report form
 * holds one dataset of reports filtered by kind, with a second read-only dataset that looks up the
 * prospect of the current report. An entry routine builds the form, opens its tables and only then
 * may start a new record, because appending needs an open dataset. The list form rebuilds its
 * query for each search and, in picking mode, hands the chosen number back, which the report form
 * uses to move to that report. The kind, 1 for second-hand and otherwise ordinary drives, runs
 * through both forms and decides which rows they see.
 */
#include "sales/test_drives.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/startup/installation_settings.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The WHERE term shared by the report form and the list, so a number picked in the list is looked
// up among reports of the same kind. The query using it must name TESTSRS as T.
QString kindCondition(int kind)
{
    // A null IKINCIEL counts as not second-hand. The parentheses matter because callers append
    // further AND terms, and AND binds tighter than OR: without them a search would restrict only
    // the IS NULL half.
    return kind == 1 ? QStringLiteral("T.IKINCIEL = true") : QStringLiteral("(T.IKINCIEL = false OR T.IKINCIEL IS NULL)");
}

void registerRatings()
{
    // The value list is shared by the whole program, so the first form registers it and later ones
    // return at once.
    static bool done = false;
    if (done) return;
    done = true;
    // The table stores the one-letter code and the user sees the word, so "I" shows as "İyi". The
    // empty pair lets a rating be left blank or cleared.
    ValueLists::instance().put(QStringLiteral("cxTestDeger"), ValueLists::pairs({{QString(), QString()},
                                                                                 {QStringLiteral("I"), QStringLiteral("İyi")},
                                                                                 {QStringLiteral("O"), QStringLiteral("Orta")},
                                                                                 {QStringLiteral("K"), QStringLiteral("Kötü")}}));
}

// The columns the report form writes, used to build both the insert and the update. A name here
// serves as the column and as its parameter, so it must match TESTSRS exactly. TEST_NO is left out
// because the insert draws it and the update uses it as the key.
const QStringList &editedColumns()
{
    // Built once on first use and then returned by reference. The numbered columns are added by
    // loops, giving DEGER1 to DEGER15, YORUM1 to YORUM3 and KIYAS1 to KIYAS9.
    static const QStringList c = [] {
        QStringList l{QStringLiteral("TARIH"),      QStringLiteral("PER_KOD"),     QStringLiteral("MUS_PMNO"),
                      QStringLiteral("BAYI_KOD"),   QStringLiteral("TEST_MARKA"),  QStringLiteral("TEST_MODEL"),
                      QStringLiteral("TEST_MESAFE"), QStringLiteral("TEST_SURE"),  QStringLiteral("ACIKLAMA"),
                      QStringLiteral("AKTARILDI"),  QStringLiteral("IKINCIEL")};
        for (int i = 1; i <= 15; ++i) l << QStringLiteral("DEGER%1").arg(i);
        for (int i = 1; i <= 3; ++i) l << QStringLiteral("YORUM%1").arg(i);
        for (int i = 1; i <= 9; ++i) l << QStringLiteral("KIYAS%1").arg(i);
        return l;
    }();
    return c;
}

} // namespace

// The brand comes from the installation settings, with the literal as the fallback. New reports of
// kind 0 take it, since their brand box is hidden.
QString TestDriveBrand()
{
    return Installation::iniValue(QStringLiteral("Sales/TestDriveBrand"), QStringLiteral("PALIX"));
}

// --- the report form ----------------------------------------------------------------------

TFormTestSurusPalix::TFormTestSurusPalix(int kind, QWidget *parent) : EditorDialog(parent), m_kind(kind)
{
    // Must run before the rating boxes are built further down, as they refer to the list by its
    // name.
    registerRatings();
    setObjectName(QStringLiteral("FormTestSurusPalix"));
    setWindowTitle(kind == 1 ? QStringLiteral("İkinci El Test Sürüşü") : QStringLiteral("Test Sürüşü"));
    resize(1150, 760);

    QTest = new Dataset(this);
    QTest->setObjectName(QStringLiteral("QTest"));
    QTest->setSql(QStringLiteral("SELECT T.* FROM TESTSRS T WHERE ") + kindCondition(kind) + QStringLiteral(" ORDER BY T.TEST_NO"));
    const QStringList &cols = editedColumns();
    QStringList values, sets;
    // One pass fills both lists in the same order, so column and value positions agree in the
    // insert. For PER_KOD it yields ":PER_KOD" for the insert and "PER_KOD = :PER_KOD" for the
    // update.
    for (const QString &c : cols) {
        values << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    // The number is drawn inside the insert, so two saves at once never share one.
    QTest->setInsertSql(QStringLiteral("INSERT INTO TESTSRS (TEST_NO, ") + cols.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (SP_NEW_TABLE_KEY('TESTSRS'), ") + values.join(QStringLiteral(", "))
                        + QStringLiteral(") RETURNING TEST_NO"));
    // The row is found by the key as it was read (OLD_TEST_NO), and TEST_NO itself is never
    // changed by an update.
    QTest->setModifySql(QStringLiteral("UPDATE TESTSRS SET ") + sets.join(QStringLiteral(", "))
                        + QStringLiteral(" WHERE TEST_NO = :OLD_TEST_NO"));
    QTest->setDeleteSql(QStringLiteral("DELETE FROM TESTSRS WHERE TEST_NO = :OLD_TEST_NO"));
    // Runs when a record is added, before startNew fills in the prospect. The kind must be set
    // here, or a report entered in the second-hand form would not match that form's own filter
    // when read again. The date is set at midnight, so it carries no time of day.
    QTest->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("IKINCIEL"), m_kind == 1);
        if (m_kind == 0) d.setValue(QStringLiteral("TEST_MARKA"), TestDriveBrand());
        d.setValue(QStringLiteral("TARIH"), QDateTime(AppClock().today(), QTime(0, 0)));
    };
    // Each post, of a new or an edited report, writes AKTARILDI as false, whatever the record held
    // before.
    QTest->beforePost = [](Dataset &d) { d.setValue(QStringLiteral("AKTARILDI"), false); };

    // The prospect of the current report, by dealer and number: a report without a dealer
    // shows none.
    QPotMus = new Dataset(this);
    QPotMus->setObjectName(QStringLiteral("QPotMusTest"));
    // The parameter names are those of the QTest columns that the master link supplies. A null
    // dealer matches nothing, because in SQL an equality with null is not true.
    QPotMus->setSql(QStringLiteral("SELECT PM_AD, PM_TEL1, PM_TEL2, PM_EMAIL, PM_ADRES1, PM_ADRES2, PM_PK, PM_SEMT, PM_IL,"
                                   " PM_ONMARKA, PM_ONMODEL, PM_ONMODYIL, PM_MESLEK, PM_CINSIYET, PM_DTARIH, PM_DYERI"
                                   " FROM POTANMUS WHERE PM_BAYI = :BAYI_KOD AND PM_NO = :MUS_PMNO"));
    QPotMus->setReadOnly(true);
    QPotMus->setMaster(QTest);

    // The brand list serves the test car brand and the three comparison brands, so it is read once
    // and shared.
    auto *brands = new Dataset(this);
    brands->setSql(QStringLiteral("SELECT MARKA_KOD FROM MARKALAR ORDER BY MARKA_KOD"));
    brands->setReadOnly(true);
    brands->open();
    // The model list holds the models of all brands; the brand chosen in the form does not narrow
    // it.
    auto *models = new Dataset(this);
    models->setSql(QStringLiteral("SELECT MODEL_KOD, MODEL_AD FROM MODELKOD ORDER BY MARKA, MODEL_AD"));
    models->setReadOnly(true);
    models->open();

    auto *body = new QHBoxLayout;
    auto *report = new QWidget(this);
    auto *rl = new QVBoxLayout(report);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *head = new QGroupBox(report);
    auto *hg = new QGridLayout(head);
    int row = 0;
    // Places a caption and its editor on the current row. A logical column takes two grid columns,
    // so col 1 puts the caption in 2 and the editor in 3. The row is captured by reference, so the
    // increments between calls move later pairs down. The label is returned for callers that need
    // to hide it.
    auto put = [&](const QString &caption, QWidget *editor, int col, const char *labelName = nullptr) {
        auto *l = new QLabel(caption, head);
        if (labelName) l->setObjectName(QLatin1String(labelName));
        hg->addWidget(l, row, col * 2);
        hg->addWidget(editor, row, col * 2 + 1);
        return l;
    };
    auto *testNo = BoundEditor<DBEdit>(head, "TEST_NO", QTest, "TEST_NO");
    // The number is assigned by the insert, so the user can't type one.
    testNo->link().setReadOnly(true);
    put(QStringLiteral("Test No"), testNo, 0);
    put(QStringLiteral("Test Tarihi"), BoundEditor<DBDateEdit>(head, "TARIH", QTest, "TARIH"), 1);
    ++row;
    auto *per = BoundEditor<DBEdit>(head, "PER_KOD", QTest, "PER_KOD");
    // The personnel code is filled through the picker button beside it, not by typing.
    per->link().setReadOnly(true);
    btnSecPer = NamedButton(head, "btnSecPer", QStringLiteral("Sec &1"));
    auto *perBox = new QWidget(head);
    auto *pl = new QHBoxLayout(perBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(per);
    pl->addWidget(btnSecPer);
    put(QStringLiteral("Per. Kod"), perBox, 0);
    auto *pmNo = BoundEditor<DBEdit>(head, "MUS_PMNO", QTest, "MUS_PMNO");
    // The prospect number comes from startNew; here it is shown but not typed.
    pmNo->link().setReadOnly(true);
    put(QStringLiteral("Potansiyel No"), pmNo, 1);
    ++row;
    auto *marka = BoundEditor<DBLookupCombo>(head, "TEST_MARKA", QTest, "TEST_MARKA");
    marka->setListSource(brands, QStringLiteral("MARKA_KOD"), QStringLiteral("MARKA_KOD"));
    QLabel *markaLabel = put(QStringLiteral("Test Aracı Marka"), marka, 0, "lblTestMarka");
    // Only second-hand drives choose the brand.
    marka->setVisible(kind == 1);
    markaLabel->setVisible(kind == 1);
    auto *model = BoundEditor<DBLookupCombo>(head, "TEST_MODEL", QTest, "TEST_MODEL");
    model->setListSource(models, QStringLiteral("MODEL_KOD"), QStringLiteral("MODEL_AD"));
    put(QStringLiteral("Test Aracı Model"), model, 1);
    ++row;
    put(QStringLiteral("Test Mesafesi (km)"), BoundEditor<DBEdit>(head, "TEST_MESAFE", QTest, "TEST_MESAFE"), 0);
    put(QStringLiteral("Test Süresi (dk)"), BoundEditor<DBEdit>(head, "TEST_SURE", QTest, "TEST_SURE"), 1);
    rl->addWidget(head);

    auto *ratings = new QGroupBox(QStringLiteral("Değerlendirme"), report);
    auto *rg = new QGridLayout(ratings);
    // The position of a caption decides which column it describes: the first belongs to DEGER1,
    // the twelfth to DEGER12. Reordering the texts would change the meaning of ratings already
    // stored.
    const char *captions[] = {"Test Güzergahı Uygunluğu",
                              "Test Sürüşü Görevlisinin İlgi ve Bilgisi",
                              "Otomobilin Dış tasarımı",
                              "Motor Gücü ,Performans ,Hızlanma",
                              "Sürüş Kullanım ve İnme-Binme Rahatlığı",
                              "Sessizlik",
                              "Yol Tutuş , Denge Ve Süspansiyon",
                              "Frenler",
                              "Güvenlik Unsurları",
                              "Aksesuar Seviyesi ( Standard / Opsiyonel )",
                              "İç Mekan Genişliği ve Rahatlık, Bagaj Hacmi",
                              "İşçilik ve Genel Kalite"};
    // Twelve ratings in two blocks of six rows. For i = 7 the column is DEGER8, the row is 7 % 6 =
    // 1, and the caption and box go to grid columns 2 and 3.
    for (int i = 0; i < 12; ++i) {
        const QByteArray f = "DEGER" + QByteArray::number(i + 1);
        rg->addWidget(new QLabel(QString::fromUtf8(captions[i]), ratings), i % 6, (i / 6) * 2);
        rg->addWidget(BoundCombo(ratings, f.constData(), QTest, f.constData(), QStringLiteral("cxTestDeger")), i % 6, (i / 6) * 2 + 1);
    }
    rl->addWidget(ratings);

    auto *comments = new QGroupBox(report);
    auto *cg = new QGridLayout(comments);
    cg->addWidget(new QLabel(QStringLiteral("Aracın Özellikle İlgilendiğiniz Yönleri"), comments), 0, 0);
    cg->addWidget(BoundEditor<DBEdit>(comments, "YORUM1", QTest, "YORUM1"), 0, 1, 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("Farklı Bulduğunuz Yönler"), comments), 1, 0);
    cg->addWidget(BoundEditor<DBEdit>(comments, "YORUM2", QTest, "YORUM2"), 1, 1, 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("Diğer Marka Modellerle Kıyaslama (Marka-Model)"), comments), 2, 0, 1, 4);
    // Comparison cars are stored in pairs, an odd column for the brand and the next even one for
    // the model. For i = 1 these are KIYAS3, chosen from the brand list, and KIYAS4, typed freely,
    // on grid row 4.
    for (int i = 0; i < 3; ++i) {
        const QByteArray b = "KIYAS" + QByteArray::number(i * 2 + 1), m = "KIYAS" + QByteArray::number(i * 2 + 2);
        auto *brand = BoundEditor<DBLookupCombo>(comments, b.constData(), QTest, b.constData());
        brand->setListSource(brands, QStringLiteral("MARKA_KOD"), QStringLiteral("MARKA_KOD"));
        cg->addWidget(brand, 3 + i, 0);
        cg->addWidget(BoundEditor<DBEdit>(comments, m.constData(), QTest, m.constData()), 3 + i, 1, 1, 3);
    }
    cg->addWidget(new QLabel(QStringLiteral("Notlar"), comments), 6, 0);
    cg->addWidget(BoundEditor<DBEdit>(comments, "ACIKLAMA", QTest, "ACIKLAMA"), 6, 1, 1, 3);
    rl->addWidget(comments);
    body->addWidget(report, 3);

    // The prospect, read-only.
    auto *prospect = new QGroupBox(QStringLiteral("Potansiyel Müşteri"), this);
    prospect->setObjectName(QStringLiteral("PanelMusteri"));
    auto *pg = new QGridLayout(prospect);
    struct Shown {
        const char *field, *caption;
    };
    // The order here is the order on screen. PM_ADRES2 has an empty caption because it continues
    // the address line above it.
    const Shown shown[] = {{"PM_AD", "Müşteri"},         {"PM_TEL1", "Telefon"},     {"PM_TEL2", "GSM"},
                           {"PM_EMAIL", "E-Mail"},       {"PM_ADRES1", "Adres"},     {"PM_ADRES2", ""},
                           {"PM_PK", "Posta Kodu"},      {"PM_SEMT", "İlçe"},        {"PM_IL", "İl"},
                           {"PM_ONMARKA", "Kullandığı Marka"}, {"PM_ONMODEL", "Model"}, {"PM_ONMODYIL", "Model Yılı"},
                           {"PM_MESLEK", "Meslek"},      {"PM_CINSIYET", "Cinsiyet/Firma"}, {"PM_DTARIH", "Doğum Tarihi"},
                           {"PM_DYERI", "Doğum Yeri"}};
    int pr = 0;
    for (const Shown &s : shown) {
        pg->addWidget(new QLabel(QString::fromUtf8(s.caption), prospect), pr, 0);
        const QByteArray name = QByteArray("pm_") + s.field;
        // The row advances only here, after the label has been placed, so caption and editor share
        // a row.
        pg->addWidget(BoundEditor<DBEdit>(prospect, name.constData(), QPotMus, s.field), pr++, 1);
    }
    // The row after the last field takes the spare height, which keeps the fields together at the
    // top.
    pg->setRowStretch(pr, 1);
    body->addWidget(prospect, 2);
    contentLayout()->addLayout(body, 1);

    // The navigator and the buttons.
    auto nav = [this](const char *name, const QString &caption, std::function<void()> act) {
        return addButton(name, caption, std::move(act));
    };
    btnFirst = nav("btnFirst", QStringLiteral("|<"), [this] { QTest->first(); });
    btnPrior = nav("btnPrior", QStringLiteral("<"), [this] { QTest->prior(); });
    btnNext = nav("btnNext", QStringLiteral(">"), [this] { QTest->next(); });
    btnLast = nav("btnLast", QStringLiteral(">|"), [this] { QTest->last(); });
    btnInsert = nav("btnInsert", QStringLiteral("+"), [this] { QTest->append(); });
    // Deletes after a question, and does nothing when there is no current row.
    btnDelete = nav("btnDelete", QStringLiteral("-"), [this] {
        if (!QTest->hasCurrentRow()) return;
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) == Answer::Yes) QTest->deleteRecord();
    });
    btnEdit = nav("btnEditRow", QStringLiteral("Düzelt"), [this] { QTest->edit(); });
    btnRefresh = nav("btnRefresh", QStringLiteral("Yenile"), [this] { QTest->refresh(); });
    buttonBar()->addSpacing(16);
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { QTest->cancel(); });
    btnSec = addButton("btnSec", QStringLiteral("&Sec"), [this] { btnSecClick(); });
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    connect(btnSecPer, &QPushButton::clicked, this, Guarded([this] { btnSecPerClick(); }));
    // The buttons depend on whether the record is being edited, so they are set again at each
    // state change of the dataset.
    connect(QTest, &Dataset::stateChanged, this, [this] { followState(); });

    // Refuses to close while a record is being edited, so unsaved input isn't lost. It backs up
    // the disabled close button for other ways of closing the window.
    setCloseRule([this] {
        if (!QTest->isEditing()) return true;
        Ui().message(MsgKind::Error, QStringLiteral("Değişikliği Saklayın yada İptal edin!"));
        return false;
    });
    // Sets the buttons for the starting state, before the dataset has reported any change.
    followState();
}

// Separate from the constructor: the caller opens the tables before it shows the form or calls
// startNew. The reports open first because the prospect query takes its parameters from the
// current report.
void TFormTestSurusPalix::openTable()
{
    QTest->open();
    // The prospect follows the current report once it is open.
    if (!QPotMus->isActive()) QPotMus->open();
    DefineFields(QTest, {{.name = "MUS_PMNO", .format = "0", .required = true},
                         {.name = "TARIH", .format = "dd.MM.yyyy"},
                         {.name = "TEST_MESAFE", .format = "0"},
                         {.name = "TEST_SURE", .format = "0"}});
    DefineFields(QPotMus, {{.name = "PM_DTARIH", .format = "dd.MM.yyyy"}});
    followState();
}

// Begins a report for a given prospect and leaves it in edit state; nothing is stored until the
// user saves. It needs openTable to have run.
void TFormTestSurusPalix::startNew(const QString &dealerCode, double prospectNo)
{
    m_dealer = dealerCode;
    m_prospect = prospectNo;
    // Appending comes first, since it creates the record that the next lines fill and sets the
    // defaults for kind and date.
    QTest->append();
    QTest->setValue(QStringLiteral("MUS_PMNO"), prospectNo);
    // An empty dealer code is stored as null rather than as an empty text.
    QTest->setValue(QStringLiteral("BAYI_KOD"), dealerCode.isEmpty() ? QVariant() : QVariant(dealerCode));
    // The dealer and number were set after the record was appended, so the prospect has to be read
    // again with the new values.
    showProspect();
}

// Closing and reopening makes the query run again with the dealer and number the report holds now.
// Called after these values are set and after a save.
void TFormTestSurusPalix::showProspect()
{
    QPotMus->close();
    QPotMus->open();
}

// Sets the buttons from two facts: whether a record is being edited and whether the user may write
// vehicle sales. Called at the start, after opening and at each state change.
void TFormTestSurusPalix::followState()
{
    const bool editing = QTest->isEditing();
    const bool write = Rights::CanWrite(CurrentUser.arac_sat);
    btnSakla->setEnabled(editing);
    btnVazgec->setEnabled(editing);
    btnSecPer->setEnabled(editing);
    // Moving, refreshing, picking and closing are locked during an edit, so the user must first
    // save or cancel.
    for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast, btnRefresh, btnKapat, btnSec}) b->setEnabled(!editing);
    // Writing reports follows the vehicle sales write right.
    for (QPushButton *b : {btnInsert, btnDelete, btnEdit}) b->setEnabled(!editing && write);
    // This replaces the value set above: saving needs both an open edit and the write right, while
    // cancelling needs just the edit.
    btnSakla->setEnabled(editing && write);
}

// Posts the current edit, then reads the prospect again so that the panel matches the saved
// report. Does nothing outside an edit.
void TFormTestSurusPalix::btnSaklaClick()
{
    if (!QTest->isEditing()) return;
    QTest->post();
    showProspect();
}

void TFormTestSurusPalix::btnSecPerClick()
{
    if (!QTest->isEditing()) return;
    const TDonPara r = PickDealerPersonnel(1);
    // An empty code means nobody was picked, and the personnel code already in the report stays.
    if (!r.KodStr.isEmpty()) QTest->setValue(QStringLiteral("PER_KOD"), r.KodStr);
}

// Opens the list in picking mode for the same kind and moves to the chosen report. A cancelled
// list gives -1 and leaves the position as it was; a number not found among the loaded reports
// gives a beep.
void TFormTestSurusPalix::btnSecClick()
{
    const TypeIsEmri r = ShowTestDriveList(1, m_kind);
    if (r.RapNo < 0) return;
    if (!QTest->locate(QStringLiteral("TEST_NO"), r.RapNo)) QApplication::beep();
}

// --- the list -----------------------------------------------------------------------------

TFormTestSurusBr::TFormTestSurusBr(int mode, int kind, QWidget *parent) : EditorDialog(parent), m_mode(mode), m_kind(kind)
{
    setObjectName(QStringLiteral("FormTestSurusBr"));
    setWindowTitle(kind == 1 ? QStringLiteral("İkinci El Test Sürüş Listesi") : QStringLiteral("Test Sürüş Listesi"));
    resize(1150, 620);
    auto *caption = new QLabel(QStringLiteral("TEST SÜRÜŞ RAPORLARI LİSTE"), this);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    contentLayout()->addWidget(caption);

    // Inside this class the member QList hides Qt's container template of that name, so its
    // methods can't use the template unqualified.
    QList = new Dataset(this);
    QList->setObjectName(QStringLiteral("QTestList"));
    QList->setReadOnly(true);

    auto *top = new QHBoxLayout;
    edAd = new QLineEdit(this);
    edAd->setObjectName(QStringLiteral("edAd"));
    auto *adLabel = new QLabel(QStringLiteral("Aranan &Müşteri Ad"), this);
    adLabel->setBuddy(edAd);
    dtTarih = OptionalDateBox(this, "dtTarih");
    auto *trLabel = new QLabel(QStringLiteral("Aranan &Tarih"), this);
    trLabel->setBuddy(dtTarih);
    for (QWidget *w : {static_cast<QWidget *>(adLabel), static_cast<QWidget *>(edAd), static_cast<QWidget *>(trLabel),
                       static_cast<QWidget *>(dtTarih)})
        top->addWidget(w);
    // Both search boxes send their keys through eventFilter, which handles Enter and the up and
    // down arrows.
    edAd->installEventFilter(this);
    dtTarih->installEventFilter(this);
    top->addStretch(1);
    contentLayout()->addLayout(top);

    grid = DatasetGrid(this, "gridTest", QList, false);
    contentLayout()->addWidget(grid, 1);
    // Opens with a condition that is never true, so the grid has its columns and captions but no
    // rows until the user searches. The grid must exist by now, because reopen sets its captions.
    reopen(QStringLiteral(" AND 1 = 0"), {}, QStringLiteral("T.TEST_NO"));

    btnSec = addButton("btnSec", QStringLiteral("&Seç"), [this] { btnSecClick(); });
    btnSec->setVisible(mode >= 1);
    btnYeni = addButton("btnYeni", QStringLiteral("&Yeni Kayıt"), [] {});
    btnDegistir = addButton("btnDegistir", QStringLiteral("&Değiştir"), [] {});
    btnYeni->setEnabled(mode != 2);
    btnDegistir->setEnabled(mode != 2);
    btnSil = addButton("btnSil", QStringLiteral("Kayıt Si&l"), [this] { btnSilClick(); });
    // Follows the same vehicle sales right as writing in the report form.
    btnSil->setEnabled(Rights::CanWrite(CurrentUser.arac_sat));
    addCloseButton(QStringLiteral("&Kapat"));
    // A double click, like Enter in the grid below, picks the row in picking mode and does nothing
    // otherwise.
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) {
        if (m_mode >= 1) RunGuarded([this] { btnSecClick(); });
    });
    connect(grid, &GridView::enterPressed, this, [this] {
        if (m_mode >= 1) RunGuarded([this] { btnSecClick(); });
    });
}

// Rebuilds the list query. The condition is SQL text that must begin with " AND " or be empty, and
// the order is a column list; both go into the statement as they are, so text typed by the user
// has to travel in params.
void TFormTestSurusBr::reopen(const QString &condition, const QVariantMap &params, const QString &order)
{
    QList->close();
    // Drops the values of the previous search, whose parameters may not occur in the new
    // statement: a name search uses AD, a date search TR1 and TR2.
    QList->clearParams();
    // The left join keeps a report whose prospect can't be found, for instance one without a
    // dealer, and shows its customer columns empty.
    QList->setSql(QStringLiteral("SELECT T.TEST_NO, T.TARIH, T.PER_KOD, T.TEST_SASE, T.TEST_MODEL, T.TEST_TIP, T.TEST_MESAFE,"
                                 " T.TEST_SURE, T.MUS_PMNO, P.PM_AD, P.PM_SEMT, P.PM_TEL1, P.PM_TEL2, T.IKINCIEL FROM TESTSRS T"
                                 " LEFT JOIN POTANMUS P ON P.PM_BAYI = T.BAYI_KOD AND P.PM_NO = T.MUS_PMNO WHERE ")
                  + kindCondition(m_kind) + condition + QStringLiteral(" ORDER BY ") + order);
    for (auto it = params.begin(); it != params.end(); ++it) QList->setParam(it.key(), it.value());
    QList->open();
    DefineFields(QList, {{.name = "TEST_NO", .caption = "TestNo"},
                         {.name = "TARIH", .caption = "Tarih", .format = "dd.MM.yyyy"},
                         {.name = "PER_KOD", .caption = "PerKod"},
                         {.name = "TEST_SASE", .caption = "TEST_SASE"},
                         {.name = "TEST_MODEL", .caption = "TestAracı"},
                         {.name = "TEST_TIP", .caption = "TEST_TIP"},
                         {.name = "TEST_MESAFE", .caption = "Mesafe", .format = "0"},
                         {.name = "TEST_SURE", .caption = "Süre", .format = "0"},
                         {.name = "MUS_PMNO", .caption = "MUS_PMNO", .format = "0"},
                         {.name = "PM_AD", .caption = "Musteri Ad"},
                         {.name = "PM_SEMT", .caption = "Semt"},
                         {.name = "PM_TEL1", .caption = "Telefon"},
                         {.name = "PM_TEL2", .caption = "GSM"},
                         {.name = "IKINCIEL", .caption = "IKINCIEL"}});
    // Comes after the fields are defined, since the grid takes its headings from them.
    ApplyFieldCaptions(grid, QList);
    QList->first();
}

// Lists reports whose customer name starts with the text, newest first. Blanks around the text are
// ignored, and an empty box lists every report of this kind once the user confirms.
void TFormTestSurusBr::searchName()
{
    const QString text = edAd->text().trimmed();
    if (text.isEmpty()) {
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm Kayıtları Görmek İstiyor musunuz?"), BtnYesNo) != Answer::Yes)
            return;
        reopen(QString(), {}, QStringLiteral("T.TARIH DESC, T.TEST_NO DESC"));
        return;
    }
    reopen(QStringLiteral(" AND ")
               + SearchCondition(QStringLiteral("P.PM_AD"), SearchKind::StartsWith, QStringLiteral("AD"), {QStringLiteral("P.PM_AD")}),
           {{QStringLiteral("AD"), SearchPattern(text, SearchKind::StartsWith)}}, QStringLiteral("T.TARIH DESC, T.TEST_NO DESC"));
}

void TFormTestSurusBr::searchDate()
{
    const QDate d = dtTarih->date();
    // A date at or before kNoDate counts as an empty box, and the list stays as it is.
    if (d <= kNoDate) return;
    // The range runs from midnight of the day up to, but not including, midnight of the next, so a
    // time of day in TARIH doesn't matter. For 5 March it takes values from 5 March 00:00 up to
    // just before 6 March 00:00.
    reopen(QStringLiteral(" AND T.TARIH >= :TR1 AND T.TARIH < :TR2"),
           {{QStringLiteral("TR1"), QDateTime(d, QTime(0, 0))}, {QStringLiteral("TR2"), QDateTime(d.addDays(1), QTime(0, 0))}},
           QStringLiteral("T.TEST_NO"));
}

// Checks the button's state as well, so a direct call obeys the write right too. Anything but Yes
// leaves the report alone.
void TFormTestSurusBr::btnSilClick()
{
    if (!btnSil->isEnabled() || !QList->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // The list dataset is read-only, so the delete goes straight to the connection, and the
    // refresh then drops the row from the grid.
    MainConnection().exec(QStringLiteral("DELETE FROM TESTSRS WHERE TEST_NO = :TEST_NO"),
                          {{QStringLiteral("TEST_NO"), QList->value(QStringLiteral("TEST_NO"))}});
    QList->refresh();
}

// Keeps the number and closes with Accepted; ShowTestDriveList needs both to report a choice.
// Without picking mode or a current row it does nothing.
void TFormTestSurusBr::btnSecClick()
{
    if (m_mode < 1 || !QList->hasCurrentRow()) return;
    chosen = QList->value(QStringLiteral("TEST_NO")).toInt();
    closeForm(QDialog::Accepted);
}

// Lets the user search and reach a row from the keyboard: the first Enter searches, a second one
// moves to the grid. Handled keys return true, so Enter doesn't go on to the dialog and press a
// default button.
bool TFormTestSurusBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edAd || watched == dtTarih)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A second Enter in the same box goes to the grid.
            if (m_lastEnter == watched) {
                // Forgotten here so that Enter starts a new search when the user comes back to the
                // box.
                m_lastEnter = nullptr;
                grid->setFocus();
                return true;
            }
            // Remembered before the search runs, so the next Enter moves to the grid even if the
            // search was declined or found nothing.
            m_lastEnter = watched;
            RunGuarded([this, watched] { watched == edAd ? searchName() : searchDate(); });
            return true;
        }
        // The arrows move the current row while the focus stays in the box. They leave m_lastEnter
        // alone, so Enter, Down, Enter still ends in the grid.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            RunGuarded([this, key] { key == Qt::Key_Down ? QList->next() : QList->prior(); });
            return true;
        }
        // Any other key may change the text, so the next Enter has to search again instead of
        // moving on.
        m_lastEnter = nullptr;
    }
    return EditorDialog::eventFilter(watched, event);
}

// --- entry routines -----------------------------------------------------------------------

void ShowTestDriveReport(int mode, int kind, double prospectNo, const QString &dealerCode)
{
    TFormTestSurusPalix f(kind);
    f.openTable();
    // Mode 1 starts a new report for the given prospect. Other modes show the existing reports and
    // ignore the prospect number and dealer.
    if (mode == 1) f.startNew(dealerCode, prospectNo);
    Ui().execDialog(&f);
}

TypeIsEmri ShowTestDriveList(int mode, int kind)
{
    TypeIsEmri r;
    // -1 stands for no choice and is kept when the list is closed without picking. Callers test
    // for a negative number.
    r.RapNo = -1;
    TFormTestSurusBr f(mode, kind);
    if (Ui().execDialog(&f) == QDialog::Accepted && f.chosen >= 0) r.RapNo = f.chosen;
    return r;
}
