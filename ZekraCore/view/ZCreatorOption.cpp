/*
 * Forwards the parent item to QQuickItem and adds nothing else.
 */
#include "view/ZCreatorOption.h"

ZCreatorOption::ZCreatorOption(QQuickItem *parent) : QQuickItem(parent) { }
ZCreatorOption::~ZCreatorOption() = default;
