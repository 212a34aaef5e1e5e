#pragma once
// Labour prices: TFormFytListFRT "FRT Fiyatlandırma" (the group prices FRTFYT and the
// labour-operation catalogue FRT, with the update of every unit price from its group price),
// TFormYpFrtBr "Parça - İşçilik Tablosu" (the part-labour table STOKFRT, read only) and
// TFormYPSecFrt "Yedek Parçaya Göre Arıza Seç" (the fault codes of one part).

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QDialog>
#include <QWidget>

class Dataset;
class DatasetModel;
class GridView;
class QLabel;
class QPushButton;

// The group letters as shown: B Boya, D Dış İşçilik, G Garanti, H Masraf, I Diğer, K Kaporta,
// M Mekanik, Y Yol Yardımı; any other letter shows itself.
QString LabourGroupCaption(const QString &letter);

class TFormFytListFRT : public EditorWindow {
public:
    explicit TFormFytListFRT(QWidget *parent = nullptr);
    ~TFormFytListFRT() override;

    Dataset *QModel = nullptr, *QFrtFyt = nullptr, *QFrt = nullptr;
    DatasetModel *DSFrtFyt = nullptr, *DSFrt = nullptr;
    GridView *gridFrtFyt = nullptr, *gridFrt = nullptr;
    QPushButton *btnGuncelle = nullptr, *btnKapat = nullptr;
    QLabel *lblNot = nullptr;

    // "Tüm Fiyatları Güncelle": asks, then sets every matching FRT price in one transaction.
    void btnGuncelleClick();
    // Opens the model list and both tables (done when shown).
    void openTables();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The close rule, asked by every way out.
    bool canLeave();
    bool postPending();
    bool m_opened = false;
    bool m_canWrite = false;
};

class TFormYpFrtBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormYpFrtBr(const QString &labourModelCode, QWidget *parent = nullptr);
    void setsomethings() override;
};

class TFormYPSecFrt : public EditorDialog {
public:
    explicit TFormYPSecFrt(const QString &partCode, QWidget *parent = nullptr);
    QString result;   // the chosen IZP_KODU
    Dataset *QArizaPar = nullptr;
    DatasetModel *DSArizaPar = nullptr;
    GridView *grid = nullptr;
    QPushButton *btnSec = nullptr, *btnVazgec = nullptr;
    void btnSecClick();
};
