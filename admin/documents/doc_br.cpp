/*
 * Lists the files kept in BINDOC for one module, usually narrowed to one owning record, and lets
 * the user add, delete, open and export them. ShowDocuments must set module, reference, documentId
 * and subType before openDocuments, which derives the filter, the rights and the columns from
 * them. TableDoc holds the rows without their bytes: addDocumentFile puts bytes into a new or
 * replaced row, and documentBytes fetches stored ones when a file is opened or saved. In browse
 * mode QMaster lists claims or forms found by Listele, and TableDoc follows its current row. The
 * write right is tested on opening and again before a post or delete.
 */
#include "admin/documents/doc_br.h"

#include "admin/admin_services.h"
#include "admin/documents/doc_files.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/private_temp.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// DOC_REF_ID2 of a work order is read as a composite key: characters 1 to 10 are the dealer code,
// character 11 is skipped, and characters 12 to 26 are the work order number. A writer of such
// keys must therefore pad the dealer code to ten characters, or both derived columns shift.
// DOC_BIN is left out so that listing doesn't transfer file contents.
const QString kListColumns = QStringLiteral(
    "SELECT ROW_ID, DOC_DESC, DOC_NAME, DOC_GRP, DOC_DATE, DOC_USER, DOC_REF_ID, DOC_REF_ID2, DOC_SUBGRP,\n"
    "  CAST(substr(DOC_REF_ID2, 1, 10) AS varchar(10)) AS BAYI_KOD, CAST(substr(DOC_REF_ID2, 12, 15) AS varchar(15)) AS IE_NO\n"
    "FROM BINDOC");

// The write right of each document module: the right its owning forms change their records
// with. Module 111 is read-only everywhere.
bool letterIs(const QString &letter, const char *allowed) { return !letter.isEmpty() && QString::fromLatin1(allowed).contains(letter); }

// Puts each list in place only if its name is still free, so building the form again costs nothing
// and a list registered earlier under the same name stays in force. It must run before
// setupColumns ties DOC_GRP and DOC_SUBGRP to these names.
void registerDocumentLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxDocModul")))
        v.put(QStringLiteral("cxDocModul"),
              ValueLists::pairs({{0, QStringLiteral("Genel")},
                                 {10, QStringLiteral("Satış")},
                                 {20, QStringLiteral("Servis")},
                                 // The callers' modules by their owning record, so that no list
                                 // shows a bare module number.
                                 {101, QStringLiteral("Garanti Talebi")},
                                 {102, QStringLiteral("TDT Formu")},
                                 {104, QStringLiteral("Servis Faturası")},
                                 {105, QStringLiteral("Eğitim")},
                                 {106, QStringLiteral("Eğitim Programı")},
                                 {107, QStringLiteral("Döküman ve Kontrol Formu")},
                                 {108, QStringLiteral("Ürün Kalite Raporu")},
                                 {109, QStringLiteral("Parça İade Talebi")},
                                 {110, QStringLiteral("Servis Kampanyası")},
                                 {111, QStringLiteral("İş Emri")},
                                 {112, QStringLiteral("Araç Kartı Talebi")},
                                 {113, QStringLiteral("Talep Onay Dosyası")},
                                 {114, QStringLiteral("Araç Satış Faturası")},
                                 {115, QStringLiteral("Yedek Parça Siparişi")}}));
    // These codes are what DOC_SUBGRP stores, so changing a number would relabel rows already
    // saved. The column that uses them is shown for module 101 only.
    if (!v.find(QStringLiteral("cxDocTip")))
        v.put(QStringLiteral("cxDocTip"),
              ValueLists::pairs({{30, QStringLiteral("ARAÇ-RUHSAT")},
                                 {31, QStringLiteral("ARAÇ-ODOMETRE")},
                                 {32, QStringLiteral("ARAÇ-GÖRÜNÜM")},
                                 {40, QStringLiteral("İŞ EMRİ")},
                                 {41, QStringLiteral("İŞ EMRİ-YAPILAN İŞLER FORMU")},
                                 {42, QStringLiteral("İŞ EMRİ-KAPANIŞ FORMU")},
                                 {50, QStringLiteral("ARIZA-ARIZA GÖRSELLERİ")},
                                 {51, QStringLiteral("ARIZA-ESKİ PARÇA GÖRSELİ")},
                                 {52, QStringLiteral("ARIZA-YENİ PARÇA GÖRSELİ")},
                                 {53, QStringLiteral("ARIZA-ESKİ PARÇA SERİ NO")},
                                 {54, QStringLiteral("ARIZA-YENİ PARÇA SERİ NO")},
                                 {60, QStringLiteral("DİAGNOZ-QUVAR İST.")},
                                 {61, QStringLiteral("DİAGNOZ-DAF İST.")},
                                 {62, QStringLiteral("DİAGNOZ-CUMMINS İST.")},
                                 {63, QStringLiteral("DİAGNOZ-FPT İST.")},
                                 {90, QStringLiteral("DİĞER-YOL YARDIM")},
                                 {91, QStringLiteral("DİĞER-DIŞ İŞÇİLİK")},
                                 {92, QStringLiteral("DİĞER-DIŞ SATINALMA")},
                                 {93, QStringLiteral("DİĞER-TEKNİK DESTEK")}}));
}

// Claim and form numbers arrive as floating-point values. Going through a 64-bit integer keeps all
// digits: 1234567 gives "1234567", where QString::number on the double would give "1.23457e+06". A
// null value becomes "0", so callers that must tell null apart test it first, as stampText does.
QString numberText(const QVariant &v) { return QString::number(qint64(std::llround(v.toDouble()))); }

