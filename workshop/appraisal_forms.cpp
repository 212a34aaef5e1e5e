/*
 * Lets headquarters list, edit and print the vehicle appraisals stored in ARACEKSPERTIZ, with
 * their part lines in ARACEKSPERTIZD. The list opens the editor for its current row; the editor
 * builds its datasets and controls once and then fills them through reload, which runs again after
 * each successful save. Header and lines are edited in memory and written together by save, which
 * first compares the vehicle with the centre. Static tables of column and caption pairs drive both
 * the check-list controls and the printed form, so screen and paper follow the same order.
 */
#include "workshop/appraisal_forms.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"
#include "workshop/document_forms.h"
#include "workshop/technical_campaigns.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The captions hold Turkish letters in UTF-8. Reading them as Latin-1 would turn each such letter
// into two or more wrong characters, so QLatin1String is kept for plain ASCII names.
QString apS(const char *s) { return QString::fromUtf8(s); }

// Pairs a column of the header dataset with its UTF-8 caption. The pointers are not owned and have
// to refer to string literals. The editor's head fields and the cost items use the same pair.
struct ApCheckItem {
    const char *column;
    const char *caption;
};
// An empty caption is allowed: the group then gets a box without a title on screen and an empty
// first cell on paper.
struct ApCheckGroup {
    const char *caption;
    QVector<ApCheckItem> items;
};

// The check list as the screen groups it; items are ticks unless listed in apTextItems.
const QVector<ApCheckGroup> &apCheckGroups()
{
    // Built once, at the first call. The order of the groups decides their place on the tab and
    // their order in print, and each column named here has to exist in ARACEKSPERTIZ, because
    // controls are bound and values are read by that name.
    static const QVector<ApCheckGroup> g{
        {"Diferansiyel", {{"DIF_01", "Sızdırmazlık"}, {"DIF_02", "Ses"}, {"DIF_03", "Deneme Sürüşü"}, {"DIF_04", "Şaft Boşluk"}}},
        {"Direksiyon", {{"DIR_01", "Sızdırmazlık"}, {"DIR_02", "Ses"}, {"DIR_03", "Deneme Sürüşü"}}},
        {"Retarder", {{"RET_01", "Sızdırmazlık"}, {"RET_02", "Deneme Sürüşü"}}},
        {"Basınçlı Hava Sistemi", {{"BHS_01", "4 Yollu Ventil"}, {"BHS_02", "Kurutucu"}, {"BHS_03", "Siklon Filtre"}, {"BHS_04", "Hava Kaçağı"}}},
        {"Şanzıman", {{"SAN_01", "Sızdırmazlık"}, {"SAN_02", "Ses"}, {"SAN_03", "Deneme Sürüşü"}}},
        {"", {{"DEP_01", "Debriyaj Pedalı Fonksiyon Kontrolü"}}},
        {"ADBlue", {{"ADB_01", "ADBlue Katalizör Kontrolü"}, {"ADB_02", "ADBlue Komple Sistem"}}},
        {"Fren Sistemi", {{"FRN_01", "Disk"}, {"FRN_02", "Balata"}, {"FRN_03", "Deneme Sürüşü"}}},
        {"Isıtma Sistemi", {{"ISI_01", "İlave Isıtıcı"}, {"ISI_02", "Kalorifer Sistemi"}}},
        {"Motor", {{"MOT_01", "Üfleme"}, {"MOT_02", "Ses"}, {"MOT_03", "Sızdırmazlık"}, {"MOT_04", "Duman"}, {"MOT_05", "Kompresyon"},
                   {"MOT_06", "Arıza İkazı"}, {"MOT_90", "EURO Normu"}}},
        {"", {{"KLI_01", "Klima Kontrolü"}}},
        {"Özellikler", {{"OZL_01", "Pet Koltuk"}, {"OZL_02", "WC"}, {"OZL_03", "Çelik Jant"}, {"OZL_04", "Büyük Depo"}, {"OZL_05", "Yatak Kliması"},
                        {"OZL_06", "Otomatik Vites"}, {"OZL_90", "İlave Özellik"}, {"OZL_91", "İlave Özellik"}}},
        {"", {{"CAM_01", "Ön Cam Kırık ve Taş İzi"}}},
        {"Koltuk Arkası TV", {{"KTV_90", "Markası"}, {"KTV_01", "Sorunlu TV Adedi"}}},
        {"", {{"UYD_01", "Uydu Fonksiyon Kontrolü"}}},
        {"Motor Odası ve Araç Altı Kontroleri", {{"ALT_01", "Fan Dişli Kutusu"}, {"ALT_02", "Pervane"}, {"ALT_03", "Impusal Deposu"},
                                                 {"ALT_04", "Intercooler Boruları"}, {"ALT_05", "Kasnaklar Makaralar"},
                                                 {"ALT_06", "Alt Muhafazalar"}, {"ALT_07", "Araç Altı Şasi Durumu"}}},
        {"Araç İçi Değerlendirmesi", {{"ICI_01", "Koltuk Döşemeleri"}, {"ICI_02", "Perdeler"}, {"ICI_03", "Kolçaklar"}, {"ICI_04", "Konsol Düğmeleri"},
                                      {"ICI_05", "Torpido"}, {"ICI_06", "Bagaj İçi"}, {"ICI_07", ""}}},
        {"Emniyet Kemeri", {{"KEM_01", "Tüm Koltuklarda Var"}, {"KEM_02", "Tümü Çalışıyor"}}},
        {"Seviyesi", {{"SVY_01", "Antifriz"}, {"SVY_02", "Motor Yağı"}, {"SVY_03", "Şanzıman Yağı"}, {"SVY_04", "Diferansiye Yağı"},
                      {"SVY_05", "Direksiyon Yağı"}}},
        {"Fonksiyon Değerlendirmeleri", {{"FNK_01", "Buzdolapları"}, {"FNK_02", "Mutfak Ünitesi"}, {"FNK_03", "Kumanda Kutuları"},
                                         {"FNK_04", "Akülerin Durumu"}, {"FNK_05", "Kapı Kontrolleri"}, {"FNK_06", "Tavan Havalandırma"},
                                         {"FNK_07", "Ön Perde Kontrolleri"}, {"FNK_08", "Şoför Cam ve Ayna Kontrolleri"},
                                         {"FNK_09", "Aydınlatma Sistemleri (İç/Dış)"}}},
        {"Takograf", {{"TKG_01", "Analog"}, {"TKG_02", "Dijital"}}},
        {"Lastikler ( Diş Derinlikleri  mm / Kaplama Kontrolleri ve Kaplama TSE Onayı )",
         {{"LAS_01", "Ön Lastik Sağ"}, {"LAS_02", "Ön Lastik Sol"}, {"LAS_03", "Arka Lastik Sağ"}, {"LAS_04", "Arka Lastik Sol"},
          {"LAS_05", "İlave Aks Sağ"}, {"LAS_06", "İlave Aks Sol"}, {"LAS_07", "Stepne"},
          {"LKP_01", "Lastik Kaplamaları Yok ise İşaretleyiniz"}, {"LKP_02", "Lastik Kaplamaları Yok ise İşaretleyiniz"},
          {"LKP_03", "Lastik Kaplamaları Yok ise İşaretleyiniz"}, {"LKP_04", "Lastik Kaplamaları Yok ise İşaretleyiniz"},
          {"LKP_05", "TSE Onayı"}, {"LKP_06", "TSE Onayı"}, {"LKP_07", "TSE Onayı"}}},
        {"", {{"DGR_01", "Star Diagnose kısa test çıktısı mevcuttur"}, {"DGR_02", "Araca ait Tramer çıktısı mevcuttur"}}},
    };
    return g;
}

