// srvsetup: companion program; its forms are not part of this build yet.
#include "core/app/application.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    QTextStream(stderr) << "srvsetup: bu sürümde henüz kullanılamıyor.\n";
    return 1;
}
