/*
 * Shows a server-computed stock report in a grid and lets the user set or withdraw the recommended
 * quantity of a part. The dealer combo feeds the report's BAYI_KOD parameter when btnYenileClick
 * runs. Adding and editing fill a panel under the grid; saving that panel and deleting a row both
 * go through setStatus, which calls the server procedure. The report itself is read-only, so after
 * a write it is closed and opened again and the cursor is put back on or near the row.
 * ShowCriticalStockList is the entry point and reuses a window that is already open.
 */
#include "parts/critical_stock.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Decodes the literal as UTF-8, so Turkish letters survive, and returns a QString on which arg()
// can be chained.
QString kritikText(const char *text) { return QString::fromUtf8(text); }

// Indexed from zero while the report columns count months from 1, so month m is read at m - 1:
// Y1_3 takes entry 2, "Mar".
const char *const kKritikMonths[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Agu", "Eyl", "Eki", "Kas", "Ara"};

}   // namespace

TFormKritikStokList::TFormKritikStokList(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormKritikStokList"));
    setWindowTitle(kritikText("Kritik Stok Listesi"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 700);
    // The report runs on this connection, the same one setStatus writes through. QBayi is built
    // without naming a connection.
    PgConnection *second = &DM1().UniConnection1();

    // The dealer list, limited to the bus dealers.
    QBayi = new Dataset(this);
    // ORG_TIP is a bit mask: the value 3 yields ORG_OM = 1 and ORG_OB = 2, the value 2 yields 0
    // and 2.
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2, SEHIR, ORG_TIP, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB,"
                                 " BOLGE FROM SERVISLR ORDER BY SER_ADI2"));
    QBayi->setReadOnly(true);
    QBayi->open();
    FilterLookupByOrg(*QBayi, QStringLiteral("2"));

    QRapor = new Dataset(second, this);
    QRapor->setObjectName(QStringLiteral("QRapor"));
    QRapor->setSql(QStringLiteral("SELECT * FROM SP_GET_CEKIRDEKSTOK_RAPOR(:BAYI_KOD)"));
    // The report is not opened here; the real dealer code is set by btnYenileClick just before
    // each open.
    QRapor->setParam(QStringLiteral("BAYI_KOD"), QString());
    QRapor->setReadOnly(true);
    // No field of this dataset is declared by hand, so the fields have to be described before the
    // field() calls below can set captions and formats.
    QRapor->describeFields();
    const std::pair<const char *, const char *> captions[] = {
        {"SERVIS_KOD", "Servis Kod"}, {"SERVIS_ADI", "Servis Adı"}, {"STOK_KOD_NO", "Parça Kodu"},
        {"STOK_ADI_TR", "Parça Adı"}, {"SON3AY_ORT", "Son 3 Ay Ort"}, {"KUME", "Küme"},
        {"TAVSIYE_STOK", "Tavsiye Stok"}, {"MODEL_NO", "Model"}, {"GRUP_AD", "Grup"}};
    for (const auto &[f, c] : captions) QRapor->field(QLatin1String(f)).setDisplayLabel(kritikText(c));
    // Covers the columns Y1_1 to Y2_12 plus the total, average and frequency of each year. For y =
    // 2 and m = 1 the field is Y2_1 and its caption "Yıl 2 Oca".
    for (int y = 1; y <= 2; ++y) {
        for (int m = 1; m <= 12; ++m)
            QRapor->field(QStringLiteral("Y%1_%2").arg(y).arg(m))
                .setDisplayLabel(kritikText("Yıl %1 %2").arg(y).arg(kritikText(kKritikMonths[m - 1])))
                .setDisplayFormat(QStringLiteral("#,##0.##"));
        QRapor->field(QStringLiteral("Y%1_MIK").arg(y)).setDisplayLabel(y == 1 ? kritikText("Yıl 1 Tpl") : kritikText("Yıl 2 Top"))
            .setDisplayFormat(QStringLiteral("#,##0.##"));
        QRapor->field(QStringLiteral("Y%1_ORT").arg(y)).setDisplayLabel(kritikText("Yıl %1 Ort").arg(y))
            .setDisplayFormat(QStringLiteral("#,##0.00"));
        QRapor->field(QStringLiteral("Y%1_FRE").arg(y)).setDisplayLabel(kritikText("Yıl %1 Frekans").arg(y));
    }
    QRapor->field(QStringLiteral("SON3AY_ORT")).setDisplayFormat(QStringLiteral("#,##0.00"));
    QRapor->field(QStringLiteral("TAVSIYE_STOK")).setDisplayFormat(QStringLiteral("#,##0.##"));
    QRapor->field(QStringLiteral("STOK_ADI_TR")).setDisplayWidth(30);
    QRapor->field(QStringLiteral("SERVIS_ADI")).setDisplayWidth(26);
    QRapor->field(QStringLiteral("STOK_KOD_NO")).setDisplayWidth(20);
    for (const char *f : {"GRUP2", "GRUP3", "GRUP4", "STOK_MIK"}) QRapor->field(QLatin1String(f)).setVisible(false);
    DSRapor = new DatasetModel(QRapor, this);

    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(420);
    // The blank first entry carries an empty code and means that no dealer is chosen. chooseDealer
    // falls back to it, so it has to stay at index 0.
    cbBayi->addItem(QString(), QString());
    for (int r = 0; r < QBayi->recordCount(); ++r) {
        const int org = QBayi->rowValue(r, QStringLiteral("ORG_TIP")).toInt();
        // Compares the whole value, not single bits: 3 and 2 have their own text, and any other
        // value is shown as OM.
        const QString orgText = org == 3 ? QStringLiteral("OM+OB") : org == 2 ? QStringLiteral("OB") : QStringLiteral("OM");
        // The four texts go into one arg() call, which replaces all markers in a single pass, so a
        // "%1" inside a dealer name is left alone. The item data holds the bare SER_KOD, which
        // dealerCode and chooseDealer work with.
        cbBayi->addItem(QStringLiteral("%1 - %2 - %3 - %4")
                            .arg(QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString(),
                                 QBayi->rowValue(r, QStringLiteral("SEHIR")).toString(),
                                 QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString(), orgText),
                        QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString());
    }
    top->addWidget(cbBayi);
    btnYenile = ActionButton(this, "btnYenile", QStringLiteral("Yenile"), [this] { btnYenileClick(); });
    btnEkle = ActionButton(this, "btnEkle", kritikText("Parça Ekle"), [this] { btnEkleClick(); });
    btnSil = ActionButton(this, "btnSil", kritikText("Parça Sil"), [this] { btnSilClick(); });
    btnDuzenle = ActionButton(this, "btnDuzenle", kritikText("Düzenle"), [this] { btnDuzenleClick(); });
    // gridRapor is still null at this point. The lambda captures this and reads the member at the
    // click, when the grid exists.
    btnExcel = ActionButton(this, "btnExcel", QStringLiteral("&Excele Aktar"),
                            [this] { ExportGrid(QStringLiteral("E"), gridRapor, true); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("&Kapat"));
    for (QPushButton *b : {btnYenile, btnEkle, btnSil, btnDuzenle, btnExcel}) top->addWidget(b);
    top->addStretch(1);
    top->addWidget(btnKapat);
    lay->addLayout(top);

    gridRapor = new GridView(this, QStringLiteral("gridRapor"));
    gridRapor->setModel(DSRapor);
    gridRapor->setMultiSelect(true);
    gridRapor->setFooterVisible(true);
    gridRapor->setFooterSummary(QStringLiteral("STOK_KOD_NO"), SummaryKind::Count);
    LinkGridCursor(gridRapor, QRapor);
    lay->addWidget(gridRapor, 1);

    pnlEdit = new QGroupBox(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto *ed = new QHBoxLayout(pnlEdit);
    edParcaKodu = new QLineEdit(pnlEdit);
    edParcaKodu->setObjectName(QStringLiteral("edParcaKodu"));
    edParcaKodu->setReadOnly(true);
    edParcaAdi = new QLineEdit(pnlEdit);
    edParcaAdi->setObjectName(QStringLiteral("edParcaAdi"));
    edParcaAdi->setReadOnly(true);
    seTavsiye = new QSpinBox(pnlEdit);
    seTavsiye->setObjectName(QStringLiteral("seTavsiye"));
    // The spin box clamps what setValue gives it to this range, so a stored quantity above 999999
    // would appear as 999999.
    seTavsiye->setRange(0, 999999);
    btnKaydet = ActionButton(pnlEdit, "btnKaydet", QStringLiteral("Kaydet"), [this] { btnKaydetClick(); });
    btnIptal = ActionButton(pnlEdit, "btnIptal", kritikText("İptal"), [this] { btnIptalClick(); });
    ed->addWidget(new QLabel(kritikText("Parça Kodu"), pnlEdit));
    ed->addWidget(edParcaKodu);
    ed->addWidget(new QLabel(kritikText("Parça Adı"), pnlEdit));
    ed->addWidget(edParcaAdi, 1);
    ed->addWidget(new QLabel(QStringLiteral("Tavsiye Stok"), pnlEdit));
    ed->addWidget(seTavsiye);
    ed->addWidget(btnKaydet);
    ed->addWidget(btnIptal);
    pnlEdit->hide();
    lay->addWidget(pnlEdit);

    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);
}

