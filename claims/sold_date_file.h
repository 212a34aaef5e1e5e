#pragma once
// The sold-date list for the manufacturer, TFormCustomer: the automotive vehicles whose
// sold date was not reported yet, the sales report file "VDM004" written for them through
// the record layer of the claim file, and the marking of the listed vehicles as reported.

#include "claims/claim_records.h"
#include "core/forms/editor_form.h"

#include <QDate>
#include <QDialog>

class CheckCombo;
class Dataset;
class GridView;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Day and month with two digits and the year as a number; "00000000" for an empty date.
QString DateToDDMMYYYY(const QDate &date);

// One listed vehicle of the sales report file.
struct SoldDateVehicle {
    QString chassis;
    QDate warrantyStart;
};

// The file's records: the header (file id, "H1", the date text, the label, the line count
// with the header) and one 100-byte record per vehicle in the given order. The date text must
// be 8 digits and at most 9998 vehicles fit the 4-digit count; otherwise `error` says why
// and no record is built.
ClaimRecords SoldDateFileRecords(const QString &fileId, const QString &recordId, const QString &dateText,
                                 const QList<SoldDateVehicle> &vehicles, QString *error);

class TFormCustomer : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormCustomer(QWidget *parent = nullptr);

    Dataset *QList1 = nullptr;   // the listed vehicles, kept in memory until the next "Listele"
    GridView *grid = nullptr;
    QLineEdit *edRecordId = nullptr, *edFileId = nullptr, *edOrigin = nullptr, *edDest = nullptr, *edDate = nullptr,
              *edTime = nullptr, *edLabel = nullptr, *edFileName = nullptr;
    QDateEdit *deBas = nullptr, *deBit = nullptr;
    CheckCombo *ccModel = nullptr;
    QPlainTextEdit *memoSase = nullptr;
    QCheckBox *chSatis = nullptr;
    QPushButton *btnListele = nullptr, *btnGuncelle = nullptr, *btnDosya = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;

    bool listTaken() const { return m_taken; }
    void listele();
    // Marks the listed vehicles as reported after the question; true when marked.
    bool soldDateGuncelle();
    // Writes the file and opens it; the written path, empty when nothing was written.
    QString dosyaOlustur();

private:
    bool m_taken = false;
};

// Opens the sold-date list modally.
void ShowSoldDateList();
