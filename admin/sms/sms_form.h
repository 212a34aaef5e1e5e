#pragma once
// TFormSmsCek "Kısa Mesaj Yollama": a text of at most 160 characters to a list of recipients
// through the SMS gateway, the remaining credit, the provider's web report page, recipients
// from an Excel sheet, and the gateway account kept in FIRKIM. Entry: ShowSmsForContact
// (admin/admin_services.h).

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

class ClockTimer;
class Dataset;
class DatasetModel;
class GridView;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;

class TFormSmsCek : public QDialog {
    Q_OBJECT
public:
    explicit TFormSmsCek(QWidget *parent = nullptr);
    ~TFormSmsCek() override;

    // The caller's contact: the name and four phone values; valid mobile numbers join the list.
    void setContact(const QString &name, const QStringList &phones);
    void addContactNumbers();
    void setMessageText(const QString &text);
    // True while a gateway request of this form waits for its reply.
    bool requestPending() const { return m_reply != nullptr; }
    // The page that "Web Sms/Rapor" opened last (removed when the form closes).
    QString webReportPage() const { return m_webPage; }

    void btnGonderClick();
    void btnKontorClick();
    void btnWebClick();
    void btnExcelClick();
    void btnSilClick();
    void btnTumunuSilClick();
    void btnKullaniciClick();
    void btnSaklaClick();
    void btnIptalClick();

    Dataset *TableTel = nullptr;   // recipients: ADI, TELEFONU
    Dataset *TableKisi = nullptr;  // the caller's contact: ADI, TEL1..TEL4
    DatasetModel *DSTel = nullptr;
    GridView *cxGridTel = nullptr;
    QPlainTextEdit *mmMesaj = nullptr;
    QLabel *lblKarakter = nullptr, *lblAdet = nullptr;
    QDateEdit *dtBas = nullptr, *dtBit = nullptr;
    QComboBox *cbOriginator = nullptr;
    QPushButton *btnGonder = nullptr, *btnKontor = nullptr, *btnWeb = nullptr, *btnExcel = nullptr,
                *btnTelefonEkle = nullptr, *btnSil = nullptr, *btnTumunuSil = nullptr, *btnKullanici = nullptr,
                *btnKapat = nullptr;
    // The account panel.
    QGroupBox *PanelKullanici = nullptr;
    QLineEdit *edKulAdi = nullptr, *edSifre = nullptr, *edSifre2 = nullptr, *edBayiKodu = nullptr;
    QLineEdit *edOrig[3] = {};
    QButtonGroup *rgDefOrig = nullptr;
    QPushButton *btnSakla = nullptr, *btnIptal = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    enum class Request { Send, Credit };
    void textChanged();
    void showCount();
    void fillOriginators();
    bool readAccount(struct SmsAccountRow &row);
    void post(Request kind, const QString &request);
    void replyFinished(QNetworkReply *reply, Request kind);
    void timedOut();
    void clearPanel();
    bool addRecipient(const QString &name, const QString &number);

    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<ClockTimer> m_timer;
    std::unique_ptr<QTemporaryDir> m_webDir;
    QString m_webPage;
    bool m_inTextChange = false;
};
