/*
 * Shows one year of the SERFAAL statement in a grid, with three charts, a printout and an Excel
 * export. list() is the centre: it asks the owner's header function for organisation and dealer,
 * sets the parameters and the counted months, opens the dataset and fits the columns to them. The
 * months must be set before the open, because the calculated fields read them. Charts and printout
 * work on what the last list() left in the dataset and the grid. The form at the end supplies the
 * header and the starting year.
 */
#include "reports/service_activity.h"

#include "core/app/application.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_styles.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/reports_services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every dealer's rows when no dealer is chosen; every organisation when none is chosen.
const QString kActivitySql = uR"(SELECT F.BAYI, S.SER_ADI, S.SER_ADI2, F.SIRANO, F.AD,
       F.AY1, F.AY2, F.AY3, F.AY4, F.AY5, F.AY6, F.AY7, F.AY8, F.AY9, F.AY10, F.AY11, F.AY12,
       F.PREP_DATE, F.UPD_DATE
  FROM SERFAAL F
  JOIN SERVISLR S ON S.SER_KOD = F.BAYI
 WHERE F.YIL = :YIL
   AND (:BAYI = '' OR F.BAYI = :BAYI)
   AND (:ORG_TIP = 0 OR (S.ORG_TIP & :ORG_TIP) > 0)
 ORDER BY F.BAYI, F.SIRANO)"_s;

// Each name is both the key under which the constructor registers the style and the value the row
// style function returns, so the two uses must stay the same.
const QString kYellow = u"FaaliyetToplam"_s, kOrange = u"FaaliyetIsEmri"_s;

QString monthField(int m) { return u"AY"_s + QString::number(m); }

// Turkish whatever the system language is. January is at index 0, so month m is read as [m - 1].
QStringList longMonthNames()
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    QStringList out;
    for (int m = 1; m <= 12; ++m) out << tr.standaloneMonthName(m, QLocale::LongFormat);
    return out;
}

}   // namespace

// The running month counts as a whole one. On a day in May 2024 the year 2023 gives sonay 12,
// while 2024 gives sonay 5 with flags[0] to flags[4] set; a later year is treated like the running
// one.
ActivityMonths CountedMonths(int year, const QDate &today)
{
    ActivityMonths m;
    m.sonay = year < today.year() ? 12 : today.month();
    for (int i = 0; i < 12; ++i) m.flags[size_t(i)] = i < m.sonay ? 1 : 0;
    return m;
}

