// libFuzzer entry point for the document loader. Each input is a document's index JSON. It is
// written as the index of a document folder that also holds a few pictures, and opened the way
// the program opens a file (ZDocument::prepareOpen, then ZDocument::open) on a core started
// without a window; an open document is then saved into a scratch folder and closed. A crash,
// a hang (-timeout), a run that needs more memory than -rss_limit_mb / -malloc_limit_mb allow,
// an open that leaves no main stage, or a save of an opened document that fails stops the run.
//
// The mutator knows the shape of an index: besides libFuzzer's byte mutations it changes the
// JSON tree itself (values of the wrong type, missing keys, huge, negative and tiny numbers,
// deep nesting, type-info strings of the library's templates and of none, picture references
// that climb, name folders or nothing, repeated elements and names, parts copied into their
// own descendants).
//
// The core is built by clang (scripts/fuzz.sh) with -fsanitize=fuzzer-no-link: libFuzzer
// counts the core's own blocks, so the core's coverage guides the search.
//
// ZEKRA_FUZZ_SEEDS=<folder> makes the fuzzer write, before it starts, the indexes of
// documents the program makes (every template of the library in a symbol, groups, stages,
// a picture) into that folder.
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

QString g_documentFolder;
// The largest input libFuzzer takes now: the mutator makes nothing much larger.
size_t g_maxSize = 65536;
QString g_saveFolder;
// Strings the mutator puts into the tree: type-info strings, picture references, names.
QStringList g_typeInfos;
QStringList g_strings;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "ZDocumentFuzzer: %s\n", why);
    std::abort();
}

bool copyTree(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = target + QLatin1Char('/') + QDir(source).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(file, to))
            return false;
    }
    return true;
}

