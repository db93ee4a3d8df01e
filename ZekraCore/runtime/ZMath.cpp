#include "runtime/ZMath.h"

ZMath::ZMath(QObject *parent) : QObject(parent) { }
ZMath::~ZMath() = default;
