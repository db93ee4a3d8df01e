#pragma once

#include <QString>
#include <QStringList>

class ZTestTemplateLibrary;

// Adds visual templates of the shipped library (library/Template) to a test library: their
// folders, the files they share ("common") and their entries in the visual index, so that a
// test can make the shipped marks, map sheet or charts beside its own test templates. Call
// before the core starts. False when a template or file cannot be copied.
bool addShippedVisuals(ZTestTemplateLibrary &library, const QString &templateFolder,
                       const QStringList &guids);
