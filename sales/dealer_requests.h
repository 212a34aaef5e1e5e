#pragma once
// The dealers' requests to headquarters (TALEP): the list "BAYİ TALEP KAYITLARI" of one type
// (TFormTalepBr) and the request form "Talep Formu" (TFormTalep) that records headquarters'
// answer, waiting (2) or answered (3). An answered request is final; requests are never
// deleted.

#include "core/forms/editor_form.h"

#include <QList>
#include <QPointer>

class Dataset;
class GridView;
class QComboBox;
class QPushButton;
class TFormTalep;

// The captions of a request type: the list's (1 "TEKNİK BİLGİ TALEPLERİ" ...) and the form's
// (1 "TEKNİK BİLGİ TALEBİ" ...).
QString RequestListCaption(int requestType);
QString RequestFormCaption(int requestType);

class TFormTalepBr : public EditorDialog {
    Q_OBJECT
public:
    TFormTalepBr(int requestType, int mode, QWidget *parent = nullptr);

    Dataset *QTalep = nullptr;
    GridView *grid = nullptr;
    QComboBox *cbBayi = nullptr, *cbDurum = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr;
    int chosen = -1;
    QList<QPointer<TFormTalep>> forms;   // the request forms this list opened

    // The list anew with the type, dealer and state conditions.
    void applyFilters();
    TFormTalep *btnYeniClick();
    TFormTalep *btnDegistirClick();
    void btnSilClick();
    void btnSecClick();

private:
    TFormTalep *openForm(int requestNo, int mode);
    int m_type, m_mode;
};

class TFormTalep : public EditorWindow {
    Q_OBJECT
public:
    // Mode 0 the request with that number, mode 1 a new request of the type.
    TFormTalep(int requestType, int requestNo, int mode, QWidget *parent = nullptr);

    Dataset *QTalep = nullptr;
    QComboBox *cbBayi = nullptr;   // the dealer of a request made here
    QPushButton *btnBeklemede = nullptr, *btnCevaplandi = nullptr, *btnVazgec = nullptr;

    // "&Beklemede" (state 2) and "&Cevaplandı" (state 3): only while the request is being
    // edited; the answerer and the answer's date are stamped, the request saved and the form
    // closed. False when nothing was saved.
    bool answer(int state);

private:
    void followState();
    int m_type, m_mode;
};

// The request form on its own, non-modal: mode 0 the request with that number, mode 1 a new
// request of the type.
TFormTalep *ShowDealerRequest(int requestType, int requestNo, int mode);
