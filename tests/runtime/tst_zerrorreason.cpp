// Failure reasons for the user: real file and socket failures give a Chinese reason with the
// system's text after it, and codes without a system text still give a Chinese reason.
#include "ZekraTestMain.h"

#include "document/storage/ZContainer.h"
#include "runtime/ZErrorReason.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

namespace {
using Access = ZErrorReason::Access;

// False when the file can't be opened or takes fewer bytes than given. The local QFile closes on
// return, which flushes it, so callers can use the path straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// True when text holds a CJK character.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        // This range is the block of common Chinese characters. Full-width brackets such as U+FF08
        // lie outside it, so a reason made of brackets and English alone does not count as
        // Chinese, and neither does an empty one.
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    }
    return false;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() before each run.
class TestZErrorReason : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fileFailures_data();
    void fileFailures();
    void codesAndTexts_data();
    void codesAndTexts();
    void everyCodeHasAChineseReason();
    void failedPackSaysWhyInChinese();
    void portInUse();

private:
    // Replaced by init() before each row, so rows can reuse names such as saved.zis without
    // meeting what an earlier row left on disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZErrorReason::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Selects which failure fileFailures() sets up; the table pairs each value with the Chinese reason
// expected for it.
enum class Failure {
    SaveIntoMissingFolder,
    SaveUnderAFile,
    SaveOntoAFolder,
    ReadMissing,
    ReadAFolder,
    WriteFullDevice
};
// Lets the enum be a column type for addColumn and QFETCH, so it has to come before their first
// use.
Q_DECLARE_METATYPE(Failure)

// Failures made on disk, as the save and open paths meet them. Tests run as root, so denied
// permissions cannot be made here; the table below covers them by their system texts.
void TestZErrorReason::fileFailures_data()
{
    QTest::addColumn<Failure>("failure");
    // Holds only the Chinese part; fileFailures() appends the system text it reads from the failed
    // device.
    QTest::addColumn<QString>("reason");
    QTest::newRow("save into a missing folder")
        << Failure::SaveIntoMissingFolder << QStringLiteral("文件夹不存在");
    QTest::newRow("save below a file")
        << Failure::SaveUnderAFile << QStringLiteral("路径中的某一级不是文件夹");
    QTest::newRow("save onto a folder")
        << Failure::SaveOntoAFolder << QStringLiteral("这是一个文件夹，不是文件");
    QTest::newRow("read a missing file") << Failure::ReadMissing << QStringLiteral("文件不存在");
    QTest::newRow("read a folder")
        << Failure::ReadAFolder << QStringLiteral("这是一个文件夹，不是文件");
    QTest::newRow("write to a full device")
        << Failure::WriteFullDevice << QStringLiteral("磁盘空间不足");
}

