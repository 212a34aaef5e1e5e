/*
 * Shows past work orders and status periods in separate windows that only read. Each window builds
 * its datasets and grids in the constructor through histDataset and histGrid, and each has a free
 * function that creates it and shows it. They differ in when the data is read: the chassis window
 * reads at each setChassis call, the chassis-or-plate window at its first show, and the status log
 * before it is shown. Each installs canLeave as its close rule, which closes the datasets and lets
 * the window go, and WA_DeleteOnClose then frees it.
 */
#include "workshop/vehicle_history.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The strings must not be null, since histGrid tests their first character; an empty format leaves
// the field's own format in place.
struct HistColumn {
    const char *name;
    const char *caption;   // empty: the column name
    const char *format;
};

// The dataset is returned closed and belongs to parent, so it lives as long as the window.
Dataset *histDataset(QObject *parent, const char *name, const QString &sql)
{
    auto *d = new Dataset(parent);
    d->setObjectName(QLatin1String(name));
    d->setSql(sql);
    d->setReadOnly(true);
    return d;
}

// A plain read-only grid showing exactly the listed columns; the others cannot be chosen.
GridView *histGrid(QWidget *parent, const char *name, Dataset *d, const QList<HistColumn> &cols)
{
    // Must come before the loops below, which need the fields to exist although the query has not
    // been opened yet.
    d->describeFields();
    QStringList order;
    // Hides everything and takes it out of the column chooser; the listed columns are then let
    // back in one by one.
    for (int i = 0; i < d->fieldCount(); ++i) d->fieldAt(i).setVisible(false).setHiddenFromChooser(true);
    for (const HistColumn &c : cols) {
        // There is no skip for an unknown name here, so each listed name has to be a column of the
        // query's result, aliases included.
        Field &f = d->field(QLatin1String(c.name));
        f.setVisible(true).setHiddenFromChooser(false).setDisplayLabel(*c.caption ? QString::fromUtf8(c.caption) : f.name());
        if (*c.format) f.setDisplayFormat(QLatin1String(c.format));
        order << f.name();
    }
    auto *model = new DatasetModel(d, parent);
    auto *g = new GridView(parent, QLatin1String(name));
    g->setModel(model);
    g->setEditable(false);
    LinkGridCursor(g, d);
    // Comes after setModel because it picks among the columns the model brings.
    g->showOnly(order);
    return g;
}

// Gives the ten instruction columns in order. With titled false the caption is empty, and histGrid
// then heads the column with its field name, such as MUSTALIM_3 instead of Talimat3.
QList<HistColumn> histTalimat(bool titled)
{
    static const char *const names[] = {"MUSTALIM_1", "MUSTALIM_2", "MUSTALIM_3", "MUSTALIM_4", "MUSTALIM_5",
                                        "MUSTALIM_6", "MUSTALIM_7", "MUSTALIM_8", "MUSTALIM_9", "MUSTALIM_10"};
    static const char *const titles[] = {"Talimat1", "Talimat2", "Talimat3", "Talimat4", "Talimat5",
                                         "Talimat6", "Talimat7", "Talimat8", "Talimat9", "Talimat10"};
    QList<HistColumn> l;
    // The two arrays are read by the same index, so a change to one needs the same change in the
    // other and in the count of 10.
    for (int i = 0; i < 10; ++i) l << HistColumn{names[i], titled ? titles[i] : "", ""};
    return l;
}

} // namespace

// ---------------------------------------------------------------- past orders of a chassis

