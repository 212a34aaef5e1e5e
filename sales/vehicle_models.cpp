/*
 * Edits vehicle models on a card and lists them with search, filter, a few in-grid edits and
 * delete. The card holds the whole MODEL row in one dataset that the editors are bound to, while
 * accessories, colours and the picture live in tables of their own. For a stored model these
 * extras are written as soon as they are chosen; for a new one they wait in the pending members
 * until saveCard has a code to write them under. The list opens the card through EditVehicleModel
 * and goes to the code it returns, which is empty when nothing was saved. Both forms register the
 * value lists first, because their columns refer to them by name.
 */
#include "sales/vehicle_models.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/settings/settings_store.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCompleter>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Called by the card and the list; the flag makes the second and later calls return at once. The
// first part of a pair is what the table stores, so changing it would orphan stored rows, while
// the text can change freely.
void registerModelLists()
{
    static bool done = false;
    if (done) return;
    done = true;
    auto &v = ValueLists::instance();
    v.put(QStringLiteral("cxModelVites"), ValueLists::pairs({{QStringLiteral("O"), QStringLiteral("Otomatik")},
                                                             {QStringLiteral("V"), QStringLiteral("Düz")}}));
    v.put(QStringLiteral("cxModelYakit"),
          ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Benzinli")}, {QStringLiteral("D"), QStringLiteral("Dizel")},
                             {QStringLiteral("L"), QStringLiteral("LPG")}, {QStringLiteral("E"), QStringLiteral("Elektrikli")},
                             {QStringLiteral("C"), QStringLiteral("CNG")}}));
    v.put(QStringLiteral("cxModelCins"),
          ValueLists::pairs({{QStringLiteral("OM"), QStringLiteral("Binek")}, {QStringLiteral("HT"), QStringLiteral("Hafif Ticari")},
                             {QStringLiteral("IM"), QStringLiteral("Ağır Ticari")}, {QStringLiteral("OB"), QStringLiteral("Otobüs")},
                             {QStringLiteral("ZZ"), QStringLiteral("Diğer")}}));
    v.put(QStringLiteral("cxModelOrg"), ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")},
                                                           {4, QStringLiteral("İş Makinesi")}, {0, QStringLiteral("Diğer")}}));
    // The same stored numbers as cxModelOrg with short texts for the grid: 4 reads "İş Makinesi"
    // on the card and "IM" in the list. A code added to one list has to be added to the other.
    v.put(QStringLiteral("cxModelOrgKisa"), ValueLists::pairs({{1, QStringLiteral("OM")}, {2, QStringLiteral("OB")},
                                                               {4, QStringLiteral("IM")}, {0, QStringLiteral("ZZ")}}));
}

// The claim vehicle types (claim codes of kind 13), as a value list.
void registerClaimVehicleTypes()
{
    // There is no flag here, unlike the fixed lists: the query runs again for each card or list
    // that is opened, so a type added in the database shows up without a restart.
    QVector<ValueListItem> items;
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 13 ORDER BY CC_KOD"));
    for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString(), {}, -1, 0});
    ValueLists::instance().put(QStringLiteral("cxClaimAracTip"), items);
}

// Reading and writing the fit setting both go through this name, so the two can't drift apart.
QString picturesKey() { return QStringLiteral("ModelKart"); }

} // namespace

// --- the check list -----------------------------------------------------------------------

TFormAksSec::TFormAksSec(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormAksSec"));
    resize(420, 480);
    QVBoxLayout *lay = contentLayout();
    lblBaslik = new QLabel(this);
    lblBaslik->setObjectName(QStringLiteral("lblBaslik"));
    lay->addWidget(lblBaslik);
    CheckList = new QListWidget(this);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    // A fixed-width font, because addLine pads the code with spaces to line the names up.
    CheckList->setFont(QFont(QStringLiteral("Monospace")));
    lay->addWidget(CheckList, 1);
    // The two buttons differ in the result alone. The dialog writes nothing itself; chooseDetail
    // reads the ticks after Accepted and drops them otherwise.
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { closeForm(QDialog::Accepted); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("Vazgeç"), [this] { closeForm(QDialog::Rejected); });
}

// Pads the code to eight characters on the right, so "A1" and "Klima" give "A1", six spaces,
// "-Klima". A longer code is not cut, its name just starts further right.
void TFormAksSec::addLine(const QString &code, const QString &text, bool ticked)
{
    auto *item = new QListWidgetItem(QStringLiteral("%1-%2").arg(code, -8).arg(text), CheckList);
    // The bare code is kept beside the text, so tickedCodes need not take the padded text apart.
    item->setData(Qt::UserRole, code);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// The codes come back in the order the lines were added, which for chooseDetail is the order of
// the code.
QStringList TFormAksSec::tickedCodes() const
{
    QStringList codes;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked) codes << CheckList->item(i)->data(Qt::UserRole).toString();
    return codes;
}

// --- the model card -----------------------------------------------------------------------

const TFormModelSakla::Detail &TFormModelSakla::accessoryDetail()
{
    // Describes one link table: the table and its code column, then the master table with its code
    // and name columns, then the dialog's title and label. The names are put into the SQL text as
    // they are, so they must stay constants and not come from input.
    static const Detail d{QStringLiteral("MODELAKS"), QStringLiteral("AKS_KOD"), QStringLiteral("AKSESUAR"),
                          QStringLiteral("AKSESUAR_KODU"), QStringLiteral("AKSESUAR_ADI"),
                          QStringLiteral("Araç Modeli Aksesualarını Seç"), QStringLiteral("Aksesuar Listesi")};
    return d;
}