// One line of the search text per value, trimmed, empty lines dropped.
QStringList searchValues(const QString &text)
{
    // "A1 \n\n B2" yields A1 and B2. An empty result means no search condition at all, which
    // Listele treats differently from a search that matches nothing.
    QStringList out;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

} // namespace

// Decides which column ties a document to its owner: DOC_REF_ID2 as text for these modules,
// DOC_REF_ID as a number for the others. openDocuments filters by this answer and addDocumentFile
// stores by it, so both must keep asking here; otherwise a newly saved file would be missing from
// its own list.
bool DocumentModuleHasTextReference(int module)
{
    switch (module) {
    case 4: case 103: case 104: case 108: case 111: case 112: case 114: case 115: return true;
    default: return false;
    }
}

// The limits are in bytes, counted in binary megabytes: 100 * 1024 * 1024 = 104857600, 10 * 1024 *
// 1024 = 10485760 and 3 * 1024 * 1024 = 3145728. The caller refuses only larger files, so one of
// exactly the limit is accepted.
qint64 DocumentSizeLimit(int module)
{
    if (module == 105 || module == 106) return 104857600;
    if (module == 110) return 10485760;
    return 3145728;
}

// The cases mirror DocumentSizeLimit; change the two together, or the user is told a limit other
// than the one applied.
QString DocumentSizeMessage(int module)
{
    if (module == 105 || module == 106) return QStringLiteral("100 mb tan büyük dosya yükleyemezsiniz!");
    if (module == 110) return QStringLiteral("10 mb tan büyük dosya yükleyemezsiniz!");
    return QStringLiteral("3 mb tan büyük dosya yükleyemezsiniz!");
}

// Maps the module to the user's right letter. An empty letter refuses, and a string such as "YE"
// accepts either letter. Module 0 is the exception, where one of two conditions is enough. A new
// module gets no write access until it has a case here, because the default refuses.
bool DocumentWriteAllowed(int module, const t_user &u)
{
    switch (module) {
    case 0: return u.u_type == QLatin1String("A") || u.diger16 == QLatin1String("Y");   // dealer messages
    case 101: case 104: case 113: return letterIs(u.claim, "Y");                         // claims, statements
    case 102: return letterIs(u.diger17, "Y");                                            // technical support
    case 105: case 106: return letterIs(u.diger20, "Y");                                  // training
    case 107: case 108: return letterIs(u.isemri, "Y");                                   // workshop forms
    case 109: case 115: return letterIs(u.ver_sip, "Y");                                  // part returns, orders
    case 110: return letterIs(u.diger18, "YE");                                           // service campaigns
    case 112: return letterIs(u.arac_al, "Y");                                            // vehicle-card requests
    case 114: case 116: return letterIs(u.arac_sat, "Y");                                 // sales, credit files
    default: return false;                                                                // 111 and unknown
    }
}

