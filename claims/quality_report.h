#pragma once
// Product quality reports (UKRM with their vehicles UKRD) and quality statements (UKREXM): the
// report list TFormbrUKR, the report editor TFormUKR, the statement editor TFormUkrExtreCreate
// and the statement list TFormUkrEkstreList.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QDialog>
#include <QList>
#include <QPair>

class DBEdit;
class DBLookupCombo;
class GridView;
class PrintDocument;
class QComboBox;
class QLabel;
class QTabWidget;

class TFormbrUKR : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormbrUKR(QWidget *parent = nullptr);
    QComboBox *cbStatu = nullptr;
    QPushButton *btnEkstre = nullptr, *btnEkstreler = nullptr;

    void setsomethings() override;
    // The (dealer, number) pairs of the selected rows that belong to no statement yet.
    QList<QPair<QString, int>> freeSelectedReports() const;

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnEkstreClick();
    void btnEkstrelerClick();
    void btnExportClick() override;
};

class TFormUKR : public EditorDialog {
    Q_OBJECT
public:
    TFormUKR(const QString &dealerCode, int reportNo, QWidget *parent = nullptr);

    Dataset *QUkr = nullptr;      // the report header
    Dataset *QUkrD = nullptr;     // its vehicles
    Dataset *QAracTip = nullptr;  // vehicle types, narrowed to the user's organisation
    GridView *gridAraclar = nullptr;
    QTabWidget *tabs = nullptr;
    QLabel *lblKayitEden = nullptr;
    DBEdit *edSase = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnDokuman = nullptr, *btnKapat = nullptr,
                *btnAracEkle = nullptr, *btnAracSil = nullptr, *btnAracSakla = nullptr, *btnAracVazgec = nullptr;

    int reportNo() const;

public Q_SLOTS:
    void btnSaklaClick();
    void btnVazgecClick();
    void btnAracEkleClick();
    void btnAracSilClick();
    void btnAracSaklaClick();
    void btnAracVazgecClick();
    void btnDokumanClick();

private:
    void openVehicles();
    void stampAnswer();
};

class TFormUkrExtreCreate : public EditorDialog {
    Q_OBJECT
public:
    TFormUkrExtreCreate(const QList<QPair<QString, int>> &reports, int statementNo, QWidget *parent = nullptr);

    Dataset *QEx = nullptr;        // the statement header
    Dataset *QReports = nullptr;   // the reports of the statement
    GridView *gridReports = nullptr;
    QPushButton *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr, *btnYazdir = nullptr;

    int statementNo() const { return m_no; }
    PrintDocument statementReport() const;

public Q_SLOTS:
    void btnSaklaClick();
    void btnIptalClick();
    void btnYazdirClick();

private:
    void openReports();
    QList<QPair<QString, int>> m_reports;
    int m_no;
};

class TFormUkrEkstreList : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormUkrEkstreList(QWidget *parent = nullptr);

    Dataset *QList_ = nullptr;
    GridView *grid = nullptr;
    QPushButton *btnDetay = nullptr, *btnSil = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;

public Q_SLOTS:
    void reread();
    void btnDetayClick();
    void btnSilClick();
};
