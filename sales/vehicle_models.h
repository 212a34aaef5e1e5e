#pragma once
// The vehicle model master MODEL: the model card TFormModelSakla "Model-Tip Kayıt" with its
// accessories, colours and picture, the check-list dialog TFormAksSec that chooses them, and
// the model list and picker TFormModelBr "ARAÇ MODEL KAYITLARI".

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

class Dataset;
class DBLookupCombo;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

// A check list of codes: one line per code, ticked or not; "Sakla" returns OK, "Vazgeç"
// Cancel.
class TFormAksSec : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormAksSec(QWidget *parent = nullptr);
    void addLine(const QString &code, const QString &text, bool ticked);
    QStringList tickedCodes() const;   // in list order

    QLabel *lblBaslik = nullptr;
    QListWidget *CheckList = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr;
};

class TFormModelSakla : public CardDialog {
    Q_OBJECT
public:
    TFormModelSakla(const QString &code, bool newRecord, QWidget *parent = nullptr);

    Dataset *QModel = nullptr;
    DBLookupCombo *cbKasaModeli = nullptr;
    QCheckBox *cbSigdir = nullptr;
    QLabel *imgResim = nullptr;
    QPushButton *btnAksesuar = nullptr, *btnRenk = nullptr, *btnResim = nullptr, *btnTavSec = nullptr, *btnKur = nullptr;
    QString result;   // the saved model code

    // The editor of a column (objectName "ed" + column).
    QWidget *editor(const QString &column) const;
    bool isReadOnly() const { return m_readOnly; }
    // The accessory and colour codes of the model (saved ones, or the ticks waiting for a new
    // model's save).
    QStringList accessories() const;
    QStringList colours() const;

    void btnAksesuarClick();
    void btnRenkClick();
    void btnResimClick();
    void btnTavSecClick();
    void btnKurClick();
    // The main model chosen in "Kasa Modeli": brand, labour code and empty intervals follow it.
    void mainModelChosen();
    // The exchange-rate action with a picked rate.
    void applyRate(double rate);

protected:
    bool saveCard() override;

private:
    struct Detail {
        QString table, codeColumn, master, masterCode, masterName, caption, label;
    };
    static const Detail &accessoryDetail();
    static const Detail &colourDetail();
    QStringList savedCodes(const Detail &d) const;
    void chooseDetail(const Detail &d, std::optional<QStringList> &pending);
    void writeDetail(const Detail &d, const QString &model, const QStringList &codes);
    void drawPicture();
    void writePicture(const QString &model, const QByteArray &data);
    bool isStored() const;   // the model row exists in the table

    bool m_readOnly = false;
    QString m_storedCode;    // the code the row was read with; empty for a new model
    std::optional<QStringList> m_pendingAccessories, m_pendingColours;
    std::optional<QByteArray> m_pendingPicture;
    QByteArray m_picture;
    Dataset *QMainModels = nullptr;
};

class TFormModelBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormModelBr(int mode, QWidget *parent = nullptr);
    QString run();

    QLineEdit *edAranan = nullptr;
    QCheckBox *cbSiparis = nullptr;

    void search();

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void doubleClicked();
    void takeReturned(const QString &code);
    int m_mode;
};
