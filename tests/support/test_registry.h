#pragma once
// The test programs of one executable, by name (the file name without folder and suffix).

using TestProgramEntry = int (*)(int argc, char **argv);

// Records a program under the base name of its source file; returns true.
bool RegisterTestProgram(const char *sourceFile, TestProgramEntry entry);

// Runs the program named by the executable's own name (argv[0], as a link gives it), or by the
// first argument; without either it lists the programs and returns 2.
int RunRegisteredTestProgram(int argc, char **argv);

// A program's entry point: main() when the program is built alone; built with the other
// programs of its folder into one executable, an entry registered under its file's name.
#ifdef VELMORA_GROUPED_TESTS
#define VELMORA_TEST_ENTRY_POINT                                                                   \
    static int velmoraTestEntry(int argc, char **argv);                                            \
    static const bool velmoraTestRegistered = RegisterTestProgram(__FILE__, &velmoraTestEntry);    \
    static int velmoraTestEntry(int argc, char **argv)
#else
#define VELMORA_TEST_ENTRY_POINT int main(int argc, char **argv)
#endif
