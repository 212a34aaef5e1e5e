#pragma once
// Product groups GRUP: the list TFormGrupBr "GRUP KAYITLARI" and the record form TGrupForm
// "ÜRÜN GRUBU ADI KAYIT KARTI".

#include "core/forms/editor_form.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class DBEdit;
class GridView;
class QLabel;
class QPushButton;
class TypeAheadSearch;

class TFormGrupBr : public EditorDialog {
public:
    explicit TFormGrupBr(QWidget *parent = nullptr);
    ~TFormGrupBr() override;
    void setMode(int mode);

    QString secim;   // the chosen code
    Dataset *QGrup = nullptr;
    DatasetModel *DSGrup = nullptr;
    GridView *dbgGrup = nullptr;
    QLabel *lblAranan = nullptr;
    QPushButton *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr, *btnKapat = nullptr;
    TypeAheadSearch *search = nullptr;

    void btnSecClick();
    void btnDegistirClick();
    void btnYeniClick();
    void btnSilClick();
    // Refreshes and stands on the nearest code at or after `code`.
    void locateNearest(const QString &code);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;   // a click on the panel around the grid

private:
    void takeReturned(const QString &code);
    void clearSearch();
    int m_mode = 0;
    bool m_typing = false;
};

// Every way out but "&Sakla" drops what was typed, as "&Vazgeç" does.
class TGrupForm : public EditorDialog {
public:
    // newRecord: a new row; otherwise the row of `code` in edit.
    TGrupForm(const QString &code, bool newRecord, QWidget *parent = nullptr);
    QString result;
    Dataset *QGrupKayit = nullptr;
    DBEdit *edGrupKodu = nullptr, *edGrupAdi = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr;
    void btnSaklaClick();
};
