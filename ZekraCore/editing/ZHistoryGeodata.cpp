// The history's geodata imports: a georeferenced raster becomes a picture on a map sheet, a
// vector file becomes shape and label symbols grouped on a map sheet. The conversion runs on a
// worker thread; its callback adds the result as one step.
#include "editing/ZHistory.h"

#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "geo/GeoReader/ZGRFeature.h"
#include "geo/GeoReader/ZGRLayer.h"
#include "geo/GeoReader/ZGRMultiGeometry.h"
#include "geo/GeoReader/ZGRPolygon.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/GeoReader/ZShpReader.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <cpl_error.h>
#include <gdal.h>

#include <cmath>
#include <memory>

namespace {

// Imports a georeferenced raster or vector file as symbols on a map sheet and adds the result as a
// single undo step. Each import has two halves. The first checks the file, stores the target in a
// GeoRequest and starts a conversion; the second runs when that conversion reports back, tests
// that the target is still in the document, builds the symbols and adds them. Between the halves
// the document may change, so targets are held as QPointers. New symbols stay in LooseSymbols
// until the macro starts, so an early return deletes them. A shared counter keeps the wait
// indicator up while imports overlap.
const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
// The step list looks this exact text up to show its Chinese name, so a changed text here would no
// longer be found in that table.
const QString kMacroText = QStringLiteral("add geo data");
// Width and height of a point marker, in the map's stage units, so markers have the same size
// whatever the extent of the data.
constexpr double kMarkerSize = 6;
// Pages above a page are followed this far up before it counts as outside the document.
constexpr int kMaxPageDepth = 256;

// The local file a URL names, when it is an existing regular file; empty otherwise.
QString existingLocalFile(const QUrl &url)
{
    // A web or resource URL ends here as an empty path, which the callers treat like a missing
    // file.
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    // A directory also exists, so the test is isFile() and not exists().
    return QFileInfo(path).isFile() ? path : QString();
}

// The projection text of a raster file GDAL reads with at least one band; empty for any
// other file. GDAL's messages about files it cannot read are kept quiet.
QString rasterProjection(const QString &path)
{
    // The quiet handler goes on GDAL's handler stack and has to come off again below. A return
    // between the push and the pop would leave GDAL's messages silenced for later calls.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const QByteArray name = path.toUtf8();
    GDALDatasetH dataset =
        GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    QString wkt;
    if (dataset) {
        // The returned text belongs to the dataset, so it is copied into wkt before GDALClose()
        // and must not be read afterwards.
        const char *reference = GDALGetProjectionRef(dataset);
        // A raster without a projection also gives an empty text, so the caller cannot tell it
        // from an unreadable file and refuses both.
        if (GDALGetRasterCount(dataset) > 0 && reference)
            wkt = QString::fromUtf8(reference);
        GDALClose(dataset);
    }
    CPLPopErrorHandler();
    return wkt;
}

bool isFiniteRect(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
        std::isfinite(rect.height());
}

// A rectangle that can be mapped to and from: finite, with area.
bool hasArea(const QRectF &rect)
{
    // NaN compares unequal to zero, so the zero tests alone would let it through. Negative widths
    // and heights pass, because an extent may run downwards or to the left.
    return isFiniteRect(rect) && rect.width() != 0 && rect.height() != 0;
}

// Whether the page belongs to the open document: a stage of it, or the page of a symbol that
// lies, page after page, on one. A sheet whose symbol an undo took off its page is held by
// the undo stack and is not in the document.
bool inDocument(ZPage *page)
{
    ZDocument &doc = document();
    // The walk goes from the page to the symbol showing it, then to that symbol's page, and so on
    // up. For a sheet inside a group on a stage it takes three rounds: sheet, group page, stage.
    // The depth limit ends it even if the pages formed a loop.
    for (int depth = 0; page && depth < kMaxPageDepth; ++depth) {
        ZSymbol *owner = page->symbolParent();
        if (!owner) {
            // Without an owning symbol this is the top of the chain. Being a stage is not enough:
            // it must also be one the open document lists, as a removed stage can still exist as
            // an object.
            auto *stage = qobject_cast<ZStage *>(page);
            return stage && (stage == doc.mainStage() || doc.stages().contains(stage));
        }
        // A symbol that is off its page gives null here, which ends the loop and leads to false.
        page = owner->page();
    }
    return false;
}

// The file a converted raster was written to is the import's own, in the temporary folder;
// it goes when its picture is not added.
void removeConvertedFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // The closing slash keeps a sibling folder from matching: with "/tmp/zekra" as the folder,
    // "/tmp/zekra2/a.tif" does not start with "/tmp/zekra/". A path that does not start with the
    // folder, such as the user's own source file, is left in place.
    const QString folder = QDir(zekra().tempPath()).absolutePath() + QLatin1Char('/');
    if (QFileInfo(path).absoluteFilePath().startsWith(folder))
        QFile::remove(path);
}

