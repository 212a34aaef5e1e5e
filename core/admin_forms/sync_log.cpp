#include "core/admin_forms/sync_log.h"

#include "core/admin_forms/admin_entries.h"
#include "core/db/dataset_model.h"
#include "core/db/main_connection.h"
#include "core/masterdata/admin_common.h"
#include "core/masterdata/xlsx_export.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QTableView *makeGrid(QWidget *parent, const char *name, DatasetModel *model)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(20);
    model->bindView(g);
    return g;
}
QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

TFormSyncLog::TFormSyncLog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSyncLog"));
    setWindowTitle(QStringLiteral("Bayi Senkronizasyon Logu"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_log.setSql(QStringLiteral(
        "SELECT l.ROW_ID, l.BAYI, s.SER_ADI2, l.TARIH, l.KULLANICI, l.ISLEM, l.SONUC, l.ERR_NO, l.ERR_LOC, "
        "l.ALT_ISLEM, l.SSPID, i.ACIKLAMA, i2.ACIKLAMA AS ACIKLAMA2 FROM BAYILOG l "
        "LEFT JOIN SERVISLR s ON s.SER_KOD = l.BAYI "
        "LEFT JOIN BAYILOGIS i ON i.ISLEM_KOD = l.ISLEM AND i.ALT_ISL_KOD IS NULL "
        "LEFT JOIN BAYILOGIS i2 ON i2.ISLEM_KOD = l.ISLEM AND i2.ALT_ISL_KOD = l.ALT_ISLEM "
        "WHERE (:BAYI = '' OR l.BAYI = :BAYI) AND (:ISLEM = '' OR l.ISLEM = :ISLEM) "
        "ORDER BY l.ROW_ID DESC LIMIT :N"));
    m_mod.setSql(QStringLiteral(
        "SELECT m.LOG_ID, m.BAYI, s.SER_ADI2, m.MODULNAME, m.USERNAME, m.NETADDR, m.NETPROT, m.LOGINTIME, "
        "m.MODULVER, m.INS_DATE FROM MODULOG m LEFT JOIN SERVISLR s ON s.SER_KOD = m.BAYI "
        "WHERE (:BAYI = '' OR m.BAYI = :BAYI) AND (:F = 0 OR (:F = 1 AND m.MODULNAME LIKE '@%') "
        "OR (:F = 2 AND COALESCE(m.MODULNAME, '') NOT LIKE '@%')) ORDER BY m.INS_DATE DESC LIMIT :N"));
    m_db.setSql(QStringLiteral(
        "SELECT d.BAYI, s.SER_ADI2, d.SRVNAME, d.DBNAME, d.IZIN, d.VPN, d.VPNVAR, d.VPNUPDATE, d.SYNYETKI "
        "FROM BAYIDB d LEFT JOIN SERVISLR s ON s.SER_KOD = d.BAYI WHERE (:BAYI = '' OR d.BAYI = :BAYI) "
        "ORDER BY s.SER_ADI2 DESC, d.BAYI, d.SRVNAME, d.DBNAME"));
    m_db.setModifySql(QStringLiteral(
        "UPDATE BAYIDB SET IZIN = :IZIN, VPN = :VPN, VPNVAR = :VPNVAR, SYNYETKI = :SYNYETKI "
        "WHERE BAYI = :OLD_BAYI AND SRVNAME = :OLD_SRVNAME AND DBNAME = :OLD_DBNAME"));
    m_dealers.setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_ADI2"));
    m_ops.setSql(QStringLiteral("SELECT DISTINCT ISLEM_KOD, ACIKLAMA FROM BAYILOGIS WHERE ALT_ISL_KOD IS NULL "
                                "ORDER BY ISLEM_KOD"));

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    m_dealer = new QComboBox(this);
    m_dealer->setObjectName(QStringLiteral("cmbBayi"));
    top->addWidget(m_dealer, 1);
    top->addWidget(new QLabel(QStringLiteral("Kayıt Adet"), this));
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("speKayitAdet"));
    m_count->setRange(0, 1000000);
    m_count->setValue(100);
    top->addWidget(m_count);
    auto *opLabel = new QLabel(QStringLiteral("İşlem"), this);
    top->addWidget(opLabel);
    m_op = new QComboBox(this);
    m_op->setObjectName(QStringLiteral("cmbIslem"));
    m_op->setEditable(true);
    top->addWidget(m_op, 1);
    auto *filterLabel = new QLabel(QStringLiteral("Filtre"), this);
    top->addWidget(filterLabel);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cmbFiltre"));
    m_filter->addItems({QStringLiteral("Tümü"), QStringLiteral("Modül Trh."), QStringLiteral("Loginler")});
    top->addWidget(m_filter);
    auto *list = makeButton(this, "btnListele", QStringLiteral("Listele"));
    auto *exp = makeButton(this, "btnExcel", QStringLiteral("Excele Aktar"));
    auto *close = makeButton(this, "btnKapat", QStringLiteral("K&apat"));
    top->addWidget(list);
    top->addWidget(exp);
    top->addWidget(close);
    root->addLayout(top);
    connect(list, &QPushButton::clicked, this, &TFormSyncLog::listele);
    connect(exp, &QPushButton::clicked, this, &TFormSyncLog::exportGrid);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_logModel = new DatasetModel(&m_log, this);
    m_modModel = new DatasetModel(&m_mod, this);
    m_dbModel = new DatasetModel(&m_db, this);
    m_pages->addTab(makeGrid(m_pages, "GridSyncLog", m_logModel), QStringLiteral(" &Senkronizasyon Logu  "));
    m_pages->addTab(makeGrid(m_pages, "GridModulLog", m_modModel), QStringLiteral("  Modül &Versiyon Logu  "));
    auto *dbPage = new QWidget(m_pages);
    auto *dl = new QVBoxLayout(dbPage);
    auto *dbar = new QHBoxLayout;
    auto *toLines = makeButton(dbPage, "btnVpnHat", QStringLiteral("VPN İzinleri VPN Hatlara Ayarla "));
    auto *unlock = makeButton(dbPage, "btnVpnKaldir", QStringLiteral("VPN Kilidi Kaldır"));
    auto *save = makeButton(dbPage, "btnSakla", QStringLiteral("Sakla"));
    dbar->addWidget(toLines);
    dbar->addWidget(unlock);
    dbar->addWidget(save);
    dbar->addStretch();
    dl->addLayout(dbar);
    auto *dbGrid = makeGrid(dbPage, "GridBayiDB", m_dbModel);
    dl->addWidget(dbGrid);
    m_pages->addTab(dbPage, QStringLiteral("&Bayi VT"));
    root->addWidget(m_pages, 1);
    connect(toLines, &QPushButton::clicked, this, &TFormSyncLog::setVpnToLines);
    connect(unlock, &QPushButton::clicked, this, &TFormSyncLog::removeVpnLocks);
    connect(save, &QPushButton::clicked, this, &TFormSyncLog::save);

    // Pop-up menu of the dealer databases; the permission inversion has only its shortcut.
    auto *menu = new QMenu(dbGrid);
    auto *vpn = menu->addAction(QStringLiteral("VPN İzin Var/Yok"));
    vpn->setObjectName(QStringLiteral("VPNIzin1"));
    vpn->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+V")));
    auto *line = menu->addAction(QStringLiteral("VPN Hat Var/Yok"));
    line->setObjectName(QStringLiteral("VPNHat1"));
    line->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+H")));
    auto *izin = new QAction(dbGrid);
    izin->setObjectName(QStringLiteral("SyncIzin1"));
    izin->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    for (QAction *a : {vpn, line, izin}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        dbGrid->addAction(a);
    }
    connect(vpn, &QAction::triggered, this, &TFormSyncLog::toggleVpn);
    connect(line, &QAction::triggered, this, &TFormSyncLog::toggleVpnLine);
    connect(izin, &QAction::triggered, this, &TFormSyncLog::invertPermission);
    dbGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbGrid, &QWidget::customContextMenuRequested, this,
            [menu, dbGrid](const QPoint &p) { menu->popup(dbGrid->viewport()->mapToGlobal(p)); });

    const bool edit = canEdit();
    for (QWidget *w : {static_cast<QWidget *>(toLines), static_cast<QWidget *>(unlock), static_cast<QWidget *>(save)})
        w->setEnabled(edit);
    for (QAction *a : {vpn, line, izin})
        a->setEnabled(edit);

    auto tabChanged = [opLabel, filterLabel, this](int i) {
        opLabel->setVisible(i == 0);
        m_op->setVisible(i == 0);
        filterLabel->setVisible(i == 1);
        m_filter->setVisible(i == 1);
    };
    connect(m_pages, &QTabWidget::currentChanged, this, tabChanged);
    m_pages->setCurrentIndex(0);
    tabChanged(0);

    try {
        m_dealers.open();
        FillComboFromDataset(m_dealer, m_dealers, QStringLiteral("SER_KOD"), QStringLiteral("SER_ADI2"));
        m_ops.open();
        FillComboFromDataset(m_op, m_ops, QStringLiteral("ISLEM_KOD"), QStringLiteral("ACIKLAMA"));
    } catch (const DbError &) {
        // The lookups are a convenience; the lists work without them.
    }
    m_dealer->setCurrentIndex(0);
    m_op->setCurrentIndex(0);
    resize(1100, 600);
}

