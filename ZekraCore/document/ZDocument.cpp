#include "document/ZDocument.h"

#include "document/ZClipboardState.h"
#include "document/ZDesignSelection.h"
#include "document/ZGrabObject.h"
#include "document/ZKnownTemplates.h"
#include "document/ZTemplateSource.h"
#include "document/storage/ZContainer.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZPictureDecode.h"
#include "document/storage/ZStagePreviews.h"
#include "document/storage/ZValueString.h"
#include "runtime/Globals.h"
#include "runtime/ZDocumentOverviewProvider.h"
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZPageRulers.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString kUniformSwitcher = QStringLiteral("uniformSwitcher");
const QString kMainStage = QStringLiteral("mainStage");
const QString kStages = QStringLiteral("stages");
const QString kTemplates = QStringLiteral("templates");
const QString kExpRef = QStringLiteral("expRef");
const QString kDpi = QStringLiteral("dpi");

// Holds the designer's delayed events back; the designer may not exist (tests, teardown).
void setDesignerDelaying(bool delaying)
{
    if (ZDesignSelection *designer = ZDesignSelection::installed())
        designer->setDelaying(delaying);
}

void showMissingFonts(const QStringList &missing)
{
    if (!missing.isEmpty() && g_engine)
        zekra().showFontWarning(missing);
}

// On leaving its scope, hands the memory that the heap holds free back to the system. Opening
// a document frees the previous document's objects, the file's parse tree and the temporaries
// of creating every symbol, all in between the new document's long-lived objects, where the
// allocator would keep those pages resident for good.
struct FreedMemoryRelease
{
    FreedMemoryRelease() = default;
    FreedMemoryRelease(const FreedMemoryRelease &) = delete;
    FreedMemoryRelease &operator=(const FreedMemoryRelease &) = delete;
    ~FreedMemoryRelease()
    {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};

// The label of damaged parts of a file whose path cannot be read.
QString unnamedDamageLabel()
{
    return QStringLiteral("无法识别的内容");
}

// The most damaged parts a message lists line by line, and a question names.
constexpr int kDamageLines = 20;
constexpr int kDamageNamesAsked = 3;
// The longest name a question shows whole, and the longest reason a message shows whole.
constexpr int kDamageNameLength = 40;
constexpr int kDamageNoteLength = 120;

// The entries left out of a file and the files its index names that do not read, sorted, each
// once, the label of unnamed parts last; count receives how many parts that is in all.
QStringList damageOf(const zss::UnpackDamage &unpacked, const QStringList &unreadable, int *count)
{
    QStringList names = unpacked.entries + unreadable;
    names.sort();
    names.removeDuplicates();
    if (unpacked.unnamed > 0)
        names.append(unnamedDamageLabel());
    *count = names.size() + unpacked.unlisted + qMax(0, unpacked.unnamed - 1);
    return names;
}

// A path from a damaged or hostile file as a short text that a text item shows as it is: the
// characters it could take for markup become their full-width forms, control and format
// characters (line breaks, direction overrides) spaces, and a long path keeps its start and
// end.
QString displayedName(const QString &name, int length = kDamageNameLength)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('<'))
            text += QChar(0xff1c);
        else if (c == QLatin1Char('>'))
            text += QChar(0xff1e);
        else if (c == QLatin1Char('&'))
            text += QChar(0xff06);
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                 c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            text += QLatin1Char(' ');
        else
            text += c;
    }
    if (text.size() > length)
        text = text.left(15) + QChar(0x2026) + text.right(length - 16);
    return text;
}

// A path or file name of more than 16 characters as its first 3, "..." and its last 12.
QString shortened(const QString &text)
{
    if (text.size() <= 16)
        return text;
    return text.left(3) + QStringLiteral("...") + text.right(12);
}

// The pictures of the "image" folder that json refers to and whose header gives a size
// above the largest side a picture is decoded at, as "image/a.png（16000×16000）", sorted,
// at most kDamageLines of them.
QStringList oversizedPictures(const QJsonObject &json, const QString &folder)
{
    QSet<QString> seen;
    QStringList found;
    const QDir root(folder);
    zss::forEachJsonString(json, [&](const QString &text) {
        if (!text.startsWith(QLatin1String("url(image/")) || !text.endsWith(QLatin1Char(')')))
            return;
        const QString relative = text.mid(4, text.size() - 5);
        if (seen.contains(relative))
            return;
        seen.insert(relative);
        const QString path = root.absoluteFilePath(relative);
        // Pictures that are not decoded at all are named with the damage.
        if (!zss::pictureDecodable(path))
            return;
        const QSize size = QImageReader(path).size();
        if (size.width() > ZDocument::kMaxPictureSide || size.height() > ZDocument::kMaxPictureSide)
            found.append(QStringLiteral("%1（%2×%3）")
                             .arg(displayedName(relative))
                             .arg(size.width())
                             .arg(size.height()));
    });
    found.sort();
    return found.mid(0, kDamageLines);
}

// The side an image visual decodes its picture within for the longer of its shown sides, as
// its template's decodedSide(): twice the shown side rounded up to a power of two from 256,
// at most kMaxPictureSide. A side that is no number decodes at 256, as in the template.
int decodedSideFor(double shown)
{
    int side = 256;
    while (side < shown * 2 && side < ZDocument::kMaxPictureSide)
        side *= 2;
    return side;
}

// The size a picture of size natural is decoded at when asked for side by side: shrunk to fit,
// keeping its proportions, and never enlarged (as Qt Quick's image loading does).
QSize fittedSize(const QSize &natural, int side)
{
    if (natural.width() <= side && natural.height() <= side)
        return natural;
    const double ratio = qMin(double(side) / natural.width(), double(side) / natural.height());
    return QSize(qMax(1, qRound(natural.width() * ratio)),
                 qMax(1, qRound(natural.height() * ratio)));
}

