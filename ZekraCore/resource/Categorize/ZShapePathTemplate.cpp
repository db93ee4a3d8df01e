/*
 * Keeps a shape outline and its style as encoded texts and turns them back into shapes on request.
 * Items come either from a live shape, whose parts are encoded in the constructor, or from an
 * index entry read by serialize. The texts are decoded only in buildShape, so an entry passes
 * through reading and writing without being re-encoded. serialize also records the category
 * folder, which removeFiles depends on.
 */
#include "resource/Categorize/ZShapePathTemplate.h"

#include "document/storage/ZValueString.h"
#include "resource/ZLibraryPaths.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZUnitRectPath.h"
#include "visuals/ZStyleShape.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

ZShapePathTemplate::ZShapePathTemplate(QObject *parent) : ZAbstractCategorizeItem(parent) { }

// The size is taken from the outline as passed in, before the body maps a copy into the unit
// square; afterwards the original proportions could no longer be recovered from the path. m_folder
// stays empty until the item is first serialized, so until then removeFiles deletes nothing.
ZShapePathTemplate::ZShapePathTemplate(const QString &guid, const QString &name,
                                       const QString &iconPath, const QPen &pen,
                                       const QBrush &penBackground, const QBrush &brush,
                                       const QBrush &background, const QPainterPath &outline,
                                       QObject *parent)
    : ZAbstractCategorizeItem(parent), m_name(name), m_icon(QUrl::fromLocalFile(iconPath)),
      m_pen(zss::penToBase64(pen)), m_penBack(zss::brushToBase64(penBackground)),
      m_brush(zss::brushToBase64(brush)), m_background(zss::brushToBase64(background)),
      m_sourceSize(outline.boundingRect().size()), m_system(false)
{
    m_guid = guid;
    QPainterPath unit = outline;
    normalizePathToUnitRect(unit);
    m_path = zss::painterPathToBase64(unit);
}

ZShapePathTemplate::ZShapePathTemplate(const QDir &folder, const QJsonObject &json, bool system,
                                       QObject *parent)
    : ZAbstractCategorizeItem(parent), m_system(system)
{
    // serialize takes a non-const object because it also writes, so the const entry is copied.
    // During construction the call runs this class's own version, even for an object of a derived
    // class.
    QJsonObject entry = json;
    serialize(entry, true, folder);
}

ZShapePathTemplate::~ZShapePathTemplate() = default;

QUrl ZShapePathTemplate::icon() const
{
    // Checked on every call, so a preview that appears or vanishes later is noticed without a
    // change to the item.
    if (m_icon.isLocalFile() && !QFileInfo::exists(m_icon.toLocalFile()))
        return QUrl();
    return m_icon;
}

ZStyleShape *ZShapePathTemplate::createShapePath(const QRectF &rect)
{
    return buildShape(m_pen, m_penBack, m_brush, m_background, m_path, m_sourceSize, rect);
}

ZStyleShape *ZShapePathTemplate::buildShape(const QString &pen, const QString &penBack,
                                            const QString &brush, const QString &background,
                                            const QString &path, const QSizeF &sourceSize,
                                            const QRectF &box)
{
    // The fallback is the outline's own size. Only the size of box is used, not its position: the
    // target starts at (0, 0).
    QRectF target(QPointF(0, 0), sourceSize);
    // Only a source with positive sides can be scaled: a zero side would divide by zero and
    // a negative one (the size of an item that never had an outline) would mirror it.
    if ((box.width() != 0 || box.height() != 0) && sourceSize.width() > 0 &&
        sourceSize.height() > 0) {
        // The smaller ratio keeps the proportions and fits both sides. A 64 by 25 source in a 32
        // by 32 box has ratios 0.5 and 1.28, so the scale is 0.5 and the sides 32 and 12.5,
        // truncated to 32 by 12.
        const double scale =
            qMin(box.width() / sourceSize.width(), box.height() / sourceSize.height());
        const double width = std::trunc(sourceSize.width() * scale);
        const double height = std::trunc(sourceSize.height() * scale);
        // Positive but tiny source sides can still overflow the division: 1e10 / 1e-300 is
        // infinite. The source size is then kept.
        if (std::isfinite(width) && std::isfinite(height))
            target = QRectF(0, 0, width, height);
    }

    auto *geometry = new ZShapePath;
    auto *shape = new ZStyleShape(false);
    shape->setBrush(zss::brushFromBase64(brush));
    shape->setBackground(zss::brushFromBase64(background));
    shape->setPen(zss::penFromBase64(pen));
    shape->setPenBackground(zss::brushFromBase64(penBack));
    // The path is in unit-square coordinates, so the shape's real size comes from the rectangle
    // set next.
    geometry->setPath(zss::painterPathFromBase64(path));
    geometry->setRect(target);
    shape->setGeometry(geometry, true);
    return shape;
}

