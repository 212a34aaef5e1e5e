/*
 * Lets the user choose a file type, a recipient and a statement, builds the claim records into a
 * read-only preview and then writes them to a file. The choices feed each other: the recipient
 * fills the distributor id and the list of statements, and a chosen statement fills the start
 * sequence. A build that runs to its end leaves its records in m_built and sets m_writable; the
 * write step uses those two, not the preview text or the current choices. Field texts are loaded
 * from the settings store when the form opens and put back when the dialog ends.
 */
#include "claims/claim_send_form.h"

#include "claims/claims_services.h"
#include "claims/sold_date_file.h"
#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const QString kSettingsFile = QStringLiteral("AYARLAR");
const QString kSettingsSection = QStringLiteral("TFormClaimSend");

// A maxLength of 0 leaves Qt's own limit in place, as for the file name and the folder. With a
// limit, setMaxLength also cuts the initial value, so a default longer than the limit would be
// shortened here.
QLineEdit *settingEdit(QWidget *parent, const char *name, const QString &value, int maxLength)
{
    auto *e = new QLineEdit(value, parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Runs a button's work; a database or file error is shown and the form stays as it is.

}   // namespace

TFormClaimSend::TFormClaimSend(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormClaimSend"));
    setWindowTitle(QStringLiteral("Claim Gönderme İşlemi"));
    resize(980, 640);

    // The order of these items is a contract with fileType(), which maps the index and not the
    // text: 0 is no choice, 1 Judgement, 2 Correction, 3 Campaign. Insert or reorder entries only
    // together with that switch.
    cbDosyaTuru = new QComboBox(this);
    cbDosyaTuru->setObjectName(QStringLiteral("cbDosyaTuru"));
    cbDosyaTuru->addItems({QString(), QStringLiteral("Judgement"), QStringLiteral("Düzeltme"), QStringLiteral("Kampanya")});
    cbClaimYeri = new QComboBox(this);
    cbClaimYeri->setObjectName(QStringLiteral("cbClaimYeri"));
    cbEkstre = new QComboBox(this);
    cbEkstre->setObjectName(QStringLiteral("cbEkstre"));
    edStartSeq = settingEdit(this, "edStartSeq", {}, 4);
    chkSimulasyon = new QCheckBox(QStringLiteral("Simülasyon"), this);
    chkSimulasyon->setObjectName(QStringLiteral("chkSimulasyon"));

    // A default-constructed settings object supplies the starting texts; loadSettings() later
    // replaces those for which a non-empty value is stored.
    const ClaimFileSettings d;
    edFileId = settingEdit(this, "edFileId", d.fileId, 6);
    edDistributorId = settingEdit(this, "edDistributorId", d.distributorId, 4);
    edDetailId = settingEdit(this, "edDetailId", d.detailId, 2);
    edHeaderId = settingEdit(this, "edHeaderId", d.headerId, 2);
    edFileLabel = settingEdit(this, "edFileLabel", d.fileLabel, 30);
    edTrailerId = settingEdit(this, "edTrailerId", d.trailerId, 2);
    edTrailerLabel = settingEdit(this, "edTrailerLabel", d.trailerLabel, 30);
    edFileName = settingEdit(this, "edFileName", QStringLiteral("GDM001"), 0);
    edDosyaYolu = settingEdit(this, "edDosyaYolu", QDir::toNativeSeparators(proposedFolder()), 0);
    btnDosyaYolu = NamedButton(this, "btnDosyaYolu", QStringLiteral("..."));

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    // The style hint lets Qt fall back to another typewriter font where the named family is
    // absent, which keeps the columns of the records aligned.
    mono.setStyleHint(QFont::TypeWriter);
    Memo->setFont(mono);

    auto *choice = new QGroupBox(this);
    auto *cf = new QFormLayout(choice);
    cf->addRow(QStringLiteral("Dosya Türü"), cbDosyaTuru);
    cf->addRow(QStringLiteral("Claim Yeri"), cbClaimYeri);
    lblEkstre = new QLabel(QStringLiteral("Ekstre Seç"), this);
    cf->addRow(lblEkstre, cbEkstre);
    lblStartSeq = new QLabel(QStringLiteral("Başlangıç Seri No"), this);
    cf->addRow(lblStartSeq, edStartSeq);
    cf->addRow(QString(), chkSimulasyon);

    auto *set = new QGroupBox(this);
    auto *sf = new QFormLayout(set);
    sf->addRow(QStringLiteral("File ID"), edFileId);
    sf->addRow(QStringLiteral("Distributor ID"), edDistributorId);
    sf->addRow(QStringLiteral("Detail Id"), edDetailId);
    sf->addRow(QStringLiteral("File Header ID"), edHeaderId);
    sf->addRow(QStringLiteral("File Label"), edFileLabel);
    sf->addRow(QStringLiteral("Trailer Record ID"), edTrailerId);
    sf->addRow(QStringLiteral("Trailer Label"), edTrailerLabel);
    sf->addRow(QStringLiteral("File Name"), edFileName);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edDosyaYolu);
    pathRow->addWidget(btnDosyaYolu);
    sf->addRow(QStringLiteral("Dosya Yolu"), pathRow);

    auto *top = new QHBoxLayout;
    top->addWidget(choice);
    top->addWidget(set);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(Memo, 1);
    btnHazirla = addLeftButton("btnHazirla", QStringLiteral("Dosyayı Hazırla"), [this] { btnHazirlaClick(); });
    btnYaz = addLeftButton("btnYaz", QStringLiteral("Dosyaya Yaz"), [this] { btnYazClick(); });
    btnMusteri = addLeftButton("btnMusteri", QStringLiteral("Müşteri Bilgileri"), [] { ShowSoldDateList(); });
    btnGonderildi = addLeftButton("btnGonderildi", QStringLiteral("Hazırlanan Claimleri Gönderildi Olarak İşaretle"), [] {});
    btnGonderildi->setVisible(false);
    btnKapat = addCloseButton();

    // The form is filled before the signals are connected, so the loading starts no change
    // handler. That is why the file type handler is called by hand here, to set the enabled state
    // for the blank type.
    loadSettings();
    loadRecipients();
    cbDosyaTuruChange();

    connect(cbDosyaTuru, &QComboBox::currentIndexChanged, this, [this] { cbDosyaTuruChange(); });
    connect(cbClaimYeri, &QComboBox::currentIndexChanged, this, Guarded([this] { cbClaimYeriChange(); }));
    connect(cbEkstre, &QComboBox::currentIndexChanged, this, Guarded([this] { cbEkstreChange(); }));
    connect(btnDosyaYolu, &QPushButton::clicked, this, [this] {
        const QString dir = Ui().directory(QStringLiteral("Dosya Yolu"), edDosyaYolu->text());
        if (!dir.isEmpty()) edDosyaYolu->setText(QDir::toNativeSeparators(dir));
    });
}

