#pragma once
// The potential customer card TFormPotansiyelMusteri "Potansiyel Müşteri Kayıtları": one
// dealer's prospect with its follow-up files, calls and test drives, shown read-only (the
// prospect, the files and the calls are the dealer's data), and the follow-up file window
// TFormPMTakip "Müşteri Takip Dosyası" on the card's own files and calls. The only write that
// starts here is a new test drive for the prospect.

#include "core/forms/editor_form.h"

#include <QStringList>
#include <memory>

class ClockTimer;
class Dataset;
class DBComboBox;
class DBLookupCombo;
class GridView;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// The value lists of the prospects' one-letter codes ("cxPMCinsiyet", "cxPMNereden", ...).
void RegisterProspectLists();

class TFormPotansiyelMusteri : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPotansiyelMusteri(QWidget *parent = nullptr);
    ~TFormPotansiyelMusteri() override;

    // Reads the prospect of the dealer with its files, calls and test drives, and applies the
    // display rules; an unknown prospect gives an empty card with empty grids.
    void openProspect(const QString &dealerCode, double prospectNo);
    // The display rules for the prospect as read (also after a value changes).
    void applyDisplayRules();
    // The staff group of the follow-up files (1 sales, 2 service, 0 none yet): kept for the
    // card, so a file of another type keeps the group of the file opened before it.
    int takipGroup = 0;

    Dataset *QPotMus = nullptr;    // the prospect
    Dataset *QTakip = nullptr;     // its follow-up files (the last one current)
    Dataset *QArama = nullptr;     // its calls
    Dataset *QTest = nullptr;      // its test drives
    Dataset *QPersonel = nullptr;  // the dealer's staff with AYRILDI and GRUP
    Dataset *QSatisPer = nullptr, *QServisPer = nullptr;   // staff of group 1 and of group 2
    Dataset *QIlce = nullptr;      // the districts of the prospect's own city
    QTabWidget *tabs = nullptr;
    GridView *gridTakip = nullptr, *gridArama = nullptr, *gridTest = nullptr;
    QPushButton *btnDosyaDetay = nullptr, *btnYeniTest = nullptr;

    // "Dosya Detay": the current follow-up file in its window.
    void btnDosyaDetayClick();
    // "Yeni Test Sürüşü": a new-car report for the prospect, then the test drives again.
    void btnYeniTestClick();
    // The dealer and number the card shows.
    QString dealerCode() const { return m_dealer; }
    double prospectNo() const { return m_no; }
    // Brings the card to the front once, 50 ms after it opened (clock service).
    void startFrontTimer();

private:
    QWidget *buildHeader();
    void buildTabs();
    QString m_dealer;
    double m_no = 0;
    std::unique_ptr<ClockTimer> m_frontTimer;
};

class TFormPMTakip : public EditorDialog {
    Q_OBJECT
public:
    // The window over the card's files and calls, on the file that is current there.
    explicit TFormPMTakip(TFormPotansiyelMusteri *card, QWidget *parent = nullptr);
    ~TFormPMTakip() override;

    // The staff group from the file's type (1, 3, 4 sales; 2, 5 service; else as before) and
    // the staff lists filtered to it.
    void applyStaffGroup();
    // The choice items of the calls' model column: the file's main models, in order.
    QStringList callModelChoices() const { return m_callModels; }
    void rebuildCallModels();

    DBLookupCombo *cxPer = nullptr;       // the file's staff
    GridView *gridArama = nullptr;        // the file's calls

private:
    TFormPotansiyelMusteri *m_card;
    Dataset *m_staff = nullptr;           // the staff list the lookups show
    QStringList m_callModels;
};

// The follow-up file `fileNo` of the card in its window (mode 0), modal. False when the card
// has no such file (no window opens).
bool ShowFollowUpFile(int fileNo, int mode, TFormPotansiyelMusteri *card, const QString &mainModel = {},
                      int organisation = 0);
