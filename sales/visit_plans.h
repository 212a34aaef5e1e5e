#pragma once
// The dealers' weekly active visit plans (AKTIFZ): the list "AKTİF ZİYARET PLANI"
// (TFormAktifBr) and the plan form "Aktif Ziyaret Planı" (TFormAktif), on which headquarters
// answers a plan sent for approval (state 1) and approves it (4) or sends it back for
// correction (3). Answering needs `diger05` "Y".

#include "core/forms/editor_form.h"

#include <QList>
#include <QPointer>

class Dataset;
class GridView;
class QPushButton;
class TFormAktif;

class TFormAktifBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormAktifBr(int mode, QWidget *parent = nullptr);
    ~TFormAktifBr() override;

    Dataset *QAktif = nullptr;
    GridView *grid = nullptr;
    QPushButton *btnSec = nullptr, *btnDetay = nullptr;
    int chosenYear = 0, chosenWeek = -1;
    QList<QPointer<TFormAktif>> forms;

    // "Detay": the current plan's form, then the list anew.
    TFormAktif *btnDetayClick();
    void btnSecClick();
    void reopen();

private:
    int m_mode;
};

class TFormAktif : public EditorWindow {
    Q_OBJECT
public:
    TFormAktif(const QString &dealerCode, int year, int week, QWidget *parent = nullptr);

    Dataset *QPlan = nullptr;
    QPushButton *btnOnayla = nullptr, *btnReddet = nullptr, *btnSakla = nullptr, *btnVazgec = nullptr;

    // "Onayla" (state 4) and "Reddet" (state 3) on a plan in state 1: the answer is stamped
    // with the answerer and the server's time; nothing is saved yet.
    void decide(int state);
    // "&Sakla": posts the plan and closes.
    void btnSaklaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followState();
};

// The plan form on its own, non-modal (mode 0: the plan of the dealer, year and week).
TFormAktif *ShowDealerVisitPlan(const QString &dealerCode, int year, int week, int mode);
