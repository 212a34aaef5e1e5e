#pragma once
// Customer surveys: the list "MÜŞTERİ ANKETLERİ" (TFormAnketBr), the survey editor "Anket"
// (TFormAnketView) with its free-text question questionSlots and catalogue questions, and the
// question and answer catalogue "FormSorular" (TFormSorular). Changes need `parametre` "Y".

#include "core/forms/editor_form.h"

#include <QList>
#include <QPointer>

class Dataset;
class GridView;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class DBEdit;

// The surveys a user of the organisation type sees: organisation mask 0, or one that shares
// a bit with the type (1 automotive, 2 bus, 3 both).
QString SurveyOrgCondition();
// The call period in days: `period` units of `unit` (1 day, 2 week = 7 days, any other 30).
int SurveyPeriodDays(int period, int unit);

class TFormAnketView;

class TFormAnketBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormAnketBr(int mode, QWidget *parent = nullptr);

    Dataset *QAnketList = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edAnketKod = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr;
    int chosen = -1;
    // The editors this list opened, still open.
    QList<QPointer<TFormAnketView>> editors;

    // Enter in "Anket Kodu": the surveys whose code matches the text as a pattern; an empty
    // box lists all after the question.
    void searchCode();
    void btnSecClick();
    // "Yeni Kayıt" / "Değiştir": the editor for a new or the current survey, then the list anew.
    TFormAnketView *btnYeniClick();
    TFormAnketView *btnDegistirClick();
    void btnSilClick();
    void reopen(const QString &codePattern = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormAnketView *openEditor(int surveyId);
    int m_mode;
    bool m_enterOnce = false;
};

class TFormAnketView : public EditorWindow {
    Q_OBJECT
public:
    // A survey number of 0 or less starts a new survey.
    TFormAnketView(int mode, int surveyId, QWidget *parent = nullptr);

    Dataset *QAnket = nullptr;
    Dataset *QAnketSoru = nullptr;   // the survey's catalogue questions
    GridView *gridSoru = nullptr;
    QList<DBEdit *> questionSlots;           // SORU1 .. SORU20
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnKapat = nullptr;

    void btnSaklaClick();
    void btnVazgecClick();

private:
    void showSlots();
    void followState();
};

class TFormSorular : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormSorular(QWidget *parent = nullptr);

    QTabWidget *tabs = nullptr;
    Dataset *QSoru = nullptr;      // SORULAR
    Dataset *QSecenek = nullptr;   // CEVAPSEC of the current question
    Dataset *QCevap = nullptr;     // CEVAPLAR
    GridView *gridSoru = nullptr, *gridSecenek = nullptr, *gridCevap = nullptr;
};
