#pragma once
// TFormSipVerAtil "Sipariş/Atıl Stok/Merkez Stok Karşılaştırması": the lines of the shown
// order against the other dealers' idle stock and the distributor's stock. The lines go into
// the temporary table TMPSIPSTK of the main connection; the procedures read it there.

#include "core/forms/editor_form.h"

#include <QDialog>

class Dataset;
class GridView;
class QPushButton;
class QToolButton;
class TFormsipver;

class TFormSipVerAtil : public EditorDialog {
public:
    TFormSipVerAtil(const QString &dealer, const QString &orderKey, const QString &orgText, QWidget *parent = nullptr);

    void requestAndRead();   // the multi-part request, then the distributor's answer
    void btnYenileClick();   // the answer again, without a request
    void print(bool idle);
    void exportGrid(bool idle);

    QString distributorTitle;
    Dataset *QAtil = nullptr, *QMerkez = nullptr;
    GridView *gridAtil = nullptr, *gridMerkez = nullptr;
    QPushButton *btnKapat = nullptr, *btnYenile = nullptr;
    QToolButton *btnYazdir = nullptr, *btnExcel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString m_dealer, m_key, m_org;
    bool m_requested = false;
};

// Fills TMPSIPSTK (created when missing, emptied otherwise) with the order window's lines.
void FillOrderStockTable(TFormsipver *order, const QString &orgText);
// "Stok Sorgula" of the order window.
void ShowStockComparison(TFormsipver *order);
