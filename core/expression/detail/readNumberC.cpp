#include "expression/detail/readNumberC.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace velloran::detail {

std::size_t readNumberC(const char* text, double& value) {
    // One "C" locale for the process, never freed: the application sets the global locale from
    // the environment, under which "0.5" would read as 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    char* end = nullptr;
    value = strtod_l(text, &end, cLocale);
    return static_cast<std::size_t>(end - text);
}

} // namespace velloran::detail
