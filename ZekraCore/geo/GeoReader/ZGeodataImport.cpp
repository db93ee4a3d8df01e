// The geodata imports of the history: a georeferenced raster becomes a picture on a map sheet,
// a vector file becomes shape and label symbols grouped on a map sheet. The conversion runs on
// a worker thread; its callback adds the result as one step of the history.
#include "geo/GeoReader/ZGeodataImport.h"

#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZLiveSymbol.h"
#include "geo/GeoReader/ZGRFeature.h"
#include "geo/GeoReader/ZGRLayer.h"
#include "geo/GeoReader/ZGRMultiGeometry.h"
#include "geo/GeoReader/ZGRPolygon.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/GeoReader/ZShpReader.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapPointLayerPainter.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/ZSpatialReference.h"
#include "resource/ZResource.h"
#include "resource/ZUsedShapeStyles.h"
#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZEngine.h"
#include "runtime/ZFinite.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"
#include "visuals/ZTextShape.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUndoStack>
#include <QVariantMap>

#include "geo/ZGeodataCalls.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QString kRectangleGuid = ZKnownTemplates::Rectangle;
const QString kMacroText = QStringLiteral("add geo data");
constexpr double kMarkerSize = 6;

// The local file a URL names, when it is an existing regular file; empty otherwise.
QString existingLocalFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

// A sheet the user chose is zoomed to the data when the data spans less than this part of
// its extent both ways; the data then keeps this part of its size free on every side, as on a
// new sheet.
constexpr double kSmallShare = 0.25;
constexpr double kDataMargin = 0.05;

// Polls the running imports' progress this often while any runs: about every third frame, so
// that the bar moves at the pace of a conversion that takes a second (reading an atomic
// percent costs nothing).
constexpr int kPercentInterval = 50;
// A vector import makes symbols for this long before it lets the event loop run; its bar
// fills to kConvertShare while converting and the rest while it makes the symbols.
constexpr int kSliceMs = 40;
// A raster's conversion is nearly all of its import: decoding the picture is the rest.
constexpr int kConvertShare = 90;
// The work of a vector import, in units of about the time one feature takes to convert: making
// a point's marker or a line's or area's shape takes about one unit, a label (a text laid out
// as an outline) about six. The bar gives each part its share of the whole.
constexpr double kConvertCost = 1;
// A conversion into the file's own reference (a new sheet) only opens the file and reads its
// extent: 0.02 s (median; 0.01 to 0.09 s) for 50,000 labelled places whose layer then takes
// 1.9 s on two busy cores, a hundredth of the placing's cost.
constexpr double kOpenCost = 0.005;
constexpr double kShapeCost = 1;
constexpr double kLabelCost = 6;
// A point file of this many places or more goes into one point layer (ZMapPointLayer) that
// draws every marker and label, rather than two symbols per place: symbols of their own would
// cost each place kilobytes and the page tens of thousands of items. Smaller files keep a
// symbol per marker and label, which the user can edit one by one.
constexpr qint64 kLayerFrom = 1000;
// In the same units: reading a converted place into a point layer, and its label's width with
// the labels' layout.
constexpr double kLayerPointCost = 0.25;
constexpr double kLayerLabelCost = 0.25;
// Time for a frame with the full bar before the import's symbols go onto the page.
constexpr int kFullBarMs = 50;
// The steps of a point layer's import after the conversion, in their order: reading its
// places, putting it on the sheet (with the first frame that shows it), laying its labels out
// and drawing its first picture in bands (with the frame that shows it whole). Each step is
// followed by a frame, so that the bar shows it, and takes at most a slice's time at once.
enum class LayerStep { Reading, Putting, LayingOut, Drawing, Done };
// The steps' times, in seconds: medians of 13 imports of 50,000 labelled places on two busy
// cores, each slice with its frame. The bar gives each step its share of their sum, so that it
// keeps its pace to the end; a layer without labels has none to lay out.
constexpr double kLayerStepTimes[] = { 0.95, 0.08, 0.73, 0.17 };

// The part of the bar after the conversion that the steps before step fill.
double layerPartBefore(LayerStep step, bool labelled)
{
    double before = 0;
    double all = 0;
    for (int i = 0; i < int(LayerStep::Done); ++i) {
        const double time = i == int(LayerStep::LayingOut) && !labelled ? 0.0 : kLayerStepTimes[i];
        if (i < int(step))
            before += time;
        all += time;
    }
    return before / all;
}
// The box stays until the frame that shows the whole layer; a window that draws no frame
// (hidden meanwhile) holds it no longer than this.
constexpr int kLastFrameMs = 1000;
// Between two slices of an import, the time a frame may take before the next slice goes on
// without it: a guard for a window that draws nothing, longer than a frame takes on two busy
// cores (up to 0.1 s for the first frame of a sheet with tens of thousands of places).
constexpr int kFrameMs = 250;
std::atomic<int> s_frameGuardMs { kFrameMs };
// A held import looks this often whether it was cancelled or released.
constexpr int kHeldPoll = 10;
std::atomic<bool> s_holdPlacing { false };
std::atomic<bool> s_holdDrawing { false };
std::atomic<bool> s_holdReached { false };

// The projection text of a raster file GDAL reads with at least one band; empty for any
// other file, with reason saying why for the user. GDAL's messages about files it cannot read
// are kept quiet.
QString rasterProjection(const QString &path, QString &reason)
{
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const QByteArray name = path.toUtf8();
    GDALDatasetH dataset =
        GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    QString wkt;
    if (!dataset) {
        reason = QStringLiteral("无法读取该文件，它不是可识别的影像");
    } else {
        const char *reference = GDALGetProjectionRef(dataset);
        if (GDALGetRasterCount(dataset) < 1)
            reason = QStringLiteral("影像中没有像素数据");
        else if (reference)
            wkt = QString::fromUtf8(reference);
        if (wkt.isEmpty() && reason.isEmpty())
            reason = QStringLiteral("影像没有坐标系，无法确定它在地图上的位置");
        GDALClose(dataset);
    }
    CPLPopErrorHandler();
    return wkt;
}

bool readableReference(const QString &wkt)
{
    OGRSpatialReferenceH reference = zekraNewSpatialReference(wkt);
    if (reference)
        OSRDestroySpatialReference(reference);
    return reference != nullptr;
}

// Why a conversion into wkt gave no result: the map sheet's reference, or the data.
QString conversionFailure(const QString &wkt, bool toSheet)
{
    if (toSheet && !readableReference(wkt))
        return QStringLiteral("目标地图的坐标系无法识别");
    return toSheet ? QStringLiteral("数据无法转换到目标地图的坐标系")
                   : QStringLiteral("数据无法读取或转换");
}

// The map sheet an import goes into: that of the one selected symbol, else the sheet being
// edited; null when the user points at none.
ZMapStage *pointedSheet()
{
    const QList<ZSymbol *> selection = designer().symbolSelection();
    if (selection.size() == 1) {
        if (auto *map = qobject_cast<ZMapStage *>(selection.constFirst()->visual()))
            return map;
    }
    return qobject_cast<ZMapStage *>(designer().currentStage());
}

// A rectangle that can be mapped to and from: finite, with area.
bool hasArea(const QRectF &rect)
{
    return zIsFinite(rect) && rect.width() != 0 && rect.height() != 0;
}

