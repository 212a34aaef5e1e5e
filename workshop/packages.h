#pragma once
// Maintenance, fleet and technical-campaign packages: the package list and picker
// TFormIPaketBak, the package editor TFormIPaketYaz and the bulk part replacement
// TFormPaketParcaDegistir, with their entry routines. PickServicePackage and ShowServicePackage
// are declared in workshop_services.h.

#include "workshop/workshop_services.h"

#include "core/forms/editor_form.h"

#include <QString>

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class DBEdit;
class DBComboBox;
class DBLookupCombo;


// Lists the packages using `oldPartCode` and replaces the code in the ticked ones. Returns 1
// when the form closes with OK, else 0 (its only closing command closes without OK).
int ReplacePackagePart(const QString &oldPartCode);

// True when the user may work on packages of the type ("T": dispoz "Y"; others: diger22 "Y").
bool PackageRightOk(const QString &packageType);

// Where a package is in use ("" when nowhere): service campaigns, planned campaign packages,
// technical campaigns. A used package is not deleted.
QString PackageUsage(double packageNo);
// Deletes a package with its lines in one transaction; refused (false, message shown) while
// the package is in use.
bool DeletePackage(double packageNo, const QString &packageType);

class TFormIPaketYaz : public EditorDialog {
    Q_OBJECT
public:
    TFormIPaketYaz(const QString &packageType, double packageNo, QWidget *parent = nullptr);
    ~TFormIPaketYaz() override;

    // The saved package's number after OK.
    double savedNo() const { return m_savedNo; }
    bool hasChanges() const;
    // Adds the focused row of the part search result / the labour search result.
    void addPartFromSearch();
    void addLabourFromSearch();
    void searchParts(const QString &text);
    void searchLabour(const QString &code, const QString &name);
    void recomputeTotals();
    bool save();   // false: error shown, the editor keeps everything
    void cancelAll();

    Dataset *QPaket = nullptr, *QParca = nullptr, *QFrt = nullptr, *QStokAra = nullptr, *QFrtAra = nullptr,
            *QModel = nullptr, *QIscModel = nullptr;
    GridView *gridParca = nullptr, *gridFrt = nullptr, *gridStokAra = nullptr, *gridFrtAra = nullptr;
    QLineEdit *edParcaAra = nullptr, *edIscKodAra = nullptr, *edIscAdAra = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr;
    DBComboBox *cbOrg = nullptr, *cbTip = nullptr;
    DBLookupCombo *cbModel = nullptr, *cbIscModel = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void openPackage(double packageNo);
    void copyFrom(double sourceNo);
    void reloadModelLists();
    void showTypeFields();
    void deleteLine(Dataset *d);
    void lineBeforePost(Dataset &d, const QStringList &zeroFields);

    QString m_type;
    double m_savedNo = -1;
    bool m_saved = false;
    bool m_partEnterArmed = false, m_labourEnterArmed = false;
    QList<QWidget *> m_typeT, m_typeOther;
};

class TFormIPaketBak : public EditorDialog {
    Q_OBJECT
public:
    TFormIPaketBak(const QString &packageType, bool selectMode, QWidget *parent = nullptr);

    void runFilter();
    void reopenOn(double packageNo);
    double currentNo() const;
    QString currentType() const;
    double chosen() const { return m_chosen; }

    void btnNewClick(const QString &type);
    void btnEditClick();
    void btnCopyClick();
    void btnDeleteClick();
    void btnSelectClick();
    void btnPriceUpdateClick();
    void btnReplacePartClick();
    void btnLogClick();

    Dataset *QPaketler = nullptr, *QDetay = nullptr, *QModel = nullptr;
    GridView *gridPaket = nullptr, *gridDetay = nullptr;
    QComboBox *cbTip = nullptr, *cbOrg = nullptr, *cbModel = nullptr;
    QLineEdit *edAdi = nullptr, *edKampKod = nullptr, *edNo = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnCopy = nullptr, *btnDelete = nullptr, *btnSelect = nullptr,
                *btnPriceUpdate = nullptr, *btnReplacePart = nullptr, *btnLog = nullptr, *btnExcel = nullptr,
                *btnDetailExcel = nullptr, *btnClose = nullptr;

private:
    void build();
    void reloadModels();
    QString m_type;
    bool m_select;
    double m_chosen = -1;
    bool m_loading = false;
};

class TFormPaketParcaDegistir : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPaketParcaDegistir(const QString &oldCode, QWidget *parent = nullptr);

    void list();
    void replaceSelected();
    void pickOld();
    void pickNew();

    QLineEdit *edEski = nullptr, *edYeni = nullptr;
    QPushButton *btnEskiSec = nullptr, *btnYeniSec = nullptr, *btnListele = nullptr, *btnDegistir = nullptr,
                *btnKapat = nullptr;
    Dataset *QListe = nullptr;
    GridView *gridListe = nullptr;
};
