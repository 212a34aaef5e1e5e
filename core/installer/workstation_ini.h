#pragma once
// The installation INI that the database server's set-up hands to the workstations: the
// database, the programs' logins with their passwords scrambled as the programs read them
// back, and the server's address behind every server name.

#include <QString>

struct WorkstationIniValues {
    QString path;            // file to write (replaced, 0640)
    QString serverAddress;   // "host" or "host,port" of the database server
    QString database;
    QString appUser, appPassword;
    QString updateUser, updatePassword;   // left out when empty
};

// False when the file cannot be written.
bool WriteWorkstationIni(const WorkstationIniValues &v);
