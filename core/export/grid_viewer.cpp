/*
 * Shows a table model or dataset in a modal window with an optional message and an Excel export.
 * The ShowQueryInGrid overloads build on each other: the dataset one opens the query if needed,
 * wraps it in a DatasetModel and passes that to the model one, which runs the dialog. At program
 * start this code also registers itself as the viewer for query results, so query helpers can
 * reach it through a callback.
 */
#include "core/export/grid_viewer.h"

#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormGridGoster::TFormGridGoster(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormGridGoster"));
    setWindowTitle(QStringLiteral("Liste Görünümü"));
    auto *l = new QVBoxLayout(this);
    m_grid = new GridView(this, QStringLiteral("cxGrid1DBTableView1"));
    l->addWidget(m_grid, 1);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    QPalette pal = m_memo->palette();
    pal.setColor(QPalette::Text, Qt::red);
    m_memo->setPalette(pal);
    m_memo->setMaximumHeight(90);
    m_memo->hide();
    l->addWidget(m_memo);
    auto *h = new QHBoxLayout;
    auto *excel = new QPushButton(QStringLiteral("Excel "), this);
    excel->setObjectName(QStringLiteral("btnExcel"));
    // Auto-default is off on both buttons so that Enter in the dialog doesn't press one of them.
    excel->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("&Çıkış"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    h->addWidget(excel);
    h->addStretch();
    h->addWidget(close);
    l->addLayout(h);
    // Passing true writes the rows of closed groups too.
    connect(excel, &QPushButton::clicked, this, [this] { ExportGrid(QStringLiteral("E"), m_grid, true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 520);
}

void TFormGridGoster::setModel(QAbstractItemModel *model) { m_grid->setModel(model); }

void TFormGridGoster::setMessage(const QString &text)
{
    m_memo->setPlainText(text);
    m_memo->setVisible(!text.isEmpty());
}

void ShowQueryInGrid(QAbstractItemModel *model, const QString &text)
{
    TFormGridGoster f;
    f.setModel(model);
    f.setMessage(text);
    Ui().execDialog(&f);
}

void ShowQueryInGrid(Dataset &query, const QString &text)
{
    if (!query.isActive()) query.open();
    // The model lives on the stack, which works because the call below returns only after the
    // modal dialog has closed.
    DatasetModel model(&query);
    ShowQueryInGrid(&model, text);
}

// The order key is prefix and number joined without padding: "AB" and 17 look up "AB17". Values
// are bound as parameters, not pasted into the SQL. The query can be closed at the end because the
// viewer has finished by then.
void ShowDealerOrderLog(const QString &dealerCode, const QString &orderPrefix, int orderNumber)
{
    auto q = OpenQuery(QStringLiteral("SELECT TARIH,MES_NO,MES_ID,MES_0,MES_1,MES_2,MES_3,MES_4 FROM LOG_BAYIYPSP "
                                      "WHERE BAYI_KOD=:bayi AND SIP_KOD=:sipkod"),
                       {{"bayi", dealerCode}, {"sipkod", QString(orderPrefix + QString::number(orderNumber))}});
    q->open();
    if (Field *f = q->findField(QStringLiteral("TARIH"))) f->setDisplayLabel(QStringLiteral("Tarih"));
    ShowQueryInGrid(*q, QString());
    q->close();
}

// Runs during static initialisation through s_installed, so it must not rely on globals of other
// source files being ready.
void InstallQueryResultViewer()
{
    SetQueryResultViewer([](Dataset &q) { ShowQueryInGrid(q, QString()); });
}

namespace {
// Installed as soon as the viewer is part of the program.
[[maybe_unused]] const bool s_installed = [] { InstallQueryResultViewer(); return true; }();
}
