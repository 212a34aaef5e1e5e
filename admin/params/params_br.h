#pragma once
// TFormParamsBr "Parametreler": the editor of one list kind of the generic parameter table
// PARAMLIST. Entry routine ShowParameterList (admin/admin_services.h).

#include <QDialog>
#include <QStringList>
#include <QVariant>

class Dataset;
class DatasetModel;
class GridView;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
class QWidget;
struct t_user;

// One list kind: what it shows, which rows it holds and what a new row gets.
struct ParameterListKind {
    int kind;
    QString caption;
    QString filter;                          // condition on PARAMLIST (fixed texts only)
    QVariant key1, key2;                     // fixed keys of a new row (null: not fixed)
    QString key3;                            // the list tag of a new row (empty: not fixed)
    bool runningKey1;                        // KEY1 is the list's next running number
    QVariant num1;                           // NUM1 of a new row
    QList<QPair<QString, QString>> columns;  // shown fields and their captions, in order
    QList<QPair<QString, QString>> captionsOnly;   // captioned but not shown
    bool dealerShown;
    bool picksPart;                          // "&Yeni" starts with the part picker
    QString partField;                       // where the picked part goes
};
// The kinds of the table; nullptr for an unknown kind.
const ParameterListKind *FindParameterListKind(int kind);

// Whether the user may open kind 5 or 7, and whether it is read-only for him.
bool ParameterListAllowed(int kind, const t_user &user);
bool ParameterListReadOnly(int kind, const t_user &user);

class TFormParamsBr : public QDialog {
    Q_OBJECT
public:
    TFormParamsBr(int kind, int mode, QWidget *parent = nullptr);

    const ParameterListKind &kind() const { return *m_kind; }
    int mode() const { return m_mode; }

    // --- operations of the buttons ---
    void btnYeniClick();
    void btnDuzenleClick();
    void btnSilClick();
    void btnExcelClick();
    // Kind 7: the import of bus-service fleet customers from a workbook.
    void btnExceldenClick();
    // The import of one file without the question and the file chooser. Each accepted row is
    // stored on its own; refused rows and rows the database refuses are listed and skipped.
    // Returns the lines of the error list.
    QStringList importFleetCustomers(const QString &fileName);

    Dataset *TablePrm = nullptr;
    DatasetModel *DS_Prm = nullptr;
    GridView *cxGrid1 = nullptr;
    Dataset *TableEgitimGor = nullptr;   // kind 8: trainings of the current duty
    Dataset *QEgitim = nullptr;
    DatasetModel *DS_EgitimGor = nullptr;
    GridView *cxGridEgitim = nullptr;
    QComboBox *cbEgitim = nullptr;
    QPushButton *btnEgitimEkle = nullptr, *btnEgitimSil = nullptr;
    QPlainTextEdit *mmHatalar = nullptr;   // the error list of the import
    QPushButton *btnYeni = nullptr, *btnDuzenle = nullptr, *btnSil = nullptr, *btnExcel = nullptr,
                *btnExcelden = nullptr, *btnCikis = nullptr;

    // Escape and the close box leave as "Çıkış" does: the row being typed is stored first; a
    // row that cannot be stored keeps the list open with what was typed.
    void reject() override;

private:
    void run(const std::function<void()> &step);
    void setKeysEditable(bool editable);
    void updateButtons();
    void addTraining();
    void deleteTraining();

    const ParameterListKind *m_kind;
    int m_mode;
    bool m_readOnly = false;
};