// Decides between an edit box and a tick box, and in print between the raw value and an X. MOT_90,
// OZL_91, KTV_01 and LAS_03 are text, while MOT_01 and LKP_01 are ticks. A new text column that
// fits none of these patterns has to be added here, or it is bound to a tick box.
bool apIsTextItem(const QString &c)
{
    return c.endsWith(QLatin1String("_90")) || c.endsWith(QLatin1String("_91")) || c == QLatin1String("KTV_01") ||
           c.startsWith(QLatin1String("LAS_"));
}

// Feeds the cost editors and the printed cost lines. The total MAS_TPL is left out because it is
// computed and is placed separately in both.
const QVector<ApCheckItem> &apCostItems()
{
    static const QVector<ApCheckItem> c{{"MAS_01", "Motor"}, {"MAS_02", "Şanzuman"}, {"MAS_03", "Diferansiyel"}, {"MAS_04", "Fren Sistemi"},
                                      {"MAS_05", "Direksiyon Sis."}, {"MAS_06", "Lastikler"}, {"MAS_07", "Retarder"},
                                      {"MAS_08", "Isıtma Sistemi"}, {"MAS_09", "Klima"}, {"MAS_10", "AdBlue Sistemi"},
                                      {"MAS_11", "Basınçlı Hava Sis."}, {"MAS_12", "Isıtma Sistemi"}, {"MAS_13", "Camlar"},
                                      {"MAS_14", "Diğer"}};
    return c;
}

void apRegisterLists()
{
    ValueLists &v = ValueLists::instance();
    // The lists are shared by the whole program, so the second and later editors find the entry
    // and leave it alone.
    if (v.find(QStringLiteral("cxEksBolum"))) return;
    // The keys are what a part line stores in REF_BELGE_NO, and the texts are what the user sees.
    // Keys such as DIF and MOT are also the prefixes of check columns, here DIF_01 and MOT_01.
    // Changing a key would leave stored lines without a caption.
    v.put(QStringLiteral("cxEksBolum"),
          ValueLists::pairs({{QStringLiteral("DIF"), apS("Diferansiyel")}, {QStringLiteral("DIR"), apS("Direksiyon")},
                             {QStringLiteral("RET"), apS("Retarder")}, {QStringLiteral("BHS"), apS("Basınçlı Hava")},
                             {QStringLiteral("SAN"), apS("Şanzuman")}, {QStringLiteral("DEP"), apS("Debriyaj Pedalı")},
                             {QStringLiteral("ADB"), apS("AdBloue")}, {QStringLiteral("FRN"), apS("Fren Sistemi")},
                             {QStringLiteral("ISI"), apS("Isıtma Sistemi")}, {QStringLiteral("MOT"), apS("Motor")},
                             {QStringLiteral("KLI"), apS("Klima")}, {QStringLiteral("OZL"), apS("Özellikler")},
                             {QStringLiteral("CAM"), apS("Camlar")}, {QStringLiteral("KTV"), apS("Koltuk TV")},
                             {QStringLiteral("UYD"), apS("Uydu")}, {QStringLiteral("KEM"), apS("Kemer")},
                             {QStringLiteral("ALT"), apS("Motor Odası")}, {QStringLiteral("TKG"), apS("Takograf")},
                             {QStringLiteral("SVY"), apS("Yağlar")}, {QStringLiteral("FNK"), apS("Fonksiyonlar")},
                             {QStringLiteral("KAP"), apS("Kaporta")}, {QStringLiteral("LAS"), apS("Lastik")},
                             {QStringLiteral("DGR"), apS("Diğer")}}));
}

// The columns of ARACEKSPERTIZ that headquarters writes back: every column but the key, the
// type, the dealer, the status fields and the insert stamps.
QStringList apWrittenColumns(const Dataset &d)
{
    // MODEL_ADI, BAYI_ADI and MARKA come from the joined tables in the editor's query. An UPDATE
    // of ARACEKSPERTIZ that named them would be refused by the server.
    static const QStringList fixed{"BEL_ID", "BEL_TIP", "BEL_BAYI", "BEL_STATU", "BEL_STATU_TRH", "BEL_STATU_KISI", "INS_DATE",
                                   "INS_USER", "MODEL_ADI", "BAYI_ADI", "MARKA"};
    QStringList columns;
    for (int i = 0; i < d.fieldCount(); ++i) {
        const QString n = d.fieldAt(i).name();
        // The kind test keeps fields that are not plain data, such as calculated ones, out of the
        // UPDATE. A column newly added to the table is written without a change here, since the
        // query selects F.*.
        if (!fixed.contains(n) && d.fieldAt(i).kind() == FieldKind::Data) columns << n;
    }
    return columns;
}

} // namespace

