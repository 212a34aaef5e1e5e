#pragma once
// The report form bases. A child fills the criteria panel, gives Query1 its statement and
// opens it from its "Listele" handler; the base shows the rows in a grid (or a pivot and a
// list) and offers "Görünümü Sakla", "Gizli Kolonlar", "Excel Aktar", "Önizleme", "&Çıkış".
//
//   TFormRaporStandart   grid report on the main connection (caption "Standart Rapor")
//   TFormRaporStandartU  the same, its query bound by the child (the second connection)
//   TFormPivotStandart   pivot report with a list tab (caption "Standart Pivot Rapor")

#include "core/print/report_print.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class GridView;
class PivotView;
class PgConnection;
class QHBoxLayout;
class QPushButton;
class QTabWidget;

class TFormRaporStandart : public QDialog {
    Q_OBJECT
public:
    explicit TFormRaporStandart(QWidget *parent = nullptr);
    ~TFormRaporStandart() override;

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    QWidget *pnlCriteria;          // the child's criteria controls go into criteriaLayout()
    QPushButton *btnList, *btnGridSave, *btnColumns, *btnExport, *btnPreview, *btnClose;
    QHBoxLayout *criteriaLayout() const { return m_criteria; }

    // Restores the layout saved for this form (its objectName) once the columns are known:
    // fields are described from the statement when Query1 is not open yet.
    virtual void FormCreate();
    void btnGridSaveClick();
    void btnColumnsClick();
    void btnExportClick();
    void btnPreviewClick();
    void btnCloseClick();
    // The printer link: letter, landscape, 12.7 mm margins, 6.35 mm header and footer,
    // groups expanded, date, time and page number.
    GridPrintOptions printOptions() const;
    void done(int r) override;   // closes Query1

protected:
    explicit TFormRaporStandart(bool ownConnection, QWidget *parent);

private:
    void build();
    QHBoxLayout *m_criteria;
};

class TFormRaporStandartU : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporStandartU(QWidget *parent = nullptr);
    // Binds Query1 to the connection the child chooses (the data module's second connection,
    // or its reports connection, DM1().ReportConnection(), which may be a standby).
    void bindConnection(PgConnection *connection);
};

class TFormPivotStandart : public QDialog {
    Q_OBJECT
public:
    explicit TFormPivotStandart(QWidget *parent = nullptr);
    ~TFormPivotStandart() override;

    Dataset *Query1;
    DatasetModel *DsQuery1;
    QTabWidget *cxPageControl1;    // tabs "Pivot Rapor" and "Liste"
    PivotView *cxPivot1;
    GridView *cxGrid1DBTableView1;
    QWidget *pnlCriteria;
    QPushButton *btnList, *btnGridSave, *btnColumns, *btnExport, *btnPreview, *btnClose;
    QHBoxLayout *criteriaLayout() const { return m_criteria; }

    virtual void FormCreate() {}
    void btnPreviewClick();
    void btnExportClick();
    void btnCloseClick();
    void done(int r) override;
    bool onPivotTab() const;

private:
    QHBoxLayout *m_criteria;
};
