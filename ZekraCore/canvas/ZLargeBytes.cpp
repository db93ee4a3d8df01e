/*
 * Hands out zero-filled memory, from the heap when small and from its own mapping when large, and
 * wraps it as a byte buffer or as the pixels of a QImage. The size decides which of the two is
 * used, so release() has to be given the size that allocate() got.
 */
#include "canvas/ZLargeBytes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// From this size a buffer is mapped on its own.
constexpr size_t kMappedFrom = size_t(1) << 20;
// The size and alignment of a huge page on x86-64 and arm64 with 4 KiB pages.
constexpr size_t kHugePage = size_t(2) << 20;

// Rounds up to whole huge pages: 3 MiB becomes 4 MiB. Both allocate() and release() use it, so the
// same length is unmapped as was kept.
size_t mappedSize(size_t size)
{
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

// Information for the cleanup of a large picture.
struct ImageMemory
{
    void *data;
    size_t size;
};

void releaseImageMemory(void *info)
{
    auto *memory = static_cast<ImageMemory *>(info);
    ZLargeBytes::release(memory->data, memory->size);
    delete memory;
}

} // namespace

void *ZLargeBytes::allocate(size_t size)
{
    if (size == 0)
        return nullptr;
#ifdef __linux__
    if (size >= kMappedFrom) {
        // Mapped with room to start on a huge page boundary; the rest is given back.
        const size_t length = mappedSize(size);
        // With 4 MiB wanted and a mapping from 5 to 11 MiB, the block starts at 6 MiB; the 1 MiB
        // before it and the 1 MiB after its end at 10 MiB are unmapped. Anonymous pages read as
        // zero.
        void *mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start)
            munmap(mapped, aligned - start);
        const std::uintptr_t end = start + length + kHugePage;
        if (end > aligned + length)
            munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
        // Only advice: without transparent huge pages the mapping is used as it is.
        madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
        return reinterpret_cast<void *>(aligned);
    }
#endif
    return std::calloc(size, 1);
}

void ZLargeBytes::release(void *data, size_t size)
{
    if (!data)
        return;
#ifdef __linux__
    if (size >= kMappedFrom) {
        munmap(data, mappedSize(size));
        return;
    }
#endif
    std::free(data);
}

ZLargeBytes::ZLargeBytes(size_t size)
{
    if (size == 0)
        return;
    m_data = static_cast<uchar *>(allocate(size));
    if (!m_data)
        throw std::bad_alloc();
    m_size = size;
    m_capacity = size;
}

// Copies only the bytes kept, so the copy of a truncated buffer gets a smaller capacity of its
// own.
ZLargeBytes::ZLargeBytes(const ZLargeBytes &other) : ZLargeBytes(other.m_size)
{
    if (m_size)
        std::memcpy(m_data, other.m_data, m_size);
}

ZLargeBytes::ZLargeBytes(ZLargeBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{ }

ZLargeBytes &ZLargeBytes::operator=(const ZLargeBytes &other)
{
    // The copy is made before the old memory is released, so this buffer keeps its content if the
    // allocation throws.
    if (this != &other)
        *this = ZLargeBytes(other);
    return *this;
}

ZLargeBytes &ZLargeBytes::operator=(ZLargeBytes &&other) noexcept
{
    if (this != &other) {
        // Uses the capacity, not the size: after truncate() the size may lie below the limit for
        // mapping and would choose the wrong way to release.
        release(m_data, m_capacity);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

ZLargeBytes::~ZLargeBytes()
{
    release(m_data, m_capacity);
}

void ZLargeBytes::truncate(size_t size)
{
    if (size < m_size)
        m_size = size;
}

QImage largeImage(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    // Rows of whole 32-bit words, as QImage lays them out.
    const int depth = int(QImage::toPixelFormat(format).bitsPerPixel());
    // In 64 bits, so wide pictures do not overflow. Five pixels of 24 bits are 120 bits, which
    // makes four words or 16 bytes.
    const qint64 rowBytes = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 total = rowBytes * size.height();
    // QImage takes the bytes per line as an int, so longer rows are refused.
    if (depth <= 0 || rowBytes > INT32_MAX || total <= 0)
        return QImage();
    void *data = ZLargeBytes::allocate(size_t(total));
    if (!data)
        return QImage();
    // Carries the size along, because QImage hands its cleanup function only this one pointer.
    auto *memory = new ImageMemory { data, size_t(total) };
    QImage image(static_cast<uchar *>(data), size.width(), size.height(), int(rowBytes), format,
                 releaseImageMemory, memory);
    // A null picture has not taken over the memory, so it is released here.
    if (image.isNull()) {
        releaseImageMemory(memory);
        return QImage();
    }
    return image;
}
