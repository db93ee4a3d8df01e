#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>

class ZDesignSelection;

// Pictures of what the user designs: the selected symbols or stages written as picture files,
// and clips of the current stage. It reads the design page, the current stage and the
// selection from the designer it is made for; the designer owns it and offers its requests to
// the user interface.
class ZEKRACORE_EXPORT ZStagePictures : public QObject
{
    Q_OBJECT

public:
    explicit ZStagePictures(ZDesignSelection &designer, QObject *parent = nullptr);

    // Writes pictures asynchronously through the grab service; nothing without a design page.
    //   savePage false, urlIsFolder false: the first selected symbol into the file url at its
    //     own size (format by suffix), then saveAsPictureComplete() once the file is written;
    //     a symbol whose picture a feature writes itself (a map sheet) is written by that
    //     feature instead (no saveAsPictureComplete()).
    //   savePage false, urlIsFolder true: each selected symbol into the folder url.
    //   savePage true, urlIsFolder false: the current stage into the file url, then
    //     saveAsPictureComplete() once the file is written.
    //   savePage true, urlIsFolder true: the selected stages, or without a stage selection
    //     every stage of the list (never the main stage), into the folder url.
    // Pictures in a folder are named pictureFileName(object name) and always stay inside
    // the folder, whatever the names (which come from documents) hold. Every file is reported
    // by saveAsPictureFinished(), written or not.
    void saveAsPicture(const QUrl &url, bool savePage, bool urlIsFolder);
    // Cuts rc (current stage coordinates) out of a picture of the current stage: the pixels
    // outside become transparent and the picture is cropped to rc. It is written to url, or
    // with an empty url to a new temporary PNG, and then callbackObj's method func (taking one
    // QVariant) gets the file url, or an empty url when no picture could be written. Each
    // request keeps its own region, file and callback; a callback object deleted meanwhile
    // is not called. True in every case (without a design page nothing is written).
    bool clipStageByRect(const QRect &rc, const QUrl &url, QObject *callbackObj,
                         const QString &func);

    // The file name of a picture named after an object: name made one file-name component
    // ("/", "\" and NUL become "_", and so does a leading "."), then ".png". An empty name
    // gives the number index.
    static QString pictureFileName(const QString &name, int index);

signals:
    void saveAsPictureComplete();
    // One for every file saveAsPicture was to write: written true once the file is on disk,
    // false when it could not be written (a failed render or write, a URL that is no local
    // file or folder; then url is the URL given).
    void saveAsPictureFinished(const QUrl &url, bool written);

private:
    ZDesignSelection &m_designer;
};
