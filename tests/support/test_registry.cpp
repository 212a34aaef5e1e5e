/*
 * Keeps a table from program name to entry function, filled by registration calls and read at
 * start-up to pick the program to run. Both sides cut a path down to its bare name in the same
 * way, so the source file core/tst_a.cpp and a link bin/tst_a meet under the key tst_a.
 */
#include "tests/support/test_registry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, TestProgramEntry> &programs()
{
    // Built at first use: registrations run while other files' statics are initialised, in no
    // fixed order.
    static std::map<std::string, TestProgramEntry> all;
    return all;
}

std::string baseName(const char *path)
{
    std::string s(path);
    const auto slash = s.find_last_of('/');
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const auto dot = s.find('.');
    if (dot != std::string::npos) s.erase(dot);
    return s;
}

// "core_tst_services" names "tst_services": the link carries the folder as a prefix.
TestProgramEntry find(const std::string &name)
{
    auto &all = programs();
    if (auto it = all.find(name); it != all.end()) return it->second;
    const auto at = name.find("tst_");
    if (at != std::string::npos && at > 0)
        if (auto it = all.find(name.substr(at)); it != all.end()) return it->second;
    return nullptr;
}

} // namespace

bool RegisterTestProgram(const char *sourceFile, TestProgramEntry entry)
{
    programs()[baseName(sourceFile)] = entry;
    return true;
}

int RunRegisteredTestProgram(int argc, char **argv)
{
    if (argc > 0)
        if (TestProgramEntry entry = find(baseName(argv[0]))) return entry(argc, argv);
    if (argc > 1)
        if (TestProgramEntry entry = find(baseName(argv[1]))) {
            // The program then sees argv[0] followed by its own options, without its name among
            // them.
            argv[1] = argv[0];
            return entry(argc - 1, argv + 1);
        }
    std::fprintf(stderr, "usage: %s <test program> [QtTest options]\nprograms:\n", argc > 0 ? argv[0] : "tests");
    for (const auto &p : programs()) std::fprintf(stderr, "  %s\n", p.first.c_str());
    return 2;
}
