#pragma once
// The windows of the update program and the steps they run. The main window holds the
// edition profile, the run-time lists and the two local connections; the module list, result,
// web list, detail, log, help and settings windows work on it.

#include "core/db/pg_connection.h"
#include "core/forms/editor_form.h"
#include "updater/profile.h"
#include "updater/update_http.h"

#include <QDialog>
#include <QVector>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TfWeb;

// The log window: "__clear_all" empties and closes it, any other text shows it and appends a line.
void LogEkle(const QString &text);
QStringList LogLines();

class TfAna : public QWidget {
    Q_OBJECT
public:
    explicit TfAna(const QStringList &args, QWidget *parent = nullptr);
    ~TfAna() override;

    EditionProfile profile;
    QStringList args;               // the command-line arguments after the program name
    QStringList InstalledVersions, LocalVersions, WebVersions;
    QVector<QDateTime> WebDates;
    QVector<QByteArray> WebDigests;
    QVector<bool> WebBadDigests;
    QStringList WebSignatures;      // the publisher's signatures of the web list (base64)
    QStringList VerifiedVersions;   // per module: the version whose signed archive TempeYukle put into TEMP
    QVector<qint64> ModuleSizes;
    QVector<bool> UpdateFlags;
    int SourceMark = 0;
    bool WebUpdate = false;         // the modules in the tables came from the web in this run

    bool silent() const;            // first argument "1"
    QString programFolder() const;  // with a trailing separator
    QString tempFolder() const;     // program folder + "TEMP/", created owner-only

    // --- steps ---
    bool YerelSQLParametreBaglan(PgConnection &c);   // false after the warning (the program ends)
    int ModulGuncelmi(int ModulNo, const QString &vModul);
    void BayiSQLToTerminal();
    QString VersiyonBulSQL(const QString &key);
    bool TempeYukle(int module);
    bool TempToYerelSQL(int module);
    void WebModul_Versiyonlarini_Bul();
    void YerelModul_Versiyonlarini_Bul();
    void WebToBayiSQL();
    void Ileri();                    // the main window's "İleri"
    // Checks the publisher's signature of a module's archive (its digest) for that version; a
    // refusal is logged with the module's key and the reason.
    bool ImzaDogrula(int module, const QString &version, const QByteArray &sha256, const QString &signature);

    // Ending the program: "ask the application to end" and "stop at once". Tests replace the
    // hook; by default the event loops are left with the code.
    void Sonlandir(int code = 0);
    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }
    std::function<void(int)> endHook;
    // Runs when the main window has closed (the program's end).
    std::function<void()> closedHook;
    bool closed() const { return m_closed; }

    PgConnection &mainConnection() { return m_db; }
    PgConnection &storeConnection() { return m_store; }
    UpdateHttp &http() { return m_http; }
    TfWeb *webWindow() const { return m_web; }
    void setWebWindow(TfWeb *w) { m_web = w; }

    QRadioButton *rbLocal = nullptr, *rbMerkez = nullptr, *rbWeb = nullptr;
    QLabel *lblVersion = nullptr, *pnlWait = nullptr;
    QPushButton *btnYardim = nullptr, *btnAyarlar = nullptr, *btnIleri = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void setBusy(bool busy);
    PgConnection m_db, m_store;
    UpdateHttp m_http;
    TfWeb *m_web = nullptr;
    bool m_ended = false;
    bool m_closed = false;
    int m_exitCode = 0;
};

// "  Güncellenen Modüller": the modules to install, ticked; "İleri" installs. Every other way
// out asks, as "Vazgeç" does, whether to give up the update.
class TfModuller : public EditorDialog {
    Q_OBJECT
public:
    explicit TfModuller(TfAna *ana, QWidget *parent = nullptr);
    void fill();
    void Ileri();
    void Vazgec();
    QListWidget *CheckListBox1 = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnIleri = nullptr, *btnVazgec = nullptr;

private:
    TfAna *m_ana;
    bool m_installed = false;
};

// "  Sonuç": the modules about to be installed; "Güncelle" installs them.
class TfSonuc : public EditorDialog {
    Q_OBJECT
public:
    explicit TfSonuc(TfAna *ana, QWidget *parent = nullptr);
    void Guncelle();
    QListWidget *lstSonuc = nullptr;
    QLabel *lblStatus = nullptr, *lblStep = nullptr;
    QPushButton *btnGuncelle = nullptr, *btnVazgec = nullptr;
    QStringList failedModules;   // descriptions of the ticked modules that were not installed

private:
    void step(const QString &s);
    bool installModule(int i);
    TfAna *m_ana;
};

// "   Web Versiyon Güncellemeleri": the modules newer on the web; "İleri" downloads them.
class TfWeb : public EditorDialog {
    Q_OBJECT
public:
    explicit TfWeb(TfAna *ana, QWidget *parent = nullptr);
    void fill();
    void Detaylar();
    void Ileri();
    void Vazgec();
    QListWidget *CheckListBox1 = nullptr;
    QLabel *lblMessage = nullptr, *lblTrace = nullptr, *lblModul = nullptr, *lblGenel = nullptr;
    QProgressBar *pbModul = nullptr, *pbGenel = nullptr;
    QPushButton *btnDetaylar = nullptr, *btnVazgec = nullptr, *btnIleri = nullptr;

private:
    void trace(const QString &s);
    bool attempt(int i);
    TfAna *m_ana;
    bool m_allowClose = false;
    friend class TfAna;
};

// "Versiyon Detayları": the change notes of the newer modules.
class TfAciklama : public EditorDialog {
    Q_OBJECT
public:
    explicit TfAciklama(QWidget *parent = nullptr);
    void GuncellemeDetayYaz(UpdateHttp &http, const QString &detailUrl, const QString &key, const QString &version);
    void Sakla();
    QString treeText() const;
    QTreeWidget *tree = nullptr;
    QPushButton *btnSakla = nullptr, *btnKapat = nullptr;
};

class TFormLog : public QWidget {
    Q_OBJECT
public:
    explicit TFormLog(QWidget *parent = nullptr);
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnKapat = nullptr;
};

class TfYardim : public QDialog {
    Q_OBJECT
public:
    explicit TfYardim(QWidget *parent = nullptr);
};

// "Internet Ayarları": clearing the versions of chosen modules.
class TfAyarlar : public EditorDialog {
    Q_OBJECT
public:
    explicit TfAyarlar(TfAna *ana, QWidget *parent = nullptr);
    void Temizle();
    void Aciklama();
    QListWidget *CheckListBox1 = nullptr;
    QComboBox *cbYer = nullptr;
    QPushButton *btnTumunuSec = nullptr, *btnSecimiKaldir = nullptr, *btnTemizle = nullptr, *btnAciklama = nullptr,
                *btnKapat = nullptr, *btnVarsayilan = nullptr;

private:
    TfAna *m_ana;
};

// The program: profile, one run per program folder, the silent check or the main window.
int RunOstrevan(int argc, char **argv);