// extent grown by kDataMargin of its size on every side, with the signs of like's width and
// height (north up when like's height is negative).
QRectF withMargin(const QRectF &extent, const QRectF &like)
{
    const double width = std::abs(extent.width());
    const double height = std::abs(extent.height());
    const double left = std::min(extent.left(), extent.right()) - width * kDataMargin;
    const double right = std::max(extent.left(), extent.right()) + width * kDataMargin;
    const double bottom = std::min(extent.top(), extent.bottom()) - height * kDataMargin;
    const double top = std::max(extent.top(), extent.bottom()) + height * kDataMargin;
    const bool flipX = like.width() < 0;
    const bool northUp = like.height() < 0;
    return QRectF(flipX ? right : left, northUp ? top : bottom, flipX ? left - right : right - left,
                  northUp ? bottom - top : top - bottom);
}

// Whether the page belongs to the open document: a stage of it, or the page of a symbol that
// lies, page after page, on one. A sheet whose symbol an undo took off its page is held by
// the undo stack and is not in the document.
bool inDocument(ZPage *page)
{
    return isPageOnOpenDocument(page);
}

// A converted file in the temporary folder is the import's own (never the source, which a
// conversion that had nothing to do hands back); it goes when its result is not added, with
// the folder of its own that a converted vector file has.
void removeConvertedFile(const QString &path, const QString &source)
{
    if (path.isEmpty() ||
        QFileInfo(path).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return;
    const QString folder = QDir(zekra().tempPath()).absolutePath() + QLatin1Char('/');
    const QFileInfo info(path);
    if (!info.absoluteFilePath().startsWith(folder))
        return;
    QFile::remove(info.absoluteFilePath());
    // Only an empty folder goes, and never the temporary folder itself.
    const QString parent = info.absolutePath() + QLatin1Char('/');
    if (parent != folder && parent.startsWith(folder))
        QDir().rmdir(info.absolutePath());
}

// Moves to the first point and draws lines through the others, in the map's stage units.
void appendPolyline(QPainterPath &path, const QList<QPointF> &points, ZMapStage *map)
{
    if (points.isEmpty())
        return;
    QList<QPointF> mapped = points;
    map->spatial2Stage(mapped);
    path.moveTo(mapped.constFirst());
    for (int i = 1; i < mapped.size(); ++i)
        path.lineTo(mapped.at(i));
}

} // namespace

// Named, not anonymous: the import's structs below hold it, and the core is built in batches
// of source files, where a member of an anonymous type in a named struct draws a warning.
namespace zekra_geodata_import {

// Symbols an import made that lie on no page; the list deletes those it still holds.
//
// A held list also keeps its symbols as children of an object of its own. A new symbol, like
// every element made without a parent item, starts as a child of the engine object, which
// also holds every symbol of the open document; and Qt finds a child it takes off a parent by
// walking the parent's list from the front. Were the symbols of a large import left there,
// handing each new shape to its symbol (which takes it off the engine object) would walk past
// tens of thousands of symbols. Under the list's own object the engine object stays short, and
// the symbols leave the list's object in the order they came (each found at the front): to
// their group's page once taken, or deleted with the list.
class LooseSymbols
{
public:
    explicit LooseSymbols(bool held = false) : m_holder(held ? new QObject : nullptr) { }
    ~LooseSymbols()
    {
        qDeleteAll(m_symbols);
        if (m_holder) {
            // Symbols taken and given no other owner go back to the engine object.
            const QObjectList left = m_holder->children();
            for (QObject *symbol : left)
                symbol->setParent(zekraValid() ? static_cast<QObject *>(&zekra()) : nullptr);
            delete m_holder;
        }
    }
    LooseSymbols(const LooseSymbols &) = delete;
    LooseSymbols &operator=(const LooseSymbols &) = delete;

    void append(ZSymbol *symbol)
    {
        if (!symbol)
            return;
        if (m_holder)
            symbol->setParent(m_holder);
        m_symbols.append(symbol);
    }
    QList<ZSymbol *> take()
    {
        QList<ZSymbol *> symbols;
        symbols.swap(m_symbols);
        return symbols;
    }

private:
    QList<ZSymbol *> m_symbols;
    QObject *m_holder = nullptr;
};

// A visual made ahead of its use: deleted with the last copy of the import's request that
// holds it, unless taken.
class LooseVisual
{
public:
    explicit LooseVisual(QObject *visual) : m_visual(visual) { }
    ~LooseVisual() { delete m_visual.data(); }
    LooseVisual(const LooseVisual &) = delete;
    LooseVisual &operator=(const LooseVisual &) = delete;

    QObject *take()
    {
        QObject *visual = m_visual.data();
        m_visual = nullptr;
        return visual;
    }

private:
    QPointer<QObject> m_visual;
};

} // namespace zekra_geodata_import

using zekra_geodata_import::LooseSymbols;
using zekra_geodata_import::LooseVisual;

struct ZGeodataImport::Request
{
    QString file;
    // The target reference: the sheet's, or the file's own for a new sheet.
    QString wkt;
    // The sheet the result goes on; when there was none, the page that gets a new sheet.
    bool toSheet = false;
    QPointer<ZMapStage> map;
    QPointer<ZPage> page;
    bool needShape = false;
    QString mergeField;
    QString textField;
    // Points go into one point layer (a large point file), made as the import started.
    bool asLayer = false;
    std::shared_ptr<LooseVisual> layerVisual;
    // Shared with the worker: its percent, and the user's cancel.
    std::shared_ptr<ZGeoProgress> progress;
};

// --- Imports ------------------------------------------------------------------------------------

ZGeodataImport::ZGeodataImport(ZHistory &history) : m_history(history) { }

ZGeodataImport::~ZGeodataImport() = default;

ZGeodataImport::Request ZGeodataImport::startRequest(const QString &path, ZPage *page,
                                                     const QString &sourceWkt, Request request,
                                                     int convertShare)
{
    request.file = path;
    request.page = page;
    ZMapStage *map = pointedSheet();
    request.toSheet = map != nullptr;
    request.map = map;
    request.wkt = map ? map->spatialReference() : sourceWkt;
    request.progress = std::make_shared<ZGeoProgress>();
    beginWait(path, request.progress, convertShare);
    return request;
}

bool ZGeodataImport::addImageFile(const QUrl &url, bool reportRefusal, bool blackTransparent)
{
    QString why;
    const QString path = existingLocalFile(url);
    ZPage *page = designer().designPage();
    QString sourceWkt;
    if (path.isEmpty())
        why = QStringLiteral("文件不存在");
    else if (!page)
        why = QStringLiteral("没有打开的文档");
    else
        sourceWkt = rasterProjection(path, why);
    if (sourceWkt.isEmpty()) {
        const QString file = url.isLocalFile() ? url.toLocalFile() : url.toString();
        // A plain picture offered by a drop is added as a picture by the caller: no failure.
        if (reportRefusal)
            reportFailure(file, why);
        else
            qCInfo(lcZekraHistory).noquote() << "not imported as geodata:" << file << why;
        return false;
    }

    const Request request = startRequest(path, page, sourceWkt, {}, kConvertShare);
    const QPointer<ZGeodataImport> self(this);
    ZGeoUtil::translateGeoImage(
        path, request.wkt,
        [self, request](bool ok, const QString &out, const QRectF &rect) {
            if (self)
                self->onImageTranslated(request, ok, out, rect);
        },
        request.progress, blackTransparent);
    return true;
}

