#include "runtime/ZMobileUtil.h"

ZMobileUtil::ZMobileUtil(QObject *parent) : QObject(parent) { }
ZMobileUtil::~ZMobileUtil() = default;
