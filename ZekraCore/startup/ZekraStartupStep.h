#pragma once

// The named steps of start-up, and the test hook that makes one of them report failure.

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

namespace zekra_test {
Q_NAMESPACE_EXPORT(ZEKRACORE_EXPORT)

// The steps of zekraInitialize that a test can make fail, in the order they run.
enum class StartupStep {
    None, // no step fails
    Engine, // the engine starts on the QML engine and the temporary folder
    Document, // the document starts, with the document named at start-up
    Designer, // the designer starts
    History, // the undo history starts
    Store, // the online store module creates its objects and registers its types
    MilitaryMarks, // the military plotting types are published to QML
    Geodata, // the geodata module registers its drivers and publishes its QML singleton
    ResourceLibrary, // the resource library opens the template and resource folders
};
Q_ENUM_NS(StartupStep)

// Test hook: makes start-up step `step` report failure; StartupStep::None turns it off.
ZEKRACORE_EXPORT void setFailingStartupStep(StartupStep step);
// The step whose enumerator is called name ("Document"), for helpers that take the step on a
// command line; false when no step has that name.
ZEKRACORE_EXPORT bool startupStepFromName(const QString &name, StartupStep *step);
} // namespace zekra_test