bool ZGeodataImport::addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                                  const QString &textField)
{
    const QString path = existingLocalFile(url);
    if (path.isEmpty()) {
        reportFailure(url.isLocalFile() ? url.toLocalFile() : url.toString(),
                      QStringLiteral("文件不存在"));
        return false;
    }
    ZPage *page = designer().designPage();
    if (!page) {
        qCWarning(lcZekraHistory).noquote() << "addShapeFile: no design page for" << path;
        return false;
    }
    const QString sourceWkt = getVectorFileProjection(path);
    if (sourceWkt.isEmpty()) {
        reportFailure(path, QStringLiteral("无法读取该文件，或它没有坐标系"));
        return false;
    }

    Request fields;
    fields.needShape = needShape;
    fields.mergeField = mergeField;
    fields.textField = textField;
    fields.asLayer = vectorFilePointCount(path) >= kLayerFrom;
    // The point layer is made before the box shows: making it runs its template's QML, which
    // now and then takes a tenth of a second or more on a busy machine (the script engine
    // collecting its garbage), and would hold the bar still between two steps of the import.
    if (fields.asLayer)
        fields.layerVisual = std::make_shared<LooseVisual>(
            resource().createVisualByGuid(ZKnownTemplates::MapPointLayer, QVariant()));
    const double placing = fields.asLayer
        ? kLayerPointCost + (textField.isEmpty() ? 0 : kLayerLabelCost)
        : (needShape ? kShapeCost : 0) + (textField.isEmpty() ? 0 : kLabelCost);
    // The conversion reprojects only onto a sheet in another reference.
    const ZMapStage *target = pointedSheet();
    const double converting =
        target && target->spatialReference() != sourceWkt ? kConvertCost : kOpenCost;
    const int share = qRound(100 * converting / (converting + placing));
    const Request request = startRequest(path, page, sourceWkt, fields, share);
    const QPointer<ZGeodataImport> self(this);
    ZGeoUtil::translateGeoVector(
        path, request.wkt,
        [self, request](bool ok, const QString &out, const QRectF &rect) {
            if (self)
                self->onVectorTranslated(request, ok, out, rect);
        },
        request.progress);
    return true;
}

// --- Callbacks ----------------------------------------------------------------------------------

// A raster import's picture being decoded after its conversion, before it is added.
struct ZGeodataImport::PictureWait
{
    Request request;
    // The converted file, removed when the import is dropped.
    QString path;
    QRectF extent;
    ZPage *page = nullptr;
    ZSymbol *sheet = nullptr;
    ZMapStage *map = nullptr;
    ZSymbol *picture = nullptr;
    // The new sheet and the picture, deleted with the wait unless added.
    LooseSymbols made;
};

void ZGeodataImport::onImageTranslated(const Request &request, bool ok, const QString &path,
                                       const QRectF &extent)
{
    if (request.progress->cancelled || (!ok && path == ZGeoUtil::cancelledText())) {
        endWait(request.progress);
        // A result that arrived as the user cancelled is dropped as well.
        if (ok)
            removeConvertedFile(path, request.file);
        logger().showInfo(QStringLiteral("已取消导入 %1").arg(QFileInfo(request.file).fileName()));
        return;
    }
    auto fail = [&](const QString &reason) {
        endWait(request.progress);
        if (ok)
            removeConvertedFile(path, request.file);
        reportFailure(request.file, reason);
    };
    if (!ok)
        return fail(conversionFailure(request.wkt, request.toSheet));
    if (!hasArea(extent))
        return fail(QStringLiteral("数据的范围为空"));

    auto wait = std::make_shared<PictureWait>();
    wait->request = request;
    wait->path = path;
    wait->extent = extent;
    if (request.toSheet) {
        wait->map = request.map;
        if (!wait->map || !inDocument(wait->map))
            return fail(QStringLiteral("目标地图已不在文档中"));
    } else {
        wait->page = request.page;
        if (!wait->page || !inDocument(wait->page))
            return fail(QStringLiteral("文档已关闭"));
        wait->sheet = createMapStageSymbol(wait->page, request.wkt, extent);
        if (!wait->sheet)
            return fail(QStringLiteral("无法创建地图"));
        wait->made.append(wait->sheet);
        wait->map = qobject_cast<ZMapStage *>(wait->sheet->visual());
    }

    // The picture is decoded on Qt Quick's image thread: a large one would otherwise hold
    // the window (and a cancel) for as long as it decodes.
    const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(path) },
                             { QStringLiteral("openDocument"), false },
                             { QStringLiteral("canScale"), false },
                             { QStringLiteral("asynchronous"), true },
                             { QStringLiteral("rect"), wait->map->spatial2StageRect(extent) } };
    QObject *visualObject = resource().createVisualByGuid(ZKnownTemplates::ImageVisual, args);
    auto *visual = qobject_cast<ZSymbolVisual *>(visualObject);
    if (!visual) {
        delete visualObject;
        return fail(QStringLiteral("无法创建图片"));
    }
    ZSymbol *picture = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(picture, QQmlEngine::CppOwnership);
    picture->setVisual(visual, true);
    picture->setPosition(QPointF(0, 0));
    picture->setName(QFileInfo(request.file).completeBaseName());
    wait->picture = picture;
    wait->made.append(picture);
    setPlaced(request.progress, 0);
    waitForPicture(wait);
}

void ZGeodataImport::waitForPicture(const std::shared_ptr<PictureWait> &wait)
{
    const Request &request = wait->request;
    auto drop = [&](const QString &reason) {
        endWait(request.progress);
        removeConvertedFile(wait->path, request.file);
        if (reason.isEmpty())
            logger().showInfo(
                QStringLiteral("已取消导入 %1").arg(QFileInfo(request.file).fileName()));
        else
            reportFailure(request.file, reason);
        // The sheet and the picture go with the wait, which this call holds last.
    };
    if (request.progress->cancelled)
        return drop(QString());
    if (request.toSheet ? !request.map || !inDocument(request.map)
                        : !request.page || !inDocument(request.page))
        return drop(request.toSheet ? QStringLiteral("目标地图已不在文档中")
                                    : QStringLiteral("文档已关闭"));
    // Image.status: 1 ready, 2 loading, 0 no picture, 3 error.
    const int status = wait->picture->visual()->property("pictureStatus").toInt();
    // A test holds the import here until it cancels or releases it.
    if (status == 2 || zekra_test::geoPlacingHeld()) {
        QTimer::singleShot(kHeldPoll, this, [this, wait] { waitForPicture(wait); });
        return;
    }
    if (status != 1)
        return drop(QStringLiteral("无法读取转换后的影像"));

    setPlaced(request.progress, 100);
    endWait(request.progress);
    wait->made.take();
    m_history.beginMacro(kMacroText);
    if (wait->sheet)
        m_history.addSymbol(wait->page, wait->sheet);
    m_history.addSymbol(wait->map, wait->picture);
    zoomToData(request, wait->map, wait->extent);
    m_history.endMacro();
    showResult(request, wait->sheet, wait->picture);
}

