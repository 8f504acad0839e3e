/*
 * Runs each call on two engines, the first and then the second, and reports differences as test
 * failures, while the caller gets the first one's answers. Calls go through onBoth, or through
 * eachOnce where the engines need different arguments; what an engine throws is held back until
 * both have run. Some answers are compared, and for the rest the second engine's is dropped.
 * bindTargets remembers the targets of both engines, and restoreState hands them to afterRun at
 * the end of a run.
 */
#include "MirrorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace velloran::gpu::test {

namespace {

// One engine's answer to a call: its result, or what it threw.
template <class Result>
struct Outcome {
    // Stays at its default when the call threw, so Result must be default-constructible; error is
    // null when the call did not throw.
    Result value{};
    std::exception_ptr error;
};

// A call that returns nothing yields a monostate, so that void calls can take the same path as the
// others. Exceptions of any type are stored here, to be dealt with once both engines have run.
template <class Call>
auto outcomeOf(const Call& call) {
    using Returned = std::invoke_result_t<const Call&>;
    using Result = std::conditional_t<std::is_void_v<Returned>, std::monostate, Returned>;
    Outcome<Result> outcome;
    try {
        if constexpr (std::is_void_v<Returned>)
            call();
        else
            outcome.value = call();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// error must not be null, as rethrowing a null pointer is undefined; compareThrows tests its
// errors before it asks for a message.
std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of no standard type";
    }
}

// Reports a throw of one engine alone or two different messages, then rethrows first's.
void compareThrows(const char* operation, const std::exception_ptr& first,
                   const std::exception_ptr& second) {
    if (first && !second)
        ADD_FAILURE() << operation << ": only the first engine threw: " << messageOf(first);
    else if (!first && second)
        ADD_FAILURE() << operation << ": only the second engine threw: " << messageOf(second);
    else if (first && messageOf(first) != messageOf(second))
        ADD_FAILURE() << operation << ": the engines threw differently: first \""
                      << messageOf(first) << "\", second \"" << messageOf(second) << "\"";
    // A throw of the second engine alone has been reported and goes no further, so the caller
    // carries on with the first engine's result.
    if (first)
        std::rethrow_exception(first);
}

// The results of onFirst then onSecond, each run even when the other throws; second's only when
// it did not throw, so that a reported throw is not reported again as a difference.
template <class OnFirst, class OnSecond>
auto eachOnce(const char* operation, const OnFirst& onFirst, const OnSecond& onSecond) {
    // Both calls come before compareThrows, which leaves this function by exception when the first
    // engine threw.
    auto a = outcomeOf(onFirst);
    auto b = outcomeOf(onSecond);
    compareThrows(operation, a.error, b.error);
    std::optional<decltype(b.value)> secondValue;
    if (!b.error)
        secondValue = std::move(b.value);
    return std::pair{std::move(a.value), std::move(secondValue)};
}

// The same call on both engines.
template <class Call>
auto onBoth(const char* operation, LookEngine& first, LookEngine& second, const Call& call) {
    return eachOnce(
        operation, [&] { return call(first); }, [&] { return call(second); });
}

// An empty second means that the second engine threw, which has been reported already. The failure
// is not fatal, so the mirrored call still returns.
void expectSame(const std::string& call, bool first, const std::optional<bool>& second) {
    if (second && first != *second)
        ADD_FAILURE() << call << ": the first engine answered " << std::boolalpha << first
                      << ", the second " << *second;
}

void expectSameBytes(int slot, uint64_t bytes, const std::vector<uint8_t>& first,
                     const std::optional<std::vector<uint8_t>>& secondBytes) {
    if (!secondBytes)
        return;
    const std::vector<uint8_t>& second = *secondBytes;
    const std::string call =
        "readBuffer of slot " + std::to_string(slot) + " (" + std::to_string(bytes) + " bytes)";
    // The sizes are compared first because std::mismatch is given no end for the second range and
    // would read past a shorter one.
    if (first.size() != second.size()) {
        ADD_FAILURE() << call << ": the first engine gave " << first.size() << " bytes, the second "
                      << second.size();
        return;
    }
    const auto differs = std::mismatch(first.begin(), first.end(), second.begin()).first;
    if (differs == first.end())
        return;
    const auto at = static_cast<std::size_t>(differs - first.begin());
    // The braces turn the bytes into numbers, since a uint8_t would be printed as a character.
    ADD_FAILURE() << call << ": the engines differ first at byte " << at << " (" << int{first[at]}
                  << " and " << int{second[at]} << ")";
}

} // namespace

