/*
 * Keeps the process-wide state of long document operations in file-level variables and offers
 * independent image and text helpers beside it. The status text is the switch for progress: while
 * it is empty reportOpenProgress does nothing, and while it equals the open marker the values also
 * go to the core and the test observer. Missing-font collection is a separate on/off pass whose
 * set outlives its end. Images are written by saveImageFile, called directly or from the worker
 * thread that saveImageAsync starts.
 */
#include "runtime/ZHelpers.h"

#include "runtime/ZEngine.h"
#include "runtime/ZFontFamilies.h"
#include "runtime/ZLogger.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZThread.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QRandomGenerator>

#include <utility>

namespace {
QString s_progressStatusText;
bool s_collectingFonts = false;
QSet<QString> s_missingFontFamilies;
std::function<void(double)> s_openProgressObserver;

void setOpenProgress(double progress)
{
    zekra().setOpenProgress(progress);
    if (s_openProgressObserver)
        s_openProgressObserver(progress);
}
} // namespace

namespace zekra_test {
void setOpenProgressObserver(std::function<void(double)> observer)
{
    s_openProgressObserver = std::move(observer);
}
} // namespace zekra_test

QString progressStatusText()
{
    return s_progressStatusText;
}

void setProgressStatusText(const QString &text)
{
    s_progressStatusText = text;
}

QString openDocumentStatusText()
{
    return QStringLiteral("open document");
}

QString saveDocumentStatusText()
{
    return QCoreApplication::translate("ZDocument", "save document");
}

void reportOpenProgress(int percent, int from, int to)
{
    if (from == -1 || to == -1 || from >= to || s_progressStatusText.isEmpty())
        return;
    // With from 10, to 30 and percent 33 this is 10 + 20 * 0.33 = 16.6, shown as 16.
    const int n = int(float(from) + float(to - from) * (float(percent) / 100.0f));
    if (s_progressStatusText == openDocumentStatusText())
        setOpenProgress(n);
    // The open marker stays untranslated because it is compared; the user reads its
    // translation.
    const QString shown = s_progressStatusText == openDocumentStatusText()
        ? QCoreApplication::translate("ZDocument", "open document")
        : s_progressStatusText;
    logger().showInfo(shown + QStringLiteral("...") + QStringLiteral("%1%").arg(n));
    // Let the status bar repaint, but keep user input (a second save, a close) out of the
    // operation that is under way.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void finishOpenProgress()
{
    // The comparison has to run before the text is cleared, or the closing value -1 would never be
    // sent.
    if (s_progressStatusText == openDocumentStatusText())
        setOpenProgress(-1);
    s_progressStatusText.clear();
    logger().showInfo(QString());
}

void beginMissingFontCheck()
{
    // Begins are not counted: after two of them, the first endMissingFontCheck switches collection
    // off for both.
    if (s_collectingFonts)
        return;
    s_missingFontFamilies.clear();
    s_collectingFonts = true;
}

void collectMissingFont(const QVariant &value)
{
    if (!s_collectingFonts || value.userType() != QMetaType::QFont)
        return;
    const QString family = value.value<QFont>().family();
    if (!ZFontFamilies::current().hasFontFamily(family))
        s_missingFontFamilies.insert(family);
}

QSet<QString> endMissingFontCheck()
{
    s_collectingFonts = false;
    return s_missingFontFamilies;
}

bool isMissingFontCheckOn()
{
    return s_collectingFonts;
}

QSet<QString> missingFontFamilies()
{
    return s_missingFontFamilies;
}

int imageWriteQuality(const QString &format)
{
    return format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? -1 : 100;
}

bool saveImageFile(const QImage &image, const QString &fileName)
{
    // The suffix chooses the encoder, so "photo.JPG" is written as "jpg". A name without a suffix
    // is refused before any file is opened.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (image.isNull() || fileName.isEmpty() || format.isEmpty())
        return false;
    ZSafeFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, format.constData(), imageWriteQuality(QString::fromLatin1(format)))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void saveImageAsync(const QImage &image, const QUrl &url, std::function<void(bool)> callback,
                    int maxSize)
{
    if (!url.isLocalFile() || image.isNull())
        return;
    const QString fileName = url.toLocalFile();
    // The task holds its own copies of the image and the name, because it runs after this function
    // has returned.
    auto task = [image, fileName, maxSize](ZThread *thread) {
        QImage output = image;
        // With maxSize 1000, an image of 4000 x 3000 becomes 1000 x 750 and one of 3000 x 4000
        // becomes 750 x 1000. A square image takes the height branch, which gives the same size as
        // the width branch would.
        if (maxSize != -1 && (image.width() > maxSize || image.height() > maxSize)) {
            output = image.width() > image.height()
                ? image.scaledToWidth(maxSize, Qt::SmoothTransformation)
                : image.scaledToHeight(maxSize, Qt::SmoothTransformation);
        }
        thread->setResult(saveImageFile(output, fileName));
    };
    auto done = [callback = std::move(callback)](ZThread *thread) {
        if (callback)
            callback(thread->result().toBool());
    };
    new ZThread(std::move(task), std::move(done));
}

QString randomString(int length)
{
    static const char alphabet[] = "ABCDEFGHJKMNPQRSTWXYZabcdefhijkmnprstwxyz2345678";
    // sizeof counts the terminating null; leaving it out keeps the index, which runs from 0 to
    // size - 1, from ever picking it.
    const int size = int(sizeof(alphabet)) - 1;
    QString text;
    if (length <= 0)
        return text;
    text.reserve(length);
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < length; ++i)
        text.append(QLatin1Char(alphabet[random->bounded(size)]));
    return text;
}
