/*
 * Shows the REHBER contacts in an editable card view with a search box, delete and export. The
 * constructor builds the select list, the dataset fields and the insert and update statements from
 * kRehberColumns. Data is loaded on first show, and search() rewrites one reserved line of the
 * statement. Saving runs through beforePost, which sets key and time stamp, and afterPost, which
 * reloads after an insert. ShowPhoneBook reuses a window that already exists, and done() settles
 * an open edit before the window goes.
 */
#include "core/pickers/rehber.h"

#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/lists/list_search.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RehberColumn {
    const char *name;
    const char *label;
    QMetaType::Type type;
    int width;
};

// A row added here reaches the select, insert and update statements and gets its own field, so the
// name must be a real column of REHBER. ROW_ID must keep its name: columnNames and the key
// handling look for it.
const RehberColumn kRehberColumns[] = {
    {"ROW_ID", "Kayıt No", QMetaType::Int, 8},       {"BAYI_KOD", "Bayi Kod", QMetaType::QString, 11},
    {"ADI", "Adı", QMetaType::QString, 30},          {"UNVAN", "Ünvan", QMetaType::QString, 30},
    {"GRUP", "Grubu", QMetaType::QString, 15},       {"TEL1", "Tel 1", QMetaType::QString, 20},
    {"TEL2", "Tel 2", QMetaType::QString, 20},       {"TEL3", "Tel 3", QMetaType::QString, 20},
    {"TEL4", "Gsm", QMetaType::QString, 20},         {"TEL5", "Line 1,2", QMetaType::QString, 20},
    {"FAX", "Faks", QMetaType::QString, 20},         {"MAIL", "e-mail", QMetaType::QString, 30},
    {"WEB", "Web", QMetaType::QString, 30},          {"ADRES1", "Adres 1", QMetaType::QString, 30},
    {"ADRES2", "Adres 2", QMetaType::QString, 30},   {"ADRES3", "Semt/İlçe", QMetaType::QString, 20},
    {"PK", "Pk", QMetaType::QString, 10},            {"IL", "İl", QMetaType::QString, 20},
    {"VD", "V.Daire", QMetaType::QString, 25},       {"VNO", "V.No", QMetaType::QString, 25},
    {"UPD_DATE", "Gün.Tarihi", QMetaType::QDateTime, 16},
};

// Without the key the list serves the SET part of the update, so a saved edit cannot renumber a
// contact.
QStringList columnNames(bool withKey = true)
{
    QStringList n;
    for (const RehberColumn &c : kRehberColumns)
        if (withKey || qstrcmp(c.name, "ROW_ID") != 0) n << QLatin1String(c.name);
    return n;
}

}   // namespace