// The parameters hide the members of the same name, so the moves take from the parameters. The
// mirror owns both engines, and its methods use them without a null check, so neither may be null.
MirrorEngine::MirrorEngine(std::unique_ptr<LookEngine> first, std::unique_ptr<LookEngine> second)
    : first(std::move(first)), second(std::move(second)) {}

// Fixes the order of destruction, first before second, whatever the order of the members in the
// class.
MirrorEngine::~MirrorEngine() {
    first.reset();
    second.reset();
}

// The two engines may have different backends, so the answers are not compared and the first one's
// stands for the mirror.
LookBackend MirrorEngine::backend() const {
    return onBoth("backend", *first, *second, [](LookEngine& e) { return e.backend(); }).first;
}

// The caller gets the first engine's device; what it does with that device directly is not
// mirrored on the second.
void* MirrorEngine::nativeDevice() const {
    return onBoth("nativeDevice", *first, *second, [](LookEngine& e) { return e.nativeDevice(); })
        .first;
}

bool MirrorEngine::usable() {
    return onBoth("usable", *first, *second, [](LookEngine& e) { return e.usable(); }).first;
}

bool MirrorEngine::kernelsRestored() const {
    return onBoth("kernelsRestored", *first, *second,
                  [](LookEngine& e) { return e.kernelsRestored(); })
        .first;
}

void MirrorEngine::releaseTargets() {
    onBoth("releaseTargets", *first, *second, [](LookEngine& e) { e.releaseTargets(); });
}

void MirrorEngine::finish() {
    onBoth("finish", *first, *second, [](LookEngine& e) { e.finish(); });
}

// Counts the first engine's bytes alone, not the sum of both.
uint64_t MirrorEngine::bufferBytes() const {
    return onBoth("bufferBytes", *first, *second, [](LookEngine& e) { return e.bufferBytes(); })
        .first;
}

// When waiting, the second engine is asked after the first has answered, so the waits follow one
// another. A disagreement is reported, and the first answer is returned even so.
bool MirrorEngine::kernelReady(int kernel, bool wait) {
    const auto [a, b] = onBoth("kernelReady", *first, *second,
                               [&](LookEngine& e) { return e.kernelReady(kernel, wait); });
    expectSame("kernelReady of kernel " + std::to_string(kernel) + (wait ? " (waiting)" : ""), a,
               b);
    return a;
}

// Pairs the two new siblings in a mirror of their own. When either is null or the second engine
// threw, there is no pair, and the first engine's sibling is returned by itself, which may be
// null.
std::unique_ptr<LookEngine> MirrorEngine::createSibling() {
    auto [a, b] =
        onBoth("createSibling", *first, *second, [](LookEngine& e) { return e.createSibling(); });
    if (!a || !b || !*b) {
        if (b)
            expectSame("createSibling made a sibling", a != nullptr, *b != nullptr);
        // a is a structured binding, which a return statement does not move by itself, and a
        // unique_ptr cannot be copied.
        return std::move(a);
    }
    auto sibling = std::make_unique<MirrorEngine>(std::move(a), std::move(*b));
    // The settings are copied as they stand now, so a slot marked later on one mirror is not
    // marked on the other.
    sibling->secondTargets = secondTargets;
    sibling->afterRun = afterRun;
    sibling->orderFreeSlots = orderFreeSlots;
    return sibling;
}

// Each engine has to borrow from its own counterpart, so a mirror is first taken apart into its
// two engines. A sibling that is not a mirror, null included, is passed to both as it is.
void MirrorEngine::borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) {
    auto* mirror = dynamic_cast<MirrorEngine*>(sibling);
    LookEngine* firstSibling = mirror ? mirror->first.get() : sibling;
    LookEngine* secondSibling = mirror ? mirror->second.get() : sibling;
    eachOnce(
        "borrowBuffer", [&] { first->borrowBuffer(slot, firstSibling, siblingSlot); },
        [&] { second->borrowBuffer(slot, secondSibling, siblingSlot); });
}

void MirrorEngine::upload(int slot, const void* data, uint64_t bytes, bool writable) {
    onBoth("upload", *first, *second,
           [&](LookEngine& e) { e.upload(slot, data, bytes, writable); });
}

void MirrorEngine::updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) {
    onBoth("updateBuffer", *first, *second,
           [&](LookEngine& e) { e.updateBuffer(slot, offset, data, bytes); });
}

void MirrorEngine::reserveBuffer(int slot, uint64_t bytes) {
    onBoth("reserveBuffer", *first, *second, [&](LookEngine& e) { e.reserveBuffer(slot, bytes); });
}

bool MirrorEngine::hasBuffer(int slot) const {
    const auto [a, b] =
        onBoth("hasBuffer", *first, *second, [&](LookEngine& e) { return e.hasBuffer(slot); });
    expectSame("hasBuffer of slot " + std::to_string(slot), a, b);
    return a;
}