// Each case provokes one real failure and leaves the failed device in file. The shared checks at
// the end then compare its reason, so a new case must set file, and must set access too when it
// reads.
void TestZErrorReason::fileFailures()
{
    QFETCH(Failure, failure);
    QFETCH(QString, reason);
    const QDir dir(m_dir->path());
    std::unique_ptr<QFileDevice> file;
    Access access = Access::Write;
    switch (failure) {
    case Failure::SaveIntoMissingFolder:
        // The folder "gone" is never created. QSaveFile opens its temporary file beside the
        // target, so the failure already shows in open() and not first in commit().
        file.reset(new QSaveFile(dir.filePath(QStringLiteral("gone/saved.zis"))));
        QVERIFY(!file->open(QIODevice::WriteOnly));
        break;
    case Failure::SaveUnderAFile:
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "a file"));
        file.reset(new QSaveFile(dir.filePath(QStringLiteral("plain/saved.zis"))));
        QVERIFY(!file->open(QIODevice::WriteOnly));
        break;
    case Failure::SaveOntoAFolder:
        QVERIFY(dir.mkdir(QStringLiteral("saved.zis")));
        file.reset(new QSaveFile(dir.filePath(QStringLiteral("saved.zis"))));
        QVERIFY(!file->open(QIODevice::WriteOnly));
        break;
    case Failure::ReadMissing:
        access = Access::Read;
        file.reset(new QFile(dir.filePath(QStringLiteral("missing.zis"))));
        QVERIFY(!file->open(QIODevice::ReadOnly));
        break;
    case Failure::ReadAFolder:
        access = Access::Read;
        file.reset(new QFile(dir.path()));
        QVERIFY(!file->open(QIODevice::ReadOnly));
        break;
    case Failure::WriteFullDevice:
        // The device exists only on some systems, Linux among them; elsewhere the row is skipped,
        // not failed.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        file.reset(new QFile(QStringLiteral("/dev/full")));
        // Unbuffered is needed: a buffered write would take the 5 bytes into memory and return 5,
        // and the full device would show only at a later flush.
        QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(file->write("bytes"), qint64(-1));
        break;
    }
    const QString systemText = file->errorString();
    QVERIFY(!systemText.isEmpty());
    QVERIFY2(!hasChinese(systemText), qPrintable(systemText)); // the C locale's English
    // The system text follows in full-width brackets, so a missing folder reads 文件夹不存在（No such
    // file or directory）.
    QCOMPARE(ZErrorReason::ofFile(*file, access),
             reason + QStringLiteral("（") + systemText + QStringLiteral("）"));
}

// Known system texts name their cause; Qt's own words and unknown texts fall back on the
// error code; Qt's "Unknown error" and an empty text add nothing after the reason.
void TestZErrorReason::codesAndTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("expected");
    // The error goes in as an int because a value streamed into a row must match the column's
    // type; codesAndTexts() casts it back.
    auto row = [](const char *name, QFileDevice::FileError error, const QString &text, bool writing,
                  const QString &expected) {
        QTest::newRow(name) << int(error) << text << writing << expected;
    };
    // Asked from the system, so the row holds the text a real failure would carry. Both rows share
    // code and text, so only the access can tell writing from reading.
    const QString denied = qt_error_string(EACCES);
    row("denied when writing", QFileDevice::OpenError, denied, true,
        QStringLiteral("没有写入权限（%1）").arg(denied));
    row("denied when reading", QFileDevice::OpenError, denied, false,
        QStringLiteral("没有读取权限（%1）").arg(denied));
    const QString readOnly = qt_error_string(EROFS);
    row("read-only disk", QFileDevice::OpenError, readOnly, true,
        QStringLiteral("磁盘是只读的，不能写入（%1）").arg(readOnly));
    const QString full = qt_error_string(ENOSPC);
    // The disk-full text gives the same reason here with WriteError as in the next row with
    // OpenError: a known text outranks the code.
    row("disk full on commit", QFileDevice::WriteError, full, true,
        QStringLiteral("磁盘空间不足（%1）").arg(full));
    // The spaces and line break around the text must neither hide the cause nor appear inside the
    // brackets.
    row("text with spaces around", QFileDevice::OpenError, QStringLiteral(" %1\n").arg(full), true,
        QStringLiteral("磁盘空间不足（%1）").arg(full));
    // The path sits in the middle of the sentence, so the text can't be recognised by comparing it
    // whole with a fixed string.
    const QString notWritable =
        QStringLiteral("Existing file %1 is not writable").arg(QStringLiteral("/home/a/b.zis"));
    row("existing file not writable", QFileDevice::WriteError, notWritable, true,
        QStringLiteral("原来的文件是只读的，不能覆盖（%1）").arg(notWritable));
    row("cancelled", QFileDevice::WriteError, QStringLiteral("Writing canceled by application"),
        true, QStringLiteral("写入被取消（Writing canceled by application）"));
    // Nothing is known about this text, so RenameError supplies the reason, and the text is still
    // shown in brackets.
    row("unknown text", QFileDevice::RenameError, QStringLiteral("Strange failure"), true,
        QStringLiteral("无法替换原来的文件（Strange failure）"));
    row("no text", QFileDevice::ReadError, QString(), false, QStringLiteral("读取文件时出错"));
    row("Qt's unknown error", QFileDevice::UnspecifiedError, QStringLiteral("Unknown error"), true,
        QStringLiteral("未知错误"));
}

