// The thumbnailer program as file managers use it: on documents written by the core with
// their stage previews, on hostile files, with wrong command lines, and installed into a
// prefix with its thumbnailer entry and MIME type.
#include "ZThumbnailProvider.h"
#include "ZThumbnailTestFiles.h"

#include "document/storage/ZContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

using namespace zthumb_test;

namespace {

// Rendering the previews with software OpenGL on a loaded machine can take long.
constexpr int kChildWait = 180000;

// A file that cannot be opened gives an empty array, just like an empty file; a comparison with
// expected bytes then fails without a separate error check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a child process left behind. The defaults describe one that has not run; exitCode means
// something only once finished is true, so the tests check finished first.
struct Run
{
    int exitCode = -1;
    bool finished = false;
    QByteArray errors;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // The chain stops at the first failure: a program that cannot start, one still running after
    // kChildWait (180 s) or one that crashed leaves finished false. Without the exit status, a
    // refusal test could take a crash for a deliberate error code.
    result.finished = process.waitForStarted() && process.waitForFinished(kChildWait) &&
        process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.errors = process.readAllStandardError();
    return result;
}

// The stored first preview, read with the core's own container reader.
QImage storedPreview(const QString &path)
{
    const QList<zss::PreviewItem> items = zss::readPreviewList(path);
    // The first record has to be named "0". Otherwise the null image fails the check in
    // initTestCase(), before a test compares against the wrong preview.
    if (items.isEmpty() || items.first().name != QLatin1String("0"))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(items.first().offset))
        return {};
    // QImage's equality also compares the pixel format, so the stored image is brought to ARGB32,
    // the format in which the tests compare thumbnails.
    return QImage::fromData(file.read(items.first().size), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

// What the thumbnailer should write for the stored image at size.
QImage expectedThumbnail(const QImage &stored, int size)
{
    // A preview that fits on both sides is returned unscaled, so nothing is enlarged: 256 x 192 at
    // size 1024 stays 256 x 192.
    if (stored.width() <= size && stored.height() <= size)
        return stored;
    // The longer side becomes size and the other is cut to a whole number: 256 x 192 at 33 gives
    // 33 x 24, from 33 * 192 / 256 = 24.75. The tests compare pixel by pixel, so the thumbnailer
    // must match Qt's smooth scaling exactly.
    return stored.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

// The keys of one group of a desktop-entry style file.
QMap<QString, QString> entryGroup(const QString &path, const QString &group)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line.trimmed() == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        // Splits at the first '=', so a value may contain more of them. Requiring a position above
        // 0 drops blank lines, lines without '=' (-1) and lines with nothing before it (0).
        const int equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Sorted, so that equal contents give equal lists, and with hidden entries, so that a leftover dot
// file counts. A missing folder also lists as empty, so tests that expect emptiness create the
// folder first.
QStringList folderListing(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Checks the thumbnailer as a child process, and once ZThumbnailProvider directly, against the
// preview stored in the document. Qt Test runs initTestCase() first and skips the other functions
// if it fails, so they can count on the two sample documents. They share these, so a test may read
// or copy a sample but must not change it.
class TestZThumbnailer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentThumbnail_data();
    void documentThumbnail();
    void providerKeepsFirstDocument();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void outputInMissingFolder();
    void badCommandLine_data();
    void badCommandLine();
    void installedAsFileManagersFindIt();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Runs the thumbnailer on input and checks it failed with code, leaving the output folder
    // as it was, both without an output file and with an existing one.
    void expectRefused(const QStringList &argumentsBeforeFiles, const QString &input, int code);

    QTemporaryDir m_dir;
    QString m_thumbnailer;
    QString m_opaque;
    QString m_transparent;
};

void TestZThumbnailer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Both helper programs are expected beside the test program, so PATH and installed copies have
    // no say in which build is tested.
    const QString bin = QCoreApplication::applicationDirPath();
    m_thumbnailer = bin + QStringLiteral("/zekra-thumbnailer");
    QVERIFY2(QFileInfo(m_thumbnailer).isExecutable(), "build zekra-thumbnailer first");
    const QString maker = bin + QStringLiteral("/zekra_make_document");
    QVERIFY2(QFileInfo(maker).isExecutable(), "build zekra_make_document first");

    m_opaque = path(QStringLiteral("opaque.zis"));
    m_transparent = path(QStringLiteral("transparent.zis"));
    Run made = run(maker, { m_opaque });
    QVERIFY2(made.finished && made.exitCode == 0, made.errors.constData());
    made = run(maker, { QStringLiteral("--transparent"), m_transparent });
    QVERIFY2(made.finished && made.exitCode == 0, made.errors.constData());
    // Containers with previews, the main stage's first, at most 256 pixels.
    for (const QString &document : { m_opaque, m_transparent }) {
        QCOMPARE(readAll(document).left(16), field(1));
        const QImage stored = storedPreview(document);
        QVERIFY(!stored.isNull());
        // The page is 800 x 600, so a width of 256 gives 256 * 600 / 800 = 192. The sizes in
        // documentThumbnail_data() follow from this one.
        QCOMPARE(stored.size(), QSize(256, 192));
    }
    // The page without background is transparent in its corner, the other is not.
    QCOMPARE(qAlpha(storedPreview(m_transparent).pixel(2, 2)), 0);
    QCOMPARE(qAlpha(storedPreview(m_opaque).pixel(2, 2)), 255);
}

void TestZThumbnailer::documentThumbnail_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("expectedSize");
    QTest::newRow("128") << false << 128 << QSize(128, 96);
    QTest::newRow("1024 gives the stored size") << false << 1024 << QSize(256, 192);
    QTest::newRow("256 gives the stored size") << false << 256 << QSize(256, 192);
    QTest::newRow("33") << false << 33 << QSize(33, 24);
    QTest::newRow("transparent 128") << true << 128 << QSize(128, 96);
    QTest::newRow("transparent 1024") << true << 1024 << QSize(256, 192);
}

void TestZThumbnailer::documentThumbnail()
{
    QFETCH(bool, transparent);
    QFETCH(int, size);
    QFETCH(QSize, expectedSize);
    const QString input = transparent ? m_transparent : m_opaque;
    const QString output = path(QStringLiteral("thumb-%1-%2.png").arg(transparent).arg(size));
    const Run result =
        run(m_thumbnailer, { QStringLiteral("-s"), QString::number(size), input, output });
    QVERIFY2(result.finished && result.exitCode == 0, result.errors.constData());

    const QByteArray written = readAll(output);
    // Checked on the raw bytes, because the output's name ends in .png whatever format was
    // written.
    QVERIFY(written.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage thumbnail =
        QImage::fromData(written, "PNG").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(thumbnail.size(), expectedSize);
    QCOMPARE(thumbnail, expectedThumbnail(storedPreview(input), size));
    // The red rectangle is opaque; the empty corner keeps the page's alpha.
    const QRgb red = thumbnail.pixel(thumbnail.width() * 200 / 800, thumbnail.height() * 175 / 600);
    QCOMPARE(qAlpha(red), 255);
    QVERIFY(qRed(red) > 200 && qGreen(red) < 50 && qBlue(red) < 50);
    QCOMPARE(qAlpha(thumbnail.pixel(1, 1)), transparent ? 0 : 255);
    // Nothing but the output is left beside it.
    QVERIFY(!folderListing(m_dir.path()).join(QLatin1Char(' ')).contains(QLatin1String(".png.")));
}

void TestZThumbnailer::providerKeepsFirstDocument()
{
    QFile first(m_opaque);
    QFile second(m_transparent);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(second.open(QIODevice::ReadOnly));
    ZThumbnailProvider provider;
    QVERIFY(provider.initialize(&first));
    QVERIFY(!provider.initialize(&second));
    QCOMPARE(provider.device(), &first);
    // 1024 exceeds the stored size, so the result is the unscaled preview and can be compared
    // directly. The corner's alpha tells the documents apart: 255 in the first, 0 in the second,
    // which was turned down.
    const QImage thumbnail = provider.thumbnail(1024);
    QCOMPARE(thumbnail, storedPreview(m_opaque));
    QCOMPARE(qAlpha(thumbnail.pixel(2, 2)), 255);
}

// The QVERIFY and QCOMPARE macros return from this helper and not from the test function, so the
// caller goes on after a failed check here.
void TestZThumbnailer::expectRefused(const QStringList &argumentsBeforeFiles, const QString &input,
                                     int code)
{
    const QString outDir = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outDir));
    const QString output = outDir + QStringLiteral("/thumb.png");
    // A row that failed halfway skipped the removal at the end, so its output may still be here;
    // it must be gone before the reference listing is taken.
    QFile::remove(output);
    const QStringList before = folderListing(outDir);