struct ZGeodataImport::Placing
{
    Request request;
    // The converted file, removed when the import is dropped.
    QString path;
    QRectF extent;
    ZShpReader reader;
    QString layerName;
    // The layer's features, taken from it: each is deleted once its symbols are made, so that
    // the memory of the features read serves the symbols made from them.
    std::vector<std::unique_ptr<ZGRFeature>> features;
    // A point layer's places, read from the converted file a slice at a time instead of
    // the features; null once the file turned out to hold other geometries too.
    std::unique_ptr<ZShpPlaceStream> places;
    // The number of features, and the first one the next slice takes.
    int count = 0;
    int next = 0;
    // The part of the bar done before the features were read at once, which the rest fills.
    double donePart = 0;
    ZPage *page = nullptr;
    ZSymbol *sheet = nullptr;
    ZMapStage *map = nullptr;
    // Lines and areas go into one group; point markers and labels into another that stays
    // above the lines and areas of this and of later imports, so that no area covers a point
    // or its name. Deleted with the placing unless added.
    LooseSymbols made;
    LooseSymbols shapes { true };
    LooseSymbols points { true };
    LooseSymbols labels { true };
    ZMapLabelStyle labelStyle;
    // A point layer's places and label widths, when the points go into one.
    bool asLayer = false;
    std::vector<ZMapPointLayer::Point> layerPoints;
    QVector<float> layerWidths;
    std::unique_ptr<QFontMetricsF> layerMetrics;
};

void ZGeodataImport::onVectorTranslated(const Request &request, bool ok, const QString &path,
                                        const QRectF &extent)
{
    auto finish = [&]() { endWait(request.progress); };
    if (request.progress->cancelled || (!ok && path == ZGeoUtil::cancelledText())) {
        finish();
        if (ok)
            removeConvertedFile(path, request.file);
        logger().showInfo(QStringLiteral("已取消导入 %1").arg(QFileInfo(request.file).fileName()));
        return;
    }
    auto fail = [&](const QString &reason) {
        finish();
        reportFailure(request.file, reason);
    };
    if (!ok)
        return fail(conversionFailure(request.wkt, request.toSheet));

    auto placing = std::make_shared<Placing>();
    placing->request = request;
    placing->path = path;
    placing->extent = extent;
    // A large point file is read in the slices that place it: read at once, it would hold
    // the window (and the bar) for a good part of the import. Merged features need the whole
    // file, and are read with it.
    if (request.asLayer && request.mergeField.isEmpty()) {
        placing->places.reset(new ZShpPlaceStream);
        if (!placing->places->open(path, request.textField))
            return fail(QStringLiteral("无法读取转换后的数据"));
        placing->layerName = placing->places->layerName();
        placing->count = static_cast<int>(
            std::min<qint64>(placing->places->featureCount(), std::numeric_limits<int>::max()));
        if (placing->count == 0)
            return fail(QStringLiteral("文件中没有要素"));
    } else {
        const QString why = readFeatures(*placing);
        if (!why.isEmpty())
            return fail(why);
    }

    if (request.toSheet) {
        placing->map = request.map;
        if (!placing->map || !inDocument(placing->map))
            return fail(QStringLiteral("目标地图已不在文档中"));
    } else {
        placing->page = request.page;
        if (!placing->page || !inDocument(placing->page))
            return fail(QStringLiteral("文档已关闭"));
        if (!hasArea(extent))
            return fail(QStringLiteral("数据的范围为空"));
        placing->sheet = createMapStageSymbol(placing->page, request.wkt, extent);
        if (!placing->sheet)
            return fail(QStringLiteral("无法创建地图"));
        placing->made.append(placing->sheet);
        placing->map = qobject_cast<ZMapStage *>(placing->sheet->visual());
    }
    // A point layer only holds points: a file that has other geometries too gets symbols.
    placing->asLayer = placing->places ||
        (request.asLayer &&
         std::all_of(placing->features.cbegin(), placing->features.cend(),
                     [](const std::unique_ptr<ZGRFeature> &feature) {
                         return feature && feature->geometry() &&
                             feature->geometry()->basicType() == 1;
                     }));
    if (placing->asLayer) {
        placing->layerPoints.reserve(static_cast<size_t>(placing->count));
        placing->layerWidths.reserve(placing->count);
        placing->layerMetrics.reset(
            new QFontMetricsF(ZMapPointLayer::labelFont(placing->labelStyle)));
    }
    setPlaced(request.progress, 0);
    placeSlice(placing);
}

int ZGeodataImport::placedPercent(const Placing &placing)
{
    double part = placing.count > 0 ? double(placing.next) / placing.count : 0;
    // A point layer's places are the first part of its work.
    if (placing.asLayer)
        part *= layerPartBefore(LayerStep::Putting, !placing.request.textField.isEmpty());
    return static_cast<int>(100.0 * (placing.donePart + (1 - placing.donePart) * part));
}

QString ZGeodataImport::readFeatures(Placing &placing)
{
    if (!placing.reader.open(placing.path, placing.request.mergeField))
        return QStringLiteral("无法读取转换后的数据");
    const QList<ZGRLayer *> layers = placing.reader.layers();
    ZGRLayer *layer = layers.isEmpty() ? nullptr : layers.constFirst();
    if (!layer || !layer->hasFeatures())
        return QStringLiteral("文件中没有要素");
    placing.layerName = QString::fromUtf8(layer->name());
    const QList<ZGRFeature *> features = layer->features();
    layer->clearFeatures(false);
    placing.features.reserve(features.size());
    for (ZGRFeature *feature : features)
        placing.features.emplace_back(feature);
    placing.count = static_cast<int>(placing.features.size());
    return QString();
}

bool ZGeodataImport::readPlaces(Placing &placing, const QElapsedTimer &slice, bool held)
{
    QPointF place;
    QString text;
    do {
        switch (placing.places->next(place, text)) {
        case ZShpPlaceStream::End:
            // The layer held fewer features than it stated.
            placing.count = placing.next;
            return true;
        case ZShpPlaceStream::NotPlace: {
            // Not a point file after all: the features are read at once and get symbols, as
            // a file of mixed geometries does.
            placing.donePart = placedPercent(placing) / 100.0;
            placing.places.reset();
            placing.asLayer = false;
            placing.layerPoints = {};
            placing.layerWidths = {};
            placing.layerMetrics.reset();
            placing.next = 0;
            return readFeatures(placing).isEmpty();
        }
        case ZShpPlaceStream::Place:
            break;
        }
        placing.layerPoints.push_back({ place, text });
        placing.layerWidths.append(ZMapPointLayer::labelWidth(*placing.layerMetrics, text));
        // A layer that holds more features than it stated is read to its end.
        if (++placing.next >= placing.count)
            placing.count = placing.next + 1;
    } while (!slice.hasExpired(kSliceMs) && !(held && placing.next * 10 >= placing.count));
    return true;
}

