#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>

class QColor;
class QPainterPath;
class QPointF;
class QUrl;
class ZSymbol;

// What the page view's tools ask of the editing room: the format painter's copy of the
// selection's format and its paste on the picked symbols, the drop of picture files on the
// design page and new path shape symbols. Start-up installs the implementation, which forwards
// to the clipboard and the shape symbols, so the tools reach them without depending on the
// editing room. With nothing installed the tools take and paste no format, drop nothing and
// make no shape.
class ZEKRACORE_EXPORT ZToolEditing
{
public:
    // The installed implementation, or null.
    static ZToolEditing *installed();
    // Installs editing (null removes the installed one).
    static void install(ZToolEditing *editing);

    // Takes every kind of format of the selected symbol for the format painter (the
    // clipboard's copyFormat of all kinds); false when nothing was taken.
    virtual bool copyFormat() = 0;
    // Applies every kind of format the format painter took to symbols, as one undo step (the
    // clipboard's pasteFormat); false when no symbol was handled.
    virtual bool pasteFormat(const QList<ZSymbol *> &symbols) = 0;
    // Drops urls at pos (page coordinates) on the design page as new symbols, as the
    // clipboard's drop does (one undo step).
    virtual void dropUrls(const QPointF &pos, const QList<QUrl> &urls) = 0;
    // A new symbol of the built-in shape group with the path outline (page coordinates),
    // filled with fill, without line or name; null when the shape group gives no path shape.
    virtual ZSymbol *makePathShapeSymbol(const QPainterPath &outline, const QColor &fill) = 0;

protected:
    ZToolEditing() = default;
    // Never deleted through the interface.
    ~ZToolEditing() = default;
};
