#include "windowFixtures.h"

#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/window/MainWindow.h"
#include "file/GroomFile.h"
#include "file/writeGroomFile.h"
#include "graph/EvalContext.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/PortValue.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace velloran::app::windowtest {

std::atomic<int> probeRuns{0};
std::atomic<int> probesRunning{0};
std::atomic<bool> probeDestroyedWhileRunning{false};
std::atomic<std::thread::id> lastProbeThread;

namespace {

std::atomic<bool> probesHeld{false};
std::atomic<int> probePasses{0};
std::atomic<std::thread::id> probeHolder;

// Until the hold ends, a pass is taken or the evaluation is cancelled. The holding thread is
// never held: an evaluation there would wait for itself.
void waitWhileHeld(const EvalContext& context) {
    if (probeHolder.load() == std::this_thread::get_id())
        return;
    while (probesHeld.load()) {
        int passes = probePasses.load();
        if (passes > 0 && probePasses.compare_exchange_weak(passes, passes - 1))
            return;
        if (context.cancelled && context.cancelled->load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class WindowProbeOp : public Operator {
public:
    WindowProbeOp(const char* type, const char* port, PortType ports)
        : type_(type), port_(port), ports_(ports) {}
    ~WindowProbeOp() override {
        if (probesRunning.load() != 0)
            probeDestroyedWhileRunning = true;
    }
    std::string typeName() const override { return type_; }
    std::vector<Port> inputs() const override { return {Port{port_, ports_}}; }
    Port output() const override { return Port{"out", ports_}; }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override {
        ++probeRuns;
        ++probesRunning;
        lastProbeThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(params().getInt("waitMs", 0)));
        waitWhileHeld(context);
        --probesRunning;
        if (params().getBool("fail", false))
            throw std::runtime_error(probeFailure);
        return inputs.empty() ? PortValue() : inputs[0];
    }
    uint64_t contextHash(const EvalContext& context) const override {
        return params().getBool("readsTime", false) ? std::hash<double>{}(context.time) : 0;
    }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("waitMs", 0LL, "Milliseconds each evaluation sleeps"),
                ParamSpec("level", 0.0, "Changes the key only"),
                ParamSpec("readsTime", false, "The frame is in the key"),
                ParamSpec("fail", false, "Each evaluation throws")};
    }

private:
    const char* type_;
    const char* port_;
    PortType ports_;
};

void registerWindowProbe() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct Kind {
            const char* type;
            const char* port;
            PortType ports;
        };
        for (const Kind kind : {Kind{"WindowProbe", "strands", PortType::Curves},
                                Kind{"WindowGuideProbe", "guides", PortType::Guides}})
            OperatorRegistry::instance().add(
                kind.type, OperatorInfo{"test", "", "", "", true}, [kind] {
                    return std::make_unique<WindowProbeOp>(kind.type, kind.port, kind.ports);
                });
    });
}

std::shared_ptr<ScalpMesh> unitSquare() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    scalp->setCornerUvs({{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}});
    return scalp;
}

std::string twelveGuides() {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("main", 0);
    uint64_t id = 1;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column, ++id) {
            const float x = 0.125f + 0.25f * float(column);
            const float z = 1.0f / 6.0f + float(row) / 3.0f;
            guides.addGuide(group, {{x, 0.0f, z}, {x, 0.5f, z}, {x, 1.0f, z}}, {}, id);
        }
    return writeGuideHierarchy(guides);
}

} // namespace

std::unique_ptr<GroomDocument> fixtureGroom(const std::string& path, bool withProbe,
                                            NamedMeshes meshes) {
    registerWindowProbe();
    using nlohmann::json;
    json nodes = json::array();
    json connections = json::array();
    const auto connect = [&](const char* from, const char* to, const char* input) {
        connections.push_back({{"from", from}, {"to", to}, {"input", input}});
    };
    nodes.push_back({{"name", "scalp"}, {"type", "Scalp"}});
    nodes.push_back({{"name", "guides"}, {"type", "Guides"}});
    nodes.push_back({{"name", "scatter"},
                     {"type", "Scatter"},
                     {"params", {{"layout", "uvGrid"}, {"gridRows", 30}, {"gridColumns", 50}}}});
    nodes.push_back({{"name", "interpolate"}, {"type", "Interpolate"}});
    nodes.push_back({{"name", "length"}, {"type", "Length"}});
    nodes.push_back({{"name", "resample"}, {"type", "Resample"}, {"params", {{"segments", 31}}}});
    if (withProbe)
        nodes.push_back({{"name", "probe"}, {"type", "WindowProbe"}});
    nodes.push_back({{"name", "color"}, {"type", "HairColor"}});
    nodes.push_back({{"name", "output"}, {"type", "Output"}});
    connect("scalp", "scatter", "scalp");
    connect("scatter", "interpolate", "strands");
    connect("guides", "interpolate", "guides");
    connect("scalp", "interpolate", "scalp");
    connect("interpolate", "length", "strands");
    connect("length", "resample", "strands");
    if (withProbe) {
        connect("resample", "probe", "strands");
        connect("probe", "color", "strands");
    } else {
        connect("resample", "color", "strands");
    }
    connect("color", "output", "strands");
    GroomFile file;
    file.scalp = unitSquare();
    file.hierarchy = twelveGuides();
    file.colliders = std::move(meshes);
    file.graph = json{
        {"version", 1},
        {"nodes", std::move(nodes)},
        {"connections", std::move(connections)},
        {"output",
         "output"}}.dump();
    return std::make_unique<GroomDocument>(std::move(file), path);
}

