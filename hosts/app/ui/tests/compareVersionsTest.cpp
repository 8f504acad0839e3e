/*
 * Checks the ordering that compareVersions gives: -1, 0 or 1, or an exception for a text that is
 * no version. Hand-written tables cover equal spellings, ordered pairs and bad texts. A generator
 * then makes 10000 further pairs, often differing in one part only, and checks that swapping the
 * two sides flips the sign. If an environment variable names a file, those pairs and signs are
 * written there for comparison with npm's semver.
 */
#include "app/ui/compareVersions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Missing parts count as zero, while outer white space, one leading "v", leading zeros and build
// metadata have no effect.
TEST(compareVersionsTest, EqualPrecedenceAcrossSpellings) {
    const struct {
        const char* a;
        const char* b;
    } equal[] = {
        {"1", "1.0.0"},
        {"1.0.0", " v1.0 "},
        {"\t\n1.2\r\v\f", "1.2.0.0"},
        {"1.0.0+build.7", "1.0.0"},
        {"1.2.3-01", "1.2.3-1"},
        {"01.002.0", "1.2"},
        {"0.0", "0"},
        {"1.0-rc.1+x", "1-rc.1"},
    };
    for (const auto& c : equal) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(c.a, c.b), 0);
        EXPECT_EQ(compareVersions(c.b, c.a), 0);
    }
}

// The long numbers exceed a signed 64-bit integer, and a double could not tell the first two
// apart. Plain text order fails too: 9999999999999999999 has the larger first digit but one digit
// fewer than its partner.
TEST(compareVersionsTest, OlderAndNewerPairs) {
    const struct {
        const char* older;
        const char* newer;
    } pairs[] = {
        {"1.9", "1.10"},
        {"1.0.0-rc.1", "1.0.0"},
        {"0.19.0", "0.19.1"},
        {"1.2", "1.2.0.1"},
        {"1.0.0-alpha-1", "1.0.0-alpha-2"}, // the "-" belongs to the identifier
        {"1.0.0-Z", "1.0.0-a"},             // ASCII order: capitals first
        {"12345678901234567890", "12345678901234567891"},
        {"1.12345678901234567890.0", "1.12345678901234567891"},
        {"9999999999999999999", "10000000000000000000"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.older) + " < " + p.newer);
        EXPECT_EQ(compareVersions(p.older, p.newer), -1);
        EXPECT_EQ(compareVersions(p.newer, p.older), 1);
    }
}

// Compares each entry with all others, not just its neighbour, so the order must hold across the
// chain. "beta.2" before "beta.11" needs numeric comparison, and "alpha.1" before "alpha.beta"
// puts numbers below words.
TEST(compareVersionsTest, PreReleaseChainIsStrictlyIncreasing) {
    const std::vector<std::string> chain = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                            "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                            "1.0.0-rc.1",  "1.0.0"};
    for (std::size_t i = 0; i < chain.size(); ++i)
        for (std::size_t j = 0; j < chain.size(); ++j) {
            SCOPED_TRACE(chain[i] + " vs " + chain[j]);
            EXPECT_EQ(compareVersions(chain[i], chain[j]), i < j ? -1 : (i == j ? 0 : 1));
        }
}

