/*
 * Checks how a path reference turns into a file path. Environment variables in it are expanded, an
 * absolute path is kept as it stands, and a relative one goes to the resolver installed on the
 * calling thread, if there is one. Installing is done by pointer through a scope object, so a
 * resolver has to be declared before its scope and outlive it. Search folders are tried against a
 * real temporary folder, and the last test covers the way back, from a full path to the relative
 * one that is stored.
 */
#include "graph/PathResolver.h"

#include "GraphTestOperators.h"
#include "ScopedVariable.h"
#include "TemporaryFolder.h"
#include "graph/Graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace velloran {
namespace {

TEST(ScopedPathResolver, ScopesNestAndRestore) {
    const PathResolver outer = [](const std::string& p) { return "/outer/" + p; };
    const PathResolver inner = [](const std::string& p) { return "/inner/" + p; };
    // Nothing is installed on a thread by default, and the last line of the test expects the same
    // state again.
    EXPECT_EQ(currentPathResolver(), nullptr);
    {
        const ScopedPathResolver first(&outer);
        EXPECT_EQ(currentPathResolver(), &outer);
        {
            const ScopedPathResolver second(&inner);
            EXPECT_EQ((*currentPathResolver())("a.png"), "/inner/a.png");
            // A null pointer does not clear the resolver: the scope leaves the enclosing one,
            // inner, in force.
            const ScopedPathResolver keeps(nullptr);
            EXPECT_EQ(currentPathResolver(), &inner);
            // Another thread has a resolver of its own.
            const PathResolver* elsewhere = &outer;
            // The variable starts as &outer, so reading null proves that the new thread overwrote
            // it. The join makes that write visible before the check.
            std::thread([&] { elsewhere = currentPathResolver(); }).join();
            EXPECT_EQ(elsewhere, nullptr);
        }
        // Leaving the block ends keeps first and then second, and after both the resolver of the
        // first scope must be back.
        EXPECT_EQ(currentPathResolver(), &outer);
    }
    EXPECT_EQ(currentPathResolver(), nullptr);
}

// Reads the thread's resolver while it runs.
class ResolverProbe : public graphtest::CountingOp {
public:
    std::string typeName() const override { return "ResolverProbe"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        seen = currentPathResolver();
        return {};
    }
    // Compared by address and not called, so it may outlive the evaluation that set it.
    const PathResolver* seen = nullptr;
};

TEST(ScopedPathResolver, AnEvaluationInstallsTheContextsResolver) {
    const PathResolver resolver = [](const std::string& p) { return p; };
    Graph graph;
    const uint32_t probe = graph.addNode(std::make_unique<ResolverProbe>());
    EvalContext context;
    context.pathResolver = &resolver;
    graph.evaluate(probe, context);
    // Equal addresses show that the evaluation installs the context's own resolver object and not
    // a copy.
    EXPECT_EQ(graphtest::op<ResolverProbe>(graph.nodeOperator(probe)).seen, &resolver);
    // The installation ends with the evaluation, so later lookups on this thread do not see the
    // context's resolver.
    EXPECT_EQ(currentPathResolver(), nullptr);
}

using graphtest::ScopedVariable;

// The table covers $NAME, ${NAME} and %NAME%. A reference that is unset, unnamed or unclosed stays
// in the text as written.
TEST(ExpandEnvironment, ReplacesSetVariablesAndKeepsTheRest) {
    const ScopedVariable h("H", "/u");
    // Shares its first letter with H, so "$Hx" shows that the longest name is taken; stopping at H
    // would give "/ux".
    const ScopedVariable hx("Hx", "[Hx]");
    // A null value leaves the variable unset. In "%A%B%" the text "%A" is therefore kept, and the
    // second percent sign is still free to open %B%, which gives "%Ab".
    const ScopedVariable a("A", nullptr);
    const ScopedVariable b("B", "b");
    const ScopedVariable x("X", "$B");
    const ScopedVariable unset("VELLORAN_UNSET_TEST_VARIABLE", nullptr);
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"$H/x", "/u/x"},
        {"${H}x", "/ux"},
        {"$Hx", "[Hx]"},
        {"%H%/x", "/u/x"},
        {"%A%B%", "%Ab"},
        {"$VELLORAN_UNSET_TEST_VARIABLE/x", "$VELLORAN_UNSET_TEST_VARIABLE/x"},
        {"${VELLORAN_UNSET_TEST_VARIABLE}/x", "${VELLORAN_UNSET_TEST_VARIABLE}/x"},
        {"a$", "a$"},
        {"$/", "$/"},
        {"${}", "${}"},
        {"${H", "${H"},
        {"%%", "%%"},
        {"100%", "100%"},
        {"$X", "$B"}, // a value is not expanded again
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandEnvironment(c.text), c.expanded) << "'" << c.text << "'";
}

