// The main of a program that holds several tests: runs the one its first argument names.
#include "ZTestGroup.h"

int main(int argc, char **argv)
{
    return zekraRunGroupedTest(argc, argv);
}
