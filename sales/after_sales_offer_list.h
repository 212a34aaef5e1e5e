#pragma once
// The after-sales offers list: lists, opens, copies and deletes the offers of TEKLIFM and
// picks one for the offer editor's "Teklif Ekle".

#include "core/forms/editor_form.h"

#include <QString>

class Dataset;
class GridView;
class QComboBox;
class QLineEdit;
class QPushButton;

// The offers list "Teklifler" (TEKLIFM, newest first) with the lines of the current offer.
class TFormBakTeklif : public EditorDialog {
    Q_OBJECT
public:
    // An empty mode text browses ("Seç" hidden); any other text picks.
    explicit TFormBakTeklif(const QString &mode, QWidget *parent = nullptr);

    Dataset *QTeklif = nullptr, *QDetay = nullptr;
    GridView *gridTeklif = nullptr, *gridDetay = nullptr;
    QLineEdit *edMusteriAdi = nullptr;
    QComboBox *cbSiralama = nullptr;
    QPushButton *btnYeni = nullptr, *btnGorDuzenle = nullptr, *btnKopyala = nullptr, *btnSil = nullptr,
                *btnSec = nullptr, *btnKapat = nullptr;

    double chosen() const { return m_chosen; }
    // The list again with the name condition and the order chosen.
    void listele();
    // The statement for a name text and an order ("No", "Müşteri", "Tarih").
    static QString listSql(bool nameCondition, const QString &order);

    void btnYeniClick();
    void btnGorDuzenleClick();
    void btnKopyalaClick();
    void btnSilClick();
    void btnSecClick();
    // Deletes the offer with its lines in one transaction; false (with the warning) for an
    // approved one.
    static bool deleteOffer(double no);

private:
    void doubleClicked();
    bool m_pick = false;
    double m_chosen = -1;
};
