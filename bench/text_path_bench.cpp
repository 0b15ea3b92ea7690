// Goal: the whole offline text path of one 60-character Russian line (recognition repair,
// spelling repair, speech shaping, pronunciation) under 200 µs when the spell checker finds
// every word spelled right; the cost of real Hunspell suggestions is measured beside it.
#include "core/clock.h"
#include "core/user_defaults.h"
#include "platform/linux/hunspell_spell_checker.h"
#include "platform/spell_checker.h"
#include "textfix/ocr_fix.h"
#include "textfix/offline_fix.h"
#include "textfix/pronunciation.h"
#include "textfix/speech_text.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tolveramin;

// 60 characters as the recognizer gives them: a Latin "p", a digit for «о», a blank before
// a comma, a shouted word.
const QString kRecognised = QStringLiteral("Тарвен ты пpав ,но НИКОГДА не ходи в 0зеро у старой мельницы");
// The same line with two words Hunspell has to suggest for («сжазал», «мелнице»).
const QString kMisspelled = QStringLiteral("Тарвен сжазал ,что НИКОГДА не ходит к озеру у старой мелнице");

class AllCorrect final : public SpellChecker {
public:
    bool isCorrect(const QString&, const QString&) override { return true; }
    std::optional<QString> correction(const QString&, const QString&) override { return std::nullopt; }
};

struct Path {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Pronunciation> pronunciation;

    Path()
    {
        defaults = std::make_unique<UserDefaults>(dir.path() + QStringLiteral("/defaults.json"));
        pronunciation = std::make_unique<Pronunciation>(*defaults, Clock::system());
        pronunciation->add(QStringLiteral("Тарвен"), QStringLiteral("Т+арвен"));
        pronunciation->add(QStringLiteral("мельницы"), QStringLiteral("м+ельницы"));
        pronunciation->add(QStringLiteral("Нью-Йорк"), QStringLiteral("Нью-+Йорк"));
    }

    QString run(const QString& line, SpellChecker& spelling) const
    {
        const QString repaired = OCRFix::fix(line, false);
        const QString corrected = OfflineFix::correct(repaired, QStringLiteral("ru"), {QStringLiteral("Тарвен")}, spelling);
        const QString shaped = SpeechText::calmCaps(SpeechText::punctuation(corrected));
        return SpeechText::stressMarks(pronunciation->apply(shaped));
    }
};

void BM_TextPathWithoutSpellChecks(benchmark::State& state)
{
    Path path;
    AllCorrect spelling;
    for (auto _ : state) benchmark::DoNotOptimize(path.run(kRecognised, spelling));
}
BENCHMARK(BM_TextPathWithoutSpellChecks)->Unit(benchmark::kMicrosecond);

// Hunspell checks every word of four letters or more; all are spelled right, so nothing is
// suggested.
void BM_TextPathHunspellChecksOnly(benchmark::State& state)
{
    Path path;
    HunspellSpellChecker spelling;
    if (!spelling.hasDictionary(QStringLiteral("ru"))) {
        state.SkipWithError("no Russian Hunspell dictionary");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(path.run(kRecognised, spelling));
}
BENCHMARK(BM_TextPathHunspellChecksOnly)->Unit(benchmark::kMicrosecond);

// Two misspelled words: Hunspell suggests for each, which is where the time goes.
void BM_TextPathHunspellSuggestions(benchmark::State& state)
{
    Path path;
    HunspellSpellChecker spelling;
    if (!spelling.hasDictionary(QStringLiteral("ru"))) {
        state.SkipWithError("no Russian Hunspell dictionary");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(path.run(kMisspelled, spelling));
}
BENCHMARK(BM_TextPathHunspellSuggestions)->Unit(benchmark::kMillisecond);

}  // namespace
