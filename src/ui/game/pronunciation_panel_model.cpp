#include "ui/game/pronunciation_panel_model.h"

#include "core/atomic_file.h"
#include "features/l10n.h"
#include "features/ui_locale.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

bool blankOrTab(QChar c) { return c == u' ' || c == u'\t'; }

// Puts the values in for the placeholders ("%@", "%lld") one after another.
QString fill(QString text, const QStringList& values)
{
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(u'%', from);
        if (at < 0) break;
        const qsizetype length = text.mid(at, 4) == u"%lld"_s ? 4 : 2;
        text.replace(at, length, value);
        from = at + value.size();
    }
    return text;
}

bool hasText(const QString& s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return !blankOrTab(c); });
}

}  // namespace

PronunciationPanelModel::PronunciationPanelModel(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts))
{
    connect(m_parts.pronunciation, &Pronunciation::entriesChanged, this, &PronunciationPanelModel::entriesChanged);
    connect(m_parts.dictionary, &GameDictionary::fixesChanged, this, &PronunciationPanelModel::fixesChanged);
    connect(&UILocale::shared(), &UILocale::languageChanged, this, &PronunciationPanelModel::fixesChanged);
}

QVariantList PronunciationPanelModel::entries() const
{
    QVariantList out;
    for (const Pronunciation::Entry& e : m_parts.pronunciation->entries())
        out << QVariantMap{{u"id"_s, e.id.toString(QUuid::WithoutBraces)}, {u"from"_s, e.from}, {u"to"_s, e.to}};
    return out;
}

QVariantList PronunciationPanelModel::fixes() const
{
    QVariantList out;
    for (const GameDictionary::Fix& f : m_parts.dictionary->fixes())
        out << QVariantMap{{u"id"_s, f.id.toString(QUuid::WithoutBraces)}, {u"language"_s, f.language.toUpper()},
                           {u"source"_s, f.source}, {u"text"_s, f.text}};
    return out;
}

QString PronunciationPanelModel::fixesTitle() const
{
    return L10n::tr(u"Исправленные реплики"_s) + u" ("_s + QString::number(m_parts.dictionary->fixes().size()) + u')';
}

bool PronunciationPanelModel::canAdd(const QString& from, const QString& to) { return hasText(from) && hasText(to); }

bool PronunciationPanelModel::add(const QString& from, const QString& to)
{
    if (!canAdd(from, to)) return false;
    m_parts.pronunciation->add(from, to);
    return true;
}

void PronunciationPanelModel::removeEntry(const QString& id) { m_parts.pronunciation->remove(QUuid(id)); }

void PronunciationPanelModel::removeFix(const QString& id)
{
    for (const GameDictionary::Fix& f : m_parts.dictionary->fixes())
        if (f.id == QUuid(id)) {
            m_parts.dictionary->remove(f);
            return;
        }
}

void PronunciationPanelModel::listen(const QString& text)
{
    if (m_parts.listen && !text.isEmpty()) m_parts.listen(text);
}

QString PronunciationPanelModel::suggestedFileName() const
{
    const QString game = m_parts.gameName ? m_parts.gameName() : QString();
    // A profile name may hold a slash: it must not turn the name into a path.
    QString name = game;
    name.replace(u'/', u'-');
    return L10n::tr(u"Словарь"_s) + u" — "_s + name + u".tolveramin.json"_s;
}

QUrl PronunciationPanelModel::suggestedFile() const
{
    return QUrl::fromLocalFile(QDir::homePath() + u'/' + suggestedFileName());
}

void PronunciationPanelModel::exportTo(const QUrl& file)
{
    const QString path = file.toLocalFile();
    if (path.isEmpty()) return;
    const Result<QByteArray> pack = m_parts.dictionary->exportData(m_parts.gameName ? m_parts.gameName() : QString());
    const Result<void> written = pack.ok() ? AtomicFile::write(path, *pack) : Result<void>(pack.failure());
    if (!written.ok()) {
        setMessage(fill(L10n::tr(u"Не удалось сохранить: %@"_s), {QFileInfo(path).fileName()}));
        return;
    }
    setMessage(L10n::tr(u"Сохранено"_s) + u": "_s + QFileInfo(path).fileName());
}

void PronunciationPanelModel::importFrom(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (url.toLocalFile().isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    const Result<GameDictionary::Imported> imported = m_parts.dictionary->importData(file.readAll());
    if (!imported.ok()) {
        setMessage(imported.failure().userText);
        return;
    }
    const GameDictionary::Imported& i = *imported;
    setMessage(L10n::tr(u"Добавлено из"_s) + u" «"_s + i.game + u"»: "_s + L10n::tr(u"слов"_s) + u' '
               + QString::number(i.words) + u", "_s + L10n::tr(u"реплик"_s) + u' ' + QString::number(i.lines)
               + u". "_s
               + fill(L10n::tr(u"Новых: %lld, заменено: %lld, пропущено: %lld."_s),
                              {QString::number(i.added), QString::number(i.replaced), QString::number(i.skipped)}));
}

void PronunciationPanelModel::setMessage(const QString& message)
{
    m_message = message;
    emit messageChanged();
}

}  // namespace tolveramin
