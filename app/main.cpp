#include "ZCrashHandler.h"
#include "ZekraAppMain.h"

int main(int argc, char **argv)
{
    ZCrashHandler::install();
    return zekraAppMain(argc, argv);
}
