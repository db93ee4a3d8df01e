// The start-up warm-up: which plugin files it finds through the modules' qmldir files, and that
// the plugins are loaded, as the libraries the QML engine then uses, once waitForPlugins returns.
#include "ZekraTestMain.h"

#include "ZStartupWarmUp.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

class TestZStartupWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void qmldirNamesThePlugin_data();
    void qmldirNamesThePlugin();
    void windowModulesHaveTheirPlugins();
    void pluginsAreLoadedOnceWaitReturns();
    void waitWithoutStartReturns();
};

void TestZStartupWarmUp::qmldirNamesThePlugin_data()
{
    QTest::addColumn<QByteArray>("qmldir");
    QTest::addColumn<QString>("library"); // made below the module folder
    QTest::addColumn<QString>("expected"); // relative to the module folder; empty: skipped

    QTest::newRow("plugin beside the qmldir")
        << QByteArray("module My.Module\nplugin myplugin\nclassname MyPlugin\n")
        << QStringLiteral("libmyplugin.so") << QStringLiteral("libmyplugin.so");
    QTest::newRow("plugin in a folder the line names")
        << QByteArray("module My.Module\nplugin  myplugin   lib/x86\n")
        << QStringLiteral("lib/x86/libmyplugin.so") << QStringLiteral("lib/x86/libmyplugin.so");
    QTest::newRow("no plugin line")
        << QByteArray("module My.Module\nMyType 1.0 MyType.qml\n") << QString() << QString();
    QTest::newRow("named plugin missing")
        << QByteArray("plugin myplugin\n") << QStringLiteral("libother.so") << QString();
    QTest::newRow("no qmldir") << QByteArray() << QStringLiteral("libmyplugin.so") << QString();
}

void TestZStartupWarmUp::qmldirNamesThePlugin()
{
    QFETCH(QByteArray, qmldir);
    QFETCH(QString, library);
    QFETCH(QString, expected);

    QTemporaryDir module;
    QVERIFY(module.isValid());
    const QDir folder(module.path());
    if (!qmldir.isEmpty()) {
        QFile file(folder.filePath(QStringLiteral("qmldir")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qmldir);
    }
    if (!library.isEmpty()) {
        QVERIFY(folder.mkpath(QFileInfo(folder.filePath(library)).path()));
        QFile file(folder.filePath(library));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const ZStartupWarmUp warmUp({ module.path() });
    const QStringList expectedFiles =
        expected.isEmpty() ? QStringList() : QStringList { folder.filePath(expected) };
    QCOMPARE(warmUp.pluginFiles(), expectedFiles);
}

void TestZStartupWarmUp::windowModulesHaveTheirPlugins()
{
    // Qt's QML modules the window imports are installed with the program's dependencies: each
    // names one plugin, and a module that went missing is skipped, not an error.
    const ZStartupWarmUp warmUp;
    QCOMPARE(warmUp.pluginFiles().size(), ZStartupWarmUp::windowModules().size());
    QVERIFY(warmUp.pluginFiles().first().endsWith(QLatin1String("/libqtquick2plugin.so")));

    const ZStartupWarmUp withMissing(
        { QStringLiteral("No/Such/Module"), ZStartupWarmUp::windowModules().first() });
    QCOMPARE(withMissing.pluginFiles(), QStringList { warmUp.pluginFiles().first() });
}

void TestZStartupWarmUp::pluginsAreLoadedOnceWaitReturns()
{
    ZStartupWarmUp warmUp;
    warmUp.start();
    warmUp.waitForPlugins();
    warmUp.waitForPlugins(); // as often as asked
    for (const QString &file : warmUp.pluginFiles())
        QVERIFY2(QPluginLoader(file).isLoaded(), qPrintable(file));

    // The engine imports the module through the library already loaded.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Controls 1.4\nItem { Button {} }",
                      QUrl());
    QScopedPointer<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
}

void TestZStartupWarmUp::waitWithoutStartReturns()
{
    ZStartupWarmUp warmUp;
    warmUp.waitForPlugins();
    warmUp.waitForPlugins();
}

ZEKRA_TEST_MAIN(TestZStartupWarmUp)
#include "tst_zstartupwarmup.moc"
