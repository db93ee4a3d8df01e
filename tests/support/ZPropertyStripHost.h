#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>

class ZPageViewFixture;

// The property strip (a ZPropertyArea named "strip") across the top of the page view, 1000 x
// 102, with stand-ins for the main window's objects that the strip and its bubbles reach by id;
// they record what they were asked:
//   "zMainWindow":   enterStoreByUse(use) sets storeUse ("" at first);
//   "managerDialog": openWithType(type) sets openedType (-1 at first);
//   "zDialogSet":    openSetPageSizeDialog() counts up pageSizeOpened.
//
// Use in a test class, on a page view fixture started by the test:
//   initTestCase: QVERIFY(m_strip.create());      cleanupTestCase: m_strip.destroy(), then
//                                                  the fixture's stop();
//   init:         QVERIFY(m_strip.setUpPage());   cleanup:         m_strip.tearDownPage();
class ZPropertyStripHost
{
public:
    explicit ZPropertyStripHost(ZPageViewFixture &fixture);
    ~ZPropertyStripHost();
    ZPropertyStripHost(const ZPropertyStripHost &) = delete;
    ZPropertyStripHost &operator=(const ZPropertyStripHost &) = delete;

    // Creates the host on the fixture's started core, shown above the page view (z 10). False
    // with the errors printed.
    bool create();
    // Closes the open popups, tears the fixture's page down and deletes the host.
    void destroy();

    // Sets up the fixture's page, waits until the strip shows, and puts the stand-ins' records
    // back to their first values. False with the reason printed.
    bool setUpPage();
    // Closes the open popups, unselects everything and tears the fixture's page down.
    void tearDownPage();

    QQuickItem *host() const { return m_host; }
    QQuickItem *strip() const { return m_strip; }
    // The item of the strip named name (see findItem), or null.
    QQuickItem *child(const char *name) const;
    // The stand-in named name, or null.
    QObject *stub(const char *name) const;

    // Saves the window with the open popups painted over it where they stand on screen, on a
    // grey canvas that holds them all, as the fixture saves its screenshots; the saved path, or
    // an empty text.
    QString saveScreenshotWithPopups(const QString &name);

private:
    ZPageViewFixture &m_fixture;
    QPointer<QQuickItem> m_host;
    QPointer<QQuickItem> m_strip;
};