TEST(compareVersionsTest, TextsThatAreNotVersionsAreNamedAsGiven) {
    const struct {
        const char* a;
        const char* b;
        const char* message;
    } cases[] = {
        {"1..2", "1.0", "not a version: '1..2'"},
        {"1.0", "V2", "not a version: 'V2'"},
        {"", "1", "not a version: ''"},
        {"1.", "x", "not a version: '1.'"},         // a, the first bad one, is named
        {"1", " 1.0- ", "not a version: ' 1.0- '"}, // untrimmed
        {"1+", "1", "not a version: '1+'"},
        {"1.0.0-a..b", "1", "not a version: '1.0.0-a..b'"},
        {"1.0.0-a_b", "1", "not a version: '1.0.0-a_b'"},
        {"1a", "1", "not a version: '1a'"},
        {"vv1", "1", "not a version: 'vv1'"},
        {"   ", "1", "not a version: '   '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        try {
            compareVersions(c.a, c.b);
            // Reached only when nothing was thrown; it records a failure and the loop goes on with
            // the next case.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Strict Semantic Versioning texts, often close to each other so that pre-release rules decide.
class VersionGenerator {
public:
    std::string version() {
        std::string text = number() + "." + number() + "." + number();
        // Two in three versions get a pre-release of one to three identifiers, and one in four
        // gets build metadata.
        if (pick(3) > 0)
            text += "-" + preRelease(1 + pick(3));
        if (pick(4) == 0)
            text += "+" + build();
        return text;
    }

    // The version with one of its parts changed, or the same precedence written again.
    std::string near(const std::string& version) {
        // Build metadata goes first, so that the cases below append to the version proper. Without
        // a "+" the position is npos and the whole text is kept.
        const std::size_t plus = version.find('+');
        std::string text = version.substr(0, plus);
        switch (pick(5)) {
        case 0: { // another patch number
            const std::size_t minus = text.find('-');
            // Searching back from the "-" skips dots inside the pre-release: in 1.2.3-rc.1 it
            // finds the dot before 3. Without a "-" the search starts at the end, and the min
            // below keeps substr from throwing on npos.
            const std::size_t dot = text.rfind('.', minus);
            return text.substr(0, dot + 1) + number() + text.substr(std::min(minus, text.size()));
        }
        case 1: // one more identifier
            return text + (text.find('-') == std::string::npos ? "-" : ".") + identifier();
        case 2: { // the last identifier replaced
            const std::size_t minus = text.find('-');
            if (minus == std::string::npos)
                return text + "-" + identifier();
            // The later of the two separators starts the last identifier: the dot in 1.2.3-rc.1,
            // but the "-" in 1.2.3-rc, where the last dot belongs to the patch number.
            const std::size_t cut = std::max(text.rfind('.'), minus);
            return text.substr(0, cut + 1) + identifier();
        }
        case 3: // without its pre-release
            return text.substr(0, text.find('-'));
        default: // other build metadata only
            return text + "+" + build();
        }
    }

private:
    // Gives 0 to n - 1, and n must not be zero. The remainder depends on the engine alone, whereas
    // std::uniform_int_distribution may differ between standard libraries.
    std::size_t pick(std::size_t n) { return random_() % n; }

    // Neighbours such as 9 and 10 or 99 and 100 sort the other way as text.
    std::string number() {
        static const char* const numbers[] = {"0",  "1",  "2",   "9",          "10",
                                              "11", "99", "100", "2147483648", "9007199254740991"};
        return numbers[pick(std::size(numbers))];
    }

    // All-digit entries have no leading zero, as strict versions demand. "0a", "-1" and "1-2" look
    // numeric but count as words.
    std::string identifier() {
        static const char* const identifiers[] = {
            "0",  "1",    "2",  "9",  "10",  "11",  "100",  "alpha",   "beta",   "rc",
            "a",  "b",    "A",  "Z",  "x-y", "-",   "--",   "0a",      "a0",     "1-2",
            "zz", "Beta", "aa", "a-", "-1",  "rc1", "rc10", "alpha-1", "alpha-2"};
        return identifiers[pick(std::size(identifiers))];
    }

    // The count must be at least 1, since the first identifier is always written.
    std::string preRelease(std::size_t count) {
        std::string text = identifier();
        for (std::size_t i = 1; i < count; ++i)
            text += "." + identifier();
        return text;
    }

    std::string build() {
        static const char* const builds[] = {"build.7", "001", "exp.sha.5114f85", "x-1", "0"};
        return builds[pick(std::size(builds))];
    }

    // The engine's sequence is fixed by the standard, so every run writes the same pairs.
    std::mt19937 random_{90210};
};

// Under ctest's app.ui.semver, npm's semver orders the pairs written here.
TEST(compareVersionsOracle, GeneratedPairsAreAntisymmetricAndWrittenForSemver) {
    VersionGenerator generate;
    // When the variable is not set the comparisons still run and no file is written.
    const char* const pairsFile = std::getenv("VELLORAN_VERSION_PAIRS");
    std::ofstream pairs;
    if (pairsFile) {
        pairs.open(pairsFile);
        ASSERT_TRUE(pairs) << pairsFile;
    }
    int signs[3] = {0, 0, 0};
    for (int i = 0; i < 10000; ++i) {
        const std::string a = generate.version();
        // One pair in three is unrelated; the rest are close variants, which bring out ties and
        // pre-release rules.
        const std::string b = i % 3 == 0 ? generate.version() : generate.near(a);
        const int sign = compareVersions(a, b);
        ASSERT_EQ(compareVersions(b, a), -sign) << a << " vs " << b;
        ASSERT_EQ(compareVersions(a, a), 0) << a;
        // Shifts -1, 0 and 1 to the indexes 0, 1 and 2, and so relies on no other result.
        ++signs[sign + 1];
        if (pairsFile)
            pairs << a << '\t' << b << '\t' << sign << '\n';
    }
    // Each outcome is well represented, so the oracle checks all three.
    for (const int count : signs)
        EXPECT_GT(count, 1000);
    if (pairsFile) {
        // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
        // check that follows.
        pairs.close();
        EXPECT_TRUE(pairs) << "cannot write " << pairsFile;
    }
}

} // namespace
} // namespace velloran
