/*
 * Copies pixels between QImage and cv::Mat, one row at a time, so neither result shares memory
 * with its source. Input without pixels, or a matrix of unsupported depth or channel count, yields
 * an empty result instead of an error.
 */
#include "canvas/VisionModule/ZImageMat.h"

#include <QImage>

#include <cstring>

cv::Mat imageToMat(const QImage &image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return cv::Mat();
    const QImage pixels = image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    cv::Mat mat(pixels.height(), pixels.width(), CV_8UC4);
    const size_t lineBytes = size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(mat.ptr(y), pixels.constScanLine(y), lineBytes);
    return mat;
}

QImage matToImage(const cv::Mat &mat)
{
    if (mat.empty() || mat.depth() != CV_8U)
        return QImage();
    QImage image;
    switch (mat.channels()) {
    case 4:
        image = QImage(mat.cols, mat.rows, QImage::Format_ARGB32);
        for (int y = 0; y < mat.rows; ++y)
            std::memcpy(image.scanLine(y), mat.ptr(y), size_t(mat.cols) * 4);
        break;
    case 3:
        image = QImage(mat.cols, mat.rows, QImage::Format_RGB32);
        for (int y = 0; y < mat.rows; ++y) {
            const uchar *in = mat.ptr(y);
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Reversed because the matrix stores blue first; qRgb also sets the alpha byte to 255.
            for (int x = 0; x < mat.cols; ++x, in += 3)
                out[x] = qRgb(in[2], in[1], in[0]);
        }
        break;
    case 1:
        image = QImage(mat.cols, mat.rows, QImage::Format_Grayscale8);
        // Scan lines are padded to four bytes: a width of 5 occupies 8 here but may occupy 5 in
        // the matrix, so one block copy would skew the rows.
        for (int y = 0; y < mat.rows; ++y)
            std::memcpy(image.scanLine(y), mat.ptr(y), size_t(mat.cols));
        break;
    default:
        break;
    }
    return image;
}
