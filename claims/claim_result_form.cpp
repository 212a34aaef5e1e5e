/*
 * Builds the claim result dialog and passes the lines of a chosen file to ClaimResultReader.
 * Loading a file fills m_lines and shows them in the upper memo; nothing is decoded at that point.
 * Both reading buttons go through run(), which turns the combo boxes and check boxes into a
 * ClaimImportOptions, hands m_lines to a fresh reader and puts its logs into the two lower memos.
 * m_lines stays in place afterwards, so one loaded file can be run again with other options, for
 * example first simulated and then for real.
 */
#include "claims/claim_result_form.h"

#include "claims/claim_result.h"
#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/forms/form_building.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Wrapping is off and the font has a fixed pitch, so characters at the same position of different
// lines stand under each other, which matters for records read by character position. The
// TypeWriter hint makes Qt pick another fixed-pitch font where "Monospace" is not installed.
QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m->setFont(mono);
    return m;
}

// Most of these fields are kept in no member, so the object name is the way to find them again
// from the dialog.
QLineEdit *shownOnly(QWidget *parent, const char *name, const QString &value)
{
    auto *e = new QLineEdit(value, parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// The largest file the form reads: far above any claim file, and small enough to hold.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

}   // namespace

// Runs a query while building, so it can end in a DbError; ShowClaimResultImport catches that.
TFormClaimResult::TFormClaimResult(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormClaimResult"));
    setWindowTitle(QStringLiteral("Claim Result Data"));
    resize(1100, 700);

    btnYukle = ActionButton(this, "btnYukle", QStringLiteral("Dosyadan Yükle"), [this] { btnYukleClick(); });
    btnTest = ActionButton(this, "btnTest", QStringLiteral("Test"), [this] { btnTestClick(); });
    lblDosyaAdi = new QLabel(QStringLiteral("Dosya Adı: "), this);
    lblDosyaAdi->setObjectName(QStringLiteral("lblDosyaAdi"));
    lblLine = new QLabel(QStringLiteral("Line No/Total Line"), this);
    lblLine->setObjectName(QStringLiteral("lblLine"));

    cbClaimYeri = new QComboBox(this);
    cbClaimYeri->setObjectName(QStringLiteral("cbClaimYeri"));
    // The blank first entry carries an invalid QVariant, which recipient() turns into 0, none
    // chosen.
    cbClaimYeri->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 12 ORDER BY CC_KOD"));
    for (int i = 0; i < r.rowCount(); ++i) cbClaimYeri->addItem(r.value(i, 1).toString(), r.value(i, 0).toInt());
    cbYil = new QComboBox(this);
    cbYil->setObjectName(QStringLiteral("cbYil"));
    // The blank entry carries 0, which year() returns as it is: no year chosen.
    cbYil->addItem(QString(), 0);
    // Ends at the year of the application clock when the dialog is built; in 2024 the list runs
    // from 2007 to 2024.
    for (int y = 2007; y <= AppClock().today().year(); ++y) cbYil->addItem(QString::number(y), y);
    chkDuzeltme = new QCheckBox(QStringLiteral("Düzeltme Dosyası"), this);
    chkDuzeltme->setObjectName(QStringLiteral("chkDuzeltme"));
    chkSimule = new QCheckBox(QStringLiteral("Simule"), this);
    chkSimule->setObjectName(QStringLiteral("chkSimule"));
    edBayiSeq = new QLineEdit(this);
    edBayiSeq->setObjectName(QStringLiteral("edBayiSeq"));
    edBayiSeq->setPlaceholderText(QStringLiteral("0123/A001"));

    // Shown only: no reading step uses them.
    cbEkstre = new QComboBox(this);
    cbEkstre->setObjectName(QStringLiteral("cbEkstre"));
    cbEkstre->setEnabled(false);
    edStartSeq = shownOnly(this, "edStartSeq", {});
    // Read once, so the Date and Time fields show the same instant. They do not move on while the
    // dialog is open.
    const QDateTime now = AppClock().now();
    auto *settings = new QGroupBox(this);
    auto *sf = new QFormLayout(settings);
    sf->addRow(QStringLiteral("File Header ID"), shownOnly(this, "edHeaderId", QStringLiteral("H1")));
    sf->addRow(QStringLiteral("File ID"), shownOnly(this, "edFileId", QStringLiteral("GDM001")));
    sf->addRow(QStringLiteral("Distributor ID"), shownOnly(this, "edDistributorId", QStringLiteral("KP")));
    sf->addRow(QStringLiteral("Date"), shownOnly(this, "edDate", now.toString(QStringLiteral("yyMMdd"))));
    sf->addRow(QStringLiteral("Time"), shownOnly(this, "edTime", now.toString(QStringLiteral("HHmmss"))));
    sf->addRow(QStringLiteral("File Label"), shownOnly(this, "edFileLabel", QStringLiteral("CLAIMDATA")));
    sf->addRow(QStringLiteral("File Name"), shownOnly(this, "edFileName", QStringLiteral("GDM001")));
    sf->addRow(QStringLiteral("Detail Id"), shownOnly(this, "edDetailId", QStringLiteral("D1")));
    sf->addRow(QStringLiteral("Trailer Record ID"), shownOnly(this, "edTrailerId", QStringLiteral("E1")));
    sf->addRow(QStringLiteral("Trailer Label"), shownOnly(this, "edTrailerLabel", QStringLiteral("END")));

    auto *options = new QGroupBox(this);
    auto *of = new QFormLayout(options);
    of->addRow(QStringLiteral("Claim Yeri"), cbClaimYeri);
    of->addRow(QStringLiteral("Dosya Yılı"), cbYil);
    of->addRow(QString(), chkDuzeltme);
    of->addRow(QString(), chkSimule);
    of->addRow(QStringLiteral("Ekstre"), cbEkstre);
    of->addRow(QStringLiteral("Başlangıç Seri No"), edStartSeq);
    // Created without a parent; the addRow call below makes it part of the options layout, which
    // then owns it.
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(edBayiSeq);
    testRow->addWidget(btnTest);
    of->addRow(QStringLiteral("Bayi/Seq"), testRow);

    MemoFile = memo(this, "MemoFile");
    MemoLog = memo(this, "MemoLog");
    MemoError = memo(this, "MemoError");

    auto *top = new QHBoxLayout;
    auto *fileCol = new QVBoxLayout;
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(btnYukle);
    fileRow->addWidget(lblDosyaAdi, 1);
    fileCol->addLayout(fileRow);
    fileCol->addWidget(MemoFile, 1);
    top->addLayout(fileCol, 1);
    top->addWidget(options);
    top->addWidget(settings);
    auto *logs = new QSplitter(Qt::Horizontal, this);
    logs->addWidget(MemoLog);
    logs->addWidget(MemoError);
    contentLayout()->addLayout(top, 1);
    contentLayout()->addWidget(logs, 1);
    btnHazirla = addLeftButton("btnHazirla", QStringLiteral("Dosyayı İncele"), [this] { btnHazirlaClick(); });
    BtnReverse = addLeftButton("BtnReverse", QStringLiteral("Claim History Olarak Yükle"), [this] { BtnReverseClick(); });
    buttonBar()->insertWidget(2, lblLine);
    btnKapat = addCloseButton();
}

int TFormClaimResult::recipient() const
{
    return cbClaimYeri->currentData().isValid() ? cbClaimYeri->currentData().toInt() : 0;
}

int TFormClaimResult::year() const { return cbYil->currentData().toInt(); }

// Replaces the loaded lines. Both checks throw before m_lines, the label or the memo is touched,
// so after a refused file the previous one is still loaded and shown.
void TFormClaimResult::loadFile(const QString &path)
{
    QFile f(path);
    // Checked before readAll, which would take the whole file into memory. A file of exactly the
    // limit passes. A missing file has size 0, passes too, and is reported by the failing open
    // below.
    if (f.size() > kMaxFileBytes)
        throw DbError(QStringLiteral("Dosya çok büyük: %1").arg(QFileInfo(path).fileName()));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Dosya okunamadı: %1 (%2)").arg(path, f.errorString()));
    m_lines = SplitClaimFile(f.readAll());
    lblDosyaAdi->setText(QStringLiteral("Dosya Adı: ") + QFileInfo(path).fileName());
    QStringList text;
    text.reserve(m_lines.size());
    // The memo is built from the split records and not from the raw bytes, so it shows the same
    // records run() will pass on.
    for (const ClaimRecord &r : m_lines) text << ClaimRecordText(r);
    MemoFile->setPlainText(text.join(QLatin1Char('\n')));
}

void TFormClaimResult::btnYukleClick()
{
    const QString path = Ui().openFileName(QStringLiteral("Dosyadan Yükle"), QString(),
                                           QStringLiteral("Metin dosyaları (*.txt *.TXT *.dat *.DAT);;Tüm dosyalar (*)"));
    // A cancelled file dialog gives an empty path; the file loaded before stays.
    if (path.isEmpty()) return;
    loadFile(path);
}

// Turns the ok flag of ClaimNumberOf into a DbError that quotes the dealer code. By the formula
// stated there, year 2024, recipient 1 and "0123/A001" give (2024 + 100 - 2100) 10^9 + 123 10^5 +
// 1000 + 1 = 24012301001.
double TFormClaimResult::getclaimno(int year, const QString &dealerClaimCode, int recipient, const QString &seq) const
{
    bool ok = false;
    const double n = ClaimNumberOf(year, dealerClaimCode, recipient, seq, &ok);
    if (!ok) throw DbError(QStringLiteral("Bayi kodu sayı değil: \"%1\"").arg(dealerClaimCode.trimmed()));
    return n;
}

// Only the simulate option is set, since the reader's answer depends on it: when simulating, the
// code itself comes back. Year and recipient stay 0.
QString TFormClaimResult::getbayi(const QString &dealerClaimCode) const
{
    ClaimImportOptions o;
    o.simulate = chkSimule->isChecked();
    ClaimResultReader reader(MainConnection(), o);
    return reader.dealerOf(dealerClaimCode);
}

void TFormClaimResult::btnTestClick()
{
    const QStringList parts = edBayiSeq->text().split(QLatin1Char('/'));
    // value() gives an empty string for a part that is not there, so text without a slash is taken
    // as a dealer code with an empty sequence.
    const QString ws = parts.value(0), seq = parts.value(1);
    // Format 'f' with no decimals writes out all digits; the default format of QString::number
    // would shorten 24012301001 to 2.4012e+10.
    ShowInfo(QString::number(getclaimno(year(), ws, recipient(), seq), 'f', 0));
}

// Common path of both reading buttons; history chooses the reader's method. With no file loaded,
// m_lines is empty and is passed on as it is.
void TFormClaimResult::run(bool history)
{
    // Cleared first, so the logs of an earlier run are not on show while this one is working.
    MemoLog->clear();
    MemoError->clear();
    ClaimImportOptions o;
    o.recipient = recipient();
    o.year = year();
    o.correction = chkDuzeltme->isChecked();
    o.simulate = chkSimule->isChecked();
    ClaimResultReader reader(MainConnection(), o);
    // Captures the form but is held by the local reader, so it cannot be called after run() has
    // returned.
    reader.progress = [this](int line, int last) {
        lblLine->setText(QStringLiteral("%1/%2").arg(line).arg(last));
        // The reading runs in the GUI thread, so the label is repainted only if events are
        // processed here. User input is held back; otherwise a click could load another file into
        // m_lines or start a second run in the middle of this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const bool ok = history ? reader.loadHistory(m_lines) : reader.readResultOrError(m_lines);
    // The logs are shown before the result is looked at, so a refused file also leaves its details
    // in the memos behind the message.
    MemoLog->setPlainText(reader.log().join(QLatin1Char('\n')));
    MemoError->setPlainText(reader.errorLog().join(QLatin1Char('\n')));
    // Three outcomes: refused shows failure() as an error, read through with records left out
    // shows endMessage() as a warning, and a complete run shows no message.
    if (!ok) ShowError(reader.failure());
    else if (!reader.endMessage().isEmpty()) ShowWarning(reader.endMessage());
}

void TFormClaimResult::btnHazirlaClick() { run(false); }

void TFormClaimResult::BtnReverseClick() { run(true); }

void ShowClaimResultImport()
{
    // Checked before the form is built, so a user without write access to claims causes no query.
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // If the constructor throws, the language frees the half-built form and f stays null, so the
    // early return has nothing to delete.
    TFormClaimResult *f = nullptr;
    try {
        f = new TFormClaimResult;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    Ui().execDialog(f);
    // The form has no parent that would delete it, so it is deleted here once the dialog has
    // returned.
    delete f;
}
