#pragma once
// TFormClaimSend, "Claim Gönderme İşlemi": builds the claim data file for the manufacturer
// into the memo and writes it to the target folder.

#include "claims/claim_file.h"
#include "core/forms/editor_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFormClaimSend : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormClaimSend(QWidget *parent = nullptr);
    ~TFormClaimSend() override;

    QComboBox *cbDosyaTuru = nullptr, *cbClaimYeri = nullptr, *cbEkstre = nullptr;
    QLineEdit *edStartSeq = nullptr;
    QCheckBox *chkSimulasyon = nullptr;
    QLineEdit *edFileId = nullptr, *edDistributorId = nullptr, *edDetailId = nullptr, *edHeaderId = nullptr,
              *edFileLabel = nullptr, *edTrailerId = nullptr, *edTrailerLabel = nullptr, *edFileName = nullptr,
              *edDosyaYolu = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnHazirla = nullptr, *btnYaz = nullptr, *btnMusteri = nullptr, *btnKapat = nullptr,
                *btnGonderildi = nullptr, *btnDosyaYolu = nullptr;
    QLabel *lblEkstre = nullptr, *lblStartSeq = nullptr;

    // The records of the last complete build; empty when nothing can be written.
    const ClaimRecords &built() const { return m_built; }
    bool writable() const { return m_writable; }
    // The file "Dosyaya Yaz" writes to.
    QString targetPath() const;
    // The folder a new setting proposes: the documents folder when it exists, else home.
    static QString proposedFolder();

public Q_SLOTS:
    void btnHazirlaClick();
    void btnYazClick();
    void cbDosyaTuruChange();
    void cbClaimYeriChange();
    void cbEkstreChange();

private:
    ClaimFileType fileType() const;
    ClaimFileSettings settings() const;
    void loadSettings();
    void saveSettings() const;
    void loadRecipients();
    void done(int r) override;

    ClaimRecords m_built;
    bool m_writable = false;
};
