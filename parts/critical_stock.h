#pragma once
// TFormKritikStokList "Kritik Stok Listesi": the core-stock figures that the server computes
// for the bus dealers (SP_GET_CEKIRDEKSTOK_RAPOR) and the recommended stock that headquarters
// sets or withdraws per part (SP_SET_CEKIRDEKVERI_STATU), both on the second connection. A
// single window that frees itself when closed.

#include "core/forms/editor_form.h"
#include <QWidget>

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormKritikStokList : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormKritikStokList(QWidget *parent = nullptr);
    ~TFormKritikStokList() override;

    // The chosen dealer code; empty when none is chosen.
    QString dealerCode() const;
    void chooseDealer(const QString &code);

    void btnYenileClick();
    void btnEkleClick();
    void btnDuzenleClick();
    void btnKaydetClick();
    void btnIptalClick();
    void btnSilClick();

    Dataset *QBayi = nullptr;
    Dataset *QRapor = nullptr;
    DatasetModel *DSRapor = nullptr;
    GridView *gridRapor = nullptr;
    QComboBox *cbBayi = nullptr;
    QPushButton *btnYenile = nullptr, *btnEkle = nullptr, *btnSil = nullptr, *btnDuzenle = nullptr,
                *btnExcel = nullptr, *btnKapat = nullptr;
    QWidget *pnlEdit = nullptr;
    QLineEdit *edParcaKodu = nullptr, *edParcaAdi = nullptr;
    QSpinBox *seTavsiye = nullptr;
    QPushButton *btnKaydet = nullptr, *btnIptal = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Runs the set-or-withdraw procedure with the user's personnel code as a number.
    void setStatus(const QString &serviceCode, const QString &partCode, int withdraw, int quantity);
    void reopen(const QString &serviceCode, const QString &partCode);
    bool m_opened = false;
};
