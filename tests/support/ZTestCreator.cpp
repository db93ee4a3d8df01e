/*
 * Lets a test emit a creator's step and completion signals directly, under a guid template it
 * chooses.
 */
#include "ZTestCreator.h"

ZTestCreator::ZTestCreator(const QString &guid, QQuickItem *parent) : ZCreator(parent)
{
    setGuidTemplate(guid);
    emit guidTemplateChanged();
}

void ZTestCreator::step(const QVariant &args)
{
    emit stepCreate(args);
}

void ZTestCreator::complete(const QVariant &args)
{
    emit completeCreate(args);
}