// The pixels the pictures json refers to inside folder ("url(<relative path>)" values) take
// once decoded. An image visual's picture counts at the size the visual decodes it at for its
// shown size; any other reference (frames, masks, backgrounds, page arguments) at the
// picture's own size. A picture decoded at one size is counted once, as the image cache
// shares it; files whose header gives no size, or that cannot be decoded within the bound,
// count nothing.
qint64 decodedPixelsOf(const QJsonObject &json, const QString &folder)
{
    const QDir root(folder);
    QHash<QString, QSize> sizes;
    QSet<QString> counted;
    qint64 total = 0;
    const auto pictureSize = [&](const QString &text) -> QSize {
        // Read as the value-string parser does: the tag before the first "(", the argument up
        // to the last ")"; absolute paths and other schemes reach nothing of the document.
        const int open = text.indexOf(QLatin1Char('('));
        const int close = text.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close <= open || text.left(open).toLower() != QLatin1String("url"))
            return QSize();
        const QString relative = text.mid(open + 1, close - open - 1);
        if (relative.isEmpty() || QDir::isAbsolutePath(relative) ||
            QUrl(relative).scheme().size() > 1)
            return QSize();
        const QString path = root.absoluteFilePath(relative);
        auto found = sizes.constFind(path);
        if (found == sizes.constEnd()) {
            // A picture that cannot be decoded within the bound is never decoded (the open names
            // it as damaged): it takes nothing.
            QSize size;
            if (QFileInfo(path).isFile() && zss::pictureDecodable(path))
                size = QImageReader(path).size();
            found = sizes.insert(path, size.isValid() && !size.isEmpty() ? size : QSize());
        }
        return found.value();
    };
    const auto count = [&](const QString &text, const QSize &decoded) {
        if (!decoded.isValid())
            return;
        const QString key =
            QStringLiteral("%1\n%2x%3").arg(text).arg(decoded.width()).arg(decoded.height());
        if (counted.contains(key))
            return;
        counted.insert(key);
        total += qint64(decoded.width()) * decoded.height();
    };
    const auto isImageVisual = [](const QJsonObject &object) {
        const QString typeInfo = object.value(QStringLiteral("type_info")).toString();
        if (!typeInfo.startsWith(QLatin1String("VISUAL:")))
            return false;
        QString guid = typeInfo.mid(7);
        if (guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')))
            guid = guid.mid(1, guid.size() - 2);
        return guid.compare(ZKnownTemplates::ImageVisual, Qt::CaseInsensitive) == 0;
    };
    std::function<void(const QJsonValue &)> visit = [&](const QJsonValue &value) {
        if (value.isArray()) {
            const QJsonArray array = value.toArray();
            for (const QJsonValue &element : array)
                visit(element);
            return;
        }
        if (value.isString()) {
            const QString text = value.toString();
            count(text, pictureSize(text));
            return;
        }
        if (!value.isObject())
            return;
        const QJsonObject object = value.toObject();
        const bool image = isImageVisual(object);
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!image || it.key() != QLatin1String("attributes") || !it.value().isObject()) {
                visit(it.value());
                continue;
            }
            // The picture of an image visual: decoded within its decoded side, the visual's
            // size being its item's (100 by 100 until set).
            const QJsonObject attributes = it.value().toObject();
            const QJsonObject item = object.value(QStringLiteral("item_attributes")).toObject();
            const double width = item.value(QStringLiteral("width")).toDouble(100);
            const double height = item.value(QStringLiteral("height")).toDouble(100);
            for (auto attribute = attributes.begin(); attribute != attributes.end(); ++attribute) {
                if (attribute.key() != QLatin1String("file") || !attribute.value().isString()) {
                    visit(attribute.value());
                    continue;
                }
                const QString text = attribute.value().toString();
                const QSize natural = pictureSize(text);
                if (natural.isValid())
                    count(text, fittedSize(natural, decodedSideFor(qMax(width, height))));
            }
        }
    };
    visit(json);
    return total;
}

// What an index asks the loader to make: its stages, its symbols (objects in a "children"
// list, at any depth) and the deepest nesting of symbols in symbols.
struct IndexDemand
{
    int stages = 0;
    qint64 symbols = 0;
    int symbolDepth = 0;
};

void countSymbols(const QJsonValue &value, int depth, IndexDemand &demand)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            countSymbols(element, depth, demand);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("children") && it.value().isArray()) {
            const QJsonArray children = it.value().toArray();
            for (const QJsonValue &child : children) {
                if (!child.isObject())
                    continue;
                ++demand.symbols;
                demand.symbolDepth = qMax(demand.symbolDepth, depth + 1);
                countSymbols(child, depth + 1, demand);
            }
        } else {
            countSymbols(it.value(), depth, demand);
        }
    }
}

IndexDemand demandOf(const QJsonObject &json)
{
    IndexDemand demand;
    const QJsonValue main = json.value(kMainStage);
    if (main.isObject()) {
        demand.stages = 1;
        countSymbols(main, 0, demand);
    }
    const QJsonValue stages = json.value(kStages);
    if (stages.isArray()) {
        const QJsonArray array = stages.toArray();
        for (const QJsonValue &stage : array) {
            if (!stage.isObject())
                continue;
            ++demand.stages;
            countSymbols(stage, 0, demand);
        }
    }
    return demand;
}