TFrmServisFaaliyet::TFrmServisFaaliyet(std::function<Header()> header, QWidget *parent)
    : QWidget(parent), m_header(std::move(header))
{
    setObjectName(u"FrmServisFaaliyet"_s);
    GridStyles::instance().put(kYellow, {QColor(Qt::yellow), QColor(Qt::black), true});
    GridStyles::instance().put(kOrange, {QColor(255, 128, 0), {}, true});   // the form's colour 33023

    QFaaliyet = new Dataset(this);
    QFaaliyet->setObjectName(u"QFaaliyet"_s);
    QFaaliyet->setSql(kActivitySql);
    QFaaliyet->addCalculatedField(u"TOPLAM"_s, QMetaType::Double).setDisplayLabel(u"Toplam"_s).setDisplayFormat(u",0.00"_s);
    QFaaliyet->addCalculatedField(u"ORTALAMA"_s, QMetaType::Double)
        .setDisplayLabel(u"Ortalama"_s)
        .setDisplayFormat(u",0.00"_s);
    // Runs per row with the m_months of the last list(). The flag 0 takes a month after sonay out
    // of the sum, and an empty counted month adds 0 but still divides: with sonay 3 and the values
    // 100, 200 and none, TOPLAM is 300 and ORTALAMA 100.
    QFaaliyet->onCalcFields = [this](Dataset &d) {
        double total = 0;
        for (int m = 1; m <= 12; ++m) total += d.value(monthField(m)).toDouble() * m_months.flags[size_t(m - 1)];
        d.setValue(u"TOPLAM"_s, total);
        d.setValue(u"ORTALAMA"_s, m_months.sonay > 0 ? total / m_months.sonay : 0.0);
    };

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    lay->addLayout(bar);
    bar->addWidget(new QLabel(u"Yıl"_s, this));
    cbYil = new QComboBox(this);
    cbYil->setObjectName(u"cbYil"_s);
    cbYil->addItems(YearsUpToNow(2005));
    bar->addWidget(cbYil);
    btnListele = AddFormButton(this, bar, "btnListele", u"Listele"_s);
    btnGrafik = new QToolButton(this);
    btnGrafik->setObjectName(u"btnGrafik"_s);
    btnGrafik->setText(u"Grafik Çıktısı"_s);
    btnGrafik->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnGrafik);
    const std::pair<QString, ActivityChart> charts[] = {{u"Is Emri Basina Gelir"_s, ActivityChart::IncomePerOrder},
                                                        {u"Stok Çevrim Hizi"_s, ActivityChart::StockTurnover},
                                                        {u"Servis Gelir Gider"_s, ActivityChart::IncomeExpense}};
    for (const auto &[caption, which] : charts) {
        // The click comes long after this loop, so the lambda holds its own copy of the value
        // instead of the binding, which refers into the local array.
        const ActivityChart w = which;
        connect(menu->addAction(caption), &QAction::triggered, this, Guarded([this, w] { showChart(w); }));
    }
    btnGrafik->setMenu(menu);
    bar->addWidget(btnGrafik);
    btnYazdir = AddFormButton(this, bar, "btnYazdir", u"Yazdır"_s);
    btnExcel = AddFormButton(this, bar, "btnExcel", u"Excel"_s);
    bar->addStretch();

    lblBaslik = new QLabel(this);
    lblBaslik->setObjectName(u"lblBaslik"_s);
    lblBaslik->setStyleSheet(u"font-weight: bold; color: #1f3f7f;"_s);
    lay->addWidget(lblBaslik);
    Grid = DatasetGrid(this, "cxGridFaaliyet", QFaaliyet, false);
    // Needs the grid's source model to be a DatasetModel, since the next line uses the pointer
    // unchecked.
    DsFaaliyet = qobject_cast<DatasetModel *>(Grid->sourceModel());
    DsFaaliyet->setShowHiddenFields(true);   // hidden month and dealer columns stay in the grid
    // The lines are recognised by their trimmed AD text, not by SIRANO, so a text changed in the
    // table loses its colour. An empty name leaves the row in the normal style.
    Grid->setRowStyleFunction([this](int row) {
        if (!QFaaliyet->isActive()) return QString();
        const QString name = QFaaliyet->rowValue(row, u"AD"_s).toString().trimmed();
        if (name == u"TOPLAM GELİR"_s || name == u"TOPLAM OPERASYON GİDERİ"_s) return kYellow;
        if (name == u"İŞ EMRİ BAŞINA GELİR"_s) return kOrange;
        return QString();
    });
    lay->addWidget(Grid, 1);

    // The chart panel opens over the grid; its "Kapat" hides it again.
    pnlGrafik = new QWidget(this);
    pnlGrafik->setObjectName(u"pnlGrafik"_s);
    auto *cl = new QVBoxLayout(pnlGrafik);
    Chart = new ChartView(pnlGrafik, u"chFaaliyet"_s);
    Chart->setKind(ChartKind::Line);
    cl->addWidget(Chart, 1);
    auto *cb = new QHBoxLayout;
    cb->addStretch();
    btnGrafikKapat = AddFormButton(pnlGrafik, cb, "btnGrafikKapat", u"Kapat"_s);
    cl->addLayout(cb);
    // Grid and panel share the same place in the layout with equal stretch. Just one of them is
    // visible at a time, so whoever shows one has to hide the other.
    lay->addWidget(pnlGrafik, 1);
    pnlGrafik->hide();

    connect(btnListele, &QPushButton::clicked, this, Guarded([this] {
                LogAction(btnListele);
                list();
            }));
    // Connected after the years were filled in, so that building the box runs no query. A change
    // made while the frame is hidden and nothing is listed yet is left for a later list().
    connect(cbYil, &QComboBox::currentIndexChanged, this, Guarded([this] {
                if (QFaaliyet->isActive() || isVisible()) list();
            }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { print(); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { exportExcel(); }));
    connect(btnGrafikKapat, &QPushButton::clicked, this, [this] {
        pnlGrafik->hide();
        Grid->show();
    });
}

