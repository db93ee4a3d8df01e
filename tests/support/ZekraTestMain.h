#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

// Test main for every test executable: a widgets application with the program's names and
// the standard paths in test mode, so no test touches the user's folders or settings.
#define ZEKRA_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));                            \
        QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));                           \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
