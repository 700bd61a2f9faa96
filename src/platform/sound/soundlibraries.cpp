#include "soundlibraries.h"

#include <dlfcn.h>

namespace Platform {

#define QIRNWOSK_DEFINE_SOUND_FUNCTION(name) decltype(&::name) name = nullptr;
QIRNWOSK_SOUND_FUNCTIONS(QIRNWOSK_DEFINE_SOUND_FUNCTION)
#undef QIRNWOSK_DEFINE_SOUND_FUNCTION

namespace {

bool load()
{
    // By their sonames, the versions the program was built against; kept loaded for good.
    void *pulse = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    void *sndfile = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!pulse || !sndfile)
        return false;
    bool all = true;
    // The sf_ functions are libsndfile's, the pa_ ones libpulse's.
#define QIRNWOSK_RESOLVE_SOUND_FUNCTION(name)                                                  \
    name = reinterpret_cast<decltype(name)>(dlsym(#name[0] == 's' ? sndfile : pulse, #name));  \
    all = all && name;
    QIRNWOSK_SOUND_FUNCTIONS(QIRNWOSK_RESOLVE_SOUND_FUNCTION)
#undef QIRNWOSK_RESOLVE_SOUND_FUNCTION
    return all;
}

} // namespace

bool soundLibrariesLoaded()
{
    static const bool loaded = load();
    return loaded;
}

} // namespace Platform
