#pragma once

#include "view/ZCreator.h"

// Creates a cut-out of an image with the magic matting tool.
class ZEKRACORE_EXPORT ZMagicMattingCreator : public ZCreator
{
    Q_OBJECT
public:
    explicit ZMagicMattingCreator(QQuickItem *parent = nullptr);
    ~ZMagicMattingCreator() override;
};
