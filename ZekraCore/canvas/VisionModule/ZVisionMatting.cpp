// Grab-cut matting, the tracing of grab-cut masks and the foreground by Otsu's threshold, with
// OpenCV.
#include "canvas/VisionModule/ZImageMat.h"
#include "canvas/VisionModule/ZVisionModule.h"
#include "runtime/ZFinite.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The work picture holds about this many pixels.
constexpr double kWorkPixels = 65536.0;
// The work area is the region's box grown by this share of its size on each side.
constexpr double kWorkMargin = 0.1;
// grab-cut runs only with more foreground and more background pixels than this.
constexpr int kMinClassPixels = 10;
// Its value is 3; traceMatToPath relies on both foreground labels being odd.
constexpr uchar kProbableForeground = cv::GC_PR_FGD;

// path with every element point mapped by (x * sx + dx, y * sy + dy).
QPainterPath mapElements(const QPainterPath &path, double sx, double sy, double dx, double dy)
{
    // Control points of curves are elements too, so moving every element scales and shifts the
    // whole shape while its structure stays.
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = mapped.elementAt(i);
        mapped.setElementPositionAt(i, e.x * sx + dx, e.y * sy + dy);
    }
    return mapped;
}

} // namespace

namespace zvision {

// Traces the pixels whose lowest bit is set. The grab-cut labels 1 and 3 (sure and probable
// foreground) are odd, 0 and 2 (background) even, so label masks and plain 0/1 masks both work.
QPainterPath traceMatToPath(const cv::Mat &mask)
{
    if (mask.empty() || mask.rows <= 0 || mask.cols <= 0 || mask.type() != CV_8UC1)
        return QPainterPath();
    const int width = mask.cols;
    return traceBitRows(width, mask.rows, 0, std::nullopt, [&](int y, uchar *bits) {
        const uchar *line = mask.ptr<uchar>(y);
        for (int x = 0; x < width; ++x)
            bits[x] = line[x] & 1;
    });
}

// Cuts the region in path out of image, or with invert removes it, and replaces path with the
// outline of what stays. Both are in-out: every return of false comes before either is changed.
bool mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert, bool crop,
                           int iterations)
{
    qDebug("MATTING_START");
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        qDebug("MATTING_IMAGE_INVALID!");
        return false;
    }

    const QRectF box = path.boundingRect();
    // Edges far outside the picture are held near it before they become whole numbers, so a
    // huge or non-finite region converts safely; the clipped area stays the same.
    const double limit = 4.0 * (double(image.width()) + image.height()) + 16;
    const auto whole = [limit](double value) { return int(qBound(-limit, value, limit)); };
    QRect area;
    if (zIsFinite(box)) {
        // A box at x 100 that is 200 wide gives left 80 and right 80 + 240 = 320, 20 more on each
        // side. The margin supplies background pixels for grab-cut to learn from.
        const double left = std::trunc(box.x() - kWorkMargin * box.width());
        const double top = std::trunc(box.y() - kWorkMargin * box.height());
        const double right = left + std::trunc((1 + 2 * kWorkMargin) * box.width());
        const double bottom = top + std::trunc((1 + 2 * kWorkMargin) * box.height());
        const QRect grown(whole(left), whole(top), whole(right) - whole(left),
                          whole(bottom) - whole(top));
        area = grown.intersected(image.rect());
    }
    // A non-finite box leaves area null and an empty path gives it no size, so both end here,
    // before the divisions by its width and height.
    if (area.width() < 2 || area.height() < 2) {
        qDebug("MATTING_MASK_INVALID!");
        return false;
    }

    QImage work = image.copy(area).convertToFormat(QImage::Format_ARGB32);
    // The root spreads the reduction over both sides: an area of 512 x 512 gives sqrt(0.25) = 0.5,
    // so 256 x 256 is worked on. Smaller areas are not enlarged.
    double k = std::sqrt(kWorkPixels / (double(area.width()) * double(area.height())));
    if (k > 1)
        k = 1;
    if (k < 1) {
        const int w = std::max(1, int(std::trunc(area.width() * k)));
        const int h = std::max(1, int(std::trunc(area.height() * k)));
        work = work.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const int workWidth = work.width();
    const int workHeight = work.height();

    QPainterPath outline;
    try {
        const QPolygonF polygon = path.toFillPolygon(QTransform());
        std::vector<cv::Point> contour;
        contour.reserve(size_t(polygon.size()));
        for (const QPointF &p : polygon) {
            // Picture to work coordinates, by the real size ratio because w and h were truncated.
            // With area.left() 80 and 512 columns worked as 256, x 336 becomes 256 * 256 / 512 =
            // 128.
            contour.emplace_back(whole((p.x() - area.left()) * workWidth / area.width()),
                                 whole((p.y() - area.top()) * workHeight / area.height()));
        }
        // Zero is GC_BGD, certain background, which grab-cut never relabels. Only pixels inside
        // the region are probable, so the result can shrink the region but not grow past it.
        cv::Mat mask = cv::Mat::zeros(workHeight, workWidth, CV_8UC1);
        if (!contour.empty()) {
            const std::vector<std::vector<cv::Point>> contours { contour };
            cv::fillPoly(mask, contours, cv::Scalar(kProbableForeground), cv::LINE_8, 0);
        }

        const cv::Mat pixels = imageToMat(work);
        cv::Mat colour(workHeight, workWidth, CV_8UC3);
        int foreground = 0;
        int background = 0;
        for (int y = 0; y < workHeight; ++y) {
            const uchar *in = pixels.ptr<uchar>(y);
            uchar *out = colour.ptr<uchar>(y);
            uchar *labels = mask.ptr<uchar>(y);
            for (int x = 0; x < workWidth; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                // Fully transparent pixels count as certain background even inside the region;
                // their colour would mislead the models.
                if (in[3] == 0) {
                    labels[x] = cv::GC_BGD;
                    ++background;
                } else if (labels[x] == kProbableForeground) {
                    ++foreground;
                } else if (labels[x] == cv::GC_BGD) {
                    ++background;
                }
            }
        }
        // With too few samples of either class the mask stays as drawn, and the outline becomes
        // the region itself without its transparent pixels.
        if (foreground > kMinClassPixels && background > kMinClassPixels) {
            cv::Mat backgroundModel;
            cv::Mat foregroundModel;
            // The mask mode ignores the empty rectangle. At least one iteration is forced, since
            // zero would leave the labels unchanged.
            cv::grabCut(colour, mask, cv::Rect(), backgroundModel, foregroundModel,
                        std::max(iterations, 1), cv::GC_INIT_WITH_MASK);
        }
        // Undoes the mapping of the contour: work x 128 returns to 128 * 2 + 80 = 336.
        outline = mapElements(traceMatToPath(mask), double(area.width()) / workWidth,
                              double(area.height()) / workHeight, area.left(), area.top());
    } catch (const cv::Exception &error) {
        qWarning() << "grab-cut failed:" << error.what();
        return false;
    }

    // Pictures without alpha channel get one, so that the cleared pixels turn transparent.
    if (!image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32);
    {
        // The outline is simplified, so its sub-paths do not cross: with the odd-even rule the
        // picture's rectangle plus the outline covers exactly the rectangle minus the outline.
        QPainterPath clear;
        // With an empty outline, invert clears nothing, while the other branch clears the whole
        // picture.
        if (invert) {
            clear = outline;
        } else {
            clear.addRect(image.rect());
            clear.addPath(outline);
            clear.setFillRule(Qt::OddEvenFill);
        }
        QPainter painter(&image);
        // Clear mode is what erases: in the default mode, painting a transparent colour would
        // change nothing. The block ends the painter before image is read or replaced below.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(clear, Qt::transparent);
    }

    // The outline now describes the removed part, so the remaining picture is traced anew, whole
    // and at the same reduction k, then scaled back to picture size.
    if (invert) {
        if (k < 1) {
            const int w = std::max(1, int(std::trunc(image.width() * k)));
            const int h = std::max(1, int(std::trunc(image.height() * k)));
            const QImage scaled = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            outline = mapElements(traceImageToPath(scaled, 0), double(image.width()) / w,
                                  double(image.height()) / h, 0, 0);
        } else {
            outline = traceImageToPath(image, 0);
        }
    }

    if (crop) {
        const QRectF bounds = outline.boundingRect();
        const int left = int(std::trunc(bounds.x()));
        const int top = int(std::trunc(bounds.y()));
        // QRect includes both corner points: bounds from x 10 with width 20 give columns 9 to 30,
        // one spare on each side. At the picture's edge the intersection drops the spare one.
        const QRect cut = QRect(QPoint(left - 1, top - 1),
                                QPoint(left + int(std::trunc(bounds.width())),
                                       top + int(std::trunc(bounds.height()))))
                              .intersected(image.rect());
        if (!cut.isEmpty()) {
            // Keeps the outline aligned with the cropped picture, whose origin is now the cut's
            // corner.
            outline.translate(-cut.topLeft());
            image = image.copy(cut);
        }
    }
    path = outline;
    qDebug("MATTING_FINISHED");
    return true;
}

