#include "runtime/ZColorDialogHelper.h"

#include "runtime/ScreenDialog.h"
#include "runtime/ZDialogRunner.h"
#include "runtime/ZPopupHost.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWindow>
#include <QtGlobal>

namespace {
// The palette, row by row, eight colours a row.
const char *const kDefaultColorNames[] = {
    "#ffffff", "#ffcece", "#ffaeff", "#b2c4ff", "#eafcff", "#c9ffc9", "#fffff4", "#ffe9d7",
    "#dddddd", "#ff8d8d", "#ff66ff", "#7b9aff", "#c9f8ff", "#9fff9f", "#ffffde", "#ffcea5",
    "#cccccc", "#ff5757", "#ff00ff", "#3e6bff", "#9af2ff", "#6bfe6b", "#ffffb3", "#ffb372",
    "#bbbbbb", "#ff3232", "#c700c7", "#1b50ff", "#65d2ff", "#0eee0e", "#ffff77", "#ff953b",
    "#888888", "#ff0000", "#800080", "#0000ff", "#00b5ff", "#00c500", "#ffff00", "#ff7500",
    "#666666", "#bf0000", "#360038", "#0000a5", "#006eb4", "#008a00", "#ffd800", "#d85600",
    "#444444", "#8f0000", "#250038", "#030074", "#004b7a", "#006200", "#efa300", "#963c00",
    "#222222", "#610000", "#18002c", "#02004f", "#003062", "#004500", "#bc8000", "#532100",
    "#000000", "#2a0000", "#10001e", "#040029", "#001a36", "#002d00", "#855b00", "#331400",
};

// Class-wide state, shared by every helper for the life of the process (GUI thread only).
QList<QColor> s_usedColors;
QList<QColor> s_defaultColors;
bool s_defaultColorsLoaded = false;
ZColorDialogHelper *s_currentInstance = nullptr;
int s_tag = 0;
double s_gridContentY = 0.0;
// The remembered window. A guarded pointer, so a destroyed item never matches a new item that
// happens to get its address.
QPointer<QQuickItem> s_windowItem;
QPointF s_windowPosition;

QVariantList toVariantList(const QList<QColor> &colors)
{
    QVariantList list;
    list.reserve(colors.size());
    for (const QColor &color : colors)
        list.append(QVariant::fromValue(color));
    return list;
}

double unitBounded(double value)
{
    return qBound(0.0, value, 1.0);
}
} // namespace

ZColorDialogHelper::ZColorDialogHelper() : QObject(nullptr)
{
    if (!s_defaultColorsLoaded) {
        s_defaultColors = builtInDefaultColors();
        s_defaultColorsLoaded = true;
    }
    s_currentInstance = this;
}

ZColorDialogHelper::~ZColorDialogHelper()
{
    s_currentInstance = nullptr;
}

ZColorDialogHelper *ZColorDialogHelper::currentInstance()
{
    return s_currentInstance;
}

QList<QColor> ZColorDialogHelper::builtInDefaultColors()
{
    QList<QColor> colors;
    for (const char *name : kDefaultColorNames)
        colors.append(QColor(QLatin1String(name)));
    return colors;
}

void ZColorDialogHelper::setCurrentColor(const QColor &color)
{
    if (color == m_currentColor)
        return;
    m_currentColor = color;
    emit currentColorChanged();
}

// An achromatic colour reports a hue of -1, which the bound turns into 0.
double ZColorDialogHelper::currentHue() const
{
    return unitBounded(m_currentColor.hueF());
}
double ZColorDialogHelper::currentSaturation() const
{
    return unitBounded(m_currentColor.saturationF());
}
double ZColorDialogHelper::currentLightness() const
{
    return unitBounded(m_currentColor.lightnessF());
}

QVariantList ZColorDialogHelper::usedColor() const
{
    return toVariantList(s_usedColors);
}
QVariantList ZColorDialogHelper::defaultColors() const
{
    return toVariantList(s_defaultColors);
}

