/*
 * Shows one dealer's service figures for a month, with the weekly order items beside them, and
 * turns them into bar charts and two printed forms. A change in the year, month or dealer box runs
 * boxesChanged, which stores year and month and calls btnGosterClick; that reopens QSerRap, then
 * QSipKalem from the row found, and refills the boxes. The list in MonthlyFigures drives the value
 * boxes, the chart buttons and titles, and the check on column names that enter SQL. Charts query
 * the database afresh, while the prints start from the row QSerRap has open.
 */
#include "reports/monthly_service_report.h"

#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/text/text_helpers.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/report_framework.h"
#include "reports/reports_launcher.h"

#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Bar labels by position: drawChart puts month m at index m - 1.
const char *const kMsrMonthBars[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                     "Temmuz", "Ağus.", "Eylül", "Ekim", "Kasım", "Aralık"};

// The captions of the SERRAP columns the yearly form and workbook carry.
const QVector<QPair<const char *, const char *>> &msrColumnCaptions()
{
    static const QVector<QPair<const char *, const char *>> c{
        {"AYNO", "Ay No"},
        {"AYADI", "Ay"},
        {"IE_MEK_ATL", "Mekanik İ.E. Sayısı"},
        {"IE_KB_ATL", "Kap./Boya İ.E Sayısı"},
        {"IE_TPL", "İşemri Toplam"},
        {"IG_MEK_ATL", "Mek. İşçilik Geliri"},
        {"IG_KB_ATL", "K/B. İçilik Geliri"},
        {"IG_GAR", "Garanti İşçilik Geliri"},
        {"IG_TPL", "Toplam İşçilik Geliri"},
        {"PG_MEK_ATL", "Mek. Parça Geliri"},
        {"PG_KB_ATL", "K/B Parça Geliri"},
        {"PG_YAG", "Yağ/Sarf Malz.Geliri"},
        {"PG_GAR", "Garanti Par. Geliri"},
        {"PG_DIGER", "Banko Parça Geliri"},
        {"PG_TPL", "Toplam Parça Geliri"},
        {"SG_TPL", "Servis Ciro"},
    };
    return c;
}

// The value of a figure column in a statement over SERRAP R: a name of the fixed figure list
// only, so no caller's text becomes statement text.
QString msrFigureExpression(const QString &column)
{
    // SG_TPL is computed from two columns, as in the form's own statements. It has to be caught
    // before the loop, because the figure list contains it too and the loop would write R.SG_TPL.
    if (column == u"SG_TPL"_s) return u"COALESCE(R.IG_TPL, 0) + COALESCE(R.PG_TPL, 0)"_s;
    // Both the value column and the item column of a figure are accepted: PG_GAR gives
    // COALESCE(R.PG_GAR, 0), and YD_I1 gives COALESCE(R.YD_I1, 0).
    for (const MonthlyFigure &f : MonthlyFigures())
        if (column == QLatin1String(f.column) || (f.itemColumn && column == QLatin1String(f.itemColumn)))
            return u"COALESCE(R."_s + column + u", 0)"_s;
    // An unlisted name stops here, before a statement is put together.
    throw DbError(u"Bilinmeyen değer: "_s + column);
}

QString msrCaptionOf(const QString &column)
{
    // Looks at value columns only, so an item column such as YD_I1 falls through and comes back as
    // its own title.
    for (const MonthlyFigure &f : MonthlyFigures())
        if (column == QLatin1String(f.column)) return QString::fromUtf8(f.chartTitle);
    return column;
}

}   // namespace