// What a document's contents are estimated to take in memory once opened, by kind. The shares
// were measured with ZekraApp: 20,000 rectangles took about 436 MB (a symbol, its visual and
// its items about 20 KB); a 3D view (its own drawing context, the script's scene and the shader
// programs) about 3 MB beyond its buffers, whose colour and depth and stencil take eight bytes a
// pixel of its view.
constexpr qint64 kSymbolBytes = 20 * 1024;
constexpr qint64 kThreeDViewBytes = qint64(3) << 20;
constexpr qint64 kThreeDBytesPerPixel = 8;
constexpr qint64 kCanvasBytesPerPixel = 4;

struct MemoryDemand
{
    qint64 symbols = 0;
    qint64 threeDViews = 0;
    qint64 threeDBytes = 0;
    qint64 canvases = 0;
    qint64 canvasBytes = 0;
    qint64 pictureBytes = 0;
    qint64 total() const
    {
        return symbols * kSymbolBytes + threeDBytes + canvasBytes + pictureBytes;
    }
};

// The template GUID of a visual's JSON ("VISUAL:{guid}" or "VISUAL:guid"), empty for none.
QString visualGuidOf(const QJsonObject &object)
{
    const QString typeInfo = object.value(QStringLiteral("type_info")).toString();
    if (!typeInfo.startsWith(QLatin1String("VISUAL:")))
        return QString();
    QString guid = typeInfo.mid(7);
    if (guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')))
        guid = guid.mid(1, guid.size() - 2);
    return guid;
}

// Pixels of a rectangle's area, rounded up on each side; 0 for what is no finite rectangle,
// the sides bounded so that the product cannot overflow.
qint64 pixelsOf(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return 0;
    constexpr double kSide = 1 << 24;
    const double w = std::min(std::ceil(std::fabs(width)), kSide);
    const double h = std::min(std::ceil(std::fabs(height)), kSide);
    return qint64(w) * qint64(h);
}

void measureVisuals(const QJsonValue &value, MemoryDemand &demand)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            measureVisuals(element, demand);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const QString guid = visualGuidOf(object);
    if (guid.compare(ZKnownTemplates::ThreeDVisual, Qt::CaseInsensitive) == 0) {
        const QRectF rect =
            zss::stringToVariant(object.value(QStringLiteral("canvas_content_rect")).toString())
                .toRectF();
        // A view without a rectangle of its own shows at 100 by 100.
        const qint64 pixels = rect.isValid() ? pixelsOf(rect.width(), rect.height()) : 100 * 100;
        ++demand.threeDViews;
        demand.threeDBytes += kThreeDViewBytes + pixels * kThreeDBytesPerPixel;
    } else if (guid.compare(ZKnownTemplates::CanvasVisual, Qt::CaseInsensitive) == 0) {
        const QJsonObject item = object.value(QStringLiteral("item_attributes")).toObject();
        ++demand.canvases;
        demand.canvasBytes += pixelsOf(item.value(QStringLiteral("width")).toDouble(),
                                       item.value(QStringLiteral("height")).toDouble()) *
            kCanvasBytesPerPixel;
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        measureVisuals(it.value(), demand);
}

// The visuals of the pages a document opens: its main stage and its stages.
void measureStages(const QJsonObject &json, MemoryDemand &demand)
{
    measureVisuals(json.value(kMainStage), demand);
    measureVisuals(json.value(kStages), demand);
}

// The message of a document whose contents would need more memory than the program allows.
QString memoryMessage(const MemoryDemand &demand, qint64 allowance)
{
    const auto mb = [](qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    // The kind that costs the most is named as the cause.
    struct Kind
    {
        qint64 bytes;
        QString text;
    };
    const Kind kinds[] = {
        { demand.threeDBytes, QStringLiteral(" %1 个三维视图").arg(demand.threeDViews) },
        { demand.pictureBytes, QStringLiteral("解码后的图片") },
        { demand.canvasBytes, QStringLiteral(" %1 个画布").arg(demand.canvases) },
        { demand.symbols * kSymbolBytes, QStringLiteral(" %1 个符号").arg(demand.symbols) },
    };
    const Kind *largest = &kinds[0];
    for (const Kind &kind : kinds) {
        if (kind.bytes > largest->bytes)
            largest = &kind;
    }
    return QStringLiteral("文档无法打开：其内容估计需要 %1 MB 内存，超过了程序允许文档使用的 %2 "
                          "MB；其中%3约需 %4 MB。")
        .arg(mb(demand.total()))
        .arg(mb(allowance))
        .arg(largest->text)
        .arg(mb(largest->bytes));
}

// The message of a document that asks for more than a limit allows.
QString limitMessage(const QString &what, qint64 asked, qint64 limit)
{
    return QStringLiteral("文档无法打开：%1为 %2，超过了上限 %3。").arg(what).arg(asked).arg(limit);
}

// The longest name ("name" members), member key and other text of an index, in characters.
struct StringDemand
{
    qint64 name = 0;
    qint64 key = 0;
    qint64 text = 0;
};

void measureStrings(const QJsonValue &value, StringDemand &demand)
{
    if (value.isString()) {
        demand.text = qMax<qint64>(demand.text, value.toString().size());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            measureStrings(element, demand);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            demand.key = qMax<qint64>(demand.key, it.key().size());
            if (it.value().isString() && it.key() == QLatin1String("name"))
                demand.name = qMax<qint64>(demand.name, it.value().toString().size());
            else
                measureStrings(it.value(), demand);
        }
    }
}

// Why an index is refused for the document limits; empty when it keeps within them.
QString limitRefusal(const QJsonObject &json)
{
    StringDemand strings;
    measureStrings(json, strings);
    if (strings.name > ZDocument::kMaxNameLength)
        return limitMessage(QStringLiteral("名称的长度"), strings.name, ZDocument::kMaxNameLength);
    if (strings.key > ZDocument::kMaxKeyLength)
        return limitMessage(QStringLiteral("键名的长度"), strings.key, ZDocument::kMaxKeyLength);
    if (strings.text > ZDocument::kMaxTextLength)
        return limitMessage(QStringLiteral("文字的长度"), strings.text, ZDocument::kMaxTextLength);
    const IndexDemand demand = demandOf(json);
    if (demand.stages > ZDocument::kMaxStages)
        return limitMessage(QStringLiteral("页面数"), demand.stages, ZDocument::kMaxStages);
    if (demand.symbols > ZDocument::kMaxSymbols)
        return limitMessage(QStringLiteral("符号数"), demand.symbols, ZDocument::kMaxSymbols);
    if (demand.symbolDepth > ZDocument::kMaxSymbolDepth)
        return limitMessage(QStringLiteral("符号的嵌套层数"), demand.symbolDepth,
                            ZDocument::kMaxSymbolDepth);
    return QString();
}

// The recent-document previews of the welcome screen are the stored first-stage previews.
const bool g_overviewReaderInstalled = ZDocumentOverviewProvider::setPreviewReader(
    [](const QUrl &url, int index) { return ZDocument::getStageOverview(url, index); });

} // namespace

