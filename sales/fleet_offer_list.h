#pragma once
// The fleet sales documents' list "Satış Teklifleri" (one row per document, by default the
// open ones) and the offer query "FormSatTekSor" (one row per vehicle line with the figures
// asked for and accepted, by state date, state and customer).

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

class Dataset;
class GridView;
class OptionalDateEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFormSatisTeklifBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormSatisTeklifBr(QWidget *parent = nullptr);
    QCheckBox *chkAcik = nullptr;
    QPushButton *btnDigerTeklif = nullptr, *btnTeklifRapor = nullptr;
    // The statement of the list, with or without the open-documents condition.
    static QStringList statementLines(bool openOnly);
    void toggleOpen();
    void gridEnter();

public Q_SLOTS:
    void btnSelectClick() override;
    void btnNewClick() override;
    void btnEditClick() override;
};

class TFormSatTekSor : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormSatTekSor(QWidget *parent = nullptr);
    Dataset *QSor = nullptr;
    GridView *gridSor = nullptr;
    QLineEdit *edMusteri = nullptr;
    OptionalDateEdit *edBasTarih = nullptr, *edBitTarih = nullptr;
    QComboBox *cbStatu = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnDetay = nullptr, *btnExcel = nullptr;
    QString taxNumber;   // stored by ShowSalesOfferQuery

    // The query's statement without conditions (the benchmark runs it whole).
    static QString baseStatement();
    // "Filtrele": the conditions from the boxes, then the query reopened.
    void btnFiltreleClick();
    void btnDetayClick();
    // What showing the window does: with a tax number the customer's lines at once, without
    // one the approved documents of the last 30 days.
    void start();
};