// The link holds just a colour code, without the type and model that are part of the colour's key.
// A model linked to a code therefore does not tell an inside from an outside colour.
const TFormModelSakla::Detail &TFormModelSakla::colourDetail()
{
    static const Detail d{QStringLiteral("MODELRNK"), QStringLiteral("RENK_KOD"), QStringLiteral("RENK"),
                          QStringLiteral("ARC_RENK_KODU"), QStringLiteral("ARC_RENK_ADI"), QStringLiteral("Araç Renkleri Seç"),
                          QStringLiteral("Renkler")};
    return d;
}

// Builds the card in a fixed order: value lists, the row, its statements, the editors, the
// picture, and the row's state last. The editors need the open row, and the closing part disables
// buttons that must exist by then.
TFormModelSakla::TFormModelSakla(const QString &code, bool newRecord, QWidget *parent) : CardDialog(parent)
{
    registerModelLists();
    registerClaimVehicleTypes();
    setObjectName(QStringLiteral("FormModelSakla"));
    setWindowTitle(QStringLiteral("Model-Tip Kayıt"));
    // One right decides for the whole card. The handlers that change something test this flag
    // again besides the disabled buttons.
    m_readOnly = !Rights::CanWrite(CurrentUser.diger05);

    // The whole row: columns the card does not show are written back as they were read.
    QModel = new Dataset(&MainConnection(), this);
    QModel->setObjectName(QStringLiteral("QModel"));
    QModel->setSql(QStringLiteral("SELECT * FROM MODEL WHERE ARC_MODEL_KODU = :KOD"));
    QModel->setParam(QStringLiteral("KOD"), newRecord ? QString() : code);
    // The statements below are built from the columns of this result, so it is opened first, for a
    // new model too.
    QModel->open();
    QStringList sets, names, params;
    // Each column goes into the three lists, for instance as "MARKA", ":MARKA" and "MARKA =
    // :MARKA". A column added to the table is picked up here without a change.
    for (const QString &c : QModel->fieldNames()) {
        names << c;
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    QModel->setInsertSql(QStringLiteral("INSERT INTO MODEL (%1) VALUES (%2)").arg(names.join(u", "), params.join(u", ")));
    // The model code is itself in SET and can be changed, so the row is found by the code it had
    // before the edit.
    QModel->setModifySql(QStringLiteral("UPDATE MODEL SET %1 WHERE ARC_MODEL_KODU = :OLD_ARC_MODEL_KODU").arg(sets.join(u", ")));
    // A new model starts as not orderable, neither firm nor advance, until someone ticks the
    // boxes.
    QModel->onNewRecord = [](Dataset &d) {
        d.setValue(QStringLiteral("D_BASI_STK_MIK"), 1);
        d.setValue(QStringLiteral("SIP_VERILEBILIR"), false);
        d.setValue(QStringLiteral("POQ_VER"), false);
    };
    QModel->beforePost = [](Dataset &d) {
        const QString series = d.value(QStringLiteral("ARC_SERI")).toString();
        // The Turkish locale is needed here: it turns "i" into "İ" and "ı" into "I", where the
        // plain conversion would make both "I". The value is set only when it differs.
        const QString upper = QLocale(QLocale::Turkish).toUpper(series);
        if (upper != series) d.setValue(QStringLiteral("ARC_SERI"), upper);
    };
    for (const char *f : {"ALISFIYAT_TL", "ALISFIYAT_DOVIZ", "MALIYET_FYT_TL", "MALIYET_FYT_DOVIZ", "SATIS_FIYAT_TL",
                          "SATIS_FIYAT_DOVIZ"})
        QModel->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *f : {"MBAK_ILK_KM", "MBAK_PER_KM"}) QModel->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,##0.##"));
    // Filled when the row was found, not when a code was passed. With a code that does not exist
    // the card therefore behaves as for a new model.
    if (!QModel->isEmpty()) m_storedCode = QModel->value(QStringLiteral("ARC_MODEL_KODU")).toString();

    QVBoxLayout *lay = contentLayout();
    auto *title = new QLabel(QStringLiteral("Araç Model Kartı"), this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    lay->addWidget(title);

    auto *columns = new QHBoxLayout;
    lay->addLayout(columns, 1);
    // The helpers below keep the long editor list short. This one adds a titled box to a column
    // and returns its form layout, which the following rows go into.
    auto group = [this](const QString &caption, QBoxLayout *into) {
        auto *g = new QGroupBox(caption, this);
        auto *f = new QFormLayout(g);
        f->setLabelAlignment(Qt::AlignRight);
        into->addWidget(g);
        return f;
    };
    // The object name "ed" plus the column is what editor() finds. Length 0 sets no typing limit,
    // as for the prices and intervals.
    auto edit = [this](QFormLayout *f, const char *column, const QString &caption, int length = 0) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(column));
        if (length > 0) e->setMaxLength(length);
        e->setDataBinding(QModel, QLatin1String(column));
        f->addRow(caption, e);
        return e;
    };
    auto combo = [this](QFormLayout *f, const char *column, const QString &caption, const QString &list) {
        auto *c = new DBComboBox(this);
        c->setObjectName(QStringLiteral("ed") + QLatin1String(column));
        c->setValueList(list);
        c->setDataBinding(QModel, QLatin1String(column));
        f->addRow(caption, c);
        return c;
    };
    // Returns the editor together with its list, because the main model's list is needed again
    // when one is chosen. The statement must name the columns KOD and AD; further columns are
    // loaded but not shown.
    auto lookup = [this](QFormLayout *f, const char *column, const QString &caption, const QString &sql) {
        auto *list = new Dataset(&MainConnection(), this);
        list->setSql(sql);
        list->open();
        auto *c = new DBLookupCombo(this);
        c->setObjectName(QStringLiteral("ed") + QLatin1String(column));
        c->setListSource(list, QStringLiteral("KOD"), QStringLiteral("KOD;AD"));
        c->setDataBinding(QModel, QLatin1String(column));
        f->addRow(caption, c);
        return std::make_pair(c, list);
    };
    // The caption sits on the box itself, so the row's label stays empty. The column stores true
    // or false.
    auto check = [this](QFormLayout *f, const char *column, const QString &caption) {
        auto *c = new DBCheckBox(this);
        c->setObjectName(QStringLiteral("ed") + QLatin1String(column));
        c->setText(caption);
        c->setValues(true, false);
        c->setDataBinding(QModel, QLatin1String(column));
        f->addRow(QString(), c);
        return c;
    };

    auto *left = new QVBoxLayout;
    auto *middle = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 1);

    QFormLayout *g = group(QStringLiteral("Model"), left);
    edit(g, "ARC_MODEL_KODU", QStringLiteral("Model Kodu"), 15);
    edit(g, "ARC_MODEL_ADI", QStringLiteral("Model Adı"), 40);
    edit(g, "RAPOR_TEXT1", QStringLiteral("Rapor Text"), 20);
    // The columns after AD are not for the combo: mainModelChosen copies them from the chosen row
    // into the model.
    auto [kasa, mainModels] = lookup(g, "MODEL", QStringLiteral("Kasa Modeli"),
                                     QStringLiteral("SELECT MODEL_KOD AS KOD, MODEL_AD AS AD, ISCILIK_KOD, MARKA, BAK_ILK_KM,"
                                                    " BAK_PER_KM, KONT_KM FROM MODELKOD ORDER BY MODEL_KOD"));
    cbKasaModeli = kasa;
    QMainModels = mainModels;
    // The activated signal comes from a choice by the user, not from a value set by code. Loading
    // a stored model thus does not copy the main model's values over its own.
    connect(cbKasaModeli, &QComboBox::activated, this, Guarded([this] { mainModelChosen(); }));
    // Read-only because the brand follows the main model; mainModelChosen sets it.
    edit(g, "MARKA", QStringLiteral("Marka"), 15)->setReadOnly(true);
    auto *labour = edit(g, "OZEL1", QStringLiteral("İşçilik Kodu"), 10);
    {
        QStringList codes;
        const PgResult r = MainConnection().exec(
            QStringLiteral("SELECT DISTINCT OZEL1 FROM MODEL WHERE COALESCE(OZEL1, '') <> '' ORDER BY OZEL1"));
        for (int i = 0; i < r.rowCount(); ++i) codes << r.value(i, 0).toString();
        auto *completer = new QCompleter(codes, labour);
        // Unfiltered, so the popup offers the whole set of labour codes in use, whatever was
        // typed. It is a help and not a check: a code outside the list can still be entered.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        labour->setCompleter(completer);
    }
    edit(g, "OZEL2", QStringLiteral("İstiab Haddi"), 10);
    edit(g, "ARC_SERI", QStringLiteral("Araç Seri"), 15);
    combo(g, "CINS", QStringLiteral("Araç Cinsi"), QStringLiteral("cxModelCins"));
    combo(g, "ORG_TIP", QStringLiteral("Organizasyon"), QStringLiteral("cxModelOrg"));
    auto *claimType = new DBComboBox(this);
    claimType->setObjectName(QStringLiteral("edCLAIM_ARCTIP"));
    claimType->setValueList(QStringLiteral("cxClaimAracTip"));
    claimType->setDataBinding(QModel, QStringLiteral("CLAIM_ARCTIP"));
    g->addRow(QStringLiteral("Claim Araç Tipi"), claimType);
    edit(g, "YEDEK6", QStringLiteral("TDT Araç Tipi"), 50);
    check(g, "SIP_VERILEBILIR", QStringLiteral("Kesin Si&p. Verilebilir"));
    check(g, "POQ_VER", QStringLiteral("Ö&n Sip. Verilebilir"));

    g = group(QStringLiteral("Teknik Bilgiler"), middle);
    edit(g, "TRIM_TIP", QStringLiteral("Trim Tipi"), 15);
    edit(g, "GOVDE_TIP", QStringLiteral("Gövde Tipi"), 15);
    edit(g, "MOTOR_TIP", QStringLiteral("Motor Tipi"), 15);
    edit(g, "MOTOR_HACIM", QStringLiteral("Motor Hacmi"), 15);
    edit(g, "MOTOR_GUC", QStringLiteral("Motor Gücü"), 15);
    edit(g, "MOTOR_SILIN_SAY", QStringLiteral("Silindir Sayısı"), 15);
    edit(g, "SANZIMAN_TIPI", QStringLiteral("Şanzıman Tipi"), 20);
    combo(g, "VITES", QStringLiteral("Vites"), QStringLiteral("cxModelVites"));
    combo(g, "YAKIT_TIPI", QStringLiteral("Yakıt Tipi"), QStringLiteral("cxModelYakit"));
    edit(g, "AGIRLIK", QStringLiteral("Ağırlık (kg)"), 15);
    edit(g, "BOY", QStringLiteral("Boy (mm)"), 15);
    edit(g, "EN", QStringLiteral("En (mm)"), 15);
    edit(g, "YUKSEKLIK", QStringLiteral("Yükseklik (mm)"), 15);
    edit(g, "OTURMA_YERI", QStringLiteral("Oturma Yeri"), 15);
    edit(g, "MBAK_ILK_KM", QStringLiteral("İlk Bakım Km"));
    edit(g, "MBAK_PER_KM", QStringLiteral("Bkm.Km.Periyot"));

    g = group(QStringLiteral("Fiyatlar"), right);
    edit(g, "KDV", QStringLiteral("KDV"));
    {
        // Built by hand rather than with the helper, because the row holds a button beside the
        // editor. The object name keeps the same pattern so that editor() finds it too.
        auto *row = new QHBoxLayout;
        auto *tav = new DBEdit(this);
        tav->setObjectName(QStringLiteral("edTAV_KOD"));
        tav->setMaxLength(11);
        tav->setDataBinding(QModel, QStringLiteral("TAV_KOD"));
        btnTavSec = NamedButton(this, "btnTavSec", QStringLiteral("Seç"));
        row->addWidget(tav, 1);
        row->addWidget(btnTavSec);
        g->addRow(QStringLiteral("TAV Kodu"), row);
    }
    // The currency chosen here is what btnKurClick later passes to the exchange rate picker.
    lookup(g, "FYT_KUR", QStringLiteral("Fiyat Kuru"),
           QStringLiteral("SELECT DOVIZ_KODU AS KOD, DOVIZ_ADI AS AD FROM DOVIZ ORDER BY DOVIZ_KODU"));
    edit(g, "ALISFIYAT_TL", QStringLiteral("Bayi Alış Fiyatı TL"));
    edit(g, "ALISFIYAT_DOVIZ", QStringLiteral("Bayi Alış Fiyatı Döviz"));
    edit(g, "MALIYET_FYT_TL", QStringLiteral("Min. Satış Fiyatı TL"));
    edit(g, "MALIYET_FYT_DOVIZ", QStringLiteral("Min. Satış Fiyatı Döviz"));
    edit(g, "SATIS_FIYAT_TL", QStringLiteral("Bayi Satış Fiyatı TL"));
    edit(g, "SATIS_FIYAT_DOVIZ", QStringLiteral("Bayi Satış Fiyatı Döviz"));
    btnKur = NamedButton(this, "btnKur", QStringLiteral("Döviz Kuru Trh. Seç"));
    g->addRow(QString(), btnKur);

    auto *pictureBox = new QGroupBox(QStringLiteral("Resim"), this);
    auto *pl = new QVBoxLayout(pictureBox);
    auto *scroll = new QScrollArea(pictureBox);
    // Made without a parent: the scroll area takes ownership in setWidget.
    imgResim = new QLabel;
    imgResim->setObjectName(QStringLiteral("imgResim"));
    imgResim->setAlignment(Qt::AlignCenter);
    scroll->setMinimumSize(220, 140);
    scroll->setWidget(imgResim);
    scroll->setWidgetResizable(true);
    pl->addWidget(scroll, 1);
    auto *pictureButtons = new QHBoxLayout;
    btnResim = NamedButton(pictureBox, "btnResim", QStringLiteral("Resim Yükle"));
    cbSigdir = new QCheckBox(QStringLiteral("Sığdır"), pictureBox);
    cbSigdir->setObjectName(QStringLiteral("cbSigdir"));
    // Just a stored "0" turns the fit off, so a user without the setting gets the fitted picture.
    cbSigdir->setChecked(GetRegistryValue(QString(), picturesKey(), QStringLiteral("Sigdir"), StoreRegistry) != u"0");
    pictureButtons->addWidget(btnResim);
    pictureButtons->addWidget(cbSigdir);
    pl->addLayout(pictureButtons);
    right->addWidget(pictureBox, 1);
    // Connected after the stored state was restored above, so opening the card neither writes the
    // setting back nor draws before the picture is loaded.
    connect(cbSigdir, &QCheckBox::toggled, this, [this](bool on) {
        RunGuarded([on] { SetRegistryValue(QString(), picturesKey(), QStringLiteral("Sigdir"), StoreRegistry, on ? QStringLiteral("1") : QStringLiteral("0")); });
        drawPicture();
    });

    btnAksesuar = addButton("btnAksesuar", QStringLiteral("Aksesuar Seç"), [this] { btnAksesuarClick(); });
    btnRenk = addButton("btnRenk", QStringLiteral("Renk Seç"), [this] { btnRenkClick(); });
    addCardButtons(QModel, QStringLiteral("Sakla"), QStringLiteral("Vazgeç"));
    connect(btnResim, &QPushButton::clicked, this, Guarded([this] { btnResimClick(); }));
    connect(btnTavSec, &QPushButton::clicked, this, Guarded([this] { btnTavSecClick(); }));
    connect(btnKur, &QPushButton::clicked, this, Guarded([this] { btnKurClick(); }));

    if (isStored()) {
        // RESIMLER is shared between kinds of records; the code together with TIP 'M' names the
        // model's picture, as in writePicture.
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT RESIM FROM RESIMLER WHERE KOD = :KOD AND TIP = 'M'"),
                                                 {{QStringLiteral("KOD"), m_storedCode}});
        if (r.rowCount() > 0) m_picture = r.value(0, 0).toByteArray();
    }
    drawPicture();

    if (m_readOnly) {
        // Without the right to change models the card only shows the model.
        QModel->setReadOnly(true);
        // The two extra lists and the picture do not go through the dataset, so making it
        // read-only would not stop them; their buttons are disabled as well.
        for (QPushButton *b : {btnSakla, btnAksesuar, btnRenk, btnResim, btnTavSec, btnKur}) b->setEnabled(false);
    } else if (!isStored()) {
        // A stored model is not put into edit state here, unlike on the small master cards. Code
        // that sets values, such as applyRate and btnTavSecClick, calls edit() first.
        QModel->append();
    }
    resize(1080, 640);
}

