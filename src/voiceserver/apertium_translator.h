#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolveramin::voiced {

// Offline translation with the Apertium pairs installed from Debian (apertium-rus-ukr,
// apertium-en-es, apertium-es-pt). A pair's mode file is read once and run as a pipeline of
// its programs without a shell (child_pipeline.h). The generator marks the words the pair does
// not know ("*опять"); the marks are taken off the text and the words reported.
//
// Debian 12's apertium-tagger crashes on many Russian lines of the rus-ukr data; where a
// constraint-grammar stage comes right before the tagger we let that stage pick the first
// remaining reading instead, which translates the same lines sensibly. The program's own
// on-device translator runs the same pipelines through this class.
class ApertiumTranslator {
public:
    explicit ApertiumTranslator(std::string modesFolder = "/usr/share/apertium/modes");

    // Our language codes ("ru", "uk", "en", "es", "pt") to a pair's mode name, or "" when
    // Debian has no such pair.
    [[nodiscard]] static std::string modeFor(const std::string& from, const std::string& to);
    [[nodiscard]] bool hasPair(const std::string& from, const std::string& to) const;

    struct Outcome {
        std::optional<std::string> text;
        std::string error;   // English
        std::vector<std::string> unknown;  // the source's words the pair left as they were
    };
    // Blocks for the run (at most 15 s). Callable from any thread.
    [[nodiscard]] Outcome translate(const std::string& text, const std::string& from,
                                    const std::string& to) const;
    // Several texts in one run of the pair's programs, each answered as translate() would
    // answer it alone: every text is made ready on its own, the pieces go through the programs
    // separated by the null character (each program, started with -z, finishes and flushes a
    // piece before it reads the next), and come back one by one. The programs and their data
    // load once for all of them. When the run itself fails, each text is translated alone.
    [[nodiscard]] std::vector<Outcome> translateMany(const std::vector<std::string>& texts,
                                                     const std::string& from,
                                                     const std::string& to) const;

    // Exposed for tests: one mode file's pipeline as argument lists.
    [[nodiscard]] static std::vector<std::vector<std::string>> parseMode(const std::string& mode);
    // Some pairs (rus-ukr) drop the line's closing ".", "!", "?" or "…": the source's closing
    // run goes back onto a translation that ends without one, before its trailing line breaks.
    [[nodiscard]] static std::string keepFinalPunctuation(const std::string& source,
                                                          const std::string& translated);
    // "^surface/analysis$" -> "^analysis$", which is what the tagger's output looks like.
    [[nodiscard]] static std::string dropSurfaceForms(const std::string& stream);
    // Takes the generator's marks off `translated`: "*", "#" or "@" at the start of a word
    // (a word the analyser, the generator or the transfer did not know; the analyser's "*"
    // stands before a word copied from the source), unless the source has that very mark and
    // word itself (a stage direction «*смеётся*»). The marked words go to `unknown`.
    [[nodiscard]] static std::string takeUnknownMarks(const std::string& source, const std::string& translated,
                                                      std::vector<std::string>& unknown);

private:
    // The pair's programs between the deformatter and the reformatter; a pair whose tagger
    // follows a constraint grammar runs in two parts, the surface forms dropped between them.
    struct Plan {
        std::vector<std::vector<std::string>> before;
        std::vector<std::vector<std::string>> after;
        bool split = false;
    };
    [[nodiscard]] static Plan planOf(const std::vector<std::vector<std::string>>& stages);

    std::string m_modes;
};

}  // namespace tolveramin::voiced