struct ZDocument::PreparedOpen
{
    QUrl url;
    zss::ReadIndex index;
    // What of the file would not open (preparedOpenDamage()), and how many parts that is in all,
    // the left-out entries beyond those the unpack named included.
    QStringList damage;
    int damageCount = 0;
    // The user was told of the damage and chose to open the file.
    bool confirmed = false;
};

ZDocument::ZDocument(QObject *parent) : QObject(parent) { }
ZDocument::~ZDocument()
{
    discardPreparedOpen();
    if (!m_unpackedFolder.isEmpty())
        m_retiredFolders.append(m_unpackedFolder);
    m_unpackedFolder.clear();
    removeRetiredFolders(true);
    // Stages are normally gone through close(); delete any left so none outlives the document
    // that names them.
    delete m_documentTemplate;
    m_documentTemplate = nullptr;
    const QList<ZStage *> stages = m_stages;
    m_stages.clear();
    qDeleteAll(stages);
    ZStage *main = m_mainStage;
    m_mainStage = nullptr;
    delete main;
}

bool ZDocument::initialize(const QUrl &url, bool design)
{
    loadRecentDocuments();
    m_pendingUrl = url;
    m_designFlag = design;
    return true;
}

void ZDocument::uninitialize()
{
    close();
}

void ZDocument::delayOpen()
{
    if (m_pendingUrl.isEmpty())
        return;
    ZDesignSelection::current().delayOpen(m_pendingUrl);
}

// Documents --------------------------------------------------------------------------------

bool ZDocument::open(const QString &filename, bool readonly)
{
    return open(QUrl::fromLocalFile(filename), readonly);
}

bool ZDocument::prepareOpen(const QUrl &url)
{
    discardPreparedOpen();
    auto prepared = std::make_unique<PreparedOpen>();
    prepared->url = url;
    setProgressStatusText(openDocumentStatusText());
    QString reason;
    const bool ok = zss::readIndex(url, true, 0, 100, prepared->index, &reason);
    finishOpenProgress();
    m_openFailedOnTemporaryFolder = !ok && prepared->index.temporaryFolderFailed;
    if (!ok) {
        // A document that could not be unpacked for want of room stays in the recent list.
        if (!m_openFailedOnTemporaryFolder)
            removeRecentDocument(url.toLocalFile());
        showWarning(reason);
        return false;
    }
    // A document beyond the limits is refused before anything is made of it.
    QString refusal = limitRefusal(prepared->index.json);
    if (refusal.isEmpty()) {
        const QString folder = QFileInfo(prepared->index.indexPath).absolutePath();
        const qint64 pixels = decodedPixelsOf(prepared->index.json, folder);
        if (pixels > kMaxDecodedPixels) {
            refusal =
                limitMessage(QStringLiteral("图片解码后的像素总数"), pixels, kMaxDecodedPixels);
        } else {
            // What its contents would take in memory, estimated from the index.
            MemoryDemand demand;
            demand.symbols = demandOf(prepared->index.json).symbols;
            demand.pictureBytes = pixels * 4;
            measureStages(prepared->index.json, demand);
            const qint64 allowance = memoryAllowance();
            if (demand.total() > allowance)
                refusal = memoryMessage(demand, allowance);
        }
    }
    if (!refusal.isEmpty()) {
        zss::discardReadIndex(prepared->index);
        showWarning(refusal);
        return false;
    }
    const QStringList unreadable = zss::unreadableFileReferences(
        prepared->index.json, QFileInfo(prepared->index.indexPath).absolutePath());
    prepared->damage = damageOf(prepared->index.damage, unreadable, &prepared->damageCount);
    if (!prepared->damage.isEmpty())
        qWarning().noquote() << "the file" << url.toLocalFile() << "is damaged in part:"
                             << prepared->damage.join(QStringLiteral(", "));
    m_preparedOpen = std::move(prepared);
    return true;
}

qint64 ZDocument::memoryAllowance()
{
    bool ok = false;
    const qint64 megabytes = qEnvironmentVariable("ZEKRA_DOCUMENT_MEMORY_MB").toLongLong(&ok);
    if (!ok || megabytes < 16)
        return kMaxDocumentBytes;
    return std::min<qint64>(megabytes, qint64(1) << 30) << 20;
}