TFormIEGecmis::TFormIEGecmis(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormIEGecmis"));
    setWindowTitle(QStringLiteral("Geçmiş İş Emirleri"));
    setAttribute(Qt::WA_DeleteOnClose);
    QString talimat;
    // Both %1 marks take the same number, so i = 1 gives ", CAST(MUSTALIM_1 AS varchar(39)) AS
    // MUSTALIM_1". The cast cuts the text to 39 characters, the alias keeps the name that the
    // column list looks up, and the leading comma joins the piece to KAPANDI before it.
    for (int i = 1; i <= 10; ++i) talimat += QStringLiteral(", CAST(MUSTALIM_%1 AS varchar(39)) AS MUSTALIM_%1").arg(i);
    QGecmis = histDataset(this, "QGecmis",
                          QStringLiteral("SELECT SERVIS_KOD, IS_EMRI_NO, IE_TIP, TESLIM_TRH, CARI_KOD, ARAC_GIRIS_TRH AS GIRIS_TRH, "
                                         "KM, PAR_TOP_TUTAR, IS_TOP_TUTAR, TOP_TUTAR, KAPANDI")
                              + talimat + QStringLiteral(" FROM ISEMRI WHERE SASI_NO = :Sasesi ORDER BY GIRIS_TRH"));
    QGecmis->setParam(QStringLiteral("Sasesi"), QString());
    // Names follow the aliases of the query: the entry date is GIRIS_TRH here, not ARAC_GIRIS_TRH.
    QList<HistColumn> cols{{"SERVIS_KOD", "BAYİ", ""}, {"IS_EMRI_NO", "", ""}, {"IE_TIP", "", ""}, {"CARI_KOD", "", ""},
                           {"GIRIS_TRH", "", ""}, {"TESLIM_TRH", "", ""}, {"KM", "", ""}, {"PAR_TOP_TUTAR", "", ""},
                           {"IS_TOP_TUTAR", "", ""}, {"TOP_TUTAR", "", ""}};
    cols += histTalimat(false);
    cols << HistColumn{"KAPANDI", "", ""};
    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    edSase = new QLineEdit(this);
    edSase->setObjectName(QStringLiteral("edSase"));
    edSase->setReadOnly(true);
    top->addWidget(new QLabel(QStringLiteral("Şase No"), this));
    top->addWidget(edSase);
    top->addStretch(1);
    lay->addLayout(top);
    gridGecmis = histGrid(this, "gridGecmis", QGecmis, cols);
    lay->addWidget(gridGecmis, 1);
    addCloseButton(QStringLiteral("&Kapat"));
    resize(900, 420);
}

void TFormIEGecmis::setChassis(const QString &chassis)
{
    edSase->setText(chassis);
    // The window is reused, so the dataset may still be open for the previous chassis; it is
    // closed before the parameter changes and opened again to run with the new one.
    QGecmis->close();
    QGecmis->setParam(QStringLiteral("Sasesi"), chassis);
    QGecmis->open();
}

bool TFormIEGecmis::canLeave()
{
    QGecmis->close();
    // WA_DeleteOnClose deletes the window later, from the event loop, so for a moment it is still
    // among the top-level widgets. Without its name, ShowPastWorkOrders does not pick up a window
    // that is about to vanish and makes a new one instead.
    setObjectName(QString());
    return true;
}

void ShowPastWorkOrders(const QString &chassis)
{
    // Looks for the window by object name and then by class, so another widget that happens to
    // carry the name is not taken.
    TFormIEGecmis *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormIEGecmis"))
            if (auto *g = qobject_cast<TFormIEGecmis *>(w)) f = g;
    if (!f) f = new TFormIEGecmis(WorkshopWindowOwner());
    // The orders are loaded before the window is shown, for a new window and a reused one alike.
    f->setChassis(chassis);
    f->show();
    // A reused window may lie behind others, and show() alone does not bring a visible window
    // forward.
    f->raise();
    f->activateWindow();
}

// ---------------------------------------------------------------- orders of a chassis or plate

