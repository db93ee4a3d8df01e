#pragma once

// Tests built into one program: each test's source registers its main under the source's
// name ("tst_zpage" for .../tst_zpage.cpp), and the program's main runs the one its first
// argument names, with the arguments after it (Qt Test's options, test functions). The tests
// of one program share its compile (they are compiled together), nothing at run time: every
// run of the program runs exactly one test in a process of its own.
using ZTestFunction = int (*)(int argc, char **argv);

struct ZTestRegistration
{
    ZTestRegistration(const char *sourceFile, ZTestFunction run);
};

// Runs the registered test argv[1] names with argv[0] and the arguments after the name; lists
// the program's tests and gives 2 when no argument or an unknown name is given.
int zekraRunGroupedTest(int argc, char **argv);
