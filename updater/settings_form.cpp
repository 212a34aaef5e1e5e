/*
 * Builds the maintenance dialog that clears the installed state of ticked modules, so that they
 * can be downloaded again, and carries the clearing out. The constructor fills the list from the
 * main form's profile; Temizle() reads the ticks and the chosen place when its button is pressed.
 * Depending on the place, it empties the module's table in the local database, deletes its version
 * from the workstation's INI, or does both.
 */
#include "updater/updater_forms.h"

#include "core/app/application.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfAyarlar::TfAyarlar(TfAna *ana, QWidget *parent) : EditorDialog(parent), m_ana(ana)
{
    setObjectName(QStringLiteral("fAyarlar"));
    setWindowTitle(QStringLiteral("Internet Ayarları"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QVBoxLayout *v = contentLayout();
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsBakim"));
    tabs->addTab(page, QStringLiteral("Bakım"));
    v->addWidget(tabs);
    auto *pv = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral(" Seçili Modülleri Temizle"), page);
    pv->addWidget(group);
    auto *gv = new QVBoxLayout(group);
    auto *row = new QHBoxLayout;
    CheckListBox1 = new QListWidget(group);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // Temizle() takes row i for Modules[i], so the rows must stay in the profile's order and must
    // not be sorted.
    for (const QString &d : m_ana->profile.ModuleDescriptions()) {
        auto *item = new QListWidgetItem(d, CheckListBox1);
        // Without the selectable flag a row can be ticked but not highlighted, so the tick is the
        // one mark of choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    row->addWidget(CheckListBox1);
    auto *side = new QVBoxLayout;
    btnTumunuSec = new QPushButton(QStringLiteral("+"), group);
    btnTumunuSec->setObjectName(QStringLiteral("btnTumunuSec"));
    btnTumunuSec->setToolTip(QStringLiteral("Tümünü Seç"));
    btnSecimiKaldir = new QPushButton(QStringLiteral("-"), group);
    btnSecimiKaldir->setObjectName(QStringLiteral("btnSecimiKaldir"));
    btnSecimiKaldir->setToolTip(QStringLiteral("Seçimi Kaldır"));
    for (QPushButton *b : {btnTumunuSec, btnSecimiKaldir}) {
        b->setFixedWidth(28);
        side->addWidget(b);
    }
    side->addStretch();
    row->addLayout(side);
    gv->addLayout(row);
    auto *bottom = new QHBoxLayout;
    cbYer = new QComboBox(group);
    cbYer->setObjectName(QStringLiteral("cbYer"));
    // Temizle() reads the choice by its index, so the order of these texts is part of the logic.
    cbYer->addItems({QStringLiteral("Terminal' de"), QStringLiteral("Server' da"), QStringLiteral("Tümünde")});
    cbYer->setCurrentIndex(0);
    btnTemizle = new QPushButton(QStringLiteral("Temizle"), group);
    btnTemizle->setObjectName(QStringLiteral("btnTemizle"));
    btnAciklama = new QPushButton(QStringLiteral("Açıklama"), group);
    btnAciklama->setObjectName(QStringLiteral("btnAciklama"));
    bottom->addWidget(cbYer);
    bottom->addWidget(btnTemizle);
    bottom->addWidget(btnAciklama);
    gv->addLayout(bottom);
    btnVarsayilan = addButton("btnVarsayilan", QStringLiteral("Varsayılan"), [] {});
    btnVarsayilan->hide();
    btnKapat = addButton("btnKapat", QStringLiteral("Kapat"), [this] { closeForm(QDialog::Accepted); });

    // The lambda is copied into both click handlers below, so it may outlive the constructor; it
    // captures only the dialog itself.
    auto setAll = [this](Qt::CheckState s) {
        for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(s);
    };
    connect(btnTumunuSec, &QPushButton::clicked, this, [setAll] { setAll(Qt::Checked); });
    connect(btnSecimiKaldir, &QPushButton::clicked, this, [setAll] { setAll(Qt::Unchecked); });
    connect(btnTemizle, &QPushButton::clicked, this, Guarded([this] { Temizle(); }));
    connect(btnAciklama, &QPushButton::clicked, this, Guarded([this] { Aciklama(); }));
}

// Asks first, then goes module by module. An exception for one module is remembered and the rest
// are still tried, so the closing message speaks for the whole run, not for a single module.
void TfAyarlar::Temizle()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Modülleri Temizlemek İstediğinizden Emin misiniz?"), BtnYesNo) !=
        Answer::Yes)
        return;
    const EditionProfile &p = m_ana->profile;
    const int place = cbYer->currentIndex();   // 0 workstation, 1 local database, 2 both
    bool anyTicked = false;
    for (int i = 0; i < CheckListBox1->count(); ++i) anyTicked = anyTicked || CheckListBox1->item(i)->checkState() == Qt::Checked;
    bool failed = false;
    // A connection is needed only when tables are to be emptied. The server name is worked out
    // again before connecting, and a failed connection returns before anything is deleted, the INI
    // versions included.
    if (anyTicked && place != 0) {
        m_ana->profile.LocalServer = YerelServerAdiBul(m_ana->args);
        if (!m_ana->YerelSQLParametreBaglan(m_ana->mainConnection())) return;
    }
    for (int i = 0; i < CheckListBox1->count() && i < p.ModuleCount; ++i) {
        if (CheckListBox1->item(i)->checkState() != Qt::Checked) continue;
        const QString key = p.Modules[i].key;
        try {
            // A table name cannot be a bound SQL parameter, so the key is joined into the text and
            // is first checked against the profile's own keys.
            if (place == 1 || place == 2)
                m_ana->mainConnection().exec(QStringLiteral("DELETE FROM ") + checkedIdentifier(key, p.ModuleKeys()));
            // Runs after the DELETE on purpose of order: with place 2, a DELETE that throws skips
            // this line, so that module keeps its INI version while the loop moves on to the next
            // row.
            if (place == 0 || place == 2) IniVersiyonSil(p, key);
        } catch (const std::exception &) {
            failed = true;
        }
    }
    if (failed)
        Ui().message(MsgKind::Warning, QStringLiteral("En Az Bir Modülün Silme İşleminde Hata Oluştu!"));
    else
        Ui().message(MsgKind::Information, QStringLiteral("Silme İşlemi Başarıyla Tamamlandı!"));
}

void TfAyarlar::Aciklama()
{
    Ui().message(MsgKind::Information,
                 QStringLiteral("Bu İşlem Program Modüllerini Silmez!!\n\n"
                                "Modüller İnternetten İndirilirken Bir Sorunla Karşılaşılmışsa, \n\n"
                                "Modülleri Tekrar İnternetten İndirmek Amacıyla Kullanılır!!"));
}
