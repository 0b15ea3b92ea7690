// One settings change: store the value and rewrite the file atomically.
#include "core/user_defaults.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_UserDefaultsWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    tolveramin::UserDefaults defaults(dir.path() + QStringLiteral("/defaults.json"));
    // A settings file of a realistic size: a few dozen keys.
    for (int i = 0; i < int(state.range(0)); ++i)
        defaults.setString(QStringLiteral("key%1").arg(i), QStringLiteral("value %1").arg(i));
    double rate = 1.0;
    for (auto _ : state) {
        rate += 0.01;
        defaults.setDouble(QStringLiteral("rate"), rate);
    }
}
BENCHMARK(BM_UserDefaultsWrite)->Arg(10)->Arg(100);

}  // namespace
