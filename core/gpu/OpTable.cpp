/*
 * Answers what the GPU path knows about a node type: its kind number and which parameters are read
 * as ramps, vectors or numbers. Two constant lists are turned into one lookup table on first use,
 * and the query functions all go through opTableEntry to read it. An unknown type name is an
 * ordinary case that yields null or false.
 */
#include "gpu/OpTable.h"

#include <sstream>

namespace velloran::gpu {
namespace {

// Splits at any whitespace, so repeated or trailing spaces do no harm; a repeated word is kept
// once, and text without words gives an empty set.
std::set<std::string> splitWords(const char* text) {
    std::set<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.insert(word);
    return words;
}

// Plain pointers to literals let the rows be compile-time constants; each parameter list is one
// string of names separated by spaces.
struct TableRow {
    const char* type;
    bool runsOnGpu;
    uint32_t kind;
    const char* ramps;
    const char* vectors;
    const char* numbers;
};

// Kinds need not be unique: Wet shares 2 with Clump, so a kind cannot be turned back into a type.
// Sculpt carries a 3, but its false flag keeps gpuKindOf from reporting it. Where a list spans two
// literals, the space ending the first is needed, or Clump's last two names would fuse into
// "lockRadiusRandomseed".
constexpr TableRow tableRows[] = {
    {"Interpolate", true, 0, "falloff", "", "limitDistance"},
    {"Length", true, 1, "", "", "affect keep fraction trimMin trimMax seed"},
    {"Clump", true, 2, "volumizeProfile profile", "",
     "affect strength lockRadius repelRadius volumize flatness strengthRandom lockRadiusRandom "
     "seed"},
    {"Noise", true, 3, "profile", "", "affect amplitude frequency fraction octaves seed"},
    {"Curl", true, 4, "frequencyProfile profile", "weightDirection",
     "affect radius frequency randomness phase phaseRandom coilWidths spacingRandom weight seed"},
    {"Width", true, 5, "profile", "", "affect width randomness seed"},
    {"Part", true, 6, "profile", "", "affect strength width"},
    {"Gravity", true, 7, "stiffnessProfile", "", "affect strength stiffness"},
    {"Flyaway", true, 8, "", "", "affect stray fraction frequency start standOut lengthen seed"},
    {"Collide", true, 9, "", "", "affect offset"},
    {"Wind", true, 10, "profile", "", "affect strength gust frequency speed turbulence seed"},
    {"Blend", true, 11, "profile", "", "mix"},
    {"SelfCollide", true, 12, "profile", "", "affect strength packing"},
    {"Static", true, 13, "profile", "", "affect strength randomness"},
    {"Tie", true, 14, "", "center direction", "affect radius tightness spread twist ease"},
    {"Bend", true, 15, "", "direction", "affect angle start end randomness seed"},
    {"Direction", true, 16, "", "direction",
     "affect inclination roll strength inclinationRandom rollRandom seed"},
    {"Transform", true, 17, "", "translate rotate pivot translateRandom rotateRandom",
     "affect scale scaleRandom seed"},
    {"Displace", true, 18, "profile", "direction", "affect distance"},
    {"Twist", true, 19, "profile", "", "affect turns"},
    {"Smooth", true, 20, "profile", "", "affect strength scale"},
    {"RestoreLength", true, 21, "", "", "affect"},
    {"BlendNeighbors", true, 22, "profile", "", "affect strength"},
    {"Tangle", true, 23, "", "", "affect strength start span reach"},
    {"Flow", true, 24, "", "", "affect lift bend rollRandom seed"},
    {"Jiggle", true, 25, "profile", "", "affect strength frequency damping history"},
    {"MeshCut", true, 26, "", "", "affect offset"},
    {"Merge", true, 27, "", "", ""},
    {"Wet", true, 2, "", "", "affect wetness"},
    {"Sculpt", false, 3, "", "", "strength"},
};

constexpr const char* lookOnlyTypes[] = {"HairColor",  "Bands", "FeatherColor", "Attribute",
                                         "RenderData", "Cards", "StrandMesh",   "Instance"};

} // namespace

OpTable buildOpTable() {
    OpTable table;
    for (const TableRow& row : tableRows) {
        // Indexing creates the entry, so a second row with the same type name would overwrite the
        // first.
        OpTableEntry& entry = table[row.type];
        entry.runsOnGpu = row.runsOnGpu;
        entry.kind = row.kind;
        entry.rampParams = splitWords(row.ramps);
        entry.vectorParams = splitWords(row.vectors);
        entry.numberParams = splitWords(row.numbers);
    }
    // These types get an entry with just this flag set; the other members keep their defaults.
    for (const char* type : lookOnlyTypes)
        table[type].lookOnly = true;
    return table;
}

const OpTable& opTable() {
    // Built on the first call, once even if several threads arrive together, and constant from
    // then on.
    static const OpTable table = buildOpTable();
    return table;
}

// The pointer refers into the static table, which never changes, so callers may keep it.
const OpTableEntry* opTableEntry(const std::string& typeName) {
    const OpTable& table = opTable();
    auto found = table.find(typeName);
    return found == table.end() ? nullptr : &found->second;
}

// On false, kind is left untouched, so the caller must check the result before using it. "Wet"
// gives true and 2.
bool gpuKindOf(const std::string& typeName, uint32_t& kind) {
    const OpTableEntry* entry = opTableEntry(typeName);
    if (!entry || !entry->runsOnGpu)
        return false;
    kind = entry->kind;
    return true;
}

// Looks in all three lists without consulting runsOnGpu, so "Sculpt" with "strength" gives true.
// Names must match exactly, including case.
bool gpuReadsParam(const std::string& typeName, const std::string& param) {
    const OpTableEntry* entry = opTableEntry(typeName);
    return entry && (entry->rampParams.count(param) || entry->vectorParams.count(param) ||
                     entry->numberParams.count(param));
}

// For "Clump", "profile" gives true and "strength" false, being listed among the numbers.
bool isRampParam(const std::string& typeName, const std::string& param) {
    const OpTableEntry* entry = opTableEntry(typeName);
    return entry && entry->rampParams.count(param);
}

// For "Curl", "weightDirection" gives true but "direction" false, since whole names are compared.
bool isVectorParam(const std::string& typeName, const std::string& param) {
    const OpTableEntry* entry = opTableEntry(typeName);
    return entry && entry->vectorParams.count(param);
}

} // namespace velloran::gpu