// Works out one part line. With quantity 2, price 500, dealer 20 % and distributor 50 %, tutar is
// 1000 * 20 / 100 = 200 and tutar2 is 50 % of that 200, so 100. The customer's percentage is the
// plain sum, 70, and the customer's amount is the remaining 30 % of 1000, so 300. Nothing is
// rounded, and percentages that add up to more than 100 give a negative customer amount.
AppraisalLineAmounts AppraisalLineFigures(double quantity, double price, double dealerPercent, double distributorPercent)
{
    AppraisalLineAmounts a;
    a.tutar = quantity * price * dealerPercent / 100.0;
    a.tutar2 = a.tutar * distributorPercent / 100.0;
    a.customerPercent = dealerPercent + distributorPercent;
    a.customerAmount = quantity * price * (100.0 - a.customerPercent) / 100.0;
    return a;
}

// A model year below 1 counts as unknown and gives age 0. Otherwise 2024 and 2019 give 5, and a
// model year ahead of the server's year gives a negative age.
int VehicleAge(int serverYear, int modelYear) { return modelYear < 1 ? 0 : serverYear - modelYear; }

// ================================================================= list

TFormOBEkspertizFormBr::TFormOBEkspertizFormBr(int formType, QWidget *parent) : TFormListeBr(parent), m_type(formType)
{
    setObjectName(QStringLiteral("FormOBEkspertizFormBr"));
    setWindowTitle(QStringLiteral("Form Listeleri"));
    CaptionByFormType(this, formType);
    // The form type can be put straight into the SQL text because it is an int. The newest record
    // number comes first.
    setSqlLines({QStringLiteral("SELECT F.BEL_ID, F.BEL_TIP, F.BEL_BAYI, S.SER_ADI, F.BEL_TARIH, F.BEL_SASE_NO, F.BEL_PLAKA, F.BEL_MODEL, "
                                "F.BEL_MODEL_YIL, F.BEL_CARI_AD, F.BEL_STATU"),
                 QStringLiteral("FROM ARACEKSPERTIZ F LEFT JOIN SERVISLR S ON S.SER_KOD = F.BEL_BAYI"),
                 QStringLiteral("WHERE F.BEL_TIP = %1").arg(formType), QString(), QString(), QStringLiteral("ORDER BY F.BEL_ID DESC")});
    // The fields have to be known before captions, value lists and visibility can be set on them
    // by name.
    TableBr->describeFields();
    SetFieldCaption(TableBr, "BEL_ID", "Kayıt No");
    SetFieldCaption(TableBr, "BEL_BAYI", "Bayi");
    SetFieldCaption(TableBr, "SER_ADI", "Bayi Adı");
    SetFieldCaption(TableBr, "BEL_TARIH", "Tarih", "dd.MM.yyyy");
    SetFieldCaption(TableBr, "BEL_SASE_NO", "Şase No");
    SetFieldCaption(TableBr, "BEL_PLAKA", "Plaka");
    SetFieldCaption(TableBr, "BEL_MODEL", "Model");
    SetFieldCaption(TableBr, "BEL_MODEL_YIL", "Model Yılı");
    SetFieldCaption(TableBr, "BEL_CARI_AD", "Müşteri Adı");
    SetFieldCaption(TableBr, "BEL_STATU", "Statü");
    TableBr->field(QStringLiteral("BEL_STATU")).setValueList(QStringLiteral("cxKFStatu"));
    // Hidden but still selected, because btnEditClick reads the type from the row to open the
    // editor.
    TableBr->field(QStringLiteral("BEL_TIP")).setVisible(false);
    key_field = QStringLiteral("BEL_ID");
    btnEdit->setText(apS("&Değiştir"));
    btnSelect->setText(apS("&Seç"));
    // Headquarters neither creates nor deletes appraisals.
    for (QPushButton *b : {btnNew, btnDelete, btnSave, btnPrint})
        if (b) b->hide();
    resize(1100, 600);
}

// Nothing is left to do here: the constructor has already set the query, the captions and the
// buttons. ShowAppraisalFormList still calls it before createform.
void TFormOBEkspertizFormBr::setsomethings() {}

void TFormOBEkspertizFormBr::btnEditClick()
{
    if (TableBr->isEmpty()) return;
    // The key is copied before the editor opens, so that the same row can be found again after it
    // closes, whatever happened to the list's position meanwhile.
    const QVariant id = TableBr->value(QStringLiteral("BEL_ID"));
    ShowAppraisalForm(TableBr->value(QStringLiteral("BEL_TIP")).toInt(), id.toInt());
    locatekeyvalue(id);
}

// Mode 1 makes the list a picker and returns the chosen BEL_ID. Any other mode returns 0, and so
// do a missing right, a pick that was cancelled without a key and a failure inside the guarded
// block.
int ShowAppraisalFormList(int formType, int mode)
{
    // The menu offers the list only with the right; other callers are checked here too.
    if (Rights::Is(CurrentUser.exper, "H")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return 0;
    }
    int result = 0;
    RunGuarded([&] {
        auto *f = new TFormOBEkspertizFormBr(formType);
        f->setrights(0);
        f->setkeyfield(QStringLiteral("BEL_ID"));
        f->setTag(mode);
        f->setsomethings();
        // The first two flags are on only when picking. An invalid or null key is turned into 0 on
        // the next line, so callers can test for a plain number.
        const QVariant key = f->createform(mode == 1, mode == 1, true, true, false, false);
        if (mode == 1) result = key.isValid() && !key.isNull() ? key.toInt() : 0;
    });
    return result;
}

