/*
 * Constructs the template without a QObject parent, so no parent deletes it.
 */
#include "document/ZDocumentTemplate.h"

ZDocumentTemplate::ZDocumentTemplate() : QObject(nullptr) { }

ZDocumentTemplate::~ZDocumentTemplate() = default;
