/*
 * Maps the reader's values to the texts, colours and button states of the mini view. The functions
 * are static and keep nothing between calls, so the caller passes the current values each time. A
 * stopped reader outranks the other inputs in the title, the state text and the avatar.
 */
#include "ui/main/mini_view_model.h"

#include "features/l10n.h"
#include "ui/design/character_palette.h"

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {
// Covers both undefined and null from QML. An empty name still counts as present, which is why
// avatar() tests for it before looking at the first character.
bool present(const QVariant& v) { return v.isValid() && !v.isNull(); }
}  // namespace

MiniViewModel::MiniViewModel(QObject* parent) : QObject(parent) {}

QString MiniViewModel::title(bool running, const QVariant& speaker, const QString& gender, bool speaking)
{
    if (!running) return u"TOLVERAMIN"_s;
    // A known speaker is named even while nothing is spoken: "Guard" with "male" gives "Guard ♂",
    // and any gender other than the two gives "?".
    if (present(speaker)) {
        const QString sign = gender == u"female"_s ? u"♀"_s : gender == u"male"_s ? u"♂"_s : u"?"_s;
        return speaker.toString() + u' ' + sign;
    }
    if (!speaking) return L10n::tr(u"Жду реплику"_s);
    const QString word = gender == u"female"_s ? L10n::tr(u"Женский"_s)
                         : gender == u"male"_s ? L10n::tr(u"Мужской"_s)
                                               : L10n::tr(u"Не определён"_s);
    // The space between the words is part of the translated text; nothing here adds one.
    return word + L10n::tr(u" голос"_s);
}

QString MiniViewModel::stateText(bool running, int pipeline)
{
    if (!running) return L10n::tr(u"Пауза"_s);
    switch (pipeline) {
    case 1: return L10n::tr(u"Слушаю субтитры"_s);
    case 2: return L10n::tr(u"Реплика распознана"_s);
    case 3: return L10n::tr(u"Перевожу"_s);
    case 4: return L10n::tr(u"Озвучиваю"_s);
    // Takes in 0 and any number outside 1 to 4.
    default: return L10n::tr(u"Пауза"_s);
    }
}

QVariantMap MiniViewModel::avatar(bool running, const QVariant& speaker)
{
    if (running && present(speaker)) {
        const QString name = speaker.toString();
        // The first user-perceived character, so that a letter with a mark stays whole.
        const QString letter = name.isEmpty() ? QString() : name.left(name.at(0).isHighSurrogate() ? 2 : 1);
        return {{u"style"_s, CharacterPalette::avatarStyle(name).name}, {u"letter"_s, letter}};
    }
    return {{u"style"_s, running ? u"flare"_s : u"dusk"_s}, {u"letter"_s, QString()}};
}

QColor MiniViewModel::tint(const QVariant& speakerTint, int fallback)
{
    // A value that is present but not a number converts to 0 and so gives black, not the fallback.
    // Bits above the lower 24 are dropped: a fallback of -1 gives white.
    const quint32 rgb = present(speakerTint) ? speakerTint.toUInt() : quint32(fallback);
    return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu)));
}

QVariantList MiniViewModel::buttons(bool running, bool speaking, bool historyEmpty, bool canSkip, bool canReplay)
{
    auto button = [](const QString& id, const QString& icon, bool primary, const QString& help, bool enabled) {
        return QVariantMap{{u"id"_s, id}, {u"icon"_s, icon}, {u"primary"_s, primary}, {u"help"_s, help},
                           {u"enabled"_s, enabled}};
    };
    // An action that does not apply is disabled, not left out, so the buttons keep their places.
    // Replay does not depend on running and stays available after a stop.
    return {
        button(u"toggle"_s, running ? u"pause.fill"_s : u"play.fill"_s, true,
               running ? L10n::tr(u"Остановить"_s) : L10n::tr(u"Начать"_s), true),
        button(u"skip"_s, u"forward.fill"_s, false, L10n::tr(u"Пропустить реплику"_s), speaking && canSkip),
        button(u"replay"_s, u"arrow.counterclockwise"_s, false, L10n::tr(u"Повторить последнюю"_s),
               !historyEmpty && canReplay),
        button(u"expand"_s, u"arrow.up.left.and.arrow.down.right"_s, false, L10n::tr(u"Развернуть окно"_s), true),
    };
}

}  // namespace tolveramin
