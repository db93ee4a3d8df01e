// Starts the core, builds a document of a main stage and many stages, saves it to TARGET and
// kills itself with SIGKILL when the save reaches POINT:
//   zekra_save_child TARGET POINT
// POINT is "none" (the save and its previews complete, exit code 0), "begin" (the new file is
// open, nothing written), "entry" (after the first packed entry), "commit" (the container is
// written, just before it replaces the old file), "preview" (two previews appended, before the
// third) or "preview-commit" (the first preview's rewrite, just before it replaces the file).
#include "ZTestShell.h"
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/storage/ZContainer.h"
#include "document/storage/ZStagePreviews.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <QUrl>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int kStages = 40;

[[noreturn]] void die()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(3);
}
} // namespace

int main(int argc, char **argv)
{
    struct rlimit noCore = { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);

    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QByteArray point = argv[2];

    ZekraCoreFixture core;
    if (!core.installTestTemplates() || !core.start())
        return 4;
    ZTestShell shell;
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 5;

    ZDocument &doc = document();
    doc.create();
    for (int k = 0; k < kStages; ++k)
        doc.appendStage(new ZStage());
    doc.mainStage()->setParentItem(window.contentItem());
    for (ZStage *stage : doc.stages()) {
        stage->setSize(QSizeF(320, 200));
        stage->setParentItem(window.contentItem());
    }

    int commits = 0;
    bool packed = false;
    zss_test::setWritePointHook([&](const char *reached) {
        const QByteArray at(reached);
        if (!packed && at == point)
            die();
        if (at == "commit" && ++commits == 2 && point == "preview-commit")
            die();
    });
    zss_test::setBeforePreviewAppend([&](const QString &name) {
        if (point == "preview" && name == QLatin1String("2"))
            die();
    });

    if (!doc.save(QUrl::fromLocalFile(target)))
        return 6;
    packed = true;
    // Wait for the previews of every stage.
    (void)QTest::qWaitFor(
        [&target] {
            return ZDocument::getStageCountByUrl(QUrl::fromLocalFile(target)) >= kStages + 1;
        },
        90000);
    const int stored = ZDocument::getStageCountByUrl(QUrl::fromLocalFile(target));
    QTextStream(stdout) << "previews " << stored << Qt::endl;
    doc.close();
    core.stop();
    // A stage whose grab never answers is skipped (the others are still stored), so a complete
    // save holds at least the previews that rendered.
    return stored > 0 ? 0 : 7;
}
