#include "workstation.h"

#include "nullworkstation.h"

#ifdef QIRNWOSK_HAVE_X11
#include "x11/x11workstation.h"
#endif

namespace Platform {

std::unique_ptr<Workstation> createWorkstation()
{
#ifdef QIRNWOSK_HAVE_X11
    if (auto x11 = createX11Workstation())
        return x11;
#endif
    return std::make_unique<NullWorkstation>();
}

} // namespace Platform