QPainterPath traceMaskToPath(const QByteArray &mask, const QSize &size)
{
    // Expects one byte per pixel, rows without padding. The matrix below borrows these bytes
    // without a bounds check, so a different length must be refused; the product is taken in
    // qsizetype to avoid int overflow.
    if (size.isEmpty() || mask.size() != qsizetype(size.width()) * size.height())
        return QPainterPath();
    // A read-only view of the bytes: the trace does not write to its mask.
    const cv::Mat matrix(size.height(), size.width(), CV_8UC1,
                         const_cast<char *>(mask.constData()));
    return traceMatToPath(matrix);
}

// Returns one byte per pixel, 1 for foreground and 0 for background, in the layout traceMaskToPath
// takes. The array is empty for an image without pixels or when OpenCV throws.
QByteArray foregroundByThreshold(const QImage &image)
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
            // Mean of the colours weighted by alpha; 765 is 3 * 255. A colour sum of 300 gives 100
            // when opaque and 50 at alpha 128, and the maximum is 255, so it fits a byte.
            for (int x = 0; x < width; ++x, in += 4)
                out[x] = uchar((int(in[0]) + in[1] + in[2]) * in[3] / 765);
        }
        cv::Mat classes;
        // Otsu's method picks the threshold from the histogram, so the 0 passed is ignored; the
        // classes come out as 0 and 255.
        cv::threshold(grey, classes, 0, 255, cv::THRESH_OTSU);
        const int firstRowHigh = cv::countNonZero(classes.row(0));
        // The class holding more than half of the top row is taken as background, so dark and
        // light backdrops both work. A tie goes to the dark class: at width 4, two high pixels are
        // not enough.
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

} // namespace zvision
