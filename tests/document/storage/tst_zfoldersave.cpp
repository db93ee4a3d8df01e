// Saving objects as folders with copies of the files they use, packed or not, and loading
// them back: naming and de-duplication of the copies, the copy loop's messages and progress,
// failing saves, failing loads, and file references in loaded JSON that reach outside.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZGrabObject.h"
#include "document/ZSerializable.h"
#include "document/storage/ZContainer.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZResourcePaths.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZekraCore.h"

#include "document/storage/ZValueString.h"
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// File references travel as value strings: a used local file is written as url(<copy>) while
// a save maps it, anything else as its text; url(<path>) reads back against the load folder.
QString writeReference(const QString &text)
{
    const QJsonValue value = zss::urlToJson(QUrl(text));
    return value.isString() ? value.toString() : text;
}

QString readReference(const QString &text)
{
    if (!text.startsWith(QLatin1String("url(")))
        return text;
    return zss::stringToVariant(text).toString();
}

// Writes or reads a map of named file references under "files".
void serializeFiles(QJsonObject &json, bool load, QMap<QString, QString> &files)
{
    if (!load) {
        QJsonObject object;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            object.insert(it.key(), writeReference(it.value()));
        json.insert(QStringLiteral("files"), object);
        return;
    }
    files.clear();
    const QJsonObject object = json.value(QStringLiteral("files")).toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        files.insert(it.key(), readReference(it.value().toString()));
}

} // namespace

namespace fake {

// A non-visual persistent object that uses files.
class Holder : public ZSerializable
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit Holder(QObject *parent = nullptr) : ZSerializable(parent) { }

    bool usedResources(QSet<QUrl> &urls) override
    {
        for (const QString &file : qAsConst(files))
            urls.insert(QUrl(file));
        return true;
    }
    bool onSerialize(QJsonObject &json, bool load) override
    {
        if (!ZNamable::onSerialize(json, load) || (!load && failWrite))
            return false;
        if (whileSerializing)
            whileSerializing();
        serializeFiles(json, load, files);
        return true;
    }

    QMap<QString, QString> files;
    bool failWrite = false;
    // Called while the object writes or reads itself, before its files.
    std::function<void()> whileSerializing;
};

// A scene item that uses files; created for "SYMBOL".
class ZSymbol : public ZGrabObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZSymbol(QQuickItem *parent = nullptr) : ZGrabObject(parent) { }

    bool usedResources(QSet<QUrl> &urls) override
    {
        for (const QString &file : qAsConst(files))
            urls.insert(QUrl(file));
        return true;
    }
    bool onSerialize(QJsonObject &json, bool load) override
    {
        if (!ZNamable::onSerialize(json, load))
            return false;
        if (!load)
            json.insert(QStringLiteral("type_info"), getTypeInfo());
        serializeFiles(json, load, files);
        return true;
    }

    QMap<QString, QString> files;
};

} // namespace fake

namespace {

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// All files below folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(contentOf(path)).object();
}

// The entries of a container: path -> content (trusted input written by the tests' own saves).
QMap<QString, QByteArray> containerEntries(const QString &containerPath)
{
    QMap<QString, QByteArray> entries;
    QTemporaryDir folder;
    if (!zss::unpackPackageFile(containerPath, QDir(folder.path()), -1, -1))
        return entries;
    const QStringList files = filesBelow(folder.path());
    for (const QString &file : files)
        entries.insert(file, contentOf(folder.filePath(file)));
    return entries;
}

} // namespace

class TestZFolderSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void folderLayout_data();
    void folderLayout();
    void onlyLocalFiles();
    void naming_data();
    void naming();
    void dedup();
    void dedupComparesBytes();

    void saveFolder();
    void indexFormat();
    void copyFailure_data();
    void copyFailure();
    void sourceIsTarget_data();
    void sourceIsTarget();
    void progress();
    void nestedSaveAndLoadRefused();
    void nestedFromObject();

    void compressedRoundTrip();
    void sceneItemRoundTrip();
    void dropOutsideReferences_data();
    void dropOutsideReferences();
    void outsideReferencesNeverSaved();

    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void compressedIntoMissingFolder();
    void failedLoads();

private:
    // Writes content to a file below the test folder and returns its absolute path.
    QString makeFile(const QString &relative, const QByteArray &content);

    ZekraCoreFixture m_core;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<double> m_progress;
    std::function<void()> m_onProgress;
};

void TestZFolderSave::initTestCase()
{
    QVERIFY(m_core.start());
    ZGrabObject::registerClassCreator(QStringLiteral("ZSymbol"), [] { return new fake::ZSymbol; });
    zekra_test::setOpenProgressObserver([this](double value) {
        m_progress << value;
        if (m_onProgress)
            m_onProgress();
    });
}

void TestZFolderSave::init()
{
    m_dir.reset(new QTemporaryDir());
    QVERIFY(m_dir->isValid());
    m_progress.clear();
    m_onProgress = nullptr;
}