// Builds the widgets and datasets but reads no documents: the module and reference aren't known
// yet at this point. They are set on the finished object, and openDocuments does the rest.
TFormDocBr::TFormDocBr(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDocBr"));
    setWindowTitle(QStringLiteral("Dökümanlar"));
    registerDocumentLists();
    resize(900, 560);

    TableDoc = new Dataset(this);
    TableDoc->setObjectName(QStringLiteral("TableDoc"));
    QMaster = new Dataset(this);
    QMaster->setObjectName(QStringLiteral("QMaster"));
    DS_Doc = new DatasetModel(TableDoc, this);
    DS_Master = new DatasetModel(QMaster, this);

    auto *root = new QVBoxLayout(this);
    PanelMaster = new QWidget(this);
    PanelMaster->setObjectName(QStringLiteral("PanelMaster"));
    auto *ml = new QHBoxLayout(PanelMaster);
    ml->setContentsMargins(0, 0, 0, 0);
    PanelSearch = new QWidget(PanelMaster);
    PanelSearch->setObjectName(QStringLiteral("PanelSearch"));
    auto *sl = new QVBoxLayout(PanelSearch);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("Aranan Değer"), PanelSearch));
    cbAlan = new QComboBox(PanelSearch);
    cbAlan->setObjectName(QStringLiteral("cbAlan"));
    // Listele switches on the attached number, not on the position or the text, so entries can be
    // reordered or renamed as long as 2, 4, 5 and 6 keep their meaning. Only the preselected index
    // below depends on the order.
    cbAlan->addItem(QStringLiteral("Şase No"), 2);
    cbAlan->addItem(QStringLiteral("Talep No"), 4);
    cbAlan->addItem(QStringLiteral("Ekstre No"), 5);
    cbAlan->addItem(QStringLiteral("Kalem Kodu"), 6);
    cbAlan->setCurrentIndex(1);
    sl->addWidget(cbAlan);
    memoAranan = new QPlainTextEdit(PanelSearch);
    memoAranan->setObjectName(QStringLiteral("memoAranan"));
    memoAranan->setMaximumWidth(200);
    sl->addWidget(memoAranan);
    btnListele = new QPushButton(QStringLiteral("Listele"), PanelSearch);
    btnListele->setObjectName(QStringLiteral("btnListele"));
    sl->addWidget(btnListele);
    ml->addWidget(PanelSearch);
    cxGridMaster = new GridView(PanelMaster, QStringLiteral("cxGridMaster"));
    cxGridMaster->setModel(DS_Master);
    DS_Master->bindView(cxGridMaster->treeView());
    ml->addWidget(cxGridMaster, 1);
    // Hidden before it joins the splitter, because QSplitter shows an added child unless it was
    // explicitly hidden. openDocuments shows it again for browse mode.
    PanelMaster->hide();

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(PanelMaster);
    auto *docPanel = new QWidget(split);
    auto *dl = new QVBoxLayout(docPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *nav = new QHBoxLayout;
    // The button pointer is taken by reference, so the call fills the member itself as well as
    // placing the button in the bar.
    const auto navButton = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QPushButton(text, docPanel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setFixedWidth(90);
        nav->addWidget(b);
    };
    navButton(NavInsert, "NavInsert", QStringLiteral("Ekle"), QStringLiteral("Döküman ekle"));
    navButton(NavDelete, "NavDelete", QStringLiteral("Sil"), QStringLiteral("Dökümanı sil"));
    navButton(NavPost, "NavPost", QStringLiteral("Kaydet"), QStringLiteral("Değişikliği kaydet"));
    navButton(NavCancel, "NavCancel", QStringLiteral("Vazgeç"), QStringLiteral("Değişikliği iptal et"));
    nav->addStretch();
    dl->addLayout(nav);
    cxGridDoc = new GridView(docPanel, QStringLiteral("cxGridDoc"));
    cxGridDoc->setModel(DS_Doc);
    DS_Doc->bindView(cxGridDoc->treeView());
    dl->addWidget(cxGridDoc, 1);
    split->addWidget(docPanel);
    root->addWidget(split, 1);

    auto *bar = new QHBoxLayout;
    btnOpen = new QToolButton(this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setText(QStringLiteral("Dökümanı Aç"));
    btnOpen->setPopupMode(QToolButton::MenuButtonPopup);
    auto *openMenu = new QMenu(btnOpen);
    QAction *openDefault = openMenu->addAction(QStringLiteral("Varsayılan Uygulama İle Aç"));
    openDefault->setObjectName(QStringLiteral("VarsayilanUygulama1"));
    btnOpen->setMenu(openMenu);
    btnSaveAs = new QPushButton(QStringLiteral("Farklı Kaydet"), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnSaveAll = new QPushButton(QStringLiteral("Tümünü Kaydet"), this);
    btnSaveAll->setObjectName(QStringLiteral("btnSaveAll"));
    btnSec = new QPushButton(QStringLiteral("Seç"), this);
    btnSec->setObjectName(QStringLiteral("btnSec"));
    btnCikis = new QPushButton(QStringLiteral("Çıkış"), this);
    btnCikis->setObjectName(QStringLiteral("btnCikis"));
    bar->addWidget(btnOpen);
    bar->addWidget(btnSaveAs);
    bar->addWidget(btnSaveAll);
    bar->addStretch();
    bar->addWidget(btnSec);
    bar->addWidget(btnCikis);
    root->addLayout(bar);

    // The slots below go through run, so that an exception from a database or file step is handled
    // there and doesn't travel into Qt's event loop, which can't carry it. Closing with btnCikis
    // has nothing to guard and goes straight to reject.
    connect(btnListele, &QPushButton::clicked, this, [this] { run([this] { Listele(); }); });
    connect(btnOpen, &QToolButton::clicked, this, [this] { run([this] { openCurrentDocument(); }); });
    connect(openDefault, &QAction::triggered, this, [this] { run([this] { openCurrentDocument(); }); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { run([this] { saveCurrentAs(); }); });
    connect(btnSaveAll, &QPushButton::clicked, this, [this] { run([this] { saveAll(); }); });
    connect(btnSec, &QPushButton::clicked, this, [this] { run([this] { select(); }); });
    connect(btnCikis, &QPushButton::clicked, this, &QDialog::reject);
    connect(NavInsert, &QPushButton::clicked, this, [this] { run([this] { navInsert(); }); });
    connect(NavDelete, &QPushButton::clicked, this, [this] { run([this] { navDelete(); }); });
    // The state is tested here as well as in updateButtons, so a post or cancel without a pending
    // change does nothing.
    connect(NavPost, &QPushButton::clicked, this, [this] { run([this] { if (TableDoc->isEditing()) TableDoc->post(); }); });
    connect(NavCancel, &QPushButton::clicked, this, [this] { run([this] { if (TableDoc->isEditing()) TableDoc->cancel(); }); });
    // Changes of TableDoc that don't start from a button, such as typing in the grid, reach the
    // buttons through these two signals.
    connect(TableDoc, &Dataset::stateChanged, this, [this] { updateButtons(); });
    connect(TableDoc, &Dataset::resetDone, this, [this] { updateButtons(); });
}

TFormDocBr::~TFormDocBr() = default;

PgConnection &TFormDocBr::conn() const { return MainConnection(); }

// The refresh after the step covers what the TableDoc signals don't report: Listele reopens
// QMaster, and in browse mode btnSaveAll depends on whether QMaster has a row.
void TFormDocBr::run(const std::function<void()> &step)
{
    RunGuarded(step);
    updateButtons();
}

// Prepares TableDoc in a fixed order: rights and mode, filter and parameters, field descriptions,
// write statements, columns, and only then the opening. Field settings need the described fields,
// and the described fields need the statement, so the steps can't be swapped freely.
void TFormDocBr::openDocuments()
{
    // An attachment that a dealer message names stays until the message lets it go.
    DeclareRecordReferences(QStringLiteral("BINDOC"), QStringLiteral("ROW_ID"),
                            {{QStringLiteral("BAYIMSG"), QStringLiteral("MSG_DOC1")},
                             {QStringLiteral("BAYIMSG"), QStringLiteral("MSG_DOC2")},
                             {QStringLiteral("BAYIMSG"), QStringLiteral("MSG_DOC3")},
                             {QStringLiteral("BAYIMSG"), QStringLiteral("MSG_DOC4")},
                             {QStringLiteral("BAYIMSG"), QStringLiteral("MSG_DOC5")}});
    m_canWrite = DocumentWriteAllowed(module, CurrentUser);
    // Three separate grounds make the list read-only: module 111, module 108 with subType 1, and a
    // user without the module's write right.
    m_readOnly = module == 111 || (module == 108 && subType == 1) || !m_canWrite;
    // Browse mode needs a reference that is present but zero. Module 101 with reference 0 and no
    // documentId browses; reference 1234 lists that claim's files; a null reference lists the
    // whole module. The null test comes first because a null also converts to 0.
    m_browse = (module == 101 || module == 102) && !reference.isNull() && reference.toDouble() == 0 && documentId < 1;

    // 1. The filter of the documents: the first case that applies.
    QString where;
    TableDoc->clearParams();
    // A document number outranks the reference, which is then ignored. The module stays in the
    // condition, so a ROW_ID belonging to another module finds nothing.
    if (documentId >= 1) {
        where = QStringLiteral("WHERE DOC_GRP = :GRP AND ROW_ID = :DOC_ID");
        TableDoc->setParam(QStringLiteral("DOC_ID"), documentId);
    } else if (reference.isNull()) {
        where = QStringLiteral("WHERE DOC_GRP = :GRP");
    } else if (DocumentModuleHasTextReference(module)) {
        where = QStringLiteral("WHERE DOC_GRP = :GRP AND DOC_REF_ID2 = :REF2");
        TableDoc->setParam(QStringLiteral("REF2"), reference.toString());
    } else if (m_browse) {
        where = QStringLiteral("WHERE DOC_GRP = :GRP AND DOC_REF_ID = :CL_CLAIMNO");
    } else {
        where = QStringLiteral("WHERE DOC_GRP = :GRP AND DOC_REF_ID = :REF");
        // Rounded to a whole number just as addDocumentFile stores it, so that the equality test
        // on a floating-point value finds the row again.
        TableDoc->setParam(QStringLiteral("REF"), double(std::llround(reference.toDouble())));
    }
    TableDoc->setSql(kListColumns + QLatin1Char('\n') + where + QStringLiteral("\nORDER BY ROW_ID"));
    // Set once after the branches because GRP occurs in each of the filters.
    TableDoc->setParam(QStringLiteral("GRP"), module);
    TableDoc->describeFields();
    // The file's bytes travel only with a new or replaced row; the list never reads them.
    TableDoc->addField(QStringLiteral("DOC_BIN"), QMetaType::QByteArray).setVisible(false);
    // ROW_ID and DOC_DATE are filled in by the database, and RETURNING brings them back into the
    // posted row. runSilentApproval depends on this: it returns currentRowId directly after the
    // post, without reading the list again.
    TableDoc->setInsertSql(QStringLiteral(
        "INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_USER, DOC_REF_ID, DOC_REF_ID2, DOC_SUBGRP)\n"
        "VALUES (:DOC_DESC, :DOC_NAME, :DOC_GRP, :DOC_BIN, :DOC_USER, :DOC_REF_ID, :DOC_REF_ID2, :DOC_SUBGRP)\n"
        "RETURNING ROW_ID, DOC_DATE"));
    // DOC_BIN isn't loaded with the list, so after a change of description alone the parameter is
    // null, and COALESCE keeps the stored file. Without it such an edit would erase the contents.
    // The owner columns are absent on purpose of the statement: a modified row stays with its
    // record.
    TableDoc->setModifySql(QStringLiteral(
        "UPDATE BINDOC SET DOC_DESC = :DOC_DESC, DOC_NAME = :DOC_NAME, DOC_SUBGRP = :DOC_SUBGRP, DOC_USER = :DOC_USER,\n"
        "  DOC_BIN = COALESCE(:DOC_BIN, DOC_BIN)\n"
        "WHERE ROW_ID = :OLD_ROW_ID AND DOC_GRP = :OLD_DOC_GRP"));
    TableDoc->setDeleteSql(QStringLiteral("DELETE FROM BINDOC WHERE ROW_ID = :OLD_ROW_ID AND DOC_GRP = :OLD_DOC_GRP"));
    // Both are filled from the file name when a file is added, so this matters mainly when the
    // user clears the description in the grid.
    TableDoc->field(QStringLiteral("DOC_DESC")).setRequired(true);
    TableDoc->field(QStringLiteral("DOC_NAME")).setRequired(true);
    const int mod = module;
    // Runs at the moment of writing, whichever way the post was started. The module is the copy
    // taken at opening, while m_readOnly and CurrentUser are read afresh, so m_readOnly being set
    // further down for browse mode still counts here.
    TableDoc->beforePost = [this, mod](Dataset &) {
        if (!DocumentWriteAllowed(mod, CurrentUser) || m_readOnly) throw DbError(QStringLiteral("Yetkiniz yok!"));
    };
    TableDoc->beforeDelete = TableDoc->beforePost;
    setupColumns();

    if (m_browse) {
        // 4. The claims (forms) that have documents; nothing is read before "Listele".
        PanelMaster->show();
        TableDoc->setReadOnly(true);
        m_readOnly = true;
        // The browse filter names :CL_CLAIMNO but sets no value for it; the value comes from the
        // QMaster column of that name. Both statements in Listele must therefore return a column
        // called CL_CLAIMNO, including the one that reads forms rather than claims.
        TableDoc->setMaster(QMaster);
        updateButtons();   // nothing is listed yet: no edit button may look usable
        return;
    }
    TableDoc->setReadOnly(m_readOnly);
    TableDoc->open();
    updateButtons();
}

// Needs TableDoc's fields described and m_browse decided. Fields marked read-only here are still
// filled by addDocumentFile; the mark keeps the user from typing over them.
void TFormDocBr::setupColumns()
{
    Dataset &t = *TableDoc;
    t.field(QStringLiteral("ROW_ID")).setDisplayLabel(QStringLiteral("Kayıt No")).setReadOnly(true).setDisplayWidth(8);
    t.field(QStringLiteral("DOC_DESC")).setDisplayLabel(QStringLiteral("Tanım")).setDisplayWidth(30);
    t.field(QStringLiteral("DOC_NAME")).setDisplayLabel(QStringLiteral("Döküman Adı")).setReadOnly(true).setDisplayWidth(30);
    t.field(QStringLiteral("DOC_GRP")).setDisplayLabel(QStringLiteral("Modül")).setValueList(QStringLiteral("cxDocModul")).setReadOnly(true);
    t.field(QStringLiteral("DOC_DATE")).setDisplayLabel(QStringLiteral("Tarih")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm")).setReadOnly(true).setDisplayWidth(16);
    t.field(QStringLiteral("DOC_USER")).setVisible(false).setReadOnly(true);
    t.field(QStringLiteral("DOC_REF_ID")).setDisplayLabel(QStringLiteral("Ref")).setDisplayFormat(QStringLiteral("0")).setReadOnly(true);
    t.field(QStringLiteral("DOC_REF_ID2")).setVisible(false).setReadOnly(true);
    // The document type is offered for module 101 only, while dealer and work order number appear
    // for module 111 only, whose DOC_REF_ID2 has the composite layout.
    t.field(QStringLiteral("DOC_SUBGRP")).setDisplayLabel(QStringLiteral("Döküman Tipi")).setValueList(QStringLiteral("cxDocTip")).setVisible(module == 101).setDisplayWidth(28);
    t.field(QStringLiteral("BAYI_KOD")).setDisplayLabel(QStringLiteral("Bayi")).setValueList(QStringLiteral("cxRepBayiler")).setVisible(module == 111).setReadOnly(true).setDisplayWidth(24);
    t.field(QStringLiteral("IE_NO")).setDisplayLabel(QStringLiteral("İş Emri No")).setVisible(module == 111).setReadOnly(true);
    // With one owning record given, the module is the same on every row and would only take up
    // room. In browse mode the reference is present but zero, so the columns stay.
    if (!reference.isNull() && !m_browse) {
        t.field(QStringLiteral("ROW_ID")).setVisible(false);
        t.field(QStringLiteral("DOC_GRP")).setVisible(false);
    }
}

// Derives the button states from the datasets alone and keeps none of its own, so it may be called
// at any time and as often as needed. Insert and delete are blocked during an edit, and post and
// cancel outside one.
void TFormDocBr::updateButtons()
{
    const bool active = TableDoc->isActive();
    const bool writable = active && !m_readOnly && !TableDoc->isReadOnly();
    const bool editing = TableDoc->isEditing();
    NavInsert->setEnabled(writable && !editing);
    NavDelete->setEnabled(writable && !editing && !TableDoc->isEmpty());
    NavPost->setEnabled(writable && editing);
    NavCancel->setEnabled(writable && editing);
    const bool hasRow = active && !TableDoc->isEmpty();
    btnOpen->setEnabled(hasRow);
    btnSaveAs->setEnabled(hasRow);
    // In browse mode saveAll walks through all listed claims, so what counts is a row in QMaster,
    // not whether the current claim shows a document.
    btnSaveAll->setEnabled(m_browse ? QMaster->hasCurrentRow() : hasRow);
    cxGridDoc->setEditable(writable);
    DS_Doc->setEditable(writable);
}

// The text ResizeImageToJpeg receives along with a picture. Claim 1234 of module 101 gives "Talep
// No: 1234"; other modules and a null reference give an empty text.
QString TFormDocBr::stampText() const
{
    if (reference.isNull()) return QString();
    if (module == 101) return QStringLiteral("Talep No: ") + numberText(reference);
    if (module == 102) return QStringLiteral("TDT Form No: ") + numberText(reference);
    return QString();
}

// Fills the current row from a file the user picks, without posting it. TableDoc must already be
// in insert or edit state. False means that no file was taken, through cancelling or because of
// its size; the row may have been partly changed by then, so the caller has to cancel it, and
// likewise after an exception.
bool TFormDocBr::addDocumentFile()
{
    Dataset &t = *TableDoc;
    // A new row starts in module 0 and gets the form's module below once a reference is present. A
    // row being replaced keeps its group.
    if (t.state() == Dataset::Insert) t.setValue(QStringLiteral("DOC_GRP"), 0);
    const QString stamp = stampText();
    QString file = Ui().openFileName(QStringLiteral("Döküman Seç"), QString(),
                                     QStringLiteral("Excel (*.xls);;Word (*.doc*);;PDF (*.pdf);;Tümü (*.*)"));
    if (!file.isEmpty()) {
        // Compares the first three letters of the suffix in upper case, so "photo.png" gives PNG
        // and counts as a picture.
        const QString ext = QFileInfo(file).suffix().toUpper().left(3);
        if (ext == QLatin1String("JPG") || ext == QLatin1String("BMP") || ext == QLatin1String("PNG")) {
            // From here on file is the path of the converted JPEG, so the size check, the bytes
            // and the stored name all belong to the copy. A picture above the limit can thus pass
            // once it has been reduced.
            file = module == 0 ? ResizeImageToJpeg(file, stamp, 1200, 800, 80) : ResizeImageToJpeg(file, stamp, 1600, 1600, 80);
        }
        const QFileInfo fi(file);
        // Tested before reading, so that an oversized file isn't loaded into memory first.
        if (fi.exists() && fi.size() > DocumentSizeLimit(module)) {
            ShowError(DocumentSizeMessage(module));
            return false;
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) throw DocError(QStringLiteral("Dosya okunamadı: %1").arg(fi.fileName()));
        const QByteArray bytes = f.readAll();
        const QString name = fi.fileName().left(100);
        t.setValue(QStringLiteral("DOC_BIN"), bytes);
        t.setValue(QStringLiteral("DOC_DESC"), name);
        t.setValue(QStringLiteral("DOC_NAME"), name);
    }
    // The prefix takes 6 of the 32 characters, which leaves 26 for the user name.
    t.setValue(QStringLiteral("DOC_USER"), QString(QStringLiteral("NORVA/") + CurrentUser.name).left(32));
    if (!reference.isNull()) {
        t.setValue(QStringLiteral("DOC_GRP"), module);
        // Only the column chosen for the module is filled; the filter in openDocuments looks at
        // the same one.
        if (DocumentModuleHasTextReference(module))
            t.setValue(QStringLiteral("DOC_REF_ID2"), reference.toString().left(30));
        else
            t.setValue(QStringLiteral("DOC_REF_ID"), double(std::llround(reference.toDouble())));
    }
    return !file.isEmpty();
}

// On success the new row stays in insert state, so the user can still change the description and
// then store it with NavPost or drop it with NavCancel.
void TFormDocBr::navInsert()
{
    if (m_readOnly || !DocumentWriteAllowed(module, CurrentUser)) throw DbError(QStringLiteral("Yetkiniz yok!"));
    TableDoc->append();
    bool ok = false;
    try {
        ok = addDocumentFile();
    } catch (...) {
        // Cancelled before passing the error on; otherwise the half-filled row would stay in
        // insert state and the grid with it.
        TableDoc->cancel();
        throw;
    }
    // Without a file (cancelled or refused) the new row is dropped: it has nothing to store.
    if (!ok) TableDoc->cancel();
}

// The right is tested before the question, so a user without it isn't asked to confirm something
// that would then be refused. beforeDelete tests it once more at the deletion itself.
void TFormDocBr::navDelete()
{
    if (TableDoc->isEmpty()) return;
    if (m_readOnly || !DocumentWriteAllowed(module, CurrentUser)) throw DbError(QStringLiteral("Yetkiniz yok!"));
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) return;
    TableDoc->deleteRecord();
}

// Stores one file without showing the form. The first document of the record is replaced if there
// is one; otherwise a row is added, so repeated calls don't pile up files. Returns the ROW_ID of
// the stored document, or 0 when no file was taken. ShowDocuments uses it for module 113, after
// openDocuments.
int TFormDocBr::runSilentApproval()
{
    if (!DocumentWriteAllowed(module, CurrentUser)) throw DbError(QStringLiteral("Yetkiniz yok!"));
    if (TableDoc->isEmpty())
        TableDoc->append();
    else {
        TableDoc->first();
        // Edit state leads to the update statement, so the replaced document keeps its ROW_ID, and
        // references to that number stay valid.
        TableDoc->edit();
    }
    bool ok = false;
    try {
        ok = addDocumentFile();
    } catch (...) {
        TableDoc->cancel();
        throw;
    }
    if (!ok) {
        TableDoc->cancel();
        return 0;
    }
    TableDoc->post();
    return currentRowId();
}

// 0 stands for "no document", also for a new row that hasn't been posted and so has no number yet.
int TFormDocBr::currentRowId() const
{
    if (!TableDoc->hasCurrentRow()) return 0;
    return TableDoc->value(QStringLiteral("ROW_ID")).toInt();
}

// Builds the QMaster list from the search box and opens it. No search values lists all claims or
// forms that have documents; several values are alternatives to each other within the chosen
// field.
void TFormDocBr::Listele()
{
    if (!m_browse) return;
    const QStringList values = searchValues(memoAranan->toPlainText());
    const int choice = cbAlan->currentData().toInt();
    QVariantMap params;
    // Each value is a parameter of its own; only their names are written into the statement.
    const auto inList = [&](bool numeric) -> QString {
        QStringList names;
        for (const QString &v : values) {
            QVariant bound;
            // Numeric columns get numbers, and lines that aren't numbers are passed over. "12",
            // "abc", "15" bind V0 = 12 and V1 = 15 and return "(:V0, :V1)".
            if (numeric) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok) continue;
                bound = d;
            } else {
                bound = v;
            }
            // The map only grows, so its size gives each value a fresh name.
            const QString n = QStringLiteral("V%1").arg(params.size());
            params.insert(n, bound);
            names << QLatin1Char(':') + n;
        }
        // If no usable value is left, IN (NULL) keeps the statement valid and matches no row. A
        // search for "abc" by claim number thus lists nothing, rather than everything as an empty
        // search box does.
        return names.isEmpty() ? QStringLiteral("(NULL)") : QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    QString cond;
    if (module == 101) {
        if (!values.isEmpty()) {
            switch (choice) {
            case 2: cond = QStringLiteral("AND m.CL_SASE IN ") + inList(false); break;
            case 4: cond = QStringLiteral("AND m.CL_CLAIMNO IN ") + inList(true); break;
            case 5: cond = QStringLiteral("AND m.CL_EXNO IN ") + inList(true); break;
            case 6:
                // A claim is matched by the codes of its items. EXISTS keeps a claim with several
                // matching items from being multiplied in the result.
                cond = QStringLiteral("AND EXISTS (SELECT 1 FROM CLAIMI i WHERE i.CI_BAYI = m.CL_BAYI AND i.CI_CLAIMNO = m.CL_CLAIMNO"
                                      " AND i.CI_KOD IN ") + inList(false) + QLatin1Char(')');
                break;
            }
        }
        // Grouping gives one row per claim number even if CLAIMM holds several with it, and min
        // then picks one chassis number for that row. Without the grouping, TableDoc would show
        // the same documents under each of them.
        QMaster->setSql(QStringLiteral("SELECT m.CL_CLAIMNO, min(m.CL_SASE) AS SASE\nFROM CLAIMM m\n"
                                       "WHERE m.CL_CLAIMNO IN (SELECT DOC_REF_ID FROM BINDOC WHERE DOC_GRP = 101)\n")
                        + cond + QStringLiteral("\nGROUP BY m.CL_CLAIMNO\nORDER BY m.CL_CLAIMNO"));
    } else {
        if (!values.isEmpty()) {
            switch (choice) {
            case 2: cond = QStringLiteral("AND t.TDT_SASE IN ") + inList(false); break;
            case 4: cond = QStringLiteral("AND t.TDT_NO IN ") + inList(true); break;
            case 6: cond = QStringLiteral("AND t.TDT_PARCA_KOD IN ") + inList(false); break;
            default: break;
            }
        }
        // The form number takes the name CL_CLAIMNO, so the detail filter of TableDoc and the
        // column settings below work for both modules.
        QMaster->setSql(QStringLiteral("SELECT CAST(t.TDT_NO AS double precision) AS CL_CLAIMNO, t.TDT_SASE AS SASE\n"
                                       "FROM TDTFORM t\n"
                                       "WHERE t.TDT_NO IN (SELECT DOC_REF_ID FROM BINDOC WHERE DOC_GRP = 102)\n")
                        + cond + QStringLiteral("\nORDER BY t.TDT_NO"));
    }
    // Parameters of the previous search are removed first: a search with three values followed by
    // one with a single value would otherwise leave V1 and V2 behind.
    QMaster->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) QMaster->setParam(it.key(), it.value());
    QMaster->close();
    QMaster->open();
    QMaster->field(QStringLiteral("CL_CLAIMNO")).setDisplayLabel(module == 101 ? QStringLiteral("Talep No") : QStringLiteral("Form No")).setDisplayFormat(QStringLiteral("0"));
    QMaster->field(QStringLiteral("SASE")).setDisplayLabel(QStringLiteral("Şase No"));
    // Opened with the first search only. After that it stays active and follows QMaster through
    // the master link.
    if (!TableDoc->isActive()) TableDoc->open();
}

// A row not yet posted has its bytes only in the dataset. Its ROW_ID is still empty and reads as
// 0, the same 0 that currentRowId gives, so the comparison holds for a new document too. Stored
// rows are fetched singly from the table.
QByteArray TFormDocBr::documentBytes(int rowId)
{
    if (TableDoc->isEditing() && TableDoc->value(QStringLiteral("ROW_ID")).toInt() == rowId)
        return TableDoc->value(QStringLiteral("DOC_BIN")).toByteArray();
    const PgResult r = conn().exec(QStringLiteral("SELECT DOC_BIN FROM BINDOC WHERE ROW_ID = :ID AND DOC_GRP = :GRP"),
                                   {{QStringLiteral("ID"), rowId}, {QStringLiteral("GRP"), TableDoc->value(QStringLiteral("DOC_GRP")).toInt()}});
    // The list may be older than the table: a row deleted in the meantime ends here with a message
    // instead of as an empty file.
    if (r.rowCount() == 0) throw DocError(QStringLiteral("Döküman bulunamadı."));
    return r.value(0, 0).toByteArray();
}

// The file name of a document: the stored name's last component, for an FTP document the
// part after "doc:" and its folder.
QString TFormDocBr::storedFileName(const QString &docName, QString *folder) const
{
    // "doc:2023/report.pdf" gives folder "2023" and file "report.pdf"; "doc:report.pdf" gives an
    // empty folder and "report.pdf". The cut is at the first slash, so anything deeper stays in
    // the file part. Names without the prefix are returned unchanged.
    if (docName.startsWith(QLatin1String("doc:"))) {
        const QString rest = docName.mid(4);
        const int slash = rest.indexOf(QLatin1Char('/'));
        const QString dir = slash < 0 ? QString() : rest.left(slash);
        const QString file = slash < 0 ? rest : rest.mid(slash + 1);
        CheckRemotePath(rest);
        if (folder) *folder = dir;
        return file;
    }
    if (folder) folder->clear();
    return docName;
}

// Writes the current document to target from whichever place holds it: the FTP server for names
// starting with "doc:", otherwise DOC_BIN. Opening and both kinds of saving end here, so a new
// storage place has to be added only once.
void TFormDocBr::writeDocumentTo(const QString &target)
{
    const QString name = TableDoc->value(QStringLiteral("DOC_NAME")).toString();
    if (name.startsWith(QLatin1String("doc:"))) {
        QString folder;
        const QString file = storedFileName(name, &folder);
        FtpGetDocument(ReadFtpAccount(conn()), folder, file, target);
        return;
    }
    const QByteArray bytes = documentBytes(currentRowId());
    QFile f(target);
    // A short write counts as a failure just like a failed open. The file is closed and removed
    // first, so that no cut-off document remains under a name that looks complete.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        f.close();
        QFile::remove(target);
        throw DocError(QStringLiteral("Dosya yazılamadı: %1").arg(QFileInfo(target).fileName()));
    }
}