// The template GUIDs of the library as type-info strings ("VISUAL:<guid>", ...).
QStringList templateTypeInfos(const QString &templateFolder)
{
    QStringList infos;
    const QList<QPair<QString, QString>> kinds = {
        { QStringLiteral("Visual"), QStringLiteral("VISUAL:") },
        { QStringLiteral("Effect"), QStringLiteral("EFFECT:") },
        { QStringLiteral("Frame"), QStringLiteral("FRAME:") },
        { QStringLiteral("Background"), QStringLiteral("BACKGROUND:") },
    };
    for (const auto &kind : kinds) {
        QDirIterator it(templateFolder, { kind.first }, QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QDir folder(it.next());
            for (const QString &guid : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                infos.append(kind.second + guid);
        }
    }
    infos.removeDuplicates();
    return infos;
}

// A document folder's pictures: a small one, and one whose size is far above what a picture
// is decoded at.
void writePictures(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/image/sub"));
    QImage small(8, 8, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QImage large(8192, 8192, QImage::Format_Grayscale8);
    large.fill(0x80);
    if (!small.save(folder + QStringLiteral("/image/a.png")) ||
        !large.save(folder + QStringLiteral("/image/large.png")))
        fail("can't write the pictures");
}

// Writes the index of the open document, as a save writes it, to target.
bool writeIndexOf(const QString &target)
{
    const QString folder = g_saveFolder + QStringLiteral("/seed");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString index = folder + QStringLiteral("/index.zis");
    if (!document().saveToUrl(QUrl::fromLocalFile(index), 1, false))
        return false;
    QFile::remove(target);
    return QFile::copy(index, target);
}

ZSymbol *symbolOf(ZGrabObject *visual)
{
    auto *shown = qobject_cast<ZSymbolVisual *>(visual);
    if (!shown) {
        delete visual;
        return nullptr;
    }
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shown, true);
    return symbol;
}

// Documents the program makes: one per visual template (with the library's frames and effects
// on its symbols in turn), one with groups in groups over several stages, one with pictures.
void writeSeeds(const QString &seeds)
{
    QDir().mkpath(seeds);
    int written = 0;
    int frameIndex = 0;
    QStringList frames;
    QStringList effects;
    for (const QString &info : qAsConst(g_typeInfos)) {
        if (info.startsWith(QLatin1String("FRAME:")))
            frames << info.mid(6);
        else if (info.startsWith(QLatin1String("EFFECT:")))
            effects << info.mid(7);
    }
    for (const QString &info : qAsConst(g_typeInfos)) {
        if (!info.startsWith(QLatin1String("VISUAL:")))
            continue;
        document().create();
        ZSymbol *symbol = symbolOf(resource().createVisualByGuid(info.mid(7), QVariant()));
        if (!symbol)
            continue;
        document().mainStage()->appendSymbol(symbol);
        if (!frames.isEmpty()) {
            auto *frame = qobject_cast<ZSymbolFrame *>(
                resource().createFrameByGuid(frames.at(frameIndex % frames.size()), QVariant()));
            if (frame && !symbol->setFrame(frame, true, false))
                delete frame;
        }
        if (!effects.isEmpty()) {
            auto *effect = qobject_cast<ZSymbolEffect *>(
                resource().createEffectByGuid(effects.at(frameIndex % effects.size()), QVariant()));
            auto *group = new ZSymbolEffectGroup();
            if (effect && !group->appendEffect(effect))
                delete effect;
            if (!symbol->setEffect(group, true))
                delete group;
        }
        ++frameIndex;
        if (writeIndexOf(seeds + QStringLiteral("/visual-%1.json").arg(written)))
            ++written;
    }
    // Groups two deep on the main stage, and three further stages.
    document().create();
    const QString rectangle = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
    auto *inner = new ZPage();
    for (int i = 0; i < 3; ++i) {
        if (ZSymbol *member = symbolOf(
                resource().createVisualByGuid(rectangle, QRectF(i * 30, 0, 20 + i * 10, 40))))
            inner->appendSymbol(member);
    }
    ZSymbol *innerGroup = ZSymbol::createSymbol();
    innerGroup->setVisual(inner, true);
    auto *outer = new ZPage();
    outer->appendSymbol(innerGroup);
    if (ZSymbol *member = symbolOf(resource().createVisualByGuid(rectangle, QRectF(0, 0, 50, 50))))
        outer->appendSymbol(member);
    ZSymbol *outerGroup = ZSymbol::createSymbol();
    outerGroup->setVisual(outer, true);
    document().mainStage()->appendSymbol(outerGroup);
    for (int i = 0; i < 3; ++i) {
        auto *stage = new ZStage();
        if (ZSymbol *member =
                symbolOf(resource().createVisualByGuid(rectangle, QRectF(0, 0, 10, 10))))
            stage->appendSymbol(member);
        document().appendStage(stage);
    }
    if (writeIndexOf(seeds + QStringLiteral("/groups.json")))
        ++written;
    // A picture of the document folder.
    document().create();
    QVariantMap args;
    args.insert(QStringLiteral("url"),
                QUrl::fromLocalFile(g_documentFolder + QStringLiteral("/image/a.png")));
    args.insert(QStringLiteral("size"), QSizeF(40, 30));
    if (ZSymbol *picture = symbolOf(resource().createVisualByGuid(
            QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c"), args))) {
        document().mainStage()->appendSymbol(picture);
        if (writeIndexOf(seeds + QStringLiteral("/picture.json")))
            ++written;
    }
    document().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::fprintf(stderr, "ZDocumentFuzzer: %d seed documents written to %s\n", written,
                 qPrintable(seeds));
}

// The mutator ---------------------------------------------------------------------------

using Random = std::mt19937;

int below(Random &random, int n)
{
    return n <= 0 ? 0 : int(random() % unsigned(n));
}

QJsonValue randomScalar(Random &random)
{
    switch (below(random, 16)) {
    case 0:
        return QJsonValue(QJsonValue::Null);
    case 1:
        return QJsonValue(below(random, 2) == 0);
    case 2:
        return QJsonValue(0);
    case 3:
        return QJsonValue(-1);
    case 4:
        return QJsonValue(1e308);
    case 5:
        return QJsonValue(-1e308);
    case 6:
        return QJsonValue(2147483648.0);
    case 7:
        return QJsonValue(-2147483649.0);
    case 8:
        return QJsonValue(4.9e-324);
    case 9:
        return QJsonValue(double(below(random, 100000)) - 50000);
    case 10:
        return QJsonValue(QString());
    case 11:
        return QJsonValue(QJsonArray());
    case 12:
        return QJsonValue(QJsonObject());
    case 13:
        return QJsonValue(g_typeInfos.value(below(random, g_typeInfos.size())));
    default:
        return QJsonValue(g_strings.value(below(random, g_strings.size())));
    }
}

const QStringList &keys()
{
    static const QStringList list = {
        QStringLiteral("type_info"),
        QStringLiteral("name"),
        QStringLiteral("children"),
        QStringLiteral("visual"),
        QStringLiteral("frame"),
        QStringLiteral("effect"),
        QStringLiteral("item_attributes"),
        QStringLiteral("args"),
        QStringLiteral("mainStage"),
        QStringLiteral("stages"),
        QStringLiteral("background"),
        QStringLiteral("x"),
        QStringLiteral("y"),
        QStringLiteral("width"),
        QStringLiteral("height"),
        QStringLiteral("rotation"),
        QStringLiteral("scale"),
        QStringLiteral("z"),
        QStringLiteral("value"),
        QStringLiteral("type"),
        QStringLiteral("index"),
        QStringLiteral("attributes"),
        QStringLiteral("dpi"),
        QStringLiteral("expRef"),
    };
    return list;
}

// Any value of the tree, picked with equal chance per visited node.
QJsonValue anyPart(const QJsonValue &value, Random &random, int depth = 0)
{
    if (depth > 40 || below(random, 3) == 0)
        return value;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty())
            return value;
        return anyPart(object.value(object.keys().at(below(random, object.size()))), random,
                       depth + 1);
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty())
            return value;
        return anyPart(array.at(below(random, array.size())), random, depth + 1);
    }
    return value;
}

