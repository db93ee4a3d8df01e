#pragma once

#include "document/ZDocumentTemplate.h"
#include "document/ZNamable.h"
#include "document/ZRecentDocumentList.h"
#include "document/ZStage.h"
#include "runtime/ZekraCoreExport.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

// The one open document: its stages, location and recent documents. QML singleton "Document".
// It holds a main stage (named "Home", stageIndex -1) and an ordered list of further stages
// (stageIndex = position); a stage taken out without being deleted gets stageIndex -2.
class ZEKRACORE_EXPORT ZDocument : public QObject, public ZNamable
{
    Q_OBJECT
    Q_INTERFACES(ZNamable)
    Q_PROPERTY(bool empty READ empty NOTIFY documentChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY urlChanged)
    Q_PROPERTY(ZDocumentTemplate *documentTemplate READ documentTemplate CONSTANT)
    Q_PROPERTY(QString uniformSwitcher READ uniformSwitcher WRITE setUniformSwitcher NOTIFY
                   uniformSwitcherChanged)
    Q_PROPERTY(ZStage *mainStage READ mainStage NOTIFY documentChanged)
    Q_PROPERTY(QList<QObject *> stages READ stagesObj NOTIFY stagesChanged)
    Q_PROPERTY(QList<QObject *> allStages READ allStagesObj NOTIFY stagesChanged)
    Q_PROPERTY(QStringList stagesName READ stagesName NOTIFY stagesChanged)
    Q_PROPERTY(int stageCount READ stageCount NOTIFY stagesChanged)
    Q_PROPERTY(double maxPixelWidth READ maxPixelWidth NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(double maxPixelHeight READ maxPixelHeight NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(QList<QObject *> recentDocuments READ recentDocuments NOTIFY recentDocumentsChanged)
    Q_PROPERTY(QVariantList recentDocumentsSeparateByDay READ recentDocumentsSeparateByDay NOTIFY
                   recentDocumentsChanged)

public:
    explicit ZDocument(QObject *parent = nullptr);
    ~ZDocument() override;

    // Remembers the document to open once the main window exists; always true.
    // Also loads the recent-documents list.
    bool initialize(const QUrl &url, bool design);
    // The same work as close().
    void uninitialize();
    // Queues the open of the remembered document on the designer.
    void delayOpen();
    // Tells the user text: logs it and emits warningMessage(), which the interface shows.
    void showWarning(const QString &text);

    // Reads and judges the file at url ahead of opening it, leaving the current document as it
    // is: expands its index into a new folder under the temporary folder, reads it, and expands
    // only the entries its file references name (a second entry of one path is left out: the
    // first is read). False when its entry list or index
    // cannot be read: warningMessage() then tells why and the path leaves the recent list.
    // False too, with a warningMessage() naming the limit, for a document beyond kMaxStages,
    // kMaxSymbols, kMaxSymbolDepth, kMaxDecodedPixels, kMaxNameLength, kMaxKeyLength or
    // kMaxTextLength.
    // True when it can be opened, whole or in part (see preparedOpenDamage()). An open() of the
    // same url loads what was read here, without reading the file again; a later prepareOpen(),
    // discardPreparedOpen() or close() drops it.
    Q_INVOKABLE bool prepareOpen(const QUrl &url);
    // True when the last prepareOpen() failed because the temporary folder could not be
    // written ("临时文件夹无法写入：…"): the file itself was not found at fault.
    bool lastOpenFailedOnTemporaryFolder() const { return m_openFailedOnTemporaryFolder; }
    // What of the file prepareOpen() read for url would not open: the paths of the entries
    // that are damaged, above a limit, doubled or used by nothing (left packed), the
    // references that name no file, and the files the index names that are missing or whose
    // picture cannot be decoded within the bound, sorted, each once, followed by "无法识别的内容"
    // for damaged parts whose path cannot be read. Empty for a file that reads whole, and when url
    // is not the file read.
    Q_INVOKABLE QStringList preparedOpenDamage(const QUrl &url) const;
    // preparedOpenDamage() as a short text to show in a question: at most three entries, each
    // shortened, joined by "、", and " 等 N 项" (N in all) when there are more; characters that
    // a text item could take for markup or control are replaced. Empty when nothing is damaged.
    Q_INVOKABLE QString preparedOpenDamageSummary(const QUrl &url) const;
    // The user was told of the damage of the file read for url and chose to open it: its
    // open() does not tell it again. Nothing for another url.
    Q_INVOKABLE void confirmPreparedOpen(const QUrl &url);
    // Drops what prepareOpen() read, removing its unpacked folder; nothing when nothing was read.
    Q_INVOKABLE void discardPreparedOpen();
    // What a document may ask for at open: more is refused with a message naming the limit.
    // Each lies far above what the program writes.
    static constexpr int kMaxStages = 5000;
    static constexpr int kMaxSymbols = 100000;
    // Symbols inside groups inside groups, counted from the page.
    static constexpr int kMaxSymbolDepth = 64;
    // The longest name of a stage, symbol or part, the longest key and the longest other
    // text (a text, a value string) an index may hold, in characters. Names typed into the
    // program stay far below (a text field takes 32767 characters).
    static constexpr int kMaxNameLength = 65536;
    static constexpr int kMaxKeyLength = 4096;
    static constexpr int kMaxTextLength = 64 << 20;
    // The largest side a picture of an image visual is decoded at (its template's maxSide):
    // an open names the pictures above it.
    static constexpr int kMaxPictureSide = 4096;
    // The pixels all the pictures of a document may take once decoded (4 GiB at four bytes a
    // pixel, 64 pictures at kMaxPictureSide by kMaxPictureSide): an image visual's picture
    // counts at the size it is decoded at for its shown size, any other picture at its own
    // size, and a picture decoded at one size once.
    static constexpr qint64 kMaxDecodedPixels = qint64(1) << 30;
    // The memory the program allows a document's contents to take once opened (2 GiB, leaving
    // room in a 4 GB address space for the program itself, its drawing and an export), unless
    // the environment variable ZEKRA_DOCUMENT_MEMORY_MB sets another (from 16 MB). A document
    // whose contents are estimated from its index at more is refused at open, the message naming
    // the kind of content that costs the most: every symbol counts a share, a 3D view its
    // drawing context and buffers, a picture its decoded pixels, a canvas its texture.
    static constexpr qint64 kMaxDocumentBytes = qint64(2) << 30;
    static qint64 memoryAllowance();

    // Opens the document at url (a container, or a plain JSON index); readonly has no effect.
    // False, with nothing changed, for the url already open and for a file whose entry list or
    // index cannot be read (see prepareOpen()). Otherwise the current document is closed and
    // the one read is loaded: url is set and the path goes first in the recent list. A file
    // that opens only in part (see preparedOpenDamage()) loads whatever else it holds, emits
    // openedInPart() and, unless confirmPreparedOpen() took the damage, lists it in a
    // warningMessage(). Parts that cannot be made (a stage or visual whose type or template is
    // unknown) are left out, named in a warningMessage() with openedInPart(); a main stage of
    // another kind is read as a plain stage, keeping its symbols, and one that cannot be made
    // at all is replaced by an empty one. File references that reach outside the document are
    // dropped and named, the reasons why needed entries were not expanded are given, and
    // pictures larger than kMaxPictureSide are named too. A file that asks for more than
    // kMaxStages, kMaxSymbols, kMaxSymbolDepth or kMaxDecodedPixels is refused like one that cannot
    // be read, the message naming the limit.
    Q_INVOKABLE bool open(const QUrl &url, bool readonly);
    Q_INVOKABLE bool open(const QUrl &url) { return open(url, false); }
    Q_INVOKABLE bool open(const QString &filename, bool readonly);
    Q_INVOKABLE bool open(const QString &filename) { return open(filename, false); }
    // Marks url, a file that came from outside into the temporary folder (a document the
    // linked phone sent), to open untitled: when open() loads it, the document keeps no url
    // (its first save asks where), the file stays out of the recent list, and the file is
    // removed when that document closes. The mark goes when open() loads the file or fails to.
    void markOpenUntitled(const QUrl &url);
    // Closes the current document and builds a new one from docTemplate (owned from now on;
    // null: a single default main stage). Always true.
    Q_INVOKABLE bool create(ZDocumentTemplate *docTemplate);
    Q_INVOKABLE bool create() { return create(nullptr); }
    // Deletes the template, the stages and the main stage and empties url; emits
    // closingDocument() before anything is deleted. Nothing on an empty document, except that
    // a file read by prepareOpen() is dropped.
    Q_INVOKABLE void close();
    Q_INVOKABLE QString urlToLocalfile(const QUrl &url) const { return url.toLocalFile(); }
    // The file name of fullPath, shortened like displayName() when longer than 16 characters.
    Q_INVOKABLE QString documentName(const QString &fullPath) const;
    // The base name of the document's file, or the translated "Document" without a url.
    Q_INVOKABLE QString documentName() const;
    // Moves the stage at from (from == stageCount() names the last stage) to position to of
    // the shortened list (to == stageCount() places it last). False, with nothing changed,
    // for from == to or an index below 0 or above stageCount().
    Q_INVOKABLE bool moveStage(int from, int to);

    // Loads the index at url (unpacking a container first when unpack is set; a plain index
    // is read as it is). False when the file cannot be read, is not a JSON object, or is a
    // container that cannot be unpacked safely.
    bool loadFromUrl(const QUrl &url, bool unpack);
    // Adds the files used by the main stage and every stage; always true.
    bool usedResources(QSet<QUrl> &set);

    // Saves the document into a container at url (empty: the document's url). The file is
    // replaced only when everything was written: false leaves the old file, url, the recent
    // list and the previews as they were, and a warningMessage() names the file and the cause.
    // forSendDocument saves a copy: url, the recent list and the file's previews stay untouched.
    // Otherwise a url ending in ".zis" becomes the document's url and goes first into the recent
    // list, and a preview of every stage is grabbed and stored in the file after this returns ("0"
    // the main stage, then 1, 2, ... in stage order).
    Q_INVOKABLE bool save(const QUrl &url, bool forSendDocument);
    Q_INVOKABLE bool save(const QUrl &url) { return save(url, false); }
    // Writes the document's index and used files (packed into a container when compressed)
    // at url, progress 0 to 100; format 0 indented, 1 compact JSON.
    bool saveToUrl(const QUrl &url, int format, bool compressed);
    // Switches the missing-font collection off and returns the collected family names.
    QStringList takeMissingFonts();

    // --- Stages ---
    ZStage *mainStage() const { return m_mainStage; }
    QList<ZStage *> stages() const { return m_stages; }
    int stageCount() const { return m_stages.size(); }
    // -1 gives the main stage, 0..stageCount()-1 a stage, anything else null.
    ZStage *getStageAt(int index) const;
    // -1 for the main stage, the position of a stage, -2 for a stage the document does not hold.
    int indexOfStage(ZStage *stage) const;
    bool containsStage(ZStage *stage) const;
    // The main stage when it carries name, else the first stage that does, else null.
    ZStage *findStage(const QString &name) const;
    QStringList stagesName() const;
    // Inserts stage before index (out of range: appends) and makes its name unique. False for
    // null, the main stage, or a stage already listed.
    bool insertStage(int index, ZStage *stage);
    void appendStage(ZStage *stage) { insertStage(stageCount(), stage); }
    // Takes a listed stage out: deleted with del, otherwise left to the caller at index -2.
    void removeStage(ZStage *stage, bool del);
    // Takes every stage out (index -2), deleting them with del.
    void clearAllStages(bool del);

    // --- Names and values ---
    // Empty for an empty document, "New Document" without url, else the local path shortened
    // to its first 3 and last 12 characters when longer than 16.
    QString displayName() const;
    QString uniformSwitcher() const { return m_uniformSwitcher; }
    void setUniformSwitcher(const QString &switcher);
    ZDocumentTemplate *documentTemplate() const { return m_documentTemplate; }

    // --- Naming and the JSON index ---
    // The translated "DOCUMENT".
    QString name() const override;
    // The main stage, then the stages.
    QList<ZNamable *> childrenNamable() const override;
    // The document's JSON index: "uniformSwitcher", "mainStage", "stages", "templates" (a copy
    // of "stages", not read), "expRef" and "dpi". Always true.
    bool onSerialize(QJsonObject &json, bool load) override;

    // Whether the picture at url can be shown: true unless it is a local file that cannot be
    // decoded within the bound of zss::pictureDecodable() (a picture visual shows nothing
    // then, and keeps the reference for saving).
    Q_INVOKABLE bool pictureDecodable(const QUrl &url) const;

    // Resolution of the document in pixels per inch, 96 until set. Unit conversions use it.
    Q_INVOKABLE void setDPI(double d);
    Q_INVOKABLE double dpi() const { return m_dpi; }

    // Empties the recent-documents list, writes it and emits recentDocumentsChanged().
    Q_INVOKABLE void clearRecentDocuments();
    // Takes the first entry whose path equals `file` exactly out of the list, writes the list
    // and emits recentDocumentsChanged(); a path that is not listed changes nothing.
    Q_INVOKABLE void removeRecentDocument(const QString &file);
    // Whether the file of a recent entry (a local path) is still there as a file, so that the
    // user interface can say when it has gone instead of trying to open it.
    Q_INVOKABLE bool recentDocumentExists(const QString &file) const;

    // Largest width and height in pixels of a stage, and of a symbol that carries a frame or
    // effects. Both read the stored maximum pixel size, a value below 1 reading as 8000.
    double maxPixelWidth() const;
    double maxPixelHeight() const;

    QUrl url() const { return m_url; }
    bool empty() const { return !m_mainStage && m_stages.isEmpty(); }
    QUrl pendingUrl() const { return m_pendingUrl; }
    bool designFlag() const { return m_designFlag; }

    int recentDocumentSize() const { return m_recentDocuments.maxSize(); }
    void setRecentDocumentSize(int size);
    // The main stage's preview of a save is stored: reloads the recent list (whose entries
    // show that preview) and emits recentDocumentsChanged().
    void mainStageGrabImageFinished();
    // The file of the recent-documents list in the user folder; empty before the core runs.
    QString recentFilesPath() const;

    // The stored preview of stage `index` of a saved document, read without opening it.
    static QImage getStageOverview(const QUrl &url, int index);
    // Every stored preview of a saved document in ascending order of their numbers (the main
    // stage first); empty for a url that is not a local file or a file that cannot be read.
    static QList<QImage> getStageOverview(const QUrl &url);
    // The number of stored previews of a saved document (the main stage's included); 0 for a
    // url that is not a local file.
    static int getStageCountByUrl(const QUrl &url);

signals:
    void urlChanged();
    void documentChanged();
    void stagesChanged();
    void uniformSwitcherChanged();
    void recentDocumentsChanged();
    void closingDocument();
    void dpiChanged();
    // Declared for QML bindings of the maximum pixel size, which nothing changes: never emitted.
    void maxPixelSizeChanged();
    // A message for the user: an open that was refused or left files out, a save that failed.
    void warningMessage(const QString &text);
    // A document was opened from a file that is damaged in part: what the file lost is not in
    // the document, which so differs from its file (a save would write it without those parts).
    void openedInPart();

private:
    // Lets the tests of the recent list reach its private operations.
    friend class ZRecentDocumentsTestAccess;
    // A file prepareOpen() has unpacked and whose index it has read, kept for open().
    struct PreparedOpen;

    // Installs stage as the main stage (named "Home", index -1), deleting the old one with del.
    void setMainStage(ZStage *stage, bool del);
    // Loads the stages of an index: the main stage, then the others appended in order, each
    // named once against the names taken so far (linear in the number of stages). A stage
    // that cannot be made is named in the load report; without a main stage an empty one
    // takes its place, so that a save still writes one.
    void loadStages(const QJsonObject &json);
    // Removes the unpacked folders of closed documents that nothing may still refer to.
    void removeRetiredFolders(bool all);
    // Renumbers the stages by position, then emits stagesChanged().
    void fireStageChanged();
    QList<QObject *> stagesObj() const;
    QList<QObject *> allStagesObj() const;

    // Recent documents, kept in recentFilesPath(). Adding and removing write the file.
    bool loadRecentDocuments();
    bool saveRecentDocuments();
    void addRecentDocument(const QString &path);
    QList<QObject *> recentDocuments() const;
    QVariantList recentDocumentsSeparateByDay() const;
    QVariantList recentDocumentsSeparateByDay(const QDate &today) const;

    ZRecentDocumentList m_recentDocuments;
    double m_dpi = 96;
    int m_maxPixelSize = -1;
    QUrl m_pendingUrl;
    bool m_designFlag = false;
    QUrl m_url;
    QString m_uniformSwitcher;
    ZStage *m_mainStage = nullptr;
    QList<ZStage *> m_stages;
    ZDocumentTemplate *m_documentTemplate = nullptr;
    // The rulers and guide lines read while no page view existed to take them; written back
    // as they were read.
    QJsonObject m_explorerReference;
    std::unique_ptr<PreparedOpen> m_preparedOpen;
    bool m_openFailedOnTemporaryFolder = false;
    // The folder the open document was unpacked into, and those of closed documents that the
    // clipboard may still refer to; removed at a later close and with the document.
    QString m_unpackedFolder;
    QStringList m_retiredFolders;
    // Why the last load refused the index (a document limit), for the open's message.
    QString m_loadRefusal;
    // What the last load read otherwise than the file says (a main stage of another kind).
    QStringList m_loadNotes;
    // Files marked by markOpenUntitled() that no open() has taken yet, and the file the open
    // untitled document came from (removed when it closes).
    QSet<QUrl> m_untitledUrls;
    QString m_untitledFile;
};