void showImportFailure(const QString &file, const QString &reason)
{
    // Both values go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a file named "a%2.tif" would have its own "%2" replaced by the reason.
    logger().showInfo(
        QStringLiteral("地理数据未能导入：%1（%2）").arg(QFileInfo(file).fileName(), reason));
}

// Symbols an import made that lie on no page; the list deletes those it still holds.
class LooseSymbols
{
public:
    LooseSymbols() = default;
    ~LooseSymbols() { qDeleteAll(m_symbols); }
    // Two lists holding the same pointers would delete each symbol twice, so copying is ruled out.
    LooseSymbols(const LooseSymbols &) = delete;
    LooseSymbols &operator=(const LooseSymbols &) = delete;

    // Null is ignored, so the results of the create functions can be passed in directly even when
    // a feature gave no symbol.
    void append(ZSymbol *symbol)
    {
        if (symbol)
            m_symbols.append(symbol);
    }
    // Hands the symbols over and leaves the list empty, so the destructor has nothing left to
    // delete. Whoever calls this is responsible for them from then on.
    QList<ZSymbol *> take()
    {
        QList<ZSymbol *> symbols;
        symbols.swap(m_symbols);
        return symbols;
    }

private:
    QList<ZSymbol *> m_symbols;
};

// Moves to the first point and draws lines through the others, in the map's stage units.
void appendPolyline(QPainterPath &path, const QList<QPointF> &points, ZMapStage *map)
{
    if (points.isEmpty())
        return;
    // The conversion works in place, so it gets a copy and the feature's own points keep their
    // spatial coordinates.
    QList<QPointF> mapped = points;
    map->spatial2Stage(mapped);
    // A single point leaves only a move in the path, which QPainterPath still reports as empty;
    // createPathShape() then refuses it.
    path.moveTo(mapped.constFirst());
    for (int i = 1; i < mapped.size(); ++i)
        path.lineTo(mapped.at(i));
}

} // namespace

// What an import must remember until its conversion ends. The callback captures it by value, since
// the function that filled it has long returned by then.
struct ZHistory::GeoRequest
{
    // The file the user chose, not the converted one; failure messages and the picture's name come
    // from it.
    QString file;
    // The target reference: the sheet's, or the file's own for a new sheet.
    QString wkt;
    // The sheet the result goes on; when there was none, the page that gets a new sheet.
    bool toSheet = false;
    // Becomes null if the sheet is deleted during the conversion. Because it is also null when
    // there was no sheet, toSheet is kept separately to tell the two cases apart.
    QPointer<ZMapStage> map;
    QPointer<ZPage> page;
    bool needShape = false;
    // Passed to the reader when it opens the converted file, and also the field that names the
    // shapes.
    QString mergeField;
    // The field the labels are read from; when empty, no labels are made.
    QString textField;
};

// --- Imports ------------------------------------------------------------------------------------

bool ZHistory::addGeoImageFile(const QUrl &url)
{
    // Returns true once the conversion has started, not when the picture is there. Everything that
    // returns false does so before the wait indicator is raised, so nothing has to be undone.
    const QString path = existingLocalFile(url);
    ZPage *page = designer().designPage();
    if (path.isEmpty() || !page)
        return false;
    const QString sourceWkt = rasterProjection(path);
    if (sourceWkt.isEmpty())
        return false;

    GeoRequest request;
    request.file = path;
    request.page = page;
    auto *map = qobject_cast<ZMapStage *>(designer().currentStage());
    request.toSheet = map != nullptr;
    request.map = map;
    // On an existing sheet the raster is converted to the sheet's reference so that it lines up
    // with what is there. A new sheet takes the file's own reference.
    request.wkt = map ? map->spatialReference() : sourceWkt;

    // Raised before the conversion starts, so that the lowering in the callback has a matching
    // count.
    beginGeoWait();
    const QPointer<ZHistory> self(this);
    ZGeoUtil::translateGeoImage(path, request.wkt,
                                [self, request](bool ok, const QString &out, const QRectF &rect) {
                                    // The history may be destroyed while the conversion runs; the
                                    // result is then dropped.
                                    if (self)
                                        self->onGeoImageTranslated(request, ok, out, rect);
                                });
    return true;
}

