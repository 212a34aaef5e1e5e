#pragma once
// TFormStokBr "STOK KAYITLARI": the one list of spare parts, as a browser (ShowStockList) and
// as the parts picker (PickStockItem). It reads only; the stock card edits a part.

#include "core/runtime/records.h"

#include "core/forms/editor_form.h"

#include <QDialog>
#include <memory>

class Dataset;
class DatasetModel;
class ErpRun;
class GridView;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFormStokBr : public EditorDialog {
public:
    explicit TFormStokBr(QWidget *parent = nullptr);
    ~TFormStokBr() override;

    // Mode 1 selects ("&Seç" visible); any other browses.
    void setMode(int mode);
    int mode() const { return m_mode; }

    double SEC = -1;   // the chosen STOK_NO
    TypeStok SEC2;     // the chosen row

    Dataset *QStok = nullptr;
    DatasetModel *DSStok = nullptr;
    GridView *dbgStok = nullptr;
    QLineEdit *edStokKod = nullptr, *edStokAd = nullptr, *edEskiKod = nullptr;
    QPushButton *btnSapGuncelle = nullptr, *btnSec = nullptr, *btnMerkezStok = nullptr, *btnFiyatGecmisi = nullptr,
                *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;
    ErpRun *CheckTimer = nullptr;

    // The searches of the three boxes.
    enum class SearchBox { Code, Name, OldCode };
    void search(SearchBox box, const QString &text);
    void refreshList();

    void btnSecClick();
    void btnDegistirClick();
    void btnYeniClick();
    void btnSilClick();
    void btnFiyatGecmisiClick();
    void btnMerkezStokClick();
    void btnSapGuncelleClick();
    void btnExcelClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString currentCode() const;
    void applyRights();
    void takeReturnedCode(const QString &code);

    int m_mode = 0;
    QString m_baseSql;
};
