#include "workstation.h"

#ifdef QIRNWOSK_HAVE_X11
#include "posix/guardian.h"
#include "x11/abandonedworkstation.h"
#endif

namespace Platform {

void prepareProcess()
{
#ifdef QIRNWOSK_HAVE_X11
    // Forked now, while the process has one thread and no X connection: the copy starts clean.
    Guardian::start(&restoreAbandonedWorkstation);
#endif
}

} // namespace Platform