void TestZFolderSave::cleanup()
{
    QVERIFY(zss::resourcePathMap().isEmpty());
    QVERIFY(!zss::isFolderOperationBusy());
    setProgressStatusText(QString());
    zss_test::setResourceDigest({});
    zss_test::setFailIndexCommit(false);
    zss_test::setFailBeforeCommit(false);
    zss_test::setFailResourceCopy(false);
}

void TestZFolderSave::cleanupTestCase()
{
    zekra_test::setOpenProgressObserver({});
    m_core.stop();
}

QString TestZFolderSave::makeFile(const QString &relative, const QByteArray &content)
{
    const QString path = m_dir->filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qWarning() << "can't write" << path;
    return path;
}

void TestZFolderSave::folderLayout_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("png") << "photo.png"
                         << "image/photo.png";
    QTest::newRow("upper-case suffix") << "PHOTO.PNG"
                                       << "image/PHOTO.png";
    QTest::newRow("jpg") << "a.jpg"
                         << "image/a.jpg";
    QTest::newRow("bmp") << "a.Bmp"
                         << "image/a.bmp";
    QTest::newRow("mp4") << "clip.mp4"
                         << "video/clip.mp4";
    QTest::newRow("mv") << "clip.mv"
                        << "video/clip.mv";
    QTest::newRow("wav") << "s.wav"
                         << "audio/s.wav";
    QTest::newRow("mp3") << "s.mp3"
                         << "audio/s.mp3";
    QTest::newRow("json") << "data.json"
                          << "json/data.json";
    QTest::newRow("jpeg is other") << "a.jpeg"
                                   << "other/a.jpeg";
    QTest::newRow("gif") << "a.gif"
                         << "other/a.gif";
    QTest::newRow("svg") << "a.svg"
                         << "other/a.svg";
    QTest::newRow("no suffix") << "README"
                               << "other/README.";
    QTest::newRow("two suffixes") << "archive.tar.gz"
                                  << "other/archive.tar.gz";
    QTest::newRow("double dot") << "photo..png"
                                << "image/photo..png";
    QTest::newRow("hidden") << ".hidden"
                            << "other/.hidden";
    QTest::newRow("backslash") << "back\\slash.png"
                               << "image/back_slash.png";
}

void TestZFolderSave::folderLayout()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    const QString path = m_dir->filePath(QStringLiteral("in/") + fileName);
    QMap<QString, QString> map;
    zss::buildResourcePathMap({ QUrl::fromLocalFile(path) }, map);
    QCOMPARE(map, (QMap<QString, QString> { { path, expected } }));
}

void TestZFolderSave::onlyLocalFiles()
{
    const QString local = m_dir->filePath(QStringLiteral("a.png"));
    const QSet<QUrl> urls { QUrl(QStringLiteral("http://example.com/a.png")),
                            QUrl(QStringLiteral("qrc:/images/a.png")), QUrl::fromLocalFile(local),
                            QUrl() };
    QMap<QString, QString> map;
    zss::buildResourcePathMap(urls, map);
    QCOMPARE(map, (QMap<QString, QString> { { local, QStringLiteral("image/a.png") } }));

    // The forms on the process-wide map.
    zss::buildResourcePathMap(urls);
    zss::dedupResourcesByMd5();
    QCOMPARE(zss::resourcePathMap(), map);
    zss::resourcePathMap().clear();
}

void TestZFolderSave::naming_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("second and third photo")
        << QStringList { "a/photo.png", "b/photo.png", "c/photo.png" }
        << QStringList { "image/photo.png", "image/photo1.png", "image/photo2.png" };
    QTest::newRow("own photo1 after two photos")
        << QStringList { "a/photo.png", "b/photo.png", "c/photo1.png" }
        << QStringList { "image/photo.png", "image/photo1.png", "image/photo11.png" };
    QTest::newRow("own photo1 before two photos")
        << QStringList { "a/photo1.png", "b/photo.png", "c/photo.png" }
        << QStringList { "image/photo1.png", "image/photo.png", "image/photo2.png" };
    QTest::newRow("suffix case") << QStringList { "a/photo.PNG", "b/photo.png" }
                                 << QStringList { "image/photo.png", "image/photo1.png" };
    QTest::newRow("other folders") << QStringList { "a/x.mp3", "b/x.mp3", "c/x.json" }
                                   << QStringList { "audio/x.mp3", "audio/x1.mp3", "json/x.json" };
}

void TestZFolderSave::naming()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QSet<QUrl> urls;
    QStringList paths;
    for (int i = 0; i < files.size(); ++i) {
        paths << makeFile(files.at(i), "content " + QByteArray::number(i));
        urls.insert(QUrl::fromLocalFile(paths.last()));
    }
    QMap<QString, QString> map;
    zss::buildResourcePathMap(urls, map);
    zss::dedupResourcesByMd5(map);
    QCOMPARE(map.size(), files.size());
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(map.value(paths.at(i)), expected.at(i));
}

