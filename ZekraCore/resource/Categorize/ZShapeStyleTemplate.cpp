#include "resource/Categorize/ZShapeStyleTemplate.h"

#include "document/geometry/ZGeometry.h"
#include "document/storage/ZValueString.h"
#include "resource/ZLibraryPaths.h"
#include "visuals/ZGradientPara.h"
#include "visuals/ZLineArrow.h"
#include "visuals/ZStyleShape.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// The empty folder (a QDir of an empty path) marks the clipboard form of an entry. Category
// folders are always absolute paths.
bool isClipboardFolder(const QDir &dir)
{
    return dir.path() == QDir().path();
}

bool isGradient(const QBrush &brush)
{
    const Qt::BrushStyle style = brush.style();
    return style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
        style == Qt::ConicalGradientPattern;
}

// Any JSON number: a finite one truncated and limited to the int range; anything else 0.
int readInt(const QJsonObject &json, const QString &key)
{
    const double value = json.value(key).toDouble(0);
    if (!std::isfinite(value))
        return 0;
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    return int(qBound(low, std::trunc(value), high));
}

// The absolute path of the file called name in folder, when name is a bare file name and the
// file, links resolved, lies in folder; otherwise empty.
QString confinedFile(const QString &folder, const QString &name)
{
    const QString path = zekraJoinChild(folder, name);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !zekraPathStrictlyInsideFolder(path, folder))
        return QString();
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

ZShapeStyleTemplate::ZShapeStyleTemplate(QObject *parent)
    : ZAbstractCategorizeItem(parent), m_lineArrow(new ZLineArrow(this))
{ }

ZShapeStyleTemplate::ZShapeStyleTemplate(const QJsonObject &json, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    QJsonObject entry = json;
    serialize(entry, true, QDir());
}

ZShapeStyleTemplate::ZShapeStyleTemplate(const QString &guid, const QString &name,
                                         ZStyleShape *shape, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    m_guid = guid;
    m_name = name;
    m_system = false;
    collectFromShape(shape);
}

ZShapeStyleTemplate::~ZShapeStyleTemplate() = default;

QString ZShapeStyleTemplate::penStr() const
{
    return zss::penToBase64(m_pen);
}

QString ZShapeStyleTemplate::penBackStr() const
{
    return zss::brushToBase64(m_penBackground);
}

QString ZShapeStyleTemplate::brushStr() const
{
    return zss::brushToBase64(m_brush);
}

QString ZShapeStyleTemplate::backgroundStr() const
{
    return zss::brushToBase64(m_background);
}

bool ZShapeStyleTemplate::removeFiles()
{
    // Only files of the category folder: the stamp image of a style taken from a shape is
    // the document's own file until the entry is written, and the entry itself is outside
    // input that may name any path.
    const auto removeOwn = [this](const QUrl &url, bool *removed) {
        if (m_folder.isEmpty() || !url.isLocalFile())
            return false;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile() || !zekraPathStrictlyInsideFolder(path, m_folder))
            return false;
        *removed = QFile::remove(path);
        return true;
    };
    bool removed = false;
    if (removeOwn(m_icon, &removed) || removeOwn(m_source, &removed))
        return removed;
    return false;
}

void ZShapeStyleTemplate::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_icon, from, to);
    moveUrl(m_source, from, to);
    if (!m_folder.isEmpty()) {
        QUrl folder = QUrl::fromLocalFile(m_folder);
        if (moveUrl(folder, from, to))
            m_folder = folder.toLocalFile();
    }
}

