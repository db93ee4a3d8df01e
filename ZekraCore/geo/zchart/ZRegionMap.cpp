/*
 * Reads region maps, named outlines, from SVG or .zmap files, fits them into a target rectangle
 * and supplies the colours and name labels for drawing them. readRegionMap() checks the path,
 * reads the bytes under a size cap and hands them to the parser for the suffix; fitRegionMap()
 * then scales the result. ZRegionMapCache keeps both stages, so a resize refits without reading
 * and an unchanged file is not parsed again. checkRegionMap() and regionMapProblem() run the same
 * reading and fitting to explain why a file cannot be drawn.
 */
#include "geo/zchart/ZRegionMap.h"

#include "document/storage/ZBase64Stream.h"
#include "runtime/ZUIStyle.h"
#include "visuals/CommonGeometry/ZSvgPathData.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Counts the calls of readRegionMap(), including those that fail before a file is opened. It is
// atomic because items may read maps on a render thread.
QAtomicInt g_fileReads;

// The bytes of the regular file at path, of at most kMaxRegionMapBytes; None, or why not. The
// size is checked before the file is opened and again on the bytes read, for a file that grows.
ZRegionMapError readCapped(const QString &path, QByteArray *bytes)
{
    const QFileInfo info(path);
    if (info.size() > kMaxRegionMapBytes)
        return ZRegionMapError::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZRegionMapError::Unreadable;
    *bytes = file.read(kMaxRegionMapBytes + 1);
    // The read asks for one byte more than the cap, so getting that byte proves the file too
    // large, while a file of exactly the cap passes.
    return bytes->size() <= kMaxRegionMapBytes ? ZRegionMapError::None : ZRegionMapError::TooLarge;
}

// The text of the <title> element being read, up to its end; the reader stands after it.
QString readTitle(QXmlStreamReader &xml)
{
    // Text inside nested markup is kept; without IncludeChildElements a child element would raise
    // a reader error and the whole file would count as malformed. Line breaks and runs of spaces
    // become single spaces.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
}

// An empty map for a file that is not well-formed. A path is named by its "title" attribute,
// else by a <title> child of its own, else by the <title> child of the nearest group that has
// one; paths named by a group's title together make one region. A path named by its own title
// replaces an earlier region of that name; an unnamed path is the region "".
ZRegionMap parseSvg(const QByteArray &bytes, bool *ok)
{
    ZRegionMap regions;
    QXmlStreamReader xml(bytes);
    // The group titles of the open elements, innermost last; empty where an element has none.
    QStringList groupTitles;
    // Whether each open element is a group: a title of the document or of another element
    // names no region.
    QVector<bool> groups;
    QString pendingName;
    QPainterPath pendingOutline;
    bool inPath = false;
    bool pathTitled = false;
    QString pathTitle;
    // Regions made of group members, so that a later member adds to its group's region instead
    // of replacing it.
    QSet<QString> fromGroups;
    // Searches from the innermost open element outwards, so a titled subgroup wins over the group
    // around it and an untitled one inherits the outer title.
    const auto groupTitle = [&groupTitles]() {
        for (int i = groupTitles.size() - 1; i >= 0; --i) {
            if (!groupTitles.at(i).isEmpty())
                return groupTitles.at(i);
        }
        return QString();
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = xml.qualifiedName();
            if (name == QLatin1String("title")) {
                // This also consumes the title's end tag, which is why a title must not be pushed
                // on the stacks: the end branch would never pop it.
                const QString title = readTitle(xml);
                if (inPath) {
                    // The first name wins: a title attribute, even an empty one, blocks the child
                    // titles, and a second child title is ignored.
                    if (!pathTitled) {
                        pathTitle = title;
                        pathTitled = true;
                    }
                } else if (!groups.isEmpty() && groups.last() && groupTitles.last().isEmpty()) {
                    // A title counts from where it stands: paths closed before it in the same
                    // group do not get it.
                    groupTitles.last() = title;
                }
                continue;
            }
            // Pushed before the test for a path, so that every start tag other than a title has an
            // entry for its end tag to remove and both stacks stay equally long.
            groupTitles << QString();
            groups << (name == QLatin1String("g"));
            if (name != QLatin1String("path") || inPath)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            inPath = true;
            pathTitled = attributes.hasAttribute(QLatin1String("title"));
            pathTitle = attributes.value(QLatin1String("title")).toString();
            pendingOutline =
                zss::svgPathDataToPainterPath(attributes.value(QLatin1String("d")).toString());
            pendingName.clear();
        } else if (token == QXmlStreamReader::EndElement) {
            if (!groupTitles.isEmpty()) {
                groupTitles.removeLast();
                groups.removeLast();
            }
            if (!inPath || xml.qualifiedName() != QLatin1String("path"))
                continue;
            inPath = false;
            // Looked up at the end of the path, when its own title child, if any, has been read.
            const QString group = pathTitled ? QString() : groupTitle();
            // Two untitled paths in group "East" make one region: the first is inserted, the
            // second added. A path titled "East" then replaces both and clears the mark, so a
            // later member of the group starts the region anew instead of adding to that path.
            // Groups are told apart by title alone, so two with the same title merge.
            if (pathTitled || group.isEmpty()) {
                regions.insert(pathTitle, pendingOutline);
                fromGroups.remove(pathTitle);
            } else if (fromGroups.contains(group)) {
                regions[group].addPath(pendingOutline);
            } else {
                regions.insert(group, pendingOutline);
                fromGroups.insert(group);
            }
        }
    }
    *ok = !xml.hasError();
    // Regions read before an error are dropped, so a damaged or truncated file does not yield a
    // partial map.
    return *ok ? regions : ZRegionMap();
}

