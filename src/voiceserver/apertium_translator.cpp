/*
 * Turns a language pair into a mode name, that mode's file into argument lists, and the lists into
 * one or two child pipelines whose output is tidied before it is returned. translate() and
 * translateMany() share that path: modeFor, readFile, parseMode, planOf, runPipeline, then
 * takeUnknownMarks and keepFinalPunctuation. When planOf splits the stages, the first run's output
 * passes through dropSurfaceForms before the second run reads it. Failures come back as an Outcome
 * without text but with an error. The only member is the modes folder, and the mode file is read
 * again on each call.
 */
#include "voiceserver/apertium_translator.h"

#include "voiceserver/child_pipeline.h"
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolveramin::voiced {

namespace {
// Handed to each runPipeline call anew, so a split pair or a batch can wait through several of
// these limits.
constexpr auto kTimeout = std::chrono::milliseconds(15000);

struct Pair {
    const char* from;
    const char* to;
    const char* mode;
};
// Each direction needs its own row, because the lookup compares both codes exactly and does not
// try the reverse.
constexpr Pair kPairs[] = {
    {"ru", "uk", "rus-ukr"}, {"uk", "ru", "ukr-rus"}, {"en", "es", "eng-spa"},
    {"es", "en", "spa-eng"}, {"es", "pt", "es-pt_BR"}, {"pt", "es", "pt-es"},
};
// nullopt means the file could not be opened; an empty file gives an empty string, which parseMode
// later turns into no stages.
std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sentence ends a line can close with, as UTF-8.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The run of sentence-end characters at the end of a text (ASCII . ! ? and "…").
std::string finalPunctuation(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) --end;
    std::size_t begin = end;
    // Walks back over a mixed run, so "Что?!… " yields "?!…". The ellipsis takes three bytes in
    // UTF-8, hence the step of 3.
    for (;;) {
        if (begin > 0 && (text[begin - 1] == '.' || text[begin - 1] == '!' || text[begin - 1] == '?')) {
            --begin;
        } else if (begin >= 3 && text.compare(begin - 3, 3, "…") == 0) {
            begin -= 3;
        } else {
            break;
        }
    }
    return text.substr(begin, end - begin);
}
}  // namespace

// Source "Привет!" with translation "Привіт\n" gives "Привіт!\n": the ending goes in before the
// trailing blanks, which are kept.
std::string ApertiumTranslator::keepFinalPunctuation(const std::string& source, const std::string& translated)
{
    const std::string ending = finalPunctuation(source);
    if (ending.empty()) return translated;
    std::size_t end = translated.size();
    while (end > 0 && isBlank(translated[end - 1])) --end;
    // A blank translation stays blank, and one that already ends in a mark keeps its own, even if
    // the source's differs.
    if (end == 0 || !finalPunctuation(translated.substr(0, end)).empty()) return translated;
    return translated.substr(0, end) + ending + translated.substr(end);
}

ApertiumTranslator::ApertiumTranslator(std::string modesFolder) : m_modes(std::move(modesFolder)) {}

std::string ApertiumTranslator::modeFor(const std::string& from, const std::string& to)
{
    for (const Pair& p : kPairs)
        if (from == p.from && to == p.to) return p.mode;
    return {};
}

bool ApertiumTranslator::hasPair(const std::string& from, const std::string& to) const
{
    const std::string mode = modeFor(from, to);
    // The empty name is tested first so that a file called just ".mode" is not looked up. Only the
    // mode file is checked, not the programs it names.
    return !mode.empty() && std::filesystem::exists(m_modes + "/" + mode + ".mode");
}

