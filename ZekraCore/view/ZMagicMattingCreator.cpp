#include "view/ZMagicMattingCreator.h"

ZMagicMattingCreator::ZMagicMattingCreator(QQuickItem *parent) : ZCreator(parent) { }
ZMagicMattingCreator::~ZMagicMattingCreator() = default;
