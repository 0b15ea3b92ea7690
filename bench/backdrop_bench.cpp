// What the animated backdrop costs the machine: a 1320×860 window (the main window's default
// size) showing only the backdrop, drawing on its own timer at 15 frames per second, with
// the CPU time of the whole process (render thread and Mesa's llvmpipe threads included)
// divided by the wall time. Goal: under 10 % of one core. The still backdrop is measured
// beside it as the baseline of an idle window. Needs an X server with OpenGL (run it under
// scripts/test-env); elsewhere it reports an error instead of a number.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec / 1e6;
}

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    static auto* instance = QGuiApplication::instance()
                                ? static_cast<QGuiApplication*>(QGuiApplication::instance())
                                : new QGuiApplication(argc, argv);
    return *instance;
}

void backdropCost(benchmark::State& state, bool still)
{
    app();
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !qEnvironmentVariableIsSet("DISPLAY")) {
        state.SkipWithError("needs an X server with OpenGL: run under scripts/test-env");
        return;
    }
    if (still) qputenv("TOLVERAMIN_STILLBG", "1");
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1320, 860);
    QTemporaryDir folder;
    QFile qml(folder.filePath(QStringLiteral("BackdropBench.qml")));
    qml.open(QIODevice::WriteOnly);
    qml.write("import QtQuick\nimport Tolveramin.Design\n"
              "AnimatedBackground { tintHex: 0x8AB8FF; readonly property var backdrop: view }\n");
    qml.close();
    view->setSource(QUrl::fromLocalFile(qml.fileName()));
    if (still) qunsetenv("TOLVERAMIN_STILLBG");
    QQuickItem* root = view->rootObject();
    if (!root) {
        state.SkipWithError("the backdrop did not load");
        return;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) {
        state.SkipWithError("window not shown");
        return;
    }
    QObject* backdrop = qvariant_cast<QObject*>(root->property("backdrop"));
    if (!backdrop->property("rendering").toBool()) {
        state.SkipWithError("backdrop is not rendering on this machine");
        return;
    }
    QTest::qWait(500);  // first frames, texture upload

    double cpu = 0, wall = 0;
    int frames = 0;
    for (auto _ : state) {
        const int startFrames = backdrop->property("framesDrawn").toInt();
        const double startCpu = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(2000);
        wall += clock.nsecsElapsed() / 1e9;
        cpu += cpuSeconds() - startCpu;
        frames += backdrop->property("framesDrawn").toInt() - startFrames;
    }
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["fps"] = frames / wall;
}

void BM_BackdropAnimated(benchmark::State& state) { backdropCost(state, false); }
void BM_BackdropStill(benchmark::State& state) { backdropCost(state, true); }

}  // namespace

BENCHMARK(BM_BackdropAnimated)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackdropStill)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
