#pragma once
// Stored vehicle sale invoices: the list TFormSatisBakA "Eski Satışlar" (filters, export, the
// list report, deleting a sale with its account movement and portfolio marks) and the sale
// window TFormAracSatis "Araç Satış" that shows one sale read-only and prints its invoice.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"
#include "core/print/report_print.h"

#include <QVariantMap>

class QDateEdit;
class QGridLayout;
class QLineEdit;

// Deletes a sale in one transaction: its account movement (CARIHRK kind "S"), the sale marks
// of its vehicle's portfolio row where they are this sale's, and the sale. Throws on any
// failure, leaving all three tables as they were.
void DeleteVehicleSale(double saleNo);

// The caption of a sale document kind ("F" "Satış Faturası", ...); empty for an unknown one.
QString SaleKindCaption(const QString &kind);

class TFormSatisBakA : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormSatisBakA(QWidget *parent = nullptr);
    void run();

    QComboBox *cxOrg = nullptr;
    QDateEdit *dtBas = nullptr, *dtBit = nullptr;
    QLineEdit *edSatisNo = nullptr, *edCariKod = nullptr, *edFatNo = nullptr, *edFirma = nullptr, *edSase = nullptr,
              *edOtpa = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnFiltreKaldir = nullptr;

    void btnFiltreleClick();
    void btnFiltreKaldirClick();
    // Enter in one of the boxes: the organisation and that box's condition only.
    void boxEntered(QLineEdit *box);
    // The list report "AYRINTILI SATIŞ FATURASI LİSTESİ" of the listed sales.
    PrintDocument listReport() const;

public Q_SLOTS:
    void btnSelectClick() override;
    void btnDeleteClick() override;
    void btnPrintClick() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reopens the list with the organisation slot and the given filter slot.
    void rebuild(const QString &filter, const QVariantMap &params);
};

class TFormAracSatis : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormAracSatis(QWidget *parent = nullptr);
    // Reads the sale and what it shows; false when there is no such sale.
    bool openSale(double saleNo);
    double saleNo() const;
    // The invoice of the open sale ("Fatura Kes" previews it).
    PrintDocument invoice() const;
    // A shown value by its column ("SATIS_NO", "FIRMA_ADI", "RENK_ADI", ...).
    QString shown(const QString &column) const;

    QPushButton *btnAracKarti = nullptr, *btnModelKarti = nullptr, *btnFaturaKes = nullptr, *btnKapat = nullptr;
    GridView *gridAksesuar = nullptr;
    Dataset *QAksesuar = nullptr;

private:
    QVariantMap m_sale, m_buyer, m_vehicle;
    QGridLayout *m_grid = nullptr;
};