// Splits on blanks and "|", with single quotes keeping blanks inside a word: "a 'b c' | d $1"
// gives {a, "b c"} and {d, -g}. An empty result tells the callers that the mode cannot be used.
std::vector<std::vector<std::string>> ApertiumTranslator::parseMode(const std::string& mode)
{
    std::vector<std::vector<std::string>> stages(1);
    std::string word;
    // Kept apart from word.empty() so that a quoted empty argument '' still counts as a word.
    bool inWord = false;
    for (std::size_t i = 0; i < mode.size(); ++i) {
        const char c = mode[i];
        if (c == '\'') {
            const std::size_t end = mode.find('\'', i + 1);
            if (end == std::string::npos) return {};
            word += mode.substr(i + 1, end - i - 1);
            inWord = true;
            // Lands on the closing quote and the loop steps past it; inWord stays set, so text
            // touching the quotes joins the same word.
            i = end;
        } else if (c == '|') {
            if (inWord) stages.back().push_back(word);
            word.clear();
            inWord = false;
            stages.emplace_back();
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) stages.back().push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) stages.back().push_back(word);
    // "$1" is the generator's option ("-g": unknown words marked, as the apertium script runs
    // it); "$2" the tagger's extra option, which we do not use.
    for (auto& stage : stages) {
        std::vector<std::string> kept;
        for (auto& a : stage) {
            if (a == "$2") continue;
            kept.push_back(a == "$1" ? "-g" : a);
        }
        stage = std::move(kept);
    }
    // planOf and translateMany read or insert after a stage's first word, so no empty stage may
    // get through. An empty file ends here with no stages at all.
    std::erase_if(stages, [](const auto& s) { return s.empty(); });
    return stages;
}

// In "^a/b/c$" the "^" is copied, "a" and the first "/" are dropped, and the rest is copied,
// giving "^b/c$". Text between units passes unchanged.
std::string ApertiumTranslator::dropSurfaceForms(const std::string& stream)
{
    std::string out;
    out.reserve(stream.size());
    bool inUnit = false, inSurface = false;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        // Escaped pairs are handled before the delimiters, so "\/" inside a surface form does not
        // end it and "\^" does not open a unit.
        if (c == '\\' && i + 1 < stream.size()) {
            if (!inSurface) { out.push_back(c); out.push_back(stream[i + 1]); }
            ++i;
            continue;
        }
        if (!inUnit && c == '^') { inUnit = inSurface = true; out.push_back(c); continue; }
        if (inSurface && c == '/') { inSurface = false; continue; }
        if (inUnit && c == '$') { inUnit = inSurface = false; out.push_back(c); continue; }
        if (!inSurface) out.push_back(c);
    }
    return out;
}

namespace {

// A byte of a word: a letter or digit of ASCII, or any byte of a multibyte UTF-8 character.
bool wordByte(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '\'' || c == '-'; }

}  // namespace

std::string ApertiumTranslator::takeUnknownMarks(const std::string& source, const std::string& translated,
                                                 std::vector<std::string>& unknown)
{
    std::string out;
    out.reserve(translated.size());
    for (std::size_t i = 0; i < translated.size(); ++i) {
        const char c = translated[i];
        // A mark must touch a word on its right and none on its left, so "a*b" and the closing
        // star of "*word*" stay as they are.
        const bool mark = (c == '*' || c == '#' || c == '@') && i + 1 < translated.size()
            && wordByte(static_cast<unsigned char>(translated[i + 1]))
            && (i == 0 || !wordByte(static_cast<unsigned char>(translated[i - 1])));
        if (!mark) {
            out.push_back(c);
            continue;
        }
        std::size_t end = i + 1;
        while (end < translated.size() && wordByte(static_cast<unsigned char>(translated[end]))) ++end;
        const std::string word = translated.substr(i + 1, end - i - 1);
        // The analyser's "*" stands before a word it copied from the source unchanged.
        const bool copied = c != '*' || source.find(word) != std::string::npos;
        // Source "*смеётся*" contains "*смеётся", so that star is kept and the word is not
        // reported.
        if (!copied || source.find(std::string(1, c) + word) != std::string::npos) {
            out.push_back(c);  // the source's own
            continue;
        }
        // Only the mark is skipped: i has not moved past the word, so the next rounds copy its
        // bytes to the output. A word marked twice is reported twice.
        unknown.push_back(word);
    }
    return out;
}

ApertiumTranslator::Outcome ApertiumTranslator::translate(const std::string& text,
                                                          const std::string& from,
                                                          const std::string& to) const
{
    const std::string mode = modeFor(from, to);
    if (mode.empty()) return {std::nullopt, "no offline translator for " + from + ">" + to};
    const auto modeText = readFile(m_modes + "/" + mode + ".mode");
    if (!modeText) return {std::nullopt, "translator " + mode + " is not installed"};
    auto stages = parseMode(*modeText);
    if (stages.empty()) return {std::nullopt, "translator " + mode + " has an unreadable mode"};

    const Plan plan = planOf(stages);
    std::vector<std::vector<std::string>> before = plan.before;
    before.insert(before.begin(), {"apertium-destxt", "-n"});
    // The reformatter closes whichever part runs last; the output between two parts must stay in
    // stream form for dropSurfaceForms.
    std::vector<std::vector<std::string>> after = plan.after;
    (plan.split ? after : before).push_back({"apertium-retxt"});

    PipelineResult first = runPipeline(before, text, kTimeout);
    if (!first.ok) return {std::nullopt, "translator " + mode + ": " + first.error, {}};
    std::string output = std::move(first.output);
    if (plan.split) {
        PipelineResult second = runPipeline(after, dropSurfaceForms(output), kTimeout);
        if (!second.ok) return {std::nullopt, "translator " + mode + ": " + second.error, {}};
        output = std::move(second.output);
    }
    Outcome outcome;
    outcome.text = keepFinalPunctuation(text, takeUnknownMarks(text, output, outcome.unknown));
    return outcome;
}

