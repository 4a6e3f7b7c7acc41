# See .zshenv: the user's .zshrc, then back here. A login shell reads .zlogin after this file, and
# loads the theme there; any other loads it now.
if (( ${+__dunmar_user_zdotdir} )); then ZDOTDIR=$__dunmar_user_zdotdir; else unset ZDOTDIR; fi
if [[ -r "${ZDOTDIR:-$HOME}/.zshrc" ]]; then
    source "${ZDOTDIR:-$HOME}/.zshrc"
fi
if (( ${+ZDOTDIR} )); then __dunmar_user_zdotdir=$ZDOTDIR; else unset __dunmar_user_zdotdir; fi
if [[ -o login ]]; then
    ZDOTDIR=$__dunmar_zdotdir
else
    source "${__dunmar_zdotdir%/*}/themes/pk-theme-loader.sh"
    unset __dunmar_zdotdir __dunmar_user_zdotdir
fi
