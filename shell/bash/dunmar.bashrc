# Dunmar starts bash with this file (--rcfile) once the user has chosen a prompt theme: a login bash
# reads no file of ours after the user's profile, so the theme would not load, or the user's files
# would draw their own prompt over it. This file reads what a login bash reads, in the same order,
# and then loads the theme, so the user's set-up runs as it always does and the theme comes last.

__dunmar_shell_dir=${BASH_SOURCE[0]%/*}/..

# A login bash reads ~/.bash_logout when it ends; so does this one. Set first: an EXIT trap of the
# user's own replaces it.
trap '[ -r ~/.bash_logout ] && . ~/.bash_logout' EXIT

if [ -r /etc/profile ]; then
    . /etc/profile
fi
if [ -r ~/.bash_profile ]; then
    . ~/.bash_profile
elif [ -r ~/.bash_login ]; then
    . ~/.bash_login
elif [ -r ~/.profile ]; then
    . ~/.profile
fi

if [ -r "$__dunmar_shell_dir/themes/pk-theme-loader.sh" ]; then
    . "$__dunmar_shell_dir/themes/pk-theme-loader.sh"
fi
unset __dunmar_shell_dir