// Returns null when the card has no editor for the column, although the row itself may hold that
// column.
QWidget *TFormModelSakla::editor(const QString &column) const
{
    return findChild<QWidget *>(QStringLiteral("ed") + column);
}

// Decides where the extras go: at once into their tables for a stored model, into the pending
// members for a new one.
bool TFormModelSakla::isStored() const
{
    return !m_storedCode.isEmpty();
}

// Carries the main model's values over after a choice in the combo. Brand and labour code follow
// the main model each time, the intervals only fill gaps. Outside edit state, or when the main
// model isn't found in the list, the row stays as it is.
void TFormModelSakla::mainModelChosen()
{
    if (!QModel->isEditing()) return;
    const QString main = QModel->value(QStringLiteral("MODEL")).toString();
    if (!QMainModels->locate(QStringLiteral("KOD"), main)) return;
    auto copy = [this](const char *target, const char *source) {
        const QVariant v = QMainModels->value(QLatin1String(source));
        // Sets the column only when the value differs, so choosing the same main model again does
        // not touch it.
        if (QModel->value(QLatin1String(target)) != v) QModel->setValue(QLatin1String(target), v);
    };
    copy("MARKA", "MARKA");
    copy("OZEL1", "ISCILIK_KOD");
    // Intervals already entered are never overwritten.
    auto fill = [this](const char *target, const char *source) {
        // Zero counts as not entered. With an interval of 15000 on the main model, a 0 here
        // becomes 15000, while 10000 already entered stays.
        if (QModel->field(QLatin1String(target)).asFloat() == 0)
            QModel->setValue(QLatin1String(target), QMainModels->value(QLatin1String(source)));
    };
    fill("MBAK_ILK_KM", "BAK_ILK_KM");
    fill("MBAK_PER_KM", "BAK_PER_KM");
    fill("MKONT_KM", "KONT_KM");
}

