#include "Store/ZUserRecord.h"

ZUserRecord::ZUserRecord(QObject *parent) : QObject(parent) { }
ZUserRecord::~ZUserRecord() = default;
