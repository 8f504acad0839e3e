/*
 * Runs a user-written script over strands, taking its code, inputs and params from the JSON in the
 * "definition" param. definition() parses and compiles that text under a lock and keeps the
 * outcome, and the port, param and channel queries read from it. run() fills in missing params,
 * turns each one into a script value, then lets beginIncrementalRewrite decide between a full and
 * a partial pass. In a partial pass the previous output supplies the unchanged strands, so it must
 * carry everything the script writes. The script reads the incoming set and writes to a separate
 * copy.
 */
#include "operators/ScriptOp.h"

#include "expression/ExpressionContext.h"
#include "expression/ExpressionError.h"
#include "expression/expressionReads.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/expressionInputsHash.h"
#include "graph/parseScriptNode.h"
#include "guides/GuideSet.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace velloran {

namespace {

using nlohmann::json;

// A script that writes "color" fills these names both as point channels and as strand channels, so
// the check and the copy of a previous output handle the two kinds together.
const std::array<std::string, 3> colorChannelNames = {"colorR", "colorG", "colorB"};

std::string cannotRun(const std::string& label, const std::string& reason) {
    return "Error: script node '" + label + "' cannot run and hands its strands on: " + reason;
}

// The "label" member when it is a non-empty text, else the "id" member likewise, else "Script".
std::string labelOf(const json& definition) {
    for (const char* key : {"label", "id"}) {
        const auto found = definition.find(key);
        if (found != definition.end() && found->is_string() && !found->get<std::string>().empty())
            return found->get<std::string>();
    }
    return "Script";
}

// Throws for an integer version above 1. A missing version passes, and so does a value that is not
// an integer.
void checkFormatVersion(const json& definition) {
    const auto version = definition.find("vlnode");
    if (version == definition.end())
        return;
    // The unsigned test comes first because the JSON library also reports unsigned numbers as
    // integers. Read as int64, a value past that type's range would turn negative and pass as old.
    const bool newer = version->is_number_unsigned()  ? version->get<std::uint64_t>() > 1
                       : version->is_number_integer() ? version->get<std::int64_t>() > 1
                                                      : false;
    if (newer)
        throw GraphError("it is of node file format " + version->dump() +
                         ", newer than this Velloran reads: update Velloran");
}

// A param driven by its resolved field.
class FieldParam final : public ScriptParamField {
public:
    explicit FieldParam(ScalarField field) : field_(std::move(field)) {}