    Run result = run(m_thumbnailer, argumentsBeforeFiles + QStringList { input, output });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, code);
    QVERIFY(!result.errors.isEmpty());
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(folderListing(outDir), before);

    // An output already there must survive byte for byte, which fails if the thumbnailer truncates
    // it before it has accepted the input.
    const QByteArray old = QByteArrayLiteral("an older thumbnail");
    QVERIFY(writeAll(output, old));
    result = run(m_thumbnailer, argumentsBeforeFiles + QStringList { input, output });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, code);
    QCOMPARE(readAll(output), old);
    QCOMPARE(folderListing(outDir), before + QStringList { QStringLiteral("thumb.png") });
    QFile::remove(output);
}

void TestZThumbnailer::refusesHostileFiles_data()
{
    QTest::addColumn<QString>("input");
    const QString folder = path(QStringLiteral("hostile"));
    QVERIFY(QDir().mkpath(folder));
    int index = 0;
    for (const HostileFile &hostile : hostileFiles()) {
        const QString file = folder + QStringLiteral("/%1.zis").arg(index++);
        QVERIFY(writeAll(file, hostile.bytes));
        QTest::newRow(hostile.name) << file;
    }
    // 65 MiB of preview in a sparse file: refused by the cap, before anything is allocated.
    qint64 fileSize = 0;
    const QString big = folder + QStringLiteral("/big.zis");
    {
        // oversizedHeader() returns 97 bytes and sets fileSize to 97 + 65 * 1024 * 1024 =
        // 68157537, so the write has to come before the resize. The claimed data then ends exactly
        // at the end of the file. Leaving the scope closes it.
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(oversizedHeader(&fileSize)) > 0);
        QVERIFY(file.resize(fileSize));
    }
    QTest::newRow("65 MiB of data in a sparse file") << big;
    // A document whose first record was made undecodable.
    QByteArray damaged = readAll(m_opaque);
    const zss::PreviewItem first = zss::readPreviewList(m_opaque).value(0);
    QVERIFY(first.size > 100);
    // Overwrites bytes 40 to 79 of the preview, which the size check above guarantees to exist. A
    // PNG's signature and IHDR chunk take the first 33 bytes, so the header stays valid and the
    // damage lies behind it. Replacing 40 bytes by 40 keeps the container's offsets right.
    damaged.replace(int(first.offset) + 40, 40, QByteArray(40, '\0'));
    const QString damagedPath = folder + QStringLiteral("/damaged.zis");
    QVERIFY(writeAll(damagedPath, damaged));
    QTest::newRow("document with a damaged preview") << damagedPath;
    QTest::newRow("directory") << folder;
    QTest::newRow("missing file") << folder + QStringLiteral("/missing.zis");
}

