// A second process for the secret-store tests: the Secret Service must be seen from a new
// process (nothing cached), and a process of its own can be given a D-Bus session without
// a Secret Service. Secrets come on standard input, never on the command line.
//
//   secret_store_probe lookup SERVICE ACCOUNT   → "found BASE64" | "none" | "failure KIND"
//   secret_store_probe store SERVICE ACCOUNT    → "ok" | "failure KIND"
//   secret_store_probe keys                     → the API keys after the key-file step
//   secret_store_probe settings-save PROVIDER   → saves a key through the voice settings
// TOLVERAMIN_SECRET_TIMEOUT_MS bounds each secret-store call.
#include "core/data_folder.h"
#include "core/user_defaults.h"
#include "platform/linux/libsecret_secret_store.h"
#include "speech/api_key_store.h"
#include "speech/local_engine_control.h"
#include "speech/voice_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace tolveramin;

namespace {

class NoLocalEngine final : public LocalEngineControl {
public:
    void start(const QString&, bool) override {}
    void prepareQwen() override {}
    void prepareZonos() override {}
    [[nodiscard]] bool hasZonos() const override { return false; }
};

QByteArray readStdin()
{
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    return in.readAll();
}

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void settle(ApiKeyStore& keys)
{
    keys.waitIdle(60000);
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

const QStringList kAccounts = {QStringLiteral("elevenLabs"), QStringLiteral("openAI"),
                               QStringLiteral("azure"),      QStringLiteral("gemini"),
                               QStringLiteral("cartesia"),   QStringLiteral("miniMax")};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int timeoutMs = qEnvironmentVariableIntValue("TOLVERAMIN_SECRET_TIMEOUT_MS");
    LibsecretSecretStore store(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 60000));
    const QString command = args.value(0);

    if (command == QStringLiteral("lookup") && args.size() == 3) {
        const auto found = store.lookup(args[1], args[2]);
        if (!found.ok()) say(QStringLiteral("failure %1").arg(int(found.failure().kind)));
        else if (!found.value()) say(QStringLiteral("none"));
        else say(QStringLiteral("found ") + QString::fromLatin1(found.value()->toBase64()));
        return 0;
    }
    if (command == QStringLiteral("store") && args.size() == 3) {
        const auto stored = store.store(args[1], args[2], QStringLiteral("probe"), readStdin());
        say(stored.ok() ? QStringLiteral("ok")
                        : QStringLiteral("failure %1").arg(int(stored.failure().kind)));
        return 0;
    }
    if (command == QStringLiteral("keys")) {
        ApiKeyStore keys(store, DataFolder::file(QStringLiteral("keys.json")));
        keys.load(kAccounts);
        settle(keys);
        say(QStringLiteral("storage %1").arg(int(keys.storage())));
        for (const QString& account : kAccounts)
            if (const auto key = keys.cachedKey(account))
                say(QStringLiteral("key %1 %2").arg(account, QString::fromLatin1(key->toUtf8().toBase64())));
        return 0;
    }
    if (command == QStringLiteral("settings-save") && args.size() == 2) {
        const auto provider = kVoiceProviderText.parse(args[1]);
        if (!provider) return 2;
        NoLocalEngine engine;
        ApiKeyStore keys(store, DataFolder::file(QStringLiteral("keys.json")));
        VoiceSettings settings(UserDefaults::standard(), keys, engine);
        QString failed;
        QObject::connect(&settings, &VoiceSettings::keySaveFailed,
                         [&](VoiceProvider, const QString& text) { failed = text; });
        settings.setDuckLevel(0.3);  // so the settings file exists and is scanned too
        settle(keys);
        settings.saveKey(QString::fromUtf8(readStdin()), *provider);
        settle(keys);
        say(QStringLiteral("storage %1").arg(int(keys.storage())));
        say(QStringLiteral("status ") + settings.keyStatusText());
        say(QStringLiteral("failed ") + failed);
        say(QStringLiteral("serves %1").arg(settings.apiKey(*provider).has_value() ? 1 : 0));
        return 0;
    }
    return 2;
}
