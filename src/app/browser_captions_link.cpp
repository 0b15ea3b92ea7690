/*
 * Connects the caption endpoint to the rest of the program through callbacks. Captions go straight
 * to the reader, while a translation request passes through translate(), which guesses the source
 * language and awaits the video translator only when that differs from the dubbing language. The
 * endpoint is owned here, so the callbacks that capture this object are stored in something it
 * owns.
 */
#include "app/browser_captions_link.h"

#include "core/diagnostics.h"
#include "platform/language_detector.h"
#include "reader/subtitle_reader.h"
#include "speech/voice_settings.h"
#include "video/browser_captions.h"
#include "video/video_settings.h"
#include "video/video_translator.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace tolveramin {

BrowserCaptionsLink::BrowserCaptionsLink(Parts parts) : m_parts(parts)
{
    BrowserCaptions::Options options;
    options.desktop = m_parts.desktop;
    // TOLVERAMIN_BROWSER_CAPTIONS_PORT: another port (0: any free one), for test runs beside a
    // running program.
    bool given = false;
    const int port = qEnvironmentVariableIntValue("TOLVERAMIN_BROWSER_CAPTIONS_PORT", &given);
    // `given` tells an explicit 0 from a variable that is unset or not a number. 65535 is
    // accepted; 65536 or -1 leaves the default port.
    if (given && port >= 0 && port < 65536) options.port = quint16(port);
    m_endpoint = std::make_unique<BrowserCaptions>(options);
    QPointer<SubtitleReader> reader(m_parts.reader);
    m_endpoint->onCaption = [reader](const QString& text) {
        if (reader) reader->browserCaption(text);
    };
    m_endpoint->onTranslate = [this](QString text, std::optional<QString> context) {
        return translate(std::move(text), std::move(context));
    };
    // Evaluated whenever it is called, so a change of mode or a newly written extension counts
    // without a restart.
    m_endpoint->translationsServed = [this] {
        return (m_parts.video && m_parts.video->mode() == AppMode::Video)
               || QFile::exists(QDir(m_endpoint->folder()).filePath(QStringLiteral("background.js")));
    };
    // Comes last, so that the callbacks are in place before the endpoint starts.
    m_endpoint->start();
}

BrowserCaptionsLink::~BrowserCaptionsLink() = default;

QCoro::Task<std::optional<QString>> BrowserCaptionsLink::translate(QString text, std::optional<QString> context)
{
    const DubLanguage target = m_parts.settings->dubLanguage();
    const QString targetCode = VideoTranslator::systemCode(target).left(2);
    // The context, when given, is used for detection in place of the text. If nothing is detected
    // the text counts as English, so with English dubbing it comes back unchanged.
    std::optional<QString> detected = m_parts.detector ? m_parts.detector->detect(context ? *context : text) : std::nullopt;
    const QString from = detected.value_or(QStringLiteral("en"));
    if (from == targetCode) co_return text;
    const Result<QString> translated =
        co_await m_parts.translator->translate(text, from, target, m_parts.settings->defaultGender(), {}, std::nullopt);
    if (!translated) {
        Diagnostics::write(QStringLiteral("browser translate FAIL %1>%2 %3").arg(from, targetCode, translated.failure().logText));
        co_return std::nullopt;
    }
    co_return translated.value();
}

}  // namespace tolveramin