QJsonValue mutateHere(const QJsonValue &value, const QJsonValue &root, Random &random)
{
    switch (below(random, 10)) {
    case 0:
        return randomScalar(random);
    case 1: {
        // Deep nesting, as groups in groups or plain arrays.
        QJsonValue nested = value;
        const int levels = 1 + below(random, 200);
        const bool asGroups = below(random, 2) == 0;
        for (int i = 0; i < levels; ++i) {
            if (asGroups) {
                QJsonObject visual { { QStringLiteral("type_info"), QStringLiteral("PAGE") },
                                     { QStringLiteral("children"), QJsonArray { nested } } };
                nested = QJsonObject { { QStringLiteral("type_info"), QStringLiteral("SYMBOL") },
                                       { QStringLiteral("visual"), visual } };
            } else {
                nested = QJsonArray { nested };
            }
        }
        return nested;
    }
    case 2:
        // A part of the document copied here: into its own descendants, too.
        return anyPart(root, random);
    default:
        break;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        const int what = below(random, 4);
        if (what == 0 && !object.isEmpty())
            object.remove(object.keys().at(below(random, object.size())));
        else if (what == 1)
            object.insert(QStringLiteral("type_info"),
                          g_typeInfos.value(below(random, g_typeInfos.size())));
        else if (what == 2)
            object.insert(keys().at(below(random, keys().size())), randomScalar(random));
        else
            object.insert(QStringLiteral("name"),
                          below(random, 2) == 0 ? QStringLiteral("矩形1") : QStringLiteral("Home"));
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        if (array.isEmpty())
            return QJsonArray { anyPart(root, random) };
        const int what = below(random, 3);
        if (what == 0) {
            // Many copies of one element (many stages or symbols of one name).
            const QJsonValue element = array.at(below(random, array.size()));
            const size_t elementSize =
                size_t(QJsonDocument(QJsonArray { element }).toJson(QJsonDocument::Compact).size());
            const int most = int(qMin<size_t>(2000, g_maxSize / qMax<size_t>(1, elementSize)));
            const int copies = 1 + below(random, below(random, 2) == 0 ? 8 : most);
            for (int i = 0; i < copies; ++i)
                array.append(element);
        } else if (what == 1) {
            array.removeAt(below(random, array.size()));
        } else {
            array.insert(below(random, array.size()), randomScalar(random));
        }
        return array;
    }
    if (value.isDouble()) {
        const double v = value.toDouble();
        const double factors[] = { -1, 0, 2, 1e6, 1e300, -1e300, 1e-300 };
        return QJsonValue(v * factors[below(random, 7)]);
    }
    return randomScalar(random);
}

