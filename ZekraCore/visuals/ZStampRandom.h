#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QtGlobal>

// The random numbers of one stamped stroke: a small linear congruential generator giving
// whole numbers from 0 to 32767. Each stroke seeds its own generator with the same value, so
// every paint of a stroke places the same stamps, and painting on Qt Quick's render thread
// shares no generator state with any other thread.
class ZEKRACORE_EXPORT ZStampRandom
{
public:
    static constexpr int kMax = 32767;
    static constexpr quint32 kStrokeSeed = 100;

    explicit ZStampRandom(quint32 seed = kStrokeSeed) : m_state(seed) { }

    // Restarts the sequence; the count of numbers drawn starts again at 0.
    void seed(quint32 seed);
    // The next number, 0 to kMax.
    int next();
    // How many numbers were drawn since the last seed.
    int drawn() const { return m_drawn; }

private:
    quint32 m_state;
    int m_drawn = 0;
};