TFormRehber::TFormRehber(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRehber"));
    setWindowTitle(QStringLiteral("REHBER"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 620);

    QRehber = new Dataset(this);
    QRehber->setObjectName(QStringLiteral("QRehber"));
    const QStringList all = columnNames();
    // Joined as five lines, of which index 3 is left blank for the condition search() writes;
    // ORDER BY stays behind it at index 4.
    QRehber->setSql(QStringList{QStringLiteral("SELECT ") + all.join(QStringLiteral(", ")), QStringLiteral("FROM REHBER"),
                                QStringLiteral("WHERE 1=1"), QString(), QStringLiteral("ORDER BY ADI")}
                        .join(QLatin1Char('\n')));
    for (const RehberColumn &c : kRehberColumns) {
        Field &f = QRehber->addField(QLatin1String(c.name), c.type);
        f.setDisplayLabel(QString::fromUtf8(c.label)).setDisplayWidth(c.width);
    }
    QRehber->field(QStringLiteral("ROW_ID")).setReadOnly(true);
    QRehber->field(QStringLiteral("UPD_DATE")).setReadOnly(true).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    QStringList values, sets;
    // Each column yields a named parameter: ADI gives ":ADI" for the insert and "ADI = :ADI" for
    // the update.
    for (const QString &n : all) values << QLatin1Char(':') + n;
    for (const QString &n : columnNames(false)) sets << n + QStringLiteral(" = :") + n;
    QRehber->setInsertSql(QStringLiteral("INSERT INTO REHBER (%1) VALUES (%2)").arg(all.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    QRehber->setModifySql(QStringLiteral("UPDATE REHBER SET %1 WHERE ROW_ID = :OLD_ROW_ID").arg(sets.join(QStringLiteral(", "))));
    QRehber->setDeleteSql(QStringLiteral("DELETE FROM REHBER WHERE ROW_ID = :OLD_ROW_ID"));
    QRehber->beforePost = [this](Dataset &) { beforePost(); };
    QRehber->afterPost = [this](Dataset &) { afterPost(); };

    DSRehber = new DatasetModel(QRehber, this);
    DSRehber->setObjectName(QStringLiteral("DSRehber"));

    auto *top = new QHBoxLayout;
    auto *lbl = new QLabel(QStringLiteral("&Ara"), this);
    edAra = new QLineEdit(this);
    edAra->setObjectName(QStringLiteral("edAra"));
    lbl->setBuddy(edAra);
    top->addWidget(lbl);
    top->addWidget(edAra, 1);
    top->addStretch(2);

    cxGrid1 = new GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DSRehber);
    cxGrid1->setViewKind(GridViewKind::Card);
    cxGrid1->setEditable(true);
    cxGrid1->setColumnReadOnly(QStringLiteral("ROW_ID"), true);
    cxGrid1->setColumnReadOnly(QStringLiteral("UPD_DATE"), true);
    // Grid and dataset follow each other's current row; comparing with the present row first ends
    // the exchange.
    connect(cxGrid1, &GridView::currentRowChanged, this, [this](int row) {
        if (row >= 0 && QRehber->isActive() && QRehber->recNo() != row) QRehber->setRecNo(row);
    });
    connect(QRehber, &Dataset::currentRowChanged, this, [this](int row) {
        if (row >= 0 && cxGrid1->currentSourceRow() != row) cxGrid1->setCurrentSourceRow(row);
    });

    auto *bottom = new QHBoxLayout;
    btnSil = new QPushButton(QStringLiteral("Sil"), this);
    btnSil->setObjectName(QStringLiteral("btnSil"));
    btnExcel = new QPushButton(QStringLiteral("Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnKapat = new QPushButton(QStringLiteral("Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    // Keeps Enter in the form from clicking a button such as Sil, which a QDialog could otherwise
    // do.
    for (QPushButton *b : {btnSil, btnExcel, btnKapat}) b->setAutoDefault(false);
    bottom->addWidget(btnSil);
    bottom->addWidget(btnExcel);
    bottom->addStretch(1);
    bottom->addWidget(btnKapat);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(cxGrid1, 1);
    lay->addLayout(bottom);

    connect(btnSil, &QPushButton::clicked, this, &TFormRehber::btnSilClick);
    connect(btnExcel, &QPushButton::clicked, this, &TFormRehber::btnExcelClick);
    connect(btnKapat, &QPushButton::clicked, this, &TFormRehber::btnKapatClick);
    edAra->installEventFilter(this);
}

TFormRehber::~TFormRehber() = default;

void TFormRehber::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show opens the dataset; a window hidden and shown again keeps its rows and
    // search.
    if (!m_opened) {
        m_opened = true;
        QRehber->open();
    }
}

bool TFormRehber::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edAra && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            search(edAra->text());
            // Returning true consumes the key, so neither the line edit nor the dialog handles
            // Enter as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormRehber::search(const QString &text)
{
    // Name and title joined; a contact without a title is still found by its name.
    QStringList lines = QRehber->sql().split(QLatin1Char('\n'));
    while (lines.size() < 4) lines << QString();
    // Assigned rather than appended, so a new search replaces the last one. COALESCE is needed
    // because joining NULL with || makes the whole text NULL.
    lines[3] = QStringLiteral("AND ") + ListSearch::containsCondition(QStringLiteral("COALESCE(ADI, '') || COALESCE(UNVAN, '')"),
                                                                     ListSearch::valueParam());
    QRehber->setSql(lines.join(QLatin1Char('\n')));
    QRehber->setParam(ListSearch::valueParam(), ListSearch::containsPattern(text));
    QRehber->open();
}

void TFormRehber::beforePost()
{
    PgConnection &c = *QRehber->connection();
    // Kept for afterPost, which reloads only after an insert. The new key is the highest ROW_ID
    // plus one, or 1 on an empty table.
    m_newRow = QRehber->state() == Dataset::Insert;
    if (m_newRow)
        QRehber->setValue(QStringLiteral("ROW_ID"),
                          c.exec(QStringLiteral("SELECT COALESCE(MAX(ROW_ID), 0) + 1 FROM REHBER")).value(0, 0));
    QRehber->setValue(QStringLiteral("UPD_DATE"), ServerNow());
}

void TFormRehber::afterPost()
{
    // An edited card needs no reload. After an insert the statement runs again, which puts the new
    // contact in its place by ADI, and locate returns to it; the key is read before close()
    // because the reload discards the current row.
    if (!m_newRow) return;
    m_newRow = false;
    const QVariant key = QRehber->value(QStringLiteral("ROW_ID"));
    QRehber->close();
    QRehber->open();
    QRehber->locate(QStringLiteral("ROW_ID"), key);
}

void TFormRehber::btnSilClick()
{
    if (!QRehber->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kaydı silmek istiyormusunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    QRehber->deleteRecord();
}

void TFormRehber::btnExcelClick()
{
    ExportGrid(QStringLiteral("E"), cxGrid1, true);
}

void TFormRehber::btnKapatClick()
{
    close();
}

// Reached from Kapat too, since close() on a visible QDialog goes through reject() to done().
void TFormRehber::done(int r)
{
    // A card still being edited is saved rather than dropped.
    if (QRehber->isEditing()) {
        try {
            // A new card without input is cancelled, so closing leaves no blank contact; one with
            // input, or an existing card in edit, is posted and passes through beforePost and
            // afterPost.
            if (QRehber->isModified() || QRehber->state() == Dataset::Edit)
                QRehber->post();
            else
                QRehber->cancel();
        } catch (const DbError &e) {
            ShowError(e.message());
            // Returning without QDialog::done keeps the window open, so the input is still there
            // to correct.
            return;
        }
    }
    QRehber->close();
    QDialog::done(r);
    deleteLater();
}

void ShowPhoneBook()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<TFormRehber *>(w); f && f->objectName() == QLatin1String("FormRehber")) {
            if (f->isMinimized()) f->showNormal();
            f->show();
            f->raise();
            f->activateWindow();
            return;
        }
    }
    // No pointer is kept: the window has no parent and frees itself when closed, through
    // WA_DeleteOnClose and the deleteLater in done().
    auto *f = new TFormRehber;
    f->show();
    f->raise();
    f->activateWindow();
}
