/*
 * Edits the first row of PARAMET and of FIRKIM, each in a dialog of its own. The base form opens
 * the dataset when the dialog is shown, puts it into edit if the user may write, and tells the
 * derived form through afterOpen. The derived constructors supply the SQL, the editors and the two
 * buttons. Saving posts the row and accepts; leaving in any way ends in done, which drops an edit
 * still open and closes the dataset, so the next show reads the row again.
 */
#include "core/masterdata/firm_params.h"

#include "core/admin_forms/admin_entries.h"
#include "core/masterdata/admin_common.h"
#include "core/masterdata/db_binding.h"
#include "core/ui/data_editors.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QPushButton *addButton(QDialog *d, QHBoxLayout *bar, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, d);
    b->setObjectName(QString::fromLatin1(name));
    bar->addWidget(b);
    return b;
}

// Opens the first row in edit state (appending one to an empty table) when the user may
// change it; read-only otherwise.
void openFirstRow(Dataset &ds, bool canEdit)
{
    ds.open();
    // The read-only state is settled from the right before edit() asks for the edit state. A
    // DbError raised in here goes up to showEvent, which reports it.
    ds.setReadOnly(!canEdit);
    if (canEdit)
        ds.edit();
}
} // namespace

// ---------------------------------------------------------------- the first row of a firm table

TFirmRowForm::TFirmRowForm(const QString &objectName, const QString &title, QWidget *parent)
    : QDialog(parent), m_binder(new DbBinder(&m_ds, this)), m_canEdit(HasWriteRight(CurrentUser.parametre))
{
    setObjectName(objectName);
    setWindowTitle(title);
}

void TFirmRowForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can get more than one show event while it is up. An active dataset means the row is
    // already open, and opening it again could lose what the user has typed.
    if (m_ds.isActive())
        return;
    bool opened = false;
    try {
        openFirstRow(m_ds, m_canEdit);
        m_binder->setEditable(m_canEdit);
        opened = true;
    } catch (const DbError &err) {
        ShowError(err.message());
    }
    // Runs after a failure too, with opened false, so a derived form can still bring its widgets
    // into a matching state.
    afterOpen(opened);
}

void TFirmRowForm::onSakla()
{
    if (!m_canEdit)
        return;
    try {
        // A failed post returns before accept(), so the dialog stays up with the user's input and
        // can be tried again. Without an open edit there is nothing to post and the dialog just
        // accepts.
        if (m_ds.isEditing())
            m_ds.post();
    } catch (const DbError &e) {
        ShowError(e.message());
        return;
    }
    accept();
}

void TFirmRowForm::onVazgec()
{
    m_ds.cancel();
    reject();
}

void TFirmRowForm::done(int r)
{
    // QDialog sends accept(), reject() and Esc through done(). After a successful post no edit is
    // open and the cancel is skipped; Esc arrives with the edit still open, and it is dropped
    // here.
    if (m_ds.isEditing())
        m_ds.cancel();
    m_ds.close();
    QDialog::done(r);
}

// ---------------------------------------------------------------- general parameters

