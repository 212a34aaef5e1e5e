#pragma once
// TFormCoreStok "Core Stok Girişi": the core stock STOKC of one service type and vehicle group,
// kept as cached updates until "Sakla", filled from the part list below it or from an Excel
// sheet. A single window that is hidden, not freed, when closed.

#include "core/forms/editor_form.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class Dataset;
class DatasetModel;
class GridView;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TFormCoreStok : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormCoreStok(QWidget *parent = nullptr);
    ~TFormCoreStok() override;

    // The chosen service type letter and vehicle group bit (1, 2 or 4).
    QString serviceType() const;
    int vehicleGroup() const;
    bool canWrite() const { return m_canWrite; }
    // A row in edit or cached changes not yet saved.
    bool hasPendingChanges() const;

    // Selects a service type (0..3 for A..D) or a vehicle group (0..2) as a click would.
    void chooseServiceType(int index);
    void chooseVehicleGroup(int index);
    // Reopens the core list for the current choices.
    void openCore();
    // Lists at most 256 parts whose code begins with / name contains the text.
    void searchPartsByCode(const QString &text);
    void searchPartsByName(const QString &text);
    // Adds the part (or only moves to it when the list holds it already).
    void addPart(const QString &code, const QString &name);
    // "&Listede Aranan Stok Kodu" + Enter.
    void locateTyped(const QString &text);
    bool btnSaklaClick();
    void btnVazgecClick();
    void btnSifirlaClick();

    // The Excel import over a read sheet (row 0 = the sheet's first row): codes and quantities
    // from the given 1-based columns. Every row is checked first; a quantity that is not a
    // whole number is reported with its row number and nothing enters the cache. Codes that
    // STOK does not hold are listed in "Bulunmayan Kodlar" and skipped. True when rows went
    // into the cache.
    bool importSheet(const QVector<QStringList> &sheet, int codeColumn, int coreColumn, bool headerRow);
    // The panel's "Excelden Aktar": reads the chosen file and imports it.
    void runExcelImport();

    Dataset *QCore = nullptr;
    Dataset *QStok = nullptr;
    DatasetModel *DSCore = nullptr;
    DatasetModel *DSStok = nullptr;
    GridView *gridCore = nullptr;
    GridView *gridStok = nullptr;
    QButtonGroup *rgServisTipi = nullptr;
    QButtonGroup *rgAracGrubu = nullptr;
    QLabel *lblKayitAdet = nullptr;
    QLineEdit *edAranan = nullptr;
    QLineEdit *edStokKodu = nullptr;
    QLineEdit *edStokAdi = nullptr;
    QPushButton *btnExcel = nullptr, *btnSakla = nullptr, *btnVazgec = nullptr, *btnSifirla = nullptr,
                *btnKapat = nullptr;
    QWidget *DBNavigator1 = nullptr;
    // The Excel panel.
    QWidget *pnlExcel = nullptr;
    QLineEdit *edExcelDosya = nullptr;
    QPushButton *btnDosyaSec = nullptr;
    QSpinBox *seSayfa = nullptr, *seKodSutun = nullptr, *seCoreSutun = nullptr;
    QCheckBox *cbBaslik = nullptr;
    QPushButton *btnExcelAktar = nullptr, *btnExcelKapat = nullptr;
    QPlainTextEdit *mmBulunmayan = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The close rule, asked by every way out.
    bool canLeave();
    void filterClicked();
    void updateCount();
    void navigate(const QString &action);
    void addCurrentPart();
    bool m_canWrite = false;
    int m_prevType = 0;
    int m_prevGroup = 0;
};
