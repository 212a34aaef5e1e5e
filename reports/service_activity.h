#pragma once
// The dealers' monthly service activity statement (SERFAAL): one row per dealer, year and
// figure line, with the year's total and monthly average over the months that count, and
// three line charts. TFrmServisFaaliyet is the one component that both the form "Servis
// Faaliyeti Bilgileri" (TFormYParOzet) and the activity tab of the service field reports show;
// each gives it the organisation and dealer of its own header.

#include "core/print/report_print.h"
#include "core/forms/editor_form.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>

class ChartView;
class Dataset;
class DatasetModel;
class DealerChoice;
class GridView;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// The months that count for a year on a day: all twelve for a past year, else up to the
// day's month. `flags[i]` is 1 when month i + 1 counts.
struct ActivityMonths {
    int sonay = 12;
    std::array<int, 12> flags{};
};
ActivityMonths CountedMonths(int year, const QDate &today);

// The chart lines of the statement by SIRANO.
enum ActivityLine { LineIncome = 7, LineIncomePerOrder = 8, LineExpense = 50, LineStock = 51, LineTurnover = 55 };
enum class ActivityChart { IncomePerOrder, StockTurnover, IncomeExpense };

class TFrmServisFaaliyet : public QWidget {
    Q_OBJECT
public:
    struct Header {
        int organisation = 0;    // 0: every organisation
        QString dealerCode;      // empty: every dealer
        QString dealerText;
    };
    explicit TFrmServisFaaliyet(std::function<Header()> header, QWidget *parent = nullptr);
    ~TFrmServisFaaliyet() override;

    QComboBox *cbYil;
    QPushButton *btnListele, *btnYazdir, *btnExcel;
    QToolButton *btnGrafik;
    QLabel *lblBaslik;
    Dataset *QFaaliyet;
    DatasetModel *DsFaaliyet;
    GridView *Grid;
    QWidget *pnlGrafik;
    ChartView *Chart;
    QPushButton *btnGrafikKapat;

    // Sets the year box to the year (the working year when the frame is shown).
    void setYear(int year);
    int year() const;
    // Runs the list for the year in the box and the header's organisation and dealer.
    void list();
    const ActivityMonths &months() const { return m_months; }
    // Shows one of the three charts; false (panel left closed) when the first two lack their
    // line.
    bool showChart(ActivityChart which);
    // The printout "Yazdır" previews: the date columns left out, the dealer and year as title.
    PrintDocument printDocument();
    void print();
    void exportExcel();

private:
    std::function<Header()> m_header;
    ActivityMonths m_months;
    QString m_title;
};

class TFormYParOzet : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormYParOzet(QWidget *parent = nullptr);
    DealerChoice *Header;
    TFrmServisFaaliyet *Frame;
    QPushButton *btnKapat;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};
