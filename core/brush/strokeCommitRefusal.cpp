/*
 * Turns a section's read error into a refusal message, with an empty string meaning the commit may
 * go ahead.
 */
#include "brush/strokeCommitRefusal.h"

#include "brush/StrokeHost.h"

namespace velloran {

std::string strokeCommitRefusal(const StrokeHost& host, StrokeSection section) {
    const std::string error = host.sectionError(section);
    return error.empty() ? error : "the stroke was not committed: " + error;
}

std::string strokeCommitRefusal(const StrokeHost& host, const StrokeEdit& edit) {
    // The index doubles as the StrokeSection value, so the edit's sections must stay in enum
    // order. Unchanged sections are not checked.
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        if (edit.sections[i].changed)
            if (std::string refusal = strokeCommitRefusal(host, static_cast<StrokeSection>(i));
                !refusal.empty())
                return refusal;
    return {};
}

} // namespace velloran
