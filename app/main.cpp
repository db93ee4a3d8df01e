/*
 * Prepares the process, then runs the application.
 */
#include "ZCrashHandler.h"
#include "ZekraAppMain.h"

int main(int argc, char **argv)
{
    // Goes first because child processes inherit the current environment.
    zekraForgetLauncherSettings();
    ZCrashHandler::install();
    return zekraAppMain(argc, argv);
}
