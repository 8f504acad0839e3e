#pragma once

#include "app/document/ExportOptions.h"
#include "strands/Vec3f.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velloran::app {

// A --prop and the settings given after it.
struct PropEntry {
    QString meshPath;
    QString preset = QStringLiteral("clay");
    QStringList settings;
};

// An --eye and the settings given after it.
struct EyeEntry {
    Vec3f centre;
    Vec3f forward;
    float radius = 0.0f;
    QString preset = QStringLiteral("eye brown");
    QStringList settings;
};

// A --brush setting, or a --stroke or --stroke-world text read when its step runs.
struct BrushOrStroke {
    bool stroke = false;
    QString text;
};

// An --export-KIND and its path.
struct ExportEntry {
    QString kind;
    QString path;
};

// Everything the command line asked for; kept unchanged for the whole run. Lists keep the
// command line's order.
struct RunOptions {
    QString file;
    QString screenshot;
    double density = -1.0;
    double pointBudget = -1.0;
    QString graph;
    QString save;
    QString material;
    QString lighting;
    QString quality;
    QString interactiveQuality;
    QString tonemap;
    QString scalpMaterial;
    QString tool;
    QString theme;
    std::optional<QString> bakeCards;
    QString bakeName;
    QString uiScreenshot;
    QString uiMode;
    QString uiPanel;
    QString uiLookTab;
    QString uiNode;
    QString uiHover;
    QString uiPreset;
    QString uiMenu;
    QString uiPrompt;
    QString uiPaintParam;
    std::optional<QString> uiSearch;
    // The graph editor shown or hidden; unset, as the groom opens it.
    std::optional<bool> uiGraph;
    int frames = 1;
    int benchmark = 0;
    int liveBenchmark = 0;
    QString liveMode = QStringLiteral("orbit");
    int benchmarkOrbit = 0;
    bool drawDabs = false;
    std::optional<bool> gpuPreview;
    int width = 1280;
    int height = 720;
    bool lookdev = true;
    bool scalpShown = true;
    int occlusionRays = 32;
    float orbitYaw = 0.0f;
    float orbitPitch = 0.0f;
    float dolly = 0.0f;
    std::optional<Vec3f> lookAt;
    float distance = 0.0f;
    std::optional<double> time;
    std::optional<bool> followScalp;
    bool showCards = false;
    double simulate = -1.0;
    double bakeSimulation = -1.0;
    int bakeResolution = 0;
    bool exportFramesGiven = false;

    // --set texts, and "bypass:" + node for each --bypass.
    QStringList edits;
    std::vector<PropEntry> props;
    std::vector<EyeEntry> eyes;
    std::vector<BrushOrStroke> brushAndStrokes;
    QStringList drags;
    QStringList displays;
    std::vector<ExportEntry> exports;
    ExportOptions exportOptions;

    // The size of every step that works in pixels: --size, each side at least 16.
    QSize viewSize() const;
    // The window of a UI screenshot or a live benchmark: --size, at least 320 by 240.
    QSize shownWindowSize() const;
};

} // namespace velloran::app
