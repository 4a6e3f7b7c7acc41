# See .zshenv: the user's .zprofile, then back here.
if (( ${+__dunmar_user_zdotdir} )); then ZDOTDIR=$__dunmar_user_zdotdir; else unset ZDOTDIR; fi
if [[ -r "${ZDOTDIR:-$HOME}/.zprofile" ]]; then
    source "${ZDOTDIR:-$HOME}/.zprofile"
fi
if (( ${+ZDOTDIR} )); then __dunmar_user_zdotdir=$ZDOTDIR; else unset __dunmar_user_zdotdir; fi
ZDOTDIR=$__dunmar_zdotdir