TFormClaimSend::~TFormClaimSend() = default;

void TFormClaimSend::loadSettings()
{
    // An empty stored value counts as not stored, so the default text stays. A field the user
    // cleared therefore comes back with its default at the next opening.
    const auto take = [](QLineEdit *e, const char *key) {
        const QString v = GetRegistryValue(kSettingsFile, kSettingsSection, QLatin1String(key), StoreDefault);
        if (!v.isEmpty()) e->setText(v);
    };
    take(edFileId, "FileID");
    take(edDistributorId, "DistributorID");
    take(edDetailId, "DetailID");
    take(edHeaderId, "FileHeaderID");
    take(edFileLabel, "FileLabel");
    take(edTrailerId, "TrailerRecordID");
    take(edFileName, "FileName");
    take(edDosyaYolu, "DosyaYolu");
}

void TFormClaimSend::saveSettings() const
{
    // The error is caught for each key on its own, so one failed write neither skips the remaining
    // keys nor keeps the dialog from closing.
    const auto put = [](const QLineEdit *e, const char *key) {
        try {
            SetRegistryValue(kSettingsFile, kSettingsSection, QLatin1String(key), StoreDefault, e->text());
        } catch (const SettingsError &) {
            // A read-only settings file keeps the defaults for the next session.
        }
    };
    put(edFileId, "FileID");
    put(edDistributorId, "DistributorID");
    put(edDetailId, "DetailID");
    put(edHeaderId, "FileHeaderID");
    put(edFileLabel, "FileLabel");
    put(edTrailerId, "TrailerRecordID");
    put(edFileName, "FileName");
    put(edDosyaYolu, "DosyaYolu");
}

