// The sound tab end to end: `tolveramin` itself reads the fixture posing as a streaming client
// and dubs its Russian lines into Ukrainian through a chat model (a loopback fake), while the
// test uses the sound tab as a user does, with xdotool on what Tesseract finds in the window.
// Switching the phone effect on makes the next phone call line band-limited on the sink (its
// share of sound above 4 kHz falls); raising the speech rate shortens the next line's sound;
// choosing the offline translator makes the next line come from Apertium; the phone sample
// button speaks through the phone line; in the expert view the detection panel reads out the
// woman heard in the game's sound. Screenshots of the
// tab in both interface languages are left in build/artifacts. Runs under scripts/test-env.
#include "fakes/fake_chat_service.h"
#include "game_mode_session.h"
#include "session_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <complex>

namespace tolveramin {
namespace {

using testing::GameModeSession;
using Time = GameModeSession::Clock::time_point;

QStringList voiced(const GameModeSession& session) { return session.logWith(QStringLiteral("game voice: ")); }

QJsonObject stored(const GameModeSession& session)
{
    return QJsonDocument::fromJson(session.file(QStringLiteral("config/TOLVERAMIN/defaults.json"))).object();
}

struct Span {
    Time from;
    double seconds = 0;
};

// Shows a line until it is voiced, lets it play out and clears the zone. Gives the span of the
// sink's recording that holds the line's sound and nothing of the line before.
std::optional<Span> speak(GameModeSession& session, const QString& line)
{
    const qsizetype before = voiced(session).size();
    const Time shown = GameModeSession::Clock::now();
    if (!session.show(line)) return std::nullopt;
    if (!testing::waitUntil([&] { return voiced(session).size() > before; }, 90000)) return std::nullopt;
    GameModeSession::pause(9000);
    (void)session.show(QString());
    GameModeSession::pause(2000);
    return Span{shown, std::chrono::duration<double>(GameModeSession::Clock::now() - shown).count()};
}

// The 10 ms windows of a line's sound: those whose voice power (see GameModeSession) stands
// well above the game's tone alone.
struct Heard {
    double seconds = 0;          // from the first voiced window to the last
    double highShare = 0;        // of the energy above 600 Hz, the part above 4 kHz
};

// In-place radix-2 transform of a power-of-two length.
void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

Heard listen(const GameModeSession& session, Span span, double threshold)
{
    const std::vector<float> s = session.samples(span.from, span.seconds);
    constexpr std::size_t kWindow = 480;  // 10 ms
    std::optional<std::size_t> first, last;
    for (std::size_t w = 0; w + 1 < s.size() / kWindow; ++w) {
        double power = 0;
        for (std::size_t i = w * kWindow + 2; i < (w + 1) * kWindow; ++i) {
            const double d = double(s[i]) - 2.0 * s[i - 1] + s[i - 2];
            power += d * d;
        }
        if (power / kWindow > threshold) {
            if (!first) first = w;
            last = w;
        }
    }
    Heard heard;
    if (!first) return heard;
    heard.seconds = double(*last + 1 - *first) * kWindow / GameModeSession::kRate;
    // The spectrum of 1024-sample frames over the voiced span (Hann window).
    constexpr std::size_t kFrame = 1024;
    double high = 0, all = 0;
    for (std::size_t at = *first * kWindow; at + kFrame <= (*last + 1) * kWindow && at + kFrame <= s.size(); at += kFrame / 2) {
        std::vector<std::complex<double>> frame(kFrame);
        for (std::size_t i = 0; i < kFrame; ++i)
            frame[i] = s[at + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kFrame - 1)));
        fft(frame);
        for (std::size_t k = 1; k < kFrame / 2; ++k) {
            const double hz = double(k) * GameModeSession::kRate / double(kFrame);
            const double e = std::norm(frame[k]);
            if (hz > 600) all += e;
            if (hz > 4000) high += e;
        }
    }
    heard.highShare = all > 0 ? high / all : 0;
    return heard;
}

// The program's main window brought to the front, a picture of it and the words read in its
// side column.
struct Window {
    QString id;
    QImage image;
    QList<GameModeSession::Word> words;
};

Window look(const QString& name)
{
    Window w;
    w.id = GameModeSession::windowTitled(QStringLiteral("TOLVERAMIN"));
    if (w.id.isEmpty()) return w;
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), w.id});
    GameModeSession::pause(700);
    w.image = GameModeSession::shot(w.id, name);
    // The side column: the right quarter of the window.
    w.words = GameModeSession::words(w.image, QRect(w.image.width() * 3 / 4 - 20, 0, w.image.width() / 4 + 20, w.image.height()));
    return w;
}

