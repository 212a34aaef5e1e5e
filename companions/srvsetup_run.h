#pragma once
// srvsetup, the connection set-up program: no window; it writes the client aliases of the
// workstation into the installation's alias store and reports each working alias.

// Application title and help file, then the aliases. Returns the exit code: 0 when both
// working aliases are in the store, 1 otherwise.
int RunSrvSetup();