QStringList ZDocument::preparedOpenDamage(const QUrl &url) const
{
    if (!m_preparedOpen || m_preparedOpen->url != url)
        return QStringList();
    return m_preparedOpen->damage;
}

QString ZDocument::preparedOpenDamageSummary(const QUrl &url) const
{
    const QStringList damage = preparedOpenDamage(url);
    if (damage.isEmpty())
        return QString();
    QStringList shown;
    for (int i = 0; i < damage.size() && i < kDamageNamesAsked; ++i)
        shown.append(displayedName(damage.at(i)));
    QString text = shown.join(QStringLiteral("、"));
    if (m_preparedOpen->damageCount > shown.size())
        text += QStringLiteral(" 等 %1 项").arg(m_preparedOpen->damageCount);
    return text;
}

void ZDocument::confirmPreparedOpen(const QUrl &url)
{
    if (m_preparedOpen && m_preparedOpen->url == url)
        m_preparedOpen->confirmed = true;
}

void ZDocument::discardPreparedOpen()
{
    if (!m_preparedOpen)
        return;
    zss::discardReadIndex(m_preparedOpen->index);
    m_preparedOpen.reset();
}

void ZDocument::showWarning(const QString &text)
{
    qWarning().noquote() << text;
    emit warningMessage(text);
}

bool ZDocument::open(const QUrl &url, bool readonly)
{
    Q_UNUSED(readonly)
    // The same url is refused even when its file changed on disk since it was opened.
    if (url == m_url)
        return false;
    // The file is read before anything is closed: one that cannot be read leaves the open
    // document as it is.
    if ((!m_preparedOpen || m_preparedOpen->url != url) && !prepareOpen(url))
        return false;
    // Declared before the prepared file, so that it runs once the file's parse tree is freed.
    const FreedMemoryRelease release;
    const std::unique_ptr<PreparedOpen> prepared = std::move(m_preparedOpen);
    setDesignerDelaying(true);
    close();
    beginMissingFontCheck();
    m_loadRefusal.clear();
    m_loadNotes.clear();
    ZGrabObject::beginLoadReport();
    const bool ok = zss::loadReadIndex(
        prepared->index, [this](QJsonObject &json) { return onSerialize(json, true); });
    int lostCount = 0;
    const QStringList lost = ZGrabObject::takeLoadReport(&lostCount);
    const QStringList missing = takeMissingFonts();
    // A file marked to open untitled gets no location and no place in the recent list.
    const bool untitled = m_untitledUrls.remove(url);
    if (ok) {
        m_url = untitled ? QUrl() : url;
        if (untitled)
            m_untitledFile = url.toLocalFile();
        emit documentChanged();
        emit stagesChanged();
        emit urlChanged();
        if (!untitled) {
            addRecentDocument(url.toLocalFile());
            emit recentDocumentsChanged();
        }
        m_unpackedFolder = prepared->index.unpackedFolder;
        setDesignerDelaying(false);
        showMissingFonts(missing);
        // What the user is told of the open, in one message.
        QStringList notes;
        if (!prepared->damage.isEmpty()) {
            emit openedInPart();
            // An open the user confirmed knowing the damage is not told of it again.
            if (!prepared->confirmed) {
                QStringList lines;
                for (const QString &name : prepared->damage.mid(0, kDamageLines))
                    lines.append(displayedName(name));
                if (prepared->damageCount > lines.size())
                    lines.append(QStringLiteral("……共 %1 项").arg(prepared->damageCount));
                notes.append(
                    QStringLiteral("文件部分内容已损坏：%1\n以下内容缺失或无法读取，未能打开：\n%2")
                        .arg(url.toLocalFile(), lines.join(QLatin1Char('\n'))));
                const zss::ReadIndex &read = prepared->index;
                if (read.unused > 0)
                    notes.append(
                        QStringLiteral("其中 %1 个条目文档中没有用到，未展开，保存时不再写入。")
                            .arg(read.unused));
                if (!read.notes.isEmpty()) {
                    QStringList reasons;
                    for (const QString &note : read.notes.mid(0, kDamageLines))
                        reasons.append(displayedName(note, kDamageNoteLength));
                    notes.append(QStringLiteral("未能展开的原因：\n%1")
                                     .arg(reasons.join(QLatin1Char('\n'))));
                }
            }
        }
        if (!prepared->index.outside.isEmpty()) {
            // References that reach outside the document were dropped at reading: nothing
            // outside was read, and a save writes the parts without them.
            if (prepared->damage.isEmpty())
                emit openedInPart();
            QStringList lines;
            for (const QString &reference : prepared->index.outside.mid(0, kDamageLines))
                lines.append(displayedName(reference));
            if (prepared->index.outside.size() > lines.size())
                lines.append(QStringLiteral("……共 %1 项").arg(prepared->index.outside.size()));
            notes.append(QStringLiteral("以下文件引用指向文档之外，未读取，已从文档中略去：\n%1")
                             .arg(lines.join(QLatin1Char('\n'))));
        }
        if (!m_loadNotes.isEmpty()) {
            if (prepared->damage.isEmpty() && prepared->index.outside.isEmpty())
                emit openedInPart();
            notes.append(m_loadNotes.join(QLatin1Char('\n')));
        }
        if (!lost.isEmpty()) {
            // Parts the program cannot make are left out: the user hears of it before a save
            // makes it final, and the document counts as changed.
            if (prepared->damage.isEmpty() && prepared->index.outside.isEmpty() &&
                m_loadNotes.isEmpty())
                emit openedInPart();
            QStringList lines = lost.mid(0, kDamageLines);
            if (lostCount > lines.size())
                lines.append(QStringLiteral("……共 %1 项").arg(lostCount));
            notes.append(QStringLiteral("文档中有内容无法读取，打开时已略去：%1\n%2")
                             .arg(url.toLocalFile(), lines.join(QLatin1Char('\n'))));
        }
        const QStringList large = oversizedPictures(
            prepared->index.json, QFileInfo(prepared->index.indexPath).absolutePath());
        if (!large.isEmpty()) {
            notes.append(QStringLiteral("以下图片大于 %1×%1 像素，按缩小的尺寸显示：\n%2")
                             .arg(kMaxPictureSide)
                             .arg(large.join(QLatin1Char('\n'))));
        }
        if (!notes.isEmpty())
            showWarning(notes.join(QStringLiteral("\n\n")));
        return true;
    }
    zss::discardReadIndex(prepared->index);
    if (!m_loadRefusal.isEmpty())
        showWarning(m_loadRefusal);
    // Whatever was read before the failure goes: the document is empty after a failed open.
    if (!empty()) {
        delete m_documentTemplate;
        m_documentTemplate = nullptr;
        clearAllStages(true);
        setMainStage(nullptr, true);
    }
    m_url = QUrl();
    emit documentChanged();
    emit stagesChanged();
    emit urlChanged();
    removeRecentDocument(url.toLocalFile());
    setDesignerDelaying(false);
    return false;
}

