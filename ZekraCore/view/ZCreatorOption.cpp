#include "view/ZCreatorOption.h"

ZCreatorOption::ZCreatorOption(QObject *parent) : QObject(parent) { }
ZCreatorOption::~ZCreatorOption() = default;