TFormIEbGecmis::TFormIEbGecmis(const QString &chassis, const QString &plate, QWidget *parent)
    : EditorWindow(parent, Qt::Window), m_chassis(chassis), m_plate(plate)
{
    // The chassis and plate are just stored by the constructor; the queries wait for the first
    // show.
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormIEbGecmis"));
    setWindowTitle(QStringLiteral("Geçmiş İş Emirleri"));
    setAttribute(Qt::WA_DeleteOnClose);
    QString talimat;
    // Here each piece ends with a comma, as in "MUSTALIM_1, MUSTALIM_2, ", because
    // GARANTI_KALAN_PUANI follows directly.
    for (int i = 1; i <= 10; ++i) talimat += QStringLiteral("MUSTALIM_%1, ").arg(i);
    // The brackets around the OR are needed: AND binds tighter, so without them the IPTAL = 'H'
    // test would apply to the plate matches alone. The dealer's name comes from a subselect, which
    // leaves it null when the dealer is not found and keeps the order in the list.
    QIsemri = histDataset(
        this, "QIsemri",
        QStringLiteral("SELECT SERVIS_KOD, (SELECT S.SER_ADI2 FROM SERVISLR S WHERE S.SER_KOD = E.SERVIS_KOD) AS SER_ADI2, "
                       "IS_EMRI_NO, IE_TIP, TESLIM_TRH, CIKIS_TRH, CARI_KOD, ARAC_GIRIS_TRH AS GIRIS_TRH, KM, PDI_TUTAR, "
                       "HASAR_TUTAR, ARIZA_TUTAR, PDI_IS_TUTAR, ARZ_IS_TUTAR, HASAR_IS_TUTAR, PAR_TOP_TUTAR, IS_TOP_TUTAR, "
                       "TOP_TUTAR, KAPANDI, ")
            + talimat
            + QStringLiteral("GARANTI_KALAN_PUANI, IE_GAR_HARCA_PUAN, GENEL_DUR, S FROM ISEMRI E "
                             "WHERE (SASI_NO = :Sasesi OR PLAKA_NO = :Plaka) AND IPTAL = 'H' ORDER BY GIRIS_TRH"));
    QParca = histDataset(this, "QParca",
                         QStringLiteral("SELECT * FROM ISEAYRIN WHERE SERVIS_KOD = :SERVIS_KOD AND ISEMRI_NO = :IS_EMRI_NO "
                                        "ORDER BY SIRANO"));
    QIscilik = histDataset(this, "QIscilik",
                           QStringLiteral("SELECT * FROM ISCILIK WHERE SERVIS_KOD = :SERVIS_KOD AND ISEMRI_NO = :IS_EMRI_NO "
                                          "ORDER BY SIRANO"));
    // Both line queries take SERVIS_KOD and IS_EMRI_NO from the current work order, so those two
    // columns must stay in the SELECT above.
    QParca->setMaster(QIsemri);
    QIscilik->setMaster(QIsemri);

    QList<HistColumn> cols{{"SERVIS_KOD", "Servis", ""},         {"SER_ADI2", "Servis Adı", ""},
                           {"IS_EMRI_NO", "İşEmriNo", ""},       {"IE_TIP", "Tip", ""},
                           {"CARI_KOD", "Cari", ""},             {"TESLIM_TRH", "Traf. Çıkış Trh", ""},
                           {"GIRIS_TRH", "Giriş Trh", ""},       {"CIKIS_TRH", "Çıkış Trh", ""},
                           {"KM", "Km", ""},                     {"PAR_TOP_TUTAR", "Parça Tutar", "#,##0.00"},
                           {"IS_TOP_TUTAR", "İşçilik Tutar", "#,##0.00"}, {"TOP_TUTAR", "Toplam Tutar", "#,##0.00"}};
    cols += histTalimat(true);
    cols << HistColumn{"KAPANDI", "", ""};
    QVBoxLayout *lay = contentLayout();
    gridIsemri = histGrid(this, "gridIsemri", QIsemri, cols);
    lay->addWidget(gridIsemri, 1);
    gridParca = histGrid(this, "gridParca", QParca,
                         {{"STOK_KOD_NO", "Parça Kod", ""}, {"YEDEK_P_ADI", "Parça Adı", ""}, {"KDV", "", ""},
                          {"STOK_MIKTAR", "Talep Mik", ""}, {"VERILEN_MIKTAR", "Teslim Mik", ""},
                          {"GARANTI_TIPI", "Grn.Tip", ""}, {"STOK_FIYATI", "Fiyatı", ""},
                          {"ISLEM_ACIKLAMASI", "Açıklama", ""}, {"CLAIM_TURU", "Kleim", ""}, {"ARIZA_KODU", "Arıza Kod", ""}});
    // The two line grids have fixed heights; any further height goes to the work orders, the one
    // grid added with a stretch.
    gridParca->setFixedHeight(136);
    lay->addWidget(gridParca);
    gridIscilik = histGrid(this, "gridIscilik", QIscilik,
                           {{"SIRANO", "S.No", ""}, {"ARIZA_KODU", "Arıza Kodu", ""}, {"ARIZA_ADI", "Arıza Adı", ""},
                            {"SURE", "Süre", ""}, {"ISCILIK_B_FIYATI", "İşçilik Birim Fyt", "#,##0"}, {"KDV", "", ""},
                            {"GARANTI_TIPI", "Grn.Tip", ""}, {"ARIZA", "Arıza", ""}, {"ONARAN_KISI", "Personel", ""},
                            {"BOLUM_KODU", "Bölüm", ""}});
    gridIscilik->setFixedHeight(130);
    lay->addWidget(gridIscilik);
    addCloseButton(QStringLiteral("&Kapat"));
    resize(1000, 620);
}

