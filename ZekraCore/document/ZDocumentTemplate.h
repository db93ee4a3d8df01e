#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

// A document template of the resource library: the collected stage that becomes the main
// stage of a new document, the sub-category whose items become its further stages, and the
// page switcher meant for the whole document. Filled by the resource library; read-only here.
class ZEKRACORE_EXPORT ZDocumentTemplate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uniformSwitcher READ uniformSwitcher NOTIFY templateChanged)
    Q_PROPERTY(QString guidMainStage READ guidMainStage NOTIFY templateChanged)
    Q_PROPERTY(QString guidStageSubCategorize READ guidStageSubCategorize NOTIFY templateChanged)

public:
    ZDocumentTemplate();
    ~ZDocumentTemplate() override;

    QString uniformSwitcher() const { return m_uniformSwitcher; }
    QString guidMainStage() const { return m_guidMainStage; }
    QString guidStageSubCategorize() const { return m_guidStageSubCategorize; }

signals:
    // Declared for QML bindings; the members do not change once filled.
    void templateChanged();

private:
    // The resource library fills the members when it builds a template.
    friend class ZTemplateLibrary;
    friend class ZDocumentTemplateTestAccess;

    QString m_uniformSwitcher = QStringLiteral("");
    QString m_guidMainStage = QStringLiteral("");
    QString m_guidStageSubCategorize;
};
