/*
 * Finds the modules that are newer on the web, downloads their archives, checks them and stores
 * them in the local database. WebToBayiSQL compares the two version lists into UpdateFlags and
 * opens a TfWeb window, whose Ileri takes each flagged module through attempt: download into TEMP,
 * signature, archive test, TempToYerelSQL. The per-module lists live in TfAna and share the index
 * of profile.Modules. At the end Ileri either starts over with WebToBayiSQL or closes the window
 * and goes on to BayiSQLToTerminal. TfAciklama shows the change notes of the flagged modules.
 */
#include "updater/updater_forms.h"

#include "core/app/application.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_service.h"
#include "updater/module_archive.h"
#include "updater/module_signature.h"
#include "updater/version_list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <optional>

namespace {
const QString kVazgecSoruWeb = QStringLiteral("Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?");
} // namespace

// --- web steps of the main window ---

void TfAna::WebModul_Versiyonlarini_Bul()
{
    // UpdateFlags, WebDates and ModuleSizes are sized and cleared here, before the request. The
    // other web lists are only written by index after a good answer, so they must already hold
    // ModuleCount entries.
    const int n = profile.ModuleCount;
    UpdateFlags = QVector<bool>(n, false);
    WebDates = QVector<QDateTime>(n);
    ModuleSizes = QVector<qint64>(n, 0);
    auto wait = std::make_optional<BusyCursor>();
    const HttpResult r = m_http.get(QUrl(profile.BaseUrl + QStringLiteral("Versiyonlar.txt")), true);
    if (!r.ok) {
        // The busy cursor ends before the warning opens, since the warning waits for the user.
        wait.reset();
        LogEkle(QStringLiteral("Versiyonlar.txt okunamadı: ") + r.error);
        ShowWarning(QStringLiteral("Web Sayfası Bulunamıyor.\nİnternete Bağlı Olduğunuzdan Emin Olunuz.."));
        return;
    }
    const QStringList lines = ListLines(r.body);
    for (int i = 0; i < n; ++i) {
        const WebModuleEntry e = WebModuleFromList(lines, profile.Modules[i].key);
        WebVersions[i] = e.version;
        WebDates[i] = e.date;
        WebDigests[i] = e.sha256;
        WebBadDigests[i] = e.badDigest;
        WebSignatures[i] = e.signature;
    }
}

void TfAna::YerelModul_Versiyonlarini_Bul()
{
    if (!YerelSQLParametreBaglan(m_db)) return;
    for (int i = 0; i < profile.ModuleCount; ++i) LocalVersions[i] = VersiyonBulSQL(profile.Modules[i].key);
}

void TfAna::WebToBayiSQL()
{
    // In VERSIYON mode the list is not read here, so WebVersions and UpdateFlags must already hold
    // an entry for each module when this is called.
    if (profile.ListMode != QStringLiteral("VERSIYON")) WebModul_Versiyonlarini_Bul();
    YerelModul_Versiyonlarini_Bul();
    // YerelModul_Versiyonlarini_Bul returns nothing; a failed connection shows only in m_ended.
    // Without this check the comparison would run on local versions that were not read.
    if (m_ended) return;
    bool any = false;
    for (int i = 0; i < profile.ModuleCount; ++i) {
        // Only the result 1 flags a module, the web version being the newer one; any other result
        // leaves it out.
        UpdateFlags[i] = VersiyonKarsilastir(LocalVersions[i], WebVersions[i]) == 1;
        any = any || UpdateFlags[i];
    }
    if (m_web) {
        // The window's close rule refuses until m_allowClose is set, so this comes before close().
        // deleteLater is needed instead of delete because TfWeb::Ileri calls this method and is
        // then still running on the old window.
        m_web->m_allowClose = true;
        m_web->close();
        m_web->deleteLater();
        m_web = nullptr;
    }
    if (!any) {
        ShowInfo(QStringLiteral("Herhangi bir güncelleme yok."));
        Sonlandir(0);
        return;
    }
    // Created without a parent, so no widget frees it; the deleteLater calls here and in
    // TfWeb::Ileri do.
    m_web = new TfWeb(this);
    m_web->fill();
    hide();
    m_web->show();
}

