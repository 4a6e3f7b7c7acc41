// The archive and signature libraries, opened when an update is installed (see
// platform/LazyLibrary.h): the archive library alone brings eight compression libraries, and most
// runs of the program install nothing. A missing library fails the update as a broken download
// would; a signature is never taken as good without the library that checks it.
#include "platform/LazyLibrary.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

namespace {

// Opened by soname, so only a library with this ABI major number is accepted, and no development
// package is needed. The object is local to this file and reached only through the wrappers below,
// which share it with the other archive calls.
LazyLibrary libarchive("libarchive.so.13");
// The signature library, also by soname. The hash and verify wrappers below all go through this
// one object, so a checksum and a signature either both have the library or both fail.
LazyLibrary sodium("libsodium.so.23");

} // namespace

// Each wrapper names its library, return type, function, parameter list and the arguments passed
// on. The last argument is what the call gives when its library cannot be opened. Archive calls
// give ARCHIVE_FATAL or nullptr, so a reader stops as on a broken archive. archive_error_string
// says the library is missing. Every sodium call gives -1, which sodium_init and
// crypto_sign_verify_detached also use for failure, so a missing library reads as a bad signature.
// The void setters do nothing.
DUNMAR_LAZY_FUNCTION(libarchive, struct archive*, archive_read_new, (void), (), nullptr)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_support_filter_all, (struct archive * a), (a),
                     ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_support_format_all, (struct archive * a), (a),
                     ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_open_filename,
                     (struct archive * a, const char* path, size_t blockSize), (a, path, blockSize),
                     ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_next_header,
                     (struct archive * a, struct archive_entry** entry), (a, entry), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_data_skip, (struct archive * a), (a), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_data_block,
                     (struct archive * a, const void** block, size_t* size, la_int64_t* offset),
                     (a, block, size, offset), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_read_free, (struct archive * a), (a), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, struct archive*, archive_write_disk_new, (void), (), nullptr)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_write_disk_set_options, (struct archive * a, int flags),
                     (a, flags), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_write_header, (struct archive * a, struct archive_entry* entry),
                     (a, entry), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, la_ssize_t, archive_write_data_block,
                     (struct archive * a, const void* block, size_t size, la_int64_t offset),
                     (a, block, size, offset), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_write_finish_entry, (struct archive * a), (a), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_write_close, (struct archive * a), (a), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_write_free, (struct archive * a), (a), ARCHIVE_FATAL)
DUNMAR_LAZY_FUNCTION(libarchive, const char*, archive_error_string, (struct archive * a), (a),
                     "the archive library (libarchive) is not installed")
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_errno, (struct archive * a), (a), 0)
DUNMAR_LAZY_FUNCTION(libarchive, const char*, archive_entry_pathname, (struct archive_entry * entry), (entry),
                     nullptr)
DUNMAR_LAZY_FUNCTION(libarchive, const char*, archive_entry_hardlink, (struct archive_entry * entry), (entry),
                     nullptr)
DUNMAR_LAZY_FUNCTION(libarchive, const char*, archive_entry_symlink, (struct archive_entry * entry), (entry),
                     nullptr)
DUNMAR_LAZY_FUNCTION(libarchive, __LA_MODE_T, archive_entry_filetype, (struct archive_entry * entry), (entry),
                     0)
DUNMAR_LAZY_FUNCTION(libarchive, la_int64_t, archive_entry_size, (struct archive_entry * entry), (entry), 0)
DUNMAR_LAZY_FUNCTION(libarchive, int, archive_entry_size_is_set, (struct archive_entry * entry), (entry), 0)
DUNMAR_LAZY_FUNCTION(libarchive, void, archive_entry_set_pathname,
                     (struct archive_entry * entry, const char* path), (entry, path), )
DUNMAR_LAZY_FUNCTION(libarchive, void, archive_entry_set_hardlink,
                     (struct archive_entry * entry, const char* path), (entry, path), )

DUNMAR_LAZY_FUNCTION(sodium, int, sodium_init, (void), (), -1)
DUNMAR_LAZY_FUNCTION(sodium, int, crypto_generichash_init,
                     (crypto_generichash_state * state, const unsigned char* key, const size_t keyBytes,
                      const size_t outBytes),
                     (state, key, keyBytes, outBytes), -1)
DUNMAR_LAZY_FUNCTION(sodium, int, crypto_generichash_update,
                     (crypto_generichash_state * state, const unsigned char* in, unsigned long long inBytes),
                     (state, in, inBytes), -1)
DUNMAR_LAZY_FUNCTION(sodium, int, crypto_generichash_final,
                     (crypto_generichash_state * state, unsigned char* out, const size_t outBytes),
                     (state, out, outBytes), -1)
DUNMAR_LAZY_FUNCTION(sodium, int, crypto_sign_verify_detached,
                     (const unsigned char* signature, const unsigned char* message,
                      unsigned long long messageBytes, const unsigned char* publicKey),
                     (signature, message, messageBytes, publicKey), -1)
