#pragma once

#include "runtime/ZekraCoreExport.h"

class QJsonObject;

// What the runtime and the document model ask of the page view's rulers and guides: a repaint,
// the reset when a document closes, and their saved state in the document. Each call answers
// whether live rulers exist (false: nothing was done). Start-up installs the implementation,
// so these rooms reach the rulers without depending on the view room; with nothing installed
// there are no rulers.
class ZEKRACORE_EXPORT ZPageRulers
{
public:
    // The installed rulers, or null.
    static ZPageRulers *installed();
    // Installs rulers (null removes the installed one).
    static void install(ZPageRulers *rulers);

    virtual bool repaint() = 0;
    // Hides rulers and grid and removes the guides (the lock stays).
    virtual bool reset() = 0;
    // Writes their state into json, or with load resets them and reads it back.
    virtual bool serialize(QJsonObject &json, bool load) = 0;

protected:
    ZPageRulers() = default;
    // Never deleted through the interface.
    ~ZPageRulers() = default;
};
