#pragma once

#include "workstation.h"

namespace Platform {

// The workstation of an X11 desktop; nullptr when the application does not run on xcb.
std::unique_ptr<Workstation> createX11Workstation();

} // namespace Platform