// Works out the lira prices from the cost in MALIYET_FYT_USD. A cost of 20000 at a rate of 30
// gives a minimum price of 600000, and with a KAR_ORANI of 10 a sales price of 660000. Both
// targets are overwritten, also when they were typed by hand, but reach the table only with the
// save.
void TFormModelSakla::applyRate(double rate)
{
    if (m_readOnly) return;
    if (!QModel->isEditing()) QModel->edit();
    const double cost = QModel->field(QStringLiteral("MALIYET_FYT_USD")).asFloat() * rate;
    QModel->setValue(QStringLiteral("MALIYET_FYT_TL"), cost);
    QModel->setValue(QStringLiteral("SATIS_FIYAT_TL"), cost + cost * QModel->field(QStringLiteral("KAR_ORANI")).asFloat() / 100);
}

// The picker returns no value when it is closed without a choice, and the prices then stay as they
// are.
void TFormModelSakla::btnKurClick()
{
    if (m_readOnly) return;
    const std::optional<double> rate = PickExchangeRate(this, QModel->value(QStringLiteral("FYT_KUR")).toString());
    if (rate) applyRate(*rate);
}

void TFormModelSakla::btnTavSecClick()
{
    if (m_readOnly) return;
    // Mode 1 opens the tariff list as a picker; an empty code means it was closed and keeps the
    // present tariff.
    const QString code = PickRegistrationTariff(1);
    if (code.isEmpty()) return;
    if (!QModel->isEditing()) QModel->edit();
    QModel->setValue(QStringLiteral("TAV_KOD"), code);
}

