#pragma once
// Credit application files: the list "Banka Kredi Başvuruları" (TFormKrediBasvuruBr) and the
// editor "Kredi Başvuru Detay" (TFormKrediBasvuruEdit) of one file (KREDIBASVURU) with the
// banks it was sent to (KREDIBASVURUD). A file and its bank rows are saved, and deleted,
// together in one transaction. Changes need `arac_sat` "Y".

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QList>

class Dataset;
class GridView;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The documents a bank may ask for, in list order; their positions are their numbers.
const QStringList &CreditDocumentNames();
// The requested documents as ISTENEN_EVRAK holds them: ";" and each ticked number followed by
// ";" in list order (";0;3;"); a null text when none is ticked.
QString RequestedDocumentsText(const QList<int> &ticked);
// The ticked numbers of such a text; numbers without a document are left out.
QList<int> RequestedDocuments(const QString &text);

// Deletes the application file with its bank rows, in one transaction.
void DeleteCreditApplication(int applicationId);

class TFormKrediBasvuruBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormKrediBasvuruBr(QWidget *parent = nullptr);
    // "Açık Başvurular": ticked the open files (state below 10), unticked every file.
    void setOpenOnly(bool open);
    QCheckBox *cbAcik = nullptr;

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
};

class TFormKrediBasvuruEdit : public EditorDialog {
    Q_OBJECT
public:
    // Id 0 starts a new file.
    explicit TFormKrediBasvuruEdit(int applicationId, QWidget *parent = nullptr);

    Dataset *QBasvuru = nullptr;   // the file, cached
    Dataset *QBanka = nullptr;     // its bank rows, cached
    GridView *gridBanka = nullptr;
    QListWidget *lbEvrak = nullptr;
    QLabel *lblTalepEden = nullptr, *lblSatan = nullptr;
    QPushButton *btnBankaEkle = nullptr, *btnBankaSil = nullptr, *btnEvraklar = nullptr, *btnSakla = nullptr,
                *btnIptal = nullptr, *btnKapat = nullptr;
    int currentId = 0;

    void btnBankaEkleClick();
    void btnBankaSilClick();
    // The campaign term of a bank row, picked from the bank's credit terms.
    void pickCampaignRate(int row);
    // "Evraklar": the attachments of the saved file (document module 116).
    void btnEvraklarClick();
    // "Sakla": the file and its bank rows in one transaction; false when nothing was saved.
    bool btnSaklaClick();
    void btnIptalClick();

private:
    void followState();
    void showDocuments();
    void showPersonNames();
    void editFile();
    bool m_showing = false;
};

// The editor for the file (0 a new one), modal. The file's id when it was saved, else -1.
int EditCreditApplication(int applicationId);