void TestZErrorReason::codesAndTexts()
{
    QFETCH(int, error);
    QFETCH(QString, systemText);
    QFETCH(bool, writing);
    QFETCH(QString, expected);
    QCOMPARE(ZErrorReason::ofFile(QFileDevice::FileError(error), systemText,
                                  writing ? Access::Write : Access::Read),
             expected);
}

// No code and no errno value gives a reason without Chinese words.
void TestZErrorReason::everyCodeHasAChineseReason()
{
    // NoError is included, so even a call without a real error must yield words.
    for (int code = QFileDevice::NoError; code <= QFileDevice::CopyError; ++code) {
        for (const Access access : { Access::Read, Access::Write }) {
            // With an empty text, the code and the access are all the reason can come from.
            const QString reason =
                ZErrorReason::ofFile(QFileDevice::FileError(code), QString(), access);
            QVERIFY2(hasChinese(reason), qPrintable(QString::number(code)));
        }
    }
    // Starts at 1 because errno 0 means no error. Numbers without a meaning are covered as well:
    // on Linux 41 has the text "Unknown error 41", which must stay in the brackets, unlike Qt's
    // bare "Unknown error".
    for (int error = 1; error < 134; ++error) {
        const QString reason = ZErrorReason::ofErrno(error, Access::Write);
        QVERIFY2(hasChinese(reason), qPrintable(reason));
        QVERIFY2(
            reason.endsWith(QStringLiteral("（") + qt_error_string(error) + QStringLiteral("）")),
            qPrintable(reason));
    }
    // UnknownSocketError is -1, so the loop starts below zero.
    for (int code = QAbstractSocket::UnknownSocketError; code <= QAbstractSocket::OperationError;
         ++code) {
        // "x" holds no Chinese, so the characters found must come from the reason itself.
        const QString reason =
            ZErrorReason::ofSocket(QAbstractSocket::SocketError(code), QStringLiteral("x"));
        QVERIFY2(hasChinese(reason), qPrintable(QString::number(code)));
    }
}

// The container writer behind every document save hands the Chinese reason to the save
// warning, and the folder that was never there stays absent.
void TestZErrorReason::failedPackSaysWhyInChinese()
{
    const QDir dir(m_dir->path());
    // The source folder is real and has a file in it, so the missing target folder is what makes
    // packing fail.
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("folder/index.zis")), "{}"));
    QString error;
    QVERIFY(!zss::packFolder(dir.filePath(QStringLiteral("gone/saved.zis")),
                             QDir(dir.filePath(QStringLiteral("folder"))), -1, -1, nullptr,
                             &error));
    // The English part is written out here, so this check holds only while system messages are
    // untranslated.
    QCOMPARE(error, QStringLiteral("文件夹不存在（No such file or directory）"));
    QVERIFY(!dir.exists(QStringLiteral("gone")));
}

void TestZErrorReason::portInUse()
{
    QTcpServer first;
    // Port 0 lets the system pick a free port, so the test doesn't depend on a fixed one. first
    // stays in scope and keeps that port taken while second tries it.
    QVERIFY(first.listen(QHostAddress::LocalHost, 0));
    QTcpServer second;
    QVERIFY(!second.listen(QHostAddress::LocalHost, first.serverPort()));
    // Pins the code first, so that a failure for some other cause isn't mistaken for a wrong
    // reason below.
    QCOMPARE(second.serverError(), QAbstractSocket::AddressInUseError);
    QCOMPARE(ZErrorReason::ofSocket(second.serverError(), second.errorString()),
             QStringLiteral("端口已被占用（%1）").arg(second.errorString()));
}

ZEKRA_TEST_MAIN(TestZErrorReason)
#include "tst_zerrorreason.moc"