void TestZFolderSave::dedup()
{
    const QString one = makeFile(QStringLiteral("a/one.png"), "same bytes");
    const QString two = makeFile(QStringLiteral("b/two.png"), "same bytes");
    const QString three = makeFile(QStringLiteral("c/one.png"), "other bytes");
    const QString gone = m_dir->filePath(QStringLiteral("d/gone.png"));
    QMap<QString, QString> map;
    zss::buildResourcePathMap({ QUrl::fromLocalFile(one), QUrl::fromLocalFile(two),
                                QUrl::fromLocalFile(three), QUrl::fromLocalFile(gone) },
                              map);
    zss::dedupResourcesByMd5(map);
    QCOMPARE(map.value(one), QStringLiteral("image/one.png"));
    QCOMPARE(map.value(two), QStringLiteral("image/one.png"));
    QCOMPARE(map.value(three), QStringLiteral("image/one1.png"));
    QCOMPARE(map.value(gone), QStringLiteral("image/gone.png"));
}

void TestZFolderSave::dedupComparesBytes()
{
    // Every file gets the same digest, as crafted colliding files would.
    zss_test::setResourceDigest([](const QString &) { return QByteArray(16, 'x'); });
    const QString a = makeFile(QStringLiteral("a.png"), "AAA");
    const QString b = makeFile(QStringLiteral("b.png"), "AAB");
    const QString c = makeFile(QStringLiteral("c.png"), "AAA");
    const QString d = makeFile(QStringLiteral("d.png"), "AAB");
    const QString e = makeFile(QStringLiteral("e.png"), "longer");
    QMap<QString, QString> map;
    zss::buildResourcePathMap({ QUrl::fromLocalFile(a), QUrl::fromLocalFile(b),
                                QUrl::fromLocalFile(c), QUrl::fromLocalFile(d),
                                QUrl::fromLocalFile(e) },
                              map);
    zss::dedupResourcesByMd5(map);
    QCOMPARE(map.value(a), QStringLiteral("image/a.png"));
    QCOMPARE(map.value(b), QStringLiteral("image/b.png"));
    QCOMPARE(map.value(c), QStringLiteral("image/a.png"));
    QCOMPARE(map.value(d), QStringLiteral("image/b.png"));
    QCOMPARE(map.value(e), QStringLiteral("image/e.png"));
}

void TestZFolderSave::saveFolder()
{
    const QString photo = makeFile(QStringLiteral("a/photo.png"), "photo bytes");
    const QString samePhoto = makeFile(QStringLiteral("b/photo.png"), "photo bytes");
    const QString ownPhoto1 = makeFile(QStringLiteral("c/photo1.png"), "another photo");
    const QString clip = makeFile(QStringLiteral("d/clip.MP4"), "clip bytes");
    const QString gone = m_dir->filePath(QStringLiteral("e/gone.png"));
    const QString remote = QStringLiteral("http://example.com/x.png");

    fake::Holder holder;
    holder.setName(QStringLiteral("Holder1"));
    holder.files = { { "photo", fileUrl(photo) },         { "samePhoto", fileUrl(samePhoto) },
                     { "ownPhoto1", fileUrl(ownPhoto1) }, { "clip", fileUrl(clip) },
                     { "gone", fileUrl(gone) },           { "remote", remote } };
    const QString out = m_dir->filePath(QStringLiteral("out"));
    const QString index = out + QStringLiteral("/item.zis");

    QTest::ignoreMessage(
        QtWarningMsg,
        QStringLiteral("!oldFileInfo.exists() \"%1\"").arg(gone).toUtf8().constData());
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(index), 0, false));

    // Five folders, every used file once, identical files shared.
    for (const QString &folder : zss::resourceFolderNames())
        QVERIFY2(QFileInfo(out + QLatin1Char('/') + folder).isDir(), qPrintable(folder));
    QCOMPARE(
        filesBelow(out),
        (QStringList { "image/photo.png", "image/photo11.png", "item.zis", "video/clip.mp4" }));
    QCOMPARE(contentOf(out + QStringLiteral("/image/photo.png")), QByteArray("photo bytes"));
    QCOMPARE(contentOf(out + QStringLiteral("/image/photo11.png")), QByteArray("another photo"));

    const QJsonObject files = readJson(index).value(QStringLiteral("files")).toObject();
    QCOMPARE(files.value(QStringLiteral("photo")).toString(),
             QStringLiteral("url(image/photo.png)"));
    QCOMPARE(files.value(QStringLiteral("samePhoto")).toString(),
             QStringLiteral("url(image/photo.png)"));
    QCOMPARE(files.value(QStringLiteral("ownPhoto1")).toString(),
             QStringLiteral("url(image/photo11.png)"));
    QCOMPARE(files.value(QStringLiteral("clip")).toString(), QStringLiteral("url(video/clip.mp4)"));
    // A file that disappeared leaves a dangling relative reference.
    QCOMPARE(files.value(QStringLiteral("gone")).toString(), QStringLiteral("url(image/gone.png)"));
    QCOMPARE(files.value(QStringLiteral("remote")).toString(), remote);

    // Outside a save the map is empty: a clone keeps the full file URLs.
    QScopedPointer<fake::Holder> copy(qobject_cast<fake::Holder *>(holder.clone()));
    QVERIFY(copy);
    QCOMPARE(copy->files, holder.files);

    // An object without files still gets the five folders.
    fake::Holder empty;
    const QString emptyOut = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(empty.saveToUrl(QUrl::fromLocalFile(emptyOut + QStringLiteral("/e.zis")), 0, false));
    QCOMPARE(entriesOf(emptyOut),
             (QStringList { "audio", "e.zis", "image", "json", "other", "video" }));
}

