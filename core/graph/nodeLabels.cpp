/*
 * Makes display labels from identifiers by walking the characters once and putting a space before
 * each new word; only ASCII letters change case.
 */
#include "graph/nodeLabels.h"

#include "strands/asciiText.h"

namespace velloran {

namespace {

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char small(char c) { return isCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string labelFromName(const std::string& name) {
    std::string label;
    bool capitalizeNext = true;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        if (c == '_' || c == ' ') {
            label += ' ';
            capitalizeNext = true;
            continue;
        }
        // After a separator capitalizeNext is still set, so "soft_Frizz" gets one space, not two.
        // Adjacent capitals each start a word: "ABTest" gives "A B Test".
        if (isCapital(c) && k > 0 && !capitalizeNext)
            label += ' ';
        label += capitalizeNext ? capital(c) : c;
        capitalizeNext = false;
    }
    return std::string(trimBlanks(label));
}

std::string labelFromParamName(const std::string& name) {
    std::string label;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        if (isCapital(c) && k > 0) {
            // The capital that marks the word start is lowered here; the label's first letter is
            // raised again at the end.
            label += ' ';
            label += small(c);
        } else {
            label += c == '_' ? ' ' : c;
        }
    }
    if (!label.empty())
        label[0] = capital(label[0]);
    return label;
}

} // namespace velloran