// Works on a copy in a new temporary folder, so changes made in the outside application don't come
// back into BINDOC.
void TFormDocBr::openCurrentDocument()
{
    if (!TableDoc->hasCurrentRow()) return;
    const QString name = TableDoc->value(QStringLiteral("DOC_NAME")).toString();
    if (name.isEmpty()) return;   // a document without a name is not opened
    // Checked before anything is written or any connection is made.
    const QString local = SafeDocumentFileName(storedFileName(name));
    // Joined without a separator in between, so the folder path has to end with one.
    const QString target = NewPrivateTempFolder() + local;
    writeDocumentTo(target);
    lastOpenedFile = target;
    OpenLocalFile(target);
}

void TFormDocBr::saveCurrentAs()
{
    if (!TableDoc->hasCurrentRow()) return;
    const QString name = TableDoc->value(QStringLiteral("DOC_NAME")).toString();
    if (name.isEmpty()) return;
    const QString local = SafeDocumentFileName(storedFileName(name));
    const QString ext = QFileInfo(local).suffix();
    // The suffix of the stored name becomes the filter: "report.pdf" offers "*.pdf", and a name
    // without a suffix offers all files.
    const QString target = Ui().saveFileName(QStringLiteral("Farklı Kaydet"), local,
                                             ext.isEmpty() ? QStringLiteral("Tümü (*)") : QStringLiteral("*.") + ext);
    if (target.isEmpty()) return;
    writeDocumentTo(target);
}

