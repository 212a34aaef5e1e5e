#pragma once
// The dealers' staff (ISCIUSTA): the list "BAYİ PERSONELİ KAYITLARI", grouped by dealer, that
// doubles as the staff picker, and the staff card "Personel Kayıtları" with its photograph,
// courses (PEREGIT) and the training programmes the person took part in. The card writes the
// staff row, the photograph and the courses in one transaction.

#include "core/db/dataset.h"
#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QDialog>
#include <QMap>
#include <QVariantMap>

class DatasetModel;
class GridView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// The list order of a staff row from its department code.
int StaffListOrder(const QString &department);

// Department codes and names of a staff group ('G', 'A' or 'S').
QList<QPair<QString, QString>> StaffDepartments(const QString &group);
// The department of a staff row (table alias `alias`) by name, as an SQL expression.
QString StaffDepartmentSql(const QString &alias);
// The experience in whole years since MESLEK_BAS_TRH, as an SQL expression (null without a date).
QString StaffExperienceSql(const QString &alias);
// A leaving date from this day on counts as left (day 1000 of the platform's calendar).
extern const QString kStaffLeftDate;

class TFormPersonBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPersonBr(bool selectMode, QWidget *parent = nullptr);
    ~TFormPersonBr() override;

    Dataset &table() { return m_ds; }
    GridView *grid() const { return m_grid; }
    // Working state: 0 "Tümü", 1 "Çalışıyor", 2 "Ayrıldı".
    void setWorkingState(int state);
    void openTable(bool withName = true);
    void onSelect();
    void onNew();
    void onEdit();
    void onDelete();
    const TDonPara &result() const { return m_result; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void runCard(bool isNew);
    bool m_selectMode;
    bool m_write;
    bool m_read;
    bool m_shownOnce = false;
    bool m_columnsReady = false;
    int m_working = 1;
    TDonPara m_result;
    Dataset m_ds;
    DatasetModel *m_model = nullptr;
    GridView *m_grid = nullptr;
    QComboBox *m_bayiOrg = nullptr, *m_bayi = nullptr, *m_persOrg = nullptr, *m_gorev = nullptr;
    QLineEdit *m_name = nullptr;
    QButtonGroup *m_state = nullptr;
    QPushButton *m_btnSelect = nullptr, *m_btnExcel = nullptr, *m_btnNew = nullptr, *m_btnEdit = nullptr,
                *m_btnDelete = nullptr;
};

class TFormpersonSakla : public EditorDialog {
    Q_OBJECT
public:
    // An empty staff code with `isNew` makes a new card; its dealer is chosen on the card.
    TFormpersonSakla(const QString &dealer, const QString &staff, bool isNew, QWidget *parent = nullptr);
    ~TFormpersonSakla() override;

    bool readOnly() const { return m_readOnly; }
    // Writes the staff row, photograph and courses in one transaction; false keeps the card
    // as it is (a message was shown).
    bool save();
    // "Kapat": saves pending changes and closes with OK.
    void onKapat();
    void chooseTraining(int row);
    void addCourse();
    void choosePicture();
    void clearPicture();
    const TDonPara &result() const { return m_result; }
    QTableWidget *courses() const { return m_courses; }
    // The staff rows (dealer, staff code) the navigator moves over and the card's place
    // among them. A move saves pending changes first and stays when the save is refused.
    void setNavigation(const QList<QPair<QString, QString>> &rows, int index);
    bool moveTo(int index);
    int navigationIndex() const { return m_index; }
    QString dealer() const { return m_dealer; }
    QString staff() const { return m_staff; }
    QTableWidget *givenTrainings() const { return m_given; }

private:
    void load();
    void loadGiven();
    void fillDepartments();
    void showPicture();
    QString fingerprint() const;
    void updateNavigator();
    QString m_dealer, m_staff;
    QList<QPair<QString, QString>> m_rows;
    int m_index = -1;
    QString m_loaded;   // the card's values as loaded or saved
    QPushButton *m_navFirst = nullptr, *m_navPrior = nullptr, *m_navNext = nullptr, *m_navLast = nullptr;
    bool m_new;
    bool m_readOnly;
    TDonPara m_result;
    QByteArray m_picture;
    bool m_pictureChanged = false;
    QVariantMap m_row;
    QMap<QString, QWidget *> m_fields;
    QComboBox *m_dealerCombo = nullptr, *m_group = nullptr, *m_dept = nullptr;
    QLabel *m_photo = nullptr;
    QTableWidget *m_courses = nullptr, *m_given = nullptr;
};

// The staff list modally; "Seç" (mode 1) returns the dealer, code, name, department and
// passport of the chosen person; closed otherwise all are empty.
TDonPara PickDealerPersonnel(int mode);