// Expects a JSON object whose "paths" member is an object from region name to base64 outline. An
// empty "paths" still counts as well formed; checkRegionMap() reports it as NoRegions.
ZRegionMap parseZmap(const QByteArray &bytes, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    *ok = false;
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ZRegionMap();
    const QJsonValue paths = document.object().value(QLatin1String("paths"));
    if (!paths.isObject())
        return ZRegionMap();
    *ok = true;
    ZRegionMap regions;
    const QJsonObject outlines = paths.toObject();
    for (auto it = outlines.constBegin(); it != outlines.constEnd(); ++it)
        regions.insert(it.key(), zss::painterPathFromBase64(it.value().toString()));
    return regions;
}

} // namespace

// Returns an empty map on failure. An empty map can also come from a well-formed file, so callers
// that must tell the two apart need error, which may be null.
ZRegionMap readRegionMap(const QString &path, ZRegionMapError *error)
{
    g_fileReads.fetchAndAddRelaxed(1);
    const auto failed = [error](ZRegionMapError why) {
        if (error)
            *error = why;
        return ZRegionMap();
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failed(ZRegionMapError::Missing);
    if (!info.isFile())
        return failed(ZRegionMapError::NotAFile);
    // The comparison is case-sensitive: a name ending in ".zmap" goes to parseZmap(), one ending
    // in ".ZMAP" is a WrongSuffix.
    const bool svg = path.endsWith(QLatin1String("svg"));
    const bool zmap = !svg && path.endsWith(QLatin1String(".zmap"));
    if (!svg && !zmap)
        return failed(ZRegionMapError::WrongSuffix);
    QByteArray bytes;
    const ZRegionMapError read = readCapped(path, &bytes);
    if (read != ZRegionMapError::None)
        return failed(read);
    bool ok = false;
    const ZRegionMap regions = svg ? parseSvg(bytes, &ok) : parseZmap(bytes, &ok);
    if (!ok)
        return failed(ZRegionMapError::Malformed);
    if (error)
        *error = ZRegionMapError::None;
    return regions;
}

ZRegionMapError checkRegionMap(const QString &path)
{
    ZRegionMapError error = ZRegionMapError::None;
    // Reads the file itself rather than a cached map, so the answer describes the file as it is
    // now, at the cost of a full parse.
    const ZRegionMap regions = readRegionMap(path, &error);
    if (error != ZRegionMapError::None)
        return error;
    // Any target with room inside its margin fits a map that draws.
    return fitRegionMap(regions, 100, 100, 0).isEmpty() ? ZRegionMapError::NoRegions
                                                        : ZRegionMapError::None;
}

QString regionMapProblem(const QString &path)
{
    QString reason;
    switch (checkRegionMap(path)) {
    case ZRegionMapError::None:
        return QString();
    case ZRegionMapError::Missing:
        reason = QStringLiteral("文件不存在");
        break;
    case ZRegionMapError::NotAFile:
        reason = QStringLiteral("这不是一个文件");
        break;
    case ZRegionMapError::WrongSuffix:
        reason = QStringLiteral("只能使用 SVG 或 .zmap 格式的区域图文件");
        break;
    case ZRegionMapError::TooLarge:
        reason = QStringLiteral("文件超过 %1 MB").arg(kMaxRegionMapBytes / (1024 * 1024));
        break;
    case ZRegionMapError::Unreadable:
        reason = QStringLiteral("文件无法打开");
        break;
    case ZRegionMapError::Malformed:
        reason = QStringLiteral("文件已损坏或格式不对");
        break;
    case ZRegionMapError::NoRegions:
        reason = QStringLiteral("文件中没有可以显示的区域");
        break;
    }
    // Empty for an empty path or one ending in a slash; the message then leaves the name out.
    const QString name = QFileInfo(path).fileName();
    // The two-argument arg() fills both places in one pass, so a file name that contains %2 is
    // shown as it is; chained calls would put the reason into it.
    return name.isEmpty() ? QStringLiteral("无法使用该区域图：%1").arg(reason)
                          : QStringLiteral("无法使用区域图“%1”：%2").arg(name, reason);
}

// Scales the map evenly to the largest size that fits inside the margin and centres it; empty when
// the map has no area or the target no room.
ZRegionMap fitRegionMap(const ZRegionMap &regions, double width, double height, double margin)
{
    QRectF box;
    for (const QPainterPath &outline : regions) {
        const QRectF bounds = outline.boundingRect();
        // A box without any extent is replaced, and united() ignores a null rectangle, so an empty
        // outline does not stretch the box to the origin.
        box = (box.width() == 0 && box.height() == 0) ? bounds : box.united(bounds);
    }
    // Written as a negated comparison so that NaN is rejected too.
    if (!(box.width() > 0 && box.height() > 0) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()))
        return ZRegionMap();
    const double inner = 2 * margin;
    // A box of 200 by 100 in a target of 140 by 140 with margin 20 gives min(100 / 200, 100 / 100)
    // = 0.5, then left = 20 and top = 45.
    const double scale = qMin((width - inner) / box.width(), (height - inner) / box.height());
    if (!(scale > 0) || !std::isfinite(scale))
        return ZRegionMap();
    // Each point is moved relative to the box before it is scaled, so no coordinate grows
    // beyond the target however far from the origin the map lies.
    const double left = (width - inner - box.width() * scale) / 2 + margin;
    const double top = (height - inner - box.height() * scale) / 2 + margin;
    ZRegionMap fitted;
    for (auto it = regions.constBegin(); it != regions.constEnd(); ++it) {
        QPainterPath outline = it.value();
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element element = outline.elementAt(i);
            // Curve control points are elements too and move with the rest, which keeps the shape.
            // The outline is a copy, so the caller's map stays unscaled and can be fitted again.
            outline.setElementPositionAt(i, left + (element.x - box.x()) * scale,
                                         top + (element.y - box.y()) * scale);
        }
        fitted.insert(it.key(), outline);
    }
    return fitted;
}

