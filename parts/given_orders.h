#pragma once
// TFormSipVerBak "Verilen Siparişler": the given spare-part orders with their lines, the filter
// panel, opening and creating orders in the order window, deleting orders never handed over,
// and the export.

#include "core/forms/editor_form.h"

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TFormSipVerBak : public EditorDialog {
public:
    explicit TFormSipVerBak(QWidget *parent = nullptr);

    void btnFiltreleClick();
    void btnFiltreKaldirClick();
    void btnYeniClick();
    void btnDetayClick();
    void btnSilClick();
    void btnExcelClick();
    void btnParcaSecClick();
    void sipNoEntered();
    void dealerChosen();
    void applyRights();
    // Orders answered more than 4 hours ago are shown in red.
    static bool IsLate(const QVariant &tedAktar, const QVariant &hours);

    Dataset *QSip = nullptr, *QDetay = nullptr, *QBayi = nullptr;
    GridView *gridSip = nullptr, *gridDetay = nullptr;
    QComboBox *cbBayi = nullptr, *cbTur = nullptr;
    QLineEdit *edSipNo = nullptr, *edParca = nullptr;
    QDateEdit *edTarih1 = nullptr, *edTarih2 = nullptr;
    QPushButton *btnYeni = nullptr, *btnDetay = nullptr, *btnSil = nullptr, *btnExcel = nullptr, *btnKapat = nullptr,
                *btnFiltrele = nullptr, *btnFiltreKaldir = nullptr, *btnParcaSec = nullptr, *btnSec = nullptr;
    int mode = 0;
    double chosen = -1;
    QString dealerFilter;   // CARI_KODU of the opener's filter

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reread();
    QString m_panelSlot, m_keySlot;
    QVariantMap m_panelParams, m_keyParams;
    bool m_shown = false;
};
