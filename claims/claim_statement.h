#pragma once
// Dealer warranty statements: the statement form TFormExtreCreate (a new statement from the
// claims chosen in the claim list, or an existing one), the statement list TFormEkstre, the
// checks of the claim list's "Ekstre Hazırla" and the two printouts.
//
// A statement's claims are the claims of the statement's dealer whose numbers its CLAIMEXD
// lines hold; another dealer's claim with the same number is never touched. Numbers come from
// the server function SP_NEW_STATEMENT_NO, which locks the dealer code's and year's range in
// the save transaction.

#include "core/forms/editor_form.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class Dataset;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBSpinEdit;
class GridView;
class PrintDocument;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

// One claim chosen in the claim list.
struct StatementClaim {
    QString dealer;
    double claimNo = 0;
    int orgTip = 0;
};

// The claim list's "Ekstre Hazırla" over the chosen claims: the purchase check, one dealer,
// one organisation, extended warranty not mixed, concluded and approved claims only, no
// dealer-paid line without a net value; then the statement form for a new statement. Returns
// false (after its message) when a check stops it; nothing is written before the form saves.
bool PrepareClaimStatement(const QList<StatementClaim> &claims);

// Fills a statement list's dealer choice: an empty entry, then the dealers of the organisation
// (all with 0) as "code name", ordered by name; the dealer chosen before stays chosen.
void FillStatementDealers(QComboBox *combo, int organisation);

// The criteria of a statement list as conditions ("WHERE 1=1" first) and their bound values.
struct StatementListFilter {
    QStringList where{QStringLiteral("WHERE 1=1")};
    QVariantMap params;
    void add(const QString &condition, const QString &param, const QVariant &value)
    {
        where << condition;
        params.insert(param, value);
    }
    // The dealer chosen (:BAYI) and the statement dates from (:T1, EX_TARIH2 from that day
    // on) and up to (:T2, with the list's own condition), each when given.
    void addDealerAndDates(const QComboBox *dealer, const QDateEdit *from, const QDateEdit *to, const QString &toCondition);
};
// Reopens a statement list on `sql` with the filter's values, back on the statement (EX_NO)
// it showed.
void ReopenStatementList(Dataset *list, const QString &sql, const QVariantMap &params);
// The same for a list whose statement ends in " WHERE ...": the filter's conditions and then
// `orderBy` take the place of what follows its WHERE.
void ReopenStatementList(Dataset *list, const StatementListFilter &filter, const QString &orderBy);

// Sums the net values (CI_GUNTUTAR) of the dealer-paid lines (CI_BODE 1) of the dealer's
// claims with these numbers.
double ComputeStatementTotal(const QString &dealer, const QList<double> &claimNos);

class TFormExtreCreate : public EditorDialog {
    Q_OBJECT
public:
    // exNo -1: a new statement of `dealer` for the comma-separated claim numbers.
    TFormExtreCreate(const QString &dealer, const QString &claimList, int claimCount, int extendedCount, double exNo,
                     QWidget *parent = nullptr);

    Dataset *QExtre = nullptr;    // the header (CLAIMEXM)
    Dataset *QLines = nullptr;    // its claims (CLAIMEXD, cached), with the claims' states
    Dataset *QClaimI = nullptr;   // the current claim's lines
    GridView *gridLines = nullptr, *gridClaimI = nullptr;
    DBEdit *edExNo = nullptr, *edDonem = nullptr, *edFatNo = nullptr;
    DBComboBox *cbOrg = nullptr, *cbStatu = nullptr, *cbTip = nullptr;
    DBDateEdit *edTarih = nullptr, *edTarih2 = nullptr, *edFatTrh = nullptr, *edAlTrh = nullptr, *edVerTrh = nullptr;
    DBSpinEdit *edAdet = nullptr, *edTutar = nullptr;
    QLabel *lblBayi = nullptr;
    QPushButton *btnEkle = nullptr, *btnCikar = nullptr, *btnSakla = nullptr, *btnIptal = nullptr,
                *btnKapat = nullptr, *btnYazdir = nullptr;

    bool valid() const { return m_valid; }      // false: no statement could be started
    double exNo() const { return m_exNo; }
    const QString &dealer() const { return m_dealer; }
    // The statement printout: header, claims and their lines.
    PrintDocument statementDocument() const;

public Q_SLOTS:
    // Asks for a claim number and adds the dealer's claim to the statement.
    void btnEkleClick();
    void btnCikarClick();
    // Saves header, lines and the claims' decisions in one transaction; true when saved.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnYazdirClick();

private:
    void reopen();
    void recompute();
    void checkRight();
    QList<double> claimNumbers() const;
    QString m_dealer;
    double m_exNo = -1;
    bool m_valid = true;
};

class TFormEkstre : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormEkstre(QWidget *parent = nullptr);

    Dataset *QEkstre = nullptr;  // statements
    Dataset *QClaims = nullptr;  // the current statement's claim numbers
    GridView *grid = nullptr, *gridClaims = nullptr;
    QComboBox *cbOrg = nullptr, *cbBayi = nullptr;
    QDateEdit *deTarih1 = nullptr, *deTarih2 = nullptr;
    QPushButton *btnListele = nullptr, *btnDetay = nullptr, *btnSil = nullptr, *btnExcel = nullptr,
                *btnYazdir = nullptr, *btnKopyala = nullptr, *btnKapat = nullptr;

    void listele();
    // Deletes the current statement after the two questions; its claims go back to "O".
    bool deleteCurrent();
    // Copies the statements of these rows to the manufacturer tables, each in a transaction
    // of its own; returns how many were copied. Rows empty: the selected rows.
    int copySelected(QVector<int> rows = {});
    // The "Ekstre Yazdır" printout of the current statement.
    PrintDocument printDocument() const;

public Q_SLOTS:
    void btnDetayClick();
    void btnYazdirClick();

private:
    void fillDealers();
};

// Opens the statement form modally; needs claim right "Y". Returns the statement number when
// the form closes with OK, else -1 (its buttons close it without OK).
double ShowClaimStatement(const QString &dealer, const QString &claimList, int claimCount, int extendedCount,
                          double exNo);
