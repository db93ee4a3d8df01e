#pragma once

#include "ZekraCoreFixture.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class QQuickWindow;
class ZSymbol;

// The program's real main window on a core started with a copy of the shipped library, for
// tests that put picture symbols on a new document and look at what the effects draw.
//
// Use in a test class:
//   initTestCase: QVERIFY(m_pictures.start(picture));   cleanupTestCase: m_pictures.stop();
//   init:         QVERIFY(m_pictures.newDocument());
class ZPictureWindowFixture
{
public:
    ZPictureWindowFixture();
    ~ZPictureWindowFixture();

    // Saves picture as "landscape.png" in a temporary folder, starts the core on a copy of the
    // shipped library and creates the main window. False with the reason printed.
    bool start(const QImage &picture);
    // Deletes the main window and stops the core.
    void stop();

    // Gives the core a new document and waits until the window's actions are enabled for it;
    // no panel covers the page then. False with the reason printed.
    bool newDocument();
    // A picture symbol showing the picture at 240 x 160, its top left at position on the main
    // stage; null when the library's picture template is missing.
    ZSymbol *addPicture(const QPointF &position) const;

    QQuickWindow *window() const { return m_window.get(); }
    // Evaluates expression in the window's own context (see evaluateInWindow).
    QVariant evaluate(const QString &expression) const;
    // The path of name in the temporary folder, for further files a test writes.
    QString filePath(const QString &name) const { return m_files.filePath(name); }

private:
    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QString m_picture;
    std::unique_ptr<QQuickWindow> m_window;
};
