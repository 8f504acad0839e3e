/*
 * Writes strands, instances and scales frame by frame and delivers them as one USD text layer. The
 * layer groups its text by attribute while the data arrives by frame, so writeFrame adds samples
 * to a list of spool files. close writes the header, stitches the spools in list order into a
 * temporary sibling file and moves that onto the target. All steps share one UsdWriterState; a
 * failed frame marks it, which refuses further frames but still lets close write the completed
 * ones.
 */
#include "exchange/UsdWriter.h"

#include "exchange/CurveArrays.h"
#include "exchange/UsdError.h"
#include "exchange/detail/UsdFrameSamples.h"
#include "exchange/detail/UsdWriterState.h"
#include "exchange/detail/usdInstanceSamples.h"
#include "exchange/detail/usdStrandSamples.h"
#include "exchange/usdDocText.h"
#include "exchange/usdNumberText.h"
#include "exchange/usdPointInstancerText.h"
#include "exchange/usdSafeName.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/builtinPrototypes.h"
#include "strands/replaceFile.h"
#include "strands/utf8Path.h"
#include "strands/velloranVersion.h"

#include <cmath>
#include <fstream>

namespace velloran {
namespace detail {
namespace {

// Spools are copied into the layer through one buffer of this size.
constexpr std::size_t stitchBufferBytes = std::size_t(1) << 20;

[[noreturn]] void failTargetWrite(const UsdWriterState& state) {
    throw UsdError("cannot write '" + utf8FromPath(state.targetPath) + "'");
}

// The fixed indent suits both uses, the layer's customLayerData and the root prim's customData.
void appendVersionDictionary(std::string& text) {
    text += "        dictionary velloran = {\n"
            "            int layoutVersion = 1\n"
            "            string version = \"";
    text += velloranVersion;
    text += "\"\n"
            "        }\n";
}

void appendLine(std::string& text, const char* key, double value) {
    text += "    ";
    text += key;
    text += " = ";
    appendDouble(text, value);
    text += '\n';
}

// The layer's header, the root prim's opening and the "strands" curves up to their attributes.
std::string layerOpening(const UsdWriterState& state) {
    const bool withFrames = state.frameCount > 0;
    std::string text = "#usda 1.0\n(\n    defaultPrim = \"" + state.rootName + "\"\n";
    text += "    doc = \"Velloran ";
    text += velloranVersion;
    // The source text lands inside a quoted string, so it goes through usdDocText first.
    if (!state.options.source.empty())
        text += ": " + usdDocText(state.options.source);
    text += "\"\n    customLayerData = {\n";
    appendVersionDictionary(text);
    text += "    }\n";
    if (withFrames) {
        appendLine(text, "startTimeCode", state.firstFrame);
        appendLine(text, "endTimeCode", state.lastFrame);
    }
    // Both rates get the same value, which makes one time code one frame.
    appendLine(text, "framesPerSecond", state.options.framesPerSecond);
    appendLine(text, "timeCodesPerSecond", state.options.framesPerSecond);
    appendLine(text, "metersPerUnit", state.options.metersPerUnit);
    text += "    upAxis = \"" + state.options.upAxis + "\"\n)\n\n";
    text += "def Xform \"" + state.rootName + "\" (\n    customData = {\n";
    appendVersionDictionary(text);
    text += "    }\n    kind = \"component\"\n)\n{\n";
    // The braces of this prim and of the root stay open on return: the spooled attributes follow,
    // and writeLayer closes both.
    text += "    def BasisCurves \"strands\"\n    {\n"
            "        uniform token type = \"linear\"\n"
            "        uniform token wrap = \"nonperiodic\"\n";
    if (withFrames && state.strandsHidden)
        text += "        token visibility = \"invisible\"\n";
    return text;
}

// Appends spools first to end - 1. Each can be stitched only once, as its file is gone afterwards,
// and calls must come in the order of the layer's text. copyBuffer is scratch space shared by the
// calls.
void stitchSpools(std::ostream& out, UsdWriterState& state, std::size_t first, std::size_t end,
                  std::vector<char>& copyBuffer) {
    for (std::size_t k = first; k < end; ++k) {
        state.spools[k]->stitch(out, copyBuffer);
        // Deleted at once, a spool's pages still waiting for the disk are dropped, not
        // written behind the layer's.
        state.spools[k]->remove();
    }
}

// A built-in prototype, else the resolver's; null when neither knows the name.
const InstancePrototype* findPrototype(const UsdWriterState& state, const std::string& name) {
    if (const InstancePrototype* builtin = builtinPrototype(name))
        return builtin;
    return state.options.prototypeResolver ? state.options.prototypeResolver(name) : nullptr;
}

void writePointInstancer(std::ostream& out, UsdWriterState& state, const std::string& name,
                         const std::vector<std::string>& prototypes, std::size_t first,
                         std::size_t end, std::vector<char>& copyBuffer) {
    // Computed once for both the opening and the child prims, so the two agree on the names.
    const std::vector<std::string> primNames = usdPrototypePrimNames(prototypes);
    out << usdPointInstancerOpening(state.rootName, name, primNames);
    stitchSpools(out, state, first, end, copyBuffer);
    out << usdPrototypesOpening;
    for (std::size_t k = 0; k < prototypes.size(); ++k) {
        const InstancePrototype* prototype = findPrototype(state, prototypes[k]);
        // An unknown, invalid or empty prototype still gets a placeholder prim, so the list keeps
        // its length and order and prototype indices keep their meaning.
        if (prototype && prototype->valid && !prototype->indices.empty())
            out << usdPrototypeMeshPrim(primNames[k], prototypes[k],
                                        usdPrototypeMeshText(prototype->positions,
                                                             prototype->normals, prototype->indices,
                                                             prototype->uvs, std::string(16, ' ')));
        else
            out << usdPrototypePlaceholderPrim(primNames[k], prototypes[k]);
    }
    out << usdPointInstancerClosing;
}

// The whole layer; without a complete frame no attribute is written.
void writeLayer(std::ostream& out, UsdWriterState& state) {
    out << layerOpening(state);
    // Three end marks cut the spool list into strands, instances, scale mesh and scale instances.
    // With marks 5, 9 and 12 and 15 spools the ranges are 0 to 4, 5 to 8, 9 to 11 and 12 to 14.
    if (state.frameCount > 0) {
        std::vector<char> copyBuffer(stitchBufferBytes);
        stitchSpools(out, state, 0, state.strandSpoolEnd, copyBuffer);
        out << "    }\n";
        if (!state.instancePrototypes.empty())
            writePointInstancer(out, state, "instances", state.instancePrototypes,
                                state.strandSpoolEnd, state.instancerSpoolEnd, copyBuffer);
        if (state.writeScaleMesh) {
            out << "\n    def Mesh \"scales\"\n    {\n"
                   "        uniform token subdivisionScheme = \"none\"\n";
            stitchSpools(out, state, state.instancerSpoolEnd, state.scaleMeshSpoolEnd, copyBuffer);
            out << "    }\n";
        }
        if (state.writeScaleInstances)
            writePointInstancer(out, state, "scaleInstances", state.scalePrototypes,
                                state.scaleMeshSpoolEnd, state.spools.size(), copyBuffer);
    } else {
        out << "    }\n";
    }
    out << "}\n";
}

// The frame's strands in spool order; the spools are fixed by the first frame.
void writeSamples(UsdWriterState& state, double frame, const StrandSet& strands,
                  const ScalpMesh* scalp, const ScaleMesh* scales) {
    const CurveArrays arrays(strands, scalp,
                             CurveArrays::boundsFlag | CurveArrays::visibleColorsFlag);
    const bool firstFrame = state.frameCount == 0;
    // Strand spools must be added before instance spools, because writeLayer reads the list in
    // that order.
    if (firstFrame) {
        addStrandSpools(state, arrays);
        addInstanceSpools(state, strands, scales);
    } else if (state.frameCount == 1) {
        // Happens once, when the second frame arrives and before its samples are added, so
        // whatever writeHeldFrame puts out comes ahead of them.
        for (const auto& spool : state.spools)
            spool->writeHeldFrame();
    }
    UsdFrameSamples samples(state.spools, frame, firstFrame, state.pieces);
    writeStrandSamples(samples, state, arrays);
    writeInstanceSamples(samples, state, strands, scales);
    // A frame counts only once all of it has reached the files.
    for (const auto& spool : state.spools)
        spool->flush();
    // Commits start only after every flush has returned, so a flush that throws leaves the frame
    // uncommitted in all spools.
    for (const auto& spool : state.spools)
        spool->commitFrame();
}

} // namespace

// Spool files lie beside the target and are numbered by list position: the first one for
// groom.usda is groom.usda.spool0.
void UsdWriterState::addSpool(std::string declaration, std::string metadata) {
    std::filesystem::path path = targetPath;
    path += ".spool" + std::to_string(spools.size());
    if (spools.size() == spools.capacity()) // an opened spool always reaches the list
        spools.reserve(2 * spools.size() + 8);
    // The reserve above has done any reallocation before the spool is constructed, so appending it
    // cannot run out of room and removeSpools can find it later.
    spools.push_back(std::make_unique<UsdSampleSpool>(std::move(declaration), std::move(metadata),
                                                      std::move(path)));
}

// Also runs after spools were stitched and removed, so remove has to accept a second call. It is
// noexcept because cleanup in catch blocks and the destructor relies on it.
void UsdWriterState::removeSpools() noexcept {
    for (const auto& spool : spools)
        spool->remove();
}

std::size_t UsdWriterAccess::spoolCount(UsdWriter& writer) { return writer.state_->spools.size(); }

std::ostream& UsdWriterAccess::spoolStream(UsdWriter& writer, std::size_t index) {
    return writer.state_->spools.at(index)->stream();
}

} // namespace detail

UsdWriter::UsdWriter(const std::string& targetPath, const std::string& rootName,
                     const UsdWriterOptions& options)
    : state_(std::make_unique<detail::UsdWriterState>()) {
    detail::UsdWriterState& state = *state_;
    state.targetPath = pathFromUtf8(targetPath);
    state.temporaryPath = temporarySiblingPath(state.targetPath);
    // The name serves as a prim name and as defaultPrim, so a given one goes through usdSafeName;
    // an empty one becomes "groom".
    state.rootName = rootName.empty() ? "groom" : usdSafeName(rootName);
    state.options = options;
    // Proves the folder writable before any frame is evaluated.
    std::ofstream probe(state.temporaryPath, std::ios::out | std::ios::binary | std::ios::trunc);
    // The probe closes when the constructor ends. Its empty file stays behind until close
    // truncates and fills it.
    if (!probe.is_open())
        throw UsdError("cannot write '" + targetPath + "'");
}

UsdWriter::~UsdWriter() {
    if (state_->closed)
        return;
    try {
        // Errors end here because a destructor must not throw; call close directly to see them.
        // Even while an exception unwinds, this delivers the frames completed so far.
        close();
    } catch (...) {
        state_->removeSpools();
        std::error_code ignored;
        std::filesystem::remove(state_->temporaryPath, ignored);
    }
}

void UsdWriter::writeFrame(double frame, const StrandSet& strands, const ScalpMesh* scalp,
                           const ScaleMesh* scales) {
    detail::UsdWriterState& state = *state_;
    if (state.closed)
        throw UsdError("writeFrame after close");
    // Repeats the message of the first failure. A frame refused for its order does not set failed:
    // after frame 10, both 9 and 10 are refused, yet 10.5 is still accepted.
    if (state.failed)
        throw UsdError(state.failure);
    // Written as it comes into the header and every sample line: NaN and infinities never.
    if (!std::isfinite(frame) || (state.frameCount > 0 && !(frame > state.lastFrame)))
        throw UsdError("frames must increase");
    try {
        detail::writeSamples(state, frame, strands, scalp, scales);
    } catch (const std::exception& error) {
        // Some spools may already hold part of this frame, so writing cannot go on. frameCount and
        // lastFrame stay at the last complete frame, which is what the header reports.
        state.failed = true;
        state.failure = error.what();
        // No frame follows: the handles go now, so close can open the layer even when the
        // failure was the open-file limit.
        for (const auto& spool : state.spools)
            spool->closeFile();
        throw;
    }
    // Updated only after writeSamples has returned, since it reads frameCount to recognise the
    // first and second frames.
    if (state.frameCount == 0)
        state.firstFrame = frame;
    state.lastFrame = frame;
    ++state.frameCount;
}

void UsdWriter::close() {
    detail::UsdWriterState& state = *state_;
    if (state.closed)
        return;
    // Set before any work, so the destructor does not try again after a close that threw.
    state.closed = true;
    std::ofstream out(state.temporaryPath, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        state.removeSpools();
        detail::failTargetWrite(state);
    }
    bool written = false;
    try {
        detail::writeLayer(out, state);
        // Closing explicitly pushes out the last buffered bytes, so a full disk shows in fail()
        // before the target is replaced.
        out.close();
        written = !out.fail();
    } catch (...) {
        state.removeSpools();
        std::error_code ignored;
        std::filesystem::remove(state.temporaryPath, ignored);
        throw;
    }
    // Covers spools that were never stitched, as when the first frame failed and writeLayer wrote
    // no attributes.
    state.removeSpools();
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(state.temporaryPath, ignored);
        detail::failTargetWrite(state);
    }
    try {
        // The target is first touched here, once the layer is complete and closed; any earlier
        // failure leaves the old file in place.
        replaceFile(state.temporaryPath, state.targetPath);
    } catch (const std::runtime_error& error) {
        throw UsdError(error.what());
    }
}

} // namespace velloran
