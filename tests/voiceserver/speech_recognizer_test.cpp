// PocketSphinx's English recogniser with decoders side by side, as the file dubber uses it.
#include "voiceserver/speech_recognizer.h"

#include "voiceserver/espeak_synth.h"
#include "speech_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tolveramin::voiced {
namespace {

TEST(SpeechRecognizer, PhrasesHeardAtOnceEachGetTheWordsTheyGetAloneOnAtMostTheAllowedDecoders)
{
    SpeechRecognizer recognizer(SpeechRecognizer::defaultModelFolder(), 3);
    if (!recognizer.modelPresent()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    ASSERT_TRUE(EspeakSynth::initialize());
    ASSERT_TRUE(recognizer.load());
    const VoiceParams klatt{"klatt", 50, 50, 140};
    const std::vector<std::vector<float>> phrases = {
        fixture::speech16k("the weather is nice today and we are going to the park", "en-us", klatt),
        fixture::speech16k("where were you last night", "en-us", klatt),
        fixture::speech16k("open the door and close the window", "en-us", klatt),
    };
    std::vector<std::string> alone;
    for (const auto& phrase : phrases) {
        const auto heard = recognizer.recognize(phrase);
        ASSERT_TRUE(heard);
        alone.push_back(*heard);
    }
    EXPECT_FALSE(alone[0].empty());

    // Two rounds of every phrase from six threads at once: a decoder shared by two requests
    // would mix their words.
    std::vector<std::string> together(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < together.size(); ++i)
        threads.emplace_back([&, i] { together[i] = recognizer.recognize(phrases[i % 3]).value_or("<failed>"); });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < together.size(); ++i) EXPECT_EQ(together[i], alone[i % 3]) << i;
    EXPECT_GE(recognizer.decoders(), 1u);
    EXPECT_LE(recognizer.decoders(), 3u);
}

}  // namespace
}  // namespace tolveramin::voiced