bool TFormSyncLog::canEdit() const { return HasWriteRight(CurrentUser.parametre); }

void TFormSyncLog::listele()
{
    const QString dealer = m_dealer->currentData().toString();
    try {
        switch (m_pages->currentIndex()) {
        case 0: {
            // A typed operation is taken as written; a chosen one by its code.
            QString op = m_op->currentText().trimmed();
            const int idx = m_op->findText(op);
            if (idx >= 0 && !m_op->itemData(idx).toString().isEmpty())
                op = m_op->itemData(idx).toString();
            m_log.close();
            m_log.setParam(QStringLiteral("BAYI"), dealer);
            m_log.setParam(QStringLiteral("ISLEM"), op);
            m_log.setParam(QStringLiteral("N"), m_count->value());
            m_log.open();
            break;
        }
        case 1:
            m_mod.close();
            m_mod.setParam(QStringLiteral("BAYI"), dealer);
            m_mod.setParam(QStringLiteral("F"), m_filter->currentIndex());
            m_mod.setParam(QStringLiteral("N"), m_count->value());
            m_mod.open();
            break;
        default:
            m_db.close();
            m_db.setParam(QStringLiteral("BAYI"), dealer);
            m_db.open();
            m_db.setReadOnly(!canEdit());
            break;
        }
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

void TFormSyncLog::exportGrid()
{
    DatasetModel *model = m_pages->currentIndex() == 0 ? m_logModel : m_pages->currentIndex() == 1 ? m_modModel : nullptr;
    if (!model)
        return;
    const QString file = Ui().saveFileName(QStringLiteral("Excele Aktar"), QStringLiteral("BayiLog.xlsx"),
                                           QStringLiteral("Excel (*.xlsx)"));
    if (!file.isEmpty() && !ExportModelXlsx(*model, file, QStringLiteral("Log")))
        ShowError(QStringLiteral("Dosya yazılamadı: ") + file);
}

QVariantList TFormSyncLog::currentDbKey() const
{
    return {m_db.value(QStringLiteral("BAYI")), m_db.value(QStringLiteral("SRVNAME")), m_db.value(QStringLiteral("DBNAME"))};
}

void TFormSyncLog::rereadDbs(const QVariantList &key)
{
    m_db.refresh();
    m_db.locate(QStringLiteral("BAYI;SRVNAME;DBNAME"), key);
}

void TFormSyncLog::updateCurrent(const QString &setClause)
{
    if (!canEdit() || !m_db.isActive() || m_db.isEmpty())
        return;
    const QVariantList key = currentDbKey();
    try {
        MainConnection().exec(QStringLiteral("UPDATE BAYIDB SET %1 WHERE BAYI = :B AND SRVNAME = :S AND DBNAME = :D")
                                  .arg(setClause),
                              {{QStringLiteral("B"), key[0]}, {QStringLiteral("S"), key[1]}, {QStringLiteral("D"), key[2]}});
        rereadDbs(key);
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

void TFormSyncLog::toggleVpn()
{
    updateCurrent(QStringLiteral("VPN = CASE WHEN COALESCE(VPN, 1) = 1 THEN 0 ELSE 1 END, VPNUPDATE = clock_timestamp()"));
}

void TFormSyncLog::toggleVpnLine()
{
    updateCurrent(QStringLiteral("VPNVAR = CASE WHEN VPNVAR = 1 THEN 0 ELSE 1 END"));
}

void TFormSyncLog::invertPermission()
{
    if (!canEdit() || !m_db.isActive() || m_db.isEmpty())
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Bayi izin durumunu değiştirmek istiyor musunuz?"), BtnYesNoCancel) !=
        Answer::Yes)
        return;
    updateCurrent(QStringLiteral("IZIN = CASE WHEN IZIN = 1 THEN 0 ELSE 1 END"));
}

void TFormSyncLog::setVpnToLines()
{
    if (!canEdit() || !m_db.isActive())
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Bayi vpn izinleri vpn hatlara ayarlamak istiyor musunuz?"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    const QVariantList key = currentDbKey();
    try {
        MainConnection().exec(QStringLiteral("UPDATE BAYIDB SET VPN = CASE WHEN COALESCE(VPNVAR, 1) = 1 THEN 1 ELSE 0 END, "
                                             "VPNUPDATE = clock_timestamp()"));
        rereadDbs(key);
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

void TFormSyncLog::removeVpnLocks()
{
    if (!canEdit() || !m_db.isActive())
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm bayi vpn izinlerini kaldırmak istiyor musunuz?"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    const QVariantList key = currentDbKey();
    try {
        MainConnection().exec(QStringLiteral("UPDATE BAYIDB SET VPN = 0, VPNUPDATE = clock_timestamp()"));
        rereadDbs(key);
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

void TFormSyncLog::save()
{
    if (!canEdit() || !m_db.isEditing())
        return;
    try {
        m_db.post();
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

void ShowDealerSyncLog()
{
    auto *f = new TFormSyncLog;
    BringToFront(f);
}
