#pragma once
// Technical-campaign statements: the statement editor TFormKampExtreCreate (a new statement of
// a dealer's done, unpaid campaign vehicles, or an existing one), the statement list
// TFormKampEkstre and the list of vehicles of maintenance campaigns TFormBakimKampanya.
//
// A statement line pays one campaign vehicle (KAMPANYA.KAMP_ID) at the campaign price of the
// campaign's package; a saved statement marks its vehicles with its number, so that each is
// paid once. Numbers come from SP_NEW_STATEMENT_NO ('KAMPEXM'), which locks the dealer's and
// year's range in the save transaction. Editing, saving and deleting need `dispoz` "Y".

#include "core/forms/editor_form.h"

#include <QDialog>

class Dataset;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBSpinEdit;
class GridView;
class PrintDocument;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormKampExtreCreate : public EditorDialog {
    Q_OBJECT
public:
    // exNo -1: a new statement of `dealer` over the campaigns of `campaigns` (numbers joined
    // by ",", empty: every campaign) of organisation `organisation`.
    TFormKampExtreCreate(const QString &dealer, int vehicleCount, const QString &campaigns, int organisation, double exNo,
                         QWidget *parent = nullptr);

    Dataset *QExtre = nullptr;   // the header (KAMPEXM)
    Dataset *QLines = nullptr;   // its lines (KAMPEXD, cached), with chassis and campaign code
    GridView *gridLines = nullptr;
    QLineEdit *edExNo = nullptr;   // the number in nine digits, never edited
    DBEdit *edDonem = nullptr, *edFatNo = nullptr;
    DBComboBox *cbStatu = nullptr, *cbOrg = nullptr, *cbTip = nullptr;
    DBDateEdit *edTarih = nullptr, *edTarih2 = nullptr, *edFatTrh = nullptr, *edAlTrh = nullptr, *edVerTrh = nullptr;
    DBSpinEdit *edAdet = nullptr, *edTutar = nullptr;
    QLabel *lblBayi = nullptr;
    QAction *actSatirSil = nullptr;
    QPushButton *btnTutar = nullptr, *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr, *btnYazdir = nullptr;

    bool valid() const { return m_valid; }   // false: no statement could be started
    double exNo() const { return m_exNo; }
    // The "TEKNİK KAMPANYA EKSTRESI" printout: header, lines and each line's package items.
    PrintDocument statementDocument() const;

public Q_SLOTS:
    void btnTutarClick();      // "Tutar Hesapla"
    bool btnSaklaClick();      // true when saved
    void btnIptalClick();
    void btnYazdirClick();
    void removeLine();         // the current line leaves the statement (until saved)

private:
    void recompute();
    void checkRight() const;
    void reopen();
    QString m_dealer;
    double m_exNo = -1;
    bool m_valid = true;
};

class TFormKampEkstre : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormKampEkstre(QWidget *parent = nullptr);

    Dataset *QEkstre = nullptr;   // statements
    Dataset *QLines = nullptr;    // the current statement's lines
    GridView *grid = nullptr, *gridLines = nullptr;
    QComboBox *cbOrg = nullptr, *cbBayi = nullptr;
    QDateEdit *deTarih1 = nullptr, *deTarih2 = nullptr;
    QPushButton *btnListele = nullptr, *btnDetay = nullptr, *btnSil = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;

    void listele();
    // Deletes the current statement after the question and frees its vehicles; true when deleted.
    bool deleteCurrent();

public Q_SLOTS:
    void btnDetayClick();

private:
    void fillDealers();
};

class TFormBakimKampanya : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormBakimKampanya(QWidget *parent = nullptr);

    Dataset *QBakim = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edKampKod = nullptr;
    QComboBox *cbModel = nullptr;
    QDateEdit *deTarih1 = nullptr, *deTarih2 = nullptr;
    QCheckBox *chkGenislet = nullptr;
    QPushButton *btnListele = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;

    void listele();
};