HeldProbes::HeldProbes() {
    probePasses = 0;
    probeHolder = std::this_thread::get_id();
    probesHeld = true;
}

HeldProbes::~HeldProbes() {
    probesHeld = false;
    probeHolder = std::thread::id();
}

void HeldProbes::pass(int evaluations) { probePasses += evaluations; }

int HeldProbes::passesLeft() const { return probePasses.load(); }

std::unique_ptr<GroomDocument> animatedGroom() {
    GroomFile file = fixtureGroom()->currentFile();
    nlohmann::json graph = nlohmann::json::parse(file.graph);
    for (nlohmann::json& node : graph["nodes"])
        if (node["name"] == "probe")
            node["params"] = {{"readsTime", true}};
    file.graph = graph.dump();
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

std::unique_ptr<GroomDocument> animatedSimulationGroom() {
    std::unique_ptr<GroomDocument> document = animatedGroom();
    nlohmann::json graph = document->graphJson;
    graph["nodes"].push_back(
        {{"name", "guideProbe"}, {"type", "WindowGuideProbe"}, {"params", {{"readsTime", true}}}});
    graph["nodes"].push_back({{"name", "simulate"}, {"type", "Simulate"}});
    for (nlohmann::json& connection : graph["connections"])
        if (connection["to"] == "interpolate" && connection["input"] == "guides")
            connection["from"] = "simulate";
    graph["connections"].push_back({{"from", "guides"}, {"to", "guideProbe"}, {"input", "guides"}});
    graph["connections"].push_back(
        {{"from", "guideProbe"}, {"to", "simulate"}, {"input", "guides"}});
    EXPECT_EQ(document->replaceGraph(graph.dump()), "");
    document->modified = false;
    return document;
}

std::unique_ptr<GroomDocument> noiseGroom() {
    GroomFile file = fixtureGroom({}, false)->currentFile();
    nlohmann::json graph = nlohmann::json::parse(file.graph);
    graph["nodes"].push_back({{"name", "noise"}, {"type", "Noise"}});
    for (nlohmann::json& connection : graph["connections"])
        if (connection["from"] == "resample" && connection["to"] == "color")
            connection["to"] = "noise";
    graph["connections"].push_back({{"from", "noise"}, {"to", "color"}, {"input", "strands"}});
    file.graph = graph.dump();
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

void runTestCommand(MainWindow& window, QWidget* cancel, const std::function<bool()>& step) {
    if (window.refuseIfBusy("running the test command"))
        return;
    window.beginBusy("test command", cancel);
    while (!window.lender().command().cancelRequested() && step()) {
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    window.endBusy();
}

int pixelsOtherThan(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) > 12 ||
                std::abs(pixel.green() - colour.green()) > 12 ||
                std::abs(pixel.blue() - colour.blue()) > 12)
                ++count;
        }
    return count;
}

void waitForCommitLanding(MainWindow& window, uint64_t before) {
    while (window.refreshReadings().commitsLanded == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QStringList reportedLines(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    QStringList reported;
    for (const QString& line :
         QString::fromLocal8Bit(::testing::internal::GetCapturedStderr()).split('\n'))
        if (line.startsWith("Velloran: "))
            reported << line.mid(10);
    return reported;
}

std::string groomText(const MainWindow& window) {
    return groomFileJson(window.document()->currentFile());
}

void chooseEntry(MainWindow& window, const char* name) {
    QAction* entry = window.findChild<QAction*>(QString::fromLatin1(name));
    if (!entry) {
        ADD_FAILURE() << "the window has no menu entry " << name;
        return;
    }
    entry->trigger();
}

bool choosePresetsEntry(MainWindow& window, const char* name) {
    window.parts().presets.fillMenu();
    QAction* entry =
        window.menuActions().presetsMenu->findChild<QAction*>(QString::fromLatin1(name));
    if (!entry) {
        ADD_FAILURE() << "the presets menu has no entry " << name;
        return false;
    }
    if (!entry->isEnabled())
        return false;
    entry->trigger();
    return true;
}

TransferWindow* chooseTransferWindow(MainWindow& window) {
    chooseEntry(window, "transfer");
    return window.findChild<TransferWindow*>();
}

ReferenceWindow* chooseReferenceWindow(MainWindow& window) {
    chooseEntry(window, "guidesFromReference");
    return window.findChild<ReferenceWindow*>();
}

bool transferGroom(MainWindow& window, const QString& meshPath, TransferMethod method,
                   bool projectMaps) {
    TransferOptions options;
    options.method = method;
    return window.parts().transfer.transferGroom(meshPath, options, projectMaps);
}

bool transferLanded(const MainWindow& window) {
    return QTest::qWaitFor([&] { return !window.lender().command().busy(); }, 20000);
}

} // namespace velloran::app::windowtest