const QVector<MonthlyFigure> &MonthlyFigures()
{
    // The order of the entries is the order of the rows on the form. Entries marked true are
    // counts: they go into the work-order box and are shown without decimals, the rest go into the
    // income box with two. A new entry also gets a chart button, so its column must exist in
    // SERRAP or be handled in msrFigureExpression.
    static const QVector<MonthlyFigure> f{
        {"P.B./Arıza İ.E.Sayısı", "IE_TIP_1", "Mekanik İ.E. Sayısı", nullptr, true},
        {"Hasar İ.E Sayısı", "IE_TIP_2", "Kap./Boya İ.E Sayısı", nullptr, true},
        {"Garanti İ.E Sayısı", "IE_TIP_3", "Garanti İ.E Sayısı", nullptr, true},
        {"Diğer İ.E Sayısı", "IE_TIP_4", "Diğer İ.E Sayısı", nullptr, true},
        {"İşemri Toplam", "IE_TPL", "İşemri Sayısı Toplam", nullptr, true},
        {"İşemri İşçilik", "IG_MEK_ATL", "İşemri İşçilik Geliri"},
        {"Ekspertiz İşçilik", "IG_KB_ATL", "Ekspertiz İşçilik Geliri"},
        {"Garanti İşçilik", "IG_GAR", "Garanti İşçilik Geliri"},
        {"Banko İşçilik Geliri", "YD_F2", "Banko İşçilik Geliri"},
        {"İşemri Parça", "PG_MEK_ATL", "İşemri Parça Geliri"},
        {"Ekspertiz Parça", "PG_KB_ATL", "Ekspertiz Parça Geliri"},
        {"Garanti Parça", "PG_GAR", "Garanti Par. Geliri"},
        {"Banko Parça", "PG_DIGER", "Banko Parça Geliri"},
        {"Toplam İşçilik Cirosu", "IG_TPL", "Toplam İşçilik Cirosu"},
        {"Toplam Parça Cirosu", "PG_TPL", "Toplam Parça Geliri"},
        {"Toplam Servis Cirosu", "SG_TPL", "Toplam Servis Cirosu"},
        {"Yet.Ted. Dışı Parça Alış", "PA_DIGER", "Yet.Ted. Dışı Parça Alış"},
        {"Yet.Ted.Parça Alış (Acil)", "PA_ACIL", "Yet.Ted.Parça Alış (Acil)", "YD_I1"},
        {"Yet.Ted.Parça Alış (Stok)", "PA_STOK", "Yet.Ted.Parça Alış (Stok)", "YD_I2"},
        {"Yet.Ted.Toplam Alış", "PA_TPL", "Yet.Ted.Toplam Alış", "YD_I3"},
    };
    return f;
}

