/*
 * Raises the process's soft descriptor limit to its hard one, which needs no privilege.
 */
#include "DescriptorLimit.h"

#include <sys/resource.h>

unsigned long RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        // A refused raise leaves the old limit in force, so that is what gets returned.
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = before;
    }
    return static_cast<unsigned long>(limit.rlim_cur);
}