int ZColorDialogHelper::tag() const
{
    return s_tag;
}

void ZColorDialogHelper::setTag(int tag)
{
    if (tag == s_tag)
        return;
    s_tag = tag;
    emit tagChanged();
}

double ZColorDialogHelper::gridContentY() const
{
    return s_gridContentY;
}

void ZColorDialogHelper::setGridContentY(double y)
{
    if (qFuzzyCompare(y, s_gridContentY))
        return;
    s_gridContentY = y;
    emit gridContentYChanged();
}

void ZColorDialogHelper::appendUsedColor(const QColor &clr)
{
    s_usedColors.removeOne(clr);
    s_usedColors.prepend(clr);
    while (s_usedColors.size() > kMaxUsedColors)
        s_usedColors.removeLast();
    emit usedColorChanged();
}

int ZColorDialogHelper::addDefaultColor(const QColor &clr)
{
    const int index = s_defaultColors.indexOf(clr);
    if (index >= 0)
        return index;
    s_defaultColors.append(clr);
    emit defaultColorChanged();
    return s_defaultColors.size() - 1;
}

void ZColorDialogHelper::removeDefaultColor(const QColor &clr)
{
    if (s_defaultColors.removeOne(clr))
        emit defaultColorChanged();
}

void ZColorDialogHelper::resetDefaultColor()
{
    s_defaultColors = builtInDefaultColors();
    emit defaultColorChanged();
}

void ZColorDialogHelper::clearDefaultColor()
{
    s_defaultColors.clear();
    emit defaultColorChanged();
}

QColor ZColorDialogHelper::grabColor(ZPopup *popColorDlg)
{
    // The dialog runs a nested event loop, called from QML: the popup, and this helper with
    // it, may be destroyed before it returns. Neither is touched after the loop unless it
    // still exists.
    QPointer<ZColorDialogHelper> self(this);
    ZPopupHost *popups = ZPopupHost::installed();
    QPointer<QWindow> popup(popups ? popups->popupWindow(popColorDlg) : nullptr);
    const QColor colorBefore = m_currentColor;

    QColor result;
    {
        ScreenDialog dialog;
        if (ZDialogRunner::instance()->run(dialog) == QDialog::Accepted)
            result = dialog.pickedColor();
        else
            result = self ? self->m_currentColor : colorBefore;
    }

    // The full-screen dialog took the mouse and keyboard grabs from the colour popup.
    if (popup) {
        popup->setMouseGrabEnabled(true);
        popup->setKeyboardGrabEnabled(true);
    }
    return result;
}

QColor ZColorDialogHelper::grabColor()
{
    return grabColor(nullptr);
}

void ZColorDialogHelper::setWindowPosition(QQuickItem *windowLoader, const QPointF &pos)
{
    s_windowItem = windowLoader;
    s_windowPosition = pos;
}

bool ZColorDialogHelper::hasWindowPosition(QQuickItem *windowLoader) const
{
    return s_windowItem.data() == windowLoader;
}

QPointF ZColorDialogHelper::getWindowPosition(QQuickItem *windowLoader) const
{
    return hasWindowPosition(windowLoader) ? s_windowPosition : QPointF(0, 0);
}

void recordUsedColor(const QColor &color)
{
    // An invalid colour (a colour name that did not parse) is no colour to remember.
    if (!color.isValid() || color.alpha() == 0)
        return;
    if (s_usedColors.contains(color))
        return;
    if (ZColorDialogHelper *helper = ZColorDialogHelper::currentInstance()) {
        helper->appendUsedColor(color);
    } else {
        // A passing helper updates the shared list; no lasting helper signals.
        ZColorDialogHelper passing;
        passing.appendUsedColor(color);
    }
}

QColor randomColor()
{
    QRandomGenerator *generator = QRandomGenerator::global();
    const quint32 r1 = generator->generate();
    const quint32 r2 = generator->generate();
    const quint32 r3 = generator->generate();
    return QColor(int(r3 % 256), int(r2 % 256), int(r1 % 256), 255);
}
