/*
 * Shows a modal window with the dealers' customer accounts, searchable by name part and dealer
 * organisation. The contents of the boxes go through BuildQuery into a ReportQuery, which is
 * applied to the read-only dataset QCari and run; the grid shows its rows, and the export and
 * print buttons work on that grid. Captions and widths are set after a successful run, because
 * they belong to the fields of the open dataset. The grid must be destroyed before the dataset,
 * which the destructor sees to.
 */
#include "reports/dealer_customer_list.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace dealer_customers {

// The LEFT JOIN keeps customers whose BAYI_KOD has no match in SERVISLR; their SER_ADI2 is null.
// BuildQuery fills the {where} slot, and 1 = 1 keeps the statement valid when there is no
// condition.
const QString kSql = uR"(SELECT CR.BAYI_KOD, S.SER_ADI2, CR.CINSIYET, CR.CARI_KOD, CR.FIRMA_ADI, CR.FIRMA_ADI2,
       CR.YETKILI_ADI, CR.YETKILI_SOYAD, CR.ADRES_1, CR.ADRES_2, CR.SEMT, CR.ILI, CR.PK, CR.TEL1, CR.TEL2,
       CR.TEL3, CR.TEL4, CR.EMAIL, CR.VD, CR.VN, CR.UPDATE_TRH
  FROM BAYICARI CR
  LEFT JOIN SERVISLR S ON S.SER_KOD = CR.BAYI_KOD
 WHERE 1 = 1 {where}
 ORDER BY CR.FIRMA_ADI, CR.BAYI_KOD)"_s;

// Caption and display width of one result field; a width of 0 leaves the field's own width alone.
struct Column {
    const char *field;
    const char *caption;
    int width;
};
const Column kColumns[] = {
    {"BAYI_KOD", "Bayi Kodu", 11}, {"SER_ADI2", "Bayi Adı", 22}, {"CINSIYET", "Cinsiyet/Firma", 1},
    {"CARI_KOD", "Cari Kodu", 11}, {"FIRMA_ADI", "Firma Adı", 45}, {"FIRMA_ADI2", "Firma Ünvan", 45},
    {"YETKILI_ADI", "Yetkili Adı", 25}, {"YETKILI_SOYAD", "Yetkili Soyadı", 25}, {"ADRES_1", "Adres1", 45},
    {"ADRES_2", "Adres2", 45}, {"SEMT", "Semt", 12}, {"ILI", "İli", 25}, {"PK", "Pk", 8}, {"TEL1", "Tel.", 17},
    {"TEL2", "Tel2", 17}, {"TEL3", "Gsm1", 17}, {"TEL4", "Gsm2", 17}, {"EMAIL", "e-mail", 30}, {"VD", "V.Daire", 0},
    {"VN", "V.No", 17}, {"UPDATE_TRH", "Güncel.Tarihi", 0},
};

}   // namespace dealer_customers

