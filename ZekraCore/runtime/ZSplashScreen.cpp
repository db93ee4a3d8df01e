/*
 * Paints a fixed-size picture with the latest message over it; showMessage() stores the text that
 * paintEvent() draws.
 */
#include "runtime/ZSplashScreen.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

ZSplashScreen::ZSplashScreen() : QDialog(nullptr, Qt::FramelessWindowHint)
{
    setWindowTitle(tr("Kestrow"));
    setFixedSize(851, 584);
    setAttribute(Qt::WA_TranslucentBackground);
}

ZSplashScreen::~ZSplashScreen() = default;

void ZSplashScreen::showMessage(const QString &message)
{
    m_message = message;
    // Only queues the repaint; processEvents() delivers it, along with other waiting events.
    update();
    // Start-up keeps the event loop busy, so the text is painted right away.
    QCoreApplication::processEvents();
}

void ZSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.drawPixmap(area, QPixmap(QStringLiteral(":/images/splashScreen.png")));
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    // The point is the left end of the text's baseline: at height 584, y is (0 + 583) / 2 = 291.
    painter.drawText(QPoint(130, (area.top() + area.bottom()) / 2), m_message);
}