void TestZFolderSave::indexFormat()
{
    fake::Holder holder;
    holder.setName(QStringLiteral("x"));
    const QString indented = m_dir->filePath(QStringLiteral("i/item.zis"));
    const QString compact = m_dir->filePath(QStringLiteral("c/item.zis"));
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(indented), 0, false));
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(compact), 1, false));
    QVERIFY(contentOf(indented).contains("\n    \"name\""));
    QCOMPARE(contentOf(compact), QByteArray("{\"files\":{},\"name\":\"x\"}"));

    // Byte for byte the library writer's text of what it holds, in both forms, also for a
    // name that needs escapes and several UTF-8 lengths.
    holder.setName(QString::fromUtf8("形状\"1\"\t\\ é \xF0\x9F\x98\x80"));
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(indented), 0, false));
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(compact), 1, false));
    for (const QString &file : { indented, compact }) {
        const QByteArray text = contentOf(file);
        const QJsonDocument read = QJsonDocument::fromJson(text);
        QCOMPARE(read.object().value(QStringLiteral("name")).toString(), holder.name());
        QCOMPARE(text,
                 read.toJson(file == compact ? QJsonDocument::Compact : QJsonDocument::Indented));
    }
}

void TestZFolderSave::copyFailure_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QStringList>("warnings");

    const QString keptIndex = QStringLiteral("the index \"%1/out/item.zis\" is left as it was");
    // A folder where the copy should go makes that copy fail.
    QTest::newRow("copy of a used file fails")
        << "image/blocked.png"
        << QStringList { "copy file failure \"%1/a/blocked.png\" \"%1/out/image/blocked.png\"",
                         "a used file could not be copied; " + keptIndex };
    // A file where a resource folder should be.
    QTest::newRow("resource folder cannot be created")
        << "video" << QStringList { "can't create the folder \"%1/out/video\" ; " + keptIndex };
}

void TestZFolderSave::copyFailure()
{
    // The save fails rather than report success for an index that lacks a file it uses.
    QFETCH(QString, blocked);
    QFETCH(QStringList, warnings);
    const QString used = makeFile(QStringLiteral("a/blocked.png"), "blocked");
    const QString out = m_dir->filePath(QStringLiteral("out"));
    const QString index = makeFile(QStringLiteral("out/item.zis"), "the old index");
    if (blocked.startsWith(QLatin1String("image/")))
        QVERIFY(QDir().mkpath(out + QLatin1Char('/') + blocked));
    else
        makeFile(QStringLiteral("out/") + blocked, "a file");

    fake::Holder holder;
    holder.files = { { "blocked", fileUrl(used) } };
    for (const QString &warning : qAsConst(warnings))
        QTest::ignoreMessage(QtWarningMsg, warning.arg(m_dir->path()).toUtf8().constData());
    QVERIFY(!holder.saveToUrl(QUrl::fromLocalFile(index), 0, false));
    QCOMPARE(contentOf(index), QByteArray("the old index"));
}

void TestZFolderSave::sourceIsTarget_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same path") << "out";
    QTest::newRow("through a link") << "link";
    QTest::newRow("with dot segments") << "out/image/../image/..";
}

void TestZFolderSave::sourceIsTarget()
{
    // Saving an item back into its own folder: its files are their own copies.
    QFETCH(QString, spelling);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    makeFile(QStringLiteral("out/image/photo.png"), "kept");
    QVERIFY(QFile::link(out, m_dir->filePath(QStringLiteral("link"))));
    const QString used = m_dir->filePath(spelling) + QStringLiteral("/image/photo.png");

    fake::Holder holder;
    holder.files = { { "photo", fileUrl(used) } };
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(out + QStringLiteral("/item.zis")), 0, false));
    QCOMPARE(contentOf(out + QStringLiteral("/image/photo.png")), QByteArray("kept"));
    QCOMPARE(filesBelow(out), (QStringList { "image/photo.png", "item.zis" }));
}

