/*
 * Brings chosen visual templates of the shipped library into a test library, after the common
 * files they share. Each template's folder is copied first; then its info.json is split into the
 * arguments of addTemplate(), which registers it. The first failure ends the work and leaves what
 * was copied before it in place.
 */
#include "ZShippedVisuals.h"

#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Copies the files under from into to, keeping their relative paths.
bool copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        // QFile::copy() does not overwrite, so a file left at the target would make the copy fail.
        QFile::remove(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

bool addShippedVisuals(ZTestTemplateLibrary &library, const QString &templateFolder,
                       const QStringList &guids)
{
    const QString shipped = ZekraCoreFixture::shippedTemplateFolder();
    const QString common = QStringLiteral("/systemLibrary/common");
    if (!copyTree(shipped + common, templateFolder + common))
        return false;
    for (const QString &guid : guids) {
        const QString folder = shipped + QStringLiteral("/systemLibrary/Template/Visual/") + guid;
        QFile info(folder + QStringLiteral("/info.json"));
        QFile define(folder + QStringLiteral("/define.qml"));
        if (!info.open(QIODevice::ReadOnly) || !define.open(QIODevice::ReadOnly) ||
            !copyTree(folder, library.templateFolder(ZTestTemplateLibrary::Visual, guid)))
            return false;
        // The type and name are taken out, and the guid removed, because addTemplate() receives
        // them as arguments of their own; extra keeps the remaining fields of info.json.
        QJsonObject extra = QJsonDocument::fromJson(info.readAll()).object();
        const QString type = extra.take(QStringLiteral("type")).toString();
        const QString name = extra.take(QStringLiteral("name")).toString();
        extra.remove(QStringLiteral("guid"));
        if (!library.addTemplate(ZTestTemplateLibrary::Visual, guid, type, define.readAll(), name,
                                 extra))
            return false;
    }
    return true;
}
