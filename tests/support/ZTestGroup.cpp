#include "ZTestGroup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, ZTestFunction>> &registry()
{
    // Made on first use: the registrations run while the program's statics are made, in no
    // set order.
    static std::vector<std::pair<std::string, ZTestFunction>> tests;
    return tests;
}

// "tst_zpage" of ".../tests/document/tst_zpage.cpp".
std::string testName(const char *sourceFile)
{
    std::string name(sourceFile);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

ZTestRegistration::ZTestRegistration(const char *sourceFile, ZTestFunction run)
{
    registry().emplace_back(testName(sourceFile), run);
}

int zekraRunGroupedTest(int argc, char **argv)
{
    if (argc >= 2) {
        for (const auto &test : registry()) {
            if (test.first != argv[1])
                continue;
            // The test sees the program's name and the arguments after its own name.
            std::vector<char *> arguments;
            arguments.push_back(argv[0]);
            for (int i = 2; i < argc; ++i)
                arguments.push_back(argv[i]);
            arguments.push_back(nullptr);
            return test.second(int(arguments.size()) - 1, arguments.data());
        }
    }
    std::fprintf(stderr, "usage: %s TEST [Qt Test arguments]\nits tests:\n",
                 argc > 0 ? argv[0] : "tests");
    for (const auto &test : registry())
        std::fprintf(stderr, "  %s\n", test.first.c_str());
    return 2;
}