    float atStrand(const StrandSet& strands, std::uint64_t strand) const override {
        return field_.atStrand(strands, strand);
    }
    float atPoint(const StrandSet& strands, std::uint64_t strand,
                  std::uint64_t point) const override {
        return field_.atPoint(strands, strand, point);
    }
    bool perPoint() const override { return field_.perPoint(); }
    // Not part of ScriptParamField: run() asks it through the concrete type kept in
    // ScriptRunInputs::fields, to decide whether strands can be redone one by one.
    bool isStrandLocal() const { return field_.isStrandLocal(); }

private:
    ScalarField field_;
};

// The node's params with the file's defaults filled in and clamped to the file's limits.
ParamSet evaluationParams(const ParamSet& nodeParams, const std::vector<ParamSpec>& specs) {
    // Works on a copy, so the defaults and limits added here never reach the node's own params.
    ParamSet params = nodeParams;
    auto limits = std::make_shared<std::map<std::string, ParamSet::Limits>>();
    for (const ParamSpec& spec : specs) {
        // Only absent params take the file's default; a value set on the node stays, even when it
        // equals no default or lies outside the limits.
        if (!params.has(spec.name))
            params.values.emplace(spec.name, spec.defaultValue);
        // One bound is enough for an entry, and the other is then passed on unset. A spec with
        // neither bound gets no entry.
        if (spec.hardMin || spec.hardMax)
            limits->emplace(spec.name, ParamSet::Limits{spec.hardMin, spec.hardMax});
    }
    params.limits = std::move(limits);
    return params;
}

// What one evaluation hands the script: the values, and the fields and ramps it owns.
struct ScriptRunInputs {
    // The values in inputs.params hold plain pointers into ramps, so ramps must stay alive and
    // must not reallocate until the script has run.
    ScriptInputs inputs;
    std::vector<Ramp> ramps;
    std::vector<std::shared_ptr<const FieldParam>> fields;
};

// Adds exactly one value per param, in definition order, so position j in inputs.params belongs to
// both params[j] and scriptParams[j]. A kind without a case still adds its default value; skipping
// it would shift every later param by one.
void fillParamValues(ScriptRunInputs& run, const ScriptOp::Definition& d, const ParamSet& params,
                     const StrandSet& strands, const ScalpMesh* scalp, const GuideSet* guides) {
    // Reserved so that each value's pointer to its ramp stays valid while more are added.
    run.ramps.reserve(d.node.params.size());
    for (std::size_t j = 0; j < d.node.params.size(); ++j) {
        const ParamSpec& spec = d.node.params[j];
        const std::string& name = spec.name;
        ScriptParamValue value;
        switch (d.node.scriptParams[j].kind) {
        case ScriptParamNumber:
            // A mappable number is handed over as a field the script can sample per strand or
            // point, and a plain one as a single float. The field is validated against the
            // incoming strands first, before any script code runs. The same object goes into
            // run.fields, where its concrete type stays visible.
            if (spec.saysMappable()) {
                ScalarField field(params, name, scalp, guides);
                field.validate(strands);
                auto resolved = std::make_shared<const FieldParam>(std::move(field));
                run.fields.push_back(resolved);
                value.field = std::move(resolved);
            } else {
                value.value[0] = static_cast<float>(params.getNumber(name, 0.0));
            }
            break;
        case ScriptParamInt:
            value.value[0] = static_cast<float>(params.getInt(name, 0));
            break;
        case ScriptParamBool:
            value.value[0] = params.getBool(name, false) ? 1.0f : 0.0f;
            break;
        case ScriptParamChoice: {
            // The script sees a choice as its index in the spec: with choices a, b, c, the text
            // "b" gives 1. A text that is not in the list gives 0, the same as the first choice.
            const std::string chosen = params.getString(name, "");
            const auto found = std::find(spec.choices.begin(), spec.choices.end(), chosen);
            value.value[0] = found == spec.choices.end()
                                 ? 0.0f
                                 : static_cast<float>(found - spec.choices.begin());
            break;
        }
        case ScriptParamColor: {
            const Vec3f color = params.getVec3(name, {});
            value.value = {color.x, color.y, color.z};
            break;
        }
        case ScriptParamRamp:
            run.ramps.push_back(params.getRamp(name, Ramp(1.0f)));
            value.ramp = &run.ramps.back();
            break;
        default:
            break;
        }
        run.inputs.params.push_back(std::move(value));
    }
}

// Whether the previous output carries everything the script writes, so that it can start the
// unchanged strands: checked in full before anything is taken from it.
bool carriesWhatIsWritten(const StrandSet& previous, const Script& script) {
    // A channel that is absent gives a null pointer and counts as not carried, just like one whose
    // size does not match the previous output's point count.
    const auto pointSized = [&](const std::vector<float>* values) {
        return values && values->size() == previous.pointCount();
    };
    const auto strandSized = [&](const std::vector<float>* values) {
        return values && values->size() == previous.strandCount();
    };
    if (script.writesWidth() && previous.widths.get().size() != previous.pointCount())
        return false;
    // Each color name has to be present in both forms, because startFromPrevious copies both.
    if (script.writesColor())
        for (const std::string& name : colorChannelNames)
            if (!pointSized(previous.pointChannel(name)) ||
                !strandSized(previous.strandChannel(name)))
                return false;
    for (const std::string& name : script.strandChannelsWritten())
        if (!strandSized(previous.strandChannel(name)))
            return false;
    for (const std::string& name : script.pointChannelsWritten())
        if (!pointSized(previous.pointChannel(name)))
            return false;
    return true;
}

// The previous output's results for what the script writes, moved when the graph handed it
// over and nothing else holds it, else copied.
void startFromPrevious(StrandSet& out, const StrandRewrite& rewrite, const Script& script,
                       const IncrementalInput& record) {
    const std::shared_ptr<const StrandSet>& previous = rewrite.previous;
    // Settled once, before any data is moved out of the previous output. It decides only how the
    // widths travel; the channels below are copied in either case.
    const bool takeOver = mayTakeOver(record, previous);
    if (script.writesP())
        takeOrCopyPoints(out, previous, record);
    if (script.writesWidth()) {
        if (takeOver)
            // mayTakeOver cleared the graph's handed-over set for writing.
            out.takeWidths(const_cast<StrandSet&>(*previous));
        else
            out.copyWidthsFrom(*previous);
    }
    if (script.writesColor())
        for (const std::string& name : colorChannelNames) {
            out.copyPointChannelFrom(name, *previous);
            out.copyStrandChannelFrom(name, *previous);
        }
    for (const std::string& name : script.strandChannelsWritten())
        out.copyStrandChannelFrom(name, *previous);
    for (const std::string& name : script.pointChannelsWritten())
        out.copyPointChannelFrom(name, *previous);
}

} // namespace