// ================================================================= editor

TFormOBAracEkspertiz::TFormOBAracEkspertiz(int formType, int formNo, QWidget *parent)
    : DealerFormEditor(formType, formNo, Rights::CanWrite(CurrentUser.exper), QStringLiteral("ARACEKSPERTIZ"), parent)
{
    setObjectName(QStringLiteral("FormOBAracEkspertiz"));
    setWindowTitle(QStringLiteral("Ekspertiz Formu"));
    // The order is fixed: build refers to the list cxEksBolum by name, and reload works on the
    // datasets and the grid that build creates.
    apRegisterLists();
    build();
    reload();
}

// Creates the datasets first and the controls after them, because the controls are bound to QForm
// and QParca while they are made. It runs once, from the constructor; later refreshes go through
// reload, which keeps the controls and reopens the data.
void TFormOBAracEkspertiz::build()
{
    QForm = new Dataset(this);
    QForm->setObjectName(QStringLiteral("QForm"));
    QForm->setSql(QStringLiteral("SELECT F.*, M.ARC_MODEL_ADI AS MODEL_ADI, M.MARKA, S.SER_ADI AS BAYI_ADI FROM ARACEKSPERTIZ F "
                                 "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = F.BEL_MODEL LEFT JOIN SERVISLR S ON S.SER_KOD = F.BEL_BAYI "
                                 "WHERE F.BEL_ID = :BEL_ID"));
    QForm->setParam(QStringLiteral("BEL_ID"), m_no);
    // apWrittenColumns walks the field list, so the fields have to be described before the UPDATE
    // statement is put together.
    QForm->describeFields();
    QForm->setModifySql(updateStatement(QStringLiteral("ARACEKSPERTIZ"), apWrittenColumns(*QForm), {QStringLiteral("BEL_ID")}));
    // Edits stay in memory until save hands the header and the lines to SaveCachedDatasets
    // together.
    QForm->setCachedUpdates(true);
    // Hooking the check to the dataset puts the edits of all bound controls through guardEdit, so
    // the controls need no check of their own.
    QForm->beforeEdit = [this](Dataset &) { guardEdit(); };

    buildPartsLines(QStringLiteral("ARACEKSPERTIZD"),
                    {"BEL_ID", "SIRA_NO", "KALEM_TIP", "KALEM_KOD", "KALEM_AD", "KALEM_MIKTAR", "TESLIM_MIKTAR", "KALEM_FIYAT",
                     "GARANTI_TIP", "REF_BELGE_NO", "ISK_ORAN", "TUTAR", "ISK_ORAN2", "TUTAR2"},
                    {"KALEM_KOD", "KALEM_AD", "KALEM_MIKTAR", "KALEM_FIYAT", "REF_BELGE_NO", "ISK_ORAN", "TUTAR", "ISK_ORAN2", "TUTAR2"},
                    [](double q, double p, double d1, double d2) {
                        // The same function serves the calculated columns below, so stored amounts
                        // and shown customer figures follow one formula. Only the two amounts that
                        // have a column in the table are passed on.
                        const auto a = AppraisalLineFigures(q, p, d1, d2);
                        return std::pair{a.tutar, a.tutar2};
                    });
    m_cached = {QForm, QParca};
    // These three columns do not exist in ARACEKSPERTIZD. They are filled per row by onCalcFields
    // and are never part of what is saved.
    QParca->addCalculatedField(QStringLiteral("KALAN"), QMetaType::Double);
    QParca->addCalculatedField(QStringLiteral("MUSTERI_ISK"), QMetaType::Double);
    QParca->addCalculatedField(QStringLiteral("MUSTERI_TUTAR"), QMetaType::Double);
    QParca->onCalcFields = [](Dataset &d) {
        const auto a = AppraisalLineFigures(d.field(QStringLiteral("KALEM_MIKTAR")).asFloat(), d.field(QStringLiteral("KALEM_FIYAT")).asFloat(),
                                            d.field(QStringLiteral("ISK_ORAN")).asFloat(), d.field(QStringLiteral("ISK_ORAN2")).asFloat());
        // What is still to be delivered: 10 requested and 4 delivered leave 6.
        d.setValue(QStringLiteral("KALAN"), d.field(QStringLiteral("KALEM_MIKTAR")).asFloat() - d.field(QStringLiteral("TESLIM_MIKTAR")).asFloat());
        d.setValue(QStringLiteral("MUSTERI_ISK"), a.customerPercent);
        d.setValue(QStringLiteral("MUSTERI_TUTAR"), a.customerAmount);
    };
    SetFieldCaption(QParca, "SIRA_NO", "Sıra");
    SetFieldCaption(QParca, "REF_BELGE_NO", "İlgili Bölüm");
    SetFieldCaption(QParca, "KALEM_KOD", "Kalem Kodu");
    SetFieldCaption(QParca, "KALEM_AD", "Kalem Adı");
    SetFieldCaption(QParca, "KALEM_MIKTAR", "Talep Miktar");
    SetFieldCaption(QParca, "KALEM_FIYAT", "Fiyat", "#,##0.00");
    SetFieldCaption(QParca, "ISK_ORAN", "İsk.%");
    SetFieldCaption(QParca, "TUTAR", "Tutar", "#,##0.00");
    SetFieldCaption(QParca, "MUSTERI_ISK", "Müşteri İsk.%");
    SetFieldCaption(QParca, "MUSTERI_TUTAR", "Müşteri Tutar", "#,##0.00");
    // The field keeps the short section key; the value list only changes what is displayed.
    QParca->field(QStringLiteral("REF_BELGE_NO")).setValueList(QStringLiteral("cxEksBolum"));
    // Everything is hidden first and the chosen columns are shown again, so a column added to the
    // query stays out of the grid until it is listed here.
    for (int i = 0; i < QParca->fieldCount(); ++i) QParca->fieldAt(i).setVisible(false);
    for (const char *f : {"SIRA_NO", "REF_BELGE_NO", "KALEM_KOD", "KALEM_AD", "KALEM_MIKTAR", "KALEM_FIYAT", "ISK_ORAN", "TUTAR"})
        QParca->field(QLatin1String(f)).setVisible(true);
    // The line number and the amounts that follow from other columns are not typed, since a typed
    // amount could disagree with its quantity, price and percentages.
    for (const char *f : {"SIRA_NO", "TUTAR", "TUTAR2", "KALAN", "MUSTERI_ISK", "MUSTERI_TUTAR"}) QParca->field(QLatin1String(f)).setReadOnly(true);

    buildStaff();

    QVBoxLayout *lay = contentLayout();
    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    FormBoxes boxes(head, g, QForm, 8);
    // The check-item pair is reused here only as column and caption; these fields have nothing to
    // do with the check list.
    for (const auto &[f, c] : QVector<ApCheckItem>{{"BEL_ID", "Form No"}, {"BEL_BAYI", "Bayi"}, {"BEL_TARIH", "Tarih"},
                                                 {"BEL_PER_KOD", "Hazırlayan"}, {"BEL_SASE_NO", "Şase No"}, {"BEL_MOTOR_NO", "Motor No"},
                                                 {"BEL_PLAKA", "Plaka"}, {"BEL_MODEL", "Model"}, {"BEL_MODEL_YIL", "Model Yılı"},
                                                 {"BEL_ARAC_YAS", "Araç Yaşı"}, {"BEL_RENK", "Renk"}, {"BEL_KM", "Km"},
                                                 {"BEL_TRAFIK_TRH", "Trafiğe Çıkış"}, {"BEL_RUHSAT_SERINO", "Ruhsat Seri No"},
                                                 {"BEL_MUAYENE_TRH", "Muayene Trh(TÜV)"}, {"BEL_CARI_KOD", "Müşteri"},
                                                 {"BEL_CARI_AD", "Firma Adı"}, {"BEL_CARI_IRT", "İrtibat Kişi"}, {"BEL_CARI_TEL1", "Tel"},
                                                 {"BEL_CARI_TEL2", "Cep"}, {"BEL_VD", "Vergi Dairesi"}, {"BEL_VNO", "Vergi No"}}) {
        DBEdit *e = boxes.edit(f, apS(c));
        // The form's number and dealer are its own: shown, never typed (the editor's own flag,
        // which reading the field keeps).
        if (QByteArray(f) == "BEL_ID" || QByteArray(f) == "BEL_BAYI") e->link().setReadOnly(true);
    }
    lay->addWidget(head);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabEk = new QWidget(tabs);
    auto *el = new QGridLayout(tabEk);
    // Makes a memo bound to a header column and named after it, so BEL_CEVAP becomes memBEL_CEVAP.
    // The caller places it in a layout.
    auto memo = [&](QWidget *owner, const char *field) {
        auto *m = new DBMemo(owner);
        m->setObjectName(QStringLiteral("mem") + QLatin1String(field));
        m->setDataBinding(QForm, QLatin1String(field));
        return m;
    };
    el->addWidget(new QLabel(QStringLiteral("Notlar 1"), tabEk), 0, 0);
    el->addWidget(memo(tabEk, "BEL_ACIKLAMA1"), 1, 0);
    el->addWidget(new QLabel(QStringLiteral("Notlar 2"), tabEk), 0, 1);
    el->addWidget(memo(tabEk, "BEL_ACIKLAMA2"), 1, 1);
    el->addWidget(new QLabel(QStringLiteral("Merkez Cevap"), tabEk), 2, 0);
    el->addWidget(memo(tabEk, "BEL_CEVAP"), 3, 0, 1, 2);
    tabs->addTab(tabEk, apS(" Ek Bilgi "));

    // Check list, free text and the cost block, scrolled.
    tabKontrol = new QWidget(tabs);
    auto *kScroll = new QScrollArea(tabKontrol);
    // Lets the inner widget grow with the scroll area; without it the check list would keep its
    // own size in a larger window.
    kScroll->setWidgetResizable(true);
    auto *inner = new QWidget(kScroll);
    auto *kl = new QGridLayout(inner);
    int gi = 0;
    for (const ApCheckGroup &grp : apCheckGroups()) {
        auto *box = new QGroupBox(apS(grp.caption), inner);
        auto *bl = new QGridLayout(box);
        int r = 0;
        for (const ApCheckItem &it : grp.items) {
            const QString c = QLatin1String(it.column);
            if (apIsTextItem(c)) {
                auto *e = new DBEdit(box);
                e->setObjectName(QStringLiteral("ed") + c);
                e->setDataBinding(QForm, c);
                bl->addWidget(new QLabel(apS(it.caption), box), r, 0);
                bl->addWidget(e, r++, 1);
            } else {
                auto *cb = new DBCheckBox(box);
                cb->setObjectName(QStringLiteral("cb") + c);
                cb->setText(apS(it.caption));
                // Ticked is stored as 1 and unticked as 0. printDocument relies on this when it
                // prints an X for the value 1.
                cb->setValues(1, 0);
                cb->setDataBinding(QForm, c);
                bl->addWidget(cb, r++, 0, 1, 2);
            }
        }
        // Four boxes to a row: the sixth group has index 5 and lands in row 1, column 1.
        kl->addWidget(box, gi / 4, gi % 4);
        ++gi;
    }
    auto *free = memo(inner, "BEL_ACIKLAMA");
    // Starts below the last group. With 23 groups the last box sits in row 5, so the label goes to
    // row 6 and the memo to row 7, where the cost box takes columns 2 and 3 beside it.
    kl->addWidget(new QLabel(apS("Açıklama"), inner), gi / 4 + 1, 0);
    kl->addWidget(free, gi / 4 + 2, 0, 1, 2);
    auto *cost = new QGroupBox(apS("Yaklaşık Onarım Mas. (KDV Dahil) "), inner);
    cost->setObjectName(QStringLiteral("pnlMasraf"));
    FormBoxes costBoxes(cost, new QGridLayout(cost), QForm, 4);
    for (const ApCheckItem &it : apCostItems()) {
        DBEdit *e = costBoxes.edit(it.column, apS(it.caption));
        costEditors << e;
        // After the editor has written its value.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // The queued call has this form as its context, so Qt drops it when the form is
            // destroyed first. RunGuarded is inside the queued part, because a guard around
            // invokeMethod would already have ended when the sum is computed.
            QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { recomputeCostTotal(); }); }, Qt::QueuedConnection);
        });
    }
    DBEdit *tpl = costBoxes.edit("MAS_TPL", QStringLiteral("Toplam"));
    // The total comes from recomputeCostTotal, and a typed value would be replaced at the next
    // change or save.
    tpl->setReadOnly(true);
    kl->addWidget(cost, gi / 4 + 2, 2, 1, 2);
    kScroll->setWidget(inner);
    auto *kv = new QVBoxLayout(tabKontrol);
    kv->addWidget(kScroll);
    tabs->addTab(tabKontrol, apS("Kontrol Noktaları"));

    tabParca = new QWidget(tabs);
    auto *pl = new QVBoxLayout(tabParca);
    auto *pb = new QHBoxLayout;
    btnParcaEkle = AddFormButton(tabParca, pb, "btnParcaEkle", apS("Parça Ekle"), [this] { addPart(); });
    pb->addStretch();
    pl->addLayout(pb);
    auto *pm = new DatasetModel(QParca, tabParca);
    // Both the model and the grid are given the write right, so a user who may only read cannot
    // change a cell.
    pm->setEditable(m_write);
    gridParca = new GridView(tabParca, QStringLiteral("gridParca"));
    gridParca->setModel(pm);
    gridParca->setEditable(m_write);
    gridParca->setFooterVisible(true);
    LinkGridCursor(gridParca, QParca);
    pl->addWidget(gridParca);
    tabs->addTab(tabParca, apS("Parça Listesi"));
    lay->addWidget(tabs, 1);

    // The print block: on paper only.
    pnlPrint = new QWidget(this);
    pnlPrint->setObjectName(QStringLiteral("pnlPrint"));
    // Stays hidden except while printClick shows the preview.
    pnlPrint->hide();

    btnSorgula = addLeftButton("btnSorgula", QStringLiteral("Merkezden Sorgula"), [this] { checkVehicle(); });
    btnDokuman = addLeftButton("btnDokuman", apS("Döküman Ekle"), [this] { openDocuments(); });
    btnYazdir = addLeftButton("btnYazdir", apS("Yazdır"), [this] { printClick(); });
    btnKaydet = addButton("btnKaydet", QStringLiteral("&Kaydet"), [this] { save(); });
    btnVazgec = addButton("btnVazgec", apS("&Vazgeç"), [this] { cancelChanges(); });
    btnKapat = addButton("btnKapat", QStringLiteral("Kapa&t"), [this] { closeForm(QDialog::Accepted); });
    // Every way out refuses while the form or its parts hold a change, and returns the form's number.
    setCloseRule([this] {
        // RefuseUnsaved returns a check, and the second pair of brackets runs it at once. The
        // result is set only after it passes, so a refused close leaves m_result as it was. A form
        // that does not exist gives -1, which ShowAppraisalForm returns to its caller.
        if (!RefuseUnsaved({QForm, QParca})()) return false;
        m_result = m_exists && m_no > 0 ? m_no : -1;
        return true;
    });

    btnKaydet->setEnabled(m_write);
    // The slots are tested once, while the form is built, so they have to be filled before the
    // editor opens. An empty slot leaves its button disabled.
    btnParcaEkle->setEnabled(m_write && bool(Neighbours().pickStockItem));
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
    resize(1250, 800);
}

