/*
 * Shows eight separate voice settings as one style. A read collects the switches into an array and
 * looks for an equal row in the style table; a write takes the row of the chosen style and stores
 * it switch by switch. Both directions run over the same effect table, whose order ties each array
 * position to its setting. Changes made elsewhere arrive through the settings' signals and are
 * passed on as changed(), except while a style is being written, when one signal stands for the
 * whole batch.
 */
#include "ui/sound/voice_filter_panel_model.h"

#include "core/enum_text.h"
#include "speech/voice_settings.h"

#include <QVariantMap>

namespace tolveramin {

namespace {

using namespace Qt::StringLiterals;

// One switch: its texts and the VoiceSettings members that read, write and announce it. The member
// pointers let one loop serve all the effects in place of eight copies of the same code.
struct Effect {
    // The name setEffect() looks for; the views get it from effects() and hand it back.
    const char* key;
    const char* title;
    const char* hint;
    bool (VoiceSettings::*get)() const;
    void (VoiceSettings::*set)(bool);
    void (VoiceSettings::*changed)();
};

// In the order of VoiceFilterPanelModel::Effects.
const std::array<Effect, 8> kEffects{{
    {"phoneEffect", "Телефон и рация", "Звонки, автоответчик и «(по рации)» звучат как из трубки или рации.",
     &VoiceSettings::phoneEffect, &VoiceSettings::setPhoneEffect, &VoiceSettings::phoneEffectChanged},
    {"roomEffect", "Эхо по обстановке",
     "Приложение смотрит на кадр игры: в помещении голос звучит с эхом комнаты, на улице — почти без эха, в "
     "машине — как в тесном салоне.",
     &VoiceSettings::roomEffect, &VoiceSettings::setRoomEffect, &VoiceSettings::roomEffectChanged},
    {"levelVoices", "Ровная громкость", "Тихие и громкие реплики выравниваются — не нужно крутить звук.",
     &VoiceSettings::levelVoices, &VoiceSettings::setLevelVoices, &VoiceSettings::levelVoicesChanged},
    {"sceneVolume", "Громкость под сцену", "В перестрелке и погоне дубляж чуть громче, в тихой сцене — тише.",
     &VoiceSettings::sceneVolume, &VoiceSettings::setSceneVolume, &VoiceSettings::sceneVolumeChanged},
    {"clarityVoices", "Чёткость речи",
     "Лёгкий подъём частот разборчивости — дубляж слышно сквозь музыку и стрельбу, не делая его громче.",
     &VoiceSettings::clarityVoices, &VoiceSettings::setClarityVoices, &VoiceSettings::clarityVoicesChanged},
    {"evenVoices", "Одинаковая громкость голосов",
     "Каждый голос замеряется и выравнивается: одни голоса не звучат громче других.", &VoiceSettings::evenVoices,
     &VoiceSettings::setEvenVoices, &VoiceSettings::evenVoicesChanged},
    {"styleVoices", "Шёпот и крик", "Шёпот — тише и ближе, с «воздухом»; крик — плотнее и с лёгким надрывом.",
     &VoiceSettings::styleVoices, &VoiceSettings::setStyleVoices, &VoiceSettings::styleVoicesChanged},
    {"spreadVoices", "Голоса по сторонам",
     "Каждый герой чуть левее или правее центра — в разговоре легче понять, кто говорит.",
     &VoiceSettings::spreadVoices, &VoiceSettings::setSpreadVoices, &VoiceSettings::spreadVoicesChanged},
}};

using Style = VoiceFilterPanelModel::Style;
// The texts of the style property in both directions; "custom" parses too, and setStyle() then
// ignores it.
constexpr EnumText<Style, 4> kStyleText{{{
    {Style::Cinema, "cinema"}, {Style::Clean, "clean"}, {Style::Game, "game"}, {Style::Custom, "custom"}}}};

// A ready style, with its switches in the order of kEffects. Reordering one table without the
// other would silently turn on the wrong effects. In the Clean row, positions 2, 4 and 5 are on:
// levelVoices, clarityVoices and evenVoices.
struct StyleRow {
    Style style;
    const char* title;
    VoiceFilterPanelModel::Effects effects;
};
// Compared in this order; the first row equal to the settings is the style.
const std::array<StyleRow, 3> kStyles{{
    {Style::Cinema, "Кино", {true, true, true, true, true, true, true, true}},
    {Style::Clean, "Чисто", {false, false, true, false, true, true, false, false}},
    {Style::Game, "Как в игре", {true, true, false, true, false, false, true, true}},
}};

}  // namespace

VoiceFilterPanelModel::VoiceFilterPanelModel(VoiceSettings& settings, std::function<void(VoiceFX::Line)> sample,
                                             QObject* parent)
    : QObject(parent), m_settings(settings), m_sample(std::move(sample))
{
    for (const Effect& e : kEffects)
        connect(&m_settings, e.changed, this, [this] {
            // Silent while setStyle() writes; otherwise the views would pass through half-written
            // mixes, most of which read as Custom.
            if (!m_writing) emit changed();
        });
}

VoiceFilterPanelModel::Effects VoiceFilterPanelModel::current() const
{
    Effects out{};
    // The inner parentheses are needed, because a call binds tighter than the .* operator.
    for (std::size_t i = 0; i < kEffects.size(); ++i) out[i] = (m_settings.*kEffects[i].get)();
    return out;
}

// All eight switches must match. Starting from Cinema, turning off spreadVoices alone leaves no
// equal row, so the style becomes Custom; turning it on again brings Cinema back.
VoiceFilterPanelModel::Style VoiceFilterPanelModel::styleOf(const Effects& effects)
{
    for (const StyleRow& row : kStyles)
        if (row.effects == effects) return row.style;
    return Style::Custom;
}

// Custom has no row and gives nullopt, as it stands for any mix outside the table.
std::optional<VoiceFilterPanelModel::Effects> VoiceFilterPanelModel::effectsOf(Style style)
{
    for (const StyleRow& row : kStyles)
        if (row.style == style) return row.effects;
    return std::nullopt;
}

QString VoiceFilterPanelModel::description(Style style)
{
    switch (style) {
    case Style::Cinema:
        return u"Все эффекты: рация и телефон, эхо комнаты, шёпот и крик, ровная и разборчивая громкость."_s;
    case Style::Clean: return u"Без эффектов: просто чистый, ровный и разборчивый голос."_s;
    case Style::Game: return u"Эффекты сцены, но живая громкость — дубляж сливается со звуком игры."_s;
    case Style::Custom: break;
    }
    return u"Свои настройки — смотрите «Детально»."_s;
}

// The names are matched exactly, and an unknown one gives nullopt.
std::optional<VoiceFX::Line> VoiceFilterPanelModel::lineOf(const QString& name)
{
    if (name == u"normal"_s) return VoiceFX::Line::Normal;
    if (name == u"phone"_s) return VoiceFX::Line::Phone;
    if (name == u"radio"_s) return VoiceFX::Line::Radio;
    return std::nullopt;
}

VoiceFilterPanelModel::Style VoiceFilterPanelModel::style() const { return styleOf(current()); }

// Writes the whole row, including switches that already have the right value.
void VoiceFilterPanelModel::setStyle(Style style)
{
    const std::optional<Effects> row = effectsOf(style);
    if (!row) return;
    // Taken before the writes, so that choosing the style already in force emits nothing.
    const Effects before = current();
    // One setting after the other, each stored at once by its own setter; the panel tells
    // its views once.
    m_writing = true;
    // m_writing must cover the whole loop, as each setter can raise its own signal. This works
    // while those signals arrive during the setter call, as they do with a direct connection on
    // one thread.
    for (std::size_t i = 0; i < kEffects.size(); ++i) (m_settings.*kEffects[i].set)((*row)[i]);
    m_writing = false;
    if (current() != before) emit changed();
}

QString VoiceFilterPanelModel::styleText() const { return kStyleText.rawValue(style()); }

void VoiceFilterPanelModel::setStyleText(const QString& style)
{
    if (const auto s = kStyleText.parse(style)) setStyle(*s);
}

QString VoiceFilterPanelModel::description() const { return description(style()); }

// Custom is not among the chips, since the list is built from the table rows. The titles are
// Cyrillic and need fromUtf8(), while the keys in effects() are plain ASCII.
QVariantList VoiceFilterPanelModel::styles() const
{
    QVariantList out;
    for (const StyleRow& row : kStyles)
        out << QVariantMap{{u"value"_s, kStyleText.rawValue(row.style)}, {u"title"_s, QString::fromUtf8(row.title)}};
    return out;
}

QVariantList VoiceFilterPanelModel::effects() const
{
    QVariantList out;
    for (const Effect& e : kEffects)
        out << QVariantMap{{u"key"_s, QString::fromLatin1(e.key)},
                           {u"title"_s, QString::fromUtf8(e.title)},
                           {u"hint"_s, QString::fromUtf8(e.hint)},
                           {u"on"_s, (m_settings.*e.get)()}};
    return out;
}

// An unknown key changes nothing. changed() is not emitted here but follows from the setting's own
// signal, and the style is worked out again when the views read it.
void VoiceFilterPanelModel::setEffect(const QString& key, bool on)
{
    for (const Effect& e : kEffects)
        if (key == QLatin1String(e.key)) (m_settings.*e.set)(on);
}

void VoiceFilterPanelModel::playSample(const QString& line)
{
    // An unknown line name or a missing callback plays nothing; calling an empty std::function
    // would throw.
    if (const auto l = lineOf(line); l && m_sample) m_sample(*l);
}

}  // namespace tolveramin
