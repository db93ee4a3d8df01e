#pragma once

#include "ZTestTemplateLibrary.h"

#include "resource/ZResource.h"

#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A resource library of its own for a test: a template folder and a resource folder in a
// temporary folder, and a ZResource started on them by start() (again after a test changed
// the files, to read them anew).
struct ZTestResourceLibrary
{
    QTemporaryDir dir;
    QString templates() const { return dir.filePath(QStringLiteral("Template")); }
    QString resources() const { return dir.filePath(QStringLiteral("Resource")); }
    QString package(const QString &guid) const
    {
        return ZTestTemplateLibrary::packageFolder(resources(), guid);
    }
    std::unique_ptr<ZResource> library;

    bool start()
    {
        library.reset(new ZResource);
        return library->initialize(QUrl::fromLocalFile(templates()),
                                   QUrl::fromLocalFile(resources()));
    }
};