// Qt leads both accept() and reject() through done(), so the field texts are kept whichever way
// the dialog is left.
void TFormClaimSend::done(int r)
{
    saveSettings();
    EditorDialog::done(r);
}

void TFormClaimSend::loadRecipients()
{
    // clear() and the first addItem() change the current index; without the blocker a refill would
    // run cbClaimYeriChange() halfway through. The leading item carries an invalid QVariant, and
    // the other methods test isValid() to recognise "no recipient".
    const QSignalBlocker block(cbClaimYeri);
    cbClaimYeri->clear();
    cbClaimYeri->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 12 ORDER BY CC_KOD"));
    for (int i = 0; i < r.rowCount(); ++i) cbClaimYeri->addItem(r.value(i, 1).toString(), r.value(i, 0).toInt());
}

ClaimFileType TFormClaimSend::fileType() const
{
    switch (cbDosyaTuru->currentIndex()) {
    case 1: return ClaimFileType::Judgement;
    case 2: return ClaimFileType::Correction;
    case 3: return ClaimFileType::Campaign;
    default: return ClaimFileType::None;
    }
}

void TFormClaimSend::cbDosyaTuruChange()
{
    // Judgement and campaign files work from a statement, and btnHazirlaClick() demands one for
    // the same two types. Disabling does not clear the controls: a correction request still
    // carries the statement and start sequence last shown.
    const ClaimFileType t = fileType();
    const bool withList = t == ClaimFileType::Judgement || t == ClaimFileType::Campaign;
    for (QWidget *w : {static_cast<QWidget *>(cbEkstre), static_cast<QWidget *>(edStartSeq),
                       static_cast<QWidget *>(lblEkstre), static_cast<QWidget *>(lblStartSeq)})
        w->setEnabled(withList);
}

void TFormClaimSend::cbClaimYeriChange()
{
    const QVariant recipient = cbClaimYeri->currentData();
    // A recipient without a row empties the distributor id, while the blank entry leaves the id as
    // it is.
    if (recipient.isValid()) {
        const PgResult r = MainConnection().exec(
            QStringLiteral("SELECT CC_ENG FROM CLKODTIP WHERE CC_TIP = 12 AND CC_KOD = :K"),
            {{QStringLiteral("K"), QString::number(recipient.toInt())}});
        edDistributorId->setText(r.rowCount() ? r.value(0, 0).toString() : QString());
    }
    // The refill must not fire cbEkstreChange(). The start sequence thus keeps its old text until
    // the user picks a statement from the new list.
    const QSignalBlocker block(cbEkstre);
    cbEkstre->clear();
    cbEkstre->addItem(QString(), QVariant());
    if (!recipient.isValid()) return;
    const PgResult lists = MainConnection().exec(
        QStringLiteral("SELECT EX_NO, EX_DONEM FROM CCLAIMEXM WHERE EX_YER = :Y ORDER BY EX_NO DESC"),
        {{QStringLiteral("Y"), recipient.toInt()}});
    for (int i = 0; i < lists.rowCount(); ++i) {
        const QString code = lists.value(i, 1).toString().trimmed();
        // Format 'f' with no decimals is needed because the default prints six significant digits:
        // 123456789 would read 1.23457e+08.
        const QString no = QString::number(lists.value(i, 0).toDouble(), 'f', 0);
        // The caption is the period code, or the number when the code is blank; the item data is
        // the number in both cases.
        cbEkstre->addItem(code.isEmpty() ? no : code, lists.value(i, 0).toDouble());
    }
}

void TFormClaimSend::cbEkstreChange()
{
    const QVariant exNo = cbEkstre->currentData();
    // Going back to the blank entry keeps the sequence in the edit, so a typed value is not lost.
    if (!exNo.isValid()) return;
    const int recipient = cbClaimYeri->currentData().isValid() ? cbClaimYeri->currentData().toInt() : 0;
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT * FROM SP_GET_NEWSEQNO(:EXNO, :CLYER)"),
                                             {{QStringLiteral("EXNO"), exNo.toDouble()}, {QStringLiteral("CLYER"), recipient}});
    // When the procedure returns no row, NextClaimSequence() gets an empty string and decides the
    // starting value.
    edStartSeq->setText(NextClaimSequence(r.rowCount() ? r.value(0, 0).toString().trimmed() : QString()));
}

