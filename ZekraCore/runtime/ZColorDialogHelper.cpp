#include "runtime/ZColorDialogHelper.h"

ZColorDialogHelper::ZColorDialogHelper(QObject *parent) : QObject(parent) { }

ZColorDialogHelper::~ZColorDialogHelper() = default;