// Starts a vector import. Unlike the image import it has no return value, so a missing file or
// projection is reported to the user from here; without a design page it returns silently. The
// result arrives in onGeoVectorTranslated().
void ZHistory::addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                            const QString &textField)
{
    const QString path = existingLocalFile(url);
    if (path.isEmpty()) {
        showImportFailure(url.toString(), QStringLiteral("文件不存在"));
        return;
    }
    ZPage *page = designer().designPage();
    if (!page)
        return;
    const QString sourceWkt = getVectorFileProjection(path);
    if (sourceWkt.isEmpty()) {
        showImportFailure(path, QStringLiteral("没有投影"));
        return;
    }

    GeoRequest request;
    request.file = path;
    request.page = page;
    auto *map = qobject_cast<ZMapStage *>(designer().currentStage());
    request.toSheet = map != nullptr;
    request.map = map;
    request.wkt = map ? map->spatialReference() : sourceWkt;
    request.needShape = needShape;
    request.mergeField = mergeField;
    request.textField = textField;

    beginGeoWait();
    const QPointer<ZHistory> self(this);
    ZGeoUtil::translateGeoVector(path, request.wkt,
                                 [self, request](bool ok, const QString &out, const QRectF &rect) {
                                     if (self)
                                         self->onGeoVectorTranslated(request, ok, out, rect);
                                 });
}

// --- Callbacks ----------------------------------------------------------------------------------

void ZHistory::onGeoImageTranslated(const GeoRequest &request, bool ok, const QString &path,
                                    const QRectF &extent)
{
    // Done first, so that every later return, failures included, has already taken its import off
    // the count.
    endGeoWait();
    auto fail = [&](const QString &reason) {
        // After a failed conversion there is no result to remove, so only a successful one has its
        // file deleted.
        if (ok)
            removeConvertedFile(path);
        showImportFailure(request.file, reason);
    };
    if (!ok)
        return fail(QStringLiteral("转换失败"));
    if (!hasArea(extent))
        return fail(QStringLiteral("范围为空"));

    // Declared before the first symbol is made, so that each failure return below deletes a sheet
    // already built.
    LooseSymbols made;
    ZPage *page = nullptr;
    ZSymbol *sheet = nullptr;
    ZMapStage *map = nullptr;
    if (request.toSheet) {
        map = request.map;
        // A non-null pointer is not enough: a sheet whose insertion was undone can still exist,
        // and a picture added to it would not be seen in the document.
        if (!map || !inDocument(map))
            return fail(QStringLiteral("地图已不存在"));
    } else {
        page = request.page;
        if (!page || !inDocument(page))
            return fail(QStringLiteral("文档已关闭"));
        sheet = createMapStageSymbol(page, request.wkt, extent);
        if (!sheet)
            return fail(QStringLiteral("无法创建地图"));
        made.append(sheet);
        map = qobject_cast<ZMapStage *>(sheet->visual());
    }

    // The place on the map is given by the rectangle, converted to stage units through the target
    // sheet. This is why the sheet has to exist before the picture is made, and why the picture's
    // position can stay at the origin.
    const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(path) },
                             { QStringLiteral("openDocument"), false },
                             { QStringLiteral("canScale"), false },
                             { QStringLiteral("rect"), map->spatial2StageRect(extent) } };
    QObject *visualObject = resource().createVisualByGuid(ZKnownTemplates::ImageVisual, args);
    auto *visual = qobject_cast<ZSymbolVisual *>(visualObject);
    if (!visual) {
        // Covers an object of the wrong type as well as null, for which delete does nothing.
        delete visualObject;
        return fail(QStringLiteral("无法创建图片"));
    }
    ZSymbol *picture = ZSymbol::createSymbol();
    // Without this, the QML engine could take the symbol for its own and collect it while the
    // document or the undo stack still uses it.
    QQmlEngine::setObjectOwnership(picture, QQmlEngine::CppOwnership);
    picture->setVisual(visual, true);
    picture->setPosition(QPointF(0, 0));
    picture->setName(QFileInfo(request.file).completeBaseName());
    made.append(picture);

    // From here on the symbols are the business of addSymbol(). Were they still in the list, its
    // destructor would delete them at the end of this function although they lie on a page.
    made.take();
    beginMacro(kMacroText);
    // The sheet goes on its page before the picture goes on the sheet. Both are in one macro, so
    // one undo takes back the whole import.
    if (sheet)
        addSymbol(page, sheet);
    addSymbol(map, picture);
    endMacro();

    ZSymbol *shown = sheet ? sheet : picture;
    // The user may have gone to another page during the conversion, so the new symbol is selected
    // only if it lies on the page being edited now.
    if (shown->page() == designer().designPage())
        designer().select(shown, true);
}