void TestZFolderSave::progress()
{
    const QString a = makeFile(QStringLiteral("a/photo.png"), "same");
    const QString b = makeFile(QStringLiteral("b/photo.png"), "same");
    const QString c = makeFile(QStringLiteral("c/other.png"), "other");
    const QString gone = m_dir->filePath(QStringLiteral("d/gone.png"));
    fake::Holder holder;
    holder.files = {
        { "a", fileUrl(a) }, { "b", fileUrl(b) }, { "c", fileUrl(c) }, { "gone", fileUrl(gone) }
    };
    // The map stays private to the save while pending events are processed.
    bool mapSeen = false;
    m_onProgress = [&mapSeen] { mapSeen = mapSeen || !zss::resourcePathMap().isEmpty(); };
    setProgressStatusText(openDocumentStatusText());

    // Four entries, step 18.75: a copied, b shared, c copied, the missing file not counted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^!oldFileInfo")));
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("o1/i.zis"))), 0,
                             false));
    QCOMPARE(m_progress, (QList<double> { 1, 10, 28, 47, 66, 90 }));

    // Packed: the folder save covers 0..50, packing 50..100.
    m_progress.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^!oldFileInfo")));
    QVERIFY(
        holder.saveToUrl(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("p.zis"))), 0, true));
    QVERIFY(m_progress.size() >= 6);
    QCOMPARE(m_progress.mid(0, 6), (QList<double> { 0, 5, 14, 23, 33, 45 }));
    for (int i = 6; i < m_progress.size(); ++i) {
        QVERIFY(m_progress.at(i) >= 50 && m_progress.at(i) <= 100);
        QVERIFY(m_progress.at(i) >= m_progress.at(i - 1));
    }
    QVERIFY(!mapSeen);

    // No reports without a range.
    m_progress.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^!oldFileInfo")));
    QVERIFY(zss::saveToUrl(
        &holder, QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("o2/i.zis"))), 0, -1, -1));
    QVERIFY(m_progress.isEmpty());
}

void TestZFolderSave::nestedSaveAndLoadRefused()
{
    const QString a = makeFile(QStringLiteral("a/photo.png"), "photo");
    fake::Holder holder;
    holder.files = { { "a", fileUrl(a) } };
    const QString existing = m_dir->filePath(QStringLiteral("existing/i.zis"));
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(existing), 0, false));

    // A save or load started while the progress report processes events is refused.
    QList<bool> nested;
    m_onProgress = [&] {
        if (!nested.isEmpty())
            return;
        fake::Holder other;
        nested << other.saveToUrl(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("n/i.zis"))),
                                  0, false);
        nested << other.loadFromUrl(QUrl::fromLocalFile(existing), false);
        nested << (ZGrabObject::loadFromUrl(QUrl::fromLocalFile(existing), false) != nullptr);
    };
    setProgressStatusText(openDocumentStatusText());
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg,
                             "a save or load is under way; the nested one is refused");
    QVERIFY(
        holder.saveToUrl(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("o.zis"))), 0, true));
    QCOMPARE(nested, (QList<bool> { false, false, false }));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("n"))));
}

void TestZFolderSave::nestedFromObject()
{
    // An object that saves or loads another one while it writes or reads itself.
    const QString photo = makeFile(QStringLiteral("a/photo.png"), "outer");
    const QString other = makeFile(QStringLiteral("b/other.png"), "inner");
    fake::Holder inner;
    inner.files = { { "other", fileUrl(other) } };
    const QString innerIndex = m_dir->filePath(QStringLiteral("inner/i.zis"));
    fake::Holder outer;
    outer.files = { { "photo", fileUrl(photo) } };
    QList<bool> results;
    outer.whileSerializing = [&] {
        results << inner.saveToUrl(QUrl::fromLocalFile(innerIndex), 0, false);
    };
    const QString outerIndex = m_dir->filePath(QStringLiteral("outer/o.zis"));
    QVERIFY(outer.saveToUrl(QUrl::fromLocalFile(outerIndex), 0, false));
    QCOMPARE(results, QList<bool> { true });
    // Each keeps its own map: the outer one goes on writing relative references.
    const auto reference = [](const QString &index, const QString &key) {
        return readJson(index).value(QStringLiteral("files")).toObject().value(key).toString();
    };
    QCOMPARE(reference(outerIndex, "photo"), QStringLiteral("url(image/photo.png)"));
    QCOMPARE(reference(innerIndex, "other"), QStringLiteral("url(image/other.png)"));

    // Each resolves against its own folder.
    results.clear();
    fake::Holder loadedInner;
    fake::Holder loaded;
    loaded.whileSerializing = [&] {
        results << loadedInner.loadFromUrl(QUrl::fromLocalFile(innerIndex), false);
    };
    QVERIFY(loaded.loadFromUrl(QUrl::fromLocalFile(outerIndex), false));
    QCOMPARE(results, QList<bool> { true });
    QCOMPARE(loaded.files.value("photo"),
             fileUrl(m_dir->filePath(QStringLiteral("outer/image/photo.png"))));
    QCOMPARE(loadedInner.files.value("other"),
             fileUrl(m_dir->filePath(QStringLiteral("inner/image/other.png"))));
    QCOMPARE(zss::loadBaseFolder().absolutePath(), m_dir->filePath(QStringLiteral("outer")));
}