TFrmServisFaaliyet::~TFrmServisFaaliyet() = default;

// Blocks the box's signal, so setting the year does not run the list; the caller does that when it
// wants rows. A year the box does not hold leaves the present choice as it is.
void TFrmServisFaaliyet::setYear(int y)
{
    const int i = cbYil->findText(QString::number(y));
    if (i >= 0) {
        const QSignalBlocker block(cbYil);
        cbYil->setCurrentIndex(i);
    }
}

int TFrmServisFaaliyet::year() const { return cbYil->currentText().toInt(); }

void TFrmServisFaaliyet::list()
{
    // The header is asked afresh at each run, so the list follows the owner's boxes as they stand
    // now. Without a header function the defaults apply: every organisation and every dealer.
    const Header h = m_header ? m_header() : Header{};
    const int y = year();
    QFaaliyet->close();
    QFaaliyet->setParam(u"YIL"_s, y);
    QFaaliyet->setParam(u"BAYI"_s, h.dealerCode);
    QFaaliyet->setParam(u"ORG_TIP"_s, h.organisation);
    // Has to come before open(): onCalcFields multiplies by these flags, and the flags of the
    // former year would give wrong totals.
    m_months = CountedMonths(y, AppClock().today());
    QFaaliyet->open();
    const QStringList months = longMonthNames();
    SetFieldCaption(QFaaliyet, "BAYI", "Bayi Kod");
    SetFieldCaption(QFaaliyet, "SER_ADI", "Bayi Adı");
    SetFieldCaption(QFaaliyet, "SIRANO", "Sıra");
    SetFieldCaption(QFaaliyet, "AD", "Açıklama");
    SetFieldCaption(QFaaliyet, "PREP_DATE", "Haz.Tarih");
    SetFieldCaption(QFaaliyet, "UPD_DATE", "Gönderme Tarihi");
    // Set again after each open, because another year moves the limit: with sonay 5 the columns
    // AY6 to AY12 are hidden, and a past year brings them back.
    for (int m = 1; m <= 12; ++m)
        if (Field *f = QFaaliyet->findField(monthField(m))) {
            f->setDisplayLabel(months[m - 1]).setDisplayFormat(u",0.##"_s);
            f->setVisible(m <= m_months.sonay);
        }
    // With one dealer chosen its name stands in the title, so the two columns would repeat the
    // same value in each row.
    const bool allDealers = h.dealerCode.isEmpty();
    for (const char *f : {"BAYI", "SER_ADI"})
        if (Field *x = QFaaliyet->findField(QLatin1String(f))) x->setVisible(allDealers);
    if (Field *x = QFaaliyet->findField(u"SER_ADI2"_s)) x->setVisible(false).setHiddenFromChooser(true);
    // Follows the changes of labels, formats and visibility above, which it takes over from the
    // fields into the grid.
    ApplyFieldCaptions(Grid, QFaaliyet);
    m_title = h.dealerText + u" / "_s + QString::number(y);
    lblBaslik->setText(m_title);
}