// The game window in front again, so reading sees all of it.
void backToTheGame()
{
    const QString game = GameModeSession::windowTitled(QStringLiteral("Steam Link"));
    if (!game.isEmpty())
        GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), game});
    GameModeSession::pause(700);
}

// The first word that holds `text`, not in quotes and with its case (the descriptions above
// name the same controls in lower case or in quotes), standing below `below`.
std::optional<QRect> wordAt(const QList<GameModeSession::Word>& words, const QString& text, int below = -1)
{
    for (const GameModeSession::Word& w : words) {
        const qsizetype at = w.text.indexOf(text);
        if (at >= 0 && (at == 0 || w.text.at(at - 1) != u'«') && w.box.top() > below) return w.box;
    }
    return std::nullopt;
}

// Finds `word` in the side column (a few tries as the view settles) and clicks where `at`
// says, from its box; true once `done` holds.
bool clickWord(const QString& name, const QString& word, const std::function<QPoint(const Window&, QRect)>& at,
               const std::function<bool()>& done, const std::function<int(const Window&)>& below = {})
{
    for (int attempt = 0; attempt < 6 && !done(); ++attempt) {
        const Window w = look(name);
        if (const auto box = wordAt(w.words, word, below ? below(w) : -1)) {
            GameModeSession::click(w.id, at(w, *box));
            testing::waitUntil(done, 3000);
        } else {
            GameModeSession::pause(500);
        }
    }
    backToTheGame();
    return done();
}

