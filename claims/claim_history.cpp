/*
 * A read-only grid of what CLAIMHIST holds for one dealer and claim number, kept as a reusable
 * modeless window. The constructor prepares the query, its columns and the grid without loading a
 * claim; showClaim() then binds the two keys and runs the query. ShowClaimHistory() is the way in:
 * it looks for an open window, makes one if there is none, loads the claim and brings the window
 * to the front.
 */
#include "claims/claim_history.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object name doubles as the key by which ShowClaimHistory() finds an open window.
const char *const kHistoryName = "FormClaimGecmis";
}

TFormClaimGecmis::TFormClaimGecmis(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QLatin1String(kHistoryName));
    setWindowTitle(QStringLiteral("Claim Geçmişi"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(1100, 420);

    QClaimGecmis = new Dataset(this);
    QClaimGecmis->setObjectName(QStringLiteral("QClaimGecmis"));
    QClaimGecmis->setReadOnly(true);
    QClaimGecmis->setSql(QStringLiteral("SELECT * FROM CLAIMHIST WHERE btrim(CL_BAYI) = btrim(:CL_BAYI) "
                                        "AND CL_CLAIMNO = :CL_CLAIMNO ORDER BY INS_DATE, ROW_ID"));
    // Both parameters get an empty value of the type that showClaim() binds later, before the
    // fields are described.
    QClaimGecmis->setParam(QStringLiteral("CL_BAYI"), QString());
    QClaimGecmis->setParam(QStringLiteral("CL_CLAIMNO"), 0.0);
    QClaimGecmis->describeFields();
    struct Col {
        const char *field, *caption, *list;
        int width;
    };
    static const Col cols[] = {
        {"CL_BAYI", "Bayi", nullptr, 11},
        {"CL_CLAIMNO", "ClaimNo", nullptr, 11},
        {"INS_DATE", "İşlem Tarih", nullptr, 16},
        {"UPD_USER", "Kullanıcı", nullptr, 12},
        {"CL_ARIZATRH", "Arıza Tarihi", nullptr, 10},
        {"CL_TAMIRTRH", "Tamir Tarihi", nullptr, 10},
        {"CL_MER_ONAY", "O/R", "cxOnayRapor", 6},
        {"CL_ACIKLA", "Açıklama", nullptr, 20},
        {"CL_DURUM", "Bayi Durum", "cxClDurum", 12},
        {"CL_STATU", "SapDurum", "cxClStatu", 10},
        {"CL_GONTRH", "Gön.Trh", nullptr, 10},
        {"CL_KONTTRH", "Kont.Trh", nullptr, 10},
        {"CL_DONUSTRH", "DönüşTrh", nullptr, 10},
        {"CL_DONUSNOT", "Dönüş Not", nullptr, 25},
        {"CL_DONUSNOT2", "Dönüş Notu", nullptr, 25},
    };
    // SELECT * brings every column of the table, so all are hidden first and only those in the
    // list above are shown again.
    for (int i = 0; i < QClaimGecmis->fieldCount(); ++i) QClaimGecmis->fieldAt(i).setVisible(false);
    QClaimGecmis->field(QStringLiteral("ROW_ID")).setHiddenFromChooser(true);
    for (const Col &c : cols) {
        Field &f = QClaimGecmis->field(QLatin1String(c.field));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.caption)).setDisplayWidth(c.width);
        if (c.list) f.setValueList(QLatin1String(c.list));
    }
    // Pads the number to ten digits: 4711 shows as 0000004711.
    QClaimGecmis->field(QStringLiteral("CL_CLAIMNO")).setDisplayFormat(QStringLiteral("0000000000"));
    QClaimGecmis->field(QStringLiteral("INS_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    DSClaimGecmis = new DatasetModel(QClaimGecmis, this);

    dbgrid = new GridView(this, QStringLiteral("dbgrid"));
    dbgrid->setModel(DSClaimGecmis);
    dbgrid->setEditable(false);
    contentLayout()->addWidget(dbgrid, 1);
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    // Closing the window also closes the query; returning true lets the close go on.
    setCloseRule([this] {
        QClaimGecmis->close();
        return true;
    });
}

void TFormClaimGecmis::showClaim(const QString &dealerCode, double claimNo)
{
    QClaimGecmis->close();
    QClaimGecmis->setParam(QStringLiteral("CL_BAYI"), dealerCode);
    QClaimGecmis->setParam(QStringLiteral("CL_CLAIMNO"), claimNo);
    QClaimGecmis->open();
}

// The query runs before the window is raised, so a DbError ends in a message and the steps that
// bring the window forward are skipped.
void ShowClaimHistory(const QString &dealerCode, double claimNo)
{
    TFormClaimGecmis *form = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        // A closed view is hidden until it is freed; it is not reused.
        if (w->objectName() == QLatin1String(kHistoryName) && w->isVisible())
            if (auto *f = qobject_cast<TFormClaimGecmis *>(w)) form = f;
    try {
        if (!form) form = new TFormClaimGecmis;
        form->showClaim(dealerCode, claimNo);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // show() alone would leave a minimized window minimized.
    if (form->isMinimized()) form->showNormal();
    form->show();
    form->raise();
    form->activateWindow();
}
