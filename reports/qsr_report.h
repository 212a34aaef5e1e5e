#pragma once
// TFormQSRapor, the dealer operation figures "QSR Raporu": the month's sheet of figures per
// dealer from SP_GET_BAYIOPERASYONRAPOR, typed-in values written back one by one through
// SP_UPD_BAYIOPERASYONRAPOR with an editor that follows each row's input type, and
// "Hesapla", which has the server compute the month's computed figures.

#include <QDialog>
#include <QStyledItemDelegate>

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QLabel;
class QPushButton;
struct PrintDocument;

// The value editor of the sheet's "Değer" column: by the row's INPUT_TYPE a text, a whole
// number, a decimal, a date, a time or the choice "Evet" (1) / "Hayır" (0); a computed row
// (CALC_TYPE 1) opens no editor. Dates are kept as days after 30 December 1899, times as the
// part of a day.
class QsrValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    QsrValueDelegate(Dataset *sheet, GridView *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The value as the sheet shows it for an input type.
    static QString displayText(const QVariant &value, const QVariant &inputType);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int sourceRow(const QModelIndex &index) const;
    Dataset *m_sheet;
    GridView *m_grid;
};

class TFormQSRapor : public QDialog {
    Q_OBJECT
public:
    explicit TFormQSRapor(QWidget *parent = nullptr);
    ~TFormQSRapor() override;

    void btnListeleClick();
    void btnHesaplaClick();
    PrintDocument printDocument();
    // The year typed or chosen; throws DbError when it is no whole number.
    int year() const;
    int month() const;
    QString dealer() const;
    void done(int r) override;

    QComboBox *lcBayi, *cbYil, *cbAy;
    QPushButton *btnListele, *btnHesapla, *btnYazdir, *btnExcel, *btnKapat;
    QLabel *lblBand;
    Dataset *QRapor;
    DatasetModel *DsRapor;
    GridView *grid;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

// Modal; needs report right 7 ("Yetkiniz yok!" otherwise).
void ShowQsrReport();