TFormKritikStokList::~TFormKritikStokList()
{
    // Child objects are otherwise deleted in the order they were added, which would destroy QRapor
    // and DSRapor before the grid that shows them. Deleting the grid here reverses that, and it
    // also leaves the parent's child list, so it is not deleted twice.
    delete gridRapor;
}

QString TFormKritikStokList::dealerCode() const
{
    return cbBayi->currentData().toString();
}

void TFormKritikStokList::chooseDealer(const QString &code)
{
    // findData returns -1 for an unknown code, and qMax turns that into 0, the blank entry. The
    // report is not reloaded by this call.
    cbBayi->setCurrentIndex(qMax(0, cbBayi->findData(code)));
}

void TFormKritikStokList::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window gets further show events, for example when it is restored after being minimised.
    // The flag keeps those from running the report again and losing the cursor position.
    if (m_opened) return;
    m_opened = true;
    RunGuarded([this] { btnYenileClick(); });
}

// Takes the dealer from the combo at the moment of the call. Choosing another dealer therefore
// changes nothing in the grid until this runs.
void TFormKritikStokList::btnYenileClick()
{
    QRapor->close();
    QRapor->setParam(QStringLiteral("BAYI_KOD"), dealerCode());
    QRapor->open();
}

void TFormKritikStokList::reopen(const QString &serviceCode, const QString &partCode)
{
    btnYenileClick();
    // Both codes are needed to find the row, since a part code alone could match a row of another
    // service.
    QRapor->locate(QStringLiteral("SERVIS_KOD;STOK_KOD_NO"), QVariantList{serviceCode, partCode});
}