void ZDocument::markOpenUntitled(const QUrl &url)
{
    if (url.isLocalFile())
        m_untitledUrls.insert(url);
}

bool ZDocument::loadFromUrl(const QUrl &url, bool unpack)
{
    // The index must be a JSON object: a damaged index fails rather than loading as an empty
    // document that a later save would write over the user's file.
    return zss::loadIndex(url, unpack, 0, 100,
                          [this](QJsonObject &json) { return onSerialize(json, true); });
}

bool ZDocument::create(ZDocumentTemplate *docTemplate)
{
    beginMissingFontCheck();
    setDesignerDelaying(true);
    // The template handed in may be the one the document holds: closing must not delete it.
    if (docTemplate && docTemplate == m_documentTemplate)
        m_documentTemplate = nullptr;
    close();
    if (m_documentTemplate != docTemplate)
        delete m_documentTemplate;
    m_documentTemplate = docTemplate;
    if (docTemplate) {
        // The main stage is the template's collected stage, or a new default stage when the
        // library has none under its GUID. It is placed first, so it is named "Home" whatever
        // the further stages are called.
        ZTemplateSource *library = ZTemplateSource::installed();
        ZStage *main = library ? library->createStageByGuid(docTemplate->guidMainStage()) : nullptr;
        setMainStage(main ? main : new ZStage, true);
        // The template lists the main stage first, then the further stages in order. The GUIDs
        // are taken first: loading a stage runs pending events.
        const QStringList guids = library ? library->documentTemplateStageGuids() : QStringList();
        for (int i = 1; i < guids.size(); ++i) {
            if (ZStage *stage = library->createStageByGuid(guids.at(i)))
                insertStage(stageCount(), stage);
        }
    } else {
        setMainStage(new ZStage, true);
    }
    showMissingFonts(takeMissingFonts());
    emit urlChanged();
    setDesignerDelaying(false);
    return true;
}

void ZDocument::close()
{
    // A file read for an open that has not come goes too: an open after this reads it again.
    discardPreparedOpen();
    if (empty())
        return;
    setDesignerDelaying(true);
    emit closingDocument();
    delete m_documentTemplate;
    m_documentTemplate = nullptr;
    clearAllStages(true);
    if (m_mainStage) {
        ZStage *main = m_mainStage;
        m_mainStage = nullptr;
        delete main;
        emit documentChanged();
        emit stagesChanged();
    }
    // The temporary file an untitled document came from goes with it (unless it was saved
    // over, which no save dialog offers).
    if (!m_untitledFile.isEmpty()) {
        if (m_url.toLocalFile() != m_untitledFile)
            QFile::remove(m_untitledFile);
        m_untitledFile.clear();
    }
    m_url = QUrl(QString());
    emit urlChanged();
    setDesignerDelaying(false);
    // The unpacked copy of the closed document goes, unless the clipboard may still hold
    // symbols that refer to its pictures: then it goes at a later close.
    if (!m_unpackedFolder.isEmpty())
        m_retiredFolders.append(m_unpackedFolder);
    m_unpackedFolder.clear();
    removeRetiredFolders(false);
    if (ZPageRulers *rulers = ZPageRulers::installed())
        rulers->reset();
    m_explorerReference = QJsonObject();
}

bool ZDocument::usedResources(QSet<QUrl> &set)
{
    if (m_mainStage)
        m_mainStage->usedResources(set);
    for (ZStage *stage : qAsConst(m_stages))
        stage->usedResources(set);
    return true;
}

QStringList ZDocument::takeMissingFonts()
{
    const QSet<QString> fonts = endMissingFontCheck();
    return QStringList(fonts.cbegin(), fonts.cend());
}

// Stages -----------------------------------------------------------------------------------

ZStage *ZDocument::getStageAt(int index) const
{
    if (index == -1)
        return m_mainStage;
    return index >= 0 && index < m_stages.size() ? m_stages.at(index) : nullptr;
}

int ZDocument::indexOfStage(ZStage *stage) const
{
    if (stage && stage == m_mainStage)
        return -1;
    const int index = stage ? m_stages.indexOf(stage) : -1;
    return index < 0 ? -2 : index;
}

bool ZDocument::containsStage(ZStage *stage) const
{
    return stage && (stage == m_mainStage || m_stages.contains(stage));
}

