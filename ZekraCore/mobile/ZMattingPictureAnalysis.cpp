#include "mobile/ZMattingPictureAnalysis.h"

#include "canvas/ZImageTracing.h"
#include "mobile/ZImageMat.h"
#include "mobile/ZMatting.h"

#include <QDebug>
#include <QImage>
#include <QSize>

#include <opencv2/imgproc.hpp>

ZMattingPictureAnalysis &ZMattingPictureAnalysis::instance()
{
    static ZMattingPictureAnalysis analysis;
    return analysis;
}

bool ZMattingPictureAnalysis::mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert,
                                                    bool crop, int iterations)
{
    return ::mattingImageByGrabcut(image, path, invert, crop, iterations);
}

QPainterPath ZMattingPictureAnalysis::traceMaskToPath(const QByteArray &mask, const QSize &size)
{
    if (size.isEmpty() || mask.size() != qsizetype(size.width()) * size.height())
        return QPainterPath();
    // A read-only view of the bytes: the trace does not write to its mask.
    const cv::Mat matrix(size.height(), size.width(), CV_8UC1,
                         const_cast<char *>(mask.constData()));
    return ::traceMaskToPath(matrix);
}

QPainterPath ZMattingPictureAnalysis::traceImageToPath(const QImage &image, int threshold)
{
    return ::traceImageToPath(image, threshold);
}

QByteArray ZMattingPictureAnalysis::foregroundByThreshold(const QImage &image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return QByteArray();
    const int width = image.width();
    const int height = image.height();
    try {
        const cv::Mat pixels = imageToMat(image);
        cv::Mat grey(height, width, CV_8UC1);
        for (int y = 0; y < height; ++y) {
            const uchar *in = pixels.ptr<uchar>(y);
            uchar *out = grey.ptr<uchar>(y);
            for (int x = 0; x < width; ++x, in += 4)
                out[x] = uchar((int(in[0]) + in[1] + in[2]) * in[3] / 765);
        }
        cv::Mat classes;
        cv::threshold(grey, classes, 0, 255, cv::THRESH_OTSU);
        const int firstRowHigh = cv::countNonZero(classes.row(0));
        const uchar background = firstRowHigh > width / 2 ? 255 : 0;
        QByteArray foreground(width * height, 0);
        for (int y = 0; y < height; ++y) {
            const uchar *line = classes.ptr<uchar>(y);
            char *out = foreground.data() + qsizetype(y) * width;
            for (int x = 0; x < width; ++x)
                out[x] = line[x] == background ? 0 : 1;
        }
        return foreground;
    } catch (const cv::Exception &error) {
        qWarning() << "threshold failed:" << error.what();
        return QByteArray();
    }
}
