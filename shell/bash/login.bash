# Once the user has chosen a prompt theme, Dunmar starts bash as "bash --login --noprofile --posix"
# with ENV naming this file. A login bash reads nothing of ours after the user's profile, so the
# theme could not load, or the user's files would draw their own prompt over it; but a bash that
# starts in POSIX mode reads the file ENV names and nothing else. This file leaves POSIX mode at
# once, undoes what starting in it changed, reads what a login bash reads, in the same order, and
# then loads the theme. The shell stays a login shell: "logout" works, ~/.bash_logout runs, and
# ~/.bashrc is read only when the user's profile reads it.

set +o posix
# Starting in POSIX mode set these, and leaving it does not undo them: back to what a login bash
# has. A MAILCHECK from the environment (exported) is the user's and stays.
unset POSIXLY_CORRECT
if [ "${MAILCHECK-}" = 600 ] && [ "${MAILCHECK@a}" = i ]; then
    MAILCHECK=60
fi
# POSIX mode turned inherit_errexit on, and leaving it turned shift_verbose off, whatever the
# BASHOPTS of the environment asked for (DUNMAR_USER_BASHOPTS hands it over): both as bash sets
# them from it.
case ":${DUNMAR_USER_BASHOPTS-}:" in
    *:inherit_errexit:*) ;;
    *) shopt -u inherit_errexit ;;
esac
case ":${DUNMAR_USER_BASHOPTS-}:" in
    *:shift_verbose:*) shopt -s shift_verbose ;;
esac
unset DUNMAR_USER_BASHOPTS

# ENV is the user's again (DUNMAR_USER_ENV hands it over; unset when the user had none).
if [ -n "${DUNMAR_USER_ENV+set}" ]; then
    ENV=$DUNMAR_USER_ENV
    unset DUNMAR_USER_ENV
else
    unset ENV
fi

# Whether bash would read the file: it goes on to the next one only when opening fails because
# nothing is there. Anything else (no permission, a loop of links, a link through a file, a
# directory) is there: reading it reports the error and ends the search, as in bash.
__dunmar_is_there() {
    [ -e "$1" ] && return 0
    # A name that is not a link, in a folder that can be searched, is simply missing.
    if [ ! -L "$1" ] && [ -d "${1%/*}/" ] && [ -x "${1%/*}/" ]; then
        return 1
    fi
    # Otherwise compare the reason the open fails with that of a name that is surely missing
    # (a file that is not in our folder), in the words of the system's own messages.
    local missing=${BASH_SOURCE[0]%/*}/.missing reason missingReason
    reason=$({ : <"$1"; } 2>&1) && return 0
    missingReason=$({ : <"$missing"; } 2>&1)
    [ "${reason##*"$1": }" != "${missingReason##*"$missing": }" ]
}

# As bash itself does: /etc/profile, then the first of the user's three files that is there. The
# user's files are read here, at the top level, so that what they declare is global as always.
if __dunmar_is_there /etc/profile; then
    . /etc/profile
fi
if __dunmar_is_there ~/.bash_profile; then
    unset -f __dunmar_is_there
    . ~/.bash_profile
elif __dunmar_is_there ~/.bash_login; then
    unset -f __dunmar_is_there
    . ~/.bash_login
elif __dunmar_is_there ~/.profile; then
    unset -f __dunmar_is_there
    . ~/.profile
fi
unset -f __dunmar_is_there

__dunmar_shell_dir=${BASH_SOURCE[0]%/*}/..
if [ -r "$__dunmar_shell_dir/themes/pk-theme-loader.sh" ]; then
    . "$__dunmar_shell_dir/themes/pk-theme-loader.sh"
fi
unset __dunmar_shell_dir