// Mutates one node of the tree below value, going down a random path.
QJsonValue mutate(const QJsonValue &value, const QJsonValue &root, Random &random, int depth = 0)
{
    const bool here = depth > 60 || below(random, 4) == 0 ||
        (!value.isObject() && !value.isArray()) ||
        (value.isObject() && value.toObject().isEmpty()) ||
        (value.isArray() && value.toArray().isEmpty());
    if (here)
        return mutateHere(value, root, random);
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        const QString key = object.keys().at(below(random, object.size()));
        object.insert(key, mutate(object.value(key), root, random, depth + 1));
        return object;
    }
    QJsonArray array = value.toArray();
    const int index = below(random, array.size());
    array.replace(index, mutate(array.at(index), root, random, depth + 1));
    return array;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool verbose = qEnvironmentVariableIsSet("ZEKRA_FUZZ_VERBOSE");
    if (!verbose)
        qInstallMessageHandler(dropMessage);
    static int argc = 1;
    static char name[] = "ZDocumentFuzzer";
    static char *argv[] = { name, nullptr };
    static QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("ZekraFuzz"));
    QStandardPaths::setTestModeEnabled(true);

    static QTemporaryDir work;
    if (!work.isValid())
        fail("no temporary folder");
    const QString templates = work.path() + QStringLiteral("/Template");
    const QString resources = work.path() + QStringLiteral("/Resource");
    QDir().mkpath(templates);
    QDir().mkpath(resources);
    const QString library = qEnvironmentVariableIsSet("ZEKRA_FUZZ_TEMPLATES")
        ? qEnvironmentVariable("ZEKRA_FUZZ_TEMPLATES")
        : QStringLiteral(ZEKRA_SOURCE_DIR "/library/Template");
    if (!copyTree(library, templates))
        fail("can't copy the template library");
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(templates + QLatin1Char('/')));
    qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(resources + QLatin1Char('/')));
    g_documentFolder = work.path() + QStringLiteral("/document");
    g_saveFolder = work.path() + QStringLiteral("/saved");
    writePictures(g_documentFolder);

    static QQmlEngine engine;
    if (!zekraInitialize(&engine, QUrl(), true, false))
        fail("the core does not start");

    g_typeInfos = templateTypeInfos(templates);
    g_typeInfos << QStringLiteral("STAGE") << QStringLiteral("SYMBOL") << QStringLiteral("PAGE")
                << QStringLiteral("MAPSTAGE:") << QStringLiteral("MAPSTAGE")
                << QStringLiteral("VISUAL:") << QStringLiteral("VISUAL:../../Effect")
                << QStringLiteral("VISUAL:{00000000-0000-0000-0000-000000000000}")
                << QStringLiteral("EFFECT:") << QStringLiteral("STAGE:x") << QString();
    g_strings = QStringList() << QStringLiteral("url(image/a.png)")
                              << QStringLiteral("url(image/large.png)")
                              << QStringLiteral("url(image/missing.png)")
                              << QStringLiteral("url(image/)") << QStringLiteral("url(image/sub)")
                              << QStringLiteral("url(%1)").arg(QChar(0)) << QStringLiteral("url()")
                              << QStringLiteral("url(.)") << QStringLiteral("url(../../etc/passwd)")
                              << QStringLiteral("url(/etc/passwd)")
                              << QStringLiteral("file:///etc/passwd")
                              << QStringLiteral("string(file:///etc/passwd)")
                              << QStringLiteral("矩形1") << QStringLiteral("Home")
                              << QStringLiteral("#ff0000") << QStringLiteral("NaN")
                              << QStringLiteral("Infinity") << QString(5000, QLatin1Char('x'));

    const QString seeds = qEnvironmentVariable("ZEKRA_FUZZ_SEEDS");
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize,
                                          unsigned int seed)
{
    Random random(seed);
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject() || below(random, 8) == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    g_maxSize = maxSize;
    QJsonValue root = parsed.object();
    const int steps = 1 + below(random, 3);
    for (int i = 0; i < steps; ++i) {
        root = mutate(root, root, random);
        // Copies of the tree into itself double it: a tree far above the largest input is
        // given up before it is written out.
        if (QJsonDocument(QJsonArray { root }).toJson(QJsonDocument::Compact).size() >
            qint64(maxSize))
            return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (!root.isObject())
        return LLVMFuzzerMutate(data, size, maxSize);
    const QByteArray text = QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
    if (size_t(text.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.constData(), size_t(text.size()));
    return size_t(text.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(std::numeric_limits<int>::max()))
        return 0;
    const QString index = g_documentFolder + QStringLiteral("/index.zis");
    {
        QFile file(index);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fail("can't write the index");
    }
    const QUrl url = QUrl::fromLocalFile(index);
    if (document().prepareOpen(url) && document().open(url, false)) {
        if (!document().mainStage())
            fail("a document opened without a main stage");
        QDir(g_saveFolder).removeRecursively();
        QDir().mkpath(g_saveFolder);
        if (!document().saveToUrl(QUrl::fromLocalFile(g_saveFolder + QStringLiteral("/index.zis")),
                                  1, false))
            fail("a document that opened does not save");
    }
    document().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
