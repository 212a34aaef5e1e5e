#pragma once
// TFormRehber, the phone book over REHBER: one card per contact, edited in place, a search
// over name and title, delete, Excel export. One window per process ("FormRehber").

#include <QDialog>

class Dataset;
class DatasetModel;
class GridView;
class QLineEdit;
class QPushButton;

class TFormRehber : public QDialog {
    Q_OBJECT
public:
    explicit TFormRehber(QWidget *parent = nullptr);
    ~TFormRehber() override;

    // Reopens the cards with the condition that name and title contain `text`.
    void search(const QString &text);

    Dataset *QRehber = nullptr;
    DatasetModel *DSRehber = nullptr;
    GridView *cxGrid1 = nullptr;   // card view
    QLineEdit *edAra = nullptr;    // "&Ara"
    QPushButton *btnSil = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;

public Q_SLOTS:
    void btnSilClick();
    void btnExcelClick();
    void btnKapatClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void beforePost();
    void afterPost();
    bool m_newRow = false;
    bool m_opened = false;
};

// Shows the phone book non-modally; a second call brings the open one to the front.
void ShowPhoneBook();