TFormServisAylikRapor::TFormServisAylikRapor(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormServisAylikRapor"_s);
    setWindowTitle(u"FormServisAylikRapor"_s);
    resize(1000, 720);
    QSerRap = new Dataset(&DM1().UniConnection1(), this);
    QSerRap->setReadOnly(true);
    // The computed SG_TPL lets fillValues read the total like a stored column. COALESCE keeps one
    // missing part from blanking the sum: a null IG_TPL and a PG_TPL of 500 give 500.
    QSerRap->setSql(u"SELECT R.*, COALESCE(R.IG_TPL, 0) + COALESCE(R.PG_TPL, 0) AS SG_TPL FROM SERRAP R "
                    "WHERE R.BAYI = :BAYI AND R.YIL = :YIL AND R.AY = :AY"_s);
    QSipKalem = new Dataset(&DM1().UniConnection1(), this);
    QSipKalem->setReadOnly(true);
    // YUZDE is the stock items as a percentage of the recommended ones: SIPTAV 40 and SIPSTK 30
    // give 75. A null or zero SIPTAV gives 0 and avoids a division by zero.
    QSipKalem->setSql(u"SELECT K.HAFTA, K.SIPTAV, K.SIPSTK, "
                      "CAST(CASE WHEN COALESCE(K.SIPTAV, 0) > 0 THEN 100.0 * COALESCE(K.SIPSTK, 0) / K.SIPTAV ELSE 0 END "
                      "AS double precision) AS YUZDE FROM SIPKALEM K "
                      "WHERE K.BAYI = :BAYI AND K.YIL = :YIL AND K.AY = :AY ORDER BY K.HAFTA"_s);
    QYillik = new Dataset(&DM1().UniConnection1(), this);
    QYillik->setReadOnly(true);
    // Dealer and year stand in the join condition and not in a WHERE clause, so a month without a
    // SERRAP row stays in the result with null figures; a WHERE on R would drop it.
    QYillik->setSql(u"SELECT A.AYNO, A.AYADI, R.IE_MEK_ATL, R.IE_KB_ATL, R.IE_TPL, R.IG_MEK_ATL, R.IG_KB_ATL, R.IG_GAR, "
                    "R.IG_TPL, R.PG_MEK_ATL, R.PG_KB_ATL, R.PG_YAG, R.PG_GAR, R.PG_DIGER, R.PG_TPL, "
                    "COALESCE(R.IG_TPL, 0) + COALESCE(R.PG_TPL, 0) AS SG_TPL "
                    "FROM AYLAR A LEFT JOIN SERRAP R ON R.AY = A.AYNO AND R.BAYI = :BAYI AND R.YIL = :YIL "
                    "ORDER BY A.AYNO"_s);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cbYil = new QComboBox(this);
    cbYil->setObjectName(u"cbYil"_s);
    // The year is stored as an int beside its text; boxesChanged reads that value and showEvent
    // searches for it.
    for (const QString &y : ReportYears(1999)) cbYil->addItem(y, y.toInt());
    cbAy = new QComboBox(this);
    cbAy->setObjectName(u"cbAy"_s);
    // Month m sits at index m - 1, which showEvent relies on when it selects the current month.
    for (int m = 1; m <= 12; ++m) cbAy->addItem(QString::number(m), m);
    lcBayi = new QComboBox(this);
    lcBayi->setObjectName(u"lcBayi"_s);
    lcBayi->setMinimumWidth(220);
    // The blank first entry means no dealer: dealer() returns an empty text for it, and the prints
    // test for an index above 0.
    lcBayi->addItem(QString(), QVariant());
    const PgResult dealers = MainConnection().exec(u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_ADI2"_s);
    // The text starts with the code and the item data holds the code alone. The prints get the
    // name back by cutting the code's length off the front, so the code must stay first.
    for (int i = 0; i < dealers.rowCount(); ++i)
        lcBayi->addItem(dealers.value(i, 0).toString() + u"  "_s + dealers.value(i, 1).toString(), dealers.value(i, 0));
    top->addWidget(new QLabel(u"Yıl"_s, this));
    top->addWidget(cbYil);
    top->addWidget(new QLabel(u"Ay"_s, this));
    top->addWidget(cbAy);
    top->addWidget(new QLabel(u"Bayi"_s, this));
    top->addWidget(lcBayi);
    btnGoster = AddFormButton(this, top, "btnGoster", u"Göster"_s);
    btnParcaTakip = AddFormButton(this, top, "btnParcaTakip", u"Parça Takip"_s);
    btnServisGelir = AddFormButton(this, top, "btnServisGelir", u"Servis Gelir"_s);
    cbExcel = new QCheckBox(u"Excel'e Aktar"_s, this);
    cbExcel->setObjectName(u"cbExcel"_s);
    top->addWidget(cbExcel);
    top->addStretch();
    btnKapat = AddFormButton(this, top, "btnKapat", u"Kapat"_s);
    outer->addLayout(top);

    auto *options = new QGroupBox(u"Grafik Çizdirme Seçeneği"_s, this);
    options->setObjectName(u"rgGrafik"_s);
    auto *ol = new QHBoxLayout(options);
    rgGrafik = new QButtonGroup(this);
    // The ids 0, 1 and 2 follow the order of the captions, and drawChart compares the checked id
    // with its option constants, so the two must stay in step.
    int id = 0;
    for (const QString &c : {u"Seçili Bayinin Aylara Göre Dağlımı"_s, u"Tüm Bayilerin Seçili Yıl İçindeki Dağılımı"_s,
                             u"Tüm Bayilerin Seçili Ay İçindeki Dağılımı"_s}) {
        auto *r = new QRadioButton(c, options);
        r->setObjectName(u"rbGrafik%1"_s.arg(id));
        rgGrafik->addButton(r, id++);
        ol->addWidget(r);
    }
    // One button is checked from the start and the group is exclusive, so checkedId does not
    // return -1 in drawChart.
    rgGrafik->button(0)->setChecked(true);
    outer->addWidget(options);

    auto *body = new QHBoxLayout;
    auto *counts = new QGroupBox(u"Açılan İş Emirleri"_s, this);
    counts->setObjectName(u"gbIsEmirleri"_s);
    auto *incomes = new QGroupBox(u"Satış Cirosu"_s, this);
    incomes->setObjectName(u"gbSatisCirosu"_s);
    auto *cg = new QGridLayout(counts);
    auto *ig = new QGridLayout(incomes);
    int cr = 0, ir = 0;
    for (const MonthlyFigure &f : MonthlyFigures()) {
        QGridLayout *g = f.count ? cg : ig;
        // A reference to the row counter of the chosen box, so the increment at the end of the
        // loop moves that box on and leaves the other alone.
        int &row = f.count ? cr : ir;
        QWidget *box = f.count ? counts : incomes;
        const QString column = QString::fromLatin1(f.column);
        g->addWidget(new QLabel(QString::fromUtf8(f.label), box), row, 0);
        auto *e = new QLineEdit(box);
        e->setObjectName(u"ed"_s + column);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(130);
        g->addWidget(e, row, 1);
        // Keyed by column name: fillValues walks this map and reads the column of the same name
        // from QSerRap.
        values.insert(column, e);
        if (f.itemColumn) {
            g->addWidget(new QLabel(u"Kalem"_s, box), row, 2);
            auto *k = new QLineEdit(box);
            k->setObjectName(u"ed"_s + QString::fromLatin1(f.itemColumn));
            k->setReadOnly(true);
            k->setAlignment(Qt::AlignRight);
            k->setMaximumWidth(70);
            g->addWidget(k, row, 3);
            items.insert(QString::fromLatin1(f.itemColumn), k);
        }
        auto *b = new QPushButton(u"Grafiğini Çizdir"_s, box);
        b->setObjectName(u"btnGrafik_"_s + column);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of the many chart buttons.
        b->setAutoDefault(false);
        g->addWidget(b, row, 4);
        // The column is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(b, &QPushButton::clicked, this, Guarded([this, column] { drawChart(column); }));
        ++row;
    }
    // The empty row after the last one takes the spare height, which keeps the count rows together
    // at the top.
    cg->setRowStretch(cr, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(counts);
    auto *weekly = new QGroupBox(u"Tavsiye ve Stok Sipariş Kalemleri"_s, this);
    weekly->setObjectName(u"gbSipKalem"_s);
    auto *wl = new QVBoxLayout(weekly);
    DsSipKalem = new DatasetModel(QSipKalem, this);
    gvSipKalem = new GridView(weekly, u"gvSipKalem"_s);
    gvSipKalem->setModel(DsSipKalem);
    wl->addWidget(gvSipKalem);
    lblSipToplam = new QLabel(weekly);
    lblSipToplam->setObjectName(u"lblSipToplam"_s);
    wl->addWidget(lblSipToplam);
    left->addWidget(weekly, 1);
    body->addLayout(left, 1);
    body->addWidget(incomes, 1);
    outer->addLayout(body, 1);

    // The chart panel covers the form's top-left corner until "Grafikten Çık".
    pnlGrafik = new QWidget(this);
    pnlGrafik->setObjectName(u"pnlGrafik"_s);
    pnlGrafik->setAutoFillBackground(true);
    auto *pl = new QVBoxLayout(pnlGrafik);
    chart = new ChartView(pnlGrafik, u"Chart1"_s);
    // drawChart picks the bar kind from the chosen option, so the chart's own switch is not
    // offered.
    chart->kindSwitch()->hide();
    pl->addWidget(chart, 1);
    btnGrafikCik = new QPushButton(u"Grafikten Çık"_s, pnlGrafik);
    btnGrafikCik->setObjectName(u"btnGrafikCik"_s);
    btnGrafikCik->setAutoDefault(false);
    pl->addWidget(btnGrafikCik, 0, Qt::AlignRight);
    pnlGrafik->setGeometry(0, 0, 860, 560);
    pnlGrafik->hide();

    // Connected only after the boxes are filled: adding the first item to an empty combo box
    // already emits currentIndexChanged, which would run the queries on a half-built form.
    connect(cbYil, &QComboBox::currentIndexChanged, this, Guarded([this] { boxesChanged(); }));
    connect(cbAy, &QComboBox::currentIndexChanged, this, Guarded([this] { boxesChanged(); }));
    connect(lcBayi, &QComboBox::currentIndexChanged, this, Guarded([this] { boxesChanged(); }));
    connect(btnGoster, &QPushButton::clicked, this, Guarded([this] { btnGosterClick(); }));
    connect(btnParcaTakip, &QPushButton::clicked, this, Guarded([this] { btnParcaTakipClick(); }));
    connect(btnServisGelir, &QPushButton::clicked, this, Guarded([this] { btnServisGelirClick(); }));
    connect(btnGrafikCik, &QPushButton::clicked, this, [this] { pnlGrafik->hide(); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

TFormServisAylikRapor::~TFormServisAylikRapor()
{
    // The grid goes first, while the model and dataset behind it still exist. QYillik is not
    // closed here because btnServisGelirClick closes it after each use.
    delete gvSipKalem;
    QSipKalem->close();
    QSerRap->close();
}

void TFormServisAylikRapor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    // Today's year and month; the year list reaches the current year.
    const QDate today = AppClock().today();
    {
        // With the signals blocked, setting year and month does not start two separate reloads;
        // the one call to boxesChanged below does the work for both.
        const QSignalBlocker by(cbYil), bm(cbAy);
        cbYil->setCurrentIndex(cbYil->findData(today.year()));
        cbAy->setCurrentIndex(today.month() - 1);
    }
    RunGuarded([this] { boxesChanged(); });
}

// The blank entry holds an invalid QVariant, which converts to an empty text.
QString TFormServisAylikRapor::dealer() const { return lcBayi->currentData().toString(); }

void TFormServisAylikRapor::boxesChanged()
{
    // The charts and the parts form use these two members and not the boxes, so they must be set
    // before anything is loaded or drawn.
    m_year = cbYil->currentData().toInt();
    m_month = cbAy->currentData().toInt();
    btnGosterClick();
}

void TFormServisAylikRapor::btnGosterClick()
{
    // Both datasets are closed before anything else, so without a dealer, or without a row for the
    // month, no weekly items of an earlier choice remain.
    QSerRap->close();
    QSipKalem->close();
    if (!dealer().isEmpty()) {
        QSerRap->setParam(u"BAYI"_s, dealer());
        QSerRap->setParam(u"YIL"_s, m_year);
        QSerRap->setParam(u"AY"_s, m_month);
        QSerRap->open();
        // The weekly items of the month row's dealer, year and month.
        if (QSerRap->hasCurrentRow()) {
            QSipKalem->setParam(u"BAYI"_s, QSerRap->value(u"BAYI"_s));
            QSipKalem->setParam(u"YIL"_s, QSerRap->value(u"YIL"_s));
            QSipKalem->setParam(u"AY"_s, QSerRap->value(u"AY"_s));
            QSipKalem->open();
            SetFieldCaption(QSipKalem, "HAFTA", "Hafta");
            SetFieldCaption(QSipKalem, "SIPTAV", "Tavsiye", ",0");
            SetFieldCaption(QSipKalem, "SIPSTK", "Stok", ",0");
            SetFieldCaption(QSipKalem, "YUZDE", "%", ",0.00");
            ApplyFieldCaptions(gvSipKalem, QSipKalem);
        }
    }
    // Also runs with the datasets closed, and that is what empties the boxes when no dealer is
    // chosen.
    fillValues();
}

void TFormServisAylikRapor::fillValues()
{
    const bool row = QSerRap->hasCurrentRow();
    const auto show = [&](QLineEdit *e, const QString &column, bool count) {
        // A null figure leaves the box blank, so a missing value can be told from a real 0.
        if (!row || QSerRap->value(column).isNull()) return e->clear();
        e->setText(FormatDisplayValue(QSerRap->value(column), count ? u",0"_s : u",0.00"_s));
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool count = false;
        for (const MonthlyFigure &f : MonthlyFigures())
            if (it.key() == QLatin1String(f.column)) count = f.count;
        show(it.value(), it.key(), count);
    }
    // The item columns are numbers of items, so they are shown as counts whatever the flag of
    // their figure says.
    for (auto it = items.cbegin(); it != items.cend(); ++it) show(it.value(), it.key(), true);
    // The weekly totals: recommended and stock items and their share.
    double tav = 0, stk = 0;
    // The isActive test is part of the loop condition, so a closed dataset is not read and both
    // totals stay 0.
    for (int r = 0; QSipKalem->isActive() && r < QSipKalem->recordCount(); ++r) {
        tav += QSipKalem->rowValue(r, u"SIPTAV"_s).toDouble();
        stk += QSipKalem->rowValue(r, u"SIPSTK"_s).toDouble();
    }
    // The share comes from the totals, not from the weekly percentages. Weeks of 10 recommended
    // with 5 in stock and 30 with 30 give 35 / 40 = 87.5, where the mean of 50 and 100 would be
    // 75.
    const double share = tav > 0 ? stk / tav * 100 : 0;
    // The "% " before %3 is printed as it stands, since a percent sign followed by a blank is no
    // placeholder for arg.
    lblSipToplam->setText(u"Toplam:  Tavsiye %1   Stok %2   % %3"_s.arg(FormatDisplayValue(tav, u",0"_s),
                                                                         FormatDisplayValue(stk, u",0"_s),
                                                                         FormatDisplayValue(share, u",0.00"_s)));
}

void TFormServisAylikRapor::drawChart(const QString &column)
{
    // Resolved first because it throws for an unknown column, before the chart or the panel is
    // touched.
    const QString value = msrFigureExpression(column);
    const QString title = msrCaptionOf(column);
    const int option = rgGrafik->checkedId();
    ChartData data;
    if (option == DealerMonths) {
        // The twelve bars start at 0, so a month without a row, or the whole year when no dealer
        // is chosen, is drawn as an empty bar.
        QVector<double> bars(12, 0.0);
        if (!dealer().isEmpty()) {
            const PgResult r = MainConnection().exec(u"SELECT R.AY, "_s + value +
                                                         u" FROM SERRAP R WHERE R.BAYI = :BAYI AND R.YIL = :YIL ORDER BY R.AY"_s,
                                                     {{u"BAYI"_s, dealer()}, {u"YIL"_s, m_year}});
            for (int i = 0; i < r.rowCount(); ++i) {
                const int m = r.value(i, 0).toInt();
                // A row with month 3 adds to bars[2]. The range test keeps an odd month number
                // from writing outside the vector, and += joins several rows of one month.
                if (m >= 1 && m <= 12) bars[m - 1] += r.value(i, 1).toDouble();
            }
        }
        for (const char *m : kMsrMonthBars) data.categories << QString::fromUtf8(m);
        data.seriesNames << title;
        data.values << bars;
        chart->setKind(ChartKind::Bar);
        chart->setTitle(u"Aylara Göre "_s + title + u" Grafiği"_s);
    } else {
        // One bar per dealer with rows, by dealer code, each bar in a colour of its own.
        const bool oneMonth = option == DealersMonth;
        // One statement serves both dealer options: a :AY of 0 switches the month condition off
        // and sums the year, while 5 keeps only the rows with AY = 5. The inner join leaves out
        // dealers that have no such rows.
        const PgResult r = MainConnection().exec(
            u"SELECT S.SER_KOD, S.SER_ADI2, SUM("_s + value +
                u") FROM SERVISLR S JOIN SERRAP R ON R.BAYI = S.SER_KOD WHERE R.YIL = :YIL "
                "AND (CAST(:AY AS integer) = 0 OR R.AY = CAST(:AY AS integer)) GROUP BY S.SER_KOD, S.SER_ADI2 ORDER BY S.SER_KOD"_s,
            {{u"YIL"_s, m_year}, {u"AY"_s, oneMonth ? m_month : 0}});
        const int n = r.rowCount();
        for (int i = 0; i < n; ++i) {
            const QString name = r.value(i, 1).toString().trimmed();
            // A blank name is replaced by the dealer code, and either is cut to 11 characters for
            // the label.
            data.categories << (name.isEmpty() ? r.value(i, 0).toString() : name).left(11);
        }
        for (int i = 0; i < n; ++i) {
            data.seriesNames << data.categories[i];
            // Each dealer is a series of its own with a single value on the diagonal: of three
            // dealers the second gets {0, x, 0}. Stacking adds only zeros to it, so every category
            // shows one full-width bar in its series colour.
            QVector<double> v(n, 0.0);
            v[i] = r.value(i, 2).toDouble();
            data.values << v;
        }
        chart->setKind(ChartKind::StackedBar);
        const QString head = u"Bayilere Göre "_s + title + u' ' + QString::number(m_year);
        chart->setTitle(oneMonth ? QString(head + u' ' + QString::number(m_month) + u".Ay Dağılım "_s + u" Grafiği"_s)
                                 : QString(head + u" Yıllık Dağılım "_s + u" Grafiği"_s));
    }
    chart->setData(data);
    if (QChart *c = chart->chart()) {
        // In the dealer charts the series names repeat the labels under the bars, so the legend is
        // shown only for the single-dealer chart.
        c->legend()->setVisible(option == DealerMonths);
        for (QAbstractAxis *a : c->axes(Qt::Vertical))
            if (auto *v = qobject_cast<QValueAxis *>(a)) v->setLabelFormat(u"%.0f"_s);
    }
    // The panel belongs to no layout, so its size is set at each drawing. At 1000 x 720 it takes
    // 860 x 560; a form narrowed to 700 limits it to 700.
    pnlGrafik->setGeometry(0, 0, qMin(width(), 860), qMin(height(), 560));
    pnlGrafik->show();
    // Brings the panel in front of its sibling widgets, which it overlaps.
    pnlGrafik->raise();
}

QString TFormServisAylikRapor::uploadTime(const QString &dealerCode)
{
    // This call has to come first, as the dataset read next is looked up by name and holds the log
    // row. A missing dataset or no row gives an empty text.
    DM1().GetBayiLogTarih(dealerCode, u"ASRA"_s);
    if (Dataset *log = DM1().dataset(u"QBayiLogTrh"_s); log && log->hasCurrentRow())
        return FormatDisplayValue(log->value(u"TARIH"_s), u"dd.MM.yyyy HH:mm"_s);
    return {};
}

PrintDocument TFormServisAylikRapor::partsFollowUpPrint()
{
    PrintDocument doc;
    doc.title = u"YEDEK PARÇA BAYİ TAKİP FORMU"_s;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    const QString code = dealer();
    // Cuts the code off the item text: with code "12", the text "12  ABC" leaves "ABC" after
    // trimming.
    const QString name = lcBayi->currentIndex() > 0 ? lcBayi->currentText().mid(code.size()).trimmed() : QString();
    doc.bands << PrintBand(PrintBand::Criteria, 0, QString::number(m_month) + u" / "_s + QString::number(m_year));
    doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                           {u"Bayi Kodu : "_s + code + u"\nBayi Adı  : "_s + name,
                            u"Güncel. Tarihi: "_s + (code.isEmpty() ? QString() : uploadTime(code))});
    doc.columns = {{u"Bilgi"_s, 60}, {u"Değer"_s, 30, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // Without a month row all nine lines are still printed, with empty values, so the form keeps
    // its shape.
    const bool row = QSerRap->hasCurrentRow();
    for (auto [caption, column, format] :
         {std::tuple{"AYLIK PARÇA ALIŞI (ACİL)", "PA_ACIL", ",0.00"}, std::tuple{"AYLIK PARÇA ALIŞI (STOK)", "PA_STOK", ",0.00"},
          std::tuple{"AYLIK PARÇA SATIŞI", "PG_TPL", ",0.00"}, std::tuple{"AYLIK STOK TUTARI", "STK_TUT", ",0.00"},
          std::tuple{"BANKO PARÇA SATIŞI", "PG_DIGER", ",0.00"}, std::tuple{"YEDEK PARÇA KALEM SAYISI", "YP_STK_KALEM", ",0"},
          std::tuple{"STOK DEVİR ORANI", "STK_DEVIR", ",0.00"}, std::tuple{"PARÇA BULUNMA ORANI (STOK SİP)", "BUL_STK_SIP", ",0.00"},
          std::tuple{"PARÇA BULUNMA ORANI (ACİL SİP)", "BUL_ACL_SIP", ",0.00"}}) {
        const QVariant v = row ? QSerRap->value(QString::fromLatin1(column)) : QVariant();
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {QString::fromUtf8(caption), v.isNull() ? QString() : FormatDisplayValue(v, QString::fromLatin1(format))});
    }
    return doc;
}

void TFormServisAylikRapor::openYear()
{
    QYillik->close();
    // The dealer and year of the month row on the screen; without one the rows stay empty.
    const bool row = QSerRap->hasCurrentRow();
    // The keys come from the loaded row and not from the boxes. With null keys the join condition
    // is never true, yet the left join still returns the months of AYLAR, with null figures.
    QYillik->setParam(u"BAYI"_s, row ? QSerRap->value(u"BAYI"_s) : QVariant());
    QYillik->setParam(u"YIL"_s, row ? QSerRap->value(u"YIL"_s) : QVariant());
    QYillik->open();
    // The captions go onto the dataset itself because the workbook is written from it directly;
    // the printed form has headings of its own.
    for (const auto &c : msrColumnCaptions()) SetFieldCaption(QYillik, c.first, c.second);
}

PrintDocument TFormServisAylikRapor::incomePrint()
{
    PrintDocument doc;
    doc.title = u"BAYİ SERVİS VE YEDEK PARÇA SATIŞ FORMU"_s;
    doc.page.orientation = QPageLayout::Landscape;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    // Expects QYillik to be open already, which btnServisGelirClick ensures through openYear. The
    // heading data comes from QSerRap, the month lines from QYillik.
    const bool row = QSerRap->hasCurrentRow();
    const QString code = row ? QSerRap->value(u"BAYI"_s).toString() : QString();
    const QString name = lcBayi->currentIndex() > 0 ? lcBayi->currentText().mid(dealer().size()).trimmed() : QString();
    doc.bands << PrintBand(PrintBand::Criteria, 0, row ? QSerRap->value(u"YIL"_s).toString() : QString());
    doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                           {u"Bayi Kodu : "_s + code + u"\nBayi Adı  : "_s + (row ? name : QString()),
                            u"Güncel. Tarihi: "_s + (code.isEmpty() ? QString() : uploadTime(code))});
    // The first three columns are counts. The k < 3 tests for the cells and the totals depend on
    // this, so a new amount column belongs after them.
    static const char *const cols[][2] = {{"IE_MEK_ATL", "Mek.ie."},       {"IE_KB_ATL", "K/B.ie."},
                                          {"IE_TPL", "Tpl.ie."},           {"IG_MEK_ATL", "Mek.İşç.Gelir"},
                                          {"IG_KB_ATL", "K/B.İşç.Gelir"},  {"IG_GAR", "Gar.İşç.Gelir"},
                                          {"PG_GAR", "Gar.Par.Gelir"},     {"PG_MEK_ATL", "Mek.Par.Gelir"},
                                          {"PG_KB_ATL", "K/B.Par.Gelir"},  {"PG_DIGER", "Banko Gelir"},
                                          {"PG_YAG", "Yağ/Sarf Gelir"},    {"SG_TPL", "Toplam Gelir"}};
    doc.columns = {{u"Ay"_s, 14}};
    for (const auto &c : cols) doc.columns << PrintColumn{QString::fromUtf8(c[1]), 16, Qt::AlignRight};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    QVector<double> sums(int(std::size(cols)), 0.0);
    for (int r = 0; r < QYillik->recordCount(); ++r) {
        QStringList cells{QYillik->rowValue(r, u"AYADI"_s).toString()};
        for (int k = 0; k < int(std::size(cols)); ++k) {
            const QVariant v = QYillik->rowValue(r, QString::fromLatin1(cols[k][0]));
            const bool count = k < 3;
            // A null converts to 0 and adds nothing to the total, while its cell below stays
            // blank.
            sums[k] += v.toDouble();
            cells << (v.isNull() ? QString() : FormatDisplayValue(v, count ? u",0"_s : u",0.00"_s));
        }
        doc.bands << PrintBand(PrintBand::Detail, 0, {}, cells);
    }
    QStringList total{u"Toplam"_s};
    // Totals are always written, so a column without a single figure ends in 0 and not in a blank.
    for (int k = 0; k < sums.size(); ++k) total << FormatDisplayValue(sums[k], k < 3 ? u",0"_s : u",0.00"_s);
    doc.bands << PrintBand(PrintBand::Summary, 0, {}, total);
    return doc;
}

// Works from the month row already on screen and opens only the upload log; without a dealer it
// previews the form with blank values.
void TFormServisAylikRapor::btnParcaTakipClick() { PreviewDocument(partsFollowUpPrint(), this); }

void TFormServisAylikRapor::btnServisGelirClick()
{
    openYear();
    // The rows are closed after the print or the workbook, also when either fails.
    const auto closeRows = qScopeGuard([this] { QYillik->close(); });
    // The workbook receives all sixteen columns of QYillik as they are; the preview shows the
    // month and twelve figures and adds the total line.
    if (cbExcel->isChecked()) ExportDatasetToExcel(*QYillik);
    else PreviewDocument(incomePrint(), this);
}

void ShowMonthlyServiceReport()
{
    // The form is a local object, so its datasets live only until execDialog returns.
    TFormServisAylikRapor form;
    Ui().execDialog(&form);
}
