#pragma once
// libpulse and libsndfile (which libpulse links too) bring eleven libraries with them, codecs
// included, that the loader would map and link at every start before the window can show. They
// are loaded with the first sound instead, which plays once the window is on the screen. The
// player calls each function by its own name, through a pointer of that name declared here:
// in the player's namespace it hides the library's own declaration.

#include <pulse/pulseaudio.h>
#include <sndfile.h>

#define QIRNWOSK_SOUND_FUNCTIONS(F)                                                            \
    F(sf_open_virtual) F(sf_readf_short) F(sf_close)                                           \
    F(pa_threaded_mainloop_new) F(pa_threaded_mainloop_free) F(pa_threaded_mainloop_start)     \
    F(pa_threaded_mainloop_stop) F(pa_threaded_mainloop_lock) F(pa_threaded_mainloop_unlock)   \
    F(pa_threaded_mainloop_get_api)                                                            \
    F(pa_proplist_new) F(pa_proplist_sets) F(pa_proplist_free)                                 \
    F(pa_context_new_with_proplist) F(pa_context_set_state_callback) F(pa_context_connect)     \
    F(pa_context_get_state) F(pa_context_disconnect) F(pa_context_unref)                       \
    F(pa_stream_new) F(pa_stream_set_state_callback) F(pa_stream_connect_playback)             \
    F(pa_stream_get_state) F(pa_stream_write) F(pa_stream_drain) F(pa_stream_disconnect)       \
    F(pa_stream_unref) F(pa_operation_unref)

namespace Platform {

#define QIRNWOSK_DECLARE_SOUND_FUNCTION(name) extern decltype(&::name) name;
QIRNWOSK_SOUND_FUNCTIONS(QIRNWOSK_DECLARE_SOUND_FUNCTION)
#undef QIRNWOSK_DECLARE_SOUND_FUNCTION

// Loads both libraries the first time it is asked. False if either, or any of the functions, is
// missing: then no sound plays, as without a sound server.
bool soundLibrariesLoaded();

} // namespace Platform
