#include "Store/ZHttpRequest.h"

ZHttpRequest::ZHttpRequest(QObject *parent) : QObject(parent) { }
ZHttpRequest::~ZHttpRequest() = default;
