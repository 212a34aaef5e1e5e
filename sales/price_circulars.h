#pragma once
// Sales procedures (SATISPRO) and vehicle price circulars (FIYATSIRKUM with its price rows
// FIYATSIRKUD, procedure discounts FIYATSIRKUP and premiums FIYATSIRKUPRIM): the two lists
// and the circular's editor. Changes need the marketing right `diger05` "Y"; others see them
// read-only.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

class Dataset;
class GridView;
class QPushButton;
class QTabWidget;

// "Satış Prosedürleri": the procedures edited in the grid.
class TFormSatisProsedurBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormSatisProsedurBr(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnDeleteClick() override;
};

// "Fiyat Sirküleri": the circulars; new and changed ones open in the editor.
class TFormBrFiyatSirkuler : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormBrFiyatSirkuler(QWidget *parent = nullptr);
    // Deletes the circular with its price, procedure and premium rows in one transaction;
    // refused while a fleet document names it.
    static void deleteCircular(int id);

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
};

// "Fiyat Sirküler Edit": one circular with its three row sets, saved together.
class TFormFiyatSikuEdit : public EditorWindow {
    Q_OBJECT
public:
    // mode 0 shows circular `id`, mode 1 starts a new one.
    TFormFiyatSikuEdit(int id, int mode, QWidget *parent = nullptr);

    Dataset *QSirM = nullptr, *QSirD = nullptr, *QSirP = nullptr, *QSirPrim = nullptr;
    GridView *gridFiyat = nullptr, *gridPro = nullptr, *gridPrim = nullptr;
    QTabWidget *PageControl = nullptr;
    QPushButton *btnDegistir = nullptr, *btnListele = nullptr, *btnSakla = nullptr, *btnIptal = nullptr,
                *btnYazdir = nullptr, *btnKapat = nullptr;

    int circularId() const;
    bool mayWrite() const { return m_write; }

    void btnDegistirClick();
    // "Kalemleri Listele": the price, procedure and premium rows of a new circular.
    void btnListeleClick();
    // True when saved.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnYazdirClick();
    // A price row (the Insert key of the price grid): only while the header is edited.
    void addPriceRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool closeRule();
    void updateState();
    void openCircular(int id);
    bool m_write = false;
};

// The price circular's printout: header, price rows, procedure discounts and premiums.
class PrintDocument;
PrintDocument PriceCircularPrint(int circularId);
