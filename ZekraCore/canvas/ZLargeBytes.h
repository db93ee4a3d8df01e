#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QSize>

#include <cstddef>

// A zero-filled byte buffer for the canvas's whole-raster planes and masks. Buffers of a
// megabyte and more are mapped on their own and asked for huge pages, so that writing a fresh
// plane of several megabytes takes a few page faults instead of one per 4 KiB page (on a
// virtual machine each fault costs tens of microseconds, more than the work on the page);
// smaller ones come from the heap.
class ZEKRACORE_EXPORT ZLargeBytes
{
public:
    ZLargeBytes() = default;
    explicit ZLargeBytes(size_t size);
    ZLargeBytes(const ZLargeBytes &other);
    ZLargeBytes(ZLargeBytes &&other) noexcept;
    ZLargeBytes &operator=(const ZLargeBytes &other);
    ZLargeBytes &operator=(ZLargeBytes &&other) noexcept;
    ~ZLargeBytes();

    uchar *data() { return m_data; }
    const uchar *data() const { return m_data; }
    size_t size() const { return m_size; }
    // Keeps the first size bytes (at most size()); the memory stays as it is.
    void truncate(size_t size);

    // Memory of size bytes (zero-filled) as this buffer allocates it, and its release.
    static void *allocate(size_t size);
    static void release(void *data, size_t size);

private:
    uchar *m_data = nullptr;
    size_t m_size = 0;
    // What was allocated: release() needs it.
    size_t m_capacity = 0;
};

// A picture of size and format whose pixels live in memory of ZLargeBytes::allocate(), all 0
// (transparent, or black for a grey picture); null for an empty size or when no memory is
// left. It is an ordinary QImage otherwise: copies share it, a write to a shared one detaches.
ZEKRACORE_EXPORT QImage largeImage(const QSize &size, QImage::Format format);
