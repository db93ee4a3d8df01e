#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QQuickItem;

// Platform services of the mobile build: picking a picture, saving an image, sharing an image
// and showing a toast. QML singleton "MobileUtil", created at start-up in mobile mode only.
//
// This is the desktop form: file dialogs (through ZFileChooser) stand in for the photo
// library, the camera and the gallery, and sharing only logs that no share kit exists. An
// operation given no local file works on a picture of the document's main stage instead.
class ZEKRACORE_EXPORT ZMobileUtil : public QObject
{
    Q_OBJECT
public:
    enum GetPictureType { GPT_Photo = 0, GPT_Camera = 1 };
    Q_ENUM(GetPictureType)

    // Receives a picked picture: the type of the request and the picture's file URL.
    using PictureCallback = std::function<void(int type, const QUrl &url)>;

    explicit ZMobileUtil(QObject *parent = nullptr);
    ~ZMobileUtil() override;

    // Lets the user pick a picture of type (GetPictureType) and hands it to the function
    // callbackMethod of callbackObject as (type, url). Nothing is called when the user
    // cancels. Replaces any earlier receiver, also a callback given from C++.
    Q_INVOKABLE void getImageUrl(QObject *callbackObject, const QString &callbackMethod, int type);
    // Lets the user save the image file at url (or, when url has no local file, a picture of
    // the main stage) under a chosen name; a saved file is announced by a toast. False when
    // there is nothing to save (no main stage) or the chosen file could not be written; the
    // stage picture is written later, so its save reports failure only in the log.
    Q_INVOKABLE bool saveImage(const QUrl &url);
    // saveImage with an empty URL: saves a picture of the main stage.
    Q_INVOKABLE bool saveImage();
    // Shows text for duration milliseconds through the installed shell (ZShellHost); nothing
    // happens without one.
    Q_INVOKABLE static void toast(const QString &text, int duration);

    // Share the image file at url, or a picture of the main stage when url has no local file;
    // false only when there is nothing to share. There is no share kit on the desktop: the
    // share only logs so.
    Q_INVOKABLE bool shareToWeChartFriend(const QUrl &url);
    Q_INVOKABLE bool shareToMoments(const QUrl &url);
    Q_INVOKABLE bool shareToWeibo(const QUrl &url);
    Q_INVOKABLE bool shareToQQ(const QUrl &url);
    Q_INVOKABLE bool shareToQZone(const QUrl &url);
    Q_INVOKABLE bool shareToTecentWeibo(const QUrl &url);

    // getImageUrl for callers in C++: the picture goes to callback, and a QML receiver given
    // earlier is forgotten.
    void getImageUrl(PictureCallback callback, int type);

private:
    using FileContinuation = std::function<void(const QString &file)>;

    void pickPicture();
    void deliverPicture(const QUrl &url);
    // Grabs the main stage into a new file in the temporary folder and calls continuation
    // with it later; the file is removed after the continuation. False, and no continuation,
    // when there is no main stage to grab.
    bool grabMainStageToFile(FileContinuation continuation);
    // Runs step with url's local file at once (true), or with a grab of the main stage.
    bool withImageFile(const QUrl &url, const std::function<bool(const QString &file)> &step);
    // Asks for a file name and copies file there; false when the copy failed.
    static bool saveStep(const QString &file);
    // The desktop has no share kit: logs so.
    static bool shareStep(const QString &file);

    int m_pictureType = -1;
    PictureCallback m_pictureCallback;
    QPointer<QObject> m_callbackObject; // not owned; QML may destroy it while a dialog runs
    QString m_callbackMethod;
};

namespace zekra_test {
// Test hook: replaces the document's main stage as the item that is grabbed when an operation
// gets no local file. An empty function turns it off.
ZEKRACORE_EXPORT void setMainStageProvider(std::function<QQuickItem *()> provider);
} // namespace zekra_test