bool ZShapeStyleTemplate::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    const bool clipboard = isClipboardFolder(dir);
    const QString folder = clipboard ? QString() : QDir::cleanPath(dir.absolutePath());
    if (!clipboard)
        m_folder = folder;

    if (read) {
        m_name = json.value(QLatin1String("name")).toString();
        m_guid = json.value(QLatin1String("guid")).toString();
        if (!clipboard) {
            const QString icon = confinedFile(folder, json.value(QLatin1String("icon")).toString());
            m_icon = icon.isEmpty() ? QUrl() : QUrl::fromLocalFile(icon);
        }
        m_pen = zss::penFromBase64(json.value(QLatin1String("pen")).toString());
        m_brush = zss::brushFromBase64(json.value(QLatin1String("brush")).toString());
        m_background = zss::brushFromBase64(json.value(QLatin1String("background")).toString());
        m_penBackground = zss::brushFromBase64(json.value(QLatin1String("pen_back")).toString());
        m_system = json.value(QLatin1String("system")).toBool(false);
        const QString fillPara = json.value(QLatin1String("fillGradientPara")).toString();
        if (!fillPara.isEmpty())
            zss::gradientParaFromString(fillPara, m_fillGradientPara);
        const QString penPara = json.value(QLatin1String("penGradientPara")).toString();
        if (!penPara.isEmpty())
            zss::gradientParaFromString(penPara, m_penGradientPara);
        m_lineArrow->onSerialize(json, true);
        m_usePenBrush = json.value(QLatin1String("usePenBrush")).toBool(false);
        m_color = zss::colorFromBase64(json.value(QLatin1String("color")).toString());
        m_span = readInt(json, QStringLiteral("span"));
        m_brushSize = readInt(json, QStringLiteral("brushSize"));
        m_flow = readInt(json, QStringLiteral("flow"));
        m_isTanDirection = json.value(QLatin1String("isTanDirection")).toBool(false);
        m_angle = readInt(json, QStringLiteral("angle"));
        m_sizeOffset = readInt(json, QStringLiteral("sizeOffset"));
        m_angleOffset = readInt(json, QStringLiteral("angleOffset"));
        m_posOffset = readInt(json, QStringLiteral("posOffset"));
        m_flowOffset = readInt(json, QStringLiteral("flowOffset"));
        m_hueOffset = readInt(json, QStringLiteral("hueOffset"));
        m_satOffset = readInt(json, QStringLiteral("satOffset"));
        m_valueOffset = readInt(json, QStringLiteral("valOffset"));
        const QString source = json.value(QLatin1String("source")).toString();
        if (clipboard) {
            m_source = QUrl::fromLocalFile(source);
        } else {
            const QString path = confinedFile(folder, source);
            if (!path.isEmpty())
                m_source = QUrl::fromLocalFile(path);
        }
        return true;
    }

    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("guid"), m_guid);
    json.insert(QStringLiteral("icon"),
                m_icon.isLocalFile() ? QFileInfo(m_icon.toLocalFile()).fileName() : QString());
    json.insert(QStringLiteral("pen"), penStr());
    json.insert(QStringLiteral("brush"), brushStr());
    json.insert(QStringLiteral("background"), backgroundStr());
    json.insert(QStringLiteral("pen_back"), penBackStr());
    json.insert(QStringLiteral("system"), m_system);
    if (isGradient(m_brush))
        json.insert(QStringLiteral("fillGradientPara"),
                    zss::gradientParaToString(m_fillGradientPara));
    if (isGradient(m_pen.brush()))
        json.insert(QStringLiteral("penGradientPara"),
                    zss::gradientParaToString(m_penGradientPara));
    m_lineArrow->onSerialize(json, false);
    json.insert(QStringLiteral("usePenBrush"), m_usePenBrush);
    json.insert(QStringLiteral("color"), zss::colorToBase64(m_color));
    json.insert(QStringLiteral("span"), m_span);
    json.insert(QStringLiteral("brushSize"), m_brushSize);
    json.insert(QStringLiteral("flow"), m_flow);
    json.insert(QStringLiteral("isTanDirection"), m_isTanDirection);
    json.insert(QStringLiteral("angle"), m_angle);
    json.insert(QStringLiteral("sizeOffset"), m_sizeOffset);
    json.insert(QStringLiteral("angleOffset"), m_angleOffset);
    json.insert(QStringLiteral("posOffset"), m_posOffset);
    json.insert(QStringLiteral("flowOffset"), m_flowOffset);
    json.insert(QStringLiteral("hueOffset"), m_hueOffset);
    json.insert(QStringLiteral("satOffset"), m_satOffset);
    json.insert(QStringLiteral("valOffset"), m_valueOffset);
    json.insert(QStringLiteral("source"), clipboard ? m_source.toLocalFile() : writeSource(folder));
    return true;
}

QString ZShapeStyleTemplate::writeSource(const QString &folder) const
{
    const QString sourcePath = m_source.toLocalFile();
    const QString name = m_guid + QStringLiteral("_source.") + QFileInfo(sourcePath).suffix();
    // A GUID that could not name a file of the folder gives no name: the reader would refuse
    // it, and the copy would land elsewhere.
    const QString target = zekraJoinChild(folder, name);
    if (target.isEmpty())
        return QString();
    // Never replaced, also not through a link left where the copy would go.
    const QFileInfo targetInfo(target);
    if (!sourcePath.isEmpty() && QFileInfo(sourcePath).isFile() && !targetInfo.exists() &&
        !targetInfo.isSymLink())
        QFile::copy(sourcePath, target);
    return name;
}

void ZShapeStyleTemplate::setPen(const QPen &pen)
{
    m_pen = pen;
    emit dataChanged();
}

void ZShapeStyleTemplate::setPenBackground(const QBrush &brush)
{
    m_penBackground = brush;
    emit dataChanged();
}

void ZShapeStyleTemplate::setBrush(const QBrush &brush)
{
    m_brush = brush;
    emit dataChanged();
}

void ZShapeStyleTemplate::setBackground(const QBrush &brush)
{
    m_background = brush;
    emit dataChanged();
}

void ZShapeStyleTemplate::setSpan(double span)
{
    if (!std::isfinite(span))
        return;
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    m_span = int(qBound(low, std::trunc(span), high));
}

