#pragma once

#include "document/ZDocumentTemplate.h"

#include <QString>

// Builds document templates with chosen fields (the library fills them in the program).
class ZDocumentTemplateTestAccess
{
public:
    static ZDocumentTemplate *make(const QString &main, const QString &sub)
    {
        auto *docTemplate = new ZDocumentTemplate;
        docTemplate->m_guidMainStage = main;
        docTemplate->m_guidStageSubCategorize = sub;
        return docTemplate;
    }
};
