/*
 * Passes the parent to QObject and adds no behaviour of its own.
 */
#include "document/ZGeometry.h"

ZGeometry::ZGeometry(QObject *parent) : QObject(parent) { }
ZGeometry::~ZGeometry() = default;