std::string ScriptOp::typeName() const { return "Script"; }

// The lock is held through parsing and compiling, so threads asking at the same time wait and then
// share one result. The returned pointer keeps its definition alive even after another text
// replaces it in the cache.
std::shared_ptr<const ScriptOp::Definition> ScriptOp::definition() const {
    const std::string text = params().getString("definition", "");
    std::lock_guard lock(cacheMutex_);
    if (text == cachedText_)
        return cachedDefinition_;
    // The text is stored before it is parsed, so a broken definition is remembered too: later
    // calls return null at once, with the error text kept, instead of parsing it again.
    cachedText_ = text;
    cachedDefinition_.reset();
    definitionErrorText_.clear();
    cachedLabel_.clear();
    try {
        // Parsing with exceptions off turns malformed text into a discarded value, which is not an
        // object. It therefore ends in the same "holds no script" error as valid JSON of another
        // type.
        const json object = json::parse(text, nullptr, false);
        // The label is taken before the checks that can throw, so a warning about a definition
        // that fails can still name the node.
        if (object.is_object())
            cachedLabel_ = labelOf(object);
        if (!object.is_object() || !object.contains("script"))
            throw GraphError("its definition holds no script");
        checkFormatVersion(object);
        auto definition = std::make_shared<Definition>();
        definition->node = parseScriptNode(text);
        definition->label = cachedLabel_;
        const NodeDefinition& node = definition->node;
        Script script;
        {
            // Compiled outside any evaluation: a script that reads the time or maps compiles
            // again in each evaluation's context.
            const ExpressionContextScope noContext(nullptr);
            // Compiled here even if the result is dropped below, so that a compile error leaves
            // the node without a definition and its message is kept.
            script = Script::compile(node.script, node.scriptParams, node.writes);
        }
        const ExpressionReads reads = expressionReads(node.script);
        if (!reads.readsTime && reads.maps.empty())
            definition->compiled = std::make_shared<const Script>(std::move(script));
        // Assigned last, so a throw anywhere above leaves the cache holding null rather than a
        // half-built definition.
        cachedDefinition_ = std::move(definition);
    } catch (const std::exception& error) {
        definitionErrorText_ = error.what();
    }
    return cachedDefinition_;
}

// Does not parse by itself: it reports on the text that definition() read last, so call
// definition() first, as run() does. The same holds for label().
std::string ScriptOp::definitionError() const {
    std::lock_guard lock(cacheMutex_);
    return definitionErrorText_.empty() ? "no definition" : definitionErrorText_;
}

std::string ScriptOp::label() const {
    std::lock_guard lock(cacheMutex_);
    return cachedLabel_.empty() ? "Script" : cachedLabel_;
}

std::vector<Port> ScriptOp::inputs() const {
    if (const auto d = definition())
        return d->node.inputs;
    return {Port{"strands", PortType::Strands}};
}

std::vector<ParamSpec> ScriptOp::paramSpecs() const {
    return {ParamSpec("definition", std::string("{}"),
                      "The script node's file: its header and its script (JSON)")};
}

std::vector<ParamSpec> ScriptOp::extraParamSpecs() const {
    if (const auto d = definition())
        return d->node.params;
    return {};
}

std::vector<std::string> ScriptOp::graphInputsRead() const { return {"scalp"}; }

// Lets a change in what the script reads from the context show up in the hash. Without a
// definition no script runs, so the hash is a constant 0.
uint64_t ScriptOp::contextHash(const EvalContext& context) const {
    const auto d = definition();
    return d ? expressionInputsHash(d->node.script, context) : 0;
}

std::vector<ChannelUse> ScriptOp::channelsWritten() const {
    std::vector<ChannelUse> uses;
    const auto d = definition();
    if (!d)
        return uses;
    for (const std::string& entry : d->node.writes) {
        // rfind with position 0 is a prefix test, and 8 is the length of "channel.": "channel.wet"
        // is declared as "wet". Entries that are neither a channel nor "color" declare nothing
        // here.
        if (entry.rfind("channel.", 0) == 0)
            uses.push_back({entry.substr(8), "", false});
        else if (entry == "color")
            for (const std::string& name : colorChannelNames)
                uses.push_back({name, "", false});
    }
    return uses;
}

