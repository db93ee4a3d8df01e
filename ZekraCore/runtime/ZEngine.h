#pragma once

#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZSettings.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>

class QQmlEngine;

// The application-services object: QML engine handle, temporary folder, design and mobile
// flags, version texts, the folders of the installation and of the user, a key/value settings
// store, services that create, read, write and delete QML objects, the root-context registry
// and the calls from the core into the QML user interface. One per process, QML singleton
// "Zekra". GUI thread only.
class ZEKRACORE_EXPORT ZEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableDesign READ enableDesign CONSTANT)
    Q_PROPERTY(QString tempPath READ tempPath WRITE setTempPath NOTIFY tempPathChanged)
    Q_PROPERTY(double version READ version CONSTANT)
    Q_PROPERTY(QString versionStr READ versionStr CONSTANT)
    Q_PROPERTY(QString lastVersion READ lastVersion WRITE setLastVersion NOTIFY lastVersionChanged)
    Q_PROPERTY(QObject *colorDialogHelper READ colorDialogHelper CONSTANT)
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)
    // Whether the screen blends translucent window pixels (a compositing manager runs): windows
    // draw their shadow margins only then. Checked again whenever the application's state
    // changes.
    Q_PROPERTY(bool compositing READ compositing NOTIFY compositingChanged)

public:
    explicit ZEngine(QObject *parent = nullptr);
    ~ZEngine() override;

    // Life cycle. initialize() fails only when a QML engine is already set; it sets the
    // temporary folder, empties it when allowed (setNeedClearTempPath) and creates it.
    bool initialize(QQmlEngine *engine, bool enableDesign, const QString &tempPath);
    void uninitialize();
    static void setNeedClearTempPath(bool needClear);
    static bool needClearTempPath();

    void loadApplicationConfig();

    void setAsMobile();
    bool isMobile() const;
    bool enableDesign() const;

    bool compositing() const;
    // Shows window (a QWindow) whole while a compositing manager runs, else only panel, so
    // that its shadow margins do not show black. True when it was cut to panel.
    Q_INVOKABLE bool fitWindowToPanel(QObject *window, const QRectF &panel);

    QQmlEngine *qmlEngine() const;

    // Folders. configPath() (the shipped configuration files, in the shipped data folder) ends in
    // "/" and is never created; userFolder() has no trailing "/" and is created when missing.
    QString configPath() const;
    QString userFolder() const;
    QString tempPath() const;
    void setTempPath(const QString &path);

    // True for every URL that is not a local file, and for a local file when it exists.
    bool urlEnable(const QUrl &url) const;

    // QML objects. createQmlObjectByUrl() returns an object parented to this engine object
    // (null on failure, with the errors in the debug log); QML is loaded only from local files
    // and resources.
    QObject *createQmlObjectByUrl(const QUrl &url);
    void cacheQmlObject(const QUrl &url);
    void destoryQmlObject(QObject *obj);
    // Always true; a missing property leaves `value` invalid.
    bool getQmlObjectProperty(QObject *obj, const QString &name, QVariant &value);
    bool setQmlObjectProperty(QObject *obj, const QString &name, const QVariant &value);

    // Requests to the installed shell (ZShellHost); each does nothing without one. The font
    // warning closes the open popups in any case.
    void showWaitProgress();
    void hideWaitProgress();
    void showFontWarning(const QList<QString> &fonts);

    // Ask the listeners of confirm()/progress() during the emission. The signals carry
    // pointers to local variables, so listeners must be connected with Qt::DirectConnection
    // (a queued call would write to freed memory). Called off the GUI thread they emit
    // nothing and return false.
    bool sendConfirm(const QString &message);
    bool sendProgress(float percent, const QString &message);
    // Progress hook of document opening; does nothing.
    void setOpenProgress(double progress);

    double version() const;
    QString versionStr() const;
    QString lastVersion() const;
    void setLastVersion(const QString &version);

    // The colour dialogs' shared helper, created on first use and deleted when the
    // application object is destroyed.
    QObject *colorDialogHelper() const;

    Q_INVOKABLE QVariant contextProperty(const QString &name) const;
    Q_INVOKABLE void registerContextProperty(const QString &name, QObject *p);
    Q_INVOKABLE void gc();
    Q_INVOKABLE QString supportedReadImage() const;
    Q_INVOKABLE QList<QString> supportedWriteImage() const;
    Q_INVOKABLE void setKeyValue(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant keyValue(const QString &key, const QVariant &defaultValue) const;
    Q_INVOKABLE QVariant keyValue(const QString &key) const;
    Q_INVOKABLE QUrl fromLocalFile(const QString &filename) const;
    Q_INVOKABLE QString toLocalFile(const QUrl &url) const;
    Q_INVOKABLE void saveApplicationConfig();
    // A "yyyyMMddhhmmss.zis" name that no file has (with "_1", "_2", ... when that name is
    // taken) in the "document" folder of the per-user data folder; the program folder is
    // never written.
    Q_INVOKABLE QUrl defaultSaveDocumentPath() const;
    // The folder a file dialog opens in: path when it is an existing folder given absolutely,
    // else the user's documents folder, or the home folder when that does not exist; never the
    // working folder.
    Q_INVOKABLE QUrl dialogFolder(const QString &path) const;
    // The folder a file dialog of kind ("documents", "pictures", "geodata", "export") opens
    // in: the folder last kept for kind in the settings (dialogFolder of it), so that it
    // outlives the program.
    Q_INVOKABLE QUrl dialogFolderOf(const QString &kind) const;
    // Keeps the folder of chosen, an accepted choice of a dialog of kind (the chosen folder
    // itself when chosenIsFolder), for the next dialog of kind. An empty kind or a choice that
    // is no local file keeps nothing.
    Q_INVOKABLE void rememberDialogFolder(const QString &kind, const QUrl &chosen,
                                          bool chosenIsFolder = false);
    Q_INVOKABLE QString getWriteablePath() const;
    // For the file dialog just shown (the visible QFileDialog, the widget the Qt Quick file
    // dialog shows): puts fileName into its name field, selected whole so that typing replaces
    // it (nothing for an empty name), and sets whether the dialog itself asks before a chosen
    // file that exists is replaced (false where the caller asks, about the name it will write).
    // False when no file dialog is shown.
    Q_INVOKABLE bool presetShownFileDialog(const QString &fileName, bool confirmOverwrite);
    // Whether url is a local path where something already stands (a file, a folder, a link).
    Q_INVOKABLE bool pathTaken(const QUrl &url) const;

signals:
    void confirm(const QString &message, bool *ok);
    void progress(float percent, const QString &message, bool *cancel);
    void tempPathChanged();
    void compositingChanged();
    void lastVersionChanged();

private:
    void prepareTempFolder(const QString &path);

    QQmlEngine *m_engine = nullptr;
    QString m_tempPath;
    bool m_enableDesign = false;
    double m_version = 3.0;
    QString m_versionStr = QStringLiteral("v3.001.0801");
    QString m_lastVersion;
    ZSettings m_settings;
    bool m_isMobile = false;
    bool m_compositing = false;
    static bool s_needClearTempPath;
};
