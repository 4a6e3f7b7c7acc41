// The event-sound library and ALSA, opened when the bell first sounds (see platform/LazyLibrary.h):
// most bells are silent or never rung, and the sound library brings its decoders with it.
#include "platform/LazyLibrary.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

namespace {

LazyLibrary canberra("libcanberra.so.0");
LazyLibrary alsa("libasound.so.2");

} // namespace

DUNMAR_LAZY_FUNCTION(canberra, int, ca_context_create, (ca_context * *c), (c), CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(canberra, int, ca_context_change_props_full, (ca_context * c, ca_proplist* p), (c, p),
                     CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(canberra, int, ca_context_play_full,
                     (ca_context * c, uint32_t id, ca_proplist* p, ca_finish_callback_t callback,
                      void* userdata),
                     (c, id, p, callback, userdata), CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(canberra, int, ca_context_cancel, (ca_context * c, uint32_t id), (c, id),
                     CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(canberra, int, ca_proplist_create, (ca_proplist * *p), (p), CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(canberra, int, ca_proplist_destroy, (ca_proplist * p), (p), CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(canberra, int, ca_proplist_sets, (ca_proplist * p, const char* key, const char* value),
                     (p, key, value), CA_ERROR_NOTAVAILABLE)
DUNMAR_LAZY_FUNCTION(alsa, int, snd_lib_error_set_handler, (snd_lib_error_handler_t handler), (handler), 0)