void MirrorEngine::releaseBuffer(int slot) {
    onBoth("releaseBuffer", *first, *second, [&](LookEngine& e) { e.releaseBuffer(slot); });
}

bool MirrorEngine::bindTargets(const LookTargets& targets, bool all, uint64_t targetBytes,
                               uint64_t uvBytes) {
    // Stored before the calls, which pass the stored copies on, and kept for afterRun. Without
    // secondTargets both engines are given the same targets; with it the second can write
    // elsewhere, so that the outputs can be compared.
    firstBound_ = targets;
    secondBound_ = secondTargets ? secondTargets(targets) : targets;
    const auto [a, b] = eachOnce(
        "bindTargets", [&] { return first->bindTargets(firstBound_, all, targetBytes, uvBytes); },
        [&] { return second->bindTargets(secondBound_, all, targetBytes, uvBytes); });
    expectSame("bindTargets", a, b);
    return a;
}

void MirrorEngine::publishTargets(bool all, uint64_t bytes) {
    onBoth("publishTargets", *first, *second, [&](LookEngine& e) { e.publishTargets(all, bytes); });
}

void MirrorEngine::copyBuffer(int source, int destination, uint64_t bytes, uint64_t sourceOffset,
                              uint64_t destinationOffset) {
    onBoth("copyBuffer", *first, *second, [&](LookEngine& e) {
        e.copyBuffer(source, destination, bytes, sourceOffset, destinationOffset);
    });
}

void MirrorEngine::uploadConstants(const void* blocks, uint64_t count, uint64_t stride) {
    onBoth("uploadConstants", *first, *second,
           [&](LookEngine& e) { e.uploadConstants(blocks, count, stride); });
}

void MirrorEngine::dispatch(int kernel, uint64_t block, const LookBindings& bindings,
                            uint32_t groupsX, uint32_t groupsY) {
    onBoth("dispatch", *first, *second,
           [&](LookEngine& e) { e.dispatch(kernel, block, bindings, groupsX, groupsY); });
}

// Passed on as one call, so each engine repeats through its own dispatchRepeated and not through
// this class's dispatch.
void MirrorEngine::dispatchRepeated(int kernel, uint64_t firstBlock, const LookBindings& bindings,
                                    uint32_t groupsX, uint32_t groupsY, uint64_t count) {
    onBoth("dispatchRepeated", *first, *second, [&](LookEngine& e) {
        e.dispatchRepeated(kernel, firstBlock, bindings, groupsX, groupsY, count);
    });
}

bool MirrorEngine::saveState() {
    return onBoth("saveState", *first, *second, [](LookEngine& e) { return e.saveState(); }).first;
}

void MirrorEngine::timestamp(uint64_t index) {
    onBoth("timestamp", *first, *second, [&](LookEngine& e) { e.timestamp(index); });
}

// Both engines end the run before afterRun looks at the bound targets. If the first engine throws,
// the exception leaves here and afterRun is not called.
void MirrorEngine::restoreState(uint64_t timestampCount) {
    onBoth("restoreState", *first, *second, [&](LookEngine& e) { e.restoreState(timestampCount); });
    if (afterRun)
        afterRun(*this, firstBound_, secondBound_);
}

// The caller's ticks and frequency are filled by the first engine. The second is asked as well,
// with the same wait, but into locals that are dropped, as the times of two engines need not
// agree.
bool MirrorEngine::readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) {
    std::vector<uint64_t> secondTicks;
    double secondFrequency = 0.0;
    return eachOnce(
               "readTimings", [&] { return first->readTimings(wait, ticks, frequency); },
               [&] { return second->readTimings(wait, secondTicks, secondFrequency); })
        .first;
}

// A slot in orderFreeSlots is still read from both engines, but its bytes are not compared, since
// equal entries in another order would count as a difference.
std::vector<uint8_t> MirrorEngine::readBuffer(int slot, uint64_t bytes) {
    auto [a, b] = onBoth("readBuffer", *first, *second,
                         [&](LookEngine& e) { return e.readBuffer(slot, bytes); });
    if (!orderFreeSlots.contains(slot))
        expectSameBytes(slot, bytes, a, b);
    return std::move(a);
}

// Does nothing for an engine that is not a mirror, so a test can call it on either sort. The marks
// add up, and a slot has to be marked before the readBuffer whose comparison it should prevent.
void markOrderFreeSlots(LookEngine& engine, std::initializer_list<int> slots) {
    if (auto* mirror = dynamic_cast<MirrorEngine*>(&engine))
        mirror->orderFreeSlots.insert(slots);
}

} // namespace velloran::gpu::test
