#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Options a creator tool takes for the symbols it creates.
class ZEKRACORE_EXPORT ZCreatorOption : public QObject
{
    Q_OBJECT
public:
    explicit ZCreatorOption(QObject *parent = nullptr);
    ~ZCreatorOption() override;
};
