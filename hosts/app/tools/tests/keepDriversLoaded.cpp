/*
 * Walks the loaded objects and reopens each named one with flags that pin it and load nothing new.
 */
#include "keepDriversLoaded.h"

#include <dlfcn.h>
#include <link.h>

namespace velloran::app::toolstest {

void keepDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name.
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace velloran::app::toolstest