// A model not stored yet has no links, so the query is skipped. Table and column names come from
// the constant description, while the model code is bound as a parameter.
QStringList TFormModelSakla::savedCodes(const Detail &d) const
{
    QStringList codes;
    if (!isStored()) return codes;
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE MODEL_KOD = :KOD ORDER BY %1").arg(d.codeColumn, d.table),
        {{QStringLiteral("KOD"), m_storedCode}});
    for (int i = 0; i < r.rowCount(); ++i) codes << r.value(i, 0).toString();
    return codes;
}

// A pending list that is set but empty is not the same as none: it means the user took the ticks
// away. The test is therefore on the optional, not on the length of the list.
QStringList TFormModelSakla::accessories() const
{
    return m_pendingAccessories ? *m_pendingAccessories : savedCodes(accessoryDetail());
}

QStringList TFormModelSakla::colours() const
{
    return m_pendingColours ? *m_pendingColours : savedCodes(colourDetail());
}

// Replaces the model's links as a whole, so the codes passed must be the complete list and not
// just the additions. With A and B stored and B and C passed, two rows go and two come. An empty
// list removes the links. The delete and the inserts belong in one transaction, which chooseDetail
// opens around its call.
void TFormModelSakla::writeDetail(const Detail &d, const QString &model, const QStringList &codes)
{
    PgConnection &c = MainConnection();
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MODEL_KOD = :KOD").arg(d.table), {{QStringLiteral("KOD"), model}});
    for (const QString &code : codes)
        c.exec(QStringLiteral("INSERT INTO %1 (MODEL_KOD, %2) VALUES (:KOD, :DETAY)").arg(d.table, d.codeColumn),
               {{QStringLiteral("KOD"), model}, {QStringLiteral("DETAY"), code}});
}

