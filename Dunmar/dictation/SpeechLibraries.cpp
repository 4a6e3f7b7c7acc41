// The recogniser's and the sound server's libraries, opened when dictation is first used (see
// platform/LazyLibrary.h): the recogniser brings its numeric libraries and the sound server its
// codecs, none of which a terminal without dictation needs.
#include "platform/LazyLibrary.h"

#include <pocketsphinx.h>
#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

namespace {

// One handle per shared object, named by its soname. Each DUNMAR_LAZY_FUNCTION below names the
// handle its symbol comes from. Its last argument is the value the call yields when the symbol
// can't be had, as pa_strerror's message shows. The decoder's ps_ functions resolve from this
// handle: without them, ps_init and ps_get_hyp give nullptr, and ps_start_utt, ps_process_raw and
// ps_end_utt give -1.
LazyLibrary pocketsphinx("libpocketsphinx.so.3");
// The decoder's configuration comes from this handle, not from pocketsphinx. cmd_ln_parse_r turns
// the argument table from ps_args into the cmd_ln_t that ps_init takes, and cmd_ln_free_r lets it
// go. A decoder needs both handles: with only this one present ps_args yields nullptr, and with
// only pocketsphinx present cmd_ln_parse_r does.
LazyLibrary sphinxbase("libsphinxbase.so.3");
// The threaded main loop, context and stream calls of the microphone's recording. Their fallbacks
// send a missing library down the ordinary failure paths. pa_threaded_mainloop_new gives nullptr,
// so start returns "no audio thread could be made". The state queries give PA_CONTEXT_FAILED and
// PA_STREAM_FAILED, which the IS_GOOD checks treat as failures. pa_strerror, which words every
// reason told, returns the not-installed message whatever the code.
LazyLibrary pulse("libpulse.so.0");
// Used for the access probe. When the symbol can't be had, pa_simple_new stores
// PA_ERR_NOTSUPPORTED through error, if error is given, and yields nullptr, so requestAccess
// answers false. The reason that comes with it is worded by pa_strerror, which resolves from the
// libpulse handle above, not from this one.
LazyLibrary pulseSimple("libpulse-simple.so.0");

} // namespace

// The decoder.
DUNMAR_LAZY_FUNCTION(pocketsphinx, arg_t const*, ps_args, (void), (), nullptr)
DUNMAR_LAZY_FUNCTION(pocketsphinx, ps_decoder_t*, ps_init, (cmd_ln_t * config), (config), nullptr)
DUNMAR_LAZY_FUNCTION(pocketsphinx, int, ps_free, (ps_decoder_t * ps), (ps), 0)
DUNMAR_LAZY_FUNCTION(pocketsphinx, int, ps_start_utt, (ps_decoder_t * ps), (ps), -1)
DUNMAR_LAZY_FUNCTION(pocketsphinx, int, ps_process_raw,
                     (ps_decoder_t * ps, int16 const* data, size_t samples, int noSearch, int fullUtterance),
                     (ps, data, samples, noSearch, fullUtterance), -1)
DUNMAR_LAZY_FUNCTION(pocketsphinx, int, ps_end_utt, (ps_decoder_t * ps), (ps), -1)
DUNMAR_LAZY_FUNCTION(pocketsphinx, char const*, ps_get_hyp, (ps_decoder_t * ps, int32* bestScore),
                     (ps, bestScore), nullptr)
DUNMAR_LAZY_FUNCTION(sphinxbase, cmd_ln_t*, cmd_ln_parse_r,
                     (cmd_ln_t * previous, arg_t const* definitions, int32 argc, char* argv[], int32 strict),
                     (previous, definitions, argc, argv, strict), nullptr)
DUNMAR_LAZY_FUNCTION(sphinxbase, int, cmd_ln_free_r, (cmd_ln_t * cmdln), (cmdln), 0)

// The microphone through the sound server.
DUNMAR_LAZY_FUNCTION(pulse, const char*, pa_strerror, (int error), (error),
                     "the PulseAudio client library is not installed")