bool ZShapePathTemplate::removeFiles()
{
    if (m_folder.isEmpty() || !m_icon.isLocalFile())
        return false;
    const QString path = m_icon.toLocalFile();
    // Checked again at deletion time, since the file or a link on its path may have changed since
    // the entry was read. A directory or a missing file is refused as well.
    if (!QFileInfo(path).isFile() || !zekraPathStrictlyInsideFolder(path, m_folder))
        return false;
    return QFile::remove(path);
}

void ZShapePathTemplate::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_icon, from, to);
    if (!m_folder.isEmpty()) {
        // moveUrl works on URLs, so the folder path is wrapped for the call and unwrapped if it
        // moved. Left at the old place, the folder would no longer contain the moved icon and
        // removeFiles would refuse to delete it.
        QUrl folder = QUrl::fromLocalFile(m_folder);
        if (moveUrl(folder, from, to))
            m_folder = folder.toLocalFile();
    }
}

bool ZShapePathTemplate::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    const QString folder = QDir::cleanPath(dir.absolutePath());
    // Recorded when writing too, so an item collected from a shape can have its preview deleted
    // once its entry has been written.
    m_folder = folder;
    if (read) {
        m_name = json.value(QLatin1String("name")).toString();
        m_guid = json.value(QLatin1String("guid")).toString();
        // Only a bare name of a file that lies in the folder, links resolved.
        const QString icon = zekraJoinChild(folder, json.value(QLatin1String("icon")).toString());
        // A name that fails any of these tests leaves the item without a preview but does not stop
        // the rest of the entry from being read.
        if (!icon.isEmpty() && QFileInfo(icon).isFile() &&
            zekraPathStrictlyInsideFolder(icon, folder))
            m_icon = QUrl::fromLocalFile(icon);
        else
            m_icon = QUrl();
        m_pen = json.value(QLatin1String("pen")).toString();
        m_penBack = json.value(QLatin1String("pen_back")).toString();
        m_brush = json.value(QLatin1String("brush")).toString();
        m_background = json.value(QLatin1String("background")).toString();
        m_path = json.value(QLatin1String("path")).toString();
        m_sourceSize = zss::sizeFFromBase64(json.value(QLatin1String("size")).toString());
        emit itemChanged();
        return true;
    }
    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("guid"), m_guid);
    // Only the last part of the path is stored, and reading looks for it in the folder given then.
    // An icon that is not a local file is written as an empty name.
    json.insert(QStringLiteral("icon"),
                m_icon.isLocalFile() ? QFileInfo(m_icon.toLocalFile()).fileName() : QString());
    json.insert(QStringLiteral("pen"), m_pen);
    json.insert(QStringLiteral("pen_back"), m_penBack);
    json.insert(QStringLiteral("brush"), m_brush);
    json.insert(QStringLiteral("background"), m_background);
    json.insert(QStringLiteral("path"), m_path);
    json.insert(QStringLiteral("size"), zss::sizeFToBase64(m_sourceSize));
    return true;
}
