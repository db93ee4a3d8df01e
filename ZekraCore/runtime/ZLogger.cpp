#include "runtime/ZLogger.h"

ZLogger::ZLogger(QObject *parent) : QObject(parent) { }
ZLogger::~ZLogger() = default;
bool ZLogger::initialize() { return true; }
void ZLogger::uninitialize() { }
void ZLogger::showInfo(const QString &info) { emit infoChanged(info); }
