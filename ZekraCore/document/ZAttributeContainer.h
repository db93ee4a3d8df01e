#pragma once

#include "runtime/ZekraCoreExport.h"

class QObject;

// Something whose user-editable values live on a separate attribute object.
class ZEKRACORE_EXPORT ZAttributeContainer
{
public:
    // The attribute object, or null when there is none.
    virtual QObject *attribute() const = 0;

protected:
    ~ZAttributeContainer() = default;
};
