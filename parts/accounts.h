#pragma once
// TFormCariBr "CARİ KAYITLARI": the accounts list, as a browser and as the account pickers of
// every subsystem; TFormCariSakla "Cari Kayıt": the card that creates and edits one account.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QHash>

class Dataset;
class DatasetModel;
class GridView;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The text a telephone number becomes after its city's area code: the code in parentheses
// (CodeInParens) followed by the number's characters 6 to 18. An empty area code keeps it.
QString RewriteAreaCode(const QString &number, const QString &areaCode);

class TFormCariBr : public EditorDialog {
public:
    explicit TFormCariBr(QWidget *parent = nullptr);
    ~TFormCariBr() override;

    // Mode 1 selects ("&Seç" visible); any other browses.
    void setMode(int mode);
    // Limits the list to one group letter (empty: no limit) and reads it at once.
    void limitToGroup(const QString &letter);
    // Hides the group filter.
    void hideGroupFilter();
    // Reads the list without a search condition (the current group filter only).
    void readAll();

    QString SEC;      // the chosen CARI_KOD
    TypeCari SEC2;    // the chosen row

    Dataset *QCari = nullptr;
    DatasetModel *DSCari = nullptr;
    GridView *dbgCari = nullptr;
    QLineEdit *edKod = nullptr, *edMusteri = nullptr, *edYetkiliAdi = nullptr, *edYetkiliSoyad = nullptr,
              *edPlaka = nullptr;
    QGroupBox *rgGrup = nullptr;
    QButtonGroup *grupButtons = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr, *btnKapat = nullptr;

    enum class SearchBox { Code, Customer, ContactName, ContactSurname, Plate };
    // Enter in a box: a second Enter with nothing typed in between only moves to the grid.
    void enterInBox(SearchBox box);
    // The search itself (an empty text asks before listing everything).
    void search(SearchBox box, const QString &text);
    // The group filter's letter; empty for "Tümü".
    QString groupLetter() const { return m_group; }
    void chooseGroup(const QString &letter);   // "" = "Tümü"

    void btnSecClick();
    void btnDegistirClick();
    void btnYeniClick();
    void btnSilClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runList(const QString &condition, const QVariantList &values);
    void takeReturnedCode(const QString &code);

    int m_mode = 0;
    QString m_group;                 // the applied group condition
    QString m_lastCondition;         // the last search's condition, kept when the group changes
    QVariantList m_lastValues;
    QLineEdit *m_enteredBox = nullptr;   // the box whose Enter ran the last search
};

class TFormCariSakla : public EditorDialog {
public:
    TFormCariSakla(const QString &code, bool newAccount, QWidget *parent = nullptr);
    ~TFormCariSakla() override;

    QString result;   // the saved code after "&Sakla"
    Dataset *QCariKart = nullptr, *QSehir = nullptr;
    QPushButton *btnSonKod = nullptr, *btnSakla = nullptr, *btnVazgec = nullptr;
    QWidget *editor(const QString &column) const { return m_editors.value(column.toUpper()); }

    void cityLeft();
    void btnSonKodClick();
    void btnSaklaClick();
    void btnVazgecClick();

protected:
    void reject() override;

private:
    void build(bool codeEditable);
    QHash<QString, QWidget *> m_editors;
};