void TestZFolderSave::compressedRoundTrip()
{
    const QString photo = makeFile(QStringLiteral("a/photo.png"), "photo");
    const QString slash = makeFile(QStringLiteral("a/back\\slash.png"), "slash");
    const QString song = makeFile(QStringLiteral("b/song.MP3"), "song");
    const QString readme = makeFile(QStringLiteral("c/README"), "readme");
    const QString remote = QStringLiteral("https://example.com/a.png");
    fake::Holder holder;
    holder.setName(QStringLiteral("Packed"));
    holder.files = { { "photo", fileUrl(photo) },
                     { "slash", fileUrl(slash) },
                     { "song", fileUrl(song) },
                     { "readme", fileUrl(readme) },
                     { "remote", remote } };
    const QString container = m_dir->filePath(QStringLiteral("docs/doc.zis"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("docs"))));
    const QStringList tempBefore = entriesOf(zekra().tempPath());
    QVERIFY(holder.saveToUrl(QUrl::fromLocalFile(container), 0, true));
    // The folder the save packed is gone.
    QCOMPARE(entriesOf(zekra().tempPath()), tempBefore);

    const QMap<QString, QByteArray> entries = containerEntries(container);
    QCOMPARE(entries.keys(),
             (QStringList { "audio/song.mp3", "image/back_slash.png", "image/photo.png",
                            "index.zis", "other/README." }));

    fake::Holder loaded;
    QVERIFY(loaded.loadFromUrl(QUrl::fromLocalFile(container), true));
    QCOMPARE(loaded.name(), QStringLiteral("Packed"));
    const QString base = zss::loadBaseFolder().absolutePath();
    QVERIFY(base.startsWith(QDir::cleanPath(zekra().tempPath())));
    QCOMPARE(loaded.files.value("photo"), fileUrl(base + QStringLiteral("/image/photo.png")));
    QCOMPARE(loaded.files.value("remote"), remote);
    const QMap<QString, QByteArray> expected {
        { "photo", "photo" }, { "slash", "slash" }, { "song", "song" }, { "readme", "readme" }
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString path = QUrl(loaded.files.value(it.key())).toLocalFile();
        QVERIFY2(path.startsWith(base + QLatin1Char('/')), qPrintable(path));
        QCOMPARE(contentOf(path), it.value());
    }
}

void TestZFolderSave::sceneItemRoundTrip()
{
    const QString photo = makeFile(QStringLiteral("a/photo.png"), "photo");
    fake::ZSymbol symbol;
    symbol.setName(QStringLiteral("Sym5"));
    symbol.files = { { "photo", fileUrl(photo) } };
    const QString container = m_dir->filePath(QStringLiteral("sym.zis"));
    QVERIFY(symbol.saveToUrl(QUrl::fromLocalFile(container), 1, true));

    QScopedPointer<ZGrabObject> loaded(
        ZGrabObject::loadFromUrl(QUrl::fromLocalFile(container), true));
    auto *copy = qobject_cast<fake::ZSymbol *>(loaded.data());
    QVERIFY(copy);
    QCOMPARE(copy->name(), QStringLiteral("Sym5"));
    const QString path = QUrl(copy->files.value("photo")).toLocalFile();
    QCOMPARE(path, zss::loadBaseFolder().absoluteFilePath(QStringLiteral("image/photo.png")));
    QCOMPARE(contentOf(path), QByteArray("photo"));

    // Uncompressed: the index beside its folders.
    const QString index = m_dir->filePath(QStringLiteral("plain/sym.zis"));
    QVERIFY(symbol.saveToUrl(QUrl::fromLocalFile(index), 0, false));
    loaded.reset(ZGrabObject::loadFromUrl(QUrl::fromLocalFile(index), false));
    copy = qobject_cast<fake::ZSymbol *>(loaded.data());
    QVERIFY(copy);
    QCOMPARE(copy->files.value("photo"),
             fileUrl(m_dir->filePath(QStringLiteral("plain/image/photo.png"))));
}

