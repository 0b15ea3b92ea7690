// PocketSphinx's English recogniser with decoders side by side, as the file dubber uses it.
#include "voiceserver/speech_recognizer.h"

#include "voiceserver/espeak_synth.h"
#include "speech_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace tolveramin::voiced {
namespace {

// A decoder's noise estimate carries on from phrase to phrase, so only fresh decoders give
// words to compare: each phrase alone on a recogniser of its own, then the three together on
// one recogniser of three decoders, all fresh. A decoder shared by two requests at once would
// mix their words or fail. (Decoders made at once once hung the process in the library's log
// file; the second half would not end then.)
TEST(SpeechRecognizer, PhrasesHeardAtOnceEachGetTheWordsTheyGetAloneOnAtMostTheAllowedDecoders)
{
    if (!SpeechRecognizer(SpeechRecognizer::defaultModelFolder()).modelPresent())
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    ASSERT_TRUE(EspeakSynth::initialize());
    const VoiceParams klatt{"klatt", 50, 50, 140};
    const std::vector<std::vector<float>> phrases = {
        fixture::speech16k("the weather is nice today and we are going to the park", "en-us", klatt),
        fixture::speech16k("where were you last night", "en-us", klatt),
        fixture::speech16k("open the door and close the window", "en-us", klatt),
    };
    std::vector<std::string> alone;
    for (const auto& phrase : phrases) {
        SpeechRecognizer own(SpeechRecognizer::defaultModelFolder(), 1);
        ASSERT_TRUE(own.load());
        const auto heard = own.recognize(phrase);
        ASSERT_TRUE(heard);
        alone.push_back(*heard);
    }
    EXPECT_FALSE(alone[0].empty());

    SpeechRecognizer shared(SpeechRecognizer::defaultModelFolder(), 3);
    ASSERT_TRUE(shared.load());
    std::vector<std::string> together(phrases.size());
    std::mutex gate;
    std::unique_lock closed(gate);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < phrases.size(); ++i)
        threads.emplace_back([&, i] {
            { std::lock_guard open(gate); }  // all start together, while every decoder is busy
            together[i] = shared.recognize(phrases[i]).value_or("<failed>");
        });
    closed.unlock();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(together, alone);
    EXPECT_EQ(shared.decoders(), 3u);

    // More requests than decoders wait their turn and are all answered.
    std::vector<std::string> more(6);
    threads.clear();
    for (std::size_t i = 0; i < more.size(); ++i)
        threads.emplace_back([&, i] { more[i] = shared.recognize(phrases[i % 3]).value_or("<failed>"); });
    for (std::thread& t : threads) t.join();
    for (const std::string& heard : more) EXPECT_NE(heard, "<failed>");
    EXPECT_EQ(shared.decoders(), 3u);
}

// Phrases are decoded in worker processes forked from the loaded model. A worker keeps no file
// of the server open but its own socket (a client's connection held there would never close
// for the client), and one that dies is replaced by a fresh one, which hears what the first
// fresh worker heard.
TEST(SpeechRecognizer, AWorkerHoldsOnlyItsSocketAndOneThatDiesIsReplaced)
{
    SpeechRecognizer recognizer(SpeechRecognizer::defaultModelFolder(), 2);
    if (!recognizer.modelPresent()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    ASSERT_TRUE(EspeakSynth::initialize());
    const auto phrase = fixture::speech16k("where were you last night", "en-us", VoiceParams{"klatt", 50, 50, 140});
    int connection[2];
    ASSERT_EQ(::pipe(connection), 0);  // inherited by a fork unless it is closed there
    ASSERT_TRUE(recognizer.load());
    const auto first = recognizer.recognize(phrase);
    ASSERT_TRUE(first);
    const std::vector<int> workers = recognizer.workerIds();
    ASSERT_EQ(workers.size(), 1u);
    std::set<std::string> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(workers[0]) + "/fd"))
        open.insert(entry.path().filename().string());
    EXPECT_EQ(open, (std::set<std::string>{"0", "1", "2", "3"}));
    ::close(connection[0]);
    ::close(connection[1]);

    ASSERT_EQ(::kill(workers[0], SIGKILL), 0);
    const auto again = recognizer.recognize(phrase);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    ASSERT_EQ(recognizer.decoders(), 1u);
    EXPECT_NE(recognizer.workerIds()[0], workers[0]);
}

}  // namespace
}  // namespace tolveramin::voiced