void TFormModelSakla::chooseDetail(const Detail &d, std::optional<QStringList> &pending)
{
    if (m_readOnly) return;
    // Ticks already waiting for a new model win over the table, so opening the dialog a second
    // time shows the last choice again.
    const QStringList have = pending ? *pending : savedCodes(d);
    TFormAksSec dlg(this);
    dlg.setWindowTitle(d.caption);
    dlg.lblBaslik->setText(d.label);
    // Colours are kept per model and per inside or outside; a code is offered once.
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT %1, min(%2) FROM %3 GROUP BY %1 ORDER BY %1")
                                                 .arg(d.masterCode, d.masterName, d.master));
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString code = r.value(i, 0).toString();
        // The lines come from the master table. A saved link whose code is no longer there gets no
        // line, can't be ticked, and is gone after the next accepted dialog.
        dlg.addLine(code, r.value(i, 1).toString(), have.contains(code));
    }
    if (Ui().execDialog(&dlg) != QDialog::Accepted) return;
    const QStringList ticked = dlg.tickedCodes();
    if (!isStored()) {
        // A model not saved yet: the ticks go in with its save.
        pending = ticked;
        return;
    }
    // For a stored model the choice is written right here, independent of the card's own save:
    // leaving the card with "Vazgeç" does not undo it. The transaction covers the delete and the
    // inserts, so that a failing insert does not leave half a list.
    Transaction tx(MainConnection());
    writeDetail(d, m_storedCode, ticked);
    tx.commit();
}

void TFormModelSakla::btnAksesuarClick()
{
    chooseDetail(accessoryDetail(), m_pendingAccessories);
}

void TFormModelSakla::btnRenkClick()
{
    chooseDetail(colourDetail(), m_pendingColours);
}