TFormSrvCariList::TFormSrvCariList(QWidget *parent) : EditorDialog(parent)
{
    using namespace dealer_customers;
    setObjectName(u"FormSrvCariList"_s);
    setWindowTitle(u"Servis Müşterileri"_s);
    resize(1200, 640);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Müşteri Adı"_s, this));
    edMusteriAdi = new QLineEdit(this);
    edMusteriAdi->setObjectName(u"edMusteriAdi"_s);
    top->addWidget(edMusteriAdi, 1);
    top->addWidget(new QLabel(u"Bayi Organizasyon"_s, this));
    cbBayiOrg = new QComboBox(this);
    cbBayiOrg->setObjectName(u"cbBayiOrg"_s);
    // The blank entry at index 0 carries no value and stands for no organisation filter.
    cbBayiOrg->addItem(QString());
    cbBayiOrg->addItem(u"-"_s, 0);
    cbBayiOrg->addItem(u"Otomotiv"_s, 1);
    cbBayiOrg->addItem(u"Otobüs"_s, 2);
    ApplyUserOrgType(cbBayiOrg);
    top->addWidget(cbBayiOrg);
    btnListele = AddFormButton(this, top, "btnListele", u"Listele"_s);
    chkGrupAc = new QCheckBox(u"Grup Aç"_s, this);
    chkGrupAc->setObjectName(u"chkGrupAc"_s);
    top->addWidget(chkGrupAc);
    contentLayout()->addLayout(top);

    QCari = new Dataset(&DM1().ReportConnection(), this);
    QCari->setObjectName(u"QCari"_s);
    QCari->setReadOnly(true);
    DsCari = new DatasetModel(QCari, this);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", QCari, false);
    cxGrid1DBTableView1->setFooterVisible(true);
    contentLayout()->addWidget(cxGrid1DBTableView1, 1);

    btnExcel = addLeftButton("btnExcel", u"Excel"_s, [this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, chkGrupAc->isChecked()); });
    btnYazdir = addLeftButton("btnYazdir", u"Yazdır"_s, [this] {
        GridPrintOptions o;
        o.title = windowTitle();
        PreviewGrid(cxGrid1DBTableView1, o);
    });
    btnKapat = addCloseButton(u"&Kapat"_s);
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { btnListeleClick(); }));
    connect(edMusteriAdi, &QLineEdit::returnPressed, this, Guarded([this] { btnListeleClick(); }));
}

// The body runs before Qt deletes the remaining children, so the grid goes while QCari still
// exists. Left to Qt, the dataset, made earlier, would go first.
TFormSrvCariList::~TFormSrvCariList() { delete cxGrid1DBTableView1; }

// The organisation is tested as a bit mask: with 2 chosen, an ORG_TIP of 3 passes (3 & 2 = 2) and
// 1 does not (1 & 2 = 0). A null ORG_TIP counts as 0, so customers without a dealer row drop out
// once an organisation is given.
ReportQuery TFormSrvCariList::BuildQuery(const QString &name, int dealerOrganisation)
{
    ReportQuery q(dealer_customers::kSql);
    const QString w = u"where"_s;
    if (dealerOrganisation >= 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrganisation});
    // Without regard to case under the Turkish rules (İ/i, I/ı): a plain LIKE would not do.
    q.addContainsAny(w, {u"CR.FIRMA_ADI"_s, u"CR.FIRMA_ADI2"_s, u"CR.YETKILI_ADI"_s, u"CR.YETKILI_SOYAD"_s}, name);
    return q;
}

void TFormSrvCariList::btnListeleClick()
{
    using namespace dealer_customers;
    BusyCursor busy;
    QCari->close();
    // Index 0 is the blank entry and -1 means no selection; both give an invalid value, passed on
    // as -1.
    const QVariant org = cbBayiOrg->currentIndex() > 0 ? cbBayiOrg->currentData() : QVariant();
    const ReportQuery q = BuildQuery(edMusteriAdi->text(), org.isValid() ? org.toInt() : -1);
    q.applyTo(*QCari);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*QCari, o);
    // A run that leaves the dataset closed has no fields to caption, so the grid setup is skipped.
    if (!QCari->isActive()) return;
    for (const Column &c : kColumns) {
        // The date format shows UPDATE_TRH without its time of day; the other fields get no
        // format.
        SetFieldCaption(QCari, c.field, c.caption, qstrcmp(c.field, "UPDATE_TRH") == 0 ? "dd.MM.yyyy" : nullptr);
        if (c.width > 0)
            if (Field *f = QCari->findField(QString::fromLatin1(c.field))) f->setDisplayWidth(c.width);
    }
    // Comes after the loop, as it carries the captions set on the fields over to the grid.
    ApplyFieldCaptions(cxGrid1DBTableView1, QCari);
    cxGrid1DBTableView1->setFooterSummary(u"FIRMA_ADI"_s, SummaryKind::Count, u",0"_s);
}

void ShowDealerCustomerList()
{
    std::unique_ptr<TFormSrvCariList> form;
    {
        // The busy cursor covers only the building of the form; its scope ends before the dialog
        // starts to wait for the user.
        BusyCursor busy;
        form = std::make_unique<TFormSrvCariList>();
    }
    Ui().execDialog(form.get());
    form->QCari->close();
}