// An empty USERPROFILE counts as missing and falls through to HOME.
TEST(UserProfileFolder, UserProfileWhenNotEmptyElseHome) {
    const ScopedVariable home("HOME", "/home/u");
    {
        const ScopedVariable profile("USERPROFILE", "C:\\Users\\u");
        EXPECT_EQ(userProfileFolder(), "C:\\Users\\u");
    }
    {
        const ScopedVariable profile("USERPROFILE", "");
        EXPECT_EQ(userProfileFolder(), "/home/u");
    }
    const ScopedVariable profile("USERPROFILE", nullptr);
    EXPECT_EQ(userProfileFolder(), "/home/u");
    // Overrides the HOME set at the top; with neither variable available the answer is an empty
    // string, not an error.
    const ScopedVariable noHome("HOME", nullptr);
    EXPECT_EQ(userProfileFolder(), "");
}

// Both slashes count as a root, and a drive needs a letter, a colon and a slash: "C:" and "C:x"
// fail for want of the slash, "1:/a" for its digit. Variables are not expanded here, so "$H/a" is
// relative.
TEST(IsAbsolutePath, TextRuleOfRootsAndDrives) {
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {{"", false},     {"/a", true},   {"\\a", true},  {"C:/a", true},
                          {"c:\\a", true}, {"C:", false},  {"C:x", false}, {"a/b", false},
                          {"1:/a", false}, {"$H/a", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << "'" << c.path << "'";
}

TEST(ResolvePath, AbsoluteAndEmptyReferencesNeedNoResolver) {
    const ScopedVariable h("H", "/u");
    const PathResolver elsewhere = [](const std::string& p) { return "/r/" + p; };
    // An empty answer means that the resolver found nothing, and the reference then comes back
    // unchanged.
    const PathResolver silent = [](const std::string&) { return std::string(); };
    // Holds no callable, so resolvePath has to notice that before calling it, even though the
    // installed pointer is not null.
    const PathResolver empty;
    EXPECT_EQ(resolvePath(""), "");
    EXPECT_EQ(resolvePath("rel/x.png"), "rel/x.png");
    // Expansion needs no resolver: the variable makes the path absolute, and it is returned
    // although no such file was created.
    EXPECT_EQ(resolvePath("$H/none.png"), "/u/none.png");
    const ScopedPathResolver scope(&elsewhere);
    EXPECT_EQ(resolvePath("x.png"), "/r/x.png");
    EXPECT_EQ(resolvePath("/abs/x.png"), "/abs/x.png");
    {
        const ScopedPathResolver noAnswer(&silent);
        EXPECT_EQ(resolvePath("x.png"), "x.png");
    }
    const ScopedPathResolver emptyOne(&empty);
    EXPECT_EQ(resolvePath("x.png"), "x.png");
}

class SearchPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Folder a exists but stays empty, so a lookup that tested the folder and not the file
        // would wrongly stop there.
        std::filesystem::create_directories(root_.path() / "a");
        root_.write("b/x.png", "x");
    }
    std::string dir(const char* name) const { return (root_.path() / name).string(); }

    graphtest::TemporaryFolder root_;
};

