#pragma once
// TFormIsEmirList, the work-order list report "İş Emirleri Listesi": the work orders of the
// criteria record with their labour and part lines below the grid, a choice of orderings,
// the search by number, the consent attachments, and three printouts.

#include "core/forms/report_standart.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

#include <QDate>

class QButtonGroup;
class QKeyEvent;
class QLineEdit;
class QWidget;

class TFormIsEmirList : public TFormRaporStandartU {
    Q_OBJECT
public:
    explicit TFormIsEmirList(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormIsEmirList() override;

    // The statement of a criteria record (conditions only when GeriDon is 'T') and the
    // criteria description of the printouts; a model year that is no number throws DbError.
    static ReportQuery BuildQuery(const TSorgu &s, QString *description = nullptr);
    // The orderings of "Sıralama Kriteri", in the order shown.
    static QStringList SortCaptions();

    // Runs the statement; false (nothing shown) when it has no rows.
    bool run();
    // Applies the sort choice (index into SortCaptions) and reopens the list.
    void applySort(int index);
    PrintDocument listPrint();
    PrintDocument detailPrint();
    PrintDocument customerPrint();

    Dataset *QIscilik, *QParca;
    GridView *gvIscilik, *gvParca;
    QPushButton *btnListe, *btnAyrintili, *btnSerMus, *btnSiralama, *btnSiralaTamam, *btnDokuman;
    QLineEdit *edAra;
    QWidget *pnlSiralama;
    QButtonGroup *rgSiralama;
    QString criteriaText;

    void done(int r) override;
    void search();
    void openDetails();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void captionFields();
    void captionDetailFields();
    void calcFields(Dataset &d);
    void documents();
    QString dealerLine(const QString &dealer, const QString &name);

    TSorgu m_criteria;
    ReportQuery m_query;
    int m_sort = -1;   // no ordering clause until one is chosen
    QDate m_today;
};

// The entry routine behind the launcher's kind 0 and the workshop's callers.
void ShowWorkOrderListReport(TSorgu criteria);