// Fills the panel with the picked part and a starting quantity of 1; nothing is written until
// btnKaydetClick. A negative part number or an empty code counts as no pick and leaves the panel
// as it was.
void TFormKritikStokList::btnEkleClick()
{
    const TypeStok part = PickStockItem(1);
    if (part.StokNo < 0 || part.StokKod.isEmpty()) return;
    edParcaKodu->setText(part.StokKod);
    edParcaAdi->setText(part.StokAd);
    seTavsiye->setValue(1);
    pnlEdit->show();
    seTavsiye->setFocus();
}

void TFormKritikStokList::btnDuzenleClick()
{
    if (!QRapor->hasCurrentRow()) return;
    edParcaKodu->setText(QRapor->value(QStringLiteral("STOK_KOD_NO")).toString());
    edParcaAdi->setText(QRapor->value(QStringLiteral("STOK_ADI_TR")).toString());
    // The spin box takes whole numbers, so a fractional recommendation is rounded to the nearest
    // one, halves away from zero: 12.5 becomes 13. A null value converts to 0.
    seTavsiye->setValue(int(qRound64(QRapor->value(QStringLiteral("TAVSIYE_STOK")).toDouble())));
    pnlEdit->show();
    seTavsiye->setFocus();
}

void TFormKritikStokList::btnKaydetClick()
{
    // Without a chosen dealer the part is set for the service of the current row.
    QString service = dealerCode();
    if (service.isEmpty() && QRapor->hasCurrentRow())
        service = QRapor->value(QStringLiteral("SERVIS_KOD")).toString();
    const QString part = edParcaKodu->text().trimmed();
    // With no dealer chosen and no current row there is no service to write for, so the call ends
    // quietly and the panel stays open.
    if (service.isEmpty() || part.isEmpty()) return;
    // Withdraw is 0 here, which sets the quantity. If setStatus throws, the lines below are
    // skipped and the panel keeps the user's entry.
    setStatus(service, part, 0, seTavsiye->value());
    pnlEdit->hide();
    reopen(service, part);
}

