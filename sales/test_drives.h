#pragma once
// Test drive reports: the report form TFormTestSurusPalix ("Test Sürüşü" for new cars,
// "İkinci El Test Sürüşü" for second-hand ones) over TESTSRS, one row at a time, beside the
// prospect of the current report; and the list TFormTestSurusBr that picks and deletes reports.

#include "core/forms/editor_form.h"

#include <QString>

class Dataset;
class GridView;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The brand of new-car test drives: the installation setting [Sales] TestDriveBrand, "PALIX"
// unless set.
QString TestDriveBrand();

class TFormTestSurusPalix : public EditorDialog {
    Q_OBJECT
public:
    // kind 0 new-car, 1 second-hand.
    explicit TFormTestSurusPalix(int kind, QWidget *parent = nullptr);
    // Opens the reports of the kind and the prospect beside the current one.
    void openTable();
    // A new report for the dealer's prospect, whatever row is current.
    void startNew(const QString &dealerCode, double prospectNo);

    Dataset *QTest = nullptr;     // TESTSRS of the kind
    Dataset *QPotMus = nullptr;   // the prospect of the current report (dealer and number)
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnSecPer = nullptr, *btnSec = nullptr, *btnKapat = nullptr,
                *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr, *btnInsert = nullptr,
                *btnDelete = nullptr, *btnEdit = nullptr, *btnRefresh = nullptr;

    // "&Sakla": posts the report (a new one gets the next TEST_NO; every save clears AKTARILDI).
    void btnSaklaClick();
    // "Sec &1": the dealer staff picker; a chosen code goes into PER_KOD.
    void btnSecPerClick();
    // "&Sec": the list of the same kind in select mode, then that report.
    void btnSecClick();

private:
    void followState();
    // The prospect of the current report again (a new report's number is set after the move).
    void showProspect();
    int m_kind;
    QString m_dealer;
    double m_prospect = 0;
};

class TFormTestSurusBr : public EditorDialog {
    Q_OBJECT
public:
    TFormTestSurusBr(int mode, int kind, QWidget *parent = nullptr);

    Dataset *QList = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edAd = nullptr;
    QDateEdit *dtTarih = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr;
    int chosen = -1;

    // Enter in "Aranan &Müşteri Ad": the reports whose prospect name begins with the text,
    // newest first; an empty box lists all after the question.
    void searchName();
    // Enter in "Aranan &Tarih": the reports of that date.
    void searchDate();
    // "Kayıt Si&l": the current report after "Kayıt Silinsin mi?".
    void btnSilClick();
    void btnSecClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reopen(const QString &condition, const QVariantMap &params, const QString &order);
    int m_mode, m_kind;
    QObject *m_lastEnter = nullptr;
};
