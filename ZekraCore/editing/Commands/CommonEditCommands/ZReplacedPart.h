#pragma once

#include <QPointer>

// The two parts a replacing command swaps on their owner (a symbol's effect group, frame or
// visual, a stage's background): the replacement, which redo puts on, and the part it
// replaces, which undo puts back. Either may be null (no part). Ownership follows the owner:
// after every redo and undo the command passes the owner's current part to follow(), and from
// then on each of the two that the owner does not hold belongs to the command and is deleted
// with it. So a replacement the owner refuses stays with the command, and the part the owner
// holds is never deleted.
template <typename Part> class ZReplacedPart
{
public:
    // replaced is normally the owner's part now.
    ZReplacedPart(Part *replacement, Part *replaced) : m_new(replacement), m_old(replaced) { }
    ZReplacedPart(const ZReplacedPart &) = delete;
    ZReplacedPart &operator=(const ZReplacedPart &) = delete;
    ~ZReplacedPart()
    {
        if (m_ownsNew)
            delete m_new.data();
        if (m_ownsOld)
            delete m_old.data();
    }

    Part *replacement() const { return m_new.data(); }
    Part *replaced() const { return m_old.data(); }

    // Takes ownership of whichever of the two is not current, the owner's part now.
    void follow(const Part *current)
    {
        m_ownsNew = m_new && m_new.data() != current;
        m_ownsOld = m_old && m_old.data() != current;
    }

private:
    QPointer<Part> m_new;
    QPointer<Part> m_old;
    bool m_ownsNew = false;
    bool m_ownsOld = false;
};