// Exports the listed documents into one folder; in browse mode those of every listed claim. An
// error ends the run, and files written before it stay in the folder.
void TFormDocBr::saveAll()
{
    const QString dir = Ui().directory(QStringLiteral("Klasör Seç"), QDir::homePath());
    if (dir.isEmpty()) return;
    QSet<QString> written;   // names written in this run: never overwritten by a later document
    // Two documents of one claim may share a name: the first becomes "12_a.pdf", the next "12_a
    // (2).pdf", then "12_a (3).pdf". The stem is always taken from base, so the numbers don't
    // accumulate. Only names of this run are compared, not files already in the folder.
    const auto uniqueTarget = [&](const QString &base) {
        QString t = QDir(dir).filePath(base);
        const QFileInfo fi(base);
        for (int n = 2; written.contains(t); ++n) {
            const QString stem = fi.completeBaseName(), suffix = fi.suffix();
            t = QDir(dir).filePath(suffix.isEmpty() ? QStringLiteral("%1 (%2)").arg(stem).arg(n)
                                                    : QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(suffix));
        }
        written.insert(t);
        return t;
    };
    const auto saveListed = [&](bool withPrefix, QString prefix) {
        // The prefix (a chassis number) becomes part of a file name: separators and control
        // characters are left out of it.
        prefix.remove(QRegularExpression(QStringLiteral("[/\\\\\\x00-\\x1f\\x7f]")));
        // Without separators these two could still be read as folder names, so they are emptied.
        if (prefix == QLatin1String("..") || prefix == QLatin1String(".")) prefix.clear();
        for (TableDoc->first(); !TableDoc->eof(); TableDoc->next()) {
            const QString name = TableDoc->value(QStringLiteral("DOC_NAME")).toString();
            if (name.isEmpty()) continue;
            const QString local = SafeDocumentFileName(storedFileName(name));
            // The claim number leads the name, so files of one claim sort together:
            // "1234_report.pdf", or with the chassis number "1234_<chassis>_report.pdf" in browse
            // mode.
            QString base = numberText(TableDoc->value(QStringLiteral("DOC_REF_ID"))) + QLatin1Char('_');
            if (withPrefix) base += prefix + QLatin1Char('_');
            writeDocumentTo(uniqueTarget(base + local));
        }
    };
    if (m_browse) {
        if (!QMaster->isActive()) return;
        // Each step of QMaster changes the rows of TableDoc through the master link, so saveListed
        // finds the documents of just that claim.
        for (QMaster->first(); !QMaster->eof(); QMaster->next()) {
            saveListed(true, QMaster->value(QStringLiteral("SASE")).toString().trimmed());
            // Lets waiting events through between two claims, so the window keeps repainting
            // during a long export.
            QCoreApplication::processEvents();
        }
    } else {
        saveListed(false, QString());
    }
}