ZRegionMap loadRegionMap(const QString &path, double width, double height, double margin)
{
    return fitRegionMap(readRegionMap(path), width, height, margin);
}

int regionMapFileReads()
{
    return g_fileReads.loadRelaxed();
}

// A column without an entry in styles counts as kind 0 if it is the first and as no kind
// otherwise. For columns A, B, C with B: 0 and C: 1, kind 0 gives indices 0 and 1, kind 1 gives 2.
QVector<int> columnsOfKind(const QStringList &columns, const QMap<QString, int> &styles, int kind)
{
    QVector<int> indices;
    for (int i = 0; i < columns.size(); ++i) {
        const auto style = styles.constFind(columns.at(i));
        if (style != styles.constEnd() ? style.value() == kind : (i == 0 && kind == 0))
            indices << i;
    }
    return indices;
}

QColor colourRamp(const QVector<QColor> &colors, double minimum, double maximum, double value)
{
    if (colors.size() == 1)
        return colors.first();
    const QVector<QColor> ramp =
        colors.isEmpty() ? QVector<QColor> { QColor(Qt::white), QColor(Qt::blue) } : colors;
    // Sends NaN to the first colour as well. Past this and the next test minimum < value < maximum
    // holds, so the division below cannot be by zero.
    if (!(value > minimum))
        return ramp.first();
    if (value >= maximum)
        return ramp.last();
    // Position along the ramp in colour steps: 3 colours over 0 to 100 put 75 at t = 1.5, halfway
    // between the second and the third.
    const double t = (value - minimum) / (maximum - minimum) * (ramp.size() - 1);
    // Infinite limits, or a range too large for a double, can end here.
    if (!std::isfinite(t))
        return ramp.first();
    // Rounding may put t on the last colour for a value just below the maximum.
    const int i = qBound(0, int(t), ramp.size() - 2);
    const double f = t - i;
    const QColor &a = ramp.at(i);
    const QColor &b = ramp.at(i + 1);
    const auto mix = [f](int from, int to) { return int(from + (to - from) * f); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QVariantList regionPaletteToList(const QVector<QColor> &palette)
{
    QVariantList list;
    for (const QColor &color : palette)
        list << color;
    return list;
}

QVector<QColor> regionPaletteFromList(const QVariantList &list)
{
    QVector<QColor> palette;
    // An entry that does not convert becomes an invalid colour but keeps its place, so the colours
    // after it stay with their regions.
    for (const QVariant &color : list)
        palette << color.value<QColor>();
    return palette;
}

QColor regionFill(const QVector<QColor> &palette, int n)
{
    // The palette repeats: with 3 colours, region 4 gets colour 1. n must not be negative.
    return palette.isEmpty() ? QColor(Qt::white) : palette.at(n % palette.size());
}

void drawRegionNames(QPainter *painter, const ZRegionMap &regions, const QColor &color)
{
    const ZUIStyle style;
    QFont font(style.basicFontFamily());
    font.setPixelSize(style.basicFontSize());
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    for (auto it = regions.constBegin(); it != regions.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        // A box without size, centred on the outline's bounds; TextDontClip lets the name spill
        // evenly around it, so the text need not be measured.
        QRectF box(0, 0, 0, 0);
        box.moveCenter(it.value().boundingRect().center());
        painter->drawText(box, Qt::AlignCenter | Qt::TextDontClip, it.key());
    }
    painter->restore();
}

const ZRegionMap &ZRegionMapCache::map(const QString &path, double width, double height,
                                       double margin)
{
    // Looked up on every call, and before the read: a file changed while it is being read shows a
    // different stamp next time and is read again.
    const QFileInfo info(path);
    const bool exists = !path.isEmpty() && info.exists();
    const QDateTime modified = exists ? info.lastModified() : QDateTime();
    const qint64 size = exists ? info.size() : -1;
    // A missing file is remembered too, with size -1 and no time, so it is not tried again until
    // it appears or the path changes.
    if (!m_read || path != m_path || modified != m_modified || size != m_size) {
        m_regions = path.isEmpty() ? ZRegionMap() : readRegionMap(path);
        m_read = true;
        m_path = path;
        m_modified = modified;
        m_size = size;
        // The fitted map belongs to the old regions; without this an unchanged size would keep
        // returning it.
        m_fitted = false;
    }
    if (!m_fitted || width != m_width || height != m_height || margin != m_margin) {
        // Starts from the unscaled regions, so repeated resizing does not add up rounding errors.
        m_map = fitRegionMap(m_regions, width, height, margin);
        m_fitted = true;
        m_width = width;
        m_height = height;
        m_margin = margin;
    }
    return m_map;
}
