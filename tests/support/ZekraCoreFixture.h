#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class QQmlEngine;

// Starts the core once for a test class: creates template and resource folders, points
// ZEKRA_TEMPLATE_PATH and ZEKRA_RESOURCE_PATH at them and runs zekraInitialize on a fresh
// QML engine. stop() tears the core down and deletes the engine.
class ZekraCoreFixture
{
public:
    ZekraCoreFixture();
    ~ZekraCoreFixture();

    bool start(bool mobile = false, const QUrl &documentUrl = QUrl());
    void stop();

    QQmlEngine *engine() const { return m_engine; }
    QString templateFolder() const;
    QString resourceFolder() const;
    // Writes the standard test templates (ZTestTemplateLibrary) into the template folder;
    // call before start(), since the library is read when the core starts.
    bool installTestTemplates();

    // Creates a QML component from source text in the fixture's engine and returns the
    // object (owned by the caller), or null with the errors printed.
    QObject *createQml(const QByteArray &source);

private:
    QTemporaryDir m_folders;
    QQmlEngine *m_engine = nullptr;
    bool m_started = false;
};
