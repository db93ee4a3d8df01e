#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QQuickItem;

// What an export the user asks for writes, decided the same way for the File menu's export
// dialog and the command line: the format by the target's suffix (the page exporter's table,
// ZPageExporter::formatOfPath), the target's name from the dialog's choice and its filters,
// the name proposed, and the size limit a page must keep. QML singleton "ExportRequest".
//
// Name filters are the file dialog's, such as "图片文件 (*.png *.jpg)": their suffixes are the
// "*.suffix" patterns they name.
class ZEKRACORE_EXPORT ZExportRequest : public QObject
{
    Q_OBJECT

public:
    explicit ZExportRequest(QObject *parent = nullptr);

    // The request start-up installed; null before and after.
    static ZExportRequest *installed();
    static void install(ZExportRequest *request);

    // The suffixes filter names, in order, lower case.
    Q_INVOKABLE QStringList filterSuffixes(const QString &filter) const;
    // Whether filter offers the document's own files ("*.zis"): the choice saves, not exports.
    Q_INVOKABLE bool isDocumentFilter(const QString &filter) const;
    // url with the first suffix of filter appended when its file name ends in none of them, so
    // that the file is found again by its type; url itself for a filter without suffixes or a
    // url that is no local file.
    Q_INVOKABLE QUrl withFilterSuffix(const QUrl &url, const QString &filter) const;
    // The file an export writes for the choice url under filter, offered being every filter
    // the dialog showed: a name whose suffix one of the offered export filters names keeps it
    // (that format is written, whatever filter was shown); any other gets filter's suffix.
    Q_INVOKABLE QUrl exportTarget(const QUrl &url, const QString &filter,
                                  const QStringList &offered) const;
    // The export options' format for the file url: "pdf", "svg", "png", "jpg" or "tif", and
    // "geotiff" for a ".tif" when mapSheet (one map sheet is what is exported); empty when the
    // page exporter does not write its suffix (another picture format, written at the page's
    // own size).
    Q_INVOKABLE QString optionsFormat(const QUrl &url, bool mapSheet) const;
    // The name an export proposes: the document's file name without its suffix (the title of
    // an unsaved document) with the first suffix of the first of filters.
    Q_INVOKABLE QString proposedName(const QStringList &filters) const;
    // Why page cannot be exported as a picture: "文档尺寸太大，无法输出！" for a page wider or
    // taller than the document's maximum pixel size; empty when it can (or there is no page).
    Q_INVOKABLE QString refusal(QQuickItem *page) const;
};
