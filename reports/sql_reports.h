#pragma once
// The user-defined SQL reports "Genel Raporlar" (TFormSqlRapor): administrators write, store
// and lay out their statements; every user runs the stored reports granted to him, with typed
// parameters, as a grid or a pivot, and exports them. Every run is read-only: it runs as the
// user himself, with his own rights, in a READ ONLY transaction that is rolled back, one
// statement, with a time limit. The grid and pivot layouts live in memory and in the
// report's row, never in files.

#include "reports/report_framework.h"

#include "core/db/pg_connection.h"
#include "core/forms/editor_form.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVector>

class Dataset;
class DatasetModel;
class GridView;
class PivotView;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

// One parameter of a statement: its name as written after the colon, its type (DT, INT, CHK,
// FL; anything else is text, STR) and caption (the part after the first underscore, blanks
// for underscores).
struct SqlReportParam {
    QString name, type, caption, value;
};
// The parameters of a statement, by the core's placeholder rules: a name ends at the first
// character that cannot be part of one (a comma too); colons inside literals, quoted names,
// comments, casts and := are none. Each name once.
QVector<SqlReportParam> ParseSqlReportParams(const QString &statement);
// The caption of a type in the parameter table: "Tarih", "Rakam", "Tamsayı", "Metin", "Evet/Hayır".
QString SqlReportTypeCaption(const QString &type);
// The value to bind for a parameter; a value that is no date, number or integer of its type
// throws DbError naming the parameter. An empty value binds a typed null.
QVariant SqlReportParamValue(const SqlReportParam &p);

// A small INI text held in memory: sections of key=value lines.
class IniText {
public:
    explicit IniText(const QString &text = {});
    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    QStringList keys(const QString &section) const;
    QString text() const;

private:
    QVector<QPair<QString, QVector<QPair<QString, QString>>>> m_sections;
};

// Opens the user-defined reports' connection on the reports server as the user of `base`
// (the main connection's: his own login and rights) and starts a READ ONLY transaction with
// the statement time limit.
void OpenUserReportConnection(PgConnection &c, const ConnectionSettings &base, QString *note);
// The error of a user report's run as the user reads it: a server error the core has no
// Turkish text for is named by its code (the server's text stays for the statement dump).
DbError UserReportError(const DbError &e);

class TFormSqlRapor : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormSqlRapor(QWidget *parent = nullptr);
    ~TFormSqlRapor() override;

    QComboBox *cbRapor;
    QLineEdit *edRaporAdi, *edRaporId;
    QWidget *pnlBaslik;
    QPlainTextEdit *mSql;
    QTableWidget *tblParams;
    QTabWidget *pgSonuc, *pgSql;
    GridView *cxGrid1DBTableView1;
    PivotView *cxPivot;
    Dataset *QSonuc;
    DatasetModel *DsSonuc;
    QPushButton *btnYukle, *btnCalistir, *btnKaydet, *btnFarkliKaydet, *btnYeni, *btnSil, *btnKapat, *btnCikis,
        *btnDizayn, *btnDizaynSifirla, *btnEksikAlan, *btnPivotHazirla, *btnPivotSakla, *btnPivotYukle,
        *btnExcel2003, *btnExcel2010, *btnText;

    void parseparams();
    QVector<SqlReportParam> params() const;
    void setParamValue(const QString &name, const QString &value);
    int shownReportId() const;
    int selectedReportId() const;
    void selectReport(int id);
    void refreshList(const QString &search = {});

    void loadReport();      // "Yükle F4"
    void runReport();       // "Ç&alıştır F5"
    void saveReport(bool asNew);
    void newReport();
    void deleteReport();
    void preparePivot();
    void storePivotLayout();
    void restorePivotLayout();
    void resetDesign();
    void addMissingFields();
    void exportXlsx();
    void exportText();
    void searchReports();

    // The layouts as they would be stored with the report.
    QString gridLayoutText() const { return m_grid; }
    QString pivotLayoutText() const { return m_pivot; }
    // The editor kind of a column (0 default, 1 text, 2 currency, 3 date, 4 memo, 5 image).
    QMap<QString, int> editorKinds;
    void applyEditorKind(const QString &field, int kind);

private:
    void storeGridLayout();
    void applyLoadedLayout();
    void recreateColumns();
    bool isAdmin() const;
    bool hasUnsavedStatement() const;
    void newResult();
    QString m_lastRunSql;        // the statement of the last run
    QString m_savedSql;          // the statement as last loaded or saved
    bool m_paramsAsked = false;  // the parameters were asked for since the load
    Dataset *m_list;
    QString m_grid, m_pivot;
    bool m_justLoaded = false;
    int m_shownId = 0;
};

// The grid column editor "cxGridCust" (TFrmcxGridCust): one row per column of the grid's view;
// "Uygula" applies the rows and stays open, "Kapat" closes without applying.
class TFrmcxGridCust : public EditorDialog {
    Q_OBJECT
public:
    TFrmcxGridCust(GridView *grid, QMap<QString, int> *editorKinds, QWidget *parent = nullptr);
    QTableWidget *cxGrid1;
    QPushButton *btnUygula, *btnKapat;
    void apply();

private:
    GridView *m_grid;
    QMap<QString, int> *m_kinds;
};
void ShowGridColumnEditor(GridView *grid, QMap<QString, int> *editorKinds = nullptr);

// "Genel Raporlar", modal.
void ShowSqlReports();
