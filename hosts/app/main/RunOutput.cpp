/*
 * Encodes each text and hands the bytes to one of two sinks; result and plain share the first, so
 * their output stays in call order.
 */
#include "app/main/RunOutput.h"

#include <cstdio>
#include <utility>

namespace velloran::app {
namespace {

// The stream is borrowed, so it must outlive the sink. fputs stops at a zero byte, which would cut
// the text there.
RunOutput::Sink streamSink(std::FILE* stream) {
    return [stream](const QByteArray& bytes) {
        std::fputs(bytes.constData(), stream);
        std::fflush(stream);
    };
}

QByteArray prefixedLine(const QString& text) {
    return (QStringLiteral("Velloran: ") + text + QLatin1Char('\n')).toLocal8Bit();
}

} // namespace

RunOutput::RunOutput() : RunOutput(streamSink(stdout), streamSink(stderr)) {}

RunOutput::RunOutput(Sink results, Sink messages)
    : results_(std::move(results)), messages_(std::move(messages)) {}

void RunOutput::result(const QString& text) const { results_(prefixedLine(text)); }

void RunOutput::message(const QString& text) const { messages_(prefixedLine(text)); }

void RunOutput::plain(const QString& text) const { results_(text.toLocal8Bit()); }

} // namespace velloran::app
