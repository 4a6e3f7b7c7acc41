# Copies the header IN to OUT with one more value, `appendedWithoutARow`, in the enumeration ENUM,
# right before its `count`: what a developer who adds a value and forgets its row writes. Fails
# when the header has no such enumeration or no `count` in it, so that a case built from this copy
# cannot pass for another reason.
file(READ "${IN}" text)
string(REGEX REPLACE "(enum class ${ENUM}[^{;]*{[^}]*\n)([ \t]*count[^A-Za-z0-9_])"
       "\\1    appendedWithoutARow,\n\\2" appended "${text}")
if(appended STREQUAL text)
    message(FATAL_ERROR "AppendEnumValue: no enumeration ${ENUM} ending in `count` in ${IN}")
endif()
file(WRITE "${OUT}" "${appended}")
