# Sourced by the tests written in shell: need_programs <name>... ends the test at once, saying where
# a missing program comes from, for programs listed in test-programs.txt beside this file (a name the
# table does not list fails too: a program a test starts is listed there with its package).
need_programs() {
    local table program package
    table="$(dirname "${BASH_SOURCE[0]}")/test-programs.txt"
    for program in "$@"; do
        package=$(awk -v p="$program" '$1 == p { print $2; exit }' "$table")
        if [ -z "$package" ]; then
            echo "$(basename "$0"): $program is not in tests/support/test-programs.txt" >&2
            exit 1
        fi
        command -v "$program" >/dev/null || {
            echo "$(basename "$0"): $program is missing: scripts/install-deps installs it from package $package" >&2
            exit 1
        }
    done
}
