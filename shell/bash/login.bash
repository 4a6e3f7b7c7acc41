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
shopt -u inherit_errexit
if [ "${MAILCHECK-}" = 600 ] && [ "${MAILCHECK@a}" = i ]; then
    MAILCHECK=60
fi

# ENV is the user's again (DUNMAR_USER_ENV hands it over; unset when the user had none).
if [ -n "${DUNMAR_USER_ENV+set}" ]; then
    ENV=$DUNMAR_USER_ENV
    unset DUNMAR_USER_ENV
else
    unset ENV
fi

# As bash itself does: /etc/profile, then the first of the user's three files that exists (one
# that exists but cannot be read is reported and ends the search).
if [ -e /etc/profile ]; then
    . /etc/profile
fi
if [ -e ~/.bash_profile ]; then
    . ~/.bash_profile
elif [ -e ~/.bash_login ]; then
    . ~/.bash_login
elif [ -e ~/.profile ]; then
    . ~/.profile
fi

__dunmar_shell_dir=${BASH_SOURCE[0]%/*}/..
if [ -r "$__dunmar_shell_dir/themes/pk-theme-loader.sh" ]; then
    . "$__dunmar_shell_dir/themes/pk-theme-loader.sh"
fi
unset __dunmar_shell_dir