std::string ScriptOp::role() const { return "shape"; }

bool ScriptOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                   const IncrementalInput* record, PortValue& output,
                   StrandChanges* outputChanges) {
    const std::shared_ptr<const Definition> d = definition();
    if (!d) {
        // With a record the method returns false before it warns or sets the output, so the
        // warning and the pass-through come only from a run without a record. A compile failure
        // further down follows the same rule.
        if (record)
            return false;
        context.warn(cannotRun(label(), definitionError()));
        output = inputs.empty() ? PortValue{} : inputs[0];
        return true;
    }
    const std::shared_ptr<const StrandSet> strands = requireStrands(inputs, 0, d->label);
    std::shared_ptr<const Script> script = d->compiled;
    // Null for a script that reads the time or a map. Compiling it now, in this evaluation's
    // context, can fail even though definition() compiled the same source.
    if (!script) {
        try {
            script = std::make_shared<const Script>(
                Script::compile(d->node.script, d->node.scriptParams, d->node.writes));
        } catch (const ScriptError& error) {
            if (record)
                return false;
            context.warn(cannotRun(d->label, error.what()));
            output = strandsValue(strands);
            return true;
        }
    }

    const ParamSet params = evaluationParams(this->params(), d->node.params);
    // Held in a local for the rest of the run, because the script inputs take only a plain pointer
    // into the guide set.
    const std::shared_ptr<const GuideSet> guides =
        inputs.size() >= 2 ? sharedInput<GuideSet>(inputs[1]) : nullptr;
    ScriptRunInputs given;
    given.inputs.scalp = context.scalp();
    given.inputs.guides = guides ? &guides->guides : nullptr;
    fillParamValues(given, *d, params, *strands, given.inputs.scalp, guides.get());

    // Only a full run looks for unknown channel names, so partial runs do not repeat the warning.
    // A name counts as known when the strands carry it as either a strand or a point channel.
    if (!record)
        for (const std::string& name : script->readChannels())
            if (!strands->strandChannel(name) && !strands->pointChannel(name))
                context.warn(d->label + " reads '" + name +
                             "', which is no input, param or channel of the strands coming in "
                             "(it reads 0)");
    // Guides matter only when the script reads them and a second input exists. In that case they
    // count as kept only if a record shows input 1 unchanged; a full run of such a script gives
    // false.
    const bool guidesKept =
        !script->readsGuides() || inputs.size() <= 1 || (record && inputUnchanged(*record, 1));
    // Redoing some strands is valid only if no strand's result depends on the others. Reading the
    // longest strand breaks that, since one edited strand can change the value for all, and so
    // does a single field that is not strand-local. With no mappable params the field test holds
    // trivially.
    const bool strandLocal = !script->readsLongest() && guidesKept &&
                             std::all_of(given.fields.begin(), given.fields.end(),
                                         [](const auto& field) { return field->isStrandLocal(); });
    const RewriteStart start =
        beginIncrementalRewrite(record, *strands, strandLocal, output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    // Tested before the output copy is made and before startFromPrevious can move data out of the
    // previous output.
    if (rewrite && !carriesWhatIsWritten(*rewrite->previous, *script))
        return false;

    // The output starts as a copy of the incoming strands, so whatever the script does not write
    // passes through. The incoming set stays unmodified as the source the script reads.
    auto out = std::make_shared<StrandSet>(*strands);
    if (rewrite)
        startFromPrevious(*out, *rewrite, *script, *record);
    try {
        // In a partial pass the script gets the list of strands to redo; the others keep what
        // startFromPrevious put in place. A null list means a full pass.
        script->apply(*out, *strands, given.inputs, rewrite ? &rewrite->strands->strands : nullptr);
    } catch (const ScriptError& error) {
        throw GraphError(d->label + ": " + error.what());
    }
    // The changes are reported only once apply has returned, so a script that throws does not
    // announce strands it never finished.
    if (rewrite)
        *outputChanges = *rewrite->changes;
    output = strandsValue(std::move(out));
    return true;
}

void registerScriptOperator(OperatorRegistry& registry) {
    registry.add("Script",
                 OperatorInfo{"utility",
                              "A script node: a script in the expression language run per strand "
                              "and per point.",
                              "script custom code",
                              {},
                              true},
                 [] { return std::make_unique<ScriptOp>(); });
}

} // namespace velloran