void TestZThumbnailer::refusesHostileFiles()
{
    QFETCH(QString, input);
    // The size limit keeps the 65 MiB file from being loaded. The folder, the missing file and the
    // zero-byte file also leave this empty, and the comparison at the end is skipped for them.
    const QByteArray before = QFileInfo(input).isFile() && QFileInfo(input).size() < 1000000
        ? readAll(input)
        : QByteArray();
    // Exit code 1 means a well-formed request that could not be served; badCommandLine() expects 2
    // for a wrong call.
    expectRefused({ QStringLiteral("-s"), QStringLiteral("128") }, input, 1);
    if (!before.isEmpty())
        QCOMPARE(readAll(input), before);
}

void TestZThumbnailer::outputInMissingFolder()
{
    const QString folder = path(QStringLiteral("not there"));
    // The input is valid, so the failure can come from the output path alone. The thumbnailer must
    // report it and not create the folder.
    const Run result = run(m_thumbnailer,
                           { QStringLiteral("-s"), QStringLiteral("128"), m_opaque,
                             folder + QStringLiteral("/thumb.png") });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!result.errors.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
}

void TestZThumbnailer::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    // A marker that badCommandLine() replaces with the opaque document's path, so that a row fails
    // for its arguments and not for an unreadable file.
    const QString in = QStringLiteral("IN");
    QTest::newRow("size 0") << QStringList { "-s", "0", in } << QString();
    QTest::newRow("size -5") << QStringList { "-s", "-5", in } << QString();
    QTest::newRow("size abc") << QStringList { "-s", "abc", in } << QString();
    QTest::newRow("size 5000") << QStringList { "-s", "5000", in } << QString();
    QTest::newRow("size 4097") << QStringList { "-s", "4097", in } << QString();
    // A parser that stops at the first non-digit would read 12 and accept it; the whole argument
    // has to be a number.
    QTest::newRow("size 12px") << QStringList { "-s", "12px", in } << QString();
    QTest::newRow("size empty") << QStringList { "-s", "", in } << QString();
    QTest::newRow("no -s") << QStringList { "128", in } << QString();
    QTest::newRow("other option") << QStringList { "-x", "128", in } << QString();
    QTest::newRow("no output") << QStringList { "-s", "128" } << QStringLiteral("IN");
    QTest::newRow("one argument too many") << QStringList { "-s", "128", in, "extra" } << QString();
    QTest::newRow("empty input") << QStringList { "-s", "128", "" } << QString();
}