void ZGeodataImport::placeSlice(const std::shared_ptr<Placing> &placing)
{
    const Request &request = placing->request;
    if (request.progress->cancelled)
        return endPlacing(*placing);
    // The sheet the user chose, or the page of a new sheet, may have gone between two slices.
    if (request.toSheet ? !request.map || !inDocument(request.map)
                        : !request.page || !inDocument(request.page))
        return endPlacing(*placing,
                          request.toSheet ? QStringLiteral("目标地图已不在文档中")
                                          : QStringLiteral("文档已关闭"));
    auto later = [this, placing](int wait) {
        QTimer::singleShot(wait, this, [this, placing] { placeSlice(placing); });
    };
    // The next slice once the window shows this one's bar: back to back, slices would leave
    // the window no turn to draw it, and the bar would stand still for several of them.
    auto afterSlice = [this, placing] {
        afterShownFrame(
            targetWindow(placing->request), s_frameGuardMs.load(),
            [this, placing] { placeSlice(placing); }, true);
    };
    const int count = placing->count;
    // Every symbol made, and the full bar had its turn to be drawn (see below).
    if (placing->next >= count)
        return addPlaced(*placing);
    // A test holds the import a tenth of the way until it cancels or releases it.
    const bool held = zekra_test::geoPlacingHeld();
    if (held && placing->next * 10 >= count) {
        s_holdReached = true;
        later(kHeldPoll);
        return;
    }

    // Symbols for the length of a slice (at least one feature), then the next turn.
    QElapsedTimer slice;
    slice.start();
    if (placing->places) {
        if (!readPlaces(*placing, slice, held))
            return endPlacing(*placing, QStringLiteral("无法读取转换后的数据"));
        setPlaced(request.progress, placedPercent(*placing));
        // Read to the end, the layer goes on the sheet at the next turn.
        afterSlice();
        return;
    }
    do {
        const std::unique_ptr<ZGRFeature> feature = std::move(placing->features[placing->next++]);
        if (placing->asLayer) {
            // The place in the sheet's projected units and the label with its width.
            const QString text = request.textField.isEmpty()
                ? QString()
                : QString::fromUtf8(feature->getString(request.textField.toUtf8()));
            placing->layerPoints.push_back({ feature->geometry()->center(), text });
            placing->layerWidths.append(ZMapPointLayer::labelWidth(*placing->layerMetrics, text));
            continue;
        }
        if (request.needShape) {
            ZSymbol *shape =
                createFeatureShapeSymbol(feature.get(), placing->map, request.mergeField);
            if (shape && ZMapStage::keepsPageSize(shape))
                placing->points.append(shape);
            else
                placing->shapes.append(shape);
        }
        if (!request.textField.isEmpty())
            placing->labels.append(createFeatureLabelSymbol(
                feature.get(), placing->map, request.textField, placing->labelStyle));
    } while (placing->next < count && !slice.hasExpired(kSliceMs) &&
             !(held && placing->next * 10 >= count));

    if (placing->next < count || placing->asLayer) {
        setPlaced(request.progress, placedPercent(*placing));
        afterSlice();
        return;
    }
    setPlaced(request.progress, 100);
    // The full bar is drawn before the symbols go onto the page, whose first picture of tens
    // of thousands of new symbols holds the window for a while: meanwhile the bar shows the
    // import's work done, not a stop short of it.
    later(kFullBarMs);
}

void ZGeodataImport::endPlacing(Placing &placing, const QString &reason)
{
    const Request &request = placing.request;
    endWait(request.progress);
    placing.places.reset();
    removeConvertedFile(placing.path, request.file);
    if (reason.isEmpty())
        logger().showInfo(QStringLiteral("已取消导入 %1").arg(QFileInfo(request.file).fileName()));
    else
        reportFailure(request.file, reason);
    // The symbols made so far go with the placing, which its last slice holds.
}

void ZGeodataImport::addPlaced(Placing &placing)
{
    const Request &request = placing.request;
    ZMapStage *map = placing.map;
    placing.places.reset();
    const QString layerName = placing.layerName;
    // A point layer keeps the bar until its first picture is drawn.
    if (placing.asLayer)
        return addPointLayer(placing, layerName);
    endWait(request.progress);
    ZSymbol *shapeGroup = nullptr;
    const QList<ZSymbol *> shapeSymbols = placing.shapes.take();
    if (!shapeSymbols.isEmpty()) {
        shapeGroup = createGroup(shapeSymbols, layerName);
        placing.made.append(shapeGroup);
    }
    ZSymbol *labelGroup = nullptr;
    const QList<ZSymbol *> topSymbols = placing.points.take() + placing.labels.take();
    if (!topSymbols.isEmpty()) {
        labelGroup =
            createGroup(topSymbols, shapeGroup ? layerName + QStringLiteral(" 注记") : layerName);
        ZMapLabels::markGroup(qobject_cast<ZPage *>(labelGroup->visual()), placing.labelStyle);
        placing.made.append(labelGroup);
    }
    // With neither shapes nor labels asked for, the layer still gets its (empty) group.
    if (!shapeGroup && !labelGroup) {
        shapeGroup = createGroup({}, layerName);
        placing.made.append(shapeGroup);
    }

    placing.made.take();
    m_history.beginMacro(kMacroText);
    if (placing.sheet)
        m_history.addSymbol(placing.page, placing.sheet);
    if (shapeGroup) {
        // Below the label groups already on the sheet: its z lies between them and what is
        // under them, and stays so through undo and redo.
        const double z = zBelowLabelGroups(map);
        m_history.addSymbol(map, shapeGroup);
        if (std::isfinite(z))
            shapeGroup->setZ(z);
    }
    if (labelGroup)
        m_history.addSymbol(map, labelGroup);
    zoomToData(request, map, placing.extent);
    m_history.endMacro();
    ZMapLabels::layout(map);
    showResult(request, placing.sheet, labelGroup ? labelGroup : shapeGroup);
}

// A point layer's first picture being drawn after it went on the sheet as the import's step:
// a band at a time while the box shows, its bar going on to the end; a cancel takes the step
// back off the history.
struct ZGeodataImport::Drawing
{
    Request request;
    // The converted file, removed when the import is withdrawn.
    QString path;
    QPointer<ZMapPointLayer> layer;
    // The sheet the layer went on, its labels' layout held while the import lays it out.
    QPointer<ZMapStage> map;
    // What the import added: a new sheet (or null) and the layer's symbol.
    QPointer<ZSymbol> sheet;
    QPointer<ZSymbol> symbol;
    // The import's step, the newest of the history while the layer is drawn.
    const QUndoCommand *step = nullptr;
    // The sheet's labels being laid out, between the layer's first frame and its bands.
    std::shared_ptr<ZMapLabels::LayoutRun> layout;
    bool laidOut = false;
    bool ended = false;
};