// Takes the file's bytes unchanged. A stored model gets the picture at once, a new one keeps it
// pending until the save. A closed file dialog changes nothing.
void TFormModelSakla::btnResimClick()
{
    if (m_readOnly) return;
    const QString file = Ui().openFileName(QStringLiteral("Resim Yükle"), QString(),
                                           QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    if (file.isEmpty()) return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Resim dosyası okunamadı: ") + file);
    const QByteArray data = f.readAll();
    if (!isStored()) {
        m_pendingPicture = data;
    } else {
        writePicture(m_storedCode, data);
    }
    // Set after the write, so if that throws, the card goes on showing the picture it had.
    m_picture = data;
    drawPicture();
}

// Keeps one picture per model: a second one replaces the first through the conflict on KOD and
// TIP. PostgreSQL needs a unique constraint on these two columns for that.
void TFormModelSakla::writePicture(const QString &model, const QByteArray &data)
{
    MainConnection().exec(QStringLiteral("INSERT INTO RESIMLER (KOD, TIP, RESIM) VALUES (:KOD, 'M', :RESIM)"
                                         " ON CONFLICT (KOD, TIP) DO UPDATE SET RESIM = EXCLUDED.RESIM"),
                          {{QStringLiteral("KOD"), model}, {QStringLiteral("RESIM"), data}});
}

void TFormModelSakla::drawPicture()
{
    // Drawn from memory; a model without a picture shows an empty image.
    QPixmap p;
    // Bytes that can't be decoded as an image are shown like a missing picture; m_picture keeps
    // them.
    if (m_picture.isEmpty() || !p.loadFromData(m_picture)) {
        imgResim->clear();
        return;
    }
    // Fitted, the picture takes the box's size and the box scrolls nowhere; otherwise it is
    // shown at its own size and the box scrolls.
    const bool fit = cbSigdir->isChecked();
    // The fit is set on the label by three properties that must change together: scaling, size
    // policy and, below, the minimum size. Ignored tells the layout to disregard the picture's own
    // size, without which a large picture would still stretch the label.
    imgResim->setScaledContents(fit);
    imgResim->setSizePolicy(fit ? QSizePolicy::Ignored : QSizePolicy::Preferred, fit ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    imgResim->setPixmap(p);
    // The scroll area resizes its widget but not below the minimum. A picture of 1600 by 1200 thus
    // brings scroll bars at its own size, and fitted, with a minimum of 0 by 0, it shrinks to the
    // box.
    imgResim->setMinimumSize(fit ? QSize(0, 0) : p.size());
}

// False keeps the card open, with the pending extras untouched for the next try. They are cleared
// only after a successful save, and the result is then read from the row, so it is the code as
// finally entered.
bool TFormModelSakla::saveCard()
{
    // For a new model its ticks and picture go in with it.
    const bool saved = SaveCardRow(QModel, QStringLiteral("ARC_MODEL_KODU"),
                                   QStringLiteral("Model Kodu Bilgisini Vermeden Kayıt Saklanamaz."), [this](const QString &code) {
        // The code comes in as an argument because m_storedCode is empty for a new model. The
        // pending members are filled just for such a model, so for a stored one nothing happens
        // here.
        if (m_pendingAccessories) writeDetail(accessoryDetail(), code, *m_pendingAccessories);
        if (m_pendingColours) writeDetail(colourDetail(), code, *m_pendingColours);
        if (m_pendingPicture) writePicture(code, *m_pendingPicture);
    });
    if (!saved) return false;
    m_pendingAccessories.reset();
    m_pendingColours.reset();
    m_pendingPicture.reset();
    result = QModel->value(QStringLiteral("ARC_MODEL_KODU")).toString();
    return true;
}

// Returns the code of the saved model, empty when the card was left without a save. Accessories,
// colours or a picture changed on a stored model do not count as a save here.
QString EditVehicleModel(const QString &code, bool newRecord)
{
    TFormModelSakla f(code, newRecord);
    Ui().execDialog(&f);
    return f.result;
}

// --- the model list -----------------------------------------------------------------------

namespace {

// Used twice in the search: once for the loop over the columns and once as the full set handed to
// SearchCondition.
const QStringList &modelSearchColumns()
{
    static const QStringList c{QStringLiteral("ARC_MODEL_KODU"), QStringLiteral("ARC_MODEL_ADI"), QStringLiteral("MODEL")};
    return c;
}

// The statement line the search replaces.
constexpr int kModelSearchLine = 3;

} // namespace

// Sets up the base list for models: its own search panel, the statement, column captions, in-grid
// edit rights and the buttons. The fields are described before their properties are set, and the
// value lists are registered before fields refer to them.
TFormModelBr::TFormModelBr(int mode, QWidget *parent) : TFormListeBr(parent), m_mode(mode)
{
    registerModelLists();
    registerClaimVehicleTypes();
    setObjectName(QStringLiteral("FormModelBr"));
    setWindowTitle(QStringLiteral("ARAÇ MODEL KAYITLARI"));
    resize(1200, 620);
    setTag(mode);

    // The base's search gives way to "Aranan" over code, name and main model.
    m_topPanel->hide();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelAra"));
    auto *pl = new QHBoxLayout(panel);
    pl->addWidget(new QLabel(QStringLiteral("Aranan"), panel));
    edAranan = new QLineEdit(panel);
    edAranan->setObjectName(QStringLiteral("edAranan"));
    edAranan->installEventFilter(this);
    pl->addWidget(edAranan, 1);
    cbSiparis = new QCheckBox(QStringLiteral("Si&pariş Verilebilir"), panel);
    cbSiparis->setObjectName(QStringLiteral("cbSiparis"));
    pl->addWidget(cbSiparis);
    // Moves the button out of the base's hidden panel, so that it stays visible beside the new
    // search box.
    pl->addWidget(btnSelect);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);
    connect(cbSiparis, &QCheckBox::toggled, this, [this](bool on) {
        // Filters the rows already loaded, without a new query. It reads the hidden boolean
        // column; the shown SIP column holds just an 'X' or nothing for the reader.
        if (on) TableBr->setFilter([](const Dataset &d) { return d.field(QStringLiteral("SIP_VERILEBILIR")).asBoolean(); });
        else TableBr->clearFilter();
    });

    setSqlLines({QStringLiteral("SELECT MARKA, MODEL, ARC_MODEL_KODU, ARC_MODEL_ADI, ORG_TIP, CINS,"
                                " CASE WHEN SIP_VERILEBILIR THEN 'X' ELSE '' END AS SIP, RAPOR_TEXT1, YEDEK4, MBAK_ILK_KM,"
                                " MBAK_PER_KM, CLAIM_ARCTIP, YEDEK6, MOTOR_TIP, SIP_VERILEBILIR, POQ_VER"),
                 QStringLiteral("FROM MODEL"), QStringLiteral("WHERE 1=1"), QString(), QString(),
                 QStringLiteral("ORDER BY MODEL, ARC_MODEL_KODU")});
    TableBr->describeFields();
    struct Col {
        const char *name, *caption;
    };
    for (const Col &c : {Col{"MARKA", "Marka"}, Col{"MODEL", "Ana Model"}, Col{"ARC_MODEL_KODU", "Model Kod"},
                         Col{"ARC_MODEL_ADI", "Açıklama"}, Col{"ORG_TIP", "Org.Tip"}, Col{"CINS", "Cinsi"}, Col{"SIP", "Sip."},
                         Col{"RAPOR_TEXT1", "Rapor Text"}, Col{"YEDEK4", "Malzeme No"}, Col{"MBAK_ILK_KM", "İlk Bakım Km"},
                         Col{"MBAK_PER_KM", "Bakım Km"}, Col{"CLAIM_ARCTIP", "Claim Araç Tipi"}, Col{"YEDEK6", "TDT Araç Tipi"}})
        TableBr->field(QLatin1String(c.name)).setDisplayLabel(QString::fromUtf8(c.caption));
    // Loaded though not shown: the orderable filter reads SIP_VERILEBILIR from here.
    for (const char *hidden : {"MOTOR_TIP", "SIP_VERILEBILIR", "POQ_VER"}) TableBr->field(QLatin1String(hidden)).setVisible(false);
    TableBr->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxModelOrgKisa"));
    TableBr->field(QStringLiteral("CLAIM_ARCTIP")).setValueList(QStringLiteral("cxClaimAracTip"));
    for (const char *km : {"MBAK_ILK_KM", "MBAK_PER_KM"}) TableBr->field(QLatin1String(km)).setDisplayFormat(QStringLiteral("#,##0.##"));
    // In-grid edits: the report text with `arac_sat`, the claim type with `claim`, the
    // technical-support type always; written at once for the row's old code.
    for (const QString &f : TableBr->fieldNames()) TableBr->field(f).setReadOnly(true);
    // The loop above locks the whole row first and these lines open single columns again, so the
    // order can't be turned round. A column added to the statement is locked by default.
    TableBr->field(QStringLiteral("RAPOR_TEXT1")).setReadOnly(!Rights::CanWrite(CurrentUser.arac_sat));
    TableBr->field(QStringLiteral("CLAIM_ARCTIP")).setReadOnly(!Rights::CanWrite(CurrentUser.claim));
    TableBr->field(QStringLiteral("YEDEK6")).setReadOnly(false);
    // An edit in one cell writes the three columns together, the other two with the values the row
    // was loaded with. The model code is not in SET and can't be changed from the grid.
    TableBr->setModifySql(QStringLiteral("UPDATE MODEL SET RAPOR_TEXT1 = :RAPOR_TEXT1, CLAIM_ARCTIP = :CLAIM_ARCTIP,"
                                         " YEDEK6 = :YEDEK6 WHERE ARC_MODEL_KODU = :OLD_ARC_MODEL_KODU"));
    key_field = QStringLiteral("ARC_MODEL_KODU");

    btnNew->setText(QStringLiteral("Yeni"));
    btnEdit->setText(QStringLiteral("Değiştir"));
    btnDelete->setText(QStringLiteral("Sil"));
    btnExport->setText(QStringLiteral("Excele Aktar"));
    btnSelect->setText(QStringLiteral("Seç"));
    btnSave->hide();
    btnPrint->hide();
    const bool write = Rights::CanWrite(CurrentUser.diger05);
    for (QPushButton *b : {btnNew, btnEdit, btnDelete}) b->setEnabled(write);
    // The export depends on the user type and not on the write right that governs the three
    // buttons above.
    btnExport->setEnabled(CurrentUser.u_type == QLatin1String("A"));

    // A double click picks in picker mode, otherwise acts as "Değiştir" while it is enabled.
    disconnect(dbgridbr, &GridView::rowDoubleClicked, this, nullptr);
    // The base's own handler was disconnected just before; with both in place one double click
    // would act twice.
    connect(dbgridbr, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { doubleClicked(); }); });
}