ZStage *ZDocument::findStage(const QString &name) const
{
    if (m_mainStage && m_mainStage->name() == name)
        return m_mainStage;
    for (ZStage *stage : m_stages) {
        if (stage->name() == name)
            return stage;
    }
    return nullptr;
}

QStringList ZDocument::stagesName() const
{
    QStringList names;
    if (m_mainStage)
        names << m_mainStage->name();
    for (ZStage *stage : m_stages)
        names << stage->name();
    return names;
}

QList<QObject *> ZDocument::stagesObj() const
{
    QList<QObject *> objects;
    for (ZStage *stage : m_stages)
        objects << stage;
    return objects;
}

QList<QObject *> ZDocument::allStagesObj() const
{
    QList<QObject *> objects;
    if (m_mainStage)
        objects << m_mainStage;
    objects << stagesObj();
    return objects;
}

bool ZDocument::insertStage(int index, ZStage *stage)
{
    if (!stage || stage == m_mainStage || m_stages.contains(stage))
        return false;
    if (index < 0 || index > m_stages.size())
        index = m_stages.size();
    m_stages.insert(index, stage);
    // Setting the name again makes it unique among the main stage and the other stages.
    stage->setName(stage->name());
    fireStageChanged();
    return true;
}

void ZDocument::removeStage(ZStage *stage, bool del)
{
    if (!stage || stage == m_mainStage || !m_stages.contains(stage))
        return;
    m_stages.removeOne(stage);
    if (del)
        delete stage;
    else
        stage->setStageIndex(-2);
    fireStageChanged();
}

bool ZDocument::moveStage(int from, int to)
{
    const int n = m_stages.size();
    if (from == to || from < 0 || from > n || to < 0 || to > n || n == 0)
        return false;
    // from == n names the last stage; to == n (or n - 1) places it last of the shortened list.
    // A stage that lands where it was (the last stage moved to n) is still a move.
    const int source = qMin(from, n - 1);
    const int target = qMin(to, n - 1);
    m_stages.insert(target, m_stages.takeAt(source));
    fireStageChanged();
    return true;
}

void ZDocument::clearAllStages(bool del)
{
    if (m_stages.isEmpty())
        return;
    const QList<ZStage *> stages = m_stages;
    m_stages.clear();
    for (ZStage *stage : stages) {
        stage->setStageIndex(-2);
        if (del)
            delete stage;
    }
    fireStageChanged();
}

void ZDocument::setMainStage(ZStage *stage, bool del)
{
    if (stage == m_mainStage)
        return;
    ZStage *old = m_mainStage;
    m_mainStage = nullptr;
    if (old && del)
        delete old;
    else if (old)
        old->setStageIndex(-2);
    m_mainStage = stage;
    if (stage) {
        stage->setName(tr("Home"));
        stage->setStageIndex(-1);
    }
    emit documentChanged();
    emit stagesChanged();
}

void ZDocument::loadStages(const QJsonObject &json)
{
    // A stage object without a type-info is read as a plain stage (the kind every document
    // written by the program names); one of the stages that names anything else is left out and
    // reported. The main stage is never left out: one whose type-info makes no stage is read as
    // a plain stage, keeping what it holds, and named in the notes of the load.
    const auto load = [this](QJsonObject object, bool main) -> ZStage * {
        if (!object.contains(QLatin1String("type_info")))
            object.insert(QStringLiteral("type_info"), QStringLiteral("STAGE"));
        ZGrabObject *result = nullptr;
        if (main) {
            const QJsonValue kind = object.value(QLatin1String("type_info"));
            result = ZGrabObject::createByTypeInfo(kind.toString());
            if (!qobject_cast<ZStage *>(result)) {
                delete result;
                const QString shown = kind.isString()
                    ? QStringLiteral("“%1”").arg(displayedName(kind.toString()))
                    : QStringLiteral("（不是文字）");
                m_loadNotes.append(
                    QStringLiteral("主页面的类型%1不是页面，已按普通页面打开").arg(shown));
                result = new ZStage;
            }
            result->onSerialize(object, true);
        } else {
            result = ZGrabObject::loadFromJson(object);
        }
        auto *stage = qobject_cast<ZStage *>(result);
        if (result && !stage)
            ZGrabObject::discardLoaded(result, object);
        // Older files hold the zoom and offset of the page view that showed the page when they
        // were saved; the page starts unscaled at the origin, and the view sets its own.
        if (stage) {
            stage->setScale(1.0);
            stage->setPosition(QPointF(0, 0));
        }
        return stage;
    };
    const QJsonValue main = json.value(kMainStage);
    // A main stage that cannot be made is named in the load report by load(); an empty one
    // takes its place.
    ZStage *mainStage = main.isObject() ? load(main.toObject(), true) : nullptr;
    if (mainStage || main.isObject() || !m_mainStage)
        setMainStage(mainStage ? mainStage : new ZStage, true);

    const QJsonValue stages = json.value(kStages);
    if (!stages.isArray())
        return;
    // Names are made unique against a set of those taken, not by asking every sibling.
    QSet<QString> names;
    for (const ZNamable *child : childrenNamable())
        names.insert(child->name());
    const QJsonArray array = stages.toArray();
    bool added = false;
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        ZStage *stage = load(element.toObject(), false);
        if (!stage)
            continue;
        m_stages.append(stage);
        stage->setName(stage->name(), names);
        added = true;
    }
    if (added)
        fireStageChanged();
}

