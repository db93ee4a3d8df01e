#include "editing/ZSymbolMergeTool.h"

ZSymbolMergeTool::ZSymbolMergeTool(QObject *parent) : QObject(parent) { }
ZSymbolMergeTool::~ZSymbolMergeTool() = default;