TEST_F(SearchPaths, FirstExistingCandidateElseTheFirstOne) {
    // The blank entry is skipped and does not count as the first folder: the missing y.png falls
    // back to folder a.
    const std::vector<std::string> dirs = {"", dir("a"), dir("b")};
    EXPECT_EQ(resolvePathIn("x.png", dirs), dir("b") + "/x.png");
    EXPECT_EQ(resolvePathIn("y.png", dirs), dir("a") + "/y.png");
    // The candidate is normalised, so the missing folder sub neither hinders the lookup nor shows
    // in the result.
    EXPECT_EQ(resolvePathIn("sub/../x.png", {dir("b")}), dir("b") + "/x.png");
    // Without a usable folder the resolver answers with an empty string, while resolvePathIn turns
    // that into the reference itself.
    EXPECT_EQ(searchPathResolver({})("y.png"), "");
    EXPECT_EQ(searchPathResolver({"", ""})("y.png"), "");
    EXPECT_EQ(resolvePathIn("y.png", {"", ""}), "y.png");
    EXPECT_EQ(currentPathResolver(), nullptr);
    // Search folders may hold variables too; they are expanded before the lookup.
    const ScopedVariable assets("VELLORAN_TEST_ASSETS", dir("b").c_str());
    EXPECT_EQ(resolvePathIn("x.png", {"$VELLORAN_TEST_ASSETS"}), dir("b") + "/x.png");
}

// Each thread resolves through the resolver it installed; one search resolver serves them all.
class ConcurrentSearchPaths : public SearchPaths {};

TEST_F(ConcurrentSearchPaths, ThreadsKeepTheirOwnResolver) {
    // Called from four threads at once without a lock, so the resolver must not change state when
    // it is called.
    const PathResolver shared = searchPathResolver({dir("a"), dir("b")});
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element; they are read after the
    // joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::string prefix = "/thread" + std::to_string(t) + "/";
            // Refers to prefix, which is declared first and so outlives both the resolver and its
            // scope.
            const PathResolver own = [&prefix](const std::string& p) { return prefix + p; };
            const ScopedPathResolver scope(&own);
            for (int i = 0; i < 200; ++i) {
                // The comparison binds tighter than +=, so a mismatch adds one.
                wrong[t] += resolvePath("x.png") != prefix + "x.png";
                wrong[t] += shared("x.png") != dir("b") + "/x.png";
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(currentPathResolver(), nullptr);
}

// A path inside a listed folder is stored relative to it, and the folder itself becomes ".".
// Otherwise the flag decides: true climbs from the first folder with "..", false keeps the path. A
// leading variable is left untouched, backslash included, while a relative path just gets forward
// slashes. Nothing is created on disk for these cases.
TEST(RelativeToSearchPaths, StoresPathsRelativeToTheFolderThatHoldsThem) {
    struct Case {
        const char* path;
        std::vector<std::string> dirs;
        bool relativeToFirst;
        const char* stored;
    };
    const Case cases[] = {
        {"/w/assets/tex/a.png", {"/w/assets"}, false, "tex/a.png"},
        {"/w/assets/tex/a.png", {"", "/w/other", "/w/assets"}, false, "tex/a.png"},
        {"/w/assets/tex/a.png", {"/w/groom"}, true, "../assets/tex/a.png"},
        {"/w/assets/tex/a.png", {"/w/groom"}, false, "/w/assets/tex/a.png"},
        {"/w/assets/tex/a.png", {"/w/assets/tex/a.png"}, false, "."},
        {"/w/assets/tex/a.png", {}, true, "/w/assets/tex/a.png"},
        {"$ASSETS\\a.png", {"/w"}, true, "$ASSETS\\a.png"},
        {"tex\\a.png", {"/w"}, true, "tex/a.png"},
        {"", {"/w"}, true, ""},
        {"/w/assets/a.png", {"$ASSETS"}, false, "/w/assets/a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeToSearchPaths(c.path, c.dirs, c.relativeToFirst), c.stored)
            << "'" << c.path << "'";
}

} // namespace
} // namespace velloran
