#include "visuals/CommonGeometry/ZSVGShape.h"

#include "visuals/CommonGeometry/ZSvgPathData.h"
#include "visuals/CommonGeometry/ZUnitRectPath.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
// The size of a drawing that declares none.
const QSizeF kDefaultSourceSize(200, 200);
} // namespace

ZSVGShape::ZSVGShape(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZSVGShape::~ZSVGShape() = default;

int ZSVGShape::controlPointCount() const
{
    return 4;
}

QPainterPath ZSVGShape::path()
{
    QPainterPath mapped = m_unitPath;
    if (!mapPathFromUnitRect(m_rect, mapped))
        return QPainterPath();
    return mapped;
}

bool ZSVGShape::usedResources(QSet<QUrl> &urls)
{
    if (m_source.isLocalFile())
        urls.insert(m_source);
    return true;
}

void ZSVGShape::setPathData(const QStringList &pathData)
{
    if (pathData == m_pathData)
        return;
    m_pathData = pathData;

    QPainterPath outline;
    for (const QString &data : pathData)
        outline.addPath(zss::svgPathDataToPainterPath(data));
    normalizePathToUnitRect(outline);
    m_unitPath = outline;

    emit pathDataChanged();
    // The outline changed, so the shape must measure and paint it again.
    emit needUpdateBBX();
}

void ZSVGShape::setSource(const QUrl &source)
{
    if (source == m_source || !source.isLocalFile())
        return;
    m_source = source;

    QStringList pathData;
    const QString fileName = source.toLocalFile();
    // Only regular files: a pipe or a device would block or never end.
    QFile file(fileName);
    if (QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly)) {
        // One byte beyond the limit tells a file that is too large.
        const QByteArray bytes = file.read(kMaxSourceBytes + 1);
        if (bytes.size() <= kMaxSourceBytes && file.error() == QFileDevice::NoError)
            readSvg(bytes, &m_sourceSize, &pathData);
    }

    const bool unchanged = pathData == m_pathData;
    setPathData(pathData);
    // The source (and perhaps the size) changed even when the path data did not.
    if (unchanged)
        emit pathDataChanged();
}

double ZSVGShape::leadingNumber(const QString &value)
{
    int start = 0;
    while (start < value.size() && !(value.at(start).unicode() < 128 && value.at(start).isDigit()))
        ++start;
    int end = start;
    while (end < value.size() && value.at(end).unicode() < 128 && value.at(end).isDigit())
        ++end;
    if (end == start)
        return 0;
    const double number = value.midRef(start, end - start).toDouble();
    return std::isfinite(number) ? number : 0;
}

void ZSVGShape::readSvg(const QByteArray &bytes, QSizeF *size, QStringList *pathData)
{
    QDomDocument document;
    // Malformed XML leaves what was read before the error, which may be nothing.
    document.setContent(bytes);

    *size = kDefaultSourceSize;
    const QDomNodeList svgs = document.elementsByTagName(QStringLiteral("svg"));
    if (svgs.count() == 1) {
        const QDomElement svg = svgs.at(0).toElement();
        const QString width = QStringLiteral("width");
        const QString height = QStringLiteral("height");
        if (svg.hasAttribute(width) && svg.hasAttribute(height))
            *size =
                QSizeF(leadingNumber(svg.attribute(width)), leadingNumber(svg.attribute(height)));
    }

    const QDomNodeList paths = document.elementsByTagName(QStringLiteral("path"));
    const QString d = QStringLiteral("d");
    for (int i = 0; i < paths.count(); ++i) {
        const QDomElement path = paths.at(i).toElement();
        if (path.hasAttribute(d))
            pathData->append(path.attribute(d));
    }
}
