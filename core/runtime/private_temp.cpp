#include "core/runtime/private_temp.h"

#include "core/db/pg_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

QString makePrivateFolder(const QString &pattern)
{
    QByteArray templ = QFile::encodeName(pattern);
    if (!mkdtemp(templ.data())) throw DbError(QStringLiteral("Geçici klasör oluşturulamadı."));
    chmod(templ.constData(), 0700);
    return QFile::decodeName(templ) + QLatin1Char('/');
}

}   // namespace

QString PrivateTempFolder()
{
    static QString folder;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    folder = makePrivateFolder(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX"));
    return folder;
}

QString NewPrivateTempFolder()
{
    return makePrivateFolder(PrivateTempFolder() + QStringLiteral("d-XXXXXX"));
}
