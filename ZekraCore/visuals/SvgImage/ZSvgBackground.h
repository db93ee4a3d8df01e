#pragma once

#include "document/ZBackground.h"
#include "runtime/ZPartialRender.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/SvgImage/ZSvgPainter.h"

#include <QRectF>
#include <QUrl>

// A stage background that shows an SVG file stretched over the background's box (QML type
// "ZSvgBackground"). Like the SVG image it draws through a painted child that covers only
// what the page view shows, at the view's magnification. Only local files are read.
class ZEKRACORE_EXPORT ZSvgBackground : public ZBackground,
                                        public ZSvgPicture,
                                        public ZPartialRender
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY dataChanged)

public:
    Q_INVOKABLE explicit ZSvgBackground(QQuickItem *parent = nullptr);
    ~ZSvgBackground() override;

    // As ZSvgImage::setSource.
    void setSource(const QUrl &source);

    // The picture rectangle: the background's box.
    QRectF pictureRect() const;

    // Renders the whole picture at its last magnification and repaints; the painter follows
    // the view again from the next refresh on. No grabImageBegin is emitted.
    void beforeGrabImage() override;

    // The render switch of page grabs (as a styled shape's); see ZSvgImage.
    Q_INVOKABLE bool isFullRender() const override;
    Q_INVOKABLE void beginFullRender() override;
    Q_INVOKABLE void endFullRender() override;

signals:
    void dataChanged();

public slots:
    void onEnter();
    void onLeave();
    void updateView();
    void forceUpdateView();

private:
    void refreshView();
};