// Mode 1 makes the list a picker through the second argument of createform. The result is the
// chosen model's code, empty when there was no choice.
QString TFormModelBr::run()
{
    showKeyField(key_field);
    setsomethings();
    return createform(true, m_mode == 1, true, true, true, false).toString();
}

// Picking needs no write right, so it is tested first. Otherwise the disabled Change button also
// blocks the double click.
void TFormModelBr::doubleClicked()
{
    if (m_mode == 1) btnSelectClick();
    else if (btnEdit->isEnabled()) btnEditClick();
}

bool TFormModelBr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edAranan && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Enter key and the one on the number pad start the search. Returning true
        // ends the key's handling here, so it doesn't go on to the edit or the window.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { search(); });
            return true;
        }
    }
    return TFormListeBr::eventFilter(watched, event);
}

// Closes the dataset before its statement changes and opens it again with the new one. A blank
// search text takes the condition out, which brings the full list back.
void TFormModelBr::search()
{
    const QString text = edAranan->text().trimmed();
    TableBr->close();
    if (text.isEmpty()) {
        setSqlLine(kModelSearchLine, QString());
    } else {
        QStringList any;
        // The three conditions share the parameter ARANAN, which is why a single setParam is
        // enough. They are joined as "AND (first OR second OR third)"; without the brackets AND
        // would bind to the first one alone.
        for (const QString &c : modelSearchColumns()) any << SearchCondition(c, SearchKind::Contains, QStringLiteral("ARANAN"), modelSearchColumns());
        setSqlLine(kModelSearchLine, QStringLiteral("AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        TableBr->setParam(QStringLiteral("ARANAN"), SearchPattern(text, SearchKind::Contains));
    }
    TableBr->open();
    TableBr->first();
}

// Common end of New and Change: goes to the saved model and gives the grid the focus. After a
// cancelled card the code is empty and the list keeps its place.
void TFormModelBr::takeReturned(const QString &code)
{
    if (code.isEmpty()) return;
    locatekeyvalue(code);
    dbgridbr->setFocus();
}

void TFormModelBr::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    takeReturned(EditVehicleModel(QString(), true));
}

void TFormModelBr::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    // The card may change the code, so takeReturned goes to the returned one rather than to the
    // code read here.
    takeReturned(EditVehicleModel(TableBr->value(key_field).toString(), false));
}

// Asks, checks for vehicles of this model, then deletes. The same parameter map serves the check
// and the delete, so both speak of the same row even though the list is reloaded afterwards.
void TFormModelBr::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    const QVariantMap kod{{QStringLiteral("KOD"), TableBr->value(key_field)}};
    // One vehicle is enough to refuse, so the query stops at the first hit instead of counting. No
    // row gives the default 0, and the delete goes on.
    if (SalesValue(QStringLiteral("SELECT 1 FROM ARAC WHERE ARC_MODEL_KODU = :KOD LIMIT 1"), kod, 0).toInt() == 1) {
        ShowInfo(QStringLiteral("Bu Model Araç Kayıtlarına İşlenmiş.Silinemez!"));
        return;
    }
    MainConnection().exec(QStringLiteral("DELETE FROM MODEL WHERE ARC_MODEL_KODU = :KOD"), kod);
    tablerefresh();
}

// In mode 1 the list works as a picker, in other modes as a browser for upkeep.
QString PickVehicleModel(int mode)
{
    auto *f = new TFormModelBr(mode);
    return f->run();
}