// Second half of the vector import: reads the converted file, turns its features into shapes and
// labels, and adds them as one group, on a new sheet if there was none.
void ZHistory::onGeoVectorTranslated(const GeoRequest &request, bool ok, const QString &path,
                                     const QRectF &extent)
{
    endGeoWait();
    auto fail = [&](const QString &reason) { showImportFailure(request.file, reason); };
    if (!ok)
        return fail(QStringLiteral("转换失败"));

    ZShpReader reader;
    if (!reader.open(path, request.mergeField))
        return fail(QStringLiteral("无法读取"));
    // Only the first layer is imported.
    const QList<ZGRLayer *> layers = reader.layers();
    ZGRLayer *layer = layers.isEmpty() ? nullptr : layers.constFirst();
    if (!layer || !layer->hasFeatures())
        return fail(QStringLiteral("没有要素"));

    LooseSymbols made;
    ZPage *page = nullptr;
    ZSymbol *sheet = nullptr;
    ZMapStage *map = nullptr;
    if (request.toSheet) {
        map = request.map;
        if (!map || !inDocument(map))
            return fail(QStringLiteral("地图已不存在"));
    } else {
        page = request.page;
        if (!page || !inDocument(page))
            return fail(QStringLiteral("文档已关闭"));
        // Needed only for a new sheet, whose scale is derived from the extent. A file with a
        // single point has an extent without area: it can go on an existing sheet but cannot
        // define one.
        if (!hasArea(extent))
            return fail(QStringLiteral("范围为空"));
        sheet = createMapStageSymbol(page, request.wkt, extent);
        if (!sheet)
            return fail(QStringLiteral("无法创建地图"));
        made.append(sheet);
        map = qobject_cast<ZMapStage *>(sheet->visual());
    }

    // The labels go above every shape, so no neighbouring area covers a label.
    LooseSymbols shapes;
    LooseSymbols labels;
    const QList<ZGRFeature *> features = layer->features();
    // A feature can yield a shape, a label, both or neither; features without geometry give null,
    // which append() skips.
    for (ZGRFeature *feature : features) {
        if (request.needShape)
            shapes.append(createFeatureShapeSymbol(feature, map, request.mergeField));
        if (!request.textField.isEmpty())
            labels.append(createFeatureLabelSymbol(feature, map, request.textField));
    }

    auto *groupPage = new ZPage();
    ZSymbol *group = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(group, QQmlEngine::CppOwnership);
    group->setVisual(groupPage, true);
    group->setPosition(QPointF(0, 0));
    group->setName(QString::fromUtf8(layer->name()));
    // Taking both lists in this order puts the shapes first and the labels after them, and
    // releases them from deletion in the same expression.
    groupPage->appendSymbols(shapes.take() + labels.take());
    made.append(group);

    made.take();
    beginMacro(kMacroText);
    if (sheet)
        addSymbol(page, sheet);
    addSymbol(map, group);
    endMacro();

    ZSymbol *shown = sheet ? sheet : group;
    if (shown->page() == designer().designPage())
        designer().select(shown, true);
}

// --- Building the symbols -----------------------------------------------------------------------

