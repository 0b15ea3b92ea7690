#include "features/l10n.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
namespace L10n = tolveramin::L10n;

// A status line shown again: one hash lookup under the lock.
void BM_L10nCachedLookup(benchmark::State& state)
{
    L10n::setUkrainian(true);
    const QString text = u"Голоса"_s;
    (void)L10n::tr(text);
    for (auto _ : state) benchmark::DoNotOptimize(L10n::tr(text));
    L10n::setUkrainian(false);
}
BENCHMARK(BM_L10nCachedLookup);

// A composed text seen for the first time: a pass over the templates, a table lookup of the
// captured value and a cache store. Every iteration gets a new text.
void BM_L10nTemplateTranslation(benchmark::State& state)
{
    L10n::setUkrainian(true);
    (void)L10n::tr(u"Читаю субтитры: Окно"_s);  // builds the templates outside the measurement
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = u"Читаю субтитры: Ведьмак 3 — окно %1"_s.arg(++n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(L10n::tr(text));
    }
    L10n::setUkrainian(false);
}
BENCHMARK(BM_L10nTemplateTranslation);

}  // namespace
