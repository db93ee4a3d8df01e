#pragma once

#include "ZTestTemplateLibrary.h"

#include "resource/ZLibraryContext.h"
#include "resource/ZResource.h"

#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A resource library of its own for a test: a template folder and a resource folder in a
// temporary folder, and a ZResource started on them by start() (again after a test changed
// the files, to read them anew), or the shared state of the library's services on them for a
// service built alone (makeContext()).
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

    std::unique_ptr<ZLibraryContext> makeContext() const
    {
        std::unique_ptr<ZLibraryContext> context(new ZLibraryContext);
        context->setRoots(QUrl::fromLocalFile(templates()), QUrl::fromLocalFile(resources()),
                          QUrl::fromLocalFile(resources()));
        return context;
    }
};
