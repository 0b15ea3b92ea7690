// Goal: under 15 µs for a pair of 80-character Cyrillic subtitle lines; the ratio runs on
// every recognised candidate several times a second.
#include "core/text_similarity.h"

#include <benchmark/benchmark.h>

namespace {

const QString kLineA = QStringLiteral(
    "Я не знаю, что за чертовщина тут происходит, но нам нужно уходить отсюда, быстро!");
const QString kLineB = QStringLiteral(
    "Я не знаю, что за чертовшина тут пройсходит, но нам нужна уходить отсюда быстро.");

void BM_TextSimilarityCyrillic80(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(tolveramin::TextSimilarity::ratio(kLineA, kLineB));
}
BENCHMARK(BM_TextSimilarityCyrillic80);

// A line with a combining mark takes the grapheme path through ICU.
void BM_TextSimilarityDecomposed80(benchmark::State& state)
{
    const QString decomposed = kLineA + QString::fromUtf8("\xcc\x81");
    for (auto _ : state) benchmark::DoNotOptimize(tolveramin::TextSimilarity::ratio(decomposed, kLineB));
}
BENCHMARK(BM_TextSimilarityDecomposed80);

}  // namespace