// Reads the loaded rows only and runs no query. The rows are sorted by dealer, so with every
// dealer listed a line comes from the first dealer that has it. All twelve months are drawn, also
// those that do not count for the average.
bool TFrmServisFaaliyet::showChart(ActivityChart which)
{
    // The first row of the result with the line number, its twelve months.
    auto lineValues = [this](int line, QVector<double> &out) {
        if (!QFaaliyet->isActive()) return false;
        for (int r = 0; r < QFaaliyet->recordCount(); ++r) {
            if (QFaaliyet->rowValue(r, u"SIRANO"_s).toInt() != line) continue;
            out.clear();
            for (int m = 1; m <= 12; ++m) out << QFaaliyet->rowValue(r, monthField(m)).toDouble();
            return true;
        }
        return false;
    };
    ChartData data;
    data.categories = longMonthNames();
    QString title;
    QVector<double> v;
    // A missing line is left out here and the others are still drawn, so this chart opens even
    // with no series at all.
    if (which == ActivityChart::IncomeExpense) {
        title = u"Servis Gelir Gider Stok Grafiği"_s;
        const std::pair<int, QString> series[] = {{LineIncome, u"Gelir"_s}, {LineExpense, u"Gider"_s}, {LineStock, u"Stok"_s}};
        for (const auto &[line, name] : series)
            if (lineValues(line, v)) {
                data.seriesNames << name;
                data.values << v;
            }
    } else {
        const bool perOrder = which == ActivityChart::IncomePerOrder;
        title = perOrder ? u"İş Emri Başına Gelir"_s : u"Stok Çevrim Hızı"_s;
        // Leaves before anything is hidden or shown, so the grid stays in view when the line is
        // missing.
        if (!lineValues(perOrder ? LineIncomePerOrder : LineTurnover, v)) return false;
        data.seriesNames << u"Gelir"_s;
        data.values << v;
    }
    Chart->setData(data);
    Chart->setTitle(title);
    Grid->hide();
    pnlGrafik->show();
    return true;
}

// Hides the date columns in the live grid just for the build and puts each back as it was, so a
// date column the user had hidden stays hidden. The restoring must follow BuildGridPrint(), which
// works from the grid itself.
PrintDocument TFrmServisFaaliyet::printDocument()
{
    const QStringList dates{u"PREP_DATE"_s, u"UPD_DATE"_s};
    QHash<QString, bool> shown;
    for (const QString &f : dates) {
        if (const GridColumn *c = Grid->column(f)) shown.insert(f, c->visible);
        Grid->setColumnVisible(f, false);
    }
    GridPrintOptions o;
    o.title = m_title;
    PrintDocument doc = BuildGridPrint(Grid, o);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) Grid->setColumnVisible(it.key(), it.value());
    return doc;
}

void TFrmServisFaaliyet::print() { PreviewDocument(printDocument(), this); }

void TFrmServisFaaliyet::exportExcel() { ExportGrid(u"E"_s, Grid, true); }

// --- the form ------------------------------------------------------------------------------

TFormYParOzet::TFormYParOzet(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(u"FormYParOzet"_s);
    setWindowTitle(u"Servis Faaliyeti Bilgileri"_s);
    resize(1200, 700);
    auto *top = new QHBoxLayout;
    contentLayout()->addLayout(top);
    Header = new DealerChoice(this, top, false);
    top->addStretch();
    // The lambda runs at each list(), not now, and reads Header then; Header is created first and
    // must live as long as the frame can list.
    Frame = new TFrmServisFaaliyet(
        [this] {
            return TFrmServisFaaliyet::Header{Header->organisation(), Header->dealerCode(), Header->dealerText()};
        },
        this);
    contentLayout()->addWidget(Frame, 1);
    btnKapat = addCloseButton(u"Kapat"_s);
}

// Only the first show sets the working year; a later one, such as after minimising, keeps the year
// the user has chosen. Nothing is listed until the user presses "Listele" or changes the year.
void TFormYParOzet::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    Frame->setYear(FirmYear);
}

void ShowServiceActivityFigures(int tag)
{
    TFormYParOzet form;
    form.setProperty("Tag", tag);
    form.Frame->setYear(FirmYear);
    Ui().execDialog(&form);
}
