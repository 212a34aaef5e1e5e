#pragma once
// The fleet customer record "Filo Müşteri Kayıtları": one MUSTERI row with its contact
// persons (MUSTERIKISI), further tax numbers (MUSTERIVNO) and vehicle park (MUSTERIPARK) as
// one unit of work. The customer row is written by "Sakla" together with the cached child
// rows, in one transaction. While the user types, the register is searched for duplicates.

#include "core/forms/editor_form.h"
#include "core/services/neighbours.h"

#include <QList>
#include <QString>

class Dataset;
class DBEdit;
class DBComboBox;
class DBLookupCombo;
class GridView;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class ExcelSheet;

// The value lists of the fleet customer forms (customer type, gender), registered once.
void RegisterFleetCustomerLists();
// The tables whose rows name a fleet customer (fleet and after-sales offers), declared once.
void DeclareFleetCustomerUses();

// One register row that matches the record being typed.
struct FleetCustomerMatch {
    int id = 0;
    QString dealer, name, tel1, gsm1, district, city;
};
// The other customers (all but `ownId`) that share one of the non-empty values: tax or
// identity number, name, "Tel 1" or "GSM 1", compared as stored; by number.
QList<FleetCustomerMatch> FindFleetCustomerMatches(int ownId, const QString &taxNo, const QString &name,
                                                   const QString &tel1, const QString &gsm1);
// The warning for the first match: "Bu Müşteri Kayıtlarınızda Mevcut!" for a headquarters
// customer, else "Bu Müşteri Başka Bayi Kayıtlarında Mevcut!".
QString FleetCustomerMatchWarning(const FleetCustomerMatch &first);
// A telephone with the city's area code in characters 1 to 5 ("(212)"); a code that gives no
// digits leaves the number as it is.
QString WithAreaCode(const QString &number, const QString &areaCode);
// The validation lines of "Sakla", each ending in a line break; empty when the row may be
// saved. `taxChanged`: the tax or identity number was typed in this edit.
QString FleetCustomerProblems(const QString &name, const QString &tel1, const QString &gsm1, const QString &taxNo,
                              bool taxChanged, const QString &email);

class TFormMusteriDetay : public EditorWindow, public FleetPark {
    Q_OBJECT
public:
    // mode 0 opens customer `id`, mode 1 a new record.
    TFormMusteriDetay(int id, int mode, QWidget *parent = nullptr);

    Dataset *QMusteri = nullptr, *QKisi = nullptr, *QVno = nullptr, *QPark = nullptr, *QMukerrer = nullptr;
    Dataset *QSehir = nullptr, *QIlce = nullptr, *QPerson = nullptr, *QSektor = nullptr, *QModelKod = nullptr;
    GridView *gridKisi = nullptr, *gridVno = nullptr, *gridPark = nullptr, *gridMukerrer = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *pnlVergi = nullptr, *pnlKimlik = nullptr, *pnlMukerrer = nullptr;
    QLabel *lblAdi1 = nullptr, *lblAdi2 = nullptr, *lblAracAdet = nullptr;
    DBComboBox *cbCinsiyet = nullptr;
    DBLookupCombo *cbIl = nullptr;
    DBEdit *edEmail = nullptr;
    QPushButton *btnDegistir = nullptr, *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr,
                *btnExcelAl = nullptr, *btnExcelVer = nullptr, *btnAracSatis = nullptr, *btnServisGiris = nullptr,
                *btnServiseGelmeyen = nullptr, *btnServisFatura = nullptr;

    int customerId() const;
    bool isEditing() const;

    void btnDegistirClick();
    // True when saved.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnExcelAlClick();
    void btnAracSatisClick();
    void btnServisGirisClick();
    void btnServiseGelmeyenClick();
    void btnServisFaturaClick();
    // Reads an import sheet into the park: rows appended, chassis not defined returned.
    QStringList importParkSheet(const ExcelSheet &sheet);
    // The duplicate search over what is typed now; shows the warning and the panel.
    void checkDuplicates();
    // The first address's city was chosen: its area code goes into the telephones.
    void cityChosen();
    // A new row of a child grid (the Insert key): only while the customer is edited and has
    // its number.
    void addChildRow(Dataset *d);

    // FleetPark
    bool hasChassis(const QString &chassis) const override;
    bool startCustomerEdit() override;
    void appendRow(const FleetParkRow &row) override;
    void removeAppendedRow(const QString &chassis) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool closeRule();
    void updateLayout();
    void updateState();
    void openCustomer(int id);
    void emailLeft();
    bool mayChangeChildren() const;

    bool m_closeAfterCancel = false;
    QStringList m_checked;   // the values the duplicates were last searched for
    void loadDistricts();
};