void ZGeodataImport::addPointLayer(Placing &placing, const QString &name)
{
    const Request &request = placing.request;
    ZMapStage *map = placing.map;
    QObject *made = request.layerVisual ? request.layerVisual->take() : nullptr;
    if (!made)
        made = resource().createVisualByGuid(ZKnownTemplates::MapPointLayer, QVariant());
    auto *layer = qobject_cast<ZMapPointLayer *>(made);
    if (!layer) {
        delete made;
        endWait(request.progress);
        removeConvertedFile(placing.path, request.file);
        reportFailure(request.file, QStringLiteral("无法创建点图层"));
        return;
    }
    layer->setPoints(std::move(placing.layerPoints), placing.labelStyle, request.needShape,
                     std::move(placing.layerWidths));
    // From its first frame on the sheet the layer shows only what the bands drew: a frame of
    // the whole would hold the window for the time all the bands take.
    layer->painter()->beginSteps();
    ZSymbol *symbol = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
    symbol->setVisual(layer, true);
    symbol->setPosition(QPointF(0, 0));
    symbol->setName(name);
    placing.made.take();
    QUndoStack *stack = m_history.undoStack();
    const int before = stack->index();
    // The import lays the labels out itself, a part at a time.
    map->holdLabelLayout(true);
    m_history.beginMacro(kMacroText);
    if (placing.sheet)
        m_history.addSymbol(placing.page, placing.sheet);
    // Above the areas and lines, as a label group is.
    m_history.addSymbol(map, symbol);
    zoomToData(request, map, placing.extent);
    m_history.endMacro();

    auto drawing = std::make_shared<Drawing>();
    drawing->request = request;
    drawing->path = placing.path;
    drawing->layer = layer;
    drawing->map = map;
    drawing->sheet = placing.sheet;
    drawing->symbol = symbol;
    if (stack->index() == before + 1)
        drawing->step = stack->command(before);
    setPlaced(request.progress,
              int(100 * layerPartBefore(LayerStep::LayingOut, !request.textField.isEmpty())));
    // Each step in a turn of its own, after the frame that showed the one before: the sheet
    // with the layer (its first frame), the labels laid out a slice at a time, then the
    // bands; the result is selected once the box has gone.
    afterFrame(drawing, [this, drawing] {
        drawing->layout = ZMapLabels::beginLayout(drawing->map);
        layoutSlice(drawing);
    });
}

void ZGeodataImport::layoutSlice(const std::shared_ptr<Drawing> &drawing)
{
    const bool done = ZMapLabels::continueLayout(*drawing->layout, kSliceMs);
    const bool labelled = !drawing->request.textField.isEmpty();
    const double from = layerPartBefore(LayerStep::LayingOut, labelled);
    const double to = layerPartBefore(LayerStep::Drawing, labelled);
    const double part = done ? to : from + (to - from) * ZMapLabels::layoutDone(*drawing->layout);
    setPlaced(drawing->request.progress, int(100 * part));
    if (!done) {
        afterFrame(drawing, [this, drawing] { layoutSlice(drawing); });
        return;
    }
    drawing->layout.reset();
    drawing->laidOut = true;
    if (drawing->map)
        drawing->map->holdLabelLayout(false);
    afterFrame(drawing, [this, drawing] { drawSlice(drawing); });
}

void ZGeodataImport::afterFrame(const std::shared_ptr<Drawing> &drawing,
                                const std::function<void()> &next, bool ended)
{
    auto go = [this, drawing, next, ended] {
        if (ended) {
            next();
            return;
        }
        if (drawing->ended)
            return;
        if (drawing->request.progress->cancelled)
            return withdrawDrawing(drawing);
        next();
    };
    ZMapPointLayerPainter *painter = drawing->layer ? drawing->layer->painter() : nullptr;
    // Unlike the places' slices, a step of the layer waits until its frame is on the screen:
    // the frames of a sheet holding the new layer are the costly ones, and a step run while
    // one is drawn takes the processor from it, so that on a busy machine the last part of
    // the bar would pass while the screen hardly shows it.
    afterShownFrame(painter ? painter->window() : nullptr, s_frameGuardMs.load(), go);
}

