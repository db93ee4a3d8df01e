#include "Store/ZPackage.h"

ZPackage::ZPackage(QObject *parent) : QObject(parent) { }
ZPackage::~ZPackage() = default;
