#pragma once

#include <QObject>
#include <QPointer>

class QQmlEngine;
class ZekraCoreFixture;

// The setup object of a Qt Quick Test (quick_test_main_with_setup): starts the core on the
// engine that runs the test's QML file, with the standard test templates, and stops it when
// the file's test cases have finished, while their scene still exists. The core starts once per
// process, so an executable runs one QML file.
class ZQuickTestSetup : public QObject
{
    Q_OBJECT
public:
    explicit ZQuickTestSetup(ZekraCoreFixture *core, QObject *parent = nullptr);

    // False when the core could not start or a second engine appeared.
    bool succeeded() const { return !m_failed; }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    void stopCore();

    ZekraCoreFixture *m_core;
    QPointer<QQmlEngine> m_engine;
    bool m_failed = false;
};
