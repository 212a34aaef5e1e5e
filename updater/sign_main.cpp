// velmora-sign-module: the publisher's command for update modules. "keygen" makes the key pair
// (the private key stays with the publisher; the public key goes to every installation, see
// [Updater] PublicKeyFile); "sign" signs an archive and prints its lines of Versiyonlar.txt.
#include "updater/module_signature.h"
#include "updater/profile.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {
int usage(QTextStream &err)
{
    err << "Kullanım:\n"
           "  velmora-sign-module keygen <özel anahtar> <açık anahtar>\n"
           "  velmora-sign-module sign [-T] <özel anahtar> <MODÜL> <sürüm> <arşiv> [tarih gg.aa.yyyy]\n"
           "  (-T: Test baskısı için; yoksa Merkez)\n";
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-sign-module"));
    QTextStream out(stdout), err(stderr);
    QStringList a = app.arguments().mid(1);
    // The edition the module is signed for: "-T" after "sign" is the Test folder, else Merkez.
    QString edition = QStringLiteral("Merkez");
    if (a.value(0) == u"sign" && a.value(1).toUpper() == u"-T") {
        a.removeAt(1);
        edition = QStringLiteral("Test");
    }
    QString error;
    if (a.value(0) == u"keygen" && a.size() == 3) {
        if (!MakeModuleKeyPair(a[1], a[2], &error)) {
            err << error << "\n";
            return 1;
        }
        return 0;
    }
    if (a.value(0) != u"sign" || (a.size() != 5 && a.size() != 6)) return usage(err);
    const QString &keyFile = a[1], &module = a[2], &version = a[3], &archive = a[4];
    EditionProfile profile;
    ProfilAyarla(profile, QStringLiteral("NORVAM"), {});
    if (profile.indexOf(module) < 0) {
        err << "Bilinmeyen modül: " << module << " (" << profile.ModuleKeys().join(QStringLiteral(", ")) << ")\n";
        return 2;
    }
    // The module tables keep at most ten characters of a version.
    if (version.trimmed().isEmpty() || version.trimmed().size() > 10 || version.contains(u'\n')) {
        err << "Sürüm 1 ile 10 karakter arasında olmalı: " << version << "\n";
        return 2;
    }
    const QString date = a.size() == 6 ? a[5] : QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QByteArray digest = FileSha256(archive);
    if (digest.isEmpty()) {
        err << "Arşiv okunamadı: " << archive << "\n";
        return 1;
    }
    const QString signature = SignModule(keyFile, edition, module, version.trimmed(), digest, &error);
    if (signature.isEmpty()) {
        err << error << "\n";
        return 1;
    }
    out << module << "=" << version.trimmed() << "\n"
        << module << "_TARIH=" << date << "\n"
        << module << "_SHA256=" << digest.toHex() << "\n"
        << module << "_IMZA=" << signature << "\n";
    return 0;
}
