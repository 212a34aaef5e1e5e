#pragma once
// The test programs of one executable, by name (the file name without folder and suffix).

using TestProgramEntry = int (*)(int argc, char **argv);

// Records a program under the base name of its source file; returns true.
bool RegisterTestProgram(const char *sourceFile, TestProgramEntry entry);

// Runs the program named by the executable's own name (argv[0], as a link gives it), or by the
// first argument; without either it lists the programs and returns 2.
int RunRegisteredTestProgram(int argc, char **argv);
