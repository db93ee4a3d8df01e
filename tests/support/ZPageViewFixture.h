#pragma once

#include "ZekraCoreFixture.h"

#include <QBrush>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

class QQuickItem;
class QQuickView;
class ZExplorer;
class ZExplorerReferece;
class ZPage;
class ZStage;
class ZStyleShape;
class ZSymbol;

// The page view of a shown window on the started core, shared by the tests of the view and
// its tools. Input goes through the window (QTest on window()), so the page view's filters see
// it as a user's; what is drawn is checked by the pixels of a window grab.
//
// Use in a test class:
//   initTestCase: QVERIFY(m_fixture.start());      cleanupTestCase: m_fixture.stop();
//   init:         QVERIFY(m_fixture.setUpPage());  cleanup:         m_fixture.tearDownPage();
//
// start() installs the test templates (standard and shape templates), starts the core, and
// shows a 1000 x 800 window whose content item holds the 1000 x 800 page view at (0, 0), so
// view and window coordinates coincide. setUpPage() creates a document; its main stage,
// 800 x 600, is the design page (the designer shows it and installs the selector) with the
// standard symbols below, shown at zoom 1 centred: stage point p is view point p + (100, 100).
// tearDownPage() closes the document and calls reset().
class ZPageViewFixture
{
public:
    static constexpr int kViewWidth = 1000;
    static constexpr int kViewHeight = 800;
    static constexpr int kStageWidth = 800;
    static constexpr int kStageHeight = 600;

    ZPageViewFixture();
    ~ZPageViewFixture();

    // mobile starts the core in mobile mode (the touch selector is the selection tool).
    bool start(bool mobile = false);
    // As start(), but the core reads a copy of the template library at templateSource (a
    // folder holding "systemLibrary/...", such as the shipped library) in place of the test
    // templates.
    bool startOnLibrary(const QString &templateSource);
    void stop();

    // A fresh document as described above, with the standard symbols, lowest first:
    //   "Red":   (100, 100, 200 x 150) filled red (255, 0, 0), black outline 1 wide, z 1;
    //   "Green": (250, 200, 150 x 100) filled green (0, 160, 0), no outline, z 2 (it covers
    //            the lower right corner of "Red");
    //   "Blue":  (500, 300, 120 x 80) filled blue (0, 0, 255), no outline, z 3.
    // The rectangles have square corners; each symbol's position is its rectangle's top left.
    bool setUpPage();
    void tearDownPage();

    // Puts back the process-wide state a test may have changed: the page view's tool, size,
    // page moving, cursor and the application's override cursors, and the state other parts
    // keep for the whole process (cached handles, open popups). Called by tearDownPage();
    // call it directly from a test's cleanup() when the test does not use setUpPage().
    void reset();

    ZekraCoreFixture &core() { return m_core; }
    QQuickView *window() const;
    ZExplorer *explorer() const { return m_explorer.data(); }
    ZStage *stage() const { return m_stage.data(); }
    // The rulers-and-guides item, placed as the user interface places it: a sibling of the
    // page view filling it at z 1, so presses it leaves unhandled reach the current tool.
    // Made by start() and put back by reset() to how the interface starts it: rulers, grid
    // and lock off, no guides, no reference lines.
    ZExplorerReferece *rulers() const;

    // The tools column's way of choosing a creator: the page view's current tool becomes the
    // library's creator of the template with that GUID, set from QML as the tools column sets
    // it. False when the QML call fails.
    bool chooseCreator(const QString &guid);

    // The standard symbol of that name on the stage, or null.
    ZSymbol *symbol(const QString &name) const;
    // The stage's symbols, lowest first.
    QList<ZSymbol *> symbols() const;

    // A styled rectangle symbol with square corners covering rect of page (the stage when
    // null): its position is rect's top left. An empty brush (Qt::NoBrush) fills nothing, a
    // pen of style Qt::NoPen draws no outline (and the symbol's box is rect's size); a pen of
    // width 0 is a hairline outline, which hit tests see but the shape does not draw. The symbol
    // goes on top of the page's symbols (z one above the highest) and is named name when it
    // is not empty.
    ZSymbol *addRectangle(const QRectF &rect, const QBrush &fill, const QPen &pen = QPen(Qt::NoPen),
                          const QString &name = QString(), ZPage *page = nullptr);
    // The rectangle symbol addRectangle places, on no page: a new symbol of rect's size at
    // rect's top left; the caller places or deletes it.
    static ZSymbol *rectangleSymbol(const QRectF &rect, const QBrush &fill,
                                    const QPen &pen = QPen(Qt::NoPen));
    // A group symbol at rect's top left whose page has rect's size, on top of page (the stage
    // when null); its page is groupPage(group).
    ZSymbol *addGroup(const QRectF &rect, const QString &name = QString(), ZPage *page = nullptr);
    static ZPage *groupPage(ZSymbol *group);
    // The styled shape of a symbol made by addRectangle, or null.
    static ZStyleShape *shapeOf(ZSymbol *symbol);

    // Zoom and offset of the shown page (the page view's setPagePosition without fitting).
    void showPage(double zoom, const QPointF &offset);
    // A point of item in window (and view) coordinates, rounded to whole pixels for QTest.
    static QPoint toWindow(const QQuickItem *item, const QPointF &point);
    // A stage point in window coordinates.
    QPoint stageToWindow(const QPointF &point) const;

    // Waits until the window has drawn a new frame; false after 5 s.
    bool renderFrame();
    // A new frame of the window, grabbed.
    QImage grabWindow();
    // Saves a new frame of the window as <name>.png in the folder named by the environment
    // variable ZEKRA_SCREENSHOT_DIR, else in the current folder (the test's own folder under
    // CTest), prints the path and returns it; an empty text when it cannot be written.
    QString saveScreenshot(const QString &name);
    // Saves image (a picture the test composed) as saveScreenshot(name) saves a frame.
    static QString saveScreenshot(const QImage &image, const QString &name);

private:
    // Starts the core on the templates already in its folder and shows the window.
    bool startCoreAndWindow(bool mobile);

    ZekraCoreFixture m_core;
    std::unique_ptr<QQuickView> m_window;
    QPointer<ZExplorer> m_explorer;
    QPointer<ZStage> m_stage;
    QPointer<ZExplorerReferece> m_rulers;
    std::unique_ptr<QObject> m_toolsColumn;
    bool m_started = false;
};
