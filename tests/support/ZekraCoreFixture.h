#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

class QQmlEngine;

// Starts the core once for a test class: creates template and resource folders, points
// ZEKRA_TEMPLATE_PATH and ZEKRA_RESOURCE_PATH at them and runs zekraInitialize on a fresh
// QML engine, or on an engine the test already has (a Qt Quick Test's). stop() tears the core
// down and deletes the engine when the fixture created it.
class ZekraCoreFixture
{
public:
    ZekraCoreFixture();
    ~ZekraCoreFixture();

    bool start(bool mobile = false, const QUrl &documentUrl = QUrl());
    // Starts the core on engine, which the caller keeps and deletes after stop().
    bool start(QQmlEngine *engine, bool mobile = false, const QUrl &documentUrl = QUrl());
    bool isStarted() const { return m_started; }
    // Handed to zekraInitialize by the next start(): called once the core's QML types are
    // registered, before its resource library loads.
    void setTypesRegistered(std::function<void()> call) { m_typesRegistered = std::move(call); }
    void stop();

    QQmlEngine *engine() const { return m_engine; }
    QString templateFolder() const;
    QString resourceFolder() const;
    // Writes the standard test templates (ZTestTemplateLibrary) into the template folder;
    // call before start(), since the library is read when the core starts.
    bool installTestTemplates();
    // Copies the files and folders under source (a template library folder, such as the
    // shipped one) into the template folder; call before start(). False when a file cannot be
    // copied.
    bool installTemplateCopy(const QString &source);
    // The template library the program ships, in the source tree (library/Template).
    static QString shippedTemplateFolder();

    // Creates a QML component from source text in the fixture's engine and returns the
    // object (owned by the caller), or null with the errors printed.
    QObject *createQml(const QByteArray &source);

private:
    QTemporaryDir m_folders;
    QQmlEngine *m_engine = nullptr;
    bool m_ownsEngine = false;
    bool m_started = false;
    std::function<void()> m_typesRegistered;
};
