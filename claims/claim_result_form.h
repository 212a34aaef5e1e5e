#pragma once
// TFormClaimResult, "Claim Result Data": loads the manufacturer's result or error file, or an
// earlier claim data file as claim history, decodes it into the logs and writes it into the
// manufacturer claims.

#include "claims/claim_records.h"
#include "core/forms/editor_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFormClaimResult : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormClaimResult(QWidget *parent = nullptr);

    QPushButton *btnYukle = nullptr, *btnHazirla = nullptr, *BtnReverse = nullptr, *btnTest = nullptr,
                *btnKapat = nullptr;
    QLabel *lblDosyaAdi = nullptr, *lblLine = nullptr;
    QComboBox *cbClaimYeri = nullptr, *cbYil = nullptr, *cbEkstre = nullptr;
    QCheckBox *chkDuzeltme = nullptr, *chkSimule = nullptr;
    QLineEdit *edBayiSeq = nullptr, *edStartSeq = nullptr;
    QPlainTextEdit *MemoFile = nullptr, *MemoLog = nullptr, *MemoError = nullptr;

    // Loads the file's lines into the upper memo (also what "Dosyadan Yükle" does).
    void loadFile(const QString &path);
    const ClaimRecords &lines() const { return m_lines; }

    double getclaimno(int year, const QString &dealerClaimCode, int recipient, const QString &seq) const;
    QString getbayi(const QString &dealerClaimCode) const;

public Q_SLOTS:
    void btnYukleClick();
    void btnHazirlaClick();
    void BtnReverseClick();
    void btnTestClick();

private:
    int recipient() const;
    int year() const;
    void run(bool history);

    ClaimRecords m_lines;
};
