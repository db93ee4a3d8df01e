#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

// What every test's main does: a widgets application with the program's names and the
// standard paths in test mode, so no test touches the user's folders or settings, then the
// test object's functions.
#define ZEKRA_TEST_RUN(TestObject, argc, argv)                                                     \
    QApplication app(argc, argv);                                                                  \
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));                                \
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));                               \
    QStandardPaths::setTestModeEnabled(true);                                                      \
    TestObject tc;                                                                                 \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    return QTest::qExec(&tc, argc, argv);

#ifdef ZEKRA_TEST_GROUP
#include "ZTestGroup.h"
// A test built into a program with other tests registers its main under its source's name;
// the program runs the test its first argument names (ZTestGroup.h).
#define ZEKRA_TEST_MAIN(TestObject)                                                                \
    static int zekraRunTest_##TestObject(int argc, char **argv)                                    \
    {                                                                                              \
        ZEKRA_TEST_RUN(TestObject, argc, argv)                                                     \
    }                                                                                              \
    static const ZTestRegistration zekraTestRegistration_##TestObject(__FILE__,                    \
                                                                      zekraRunTest_##TestObject);
#else
// A test built as a program of its own: its main.
#define ZEKRA_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        ZEKRA_TEST_RUN(TestObject, argc, argv)                                                     \
    }
#endif
