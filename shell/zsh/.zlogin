# See .zshenv: the user's .zlogin, the last of their start-up files; then ZDOTDIR is theirs again
# (their .zlogout is read from there) and the theme loads.
if (( ${+__dunmar_user_zdotdir} )); then ZDOTDIR=$__dunmar_user_zdotdir; else unset ZDOTDIR; fi
if [[ -r "${ZDOTDIR:-$HOME}/.zlogin" ]]; then
    source "${ZDOTDIR:-$HOME}/.zlogin"
fi
source "${__dunmar_zdotdir%/*}/themes/pk-theme-loader.sh"
unset __dunmar_zdotdir __dunmar_user_zdotdir