void ZDocument::removeRetiredFolders(bool all)
{
    // Symbols or stages on the clipboard keep the paths of their pictures.
    ZClipboardState *clipboard = ZClipboardState::installed();
    if (!all && clipboard && clipboard->canPaste())
        return;
    for (const QString &folder : qAsConst(m_retiredFolders)) {
        if (!QDir(folder).removeRecursively())
            qWarning() << "can't remove the unpacked folder" << folder;
    }
    m_retiredFolders.clear();
}

void ZDocument::fireStageChanged()
{
    for (int i = 0; i < m_stages.size(); ++i)
        m_stages.at(i)->setStageIndex(i);
    emit stagesChanged();
}

// Names and values -------------------------------------------------------------------------

QString ZDocument::displayName() const
{
    if (empty())
        return QString();
    if (m_url.isEmpty())
        return tr("New Document");
    return shortened(m_url.toLocalFile());
}

QString ZDocument::documentName(const QString &fullPath) const
{
    return shortened(QFileInfo(fullPath).fileName());
}

QString ZDocument::documentName() const
{
    if (m_url.isValid() && !m_url.isEmpty())
        return QFileInfo(m_url.toLocalFile()).baseName();
    return tr("Document");
}

void ZDocument::setUniformSwitcher(const QString &switcher)
{
    if (switcher == m_uniformSwitcher)
        return;
    m_uniformSwitcher = switcher;
    emit uniformSwitcherChanged();
}

void ZDocument::setRecentDocumentSize(int size)
{
    m_recentDocuments.setMaxSize(size);
}

void ZDocument::setDPI(double d)
{
    if (d == m_dpi)
        return;
    m_dpi = d;
    emit dpiChanged();
}

bool ZDocument::pictureDecodable(const QUrl &url) const
{
    return zss::pictureUrlDecodable(url);
}

double ZDocument::maxPixelWidth() const
{
    return m_maxPixelSize < 1 ? 8000 : m_maxPixelSize;
}

double ZDocument::maxPixelHeight() const
{
    return m_maxPixelSize < 1 ? 8000 : m_maxPixelSize;
}

// Naming and the JSON index ----------------------------------------------------------------

QString ZDocument::name() const
{
    return tr("DOCUMENT");
}

QList<ZNamable *> ZDocument::childrenNamable() const
{
    QList<ZNamable *> children;
    if (m_mainStage)
        children << m_mainStage;
    for (ZStage *stage : m_stages)
        children << stage;
    return children;
}

bool ZDocument::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        json.insert(kUniformSwitcher, m_uniformSwitcher);
        if (m_mainStage) {
            QJsonObject main;
            if (m_mainStage->onSerialize(main, false))
                json.insert(kMainStage, main);
        }
        QJsonArray stages;
        for (ZStage *stage : qAsConst(m_stages)) {
            QJsonObject object;
            if (stage->onSerialize(object, false))
                stages.append(object);
        }
        json.insert(kStages, stages);
        json.insert(kTemplates, stages);
        // The live rulers' state, else the state kept since the load.
        QJsonObject reference;
        ZPageRulers *rulers = ZPageRulers::installed();
        if (!rulers || !rulers->serialize(reference, false))
            reference = m_explorerReference;
        json.insert(kExpRef, reference);
        json.insert(kDpi, m_dpi);
        return true;
    }

    // The limits are checked before anything is made: a refused index leaves nothing behind.
    // (An open checks them before it closes the open document, in prepareOpen().)
    m_loadRefusal = limitRefusal(json);
    if (!m_loadRefusal.isEmpty())
        return false;

    const QJsonValue switcher = json.value(kUniformSwitcher);
    if (switcher.isString())
        m_uniformSwitcher = switcher.toString();
    loadStages(json);
    const QJsonValue reference = json.value(kExpRef);
    if (reference.isObject()) {
        QJsonObject object = reference.toObject();
        ZPageRulers *rulers = ZPageRulers::installed();
        if (!rulers || !rulers->serialize(object, true))
            m_explorerReference = object;
    }
    const QJsonValue dpi = json.value(kDpi);
    if (dpi.isDouble())
        setDPI(dpi.toDouble());
    return true;
}

QImage ZDocument::getStageOverview(const QUrl &url, int index)
{
    if (!url.isLocalFile())
        return QImage();
    return zss::readStagePreview(url.toLocalFile(), index);
}

// Recent documents ------------------------------------------------------------------------

QString ZDocument::recentFilesPath() const
{
    if (!zekraValid())
        return QString();
    return zekra().userFolder() + QStringLiteral("//recentFiles.rf");
}

bool ZDocument::loadRecentDocuments()
{
    return m_recentDocuments.load(recentFilesPath());
}

bool ZDocument::saveRecentDocuments()
{
    return m_recentDocuments.save(recentFilesPath());
}

void ZDocument::addRecentDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    m_recentDocuments.add(path);
    saveRecentDocuments();
}

void ZDocument::removeRecentDocument(const QString &file)
{
    if (!m_recentDocuments.remove(file))
        return;
    saveRecentDocuments();
    emit recentDocumentsChanged();
}

bool ZDocument::recentDocumentExists(const QString &file) const
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

void ZDocument::clearRecentDocuments()
{
    m_recentDocuments.clear();
    saveRecentDocuments();
    emit recentDocumentsChanged();
}

void ZDocument::mainStageGrabImageFinished()
{
    loadRecentDocuments();
    emit recentDocumentsChanged();
}

QList<QObject *> ZDocument::recentDocuments() const
{
    return m_recentDocuments.objects();
}

QVariantList ZDocument::recentDocumentsSeparateByDay() const
{
    return recentDocumentsSeparateByDay(QDate::currentDate());
}

QVariantList ZDocument::recentDocumentsSeparateByDay(const QDate &today) const
{
    return m_recentDocuments.separateByDay(today);
}
