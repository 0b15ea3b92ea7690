#pragma once

#include "speech/voice_provider.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tolveramin {

// Where a cloud speech service's API key is made, what it costs, the steps to get one and a
// few remarks; and where the account is topped up. Texts are Russian, with the site's name
// already in them; views pass each one through L10n::tr (their templates name the site "%@").
// The hosts are this program's own knowledge of the services' sites; the key never goes
// there, they are only opened in the browser.
struct KeyGuide {
    QString site;  // host name of the site where keys are made; shown on the link
    QUrl url;      // the page of that site where keys are made
    QString price;
    bool free = false;  // the service can be started without paying
    QStringList steps;
    QStringList notes;

    struct Page {
        QString site;
        QUrl url;
    };

    // None for the local engine.
    [[nodiscard]] static std::optional<KeyGuide> of(VoiceProvider provider);
    [[nodiscard]] static std::optional<Page> topUp(VoiceProvider provider);

    // The text the service's keys begin with ("sk-"); empty when the guides name none.
    [[nodiscard]] static QString keyPrefix(VoiceProvider provider);

    // The last step of every guide, after the service's own ones.
    [[nodiscard]] static QString closingStep();
};

}  // namespace tolveramin