// Brings the form back to what the database holds, at opening and after a save. The header is
// reopened before applyLock so that the lock is set for the record as just read, and the staff and
// the lines follow.
void TFormOBAracEkspertiz::reload()
{
    m_reloading = true;
    reopenHeader();
    applyLock();
    reopenStaffAndLines(true);
    for (int i = 0; i < QParca->fieldCount(); ++i) {
        const Field &f = QParca->fieldAt(i);
        // The grid need not have a column for each field, and the setters below are used only for
        // columns it has.
        if (gridParca->columnIndex(f.name()) < 0) continue;
        gridParca->setColumnCaption(f.name(), f.displayLabel());
        gridParca->setColumnVisible(f.name(), f.isVisible());
        // An empty value list or format is skipped, so the column keeps what the grid already
        // uses.
        if (!f.valueList().isEmpty()) gridParca->setColumnValueList(f.name(), f.valueList());
        if (!f.displayFormat().isEmpty()) gridParca->setColumnFormat(f.name(), f.displayFormat());
    }
    // Set again on each reload, together with the other column settings, after the lines have been
    // reopened.
    gridParca->setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    m_reloading = false;
}

QString TFormOBAracEkspertiz::statusRefusal(int status) const
{
    // An empty text means that changes are allowed, which is so for status 0 and 30. For every
    // other status the returned text tells the user why not.
    return status == 0 || status == 30 ? QString() : apS("Bilgileri değiştirmek için statü uygun değil! (Taslak/Düzelt statüsünde olmalı) ");
}