void TFormIEbGecmis::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A show event comes again each time the window is hidden and shown, and the data is to be
    // read just once.
    if (m_opened) return;
    // Set before the queries run, so a failed load is not tried again at the next show.
    m_opened = true;
    // A missing key matches nothing.
    const QString none = QStringLiteral("!!!!!!!!!");
    // With chassis ABC and no plate the filter becomes SASI_NO = 'ABC' OR PLAKA_NO = '!!!!!!!!!'.
    // An empty value in its place would also bring in the orders of other vehicles stored with an
    // empty plate.
    QIsemri->setParam(QStringLiteral("Sasesi"), m_chassis.isEmpty() ? none : m_chassis);
    QIsemri->setParam(QStringLiteral("Plaka"), m_plate.isEmpty() ? none : m_plate);
    RunGuarded([this] {
        // The master is opened first, since the two line queries need a current work order to take
        // their keys from. If it fails, the lines are not opened.
        QIsemri->open();
        QParca->open();
        QIscilik->open();
    });
}

bool TFormIEbGecmis::canLeave()
{
    // Lines are closed before the orders they depend on.
    QParca->close();
    QIscilik->close();
    QIsemri->close();
    return true;
}

void ShowVehicleServiceHistory(const QString &chassis, const QString &plate)
{
    // No search for an existing window, so several vehicles can be open side by side.
    auto *f = new TFormIEbGecmis(chassis, plate, WorkshopWindowOwner());
    f->show();
}

// ---------------------------------------------------------------- status log

TFormIsemriDrmLog::TFormIsemriDrmLog(const QString &dealerCode, const QString &workOrderNo, QWidget *parent)
    : EditorWindow(parent, Qt::Window)
{
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormIsemriDrmLog"));
    setWindowTitle(QStringLiteral("İş Emri Durum Logu"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The query is prepared here and opened by ShowWorkOrderStatusLog, so code that creates the
    // window directly has to open QLog itself.
    QLog = histDataset(this, "QLog",
                       QStringLiteral("SELECT * FROM VW_LOG_ISEMRIDRM WHERE BAYI = :SERVIS_KOD AND LOG_REC = :IS_EMRI_NO "
                                      "ORDER BY BAYI, LOG_REC, LOG_DATE"));
    QLog->setParam(QStringLiteral("SERVIS_KOD"), dealerCode);
    QLog->setParam(QStringLiteral("IS_EMRI_NO"), workOrderNo);
    QVBoxLayout *lay = contentLayout();
    gridLog = histGrid(this, "gridLog", QLog,
                       {{"ACIKLAMA", "Durum", ""}, {"LOG_DATE", "Başlangıç Tarih", "dd.MM.yyyy HH:mm"},
                        {"BITIS", "Bitiş Tarih", "dd.MM.yyyy HH:mm"}, {"SURE", "Süre (Gün)", ",0.0"}});
    // Widths are set after histGrid because HistColumn has no place for them.
    QLog->field(QStringLiteral("ACIKLAMA")).setDisplayWidth(26);
    QLog->field(QStringLiteral("LOG_DATE")).setDisplayWidth(17);
    QLog->field(QStringLiteral("BITIS")).setDisplayWidth(17);
    gridLog->setFooterVisible(true);
    // Adds up the lengths of the listed periods, so rows of 1.5 and 2 days give a total of 3.5.
    gridLog->setFooterSummary(QStringLiteral("SURE"), SummaryKind::Sum, QStringLiteral(",0.0"));
    lay->addWidget(gridLog, 1);
    addCloseButton(QStringLiteral("Kapat"));
    resize(640, 360);
}

bool TFormIsemriDrmLog::canLeave()
{
    QLog->close();
    return true;
}

void ShowWorkOrderStatusLog(const QString &dealerCode, const QString &workOrderNo)
{
    auto *f = new TFormIsemriDrmLog(dealerCode, workOrderNo, WorkshopWindowOwner());
    // Turns true only if the open returned normally; an error dealt with inside RunGuarded leaves
    // it false.
    bool opened = false;
    RunGuarded([&] {
        f->QLog->open();
        opened = true;
    });
    if (!opened) {
        // The window was never shown, so no close will trigger WA_DeleteOnClose, and it has to be
        // deleted by hand.
        delete f;
        return;
    }
    f->show();
}
