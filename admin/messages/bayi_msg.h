#pragma once
// Dealer messages: the list TFormBayiMsgList "Bayi Mesajları" (single window) with the read
// log of the dealers, and the editor TFormMsgCreate. Entry routines ShowDealerMessages
// (admin/admin_services.h) and ShowDealerMessageEditor.

#include "core/forms/editor_form.h"

#include <QDialog>
#include <array>

class Dataset;
class DatasetModel;
class GridView;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;
struct t_user;

// The right to create and change messages: user type "A" or the flag diger16 "Y".
bool DealerMessageWriteAllowed(const t_user &user);

// Shows the editor for a message (-1: a new one) modally; 1 when closed with "Kaydet".
// Without the right returns 0 at once.
int ShowDealerMessageEditor(int messageId);

class TFormBayiMsgList : public QDialog {
    Q_OBJECT
public:
    explicit TFormBayiMsgList(QWidget *parent = nullptr);

    void openList();
    void btnYeniClick();
    void btnGorClick();
    void btnLogClick();   // shows or hides the read log of the current message

    Dataset *QMsg = nullptr;
    Dataset *QReadLog = nullptr;
    DatasetModel *DS_Msg = nullptr, *DS_ReadLog = nullptr;
    GridView *cxGrid1 = nullptr, *cxGridLog = nullptr;
    QCheckBox *cbAktif = nullptr;
    QPushButton *btnYeni = nullptr, *btnGor = nullptr, *btnLog = nullptr, *btnKapat = nullptr;
    QWidget *PanelLog = nullptr;

private:
    void run(const std::function<void()> &step);
};

class TFormMsgCreate : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormMsgCreate(int messageId, QWidget *parent = nullptr);

    int messageId() const;
    void btnAllDealersClick();
    void btnAllUsersClick();
    void btnResendClick();
    void btnPasifClick();
    void attachClick(int slot);   // "Seç" of slot 1..5
    void clearClick(int slot);    // "Sil"
    void openClick(int slot);     // "Dosyayı Aç"
    void btnKaydetClick();
    void btnIptalClick();

    Dataset *QMsgEdit = nullptr;
    Dataset *QBayiList = nullptr, *QPersonList = nullptr;
    QPushButton *btnAllDealers = nullptr, *btnAllUsers = nullptr, *btnResend = nullptr, *btnPasif = nullptr,
                *btnKaydet = nullptr, *btnIptal = nullptr;
    std::array<QPushButton *, 5> btnSec{}, btnSil{}, btnAc{};
    std::array<QLabel *, 5> lblDoc{};

private:
    bool ensureWritable();
    void setLogDateNow();
    void showSlots();

    bool m_new = false;
    bool m_guard = false;
};