TFormParam::TFormParam(QWidget *parent)
    : TFirmRowForm(QStringLiteral("FormParam"), QStringLiteral("Genel Parametreler"), parent)
{
    // The table has no key: the first row is addressed by its row identity.
    m_ds.setSql(QStringLiteral("SELECT ctid::text AS ROW_KEY, GARANTI_SURE, ATIL_TIP, ATIL_ZAMAN, ATIL_CARPAN "
                               "FROM PARAMET ORDER BY ctid LIMIT 1"));
    // PostgreSQL gives a row a new ctid with each update, so the key read on open fits one update
    // only. The form keeps to this: a successful post closes it, and the next show reads the key
    // again.
    m_ds.setModifySql(QStringLiteral("UPDATE PARAMET SET GARANTI_SURE = :GARANTI_SURE, ATIL_TIP = :ATIL_TIP, "
                                     "ATIL_ZAMAN = :ATIL_ZAMAN, ATIL_CARPAN = :ATIL_CARPAN "
                                     "WHERE ctid = :OLD_ROW_KEY::tid"));
    m_ds.setInsertSql(QStringLiteral("INSERT INTO PARAMET (GARANTI_SURE, ATIL_TIP, ATIL_ZAMAN, ATIL_CARPAN) "
                                     "VALUES (:GARANTI_SURE, :ATIL_TIP, :ATIL_ZAMAN, :ATIL_CARPAN)"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *sure = new QSpinBox(this);
    sure->setObjectName(QStringLiteral("edtGarantiSure"));
    sure->setRange(0, 99);
    sure->setSuffix(QStringLiteral(" Yıl"));
    m_binder->bindInt(sure, QStringLiteral("GARANTI_SURE"));
    form->addRow(QStringLiteral("Garanta Süresi"), sure);
    auto *tip = new QComboBox(this);
    tip->setObjectName(QStringLiteral("cmbAtilTip"));
    tip->addItem(QStringLiteral("Hareket Görmemişlere Göre"), 1);
    tip->addItem(QStringLiteral("Ortalama Tüketimine Göre"), 2);
    m_binder->bindCombo(tip, QStringLiteral("ATIL_TIP"));
    form->addRow(QString(), tip);
    auto *zaman = new QSpinBox(this);
    zaman->setObjectName(QStringLiteral("edtAtilZaman"));
    zaman->setRange(0, 999);
    m_binder->bindInt(zaman, QStringLiteral("ATIL_ZAMAN"));
    form->addRow(QStringLiteral("Son .. Haftalık Harekete Bak"), zaman);
    m_carpan = new QDoubleSpinBox(this);
    m_carpan->setObjectName(QStringLiteral("edtAtilCarpan"));
    m_carpan->setRange(0, 9999);
    m_binder->bindFloat(m_carpan, QStringLiteral("ATIL_CARPAN"));
    m_carpanLabel = new QLabel(QStringLiteral("Stok Mevcudu Ortalama Tüketimin                Katından Fazla İse"), this);
    form->addRow(m_carpanLabel, m_carpan);
    root->addLayout(form);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *sakla = addButton(this, bar, "btnSakla", QStringLiteral("Sakla"));
    auto *vazgec = addButton(this, bar, "btnVazgec", QStringLiteral("Vazgeç"));
    sakla->setEnabled(m_canEdit);
    root->addLayout(bar);
    connect(sakla, &QPushButton::clicked, this, &TFormParam::onSakla);
    connect(vazgec, &QPushButton::clicked, this, &TFormParam::onVazgec);
    // currentIndexChanged also fires when code sets the index, as when a row is shown; activated
    // fires when the user picks an entry. Running the slot twice does no harm, since it only
    // derives two enabled states from the field.
    connect(tip, &QComboBox::currentIndexChanged, this, &TFormParam::methodChanged);
    connect(tip, &QComboBox::activated, this, &TFormParam::methodChanged);
}

void TFormParam::methodChanged()
{
    // The multiple only matters for the average-consumption method.
    const bool on = m_ds.isActive() && m_ds.field(QStringLiteral("ATIL_TIP")).asInteger() == 2;
    // The test reads the field and not the combo: ATIL_TIP 2 enables the multiple and its label, 1
    // disables them, and so does a closed dataset, as after a failed open.
    m_carpan->setEnabled(on);
    m_carpanLabel->setEnabled(on);
}

void TFormParam::afterOpen(bool)
{
    methodChanged();
}

// ---------------------------------------------------------------- company information

TEczBilgiForm::TEczBilgiForm(QWidget *parent)
    : TFirmRowForm(QStringLiteral("EczBilgiForm"), QStringLiteral("ŞİRKET BİLGİLERİ"), parent)
{
    static const QStringList cols{QStringLiteral("EADI"),    QStringLiteral("ADI"),        QStringLiteral("MESULAD"),
                                  QStringLiteral("ADR1"),    QStringLiteral("ADR2"),       QStringLiteral("ADR3"),
                                  QStringLiteral("TLF"),     QStringLiteral("VERGINO"),    QStringLiteral("VERGIDAIRE"),
                                  QStringLiteral("OZEL"),    QStringLiteral("HATIRLA"),    QStringLiteral("HATGUNB"),
                                  QStringLiteral("HATGUNA"), QStringLiteral("ACE")};
    // All three statements come from the one column list, so they cannot drift apart. For EADI the
    // loop adds "EADI = :EADI" to the update and ":EADI" to the insert values, which stand in the
    // same order as the insert columns.
    QStringList sets, params;
    for (const QString &c : cols) {
        sets << c + QStringLiteral(" = :") + c;
        params << QLatin1Char(':') + c;
    }
    m_ds.setSql(QStringLiteral("SELECT ctid::text AS ROW_KEY, %1 FROM FIRKIM ORDER BY ctid LIMIT 1")
                    .arg(cols.join(QStringLiteral(", "))));
    m_ds.setModifySql(QStringLiteral("UPDATE FIRKIM SET %1 WHERE ctid = :OLD_ROW_KEY::tid").arg(sets.join(QStringLiteral(", "))));
    m_ds.setInsertSql(QStringLiteral("INSERT INTO FIRKIM (%1) VALUES (%2)")
                          .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // The hook runs inside post(), so m_shortcut may be created further down. "999 999 99 99" is
    // stored as "9999999999". ACE has no bound editor: afterOpen loads it into m_shortcut and this
    // hook writes it back.
    m_ds.beforePost = [this](Dataset &ds) {
        // The telephone is stored with its digits only; an empty shortcut becomes "Ctrl+J".
        ds.setValue(QStringLiteral("TLF"), ds.field(QStringLiteral("TLF")).asString().remove(QLatin1Char(' ')));
        const QString sc = m_shortcut->text().trimmed();
        ds.setValue(QStringLiteral("ACE"), sc.isEmpty() ? QStringLiteral("Ctrl+J") : sc);
    };
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The field is declared here, before the dataset is opened, so that its label is already in
    // place. ADR2 passes an empty caption: it gets no label of its own and its row continues the
    // address above it.
    auto text = [&](const char *name, const char *field, const QString &caption, int len) {
        auto *e = new DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(len);
        // Messages about the field name it by its caption.
        if (!caption.isEmpty()) m_ds.addField(QString::fromLatin1(field), QMetaType::QString).setDisplayLabel(caption);
        m_binder->bindText(e, QString::fromLatin1(field));
        form->addRow(caption, e);
        return e;
    };
    text("edtEadi", "EADI", QStringLiteral("ŞİRKET ADI"), 35);
    text("edtAdi", "ADI", QStringLiteral("ŞİRKET SAHİBİNİN ADI SOYADI"), 36);
    text("edtMesulad", "MESULAD", QStringLiteral("MESUL MÜDÜR  ADI SOYADI"), 36);
    text("edtAdr1", "ADR1", QStringLiteral("ŞİRKET ADRESİ"), 50);
    text("edtAdr2", "ADR2", QString(), 50);
    text("edtAdr3", "ADR3", QStringLiteral("İLÇESİ\\İLİ"), 50);
    auto *tlf = text("edtTlf", "TLF", QStringLiteral("ŞİRKET TELEFONU"), 20);
    tlf->setPlaceholderText(QStringLiteral("999 999 99 99"));
    text("edtVergiNo", "VERGINO", QStringLiteral("VERGİ NO"), 17);
    text("edtVergiDaire", "VERGIDAIRE", QStringLiteral("VERGİ DAİRESİ"), 25);
    text("edtOzel", "OZEL", QStringLiteral("CARİ KODU"), 15);
    auto *hat = new QComboBox(this);
    hat->setObjectName(QStringLiteral("cmbHatirla"));
    hat->addItem(QStringLiteral("Açık Vadeli Borçlular"), QStringLiteral("B"));
    hat->addItem(QStringLiteral("Açık Vadeli Alacaklılar"), QStringLiteral("A"));
    hat->addItem(QStringLiteral("İkisi de"), QStringLiteral("İ"));
    hat->addItem(QStringLiteral("Hiçbiri"), QStringLiteral("H"));
    m_binder->bindCombo(hat, QStringLiteral("HATIRLA"));
    form->addRow(QStringLiteral("VELMORA BAŞLARKEN HATIRLAT"), hat);
    auto spin = [&](const char *name, const char *field, const QString &caption) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 999);
        s->setSuffix(QStringLiteral(" gün"));
        m_binder->bindInt(s, QString::fromLatin1(field));
        form->addRow(caption, s);
    };
    spin("edtHatGunB", "HATGUNB", QStringLiteral("Borç Hatırlatma Süreci ±"));
    spin("edtHatGunA", "HATGUNA", QStringLiteral("Alacak Hatırlatma Süreci ±"));
    m_shortcut = new QLineEdit(this);
    m_shortcut->setObjectName(QStringLiteral("edtKisayol"));
    // The edit is in no layout and stays hidden; it only carries ACE from afterOpen to beforePost.
    m_shortcut->setVisible(false);
    root->addLayout(form);
    auto *bar = new QHBoxLayout;
    auto *sifre = addButton(this, bar, "btnSifre", QStringLiteral("Şifr&e Gör/Değiş"));
    bar->addStretch();
    auto *sakla = addButton(this, bar, "btnSakla", QStringLiteral("&Sakla"));
    auto *vazgec = addButton(this, bar, "btnVazgec", QStringLiteral("&Vazgeç"));
    sakla->setEnabled(m_canEdit);
    root->addLayout(bar);
    connect(sakla, &QPushButton::clicked, this, &TEczBilgiForm::onSakla);
    connect(vazgec, &QPushButton::clicked, this, &TEczBilgiForm::onVazgec);
    // The user and rights administration program is a companion this build may not hold yet.
    sifre->setEnabled(bool(Neighbours().startRightsAdministration));
    connect(sifre, &QPushButton::clicked, this, [this] {
        // The entry is tested again at the click, because the enabled state was set just once, on
        // construction. Afterwards the dialog closes as with "Vazgeç", so changes not yet saved
        // are dropped.
        if (Neighbours().startRightsAdministration) Neighbours().startRightsAdministration();
        onVazgec();
    });
}

void TEczBilgiForm::afterOpen(bool opened)
{
    // ACE is read only after a successful open; otherwise there is no row to take it from.
    if (opened)
        m_shortcut->setText(m_ds.field(QStringLiteral("ACE")).asString());
}

void ShowGeneralParameters()
{
    TFormParam f;
    Ui().execDialog(&f);
}

void ShowCompanyInfo()
{
    TEczBilgiForm f;
    Ui().execDialog(&f);
}