// ---- the whole style of a shape -------------------------------------------------------------

ZShapeStyleTemplate::ZShapeStyleTemplate(ZStyleShape *shape, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    if (!shape)
        qFatal("ZShapeStyleTemplate: ss != NULL");
    m_guid = QStringLiteral("tempGuid");
    m_name = QStringLiteral("tempShapeStyle");
    m_system = false;
    collectFromShape(shape);
}

void ZShapeStyleTemplate::setFillTexture(const QUrl &url)
{
    m_fillTexture = url;
    emit dataChanged();
}

void ZShapeStyleTemplate::setPenFillTexture(const QUrl &url)
{
    m_penFillTexture = url;
    emit dataChanged();
}

void ZShapeStyleTemplate::collectFromShape(ZStyleShape *shape)
{
    if (!shape)
        return;
    const ZGeometry *geometry = shape->geometry();
    if (geometry && geometry->lineArrow())
        m_lineArrow->copyFrom(*geometry->lineArrow());
    else
        m_lineArrow->copyFrom(ZLineArrow());
    m_pen = shape->pen();
    m_penBackground = shape->penBackground();
    m_brush = shape->brush();
    m_background = shape->background();
    m_fillTexture = shape->fillTexture();
    m_penFillTexture = shape->penFillTexture();
    m_penGradientPara = shape->penGradientPara();
    m_fillGradientPara = shape->fillGradientPara();
    m_usePenBrush = shape->usePenBrush();
    m_color = shape->color();
    setSpan(shape->span());
    m_brushSize = shape->brushSize();
    m_flow = shape->flow();
    m_isTanDirection = shape->isTanDirection();
    m_angle = shape->angle();
    m_sizeOffset = shape->sizeOffset();
    m_angleOffset = shape->angleOffset();
    m_posOffset = shape->posOffset();
    m_flowOffset = shape->flowOffset();
    m_hueOffset = shape->hueOffset();
    m_satOffset = shape->satOffset();
    m_valueOffset = shape->valueOffset();
    m_source = shape->source();
}

void ZShapeStyleTemplate::applyOnShape(ZStyleShape *shape) const
{
    if (!shape)
        return;
    // Through the geometry's setters, which store the values in its arrow object and have the
    // shape draw the heads anew.
    if (ZGeometry *geometry = shape->geometry()) {
        geometry->setArrowBeginType(m_lineArrow->beginType());
        geometry->setArrowEndType(m_lineArrow->endType());
        geometry->setArrowBeginSize(m_lineArrow->beginSize());
        geometry->setArrowEndSize(m_lineArrow->endSize());
    }
    shape->setPen(m_pen);
    shape->setPenBackground(m_penBackground);
    shape->setBrush(m_brush);
    shape->setFillTexture(m_fillTexture);
    shape->setPenFillTexture(m_penFillTexture);
    shape->setBackground(m_background);
    shape->setPenGradientPara(m_penGradientPara);
    shape->setFillGradientPara(m_fillGradientPara);
    shape->setUsePenBrush(m_usePenBrush);
    shape->setColor(m_color);
    shape->setSource(m_source);
    shape->setSpan(m_span);
    shape->setBrushSize(m_brushSize);
    shape->setFlow(m_flow);
    shape->setIsTanDirection(m_isTanDirection);
    shape->setAngle(m_angle);
    shape->setSizeOffset(m_sizeOffset);
    shape->setAngleOffset(m_angleOffset);
    shape->setPosOffset(m_posOffset);
    shape->setFlowOffset(m_flowOffset);
    shape->setHueOffset(m_hueOffset);
    shape->setSatOffset(m_satOffset);
    shape->setValueOffset(m_valueOffset);
}

void ZShapeStyleTemplate::copyStyleFrom(const ZShapeStyleTemplate *other)
{
    if (!other || other == this)
        return;
    m_lineArrow->copyFrom(*other->m_lineArrow);
    m_pen = other->m_pen;
    m_penBackground = other->m_penBackground;
    m_brush = other->m_brush;
    m_background = other->m_background;
    m_fillTexture = other->m_fillTexture;
    m_penFillTexture = other->m_penFillTexture;
    m_penGradientPara = other->m_penGradientPara;
    m_fillGradientPara = other->m_fillGradientPara;
    m_usePenBrush = other->m_usePenBrush;
    m_color = other->m_color;
    m_source = other->m_source;
    m_span = other->m_span;
    m_brushSize = other->m_brushSize;
    m_flow = other->m_flow;
    m_isTanDirection = other->m_isTanDirection;
    m_angle = other->m_angle;
    m_sizeOffset = other->m_sizeOffset;
    m_angleOffset = other->m_angleOffset;
    m_posOffset = other->m_posOffset;
    m_flowOffset = other->m_flowOffset;
    m_hueOffset = other->m_hueOffset;
    m_satOffset = other->m_satOffset;
    m_valueOffset = other->m_valueOffset;
    emit dataChanged();
}