void TestZThumbnailer::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const QString outDir = path(QStringLiteral("cli"));
    QVERIFY(QDir().mkpath(outDir));
    const QString out = outDir + QStringLiteral("/thumb.png");
    for (QString &argument : arguments) {
        if (argument == QLatin1String("IN"))
            argument = m_opaque;
    }
    QStringList all = arguments;
    all << (output == QLatin1String("IN") ? m_opaque : out);
    if (output == QLatin1String("IN"))
        all.removeLast(); // "-s 128 IN" alone: the input is the last argument
    const Run result = run(m_thumbnailer, all);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.errors.contains("usage: zekra-thumbnailer -s SIZE INPUT OUTPUT"));
    // This folder serves this test alone, so an empty listing shows that a refused call left
    // neither an output nor a temporary file.
    QVERIFY(folderListing(outDir).isEmpty());
}

// Installs the thumbnailer component with CMake, then follows the installed entry by hand as a
// file manager would: find the program, fill in the placeholders, run it. Afterwards it checks
// that the document type is recognised through the prefix and repeats the install under DESTDIR.
// The steps build on one another, since prefix, entry and environment are handed on.
void TestZThumbnailer::installedAsFileManagersFindIt()
{
    // The space and the non-ASCII letters expose an install step that passes the path on unquoted
    // or wrongly encoded.
    const QString prefix = path(QStringLiteral("prefix with space/前缀"));
    const Run installed = run(QStringLiteral(ZEKRA_CMAKE_COMMAND),
                              { QStringLiteral("--install"), QStringLiteral(ZEKRA_BINARY_DIR),
                                QStringLiteral("--prefix"), prefix, QStringLiteral("--component"),
                                QStringLiteral("thumbnailer") });
    QVERIFY2(installed.finished && installed.exitCode == 0, installed.errors.constData());
    // Only the component's files.
    QCOMPARE(folderListing(prefix),
             QStringList({ QStringLiteral("bin"), QStringLiteral("share") }));
    QCOMPARE(folderListing(prefix + QStringLiteral("/bin")),
             QStringList { QStringLiteral("zekra-thumbnailer") });
    QVERIFY(QFileInfo::exists(prefix + QStringLiteral("/share/mime/packages/zekra-document.xml")));
    // The install rebuilt the prefix's MIME database.
    QVERIFY(QFileInfo::exists(prefix + QStringLiteral("/share/mime/mime.cache")));

    // The entry as a file manager reads it.
    const QMap<QString, QString> entry =
        entryGroup(prefix + QStringLiteral("/share/thumbnailers/zekra.thumbnailer"),
                   QStringLiteral("Thumbnailer Entry"));
    QCOMPARE(entry.value(QStringLiteral("TryExec")), QStringLiteral("zekra-thumbnailer"));
    QCOMPARE(entry.value(QStringLiteral("MimeType")),
             QStringLiteral("application/x-zekra-document;"));
    // Five words match the usage line: program, -s, size, input and output. A doubled space in the
    // entry would add an empty word and fail the count.
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
    QCOMPARE(exec.size(), 5);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display and no platform plugin chosen, the run below shows that the thumbnailer
    // needs neither.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The prefix comes first, so the fresh install is found ahead of a copy already on PATH.
    const QStringList pathDirs = QStringList { prefix + QStringLiteral("/bin") } +
        environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    environment.insert(QStringLiteral("PATH"), pathDirs.join(QLatin1Char(':')));
    const QString program =
        QStandardPaths::findExecutable(entry.value(QStringLiteral("TryExec")), pathDirs);
    QCOMPARE(QFileInfo(program).canonicalFilePath(),
             QFileInfo(prefix + QStringLiteral("/bin/zekra-thumbnailer")).canonicalFilePath());
    QCOMPARE(QStandardPaths::findExecutable(exec.first(), pathDirs), program);

    const QString folder = path(QStringLiteral("Téléchargements/新 文件夹"));
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/地图 一.zis");
    const QString output = folder + QStringLiteral("/缩略 图.png");
    QVERIFY(QFile::copy(m_opaque, input));
    QStringList arguments;
    // Placeholders are filled in after the split, so a path with spaces stays one argument;
    // substituting first would break it up. The first word is left out because program already
    // holds its resolved path.
    for (QString token : exec.mid(1)) {
        token.replace(QLatin1String("%s"), QStringLiteral("128"));
        token.replace(QLatin1String("%i"), input);
        token.replace(QLatin1String("%o"), output);
        arguments << token;
    }
    const Run thumbnailed = run(program, arguments, environment);
    QVERIFY2(thumbnailed.finished && thumbnailed.exitCode == 0, thumbnailed.errors.constData());
    const QImage thumbnail = QImage(output, "PNG").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(thumbnail.size(), QSize(128, 96));
    QCOMPARE(thumbnail, expectedThumbnail(storedPreview(m_opaque), 128));

    // A process whose data folders name the prefix finds the entry's type for "a.zis"; without
    // the prefix it does not.
    const QString sample = path(QStringLiteral("a.zis"));
    QVERIFY(QFile::copy(m_opaque, sample));
    const QString mimeType =
        entry.value(QStringLiteral("MimeType")).section(QLatin1Char(';'), 0, 0);
    // Asks a child process, this same program with --mime-type-of, because the data folders are
    // taken from the environment it starts with. A child that fails gives an empty string, which
    // is not the entry's type.
    const auto typeSeen = [&](const QString &dataDirs) {
        QProcessEnvironment probe = environment;
        probe.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
        QProcess process;
        process.setProcessEnvironment(probe);
        process.start(QCoreApplication::applicationFilePath(),
                      { QStringLiteral("--mime-type-of"), sample });
        if (!process.waitForFinished(kChildWait) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    QCOMPARE(typeSeen(prefix + QStringLiteral("/share:/usr/local/share:/usr/share")), mimeType);
    // Shows that the match above came from the prefix. It holds only on a machine where the
    // document type is not already installed in the system's data folders.
    QVERIFY(typeSeen(QStringLiteral("/usr/local/share:/usr/share")) != mimeType);

    // Staged for a package (DESTDIR set): the files land under the stage and the MIME database
    // is left to the package's own scripts.
    const QString stage = path(QStringLiteral("stage"));
    QProcessEnvironment staging = QProcessEnvironment::systemEnvironment();
    staging.insert(QStringLiteral("DESTDIR"), stage);
    // CMake puts DESTDIR in front of the prefix, so /opt/zekra becomes opt/zekra under the stage
    // and the real /opt is left alone.
    const Run staged = run(QStringLiteral(ZEKRA_CMAKE_COMMAND),
                           { QStringLiteral("--install"), QStringLiteral(ZEKRA_BINARY_DIR),
                             QStringLiteral("--prefix"), QStringLiteral("/opt/zekra"),
                             QStringLiteral("--component"), QStringLiteral("thumbnailer") },
                           staging);
    QVERIFY2(staged.finished && staged.exitCode == 0, staged.errors.constData());
    QVERIFY(QFileInfo(stage + QStringLiteral("/opt/zekra/bin/zekra-thumbnailer")).isExecutable());
    QVERIFY(QFileInfo::exists(stage +
                              QStringLiteral("/opt/zekra/share/thumbnailers/zekra.thumbnailer")));
    QVERIFY(QFileInfo::exists(stage +
                              QStringLiteral("/opt/zekra/share/mime/packages/zekra-document.xml")));
    QVERIFY(!QFileInfo::exists(stage + QStringLiteral("/opt/zekra/share/mime/mime.cache")));
}

// Started with --mime-type-of FILE, the program prints FILE's MIME type as the shared MIME
// database of its data folders gives it (the install test runs it as a child).
int main(int argc, char **argv)
{
    // Handled before Qt Test parses the arguments, as it would reject this option, and before test
    // mode changes the standard paths.
    if (argc == 3 && std::strcmp(argv[1], "--mime-type-of") == 0) {
        QCoreApplication app(argc, argv);
        const QString type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(argv[2])).name();
        std::printf("%s\n", type.toUtf8().constData());
        return 0;
    }
    // Has to exist before the tests run, since they ask it for the program's folder and for its
    // own path.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    TestZThumbnailer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zthumbnailer.moc"
