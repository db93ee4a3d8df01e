#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

class ZPage;
class ZSymbol;

// Checks for operations that finish on a later turn of the event loop (a render of a symbol
// answering), when the symbol they started on may have left the document.

// Whether symbol lies, page after page, on a stage of the open document. A symbol that an undo
// or a removal took off its page is kept alive by the undo stack but is in no document.
ZEKRACORE_EXPORT bool isOnOpenDocument(const ZSymbol *symbol);

// Whether page belongs to the open document: a stage of it, or the page of a symbol that lies,
// page after page, on one. Pages above a page are followed up to a depth of 256; a deeper one
// counts as outside.
ZEKRACORE_EXPORT bool isPageOnOpenDocument(ZPage *page);

// The folder for the pictures such operations render: the program's temporary folder, or the
// system's when the program has none.
ZEKRACORE_EXPORT QString renderFolder();
