#pragma once
// The potential customer list TFormPotMusBr "Potansiyel Müşteri Bilgileri Listesi": the
// prospects of all dealers (at most 1000 rows), narrowed by a name search (line A) and the
// "Filtre" group (line B), opening a prospect's card, and in select mode returning the pick.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QVariantMap>

class Dataset;
class GridView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TFormPotMusBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPotMusBr(QWidget *parent = nullptr);
    // Shows "&Seç" (mode 1) or not.
    void setSelectMode(bool on);
    // Opens the list on its first row with the current conditions.
    void openList();

    Dataset *QPotMus = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edMusteriAdi = nullptr, *edYetkiliAdi = nullptr, *edBayiKod = nullptr, *edIlce = nullptr;
    QComboBox *cxIl = nullptr, *cxTakipModel = nullptr;
    QDateEdit *dtTakipBas = nullptr, *dtTakipBit = nullptr, *dtGorusmeBas = nullptr, *dtGorusmeBit = nullptr;
    QPushButton *btnBayiSec = nullptr, *btnFiltrele = nullptr, *btnFiltreKaldir = nullptr, *btnSec = nullptr,
                *btnDegistir = nullptr;

    // The pick: empty BayiKod and KayitNo -1 until a row is chosen.
    TBayiRec result;

    // Enter in a name box: its condition into line A, then the list again.
    void nameSearch(QLineEdit *box);
    // "Filtrele": the filter group's conditions into line B, then the list again.
    void btnFiltreleClick();
    // "Filtreyi Kaldır": line B emptied (a name search stays).
    void btnFiltreKaldirClick();
    // "S&eç" beside "Bayi Kodu": the account picker limited to group 'R'.
    void btnBayiSecClick();
    // "&Seç": the current row becomes the pick and the list closes.
    void btnSecClick();
    // "&Değiştir": the current row's card, the list stays open.
    void btnDegistirClick();

    // The statement as it runs now (for tests and the benchmark).
    QString statement() const;
    const QVariantMap &parameters() const { return m_params; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reopen();
    QString m_lineA, m_lineB;
    bool m_columnsTaken = false;
    QVariantMap m_paramsA, m_paramsB, m_params;
};
