#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QtTest>

// The program's names, and the standard paths in test mode, so no test touches the user's
// folders or settings: what every test program sets right after it makes its application.
inline void zekraTestApplicationSetup()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
}

// What every test's main does: an application of the class given (a widgets application for
// ZEKRA_TEST_MAIN, a core application without a display for ZEKRA_TEST_GUILESS_MAIN) set up
// for tests, then the test object's functions.
#define ZEKRA_TEST_RUN_IN(Application, TestObject, argc, argv)                                     \
    Application app(argc, argv);                                                                   \
    zekraTestApplicationSetup();                                                                   \
    TestObject tc;                                                                                 \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    return QTest::qExec(&tc, argc, argv);

#ifdef ZEKRA_TEST_GROUP
#include "ZTestGroup.h"
// A test built into a program with other tests registers its main under its source's name;
// the program runs the test its first argument names (ZTestGroup.h).
#define ZEKRA_TEST_MAIN_IN(Application, TestObject)                                                \
    static int zekraRunTest_##TestObject(int argc, char **argv)                                    \
    {                                                                                              \
        ZEKRA_TEST_RUN_IN(Application, TestObject, argc, argv)                                     \
    }                                                                                              \
    static const ZTestRegistration zekraTestRegistration_##TestObject(__FILE__,                    \
                                                                      zekraRunTest_##TestObject);
#else
// A test built as a program of its own: its main.
#define ZEKRA_TEST_MAIN_IN(Application, TestObject)                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        ZEKRA_TEST_RUN_IN(Application, TestObject, argc, argv)                                     \
    }
#endif

#define ZEKRA_TEST_MAIN(TestObject) ZEKRA_TEST_MAIN_IN(QApplication, TestObject)
#define ZEKRA_TEST_GUILESS_MAIN(TestObject) ZEKRA_TEST_MAIN_IN(QCoreApplication, TestObject)
