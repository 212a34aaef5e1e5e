#pragma once
// The dealers' stock vouchers for approval: TFormBrStokDuzeltme "Stok Düzeltme/Sayım".

#include "core/forms/editor_form.h"

class Dataset;
class DatasetModel;
class DBLookupCombo;
class GridView;
class QAction;
class QComboBox;
class QPushButton;
class QToolButton;

class TFormBrStokDuzeltme : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormBrStokDuzeltme(QWidget *parent = nullptr);
    ~TFormBrStokDuzeltme() override;

    Dataset *QBayi = nullptr, *QFis = nullptr, *QFisD = nullptr;
    DatasetModel *DSFis = nullptr, *DSFisD = nullptr;
    GridView *gridFis = nullptr, *gridFisD = nullptr;
    QComboBox *cbBayi = nullptr;
    QToolButton *btnOnayRed = nullptr;
    QAction *Onayla1 = nullptr, *Ret1 = nullptr;
    QPushButton *btnKapat = nullptr;

    // Reads the vouchers again: all of them, or the chosen dealer's (nothing for an empty choice
    // once a dealer was chosen).
    void refreshList();
    // Answers the current voucher: 'O' approved, 'R' rejected, after the question.
    void answer(const QString &status);

private:
    bool m_dealerChosen = false;
};
