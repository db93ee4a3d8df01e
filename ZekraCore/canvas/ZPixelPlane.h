#pragma once

#include "canvas/ZLargeBytes.h"

#include <QPoint>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

// A byte per pixel of a width x height picture with a border of one pixel of 0 all round, so
// that the neighbours of every pixel can be read without a bounds check. The canvas's region
// fills mark pixels in it.
class ZPixelPlane
{
public:
    ZPixelPlane(int width, int height)
        : m_width(width), m_height(height), m_stride(size_t(width) + 2),
          m_bytes(m_stride * (size_t(height) + 2))
    { }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Row y (-1 and height are the border rows); index -1 and width are the border columns.
    uchar *row(int y) { return m_bytes.data() + size_t(y + 1) * m_stride + 1; }
    const uchar *row(int y) const { return m_bytes.data() + size_t(y + 1) * m_stride + 1; }
    // The distance between rows in bytes.
    size_t stride() const { return m_stride; }
    // The bytes, border included, for reuse; the plane is left empty.
    ZLargeBytes takeBytes()
    {
        m_width = 0;
        m_height = 0;
        return std::move(m_bytes);
    }

private:
    int m_width;
    int m_height;
    size_t m_stride;
    ZLargeBytes m_bytes;
};

// Whether a computation on a worker has been called off (never, without a flag).
inline bool isPlaneWorkCancelled(const std::atomic<bool> *cancelled)
{
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// Span by span from seed: the pixels of plane that are open and joined to the seed become
// taken. Pixels join over the four neighbours, or with corners over the eight. Each run taken
// seeds the open runs of the rows above and below that touch it; the border is 0, so no run
// leaves the picture. False when cancelled, with the fill part done.
inline bool fillPlaneSpans(ZPixelPlane &plane, const QPoint &seed, uchar open, uchar taken,
                           bool corners, const std::atomic<bool> *cancelled)
{
    const int reach = corners ? 1 : 0;
    std::vector<QPoint> seeds { seed };
    size_t steps = 0;
    while (!seeds.empty()) {
        if ((++steps & 0xFFFF) == 0 && isPlaneWorkCancelled(cancelled))
            return false;
        const QPoint at = seeds.back();
        seeds.pop_back();
        uchar *line = plane.row(at.y());
        if (line[at.x()] != open)
            continue;
        int left = at.x();
        while (line[left - 1] == open)
            --left;
        int right = at.x();
        while (line[right + 1] == open)
            ++right;
        std::fill(line + left, line + right + 1, taken);
        for (const int y : { at.y() - 1, at.y() + 1 }) {
            if (y < 0 || y >= plane.height())
                continue;
            const uchar *next = plane.row(y);
            bool inRun = false;
            for (int x = left - reach; x <= right + reach; ++x) {
                const bool isOpen = next[x] == open;
                if (isOpen && !inRun)
                    seeds.emplace_back(x, y);
                inRun = isOpen;
            }
        }
    }
    return true;
}