void TFormOBAracEkspertiz::recomputeCostTotal()
{
    // The call from the cost editors arrives later through the event queue, when the header may
    // already have left edit mode, and a value can be set only while it is being edited.
    if (!QForm->isEditing()) return;
    qlonglong sum = 0;
    // The number is padded to two digits, so 3 gives MAS_03 and 12 gives MAS_12. Amounts are added
    // as whole numbers in 64 bits.
    for (int i = 1; i <= 15; ++i) sum += QForm->field(QStringLiteral("MAS_%1").arg(i, 2, 10, QLatin1Char('0'))).asLargeInt();
    QForm->setValue(QStringLiteral("MAS_TPL"), sum);
}

bool TFormOBAracEkspertiz::vehicleAgrees()
{
    // Takes the values now in the header, saved or not, so a changed chassis number, model or
    // first registration date is checked before it is stored.
    return CheckVehicleAgainstCentre(QForm->field(QStringLiteral("BEL_SASE_NO")).asString(), QForm->field(QStringLiteral("BEL_MODEL")).asString(),
                                     QForm->field(QStringLiteral("BEL_TRAFIK_TRH")).asDateTime());
}

void TFormOBAracEkspertiz::vehicleCardAndRefresh()
{
    const QString chassis = QForm->field(QStringLiteral("BEL_SASE_NO")).asString();
    if (chassis.isEmpty()) return;
    // An empty answer from the vehicle card leaves the header as it is; any other answer copies
    // the vehicle and owner data again.
    if (!ShowVehicleCard(chassis, false).isEmpty()) refreshVehicleData();
}

