#pragma once
// TFormServisAylikRapor, the monthly service and parts report: one dealer's uploaded month
// (SERRAP) with its weekly order item counts (SIPKALEM), bar charts of any figure across the
// year's months or across the dealers, the parts follow-up print, and the year's service and
// parts income as a print or an xlsx workbook.

#include <QDialog>
#include <QHash>
#include <QVector>

class ChartView;
class Dataset;
class DatasetModel;
class GridView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct PrintDocument;

// A figure of the screen: its label, its SERRAP column (SG_TPL: labour plus parts income),
// the title of its chart, and a second column shown beside it (the item counts).
struct MonthlyFigure {
    const char *label;
    const char *column;
    const char *chartTitle;
    const char *itemColumn = nullptr;
    bool count = false;   // a work-order count: under "Açılan İş Emirleri"
};
const QVector<MonthlyFigure> &MonthlyFigures();

class TFormServisAylikRapor : public QDialog {
    Q_OBJECT
public:
    enum ChartOption { DealerMonths = 0, DealersYear = 1, DealersMonth = 2 };

    explicit TFormServisAylikRapor(QWidget *parent = nullptr);
    ~TFormServisAylikRapor() override;

    void btnGosterClick();
    // Draws the chart of a figure's column with the chosen option and shows the chart panel.
    void drawChart(const QString &column);
    PrintDocument partsFollowUpPrint();
    PrintDocument incomePrint();
    void btnParcaTakipClick();
    void btnServisGelirClick();
    int year() const { return m_year; }
    int month() const { return m_month; }
    QString dealer() const;

    QComboBox *cbYil, *cbAy, *lcBayi;
    QPushButton *btnGoster, *btnParcaTakip, *btnServisGelir, *btnKapat, *btnGrafikCik;
    QCheckBox *cbExcel;
    QButtonGroup *rgGrafik;
    QHash<QString, QLineEdit *> values, items;   // by column
    QWidget *pnlGrafik;
    ChartView *chart;
    Dataset *QSerRap, *QSipKalem, *QYillik;
    DatasetModel *DsSipKalem;
    GridView *gvSipKalem;
    QLabel *lblSipToplam;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void boxesChanged();
    void fillValues();
    void openYear();
    QString uploadTime(const QString &dealer);

    int m_year = 0, m_month = 0;
    bool m_shown = false;
};

void ShowMonthlyServiceReport();
