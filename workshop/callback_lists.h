#pragma once
// The call-back lists of the headquarters call centre, one design for two lists on the data
// module's second connection: the 72-hour customer-satisfaction call-backs
// (TFormServisTakipList) and the maintenance reminders (TFormBakimTakipList), which also
// records the result of each call.

#include "core/forms/editor_form.h"

#include <QDate>

class Dataset;
class DatasetModel;
class GridView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The common list: period, dealer, status box, the grid and the buttons.
class TFormTakipListBase : public EditorDialog {
    Q_OBJECT
public:
    ~TFormTakipListBase() override;

    // Reruns the list procedure with the form's period, dealer ("NORVA" when none is chosen)
    // and status parameters.
    void runQuery();
    // The current period and parameters (what the last query was given).
    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_end; }
    void setPeriod(const QDate &start, const QDate &end);
    int statusParam() const { return m_status; }
    QString dealerParam() const;

    void btnFiltreleClick();
    void btnOncekiGunClick() { moveDays(-1); }
    void btnSonrakiGunClick() { moveDays(1); }
    void btnExcelClick();
    void btnGecmisClick();
    virtual void btnRaporClick() = 0;

    Dataset *QListe = nullptr;
    DatasetModel *DsList = nullptr;
    GridView *gridList = nullptr;
    Dataset *QBayi = nullptr;   // dealers with a region, bus dealers offered
    QDateEdit *deBas = nullptr, *deBit = nullptr;
    QComboBox *cbBayi = nullptr;
    QCheckBox *cbStatu = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnOncekiGun = nullptr, *btnSonrakiGun = nullptr, *btnExcel = nullptr,
                *btnGecmis = nullptr, *btnRapor = nullptr, *btnYazdir = nullptr, *btnKapat = nullptr;

protected:
    TFormTakipListBase(const QString &name, const QString &caption, const QString &statusCaption,
                       const QString &reportCaption, QWidget *parent);
    // Column set-up of the list, once its fields are described.
    virtual void defineColumns() = 0;
    virtual QString chassisField() const = 0;
    void build(const QString &sql);

    QDate m_start, m_end;
    int m_status = 0, m_status4 = 0;

private:
    void moveDays(int days);
    void statusToggled();
};

class TFormServisTakipList : public TFormTakipListBase {
    Q_OBJECT
public:
    explicit TFormServisTakipList(QWidget *parent = nullptr);
    void btnRaporClick() override;

protected:
    void defineColumns() override;
    QString chassisField() const override { return QStringLiteral("SASI_NO"); }
};

class TFormBakimTakipList : public TFormTakipListBase {
    Q_OBJECT
public:
    explicit TFormBakimTakipList(QWidget *parent = nullptr);
    void btnRaporClick() override;

    // Result entry: fills and shows the panel for the current row (false without a row).
    bool btnSonucGirClick();
    // Checks the entry in order and saves it; false (panel kept open) when refused.
    bool btnKaydetClick();
    void btnVazgecClick();
    bool panelShown() const;
    // The dependent fields after "Durum" or "Neden" changed.
    void durumChanged();
    void nedenChanged();

    QPushButton *btnSonucGir = nullptr, *btnKaydet = nullptr, *btnVazgec = nullptr;
    QGroupBox *pnlSonuc = nullptr;
    QComboBox *cbDurum = nullptr, *cbNeden = nullptr, *cbAltNeden = nullptr, *cbDigerServis = nullptr;
    QDateEdit *deRandevu = nullptr, *deAranacak = nullptr;
    QLabel *lblRandevu = nullptr, *lblAranacak = nullptr, *lblNeden = nullptr, *lblAltNeden = nullptr,
           *lblDigerServis = nullptr, *lblMusteri = nullptr, *lblTelefon = nullptr;
    QPlainTextEdit *memoNotlar = nullptr;
    Dataset *QNote = nullptr;
    GridView *gridNote = nullptr;

protected:
    void defineColumns() override;
    QString chassisField() const override { return QStringLiteral("SASE_NO"); }

private:
    void closePanel();
};

// The result code lists of the maintenance reminders ("cxBakimStatu", "cxBakimNeden",
// "cxBakimAltNeden"), registered on first use.
void RegisterCallBackLists();