// Copies the vehicle and its owner from ARAC and CARI into the header. False means that the form
// does not exist or the chassis number was not found, and the header is then unchanged. The new
// values are only in memory until save.
bool TFormOBAracEkspertiz::refreshVehicleData()
{
    if (!m_exists) return false;
    // The columns are read by position below, so their order is part of the contract. COALESCE
    // keeps a missing second name from turning the whole joined name into null. The colour
    // subquery needs LIMIT 1 because several models may share a colour code and a scalar subquery
    // may return only one row.
    const QVariantList r =
        SelectRow(QStringLiteral(
                      "SELECT A.SASE_NO, A.MOTOR_NO, A.PLAKA, A.ARC_MODEL_KODU, "
                      "(SELECT R.ARC_RENK_ADI FROM RENK R WHERE R.ARC_RENK_KODU = A.ARC_RENK_KODU ORDER BY R.MODEL_KOD LIMIT 1), "
                      "A.ARC_MODEL_TRH, A.GARANTI_BAS, A.CARI_KOD, "
                      "TRIM(COALESCE(C.FIRMA_ADI, '') || ' ' || COALESCE(C.FIRMA_ADI2, '')), "
                      "TRIM(COALESCE(C.YETKILI_ADI, '') || ' ' || COALESCE(C.YETKILI_SOYAD, '')), C.TEL1, C.TEL3, C.VD, C.VN "
                      "FROM ARAC A LEFT JOIN CARI C ON C.CARI_KOD = A.CARI_KOD WHERE A.SASE_NO = :S"),
                  {{"S", QForm->field(QStringLiteral("BEL_SASE_NO")).asString()}});
    if (r.isEmpty() || r.value(0).isNull()) {
        ShowWarning(apS("Araç Bulunamadı!"));
        return false;
    }
    // Edit mode starts only after the vehicle has been found, so a failed search does not mark the
    // header as changed.
    headerIntoEdit();
    const int modelYear = r.value(5).toInt();
    const QStringList cols{"BEL_SASE_NO", "BEL_MOTOR_NO", "BEL_PLAKA", "BEL_MODEL", "BEL_RENK", "BEL_MODEL_YIL"};
    // The first six names match columns 0 to 5 of the query, so the two lists have to be changed
    // together.
    for (int i = 0; i < cols.size(); ++i) QForm->setValue(cols[i], r.value(i));
    // The year comes from the server, so a wrong clock on the workstation does not change the age.
    QForm->setValue(QStringLiteral("BEL_ARAC_YAS"), VehicleAge(ServerToday().year(), modelYear));
    QForm->setValue(QStringLiteral("BEL_TRAFIK_TRH"), r.value(6));
    QForm->setValue(QStringLiteral("BEL_CARI_KOD"), r.value(7));
    QForm->setValue(QStringLiteral("BEL_CARI_AD"), r.value(8));
    QForm->setValue(QStringLiteral("BEL_CARI_IRT"), r.value(9));
    QForm->setValue(QStringLiteral("BEL_CARI_TEL1"), r.value(10));
    // The second phone of the form is filled from TEL3 of the customer, column 11 of the query;
    // TEL1 is column 10.
    QForm->setValue(QStringLiteral("BEL_CARI_TEL2"), r.value(11));
    QForm->setValue(QStringLiteral("BEL_VD"), r.value(12));
    QForm->setValue(QStringLiteral("BEL_VNO"), r.value(13));
    // The mileage is not part of the query, so the old reading is cleared and has to be entered
    // anew for this vehicle.
    QForm->setValue(QStringLiteral("BEL_KM"), QVariant());
    return true;
}

void TFormOBAracEkspertiz::checkVehicle()
{
    if (!m_exists) return;
    // Agreement only produces a message. A mismatch opens the vehicle card, from which the header
    // can be refreshed, but nothing is saved here.
    if (vehicleAgrees()) {
        ShowInfo(apS("Araç bilgileri merkezden kontrol edilmiştir."));
        return;
    }
    ShowWarning(apS("Araç bilgileri merkezdeki bilgilerle uyumsuz. Lütfen araç bilgilerini güncelleyiniz!"));
    vehicleCardAndRefresh();
}