void TFormKritikStokList::btnIptalClick()
{
    pnlEdit->hide();
    cbBayi->setFocus();
}

void TFormKritikStokList::btnSilClick()
{
    if (!QRapor->hasCurrentRow()) return;
    const QString part = QRapor->value(QStringLiteral("STOK_KOD_NO")).toString();
    if (part.isEmpty()) return;
    if (Ui().ask(MsgKind::Confirmation, kritikText("Seçilen parça listeden silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return;
    const QString service = QRapor->value(QStringLiteral("SERVIS_KOD")).toString();
    // The position is remembered before the refresh, because the deleted row can no longer be
    // located by its codes.
    const int row = QRapor->recNo();
    setStatus(service, part, 1, 0);
    btnYenileClick();
    // Keeps the cursor at the same place, or on the last row when the list got shorter. Deleting
    // row 9 of ten leaves nine rows, and min(9, 8) gives row 8.
    if (!QRapor->isEmpty()) QRapor->setRecNo(qMin(row, QRapor->recordCount() - 1));
}

void TFormKritikStokList::setStatus(const QString &serviceCode, const QString &partCode, int withdraw, int quantity)
{
    // The procedure keeps the user as a number: a personnel code that is not one stops here,
    // before anything is written.
    bool ok = false;
    // Surrounding blanks are removed first, so " 0042 " becomes 42, while "A12" or an empty code
    // sets ok to false.
    const int user = CurrentUser.per_kod.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(kritikText("Personel kodu bir tam sayı değil: '%1'").arg(CurrentUser.per_kod));
    // The procedure is called through a SELECT and its result is not used here. IPTAL is 0 when
    // btnKaydetClick sets a quantity and 1 when btnSilClick withdraws the part.
    DM1().UniConnection1().exec(QStringLiteral("SELECT * FROM SP_SET_CEKIRDEKVERI_STATU(:SERVIS_KOD, :STOK_KOD_NO, :IPTAL,"
                                               " :MIKTAR, :KULLANICI)"),
                                {{QStringLiteral("SERVIS_KOD"), serviceCode},
                                 {QStringLiteral("STOK_KOD_NO"), partCode},
                                 {QStringLiteral("IPTAL"), withdraw},
                                 {QStringLiteral("MIKTAR"), quantity},
                                 {QStringLiteral("KULLANICI"), user}});
}

void ShowCriticalStockList()
{
    RunGuarded([] {
        QWidget *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormKritikStokList") && qobject_cast<TFormKritikStokList *>(w)) f = w;
        // Created without a parent, so nothing else owns the window; the WA_DeleteOnClose set in
        // its constructor frees it. A closed window is therefore built anew on the next call.
        if (!f) f = new TFormKritikStokList;
        f->showNormal();
        f->raise();
        f->activateWindow();
    });
}
