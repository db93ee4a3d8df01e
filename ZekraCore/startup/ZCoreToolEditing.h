#pragma once

#include "view/ZToolEditing.h"

// The tools' editing of the running core: the core's clipboard (clipboard(), which must
// exist) and the path shape symbols of the editing room. Start-up installs the one instance
// (instance()); it stays installed, as it holds nothing.
class ZCoreToolEditing final : public ZToolEditing
{
public:
    static ZCoreToolEditing &instance();

    bool copyFormat() override;
    bool pasteFormat(const QList<ZSymbol *> &symbols) override;
    void dropUrls(const QPointF &pos, const QList<QUrl> &urls) override;
    ZSymbol *makePathShapeSymbol(const QPainterPath &outline, const QColor &fill) override;
};
