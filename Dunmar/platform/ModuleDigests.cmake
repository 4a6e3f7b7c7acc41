# Writes the source that tells the executable which of its own files (modules, the git reader) were
# built with it: each file's name and its SHA-256. Run at build time, after those files are linked.
#   cmake -DOUTPUT=<ProgramModuleDigests.cpp> -DMODULES=<module file>|<module file>... -P ModuleDigests.cmake
string(REPLACE "|" ";" modules "${MODULES}")
set(rows "")
foreach(module IN LISTS modules)
    file(SHA256 "${module}" digest)
    get_filename_component(name "${module}" NAME)
    string(APPEND rows "    {\"${name}\", \"${digest}\"},\n")
endforeach()
# Written only when a digest changed, so that the executable is not linked again for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "// Made by Dunmar/platform/ModuleDigests.cmake from the files built with this executable.
#include \"platform/ProgramModule.h\"

namespace {
constexpr ModuleDigest kDigests[] = {
@rows@};
} // namespace

std::span<const ModuleDigest> builtModuleDigestTable() {
    return kDigests;
}
" @ONLY)
