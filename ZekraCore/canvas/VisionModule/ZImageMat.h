#pragma once

// The one conversion between Qt images and OpenCV matrices. Include only in sources: the
// OpenCV headers are heavy and stay out of the library's other headers.

#include <opencv2/core/mat.hpp>

class QImage;

// A copy of image as an 8-bit four-channel matrix with bytes blue, green, red, alpha per pixel
// (the memory order of QImage::Format_ARGB32 on little-endian machines); other formats are
// converted to ARGB32 first. An empty matrix for an image without pixels.
cv::Mat imageToMat(const QImage &image);

// A copy of an 8-bit matrix as an image: four channels (blue, green, red, alpha) give
// Format_ARGB32, three (blue, green, red) Format_RGB32, one Format_Grayscale8. A null image
// for an empty matrix or another type.
QImage matToImage(const cv::Mat &mat);
