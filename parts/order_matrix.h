#pragma once
// The order parameter matrix SIPMTRX: TFormStokAyPrm "Sipariş Stok/Hafta Parametre Matrisi".
// The row with FIYAT 0 holds the upper bounds of the seven demand bands ("Talep Adetleri");
// every other row holds a price level's order coefficient per band ("Sipariş Katsayıları").

#include "core/forms/editor_form.h"
#include <QWidget>

class DBEdit;
class Dataset;
class DatasetModel;
class GridView;
class QPushButton;
class QTabWidget;

class TFormStokAyPrm : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormStokAyPrm(QWidget *parent = nullptr);
    ~TFormStokAyPrm() override;

    Dataset *QMatrix = nullptr;
    DatasetModel *DSMatrix = nullptr;
    QTabWidget *PageControl1 = nullptr;
    GridView *gridKatsayi = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QPushButton *btnTalepSakla = nullptr;
    DBEdit *edBand[7] = {};
    bool canWrite() const { return m_canWrite; }

    // The coefficient page: the bounds become the captions of A1 to A7, the bound row is hidden.
    void showCoefficients();
    // The bounds page: the whole table, on the row with FIYAT 0 (appended when missing).
    void showBounds();
    // "Talep Adetleri Sakla".
    void btnTalepSaklaClick();
    // The caption of a band column: its upper bound as a whole number.
    static QString boundCaption(const QVariant &bound);

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The close rule, asked by every way out.
    bool canLeave();
    void navigate(const QString &action);
    bool m_opened = false;
    bool m_canWrite = false;
};
