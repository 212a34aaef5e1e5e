#pragma once
// Headquarters' visits to dealers (ZIYARET, participants in ZIYARETP): the calendar "BAYİ
// ZİYARET TAKVİMİ" (TFormZiyaretBr) and the visit form "Ziyaret Formu" (TFormZiyaret). A
// visit, its participants and their names in VIZ_STAFF are saved in one transaction.

#include "core/forms/editor_form.h"

#include <QList>
#include <QPointer>

class Dataset;
class GridView;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class TFormZiyaret;

// The participants' names as VIZ_STAFF holds them: each followed by a carriage return and a
// line feed.
QString VisitStaffText(const QStringList &names);

class TFormZiyaretBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormZiyaretBr(int mode, QWidget *parent = nullptr);

    Dataset *QZiyaret = nullptr;
    GridView *grid = nullptr;
    QComboBox *cbBayi = nullptr, *cbDurum = nullptr;
    QDateEdit *dtBas = nullptr, *dtBit = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr;
    int chosen = -1;
    QList<QPointer<TFormZiyaret>> forms;

    // The visits not deleted, with the dealer, date range and state conditions.
    void applyFilters();
    TFormZiyaret *btnYeniClick();
    TFormZiyaret *btnDegistirClick();
    // "Kayıt Sil": after "Kayıt Silinsin mi?" the visit is marked deleted (state 100).
    void btnSilClick();
    void btnSecClick();

private:
    TFormZiyaret *openForm(int visitNo, int mode);
};

class TFormZiyaret : public EditorWindow {
    Q_OBJECT
public:
    // Mode 0 the visit with that number, mode 1 a new visit.
    TFormZiyaret(int visitNo, int mode, QWidget *parent = nullptr);

    Dataset *QViz = nullptr;
    QListWidget *lbKatilan = nullptr;   // the participants, by name
    QPushButton *btnKatEkle = nullptr, *btnKatSil = nullptr, *btnKaydet = nullptr, *btnZiyaretEdildi = nullptr,
                *btnVazgec = nullptr;
    QList<int> participants;   // PERS_ID, in list order

    // A participant (no second time); the visit goes into edit.
    void addParticipant(int personId);
    void removeParticipant(int personId);
    // "&Kaydet" and "&Ziyaret Edildi " (state 2): the visit, its participants and VIZ_STAFF in
    // one transaction, then the form closes. On an error nothing is written and the form keeps
    // what was typed.
    void save(bool visited);

private:
    void showParticipants();
    bool m_participantsChanged = false;
};

// The visit form on its own, non-modal: mode 0 the visit with that number, mode 1 a new one.
TFormZiyaret *ShowDealerVisit(int visitNo, int mode);
