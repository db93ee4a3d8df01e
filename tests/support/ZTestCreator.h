#pragma once

#include "view/ZCreator.h"

#include <QString>
#include <QVariant>

// A creation tool for tests. It creates the template guid given at construction and reports
// the steps and the end of a creation when told to, as the creation tools of template
// packages do from their input.
class ZTestCreator : public ZCreator
{
    Q_OBJECT

public:
    explicit ZTestCreator(const QString &guid, QQuickItem *parent = nullptr);

    // Emits stepCreate(args).
    void step(const QVariant &args);
    // Emits completeCreate(args).
    void complete(const QVariant &args);
};