// A pending change is posted before closing. If the post throws, accept isn't reached and the
// dialog stays open with the entry intact.
void TFormDocBr::select()
{
    if (TableDoc->isEditing()) TableDoc->post();
    accept();
}

// --- entry routine ---

int ShowDocuments(int module, const QVariant &reference, int documentId, int subType)
{
    TFormDocBr form;
    // All four fields have to be set before openDocuments, which reads them once to build the
    // filter and the rights.
    form.module = module;
    form.reference = reference;
    form.documentId = documentId;
    form.subType = subType;
    int result = 0;
    try {
        form.openDocuments();
        // Opening a single document is no selection, so the result is 0 just as for a failure or a
        // closed dialog.
        if (documentId > 0) {
            // The document opens at once; the form has nothing more to show.
            form.openCurrentDocument();
            return 0;
        }
        if (module == 113) return form.runSilentApproval();
    } catch (const DbError &e) {
        // These steps run outside TFormDocBr::run, so their exceptions are turned into messages
        // here and the caller sees only 0.
        ShowFailure(e.message());
        return 0;
    } catch (const DocError &e) {
        ShowFailure(e.message());
        return 0;
    }
    // Only "Seç" accepts the dialog and returns the current row's number; closing it otherwise
    // leaves 0.
    if (Ui().execDialog(&form) == QDialog::Accepted) result = form.currentRowId();
    return result;
}
