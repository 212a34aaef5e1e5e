#include "parts/order_campaigns.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/grid_editing.h"
#include "parts/order_document.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormBrSpForm::TFormBrSpForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBrSpForm"));
    setWindowTitle(QStringLiteral("YP. Kampanya Listesi"));
    resize(1000, 520);
    QKamp = new Dataset(this);
    QKamp->setObjectName(QStringLiteral("QKamp"));
    QKamp->setSql(QStringLiteral("SELECT * FROM SP_GET_YPKAMPLIST(:BAYI_KOD, :ORG_TIP)"));
    // The quantities and refreshed names stay in the list's rows; nothing is written back.
    QKamp->setModifySql(QStringLiteral("SELECT 1"));
    QKamp->describeFields();
    QKamp->addCalculatedField(QStringLiteral("TUTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Tutar"))
        .setDisplayFormat(QStringLiteral(",0.00"));
    QKamp->onCalcFields = [](Dataset &d) {
        d.setValue(QStringLiteral("TUTAR"), d.field(QStringLiteral("SIP_MIK")).asFloat() * d.field(QStringLiteral("KAMP_FYT")).asFloat());
    };
    struct Cap { const char *f; const char *c; };
    for (const Cap &c : {Cap{"TEXT1", "YP.Kod"}, Cap{"STOK_ADI_TR", "YP.Adı"}, Cap{"ONCEKI_FIYAT", "Önceki Fiyat"},
                         Cap{"SAT_FYT_TL", "Kampanyalı PSF"}, Cap{"ISK_ORAN", "İsk %"}, Cap{"ALIS", "Kampanyalı Alış"},
                         Cap{"KOTA", "Kota"}, Cap{"SIP_MIK", "Sipariş Adet"}, Cap{"MODEL_NO", "Model"},
                         Cap{"ORG_KOD", "Org."}, Cap{"KDV", "KDV"}, Cap{"KAMP_KOD", "Kampanya"}})
        QKamp->field(QLatin1String(c.f)).setDisplayLabel(QString::fromUtf8(c.c));
    QKamp->field(QStringLiteral("KAMP_FYT")).setVisible(false);
    for (int i = 0; i < QKamp->fieldCount(); ++i)
        if (QKamp->fieldAt(i).name() != QLatin1String("SIP_MIK")) QKamp->fieldAt(i).setReadOnly(true);
    QKamp->field(QStringLiteral("ORG_KOD")).setValueList(QStringLiteral("cxYpOrgKod"));
    QKamp->beforePost = [](Dataset &d) {
        if (d.field(QStringLiteral("SIP_MIK")).asFloat() > d.field(QStringLiteral("KOTA")).asFloat() + 0.1) {
            ShowWarning(QStringLiteral("Kota miktarından fazla sipariş veremezsiniz!"));
            throw SilentAbort();
        }
    };
    DSKamp = new RowEditModel(QKamp, this);
    DSKamp->setEditable(true);
    grid = new GridView(this, QStringLiteral("gridKamp"));
    grid->setModel(DSKamp);
    grid->setEditable(true);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum, QStringLiteral(",0.00"));
    grid->setRowStyleFunction([this](int row) {
        return QKamp->rowValue(row, QStringLiteral("TEXT1")).toString().trimmed().isEmpty() ? QStringLiteral("cxStyleCream") : QString();
    });
    LinkGridCursor(grid, QKamp);

    edYpKod = new QLineEdit(this);
    edYpKod->setObjectName(QStringLiteral("edYpKod"));
    connect(edYpKod, &QLineEdit::returnPressed, this, [this] { locateCode(edYpKod->text()); });
    btnAktar = ActionButton(this, "btnAktar", QStringLiteral("Siparişe Aktar"), [this] { btnAktarClick(); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("Kapat"));
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::hide);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("YP Kodu"), this));
    top->addWidget(edYpKod);
    auto *hint = new QLabel(QStringLiteral("Siparişe aktarmadan önce Sipariş Adet kolonuna istenilen adetleri giriniz."), this);
    hint->setObjectName(QStringLiteral("lblIpucu"));
    top->addWidget(hint, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnAktar);
    bottom->addWidget(btnKapat);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(grid, 1);
    lay->addLayout(bottom);
}