ClaimFileSettings TFormClaimSend::settings() const
{
    ClaimFileSettings s;
    s.fileId = edFileId->text();
    s.distributorId = edDistributorId->text();
    s.detailId = edDetailId->text();
    s.headerId = edHeaderId->text();
    s.fileLabel = edFileLabel->text();
    s.trailerId = edTrailerId->text();
    s.trailerLabel = edTrailerLabel->text();
    return s;
}

// Checks the choices, drops the previous build, runs the builder and shows its records. The form
// becomes writable only if the builder raised no database error.
void TFormClaimSend::btnHazirlaClick()
{
    const ClaimFileType t = fileType();
    if (t == ClaimFileType::None) {
        ShowWarning(QStringLiteral("Lütfen dosya türünü seçiniz!"));
        return;
    }
    if ((t == ClaimFileType::Judgement || t == ClaimFileType::Campaign) && !cbEkstre->currentData().isValid()) {
        ShowError(QStringLiteral("Ekstre seçiniz!"));
        return;
    }
    // The old build is dropped before the new one starts; otherwise a failed run would leave the
    // earlier records ready to be written under the new choices.
    m_built.clear();
    m_writable = false;
    ClaimFileRequest req;
    req.type = t;
    req.recipient = cbClaimYeri->currentData().isValid() ? cbClaimYeri->currentData().toInt() : 0;
    req.workList = cbEkstre->currentData();
    req.startSequence = edStartSeq->text();
    req.simulate = chkSimulasyon->isChecked();
    // The builder lives outside the try block because its records are shown after a failure too.
    // The user sees how far it came, while m_built stays empty and the write button refuses.
    ClaimFileBuilder builder(MainConnection(), settings());
    try {
        req.shortLayout = ClaimFileBuilder::isShortLayoutRecipient(MainConnection(), req.recipient);
        builder.build(req);
        m_built = builder.records();
        m_writable = true;
    } catch (const DbError &e) {
        ShowFailure(e.message());
    }
    QStringList text;
    text.reserve(builder.records().size());
    for (const ClaimRecord &r : builder.records()) text << ClaimRecordText(r);
    Memo->setPlainText(text.join(QLatin1Char('\n')));
}

QString TFormClaimSend::proposedFolder()
{
    // The user's documents folder when the account has one, else the home folder: a new
    // account has no documents folder yet, and the first write must not fail on it.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString TFormClaimSend::targetPath() const
{
    QString folder = QDir::fromNativeSeparators(edDosyaYolu->text().trimmed());
    // On Windows "C:\claims" with file name GDM001 becomes "C:/claims/GDM001". A blank folder
    // would turn into "/", the root, so btnYazClick() asks for a folder before it calls this.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + edFileName->text();
}

void TFormClaimSend::btnYazClick()
{
    if (!m_writable) {
        ShowError(QStringLiteral("Önce dosyayı hazırlayınız!"));
        return;
    }
    if (edDosyaYolu->text().trimmed().isEmpty()) {
        const QString dir = Ui().directory(QStringLiteral("Dosya Yolu"), proposedFolder());
        // Cancelling the folder choice ends the step without a write; the build stays valid for
        // another try.
        if (dir.isEmpty()) return;
        edDosyaYolu->setText(QDir::toNativeSeparators(dir));
    }
    WriteClaimFile(targetPath(), m_built);
    ShowInfo(QStringLiteral("Dosya yazıldı: ") + QDir::toNativeSeparators(targetPath()));
}

void ShowClaimFilePreparation()
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    TFormClaimSend *f = nullptr;
    try {
        // The constructor queries the recipients, so a database error surfaces here and no form is
        // shown. On success this function owns the form and deletes it after the dialog returns.
        f = new TFormClaimSend;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    Ui().execDialog(f);
    delete f;
}
