#pragma once
// The twin reports "Aylık Model İ.E.İşçilik Tutarları " (TFormAyModelIsci) and "Aylık Model
// İ.E.Parça Tutarları " (TFormAyModelParca): one year's work-order labour or parts amounts per
// main model spread over the delivery months, printed or written to RTF, xlsx or text, with a
// bar chart of the current row. One form; the twin is its amount column.

#include "core/print/report_print.h"

#include <QDialog>

class ChartView;
class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QPushButton;
class QShowEvent;
class QWidget;

enum class MonthlyAmount { Labour, Parts };

class TFormAyModelTutar : public QDialog {
    Q_OBJECT
public:
    explicit TFormAyModelTutar(MonthlyAmount amount, QWidget *parent = nullptr);
    ~TFormAyModelTutar() override;

    // Opens the statement for the year (the first moment of 1 January up to, not including,
    // the next 1 January).
    void openYear(int year);
    // "Sorguyu Değiştir": the year typed or chosen; a text that is no year stops with a
    // message and leaves the result closed.
    void changeQuery();
    void print();
    void drawChart();
    PrintDocument listPrint();

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    QComboBox *cbYil, *cbCikti;
    QPushButton *btnSorgu, *btnYazdir, *btnGrafik, *btnGrafikCik, *btnKapat;
    QWidget *pnlGrafik;
    ChartView *cxChart;

protected:
    void showEvent(QShowEvent *e) override;

private:
    MonthlyAmount m_amount;
    bool m_shown = false;
};