void TestZFolderSave::dropOutsideReferences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dropped");

    // F stands for the load folder, L for the resource library.
    QTest::newRow("relative inside") << "url(image/a.png)" << false;
    QTest::newRow("dot segments inside") << "url(./image/../image/a.png)" << false;
    // Names the loaded folder itself, no file: saving it would fail.
    QTest::newRow("empty url") << "url()" << true;
    QTest::newRow("climbs out") << "url(../secret)" << true;
    QTest::newRow("climbs out deeper") << "url(image/../../../secret)" << true;
    QTest::newRow("absolute outside") << "url(/etc/passwd)" << true;
    QTest::newRow("absolute inside") << "url(F/image/a.png)" << false;
    QTest::newRow("tag in upper case") << "URL(../secret)" << true;
    QTest::newRow("text after the parenthesis") << "url(../secret)tail" << true;
    QTest::newRow("not a tag (leading space)") << " url(../secret)" << false;
    QTest::newRow("file URL outside") << "file:///etc/passwd" << true;
    QTest::newRow("file URL, upper case scheme") << "FILE:///etc/passwd" << true;
    QTest::newRow("file URL, one slash") << "file:/etc/passwd" << true;
    QTest::newRow("file URL inside") << "file://F/image/a.png" << false;
    QTest::newRow("file URL climbing out") << "file://F/../secret" << true;
    QTest::newRow("file URL, encoded dots") << "file://F/%2E%2E/secret" << true;
    QTest::newRow("file URL in the library") << "file://L/lib.png" << false;
    QTest::newRow("file URL as string value") << "string(file:///etc/passwd)" << true;
    QTest::newRow("string value") << "string(Hi (there))" << false;
    QTest::newRow("link inside pointing out") << "url(image/link.png)" << true;
    QTest::newRow("remote URL") << "http://example.com/a.png" << false;
    QTest::newRow("plain text") << "A name (with parentheses)" << false;
}

void TestZFolderSave::dropOutsideReferences()
{
    QFETCH(QString, text);
    QFETCH(bool, dropped);
    const QString folder = m_dir->filePath(QStringLiteral("F"));
    makeFile(QStringLiteral("F/image/a.png"), "a");
    makeFile(QStringLiteral("secret"), "secret");
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("secret")),
                        folder + QStringLiteral("/image/link.png")));
    text.replace(QLatin1String("F/"), folder + QLatin1Char('/'));
    QString library = resource().resourcePath();
    if (!library.endsWith(QLatin1Char('/')))
        library += QLatin1Char('/');
    text.replace(QLatin1String("//L/"), QStringLiteral("//") + library);

    // The same text as a member, nested in an object and in an array.
    QJsonObject json { { QStringLiteral("value"), text },
                       { QStringLiteral("inner"),
                         QJsonObject {
                             { QStringLiteral("list"), QJsonArray { 1, text, "x" } } } } };
    if (dropped) {
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^dropped a file")));
    }
    QCOMPARE(zss::dropOutsideFileReferences(json, folder), dropped ? 2 : 0);
    QCOMPARE(json.contains(QStringLiteral("value")), !dropped);
    const QJsonArray list =
        json.value(QStringLiteral("inner")).toObject().value(QStringLiteral("list")).toArray();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(1), dropped ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    QCOMPARE(list.at(2), QJsonValue("x"));
}

void TestZFolderSave::outsideReferencesNeverSaved()
{
    // A secret beside the temporary folder, which "../../secret" from an unpacked document
    // reaches, and another one elsewhere.
    const QString nearSecret = QDir::cleanPath(zekra().tempPath() + QStringLiteral("/../secret"));
    QFile nearFile(nearSecret);
    QVERIFY(nearFile.open(QIODevice::WriteOnly));
    nearFile.write("near secret");
    nearFile.close();
    const QString farSecret = makeFile(QStringLiteral("far/secret"), "far secret");

    // A document made by someone else: its index names files outside its own folder.
    makeFile(QStringLiteral("evil/image/a.png"), "good");
    const QJsonObject files { { "good", "url(image/a.png)" },
                              { "up", "url(../../secret)" },
                              { "absolute", QStringLiteral("url(%1)").arg(farSecret) },
                              { "fileUrl", fileUrl(farSecret) },
                              { "stringValue",
                                QStringLiteral("string(%1)").arg(fileUrl(farSecret)) } };
    const QByteArray index =
        QJsonDocument(QJsonObject { { "name", "Evil" }, { "files", files } }).toJson();
    makeFile(QStringLiteral("evil/index.zis"), index);
    const QString container = m_dir->filePath(QStringLiteral("evil.zis"));
    QVERIFY(zss::packFolder(container, QDir(m_dir->filePath(QStringLiteral("evil"))), -1, -1));

    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^dropped a file")));
    fake::Holder loaded;
    QVERIFY(loaded.loadFromUrl(QUrl::fromLocalFile(container), true));
    QCOMPARE(loaded.files.keys(), QStringList { "good" });
    QCOMPARE(contentOf(QUrl(loaded.files.value("good")).toLocalFile()), QByteArray("good"));

    // Saving it again copies no outside file.
    const QString saved = m_dir->filePath(QStringLiteral("saved.zis"));
    QVERIFY(loaded.saveToUrl(QUrl::fromLocalFile(saved), 0, true));
    const QMap<QString, QByteArray> entries = containerEntries(saved);
    QCOMPARE(entries.keys(), (QStringList { "image/a.png", "index.zis" }));
    QVERIFY(!entries.value("index.zis").contains("secret"));

    // The same for a plain folder loaded from outside.
    makeFile(QStringLiteral("plain/image/b.png"), "b");
    const QJsonObject plainFiles {
        { "inside", fileUrl(m_dir->filePath(QStringLiteral("plain/image/b.png"))) },
        { "up", "url(../far/secret)" }
    };
    makeFile(QStringLiteral("plain/item.zis"),
             QJsonDocument(QJsonObject { { "files", plainFiles } }).toJson());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^dropped a file")));
    fake::Holder plain;
    QVERIFY(plain.loadFromUrl(
        QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("plain/item.zis"))), false));
    QCOMPARE(plain.files.keys(), QStringList { "inside" });
    QFile::remove(nearSecret);
}

