#pragma once
// The campaign parts list "YP. Kampanya Listesi" (TFormBrSpForm): the campaign parts open for
// the order's account and organisation with their quotas; "Siparişe Aktar" adds the typed
// quantities as lines of the order window that opened the list.

#include <QDialog>
#include <QPointer>

class Dataset;
class DatasetModel;
class GridView;
class QLineEdit;
class QPushButton;
class TFormsipver;

class TFormBrSpForm : public QDialog {
public:
    explicit TFormBrSpForm(QWidget *parent = nullptr);

    // Binds the list to an order window and reads the list for its account and organisation.
    void bindOrder(TFormsipver *order, int org);
    TFormsipver *order() const { return m_order; }
    void btnAktarClick();
    void locateCode(const QString &code);

    Dataset *QKamp = nullptr;
    DatasetModel *DSKamp = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edYpKod = nullptr;
    QPushButton *btnAktar = nullptr, *btnKapat = nullptr;

private:
    QPointer<TFormsipver> m_order;
};

// The one campaign list of the program run (created on first use, kept afterwards).
TFormBrSpForm *CampaignPartsList();
// Shows the campaign list for an order window, non-modally.
void ShowCampaignPartsListFor(TFormsipver *order);
// The list for an organisation without an order window (nothing can be transferred from it).
void ShowCampaignPartsList(int organisation);
