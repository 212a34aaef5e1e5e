/*
 * Lets the user choose one row from the result of a SQL statement and hands its key value back.
 * PickRecordByKind supplies statement and captions for a fixed kind and passes them to
 * PickFromQuery, which builds the dialog, loads it through setQuery and runs it modally. Grid and
 * dataset share one current row, and btnSelectClick reads the key from the dataset into sec.
 * secField has to be set before the user can select, because the key is looked up by that name.
 */
#include "core/pickers/br_kart.h"

#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormBrKart::TFormBrKart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBrKart"));
    resize(760, 480);
    Query1 = new Dataset(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->setReadOnly(true);
    DataSource1 = new DatasetModel(Query1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    cxGrid1 = new GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DataSource1);
    cxGrid1->setEditable(false);

    btnSelect = new QPushButton(QStringLiteral("Seç"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Push buttons in a QDialog are auto-default, so Enter could click one of them; switching that
    // off leaves Enter to the grid's enterPressed signal.
    btnSelect->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Kapat"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1, 1);
    lay->addLayout(buttons);

    // These two connections keep grid and dataset on the same row. Each acts only when the other
    // side differs, which stops the signals from echoing back and forth; a negative row is
    // ignored.
    connect(cxGrid1, &GridView::currentRowChanged, this, [this](int row) {
        if (row >= 0 && Query1->isActive() && Query1->recNo() != row) Query1->setRecNo(row);
    });
    connect(Query1, &Dataset::currentRowChanged, this, [this](int row) {
        if (row >= 0 && cxGrid1->currentSourceRow() != row) cxGrid1->setCurrentSourceRow(row);
    });
    connect(cxGrid1, &GridView::rowDoubleClicked, this, [this](int) { btnSelectClick(); });
    connect(cxGrid1, &GridView::enterPressed, this, [this] { btnSelectClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

TFormBrKart::~TFormBrKart() = default;

void TFormBrKart::setQuery(const QString &statement, const QVariantList &captions)
{
    Query1->close();
    Query1->setSql(statement);
    Query1->describeFields();
    // Captions go to fields by position and the loop ends at the shorter of the two: five captions
    // for three fields label fields 0 to 2 and drop the rest.
    for (int i = 0; i < captions.size() && i < Query1->fieldCount(); ++i)
        Query1->fieldAt(i).setDisplayLabel(captions[i].toString());
    cxGrid1->setModel(DataSource1);   // the columns as the fields are now labelled
    Query1->open();
}

// Leaves the dialog open when the statement has no field named secField or no row is current. sec
// is filled before accept() because PickFromQuery reads it once the dialog has returned.
void TFormBrKart::btnSelectClick()
{
    const Field *f = Query1->findField(secField);
    if (!f || !Query1->hasCurrentRow()) return;
    sec = f->value();
    accept();
}

void TFormBrKart::btnCloseClick()
{
    reject();
}

void PickFromQuery(const QString &caption, const QString &statement, const QVariantList &captions,
                   const QString &keyField, int, QVariant &key)
{
    auto *f = new TFormBrKart;
    f->setWindowTitle(caption);
    f->secField = keyField;
    // The dialog has no parent, so it is deleted here on both the normal and the exception path;
    // key is copied out of it before that.
    try {
        f->setQuery(statement, captions);
        if (Ui().execDialog(f) == QDialog::Accepted) key = f->sec;
    } catch (...) {
        delete f;
        throw;
    }
    delete f;
}

void PickRecordByKind(const QString &kind, bool, QVariant &key)
{
    // toUpper ignores the system locale, so "cari" becomes "CARI" under Turkish settings too,
    // where i would otherwise turn into a dotted capital.
    const QString k = kind.toUpper();
    if (k == QLatin1String("DEMIRBAS")) {
        PickFromQuery(QStringLiteral("Demirbaş Listesi"),
                      QStringLiteral("SELECT DEM_SKSN, DEM_KOD, DEM_AD, DEM_CINS, DEM_BOLUM FROM DEMIRKART WHERE 1=1"),
                      {QStringLiteral("Seri No"), QStringLiteral("Kodu"), QStringLiteral("Adı"), QStringLiteral("Cinsi"),
                       QStringLiteral("Bölümü")},
                      QStringLiteral("DEM_SKSN"), 0, key);
    } else if (k == QLatin1String("STOK")) {
        PickFromQuery(QStringLiteral("Stok Listesi"),
                      QStringLiteral("SELECT STOK_NO, STOK_KOD_NO, STOK_ADI_TR FROM STOK ORDER BY STOK_KOD_NO"),
                      {QStringLiteral("Stok No"), QStringLiteral("Stok Kodu"), QStringLiteral("Adı")},
                      QStringLiteral("STOK_NO"), 0, key);
    } else if (k == QLatin1String("CARI")) {
        PickFromQuery(QStringLiteral("Cari Listesi"), QStringLiteral("SELECT CARI_KOD, FIRMA_ADI FROM CARI ORDER BY FIRMA_ADI"),
                      {QStringLiteral("Cari Kod"), QStringLiteral("Cari Adı")}, QStringLiteral("CARI_KOD"), 0, key);
    } else if (k == QLatin1String("TEKNIK_KAMPANYA")) {
        PickFromQuery(QStringLiteral("Teknik Kampanya Listesi"),
                      QStringLiteral("SELECT DOC_NO, ORG_TIP, AKTIF, KAMPKOD, YAZI FROM KAMPDOC ORDER BY DOC_NO"),
                      {QStringLiteral("Kamp.No"), QStringLiteral("Org.Tip"), QStringLiteral("Aktif"),
                       QStringLiteral("Kamp.Kod"), QStringLiteral("Açıklama")},
                      QStringLiteral("DOC_NO"), 0, key);
    }
}