// Replaces the module's row in the table named after its key with the archive from TEMP. An
// exception ends as one log line and false; a refused signature returns false without that line,
// as ImzaDogrula logs its own reason.
bool TfAna::TempToYerelSQL(int module)
{
    const QString key = profile.Modules[module].key;
    try {
        // A table name cannot be a bound parameter, so the key is checked against the profile's
        // keys before it is joined to the SQL text.
        const QString table = checkedIdentifier(key, profile.ModuleKeys());
        QFile f(tempFolder() + key + QStringLiteral(".tmp"));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("open");
        // The archive goes to the server straight from the mapped file.
        const qint64 size = f.size();
        // An empty range cannot be mapped, so an empty file skips map() and goes on as an empty
        // array that is not null.
        uchar *map = size > 0 ? f.map(0, size) : nullptr;
        if (size > 0 && !map) throw std::runtime_error("map");
        // fromRawData copies nothing: the array points into the mapping, so f has to stay open and
        // mapped until the INSERT has run.
        const QByteArray data = map ? QByteArray::fromRawData(reinterpret_cast<const char *>(map), qsizetype(size))
                                    : QByteArray("");
        if (m_web) {
            m_web->lblMessage->setText(key + QStringLiteral(" Modülü Ana Bilgisayar'a Yükleniyor..."));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // Checked again on the bytes that are stored; the signature travels with the module,
        // and the local install checks it once more.
        const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        if (!ImzaDogrula(module, WebVersions[module], digest, WebSignatures[module])) return false;
        // Delete and insert together: a failed insert leaves the stored module as it was.
        Transaction tx(m_store);
        m_store.exec(QStringLiteral("DELETE FROM ") + table);
        m_store.exec(QStringLiteral("INSERT INTO ") + table +
                         QStringLiteral(" (VERSION, TARIH, DATA, SHA256, IMZA) VALUES (:V, :T, :D, :H, :S)"),
                     {{QStringLiteral("H"), QString::fromLatin1(digest.toHex())},
                      {QStringLiteral("S"), WebSignatures[module].trimmed()},
                      {QStringLiteral("V"), WebVersions[module]},
                      {QStringLiteral("T"), WebDates[module].isValid() ? QVariant(WebDates[module])
                                                                       : QVariant(QMetaType(QMetaType::QDateTime))},
                      {QStringLiteral("D"), data}});
        tx.commit();
        return true;
    } catch (const std::exception &) {
        LogEkle(key + QStringLiteral(" modülü local sqle yazılamadı"));
        return false;
    }
}

// --- web list window ---

TfWeb::TfWeb(TfAna *ana, QWidget *parent) : EditorDialog(parent), m_ana(ana)
{
    // Left only through its buttons: Escape and the close box do nothing, so the program never
    // stays without a window.
    setCloseRule([this] { return m_allowClose; });
    setObjectName(QStringLiteral("fWeb"));
    setWindowTitle(QStringLiteral("   Web Versiyon Güncellemeleri"));
    // CustomizeWindowHint drops the default title bar controls and WindowTitleHint brings back the
    // title alone, which leaves no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window must survive close(), because Ileri and WebToBayiSQL still use it afterwards and
    // then call deleteLater themselves.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Güncellenen Modüller :"), this);
    v->addWidget(title);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    v->addWidget(CheckListBox1);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setStyleSheet(QStringLiteral("color: blue"));
    v->addWidget(lblMessage);
    lblModul = new QLabel(QStringLiteral("Modul"), this);
    lblModul->setObjectName(QStringLiteral("lblModul"));
    pbModul = new QProgressBar(this);
    pbModul->setObjectName(QStringLiteral("pbModul"));
    lblGenel = new QLabel(QStringLiteral("Genel Durum :"), this);
    lblGenel->setObjectName(QStringLiteral("lblGenel"));
    pbGenel = new QProgressBar(this);
    pbGenel->setObjectName(QStringLiteral("pbGenel"));
    for (QWidget *w : {static_cast<QWidget *>(lblModul), static_cast<QWidget *>(pbModul),
                       static_cast<QWidget *>(lblGenel), static_cast<QWidget *>(pbGenel)}) {
        v->addWidget(w);
        w->hide();
    }
    pbModul->setValue(0);
    pbGenel->setValue(0);
    auto *h = new QHBoxLayout;
    lblTrace = new QLabel(QStringLiteral("."), this);
    lblTrace->setObjectName(QStringLiteral("lblTrace"));
    h->addWidget(lblTrace);
    h->addStretch();
    btnDetaylar = new QPushButton(QStringLiteral("Detaylar"), this);
    btnDetaylar->setObjectName(QStringLiteral("btnDetaylar"));
    btnVazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    btnIleri = new QPushButton(QStringLiteral("İleri"), this);
    btnIleri->setObjectName(QStringLiteral("btnIleri"));
    h->addWidget(btnDetaylar);
    h->addWidget(btnVazgec);
    h->addWidget(btnIleri);
    v->addLayout(h);
    connect(btnDetaylar, &QPushButton::clicked, this, &TfWeb::Detaylar);
    connect(btnVazgec, &QPushButton::clicked, this, &TfWeb::Vazgec);
    connect(btnIleri, &QPushButton::clicked, this, &TfWeb::Ileri);
    resize(420, 0);
}

void TfWeb::fill()
{
    CheckListBox1->clear();
    for (int i = 0; i < m_ana->profile.ModuleCount; ++i) {
        auto *item = new QListWidgetItem(m_ana->profile.Modules[i].description, CheckListBox1);
        // Without ItemIsUserCheckable the tick only shows the update flag; the user cannot change
        // it.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(m_ana->UpdateFlags.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    // Makes the list as high as its rows so that none has to be scrolled to: 5 rows of 18 pixels
    // and a frame of 1 give 5 * 18 + 2 = 92. An empty list has no row hint, hence the fallback.
    const int rowHeight = CheckListBox1->sizeHintForRow(0) > 0 ? CheckListBox1->sizeHintForRow(0) : 18;
    CheckListBox1->setFixedHeight(rowHeight * CheckListBox1->count() + 2 * CheckListBox1->frameWidth());
}

// The steps run on the GUI thread, so the label is repainted by handling events here. User input
// is left out, so that no button starts something in the middle of a step.
void TfWeb::trace(const QString &s)
{
    lblTrace->setText(s);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfWeb::Vazgec()
{
    // This can run inside the wait of a download, with Ileri still on the stack. Ileri therefore
    // looks at ended() after each attempt and stops there.
    if (Ui().ask(MsgKind::Warning, kVazgecSoruWeb, BtnYesNo) == Answer::Yes) m_ana->Sonlandir(0);
}

void TfWeb::Detaylar()
{
    TfAciklama details(this);
    {
        // The block ends the busy cursor before the modal window opens.
        BusyCursor wait;
        // The query carries the installed version, not the one offered on the web.
        for (int i = 0; i < m_ana->profile.ModuleCount; ++i)
            if (m_ana->UpdateFlags.value(i))
                details.GuncellemeDetayYaz(m_ana->http(), m_ana->profile.DetailUrl, m_ana->profile.Modules[i].key,
                                           m_ana->LocalVersions.value(i));
        details.tree->expandAll();
    }
    Ui().execDialog(&details);
}

// One complete try for a module; each stage relies on the one before it. An archive that fails the
// signature or the archive test is removed from TEMP, while one that only could not be stored
// stays there.
bool TfWeb::attempt(int i)
{
    const EditionProfile &p = m_ana->profile;
    const QString key = p.Modules[i].key;
    const QString file = m_ana->tempFolder() + key + QStringLiteral(".tmp");
    trace(QStringLiteral("download begin"));
    pbModul->setValue(0);
    // Counted in KiB like the download's progress: 5242880 bytes give a maximum of 5120. An
    // unknown size is 0, and with a maximum of 0 the bar shows a busy indicator until the download
    // reports a total.
    pbModul->setMaximum(int(qMax<qint64>(0, m_ana->ModuleSizes.value(i)) / 1024));
    QString error;
    // A malformed digest leaves the same empty sha256 as a missing one, and download() checks no
    // digest when it gets none. The flag tells the two apart, so a damaged list line stops the
    // module.
    bool ok = !m_ana->WebBadDigests.value(i);
    if (ok)
        ok = m_ana->http().download(QUrl(p.BaseUrl + key + QStringLiteral(".rar")), file,
                                    UpdaterSettings::maxArchiveBytes(), m_ana->WebDigests.value(i),
                                    [this](qint64 done, qint64 total) {
                                        // The gauge counts in KiB so that large archives fit.
                                        if (total > 0) pbModul->setMaximum(int(total / 1024));
                                        pbModul->setValue(int(done / 1024));
                                    },
                                    &error);
    else
        error = QStringLiteral("sürüm listesindeki sağlama değeri geçersiz");
    if (!ok) {
        // The file that could not be fetched and why, then the module's own line.
        trace(QStringLiteral("down err"));
        LogEkle(key + QStringLiteral(".tmp modülü indirilemedi: ") + error);
        LogEkle(key + QStringLiteral(" modülü doğrulanamadı. Lütfen güncellemeyi tekrar çalıştırınız"));
        return false;
    }
    trace(QStringLiteral("download ok"));
    // Only an archive that the publisher signed for this module and version goes on.
    if (!m_ana->ImzaDogrula(i, m_ana->WebVersions.value(i), FileSha256(file), m_ana->WebSignatures.value(i))) {
        QFile::remove(file);
        return false;
    }
    trace(QStringLiteral("test begin"));
    const bool tested = TestModuleArchive(file, nullptr, &error);
    trace(QStringLiteral("test end"));
    if (!tested) {
        trace(QStringLiteral("test err2"));
        QFile::remove(file);
        LogEkle(key + QStringLiteral(" modülü doğrulanamadı(rar). Lütfen güncellemeyi tekrar çalıştırınız"));
        return false;
    }
    trace(QStringLiteral("tmp2sql"));
    if (!m_ana->TempToYerelSQL(i)) {
        trace(QStringLiteral("tmp2sql err"));
        return false;
    }
    return true;
}

// Asks the sizes of all flagged modules first, then opens the store connection, then handles the
// modules one by one with at most two attempts each.
void TfWeb::Ileri()
{
    const EditionProfile &p = m_ana->profile;
    lblModul->show();
    pbModul->show();
    lblGenel->show();
    pbGenel->show();
    btnDetaylar->hide();
    btnIleri->hide();
    lblMessage->setText(QStringLiteral("Bilgiler Yükleniyor Lütfen Bekleyiniz..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Busy while sizes and archives are fetched; not over the question or the lists after it.
    auto wait = std::make_optional<BusyCursor>();
    int total = 0;
    for (int i = 0; i < p.ModuleCount; ++i) {
        if (!m_ana->UpdateFlags.value(i)) continue;
        // A server that keeps answering with a small size is asked again a few times; a
        // failed size request leaves the size unknown, the download itself decides.
        qint64 size = -1;
        for (int tries = 0; tries < 10; ++tries) {
            size = m_ana->http().GetFileSize(QUrl(p.BaseUrl + p.Modules[i].key + QStringLiteral(".rar")));
            // A missing file and a failed request both give -1 and end the loop at once. A steady
            // answer of 9000 is asked for ten times, and the last one is kept.
            if (size == -1 || size > 10000) break;
        }
        m_ana->ModuleSizes[i] = size < 0 ? 0 : size;
        // Each flagged module is worth 100 on the overall bar, stored or not: three modules give a
        // maximum of 300.
        total += 100;
    }
    pbGenel->setMaximum(total);
    pbGenel->setValue(0);
    if (!m_ana->YerelSQLParametreBaglan(m_ana->storeConnection())) return;

    QStringList missing;
    for (int i = 0; i < p.ModuleCount; ++i) {
        if (!m_ana->UpdateFlags.value(i)) continue;
        lblModul->setText(p.Modules[i].key);
        m_ana->SourceMark = i;
        trace(QStringLiteral("clear tmp"));
        const QString tmp = m_ana->tempFolder() + p.Modules[i].key + QStringLiteral(".tmp");
        if (QFile::exists(tmp) && !QFile::remove(tmp))
            LogEkle(p.Modules[i].key + QStringLiteral(" modülü tempden silinemedi"));
        bool stored = attempt(i);
        // One retry, whatever stage failed, unless the user gave up during the first try.
        if (!stored && !m_ana->ended()) stored = attempt(i);
        if (m_ana->ended()) return;
        if (stored)
            m_ana->WebUpdate = true;
        else
            missing << p.Modules[i].key;
        trace(QStringLiteral("..."));
        pbGenel->setValue(pbGenel->value() + 100);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    wait.reset();
    // Answering no goes on with the modules that were stored.
    if (!missing.isEmpty() &&
        Ui().ask(MsgKind::Warning, QStringLiteral("İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?"), BtnYesNo) ==
            Answer::Yes) {
        LogEkle(QStringLiteral("__clear_all"));
        m_ana->WebToBayiSQL();   // replaces this window
        // Unless the program is ending, this window is now closed and due for deletion, so nothing
        // of it may be used from here on.
        return;
    }
    lblMessage->setText(QStringLiteral("Yükleme İşlemi Tamamlandı. İleri Tıklayınız..."));
    m_ana->mainConnection().close();
    m_ana->storeConnection().close();
    m_allowClose = true;
    close();
    // Cleared before the next step, so that webWindow() does not lead to a window that is about to
    // be deleted.
    m_ana->setWebWindow(nullptr);
    deleteLater();
    m_ana->BayiSQLToTerminal();
}

// --- detail window ---

TfAciklama::TfAciklama(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("fAciklama"));
    setWindowTitle(QStringLiteral("Versiyon Detayları"));
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    contentLayout()->addWidget(tree);
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { Sakla(); });
    btnKapat = addButton("btnKapat", QStringLiteral("Kapat"), [this] { closeForm(QDialog::Accepted); });
    resize(460, 360);
}

// Adds a root item for the module and a child for each answer line up to the first empty one. A
// line "2.10|Yeni rapor" becomes "(v2.10) Yeni rapor"; a missing field stays empty and fields
// after the second are ignored.
void TfAciklama::GuncellemeDetayYaz(UpdateHttp &http, const QString &detailUrl, const QString &key,
                                    const QString &version)
{
    QUrl url(detailUrl);
    // Starting from the address keeps the parameters it already has. QUrlQuery takes values in
    // percent-encoded form, so key and version are encoded first; a bare '%' could otherwise be
    // read as the start of an escape.
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("modul"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    q.addQueryItem(QStringLiteral("version"), QString::fromLatin1(QUrl::toPercentEncoding(version)));
    url.setQuery(q);
    const HttpResult r = http.get(url, true);
    if (!r.ok) return;   // the module is left out
    auto *root = new QTreeWidgetItem(tree, {key});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    for (const QString &line : ListLines(r.body)) {
        if (line.isEmpty()) break;
        const QStringList parts = Split(line, u'|');
        auto *child = new QTreeWidgetItem(root, {QStringLiteral("(v") + parts.value(0) + QStringLiteral(") ") + parts.value(1)});
        child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
}

QString TfAciklama::treeText() const
{
    QString out;
    // Depth first, one tab per level: the module stands at the margin and its notes one tab in. It
    // is a std::function because a lambda cannot call itself by name.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        out += QString(depth, u'\t') + item->text(0) + QStringLiteral("\r\n");
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}

void TfAciklama::Sakla()
{
    const QString name = Ui().saveFileName(QStringLiteral("Sakla"), QString(), QStringLiteral("Metin Dosyası ( *.txt)|*.txt"));
    if (name.isEmpty()) return;
    QFile f(name + QStringLiteral(".txt"));
    // Opened without the Text flag, because treeText already ends its lines with CR LF; on Windows
    // the flag would add a second CR.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowFailure(f.errorString());
        return;
    }
    f.write(treeText().toUtf8());
}