ZSymbol *ZHistory::createMapStageSymbol(ZPage *page, const QString &wkt, const QRectF &extent)
{
    if (!page || !hasArea(extent))
        return nullptr;
    // The page's own size; a group page entered for editing has none of its own, its stage
    // has.
    QSizeF size = page->size();
    if (!(size.width() > 0 && size.height() > 0) && page->stage())
        size = page->stage()->size();
    // The sign only tells the direction of the extent, so the size uses absolute values; the sheet
    // itself still receives the extent with its signs.
    const double extentWidth = std::abs(extent.width());
    const double extentHeight = std::abs(extent.height());
    double width = 0;
    double height = 0;
    // The longer side of the extent gets half of the page's matching side and the other follows in
    // proportion. On a page of 800 by 600, an extent of 2000 by 1000 gives 400 by 200, and one of
    // 1000 by 2000 gives 150 by 300. A square extent takes the second branch.
    if (extentWidth > extentHeight) {
        width = size.width() * 0.5;
        height = extentHeight * width / extentWidth;
    } else {
        height = size.height() * 0.5;
        width = extentWidth * height / extentHeight;
    }
    // Written as a negated comparison so that NaN fails too. It also catches a page and stage that
    // both lack a size, where the result is zero.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return nullptr;

    const QVariantMap args { { QStringLiteral("spatialReference"), wkt },
                             { QStringLiteral("spatialPosition"), extent },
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

// Returns a symbol on no page, or null if the feature has nothing to draw. The caller has to keep
// or delete it.
ZSymbol *ZHistory::createFeatureShapeSymbol(ZGRFeature *feature, ZMapStage *map,
                                            const QString &nameField)
{
    const ZGRGeometry *geometry = feature ? feature->geometry() : nullptr;
    if (!geometry || !map)
        return nullptr;
    // A multi-part geometry is drawn as the kind of its parts: merged lines stay lines.
    const int kind = geometry->basicType();
    ZStyleShape *shape = nullptr;
    // Kind 1 becomes one square at the geometry's centre. Kind 2 is stroked without fill, and
    // kinds 3 to 5 are filled without outline; other kinds keep the style the shape was created
    // with. The random colour is drawn anew for each feature.
    if (kind == 1) {
        shape = createPointMarkerShape(map->spatial2Stage(geometry->center()));
    } else {
        shape = createPathShape(geometryToPath(geometry, map));
        if (shape && kind == 2) {
            shape->setFillStyle(Qt::NoBrush);
            shape->setStrokeColor(randomColor());
        } else if (shape && (kind == 3 || kind == 4 || kind == 5)) {
            shape->setPenFillStyle(Qt::NoBrush);
            shape->setFillColor(randomColor());
        }
    }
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

// Makes a text symbol at the feature's centre. A feature whose field is empty gives null, so no
// blank label ends up in the group.
ZSymbol *ZHistory::createFeatureLabelSymbol(ZGRFeature *feature, ZMapStage *map,
                                            const QString &textField)
{
    if (!feature || !feature->geometry() || !map || textField.isEmpty())
        return nullptr;
    const QString text = QString::fromUtf8(feature->getString(textField.toUtf8()));
    if (text.isEmpty())
        return nullptr;
    QObject *made = resource().createVisualByGuid(ZKnownTemplates::TextShape, QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(made);
    // The visual must be a style shape whose geometry is a text; if either cast fails, the created
    // object is deleted as a whole.
    auto *outline = shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
    if (!outline) {
        delete made;
        return nullptr;
    }
    outline->setArgumentText(text);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setName(text);
    symbol->setPosition(map->spatial2Stage(feature->center()));
    return symbol;
}

// Collects a geometry into one path in stage units. A multi-part geometry calls this again for
// each part, so nested ones are flattened; a null part adds an empty path.
QPainterPath ZHistory::geometryToPath(const ZGRGeometry *geometry, ZMapStage *map) const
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

ZStyleShape *ZHistory::createPointMarkerShape(const QPointF &centre)
{
    QObject *made = resource().createVisualByGuid(kRectangleGuid, QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(made);
    auto *rectangle = shape ? qobject_cast<ZRectangle *>(shape->geometry()) : nullptr;
    if (!rectangle) {
        delete made;
        return nullptr;
    }
    // The square is centred on the point: for a centre of (100, 50) it starts at (97, 47) and is 6
    // wide and 6 high.
    const QRectF rect(centre.x() - kMarkerSize / 2, centre.y() - kMarkerSize / 2, kMarkerSize,
                      kMarkerSize);
    rectangle->setArgs(rect);
    rectangle->resetEditorRect(rect, false);
    return shape;
}

// Wraps a path in a style shape. An empty path, as from a geometry without points, gives null
// before any object is created.
ZStyleShape *ZHistory::createPathShape(const QPainterPath &path)
{
    if (path.isEmpty())
        return nullptr;
    QObject *made = resource().createVisualByGuid(ZResource::defaltShapeGroup(), QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(made);
    auto *geometry = shape ? qobject_cast<ZShapePath *>(shape->geometry()) : nullptr;
    if (!geometry) {
        delete made;
        return nullptr;
    }
    // The path is already in stage units, so its own bounding box serves both the geometry and the
    // editor rectangle, and the drawing stays where the map put it.
    const QRectF bounds = path.boundingRect();
    geometry->setPath(path);
    geometry->setRect(bounds);
    shape->adjustEditorRect(bounds, false);
    return shape;
}

// --- Wait indicator -----------------------------------------------------------------------------

void ZHistory::beginGeoWait()
{
    // Only the step from 0 to 1 shows the indicator; a second import started meanwhile just raises
    // the count to 2.
    if (m_geoImports++ == 0)
        zekra().showWaitProgress();
}

void ZHistory::endGeoWait()
{
    // Two running imports go from 2 to 1 without effect and from 1 to 0 with the indicator hidden.
    // The first test keeps the count from going below zero.
    if (m_geoImports > 0 && --m_geoImports == 0)
        zekra().hideWaitProgress();
}
