/*
 * Finds the page interface through the object's run-time type; null stays null.
 */
#include "runtime/ZRenderPage.h"

#include <QObject>

ZRenderPage *ZRenderPage::of(QObject *object)
{
    return dynamic_cast<ZRenderPage *>(object);
}