void TFormBrSpForm::bindOrder(TFormsipver *order, int org)
{
    m_order = order;
    QKamp->close();
    QKamp->setParam(QStringLiteral("BAYI_KOD"), order ? order->account() : QString());
    QKamp->setParam(QStringLiteral("ORG_TIP"), org);
    QKamp->open();
    // The part names as the stock card has them now.
    for (int r = 0; r < QKamp->recordCount(); ++r) {
        const QString code = QKamp->rowValue(r, QStringLiteral("TEXT1")).toString().trimmed();
        if (code.isEmpty()) continue;
        const QString name =
            SelectValue(QStringLiteral("SELECT STOK_ADI_TR FROM STOK WHERE STOK_KOD_NO = :K ORDER BY STOK_NO LIMIT 1"),
                        {{"K", code}}, QVariant())
                .toString();
        if (!name.isEmpty() && name != QKamp->rowValue(r, QStringLiteral("STOK_ADI_TR")).toString()) {
            QKamp->setRecNo(r);
            QKamp->edit();
            QKamp->setValue(QStringLiteral("STOK_ADI_TR"), name.left(45));
            QKamp->post();
        }
    }
    QKamp->first();
}

void TFormBrSpForm::locateCode(const QString &code)
{
    QKamp->locate(QStringLiteral("TEXT1"), code.trimmed());
}

void TFormBrSpForm::btnAktarClick()
{
    grid->commitEdits();
    if (QKamp->isEditing()) QKamp->post();
    if (!m_order) {
        // The order window that opened the list is gone: nothing is written anywhere.
        ShowWarning(QStringLiteral("Kampanya listesini açan sipariş penceresi kapatılmış. Aktarım yapılamadı!"));
        return;
    }
    TFormsipver *o = m_order;
    if (!QKamp->isEmpty()) o->takeCampaignCode(QKamp->field(QStringLiteral("KAMP_KOD")).asString());
    for (int r = 0; r < QKamp->recordCount(); ++r) {
        const auto v = [&](const char *n) { return QKamp->rowValue(r, QLatin1String(n)); };
        const double qty = v("SIP_MIK").toDouble();
        if (qty <= 0) continue;
        const QString code = v("TEXT1").toString().trimmed();
        const QVariant stokNo =
            SelectValue(QStringLiteral("SELECT STOK_NO FROM STOK WHERE STOK_KOD_NO = :K ORDER BY STOK_NO LIMIT 1"), {{"K", code}},
                        QVariant());
        if (stokNo.isNull()) {
            if (qty >= 1) ShowError(code + QStringLiteral(" kodlu ürün tanımı bulunamadı!"));
            continue;
        }
        if (qty >= v("KOTA").toDouble() + 0.1) continue;
        if (!o->addCampaignLine(stokNo.toDouble(), code, v("STOK_ADI_TR").toString(), v("KAMP_FYT").toDouble(),
                                v("KDV").toDouble(), qty))
            return;
    }
    ShowInfo(QStringLiteral("Aktarım tamamlandı!"));
}

TFormBrSpForm *CampaignPartsList()
{
    static QPointer<TFormBrSpForm> list;
    if (!list) {
        list = new TFormBrSpForm(nullptr);
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, list, &QObject::deleteLater);
    }
    return list;
}

void ShowCampaignPartsListFor(TFormsipver *order)
{
    TFormBrSpForm *l = CampaignPartsList();
    l->bindOrder(order, order ? order->organisation() : 0);
    l->show();
    l->raise();
}

void ShowCampaignPartsList(int organisation)
{
    TFormBrSpForm *l = CampaignPartsList();
    l->bindOrder(nullptr, organisation);
    l->show();
}