DUNMAR_LAZY_FUNCTION(pulse, pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), (), nullptr)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m), )
DUNMAR_LAZY_FUNCTION(pulse, int, pa_threaded_mainloop_start, (pa_threaded_mainloop * m), (m), -1)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m), )
DUNMAR_LAZY_FUNCTION(pulse, void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m), )
DUNMAR_LAZY_FUNCTION(pulse, void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m), )
DUNMAR_LAZY_FUNCTION(pulse, void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m), )
DUNMAR_LAZY_FUNCTION(pulse, void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int waitForAccept),
                     (m, waitForAccept), )
DUNMAR_LAZY_FUNCTION(pulse, pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m),
                     nullptr)
DUNMAR_LAZY_FUNCTION(pulse, pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name),
                     (api, name), nullptr)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_context_unref, (pa_context * c), (c), )
DUNMAR_LAZY_FUNCTION(pulse, int, pa_context_connect,
                     (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
                     (c, server, flags, api), -1)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_context_disconnect, (pa_context * c), (c), )
DUNMAR_LAZY_FUNCTION(pulse, int, pa_context_errno, (const pa_context* c), (c), PA_ERR_NOTSUPPORTED)
DUNMAR_LAZY_FUNCTION(pulse, pa_context_state_t, pa_context_get_state, (const pa_context* c), (c),
                     PA_CONTEXT_FAILED)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_context_set_state_callback,
                     (pa_context * c, pa_context_notify_cb_t callback, void* userdata),
                     (c, callback, userdata), )
DUNMAR_LAZY_FUNCTION(pulse, pa_stream*, pa_stream_new,
                     (pa_context * c, const char* name, const pa_sample_spec* spec,
                      const pa_channel_map* map),
                     (c, name, spec, map), nullptr)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_stream_unref, (pa_stream * s), (s), )
DUNMAR_LAZY_FUNCTION(pulse, int, pa_stream_connect_record,
                     (pa_stream * s, const char* device, const pa_buffer_attr* attr, pa_stream_flags_t flags),
                     (s, device, attr, flags), -1)
DUNMAR_LAZY_FUNCTION(pulse, int, pa_stream_disconnect, (pa_stream * s), (s), -1)
DUNMAR_LAZY_FUNCTION(pulse, pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s),
                     PA_STREAM_FAILED)
DUNMAR_LAZY_FUNCTION(pulse, void, pa_stream_set_state_callback,
                     (pa_stream * s, pa_stream_notify_cb_t callback, void* userdata),
                     (s, callback, userdata), )
DUNMAR_LAZY_FUNCTION(pulse, void, pa_stream_set_read_callback,
                     (pa_stream * s, pa_stream_request_cb_t callback, void* userdata),
                     (s, callback, userdata), )
DUNMAR_LAZY_FUNCTION(pulse, void, pa_stream_set_moved_callback,
                     (pa_stream * s, pa_stream_notify_cb_t callback, void* userdata),
                     (s, callback, userdata), )
DUNMAR_LAZY_FUNCTION(pulse, std::uint32_t, pa_stream_get_device_index, (const pa_stream* s), (s),
                     PA_INVALID_INDEX)
DUNMAR_LAZY_FUNCTION(pulse, size_t, pa_stream_readable_size, (const pa_stream* s), (s), 0)
DUNMAR_LAZY_FUNCTION(pulse, int, pa_stream_peek, (pa_stream * s, const void** data, size_t* bytes),
                     (s, data, bytes), -1)
DUNMAR_LAZY_FUNCTION(pulse, int, pa_stream_drop, (pa_stream * s), (s), -1)
DUNMAR_LAZY_FUNCTION(pulseSimple, pa_simple*, pa_simple_new,
                     (const char* server, const char* name, pa_stream_direction_t direction,
                      const char* device, const char* streamName, const pa_sample_spec* spec,
                      const pa_channel_map* map, const pa_buffer_attr* attr, int* error),
                     (server, name, direction, device, streamName, spec, map, attr, error),
                     (error ? * error = PA_ERR_NOTSUPPORTED : 0, nullptr))
DUNMAR_LAZY_FUNCTION(pulseSimple, void, pa_simple_free, (pa_simple * s), (s), )
