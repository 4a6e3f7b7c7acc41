# Writes the source that tells the executable which of its own files (modules, the git reader) were
# built with it: each file's name and its SHA-256. Run at build time, after those files are linked.
#   cmake -DOUTPUT=<ProgramModuleDigests.cpp> -DMODULES=<module file>|<module file>... -P ModuleDigests.cmake
# The text is put together from plain strings and written as it stands: no @...@ references and no
# configure step, whose reading of them changes with the CMake version's policies (a run that left
# them unexpanded would build a program that refuses its own modules).
string(REPLACE "|" ";" modules "${MODULES}")
set(content "// Made by Dunmar/platform/ModuleDigests.cmake from the files built with this executable.\n")
string(APPEND content "#include \"platform/ProgramModule.h\"\n\n")
string(APPEND content "namespace {\nconstexpr ModuleDigest kDigests[] = {\n")
foreach(module IN LISTS modules)
    file(SHA256 "${module}" digest)
    get_filename_component(name "${module}" NAME)
    string(APPEND content "    {\"${name}\", \"${digest}\"},\n")
endforeach()
string(APPEND content "};\n} // namespace\n\n")
string(APPEND content "std::span<const ModuleDigest> builtModuleDigestTable() {\n    return kDigests;\n}\n")
# Written only when a digest changed, so that the executable is not linked again for nothing.
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