void TestZFolderSave::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QString>("fault");

    QTest::newRow("index write fails") << false << "index";
    QTest::newRow("object fails to write") << false << "object";
    QTest::newRow("container write fails") << true << "container";
    QTest::newRow("object fails to write, packed") << true << "object";
    QTest::newRow("copy of a used file fails") << false << "copy";
    QTest::newRow("copy of a used file fails, packed") << true << "copy";
}

void TestZFolderSave::failedSaveKeepsOldFile()
{
    QFETCH(bool, compressed);
    QFETCH(QString, fault);
    const QString target = makeFile(QStringLiteral("out/item.zis"), "the old file");
    fake::Holder holder;
    holder.files = { { "a", fileUrl(makeFile(QStringLiteral("a.png"), "a")) } };
    if (fault == QLatin1String("index"))
        zss_test::setFailIndexCommit(true);
    else if (fault == QLatin1String("container"))
        zss_test::setFailBeforeCommit(true);
    else if (fault == QLatin1String("copy"))
        zss_test::setFailResourceCopy(true);
    else
        holder.failWrite = true;

    QVERIFY(!holder.saveToUrl(QUrl::fromLocalFile(target), 0, compressed));
    QCOMPARE(contentOf(target), QByteArray("the old file"));
}

void TestZFolderSave::compressedIntoMissingFolder()
{
    fake::Holder holder;
    const QString target = m_dir->filePath(QStringLiteral("missing/doc.zis"));
    const QStringList tempBefore = entriesOf(zekra().tempPath());
    QVERIFY(!holder.saveToUrl(QUrl::fromLocalFile(target), 0, true));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("missing"))));
    QCOMPARE(entriesOf(zekra().tempPath()), tempBefore);
}

void TestZFolderSave::failedLoads()
{
    const QString temp = zekra().tempPath();
    fake::Holder holder;
    holder.setName(QStringLiteral("Good"));

    // Not a container: the file itself is read, which is no JSON object.
    const QString garbage = makeFile(QStringLiteral("garbage.zis"), QByteArray(100, '\x07'));
    QStringList before = entriesOf(temp);
    QVERIFY(!holder.loadFromUrl(QUrl::fromLocalFile(garbage), true));
    QVERIFY(!ZGrabObject::loadFromUrl(QUrl::fromLocalFile(garbage), true));
    QCOMPARE(entriesOf(temp), before);
    QCOMPARE(holder.name(), QStringLiteral("Good"));

    // A container whose index is not JSON: the unpacked folder is removed again.
    makeFile(QStringLiteral("broken/index.zis"), "{ not json");
    const QString broken = m_dir->filePath(QStringLiteral("broken.zis"));
    QVERIFY(zss::packFolder(broken, QDir(m_dir->filePath(QStringLiteral("broken"))), -1, -1));
    QVERIFY(!holder.loadFromUrl(QUrl::fromLocalFile(broken), true));
    QCOMPARE(entriesOf(temp), before);

    // A container whose item cannot be created.
    makeFile(QStringLiteral("unknown/index.zis"), "{\"type_info\":\"GEOMETRY:x\"}");
    const QString unknown = m_dir->filePath(QStringLiteral("unknown.zis"));
    QVERIFY(zss::packFolder(unknown, QDir(m_dir->filePath(QStringLiteral("unknown"))), -1, -1));
    QVERIFY(!ZGrabObject::loadFromUrl(QUrl::fromLocalFile(unknown), true));
    QCOMPARE(entriesOf(temp), before);

    // A load that succeeds keeps its folder: the object refers to its files.
    fake::Holder saved;
    const QString good = m_dir->filePath(QStringLiteral("good.zis"));
    QVERIFY(saved.saveToUrl(QUrl::fromLocalFile(good), 0, true));
    QVERIFY(holder.loadFromUrl(QUrl::fromLocalFile(good), true));
    QCOMPARE(entriesOf(temp).size(), before.size() + 1);

    // A plain index handed over as a container still loads; a missing file does not.
    const QString plain = makeFile(QStringLiteral("plain.zis"), "{\"name\":\"Plain\"}");
    QVERIFY(holder.loadFromUrl(QUrl::fromLocalFile(plain), true));
    QCOMPARE(holder.name(), QStringLiteral("Plain"));
    QVERIFY(!holder.loadFromUrl(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("none.zis"))),
                                false));
    QVERIFY(!holder.loadFromUrl(QUrl(QStringLiteral("http://example.com/a.zis")), false));
}

ZEKRA_TEST_MAIN(TestZFolderSave)

#include "tst_zfoldersave.moc"