// Writes header and lines and returns true only when they were stored. False also covers a form
// without changes, a user without the write right and a vehicle that does not agree with the
// centre, so it does not by itself mean a database error.
bool TFormOBAracEkspertiz::save()
{
    if (!m_exists || !m_write || !hasPendingChanges()) return false;
    // The header has to be in edit mode even when only a part line changed, because the total, the
    // date and the change stamp are set on it below.
    if (!QForm->isEditing()) QForm->edit();
    if (!vehicleAgrees()) {
        ShowWarning(apS("Araç bilgileri merkezdeki bilgilerle uyumsuz. Lütfen araç bilgilerini güncelleyiniz!"));
        vehicleCardAndRefresh();
        // Saving stops even when the card has just refreshed the data, so the user sees the new
        // values and has to save again.
        return false;
    }
    // The sum queued by a cost editor may not have run yet when the save starts, for example by a
    // shortcut key, so it is computed here directly.
    recomputeCostTotal();
    // An empty date is filled from the server; a date already entered is kept.
    if (QForm->field(QStringLiteral("BEL_TARIH")).isNull()) QForm->setValue(QStringLiteral("BEL_TARIH"), ServerNowAsDate());
    stampChange();
    // A cell editor that is still open holds its value outside QParca, so it is closed into the
    // dataset before the lines are written.
    gridParca->commitEdits();
    // When this fails the method returns before reload, which would otherwise replace the unsaved
    // edits with the stored data.
    if (!SaveCachedDatasets(MainConnection(), {QForm, QParca})) return false;
    reload();
    return true;
}

void TFormOBAracEkspertiz::addPart() { addPickedPart(false); }

void TFormOBAracEkspertiz::openDocuments()
{
    // The slot is tested again although the button is disabled without it, because calling an
    // empty std::function throws.
    if (m_exists && Neighbours().showDocuments) Neighbours().showDocuments(108, m_no, 0, 1);
}

// Turns the current header into bands in their printing order: title, header lines, check list,
// costs, total, remarks. It only reads QForm and does not look at pending changes; printClick
// refuses to print while there are any.
PrintDocument TFormOBAracEkspertiz::printDocument() const
{
    PrintDocument d;
    d.title = apS("DETAY EKSPERTİZ FORMU");
    d.bands << PrintBand{PrintBand::Title, 0, d.title};
    // Captures the document by reference, so each call appends at the current end and the order of
    // the calls is the order on paper.
    auto line = [&](const QString &t) { d.bands << PrintBand{PrintBand::Criteria, 0, t}; };
    const auto v = [this](const char *f) { return QForm->field(QLatin1String(f)).asString(); };
    const QString preparer = staffName(QForm->value(QStringLiteral("BEL_PER_KOD")));
    line(apS("2.EL EKSPERTİZ") + apS("    Marka: ") + v("MARKA") + apS("    Araç Tipi: ") + v("BEL_MODEL") + QStringLiteral(" ") + v("MODEL_ADI"));
    line(apS("Eksper: ") + preparer + apS("    Ekspertiz Tarihi: ") + v("BEL_TARIH") + apS("    Yetkili Servis: ") +
         v("BEL_BAYI") + QStringLiteral(" ") + v("BAYI_ADI"));
    line(apS("Şase No: ") + v("BEL_SASE_NO") + apS("    Motor No: ") + v("BEL_MOTOR_NO") + apS("    Plaka: ") + v("BEL_PLAKA") +
         apS("    Model Yılı: ") + v("BEL_MODEL_YIL") + apS("    Araç Yaşı: ") + v("BEL_ARAC_YAS") + apS("    Km: ") + v("BEL_KM") +
         apS("    Renk: ") + v("BEL_RENK"));
    line(apS("Müşteri: ") + v("BEL_CARI_AD") + apS("    İrtibat: ") + v("BEL_CARI_IRT") + apS("    Tel: ") + v("BEL_CARI_TEL1"));
    // The three widths add up to 100, and each detail band below fills the same three cells.
    d.columns = {{apS("Bölüm"), 30}, {apS("Kontrol"), 50}, {apS("Değer"), 20}};
    d.bands << PrintBand{PrintBand::ColumnHeader};
    for (const ApCheckGroup &grp : apCheckGroups()) {
        for (const ApCheckItem &it : grp.items) {
            const QString c = QLatin1String(it.column);
            // Text items print their stored value. A tick prints X for 1 and an empty cell for
            // anything else, so unticked points still appear on the form.
            const QString value = apIsTextItem(c) ? QForm->field(c).asString() : (QForm->field(c).asInteger() == 1 ? QStringLiteral("X") : QString());
            d.bands << PrintBand{PrintBand::Detail, 0, {}, {apS(grp.caption), apS(it.caption), value}};
        }
    }
    for (const ApCheckItem &it : apCostItems())
        d.bands << PrintBand{PrintBand::Detail, 0, {}, {apS("Yaklaşık Onarım Mas. (KDV Dahil) "), apS(it.caption), QForm->field(QLatin1String(it.column)).asString()}};
    // Prints the stored total instead of adding the lines again; save has refreshed it before the
    // form could be printed.
    d.bands << PrintBand{PrintBand::Summary, 0, {}, {QStringLiteral("Toplam"), QString(), v("MAS_TPL")}};
    line(apS("Açıklama: ") + v("BEL_ACIKLAMA"));
    d.footerFields << PrintPageField{QStringLiteral("Form No: ") + v("BEL_ID"), Qt::AlignLeft};
    return d;
}

void TFormOBAracEkspertiz::printClick()
{
    if (!m_exists) return;
    // The paper must match the stored record, so unsaved changes have to be saved first.
    if (hasPendingChanges()) {
        ShowWarning(apS("Sakladıktan sonra yazdırınız!"));
        return;
    }
    pnlPrint->show();
    PreviewDocument(printDocument(), this);
    pnlPrint->hide();
}

// Opens the editor as a modal dialog and returns the form's number. It returns -1 for form type 0,
// without the right, for a form that does not exist and when a failure cuts the dialog short.
int ShowAppraisalForm(int formType, int formNo)
{
    if (formType == 0) return -1;
    if (Rights::Is(CurrentUser.exper, "H")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    int result = -1;
    RunGuarded([&] {
        // The active modal window becomes the parent, so the editor opens above a list or dialog
        // that is already blocking the program. The editor lives only inside this block, so its
        // result is copied out before it is destroyed.
        TFormOBAracEkspertiz f(formType, formNo, QApplication::activeModalWidget());
        Ui().execDialog(&f);
        result = f.result();
    });
    return result;
}
