#pragma once
// The process's private temporary folder: made once under the system's temporary folder with
// an unguessable name and mode 0700, so files written there (opened documents, scaled
// pictures, letters) are readable by this user only.

#include <QString>

// The folder, with a trailing separator; throws DbError when it cannot be made. It is removed
// when the program ends, or by the next program to make one when this one died.
QString PrivateTempFolder();
// A new, empty, private sub-folder of it (trailing separator), so that each file written
// there can keep its own name.
QString NewPrivateTempFolder();