std::vector<ApertiumTranslator::Outcome> ApertiumTranslator::translateMany(const std::vector<std::string>& texts,
                                                                           const std::string& from,
                                                                           const std::string& to) const
{
    // The fallback for every failure of the shared run; it also gives each text its own error from
    // translate(), such as a missing pair.
    const auto alone = [&] {
        std::vector<Outcome> out;
        for (const std::string& text : texts) out.push_back(translate(text, from, to));
        return out;
    };
    if (texts.size() < 2) return alone();
    const std::string mode = modeFor(from, to);
    const auto modeText = mode.empty() ? std::nullopt : readFile(m_modes + "/" + mode + ".mode");
    const auto stages = modeText ? parseMode(*modeText) : std::vector<std::vector<std::string>>{};
    if (stages.empty()) return alone();
    Plan plan = planOf(stages);
    for (auto* part : {&plan.before, &plan.after})
        for (auto& stage : *part) stage.insert(stage.begin() + 1, "-z");

    std::string stream;
    for (std::string text : texts) {
        // Nulls separate the pieces, so one left inside a text would shift every later answer onto
        // the wrong text.
        std::erase(text, '\0');
        PipelineResult ready = runPipeline({{"apertium-destxt", "-n"}}, text, kTimeout);
        if (!ready.ok) return alone();
        std::erase(ready.output, '\0');
        stream += ready.output;
        stream += '\0';
    }
    PipelineResult done = runPipeline(plan.before, stream, kTimeout);
    if (!done.ok) return alone();
    if (plan.split) {
        done = runPipeline(plan.after, dropSurfaceForms(done.output), kTimeout);
        if (!done.ok) return alone();
    }
    // Each piece ends with its null; the programs may add empty pieces after the last.
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    // With two texts, "A\0B\0\0" yields A and B, and the count stops the loop before the empty
    // extra piece.
    for (std::size_t end; pieces.size() < texts.size() && (end = done.output.find('\0', begin)) != std::string::npos;
         begin = end + 1)
        pieces.push_back(done.output.substr(begin, end - begin));
    // With fewer pieces than texts there is no telling which one is lacking, so none of them is
    // used.
    if (pieces.size() != texts.size()) return alone();

    std::vector<Outcome> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The reformatter runs for each piece separately, so a failure here costs only that text a
        // new translation.
        PipelineResult plain = runPipeline({{"apertium-retxt"}}, pieces[i], kTimeout);
        if (!plain.ok) {
            out.push_back(translate(texts[i], from, to));
            continue;
        }
        // Words the translator did not know come back marked, as from one translation.
        Outcome outcome;
        std::string source = texts[i];
        std::erase(source, '\0');  // as it went into the run
        outcome.text = keepFinalPunctuation(texts[i], takeUnknownMarks(source, plain.output, outcome.unknown));
        out.push_back(std::move(outcome));
    }
    return out;
}

ApertiumTranslator::Plan ApertiumTranslator::planOf(const std::vector<std::vector<std::string>>& stages)
{
    Plan plan;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const bool tagger = stages[i][0] == "apertium-tagger";
        // For {cg-proc, x}, {apertium-tagger, y}, {z}, before becomes {cg-proc, -1, x} and after
        // {z}; the tagger itself is left out. Until the split every stage goes to before, so its
        // last entry is the cg-proc stage. Only the first such pair splits the plan.
        if (tagger && i > 0 && stages[i - 1][0] == "cg-proc" && !plan.split) {
            plan.before.back().insert(plan.before.back().begin() + 1, "-1");
            plan.split = true;
            continue;
        }
        (plan.split ? plan.after : plan.before).push_back(stages[i]);
    }
    return plan;
}

}  // namespace tolveramin::voiced