void ZGeodataImport::afterShownFrame(QQuickWindow *window, int timeout,
                                     const std::function<void()> &next, bool synchronized)
{
    // Called once: at the frame, or after the timeout when the window draws none. Only a
    // frame synchronized after this call shows the scene as it stands now: a frame the render
    // thread was drawing meanwhile took the scene over before, with the bar's old length.
    // The render thread of a threaded render loop emits both signals; the GUI thread waits
    // for it while they synchronize. Waiting for the synchronization alone lets the GUI
    // thread go on with the next slice while that frame is drawn.
    struct Wait
    {
        std::atomic<bool> synced { false };
        bool done = false;
        QMetaObject::Connection sync;
        QMetaObject::Connection frame;
    };
    auto wait = std::make_shared<Wait>();
    auto go = [this, next, wait] {
        if (wait->done)
            return;
        wait->done = true;
        disconnect(wait->sync);
        disconnect(wait->frame);
        next();
    };
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, this, go);
        return;
    }
    wait->sync = connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this, wait, go, synchronized] {
            wait->synced = true;
            if (synchronized)
                QMetaObject::invokeMethod(this, go, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    wait->frame = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, wait, go] {
            if (wait->synced)
                QMetaObject::invokeMethod(this, go, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
    QTimer::singleShot(timeout, this, go);
}

QQuickWindow *ZGeodataImport::targetWindow(const Request &request)
{
    QQuickItem *target = request.toSheet ? static_cast<QQuickItem *>(request.map.data())
                                         : static_cast<QQuickItem *>(request.page.data());
    return target ? target->window() : nullptr;
}

void ZGeodataImport::drawSlice(const std::shared_ptr<Drawing> &drawing)
{
    if (drawing->ended)
        return;
    const Request &request = drawing->request;
    if (request.progress->cancelled)
        return withdrawDrawing(drawing);
    ZMapPointLayer *layer = drawing->layer.data();
    ZMapPointLayerPainter *painter = layer ? layer->painter() : nullptr;
    QQuickWindow *window = painter ? painter->window() : nullptr;
    // Nothing shows it (a document without a window, a layer taken away meanwhile): the
    // import is done.
    if (!window || !window->isExposed() || !painter->isVisible())
        return endDrawing(drawing);
    // A test holds the import here until it cancels or releases it.
    if (s_holdDrawing) {
        s_holdReached = true;
        QTimer::singleShot(kHeldPoll, this, [this, drawing] { drawSlice(drawing); });
        return;
    }
    QElapsedTimer slice;
    slice.start();
    bool done = false;
    do
        done = painter->drawStep();
    while (!done && !slice.hasExpired(kSliceMs));
    const double before = layerPartBefore(LayerStep::Drawing, !request.textField.isEmpty());
    const double part = before + (1 - before) * (done ? 1.0 : painter->stepsDone());
    setPlaced(request.progress, int(100 * part));
    if (!done) {
        afterFrame(drawing, [this, drawing] { drawSlice(drawing); });
        return;
    }
    // The box goes once the frame showing the whole layer (and the full bar) is out.
    afterShownFrame(window, kLastFrameMs, [this, drawing] { endDrawing(drawing); });
}

void ZGeodataImport::endDrawing(const std::shared_ptr<Drawing> &drawing)
{
    if (drawing->ended)
        return;
    drawing->ended = true;
    if (drawing->layer)
        drawing->layer->painter()->endSteps();
    drawing->layout.reset();
    if (drawing->map && !drawing->laidOut) {
        // Ended before its labels were laid out: at once.
        drawing->map->holdLabelLayout(false);
        ZMapLabels::layout(drawing->map);
    }
    endWait(drawing->request.progress);
    logger().showInfo(QStringLiteral("已导入 %1").arg(QFileInfo(drawing->request.file).fileName()));
    // Selected once the box has gone: the property strip that shows what is selected takes a
    // frame of its own, which the box would otherwise wait for with its bar full.
    afterFrame(
        drawing,
        [this, drawing] {
            if (drawing->symbol && drawing->symbol->page())
                showResult(drawing->request, drawing->sheet, drawing->symbol);
        },
        true);
}

void ZGeodataImport::withdrawDrawing(const std::shared_ptr<Drawing> &drawing)
{
    // Only while the import's step is still the newest: the stack deletes an obsolete step
    // as it redoes it, so undone and marked obsolete it leaves no step to redo.
    QUndoStack *stack = m_history.undoStack();
    const int top = stack->index();
    if (!drawing->step || top != stack->count() || top < 1 ||
        stack->command(top - 1) != drawing->step)
        return endDrawing(drawing);
    drawing->ended = true;
    if (drawing->layer)
        drawing->layer->painter()->endSteps();
    drawing->layout.reset();
    if (drawing->map)
        drawing->map->holdLabelLayout(false);
    stack->undo();
    const_cast<QUndoCommand *>(drawing->step)->setObsolete(true);
    stack->redo();
    removeConvertedFile(drawing->path, drawing->request.file);
    endWait(drawing->request.progress);
    logger().showInfo(
        QStringLiteral("已取消导入 %1").arg(QFileInfo(drawing->request.file).fileName()));
}

ZSymbol *ZGeodataImport::createGroup(const QList<ZSymbol *> &symbols, const QString &name)
{
    auto *groupPage = new ZPage();
    ZSymbol *group = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(group, QQmlEngine::CppOwnership);
    group->setVisual(groupPage, true);
    group->setPosition(QPointF(0, 0));
    group->setName(name);
    groupPage->appendSymbols(symbols);
    // The group's page owns its symbols from now on (see LooseSymbols).
    for (ZSymbol *symbol : symbols)
        symbol->setParent(groupPage);
    return group;
}

double ZGeodataImport::zBelowLabelGroups(ZMapStage *map) const
{
    double lowest = std::numeric_limits<double>::infinity();
    const QList<ZSymbol *> children = map->symbolChildren();
    for (const ZSymbol *child : children) {
        if (ZMapLabels::labelGroupOf(child) || ZMapPointLayers::layerOf(child))
            lowest = std::min(lowest, child->z());
    }
    if (!std::isfinite(lowest))
        return lowest;
    double under = lowest - 1;
    for (const ZSymbol *child : children) {
        if (child->z() < lowest)
            under = std::max(under, child->z());
    }
    return (under + lowest) / 2;
}

void ZGeodataImport::zoomToData(const Request &request, ZMapStage *map, const QRectF &extent)
{
    // A new sheet already shows the data with a margin; a sheet the user chose is zoomed in
    // when the data would be a small part of it.
    if (!request.toSheet || !map || !hasArea(extent))
        return;
    const QRectF shown = map->spatialPosition();
    if (!hasArea(shown))
        return;
    const double share = std::max(std::abs(extent.width() / shown.width()),
                                  std::abs(extent.height() / shown.height()));
    if (share >= kSmallShare)
        return;
    const QRectF target = map->fittedExtent(withMargin(extent, shown));
    if (!target.isNull())
        m_history.modifyItemAttribute(map, QStringLiteral("spatialPosition"), target);
}

void ZGeodataImport::showResult(const Request &request, ZSymbol *sheet, ZSymbol *result)
{
    // This line also replaces the note of an import that failed before.
    logger().showInfo(QStringLiteral("已导入 %1").arg(QFileInfo(request.file).fileName()));
    // A new sheet is selected; into a selected sheet, that sheet stays selected; into the
    // sheet being edited, the result is.
    ZSymbol *shown = sheet ? sheet : result;
    ZSymbol *pointed = request.map ? request.map->symbolParent() : nullptr;
    if (shown->page() != designer().designPage() && pointed)
        shown = pointed;
    if (shown->page() == designer().designPage())
        designer().select(shown, true);
}

// --- Building the symbols -----------------------------------------------------------------------

ZSymbol *ZGeodataImport::createMapStageSymbol(ZPage *page, const QString &wkt, const QRectF &extent)
{
    if (!page || !hasArea(extent))
        return nullptr;
    // The page's own size; a group page entered for editing has none of its own, its stage
    // has.
    QSizeF size = page->size();
    if (!(size.width() > 0 && size.height() > 0) && page->stage())
        size = page->stage()->size();
    const double extentWidth = std::abs(extent.width());
    const double extentHeight = std::abs(extent.height());
    double width = 0;
    double height = 0;
    if (extentWidth > extentHeight) {
        width = size.width() * 0.5;
        height = extentHeight * width / extentWidth;
    } else {
        height = size.height() * 0.5;
        width = extentWidth * height / extentHeight;
    }
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return nullptr;

    const QVariantMap args { { QStringLiteral("spatialReference"), wkt },
                             { QStringLiteral("spatialPosition"), withMargin(extent, extent) },
                             { QStringLiteral("content"), QRectF(0, 0, width, height) } };
    QObject *made = resource().createVisualByGuid(ZKnownTemplates::MapSheet, args);
    auto *map = qobject_cast<ZMapStage *>(made);
    if (!map) {
        delete made;
        return nullptr;
    }
    ZSymbol *symbol = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
    symbol->setVisual(map, true);
    symbol->setPosition(QPointF(0, 0));
    return symbol;
}

ZSymbol *ZGeodataImport::createFeatureShapeSymbol(ZGRFeature *feature, ZMapStage *map,
                                                  const QString &nameField)
{
    const ZGRGeometry *geometry = feature ? feature->geometry() : nullptr;
    if (!geometry || !map)
        return nullptr;
    // The import's shapes are not collected as used styles: each has a colour of its own, and
    // thousands of them would crowd the styles in use (the shapes of a document that opens are
    // not collected either). A style the user gives one of them later is collected as usual.
    const ZUsedShapeStylesPause notCollected;
    // A multi-part geometry is drawn as the kind of its parts: merged lines stay lines.
    const int kind = geometry->basicType();
    ZStyleShape *shape = kind == 1 ? createPointMarkerShape(map->spatial2Stage(geometry->center()))
                                   : createPathShape(geometryToPath(geometry, map), kind);
    if (!shape)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    // Without a value the group's page names the shape as a new one ("形状1").
    const QString name = QString::fromUtf8(feature->getString(nameField.toUtf8()));
    if (!name.isEmpty())
        symbol->setName(name);
    return symbol;
}

ZSymbol *ZGeodataImport::createFeatureLabelSymbol(ZGRFeature *feature, ZMapStage *map,
                                                  const QString &textField,
                                                  const ZMapLabelStyle &style)
{
    if (!feature || !feature->geometry() || !map || textField.isEmpty())
        return nullptr;
    const QString text = QString::fromUtf8(feature->getString(textField.toUtf8()));
    if (text.isEmpty())
        return nullptr;
    QObject *made = nullptr;
    {
        // The shape comes with its updates held, released below once it is styled.
        const ZTextShape::NewShapesHeld held;
        made = resource().createVisualByGuid(ZKnownTemplates::TextShape, QVariant());
    }
    auto *shape = qobject_cast<ZStyleShape *>(made);
    auto *outline = shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
    if (!outline) {
        delete made;
        return nullptr;
    }
    // The size first: the text is then laid out at it; the shape's box once for both.
    shape->holdUpdates();
    ZMapLabels::styleShape(shape, style);
    outline->setArgumentText(text);
    shape->releaseUpdates();
    // A label stays readable at any zoom: it keeps its size and follows its point.
    ZMapStage::setKeepsPageSize(shape, true);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setName(text);
    symbol->setPosition(QPointF(0, 0));
    ZMapLabels::placeAt(symbol, map->spatial2Stage(feature->center()), style);
    return symbol;
}

QPainterPath ZGeodataImport::geometryToPath(const ZGRGeometry *geometry, ZMapStage *map) const
{
    QPainterPath path;
    if (!geometry || !map)
        return path;
    if (const auto *multi = dynamic_cast<const ZGRMultiGeometry *>(geometry)) {
        for (const ZGRGeometry *part : multi->parts())
            path.addPath(geometryToPath(part, map));
        return path;
    }
    appendPolyline(path, geometry->points(), map);
    // Holes are sub-paths of their own: the shape's odd-even fill leaves them open.
    if (const auto *polygon = dynamic_cast<const ZGRPolygon *>(geometry)) {
        for (const ZGRRing *hole : polygon->holes()) {
            if (hole)
                appendPolyline(path, hole->points(), map);
        }
    }
    return path;
}

ZStyleShape *ZGeodataImport::createPointMarkerShape(const QPointF &centre)
{
    // The rectangle template's shape, made directly: a point import makes tens of thousands of
    // markers, and running the template's QML for each would take most of its time. What the
    // template's QML does is done here in its order (square corners, then the rectangle its
    // creation arguments give), so a marker is the template's rectangle: it saves as one and
    // opens as one.
    auto *rectangle = new ZRectangle();
    rectangle->setRadiu(0);
    auto *shape =
        qobject_cast<ZStyleShape *>(ZShape::createShape(rectangle, QStringLiteral("Style")));
    if (!shape) {
        delete rectangle;
        return nullptr;
    }
    shape->setGuidTemplate(kRectangleGuid);
    const QRectF rect(centre.x() - kMarkerSize / 2, centre.y() - kMarkerSize / 2, kMarkerSize,
                      kMarkerSize);
    rectangle->setControlPoint(0, rect.topLeft(), 0, true);
    rectangle->setControlPoint(2, rect.bottomRight(), 0, true);
    rectangle->resetEditorRect(rect, false);
    // A marker is a symbol of the point, not an area of the map: it keeps its size.
    ZMapStage::setKeepsPageSize(shape, true);
    return shape;
}

ZStyleShape *ZGeodataImport::createPathShape(const QPainterPath &path, int kind)
{
    if (path.isEmpty())
        return nullptr;
    QObject *made = resource().createVisualByGuid(ZResource::defaltShapeGroup(), QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(made);
    if (!shape || !qobject_cast<ZShapePath *>(shape->geometry())) {
        delete made;
        return nullptr;
    }
    // Lines are drawn unfilled in a random colour, areas filled in a random colour without an
    // outline; other kinds keep the template's style.
    QBrush brush = shape->brush();
    QPen pen = shape->pen();
    QBrush stroke = pen.brush();
    if (kind == 2) {
        brush.setStyle(Qt::NoBrush);
        stroke.setColor(randomColor());
    } else if (kind == 3 || kind == 4 || kind == 5) {
        stroke.setStyle(Qt::NoBrush);
        brush.setColor(randomColor());
    }
    pen.setBrush(stroke);
    // Outline, box and colours in one step: one stroke area and box, not one per setter.
    shape->setPathAndStyle(path, path.boundingRect(), brush, pen);
    return shape;
}

// --- Wait indicator -----------------------------------------------------------------------------

void ZGeodataImport::beginWait(const QString &file, const std::shared_ptr<ZGeoProgress> &progress,
                               int convertShare)
{
    m_running.append({ file, progress, -1, qBound(1, convertShare, 100) });
    if (m_running.size() == 1) {
        zekra().showWaitProgress();
        if (!m_percentTimer) {
            m_percentTimer = new QTimer(this);
            m_percentTimer->setInterval(kPercentInterval);
            connect(m_percentTimer, &QTimer::timeout, this, &ZGeodataImport::updatePercent);
        }
        m_percentTimer->start();
    }
    m_percent = importPercent();
    emit m_history.geoImportChanged();
}

void ZGeodataImport::endWait(const std::shared_ptr<ZGeoProgress> &progress)
{
    for (int i = 0; i < m_running.size(); ++i) {
        if (m_running.at(i).progress == progress) {
            m_running.removeAt(i);
            break;
        }
    }
    if (m_running.isEmpty()) {
        m_percentTimer->stop();
        zekra().hideWaitProgress();
    }
    m_percent = importPercent();
    emit m_history.geoImportChanged();
}

void ZGeodataImport::setPlaced(const std::shared_ptr<ZGeoProgress> &progress, int percent)
{
    for (Running &running : m_running) {
        if (running.progress == progress)
            running.placed = std::max(running.placed, percent);
    }
    updatePercent();
}

void ZGeodataImport::updatePercent()
{
    const int percent = importPercent();
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit m_history.geoImportChanged();
}

QString ZGeodataImport::importText() const
{
    if (m_running.isEmpty())
        return QString();
    const bool cancelling =
        std::all_of(m_running.cbegin(), m_running.cend(),
                    [](const Running &running) { return running.progress->cancelled.load(); });
    if (cancelling)
        return QStringLiteral("正在取消导入…");
    const QString name = QFileInfo(m_running.constFirst().file).fileName();
    if (m_running.size() == 1)
        return QStringLiteral("正在导入 %1…").arg(name);
    return QStringLiteral("正在导入 %1 等 %2 个文件…").arg(name).arg(m_running.size());
}

int ZGeodataImport::importPercent() const
{
    if (m_running.isEmpty())
        return -1;
    int sum = 0;
    for (const Running &running : m_running) {
        const int share = running.convertShare;
        if (running.placed >= 0) {
            sum += share + qBound(0, running.placed, 100) * (100 - share) / 100;
            continue;
        }
        const int percent = running.progress->percent.load();
        if (percent < 0)
            return -1;
        sum += qBound(0, percent, 100) * share / 100;
    }
    return sum / m_running.size();
}

bool ZGeodataImport::cancelImports()
{
    if (m_running.isEmpty())
        return false;
    for (const Running &running : m_running)
        running.progress->cancelled = true;
    emit m_history.geoImportChanged();
    return true;
}

void ZGeodataImport::reportFailure(const QString &file, const QString &reason)
{
    // Without the geodata module every file fails to read: the user is told why.
    const QString moduleError = zekraGeodataError();
    const QString text =
        QStringLiteral("地理数据未能导入：%1（%2）")
            .arg(QFileInfo(file).fileName(), moduleError.isEmpty() ? reason : moduleError);
    qCWarning(lcZekraHistory).noquote() << text;
    logger().showInfo(text);
    emit m_history.geoImportFailed(text);
}

namespace zekra_test {
void holdGeoPlacing(bool hold)
{
    s_holdPlacing = hold;
    s_holdReached = false;
}

bool geoPlacingHeld()
{
    return s_holdPlacing.load();
}

void holdGeoDrawing(bool hold)
{
    s_holdDrawing = hold;
    s_holdReached = false;
}

bool geoPlacingHoldReached()
{
    return s_holdReached.load();
}

void setGeoFrameGuard(int ms)
{
    s_frameGuardMs = ms > 0 ? ms : kFrameMs;
}
} // namespace zekra_test
