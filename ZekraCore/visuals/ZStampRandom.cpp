#include "visuals/ZStampRandom.h"

void ZStampRandom::seed(quint32 seed)
{
    m_state = seed;
    m_drawn = 0;
}

int ZStampRandom::next()
{
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    m_state = m_state * 214013u + 2531011u;
    ++m_drawn;
    return int((m_state >> 16) & 0x7FFFu);
}
