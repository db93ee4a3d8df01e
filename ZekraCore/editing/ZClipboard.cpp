#include "editing/ZClipboard.h"

ZClipboard::ZClipboard(QObject *parent) : QObject(parent) { }
ZClipboard::~ZClipboard() = default;