TEST(SoundTabEndToEnd, ThePhoneEffectTheRateAndTheTranslatorChosenInTheWindowChangeTheNextLine)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    // One reply for every line: the lines compared below are the same Ukrainian text.
    FakeChatService openAI(FakeChatService::Kind::OpenAI, QStringLiteral("e2e-test-key"));
    openAI.setText(QStringLiteral("Я вже тут, друже, і добре тебе чую. Говори спокійно, я нікуди не поспішаю."));
    testing::SessionKeys keys;
    ASSERT_TRUE(keys.save(QStringLiteral("openAI"), QByteArrayLiteral("e2e-test-key")));
    GameModeSession session;
    session.setEnvironment(QStringLiteral("TOLVERAMIN_HOST_OPENAI"), openAI.baseUrl().toString());
    // Where the program draws its named controls, for the chips whose words read back unsurely.
    session.setEnvironment(QStringLiteral("TOLVERAMIN_ITEM_LOG"), session.path(QStringLiteral("items.json")));
    ASSERT_TRUE(session.prepare({{"dubLanguage", "ukrainian"}, {"gameSubtitles", "ru"}, {"gameTranslator", "auto"},
                                 {"webTranslation", false}, {"phoneEffect", false}, {"speedUp", 0.0},
                                 {"sideTab", "sound"}, {"uiLanguage", "ru"}}));
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startMonitor());
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(3000);
    // The game's tone alone, the floor a voice must stand above.
    const double toneAlone = session.voicePower(GameModeSession::Clock::now() - std::chrono::seconds(2), 1.5);
    const double threshold = std::max(toneAlone * 20, 1e-6);
    ASSERT_TRUE(speak(session, QStringLiteral("Диктор: Проверка связи, начинаем."))) << session.log().join(u'\n').toStdString();

    // ---- the phone effect ----
    const auto callOff = speak(session, QStringLiteral("Марго: (по телефону) Ты где сейчас, я тебя жду."));
    ASSERT_TRUE(callOff) << session.log().join(u'\n').toStdString();
    const Heard plain = listen(session, *callOff, threshold);
    ASSERT_GT(plain.seconds, 0.5) << "the call line was not heard on the sink";
    // «Детально» opens the effect rows; the title of «Телефон и рация» switches it. The
    // description of the user's own style above quotes «Детально» too: the section's title is
    // the word that begins with its letter.
    auto detailsOpen = [&] { return wordAt(look(QStringLiteral("sound-details")).words, QStringLiteral("Эхо")).has_value(); };
    auto details = [](const Window& w) { return wordAt(w.words, QStringLiteral("Детально")).value_or(QRect()).top(); };
    ASSERT_TRUE(clickWord(QStringLiteral("sound-details"), QStringLiteral("Детально"),
                          [](const Window&, QRect box) { return box.center(); }, detailsOpen))
        << "«Детально» did not open";
    ASSERT_TRUE(clickWord(QStringLiteral("sound-phone"), QStringLiteral("Телефон"),
                          [](const Window&, QRect box) { return box.center(); },
                          [&] { return stored(session).value(QStringLiteral("phoneEffect")).toBool(); }, details))
        << "the phone effect was not switched on";
    // Closed again, so the panels below stay in the window.
    ASSERT_TRUE(clickWord(QStringLiteral("sound-details"), QStringLiteral("Детально"),
                          [](const Window&, QRect box) { return box.center(); }, [&] { return !detailsOpen(); }))
        << "«Детально» did not close";
    const auto callOn = speak(session, QStringLiteral("Марго: (по телефону) Я всё ещё жду тебя у входа."));
    ASSERT_TRUE(callOn) << session.log().join(u'\n').toStdString();
    const Heard phone = listen(session, *callOn, threshold);
    ASSERT_GT(phone.seconds, 0.5) << "the call line was not heard on the sink";
    EXPECT_LT(phone.highShare, plain.highShare * 0.3)
        << "above 4 kHz: " << plain.highShare << " of the plain line, " << phone.highShare << " with the phone effect";
    std::cout << "share above 4 kHz: plain " << plain.highShare << ", phone " << phone.highShare << "\n";

    // ---- the speech rate ----
    const auto slow = speak(session, QStringLiteral("Борис: Мы выходим через пять минут."));
    ASSERT_TRUE(slow) << session.log().join(u'\n').toStdString();
    const Heard normal = listen(session, *slow, threshold);
    ASSERT_GT(normal.seconds, 0.5);
    // The slider lies between the tortoise and the hare, above its caption «Ускорение
    // озвучки»; a press near its right end takes the handle there.
    ASSERT_TRUE(clickWord(QStringLiteral("sound-rate"), QStringLiteral("Ускорение"),
                          [](const Window& w, QRect box) {
                              const int left = box.left() + 22, right = w.image.width() - 20 - 16 - 22;
                              return QPoint(left + (right - left) * 9 / 10, box.center().y() - 27);
                          },
                          [&] { return stored(session).value(QStringLiteral("speedUp")).toDouble() >= 0.6; }))
        << "the rate slider did not move; speedUp " << stored(session).value(QStringLiteral("speedUp")).toDouble();
    const auto fast = speak(session, QStringLiteral("Борис: Машина уже стоит у двери."));
    ASSERT_TRUE(fast) << session.log().join(u'\n').toStdString();
    const Heard quick = listen(session, *fast, threshold);
    ASSERT_GT(quick.seconds, 0.3);
    EXPECT_LT(quick.seconds, normal.seconds * 0.75) << "at speed-up 0: " << normal.seconds << " s, raised: " << quick.seconds << " s";
    std::cout << "line length: speed-up 0 " << normal.seconds << " s, speed-up "
              << stored(session).value(QStringLiteral("speedUp")).toDouble() << " " << quick.seconds << " s\n";

    // ---- the translator ----
    EXPECT_FALSE(session.logWith(QStringLiteral("game ru>uk ")).filter(QStringLiteral(" by OpenAI: ")).isEmpty())
        << "with an OpenAI key «Авто» did not translate with OpenAI";
    // The chip «Офлайн» where the program drew it: its «О» and «й» often read back as «O» and «и».
    const auto offlineChosen = [&] {
        return stored(session).value(QStringLiteral("gameTranslator")).toString() == QStringLiteral("offline");
    };
    const auto drawnAt = [&](const QString& name) -> std::optional<QRect> {
        const QJsonArray r = QJsonDocument::fromJson(session.file(QStringLiteral("items.json"))).object().value(name).toArray();
        const QRect shown = r.size() == 8 ? QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt()) : QRect();
        return shown.isEmpty() ? std::nullopt : std::optional(shown);
    };
    for (int attempt = 0; attempt < 6 && !offlineChosen(); ++attempt) {
        const Window w = look(QStringLiteral("sound-translator"));
        if (const auto chip = drawnAt(QStringLiteral("translator-offline"))) {
            GameModeSession::click(w.id, chip->center());
            testing::waitUntil(offlineChosen, 3000);
        } else {
            GameModeSession::pause(500);
        }
    }
    backToTheGame();
    ASSERT_TRUE(offlineChosen()) << "the offline translator was not chosen";
    const qsizetype asked = openAI.asked().size();
    const qsizetype before = session.logWith(QStringLiteral("game ru>uk ")).size();
    ASSERT_TRUE(speak(session, QStringLiteral("Борис: Где ты был вчера?"))) << session.log().join(u'\n').toStdString();
    const QStringList translated = session.logWith(QStringLiteral("game ru>uk ")).mid(before);
    ASSERT_EQ(translated.size(), 1) << session.log().join(u'\n').toStdString();
    EXPECT_TRUE(translated.first().contains(QStringLiteral(" by Apertium: Где ты был вчера? → "))) << translated.first().toStdString();
    EXPECT_TRUE(translated.first().contains(QStringLiteral("Де ти був"))) << translated.first().toStdString();
    EXPECT_EQ(openAI.asked().size(), asked) << "the chat model was asked after all";
    // ---- the samples ----
    // «Телефон» under «Послушать:» speaks the Ukrainian sample phrase through the phone line.
    auto spoken = [&] { return QString::fromUtf8(session.file(QStringLiteral("data/TOLVERAMIN/LocalTTS/server.log")))
                                   .count(QStringLiteral("speak lang=uk")); };
    const qsizetype spokenBefore = spoken();
    const Time pressed = GameModeSession::Clock::now();
    ASSERT_TRUE(clickWord(QStringLiteral("sound-sample"), QStringLiteral("Телефон"),
                          [](const Window&, QRect box) { return box.center(); }, [&] { return spoken() > spokenBefore; },
                          [](const Window& w) { return wordAt(w.words, QStringLiteral("Послушать")).value_or(QRect()).top(); }))
        << "the phone sample was not spoken";
    GameModeSession::pause(8000);
    const Heard sample = listen(session, Span{pressed, std::chrono::duration<double>(GameModeSession::Clock::now() - pressed).count()},
                                threshold);
    ASSERT_GT(sample.seconds, 0.5) << "the sample was not heard on the sink";
    EXPECT_LT(sample.highShare, plain.highShare * 0.3) << "above 4 kHz: " << sample.highShare;
    std::cout << "phone sample: " << sample.seconds << " s, share above 4 kHz " << sample.highShare << "\n";
    look(QStringLiteral("sound-tab-ru"));

    // ---- the tab in Ukrainian ----
    ASSERT_TRUE(session.stopProgram());
    QJsonObject settings = stored(session);
    settings.insert(QStringLiteral("uiLanguage"), QStringLiteral("uk"));
    {
        QFile file(session.path(QStringLiteral("config/TOLVERAMIN/defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(settings).toJson());
    }
    ASSERT_TRUE(session.startProgram());
    std::optional<QRect> title;
    for (int i = 0; i < 20 && !title; ++i) {
        GameModeSession::pause(500);
        title = GameModeSession::find(look(QStringLiteral("sound-tab-uk")).words, QStringLiteral("Звучання"));
    }
    EXPECT_TRUE(title) << "the sound tab is not in Ukrainian on build/artifacts/sound-tab-uk.png";
}


TEST(SoundTabEndToEnd, TheDetectionPanelReadsOutTheWomanHeardInTheGamesSound)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"useAudioDetection", true}, {"expertUI", true}, {"sideTab", "sound"}, {"uiLanguage", "ru"}}));
    ASSERT_TRUE(session.useWomansVoice()) << "espeak-ng made no sound";
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    // The picture moves until the program has taken the client's sound.
    bool listening = false;
    for (int i = 0; i < 40 && !listening; ++i) {
        ASSERT_TRUE(session.show(i % 2 ? QStringLiteral("•") : QStringLiteral("·")).has_value());
        GameModeSession::pause(500);
        listening = !session.logWith(QStringLiteral("ducking ok ")).isEmpty();
    }
    ASSERT_TRUE(listening) << "the game's sound was never taken:\n" << session.log().join(u'\n').toStdString();

    // The detection panel is the last of the expert view's side column: scrolled to, its
    // «Дополнительно» opened.
    const QString window = GameModeSession::windowTitled(QStringLiteral("TOLVERAMIN"));
    ASSERT_FALSE(window.isEmpty());
    // The wheel over the side column, down to its end (an opened section grows below it).
    auto toTheEnd = [&] {
        GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                         QStringLiteral("1150"), QStringLiteral("500")});
        for (int i = 0; i < 15; ++i) GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("5")});
        GameModeSession::pause(800);
    };
    toTheEnd();
    ASSERT_TRUE(clickWord(QStringLiteral("sound-detection"), QStringLiteral("Дополнительно"),
                          [](const Window&, QRect box) { return box.center(); },
                          [&] {
                              toTheEnd();
                              return wordAt(look(QStringLiteral("sound-detection")).words, QStringLiteral("Если")).has_value();
                          }))
        << "the detection panel's «Дополнительно» did not open";
    bool female = false;
    for (int i = 0; i < 20 && !female; ++i) {
        const Window w = look(QStringLiteral("sound-detection-ru"));
        female = wordAt(w.words, QStringLiteral("Слышу")).has_value() && wordAt(w.words, QStringLiteral("женск")).has_value();
        if (!female) GameModeSession::pause(500);
    }
    EXPECT_TRUE(female) << "no «Слышу: … Гц · женский» on build/artifacts/sound-detection-ru.png";
}

}  // namespace
}  // namespace tolveramin
