#pragma once
// TFormDocBr "Dökümanlar": the attachments of one record of any subsystem (BINDOC rows of one
// document module), with a browse mode over all claims or technical-support forms that have
// attachments. Entry routine ShowDocuments (admin/admin_services.h).

#include <QDialog>
#include <QSet>
#include <QVariant>

class Dataset;
class DatasetModel;
class GridView;
class PgConnection;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
struct t_user;

// Document modules whose reference is a text (DOC_REF_ID2); the others use DOC_REF_ID.
bool DocumentModuleHasTextReference(int module);
// The largest file a module accepts, in bytes, and its refusal text.
qint64 DocumentSizeLimit(int module);
QString DocumentSizeMessage(int module);
// True when the user may add, change and delete the documents of the module.
bool DocumentWriteAllowed(int module, const t_user &user);

class TFormDocBr : public QDialog {
    Q_OBJECT
public:
    explicit TFormDocBr(QWidget *parent = nullptr);
    ~TFormDocBr() override;

    // Set before openDocuments().
    int module = 0;
    QVariant reference;   // null, a number or a text
    int documentId = 0;
    int subType = 0;

    // Filters and opens the documents (browse mode: shows the master panel, opens nothing).
    void openDocuments();
    bool browseMode() const { return m_browse; }
    // The adding steps on the row in insert or edit: picks a file, scales pictures, checks
    // the size and loads the bytes. False when the step was abandoned (no file, too large).
    bool addDocumentFile();
    // Module 113 without showing the form: adds or replaces the claim's approval file.
    // Returns its ROW_ID, 0 when abandoned.
    int runSilentApproval();

    // --- operations of the buttons ---
    void Listele();
    void openCurrentDocument();   // "Dökümanı Aç" with the default application
    void saveCurrentAs();         // "Farklı Kaydet"
    void saveAll();               // "Tümünü Kaydet"
    void select();                // "Seç"
    // Writes the current document into the file (stored bytes or the FTP fetch).
    void writeDocumentTo(const QString &target);
    // The bytes of a stored document, read by its ROW_ID when asked (never with the list).
    QByteArray documentBytes(int rowId);
    int currentRowId() const;

    Dataset *TableDoc = nullptr;      // the documents
    Dataset *QMaster = nullptr;       // browse mode: claims or forms with documents
    DatasetModel *DS_Doc = nullptr, *DS_Master = nullptr;
    GridView *cxGridDoc = nullptr, *cxGridMaster = nullptr;
    QWidget *PanelMaster = nullptr, *PanelSearch = nullptr;
    QComboBox *cbAlan = nullptr;      // "Aranan Değer"
    QPlainTextEdit *memoAranan = nullptr;
    QPushButton *btnListele = nullptr, *btnSaveAs = nullptr, *btnSaveAll = nullptr, *btnSec = nullptr,
                *btnCikis = nullptr;
    QToolButton *btnOpen = nullptr;
    QPushButton *NavInsert = nullptr, *NavDelete = nullptr, *NavPost = nullptr, *NavCancel = nullptr;

    // Where the last "Dökümanı Aç" wrote its file (tests).
    QString lastOpenedFile;

private:
    PgConnection &conn() const;
    void run(const std::function<void()> &step);
    void setupColumns();
    void updateButtons();
    void navInsert();
    void navDelete();
    QString stampText() const;
    QString storedFileName(const QString &docName, QString *folder = nullptr) const;

    bool m_browse = false;
    bool m_readOnly = false;
    bool m_canWrite = false;
    bool m_abandoned = false;
};
