/*
 * Answers, for a given VoiceProvider, where its API key is made, what that costs, the steps to get
 * one, and where the account is topped up. Each public function is a stateless look-up that builds
 * a fresh value from the constants below. of() and topUp() pair a host name to show with a link
 * that page() makes from that same constant, so the label and the opened address cannot drift
 * apart. The constants are namespace-scope objects, so code that runs during static initialisation
 * elsewhere may find them not yet built.
 */
#include "cloudtts/key_guide.h"

namespace tolveramin {

namespace {

// Builds the link from its parts instead of parsing one string, so `path` must start with "/" or
// the URL with a host is invalid. Only "#" is treated specially: a "?" would be percent-encoded as
// part of the path, so a link with a query needs more than this helper.
QUrl page(const QString& host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // Azure's portal pages live in the fragment ("/#create/…").
    const qsizetype hash = path.indexOf(u'#');
    // Without the split, setPath() would encode "#" as "%23" and the portal would get a different
    // path. "/#create/X" gives the path "/" and the fragment "create/X"; "/api-keys" has no "#",
    // so it stays whole.
    url.setPath(hash < 0 ? path : path.left(hash));
    // The +1 skips the "#" itself, which QUrl writes on its own before a fragment.
    if (hash >= 0) url.setFragment(path.mid(hash + 1));
    return url;
}

// The services' sites and the prefixes their keys begin with.
const QString kElevenLabsSite = QStringLiteral("elevenlabs.io");
const QString kOpenAISite = QStringLiteral("platform.openai.com");
// Shared by keyPrefix() and the guide's text, so a change here reaches both. It differs from the
// Cartesia prefix at the third character ("-" against "_"), so a key cannot match both.
const QString kOpenAIKeyPrefix = QStringLiteral("sk-");
const QString kAzureSite = QStringLiteral("portal.azure.com");
const QString kGeminiSite = QStringLiteral("aistudio.google.com");
// Differs from the host where the key is made, so topUp() must use this one and of() the other.
const QString kGeminiBillingSite = QStringLiteral("console.cloud.google.com");
// The order matters: keyPrefix() returns the first entry, while the guide joins them all. The list
// must not become empty, because first() requires an element.
const QStringList kGeminiKeyPrefixes{QStringLiteral("AIza"), QStringLiteral("AQ.")};
const QString kCartesiaSite = QStringLiteral("play.cartesia.ai");
const QString kCartesiaKeyPrefix = QStringLiteral("sk_car_");
const QString kMiniMaxSite = QStringLiteral("www.minimax.io");
// Named in the MiniMax steps only as the site to avoid; no link is built from it.
const QString kMiniMaxChinaSite = QStringLiteral("minimaxi.com");

}  // namespace

// For Gemini this is only the first of two prefixes, so a key that does not begin with it may
// still be of a form the guide describes.
QString KeyGuide::keyPrefix(VoiceProvider provider)
{
    switch (provider) {
    case VoiceProvider::OpenAI: return kOpenAIKeyPrefix;
    case VoiceProvider::Gemini: return kGeminiKeyPrefixes.first();
    case VoiceProvider::Cartesia: return kCartesiaKeyPrefix;
    // Covers the local engine and the services whose guides name no prefix. A provider added to
    // the enum lands here silently and yields an empty string.
    default: return {};
    }
}

// of() does not append this to `steps`, so whoever shows a guide has to add it after them.
QString KeyGuide::closingStep()
{
    return QStringLiteral("Вернись сюда и нажми «Вставить ключ» ниже — вставь ключ (Ctrl+V) и нажми «Сохранить». "
                          "Голоса загрузятся сами.");
}

// The values are filled in by position: site, url, price, free, steps, notes. The last two are
// both string lists, so swapping them would still compile and show the remarks as steps. `free`
// must be kept in agreement with the price text beside it, as nothing derives one from the other.
std::optional<KeyGuide> KeyGuide::of(VoiceProvider provider)
{
    switch (provider) {
    case VoiceProvider::Local: return std::nullopt;
    case VoiceProvider::ElevenLabs:
        return KeyGuide{kElevenLabsSite, page(kElevenLabsSite, QStringLiteral("/app/settings/api-keys")),
                        QStringLiteral("Есть бесплатный тариф с небольшим запасом символов в месяц"), true,
                        {QStringLiteral("Зарегистрируйся на ") + kElevenLabsSite + u'.',
                         QStringLiteral("Открой Developers → API Keys (или профиль → API Keys)."),
                         QStringLiteral("Нажми «Create API Key». В правах включи Text to Speech и Voices (чтение и запись)."),
                         QStringLiteral("Скопируй ключ — он показывается один раз.")},
                        {QStringLiteral("Самые живые голоса и клонирование своего голоса."),
                         QStringLiteral("Модель Flash — быстрее, Multilingual v2 — качественнее.")}};
    case VoiceProvider::OpenAI:
        return KeyGuide{kOpenAISite, page(kOpenAISite, QStringLiteral("/api-keys")),
                        QStringLiteral("Платно: оплата по количеству символов, нужен пополненный баланс"), false,
                        {QStringLiteral("Зарегистрируйся на ") + kOpenAISite + QStringLiteral(" (это не подписка ChatGPT Plus)."),
                         QStringLiteral("Пополни баланс: Settings → Billing."),
                         QStringLiteral("Открой API keys → «Create new secret key»."),
                         QStringLiteral("Скопируй ключ (начинается с ") + kOpenAIKeyPrefix
                             + QStringLiteral(") — он показывается один раз.")},
                        {QStringLiteral("Этот же ключ делает перевод на украинский естественнее.")}};
    case VoiceProvider::Azure:
        // The "#" makes page() put everything after it in the fragment; the path sent to the
        // server is just "/".
        return KeyGuide{kAzureSite, page(kAzureSite, QStringLiteral("/#create/Microsoft.CognitiveServicesSpeechServices")),
                        QStringLiteral("Бесплатный тариф F0 — около 0,5 млн символов в месяц"), true,
                        {QStringLiteral("Зайди на ") + kAzureSite
                             + QStringLiteral(" (нужен аккаунт Microsoft; при регистрации Azure просит карту для проверки)."),
                         QStringLiteral("Создай ресурс «Speech» (Speech service)."),
                         QStringLiteral("Регион — например West Europe, тариф — Free F0. Нажми «Review + create» → «Create»."),
                         QStringLiteral("Открой созданный ресурс → «Keys and Endpoint»."),
                         QStringLiteral("Скопируй KEY 1 и запомни Location/Region (например westeurope).")},
                        {QStringLiteral("В окне ключа вставь ключ и впиши регион — без региона Azure не работает."),
                         QStringLiteral("Есть и русские, и украинские голоса.")}};
    case VoiceProvider::Gemini:
        // The joined prefixes read "AIza или AQ." in the last step, so a further prefix in the
        // list shows up there by itself.
        return KeyGuide{kGeminiSite, page(kGeminiSite, QStringLiteral("/apikey")),
                        QStringLiteral("Есть бесплатный лимит запросов"), true,
                        {QStringLiteral("Зайди на ") + kGeminiSite + QStringLiteral(" под аккаунтом Google."),
                         QStringLiteral("Нажми «Get API key» → «Create API key»."),
                         QStringLiteral("Нажми на ключ → «Copy key» (ключ начинается с ")
                             + kGeminiKeyPrefixes.join(QStringLiteral(" или ")) + QStringLiteral(").")},
                        {QStringLiteral("Русский поддерживается, украинский официально нет — может звучать с акцентом."),
                         QStringLiteral("Приложение само выберет модель озвучки, доступную твоему ключу.")}};
    case VoiceProvider::Cartesia:
        return KeyGuide{kCartesiaSite, page(kCartesiaSite, QStringLiteral("/keys")),
                        QStringLiteral("Есть бесплатный стартовый объём, дальше — подписка"), true,
                        {QStringLiteral("Зарегистрируйся на ") + kCartesiaSite + u'.',
                         QStringLiteral("Открой раздел API Keys → «New»."),
                         QStringLiteral("Скопируй ключ (начинается с ") + kCartesiaKeyPrefix + QStringLiteral(").")},
                        {QStringLiteral("Очень быстрый ответ — реплики почти без задержки."),
                         QStringLiteral("Русский и украинский — модель Sonic 3.6.")}};
    case VoiceProvider::MiniMax:
        // The steps name two hosts because the notes say a key from the Chinese site does not work
        // here; the link goes to the international one.
        return KeyGuide{kMiniMaxSite, page(kMiniMaxSite, QStringLiteral("/user-center/basic-information/interface-key")),
                        QStringLiteral("Платно: пополнение баланса, оплата по символам"), false,
                        {QStringLiteral("Зарегистрируйся на ") + kMiniMaxSite + QStringLiteral(" — именно международная версия (не ")
                             + kMiniMaxChinaSite + QStringLiteral(")."),
                         QStringLiteral("Пополни баланс в разделе Billing."),
                         QStringLiteral("Открой API Keys → «Create new secret key»."),
                         QStringLiteral("Скопируй ключ — он показывается один раз.")},
                        {QStringLiteral("Умеет злость, шёпот и другие эмоции."),
                         QStringLiteral("Ключ китайской версии сайта здесь не подойдёт.")}};
    }
    // Reached only for a value that no case names. The switch has no default, so a compiler that
    // checks enum switches can point out a provider without a guide.
    return std::nullopt;
}

// The type Page and the helper page() differ only in case. A member of KeyGuide called page would
// hide the helper inside these functions.
std::optional<KeyGuide::Page> KeyGuide::topUp(VoiceProvider provider)
{
    switch (provider) {
    case VoiceProvider::Local: return std::nullopt;
    case VoiceProvider::ElevenLabs: return Page{kElevenLabsSite, page(kElevenLabsSite, QStringLiteral("/app/subscription"))};
    case VoiceProvider::OpenAI:
        return Page{kOpenAISite, page(kOpenAISite, QStringLiteral("/settings/organization/billing/overview"))};
    case VoiceProvider::Azure:
        // Only the first "#" splits the text; the slashes and "~" after it stay in the fragment as
        // they are.
        return Page{kAzureSite, page(kAzureSite, QStringLiteral("/#view/Microsoft_Azure_GTM/ModernBillingMenuBlade/~/Overview"))};
    case VoiceProvider::Gemini: return Page{kGeminiBillingSite, page(kGeminiBillingSite, QStringLiteral("/billing"))};
    case VoiceProvider::Cartesia: return Page{kCartesiaSite, page(kCartesiaSite, QStringLiteral("/subscription"))};
    case VoiceProvider::MiniMax:
        return Page{kMiniMaxSite, page(kMiniMaxSite, QStringLiteral("/user-center/payment/balance"))};
    }
    return std::nullopt;
}

}  // namespace tolveramin
