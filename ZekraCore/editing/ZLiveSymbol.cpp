/*
 * Tells whether a symbol or page still belongs to the open document by climbing from page to
 * owning symbol to that symbol's page until a page has no owner, and picks the folder for rendered
 * pictures.
 */
#include "editing/ZLiveSymbol.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>

namespace {

// Pages above a page are followed this far up before it counts as outside the document.
constexpr int kMaxPageDepth = 256;

} // namespace

bool isOnOpenDocument(const ZSymbol *symbol)
{
    return isPageOnOpenDocument(symbol ? symbol->page() : nullptr);
}

bool isPageOnOpenDocument(ZPage *page)
{
    ZDocument &doc = document();
    // The bound also ends the climb should pages and symbols ever form a ring.
    for (int depth = 0; page && depth < kMaxPageDepth; ++depth) {
        ZSymbol *owner = page->symbolParent();
        if (!owner) {
            auto *stage = qobject_cast<ZStage *>(page);
            return stage && (stage == doc.mainStage() || doc.stages().contains(stage));
        }
        page = owner->page();
    }
    return false;
}

QString renderFolder()
{
    const QString folder = zekra().tempPath();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}
