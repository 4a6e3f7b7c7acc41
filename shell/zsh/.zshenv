# Dunmar starts zsh with ZDOTDIR set to this folder once the user has chosen a prompt theme, so
# that the theme loads after the user's own start-up files. Each file here reads the user's file
# of the same name, with ZDOTDIR as the user has it (DUNMAR_USER_ZDOTDIR hands it over, unset when
# the user had none), and comes back here for the next; the last one gives ZDOTDIR back to the user
# and loads the theme. The user's files are read at the top level, never inside a function, so
# that what they declare is global as it always is.

__dunmar_zdotdir=$ZDOTDIR
if (( ${+DUNMAR_USER_ZDOTDIR} )); then
    ZDOTDIR=$DUNMAR_USER_ZDOTDIR
    unset DUNMAR_USER_ZDOTDIR
else
    unset ZDOTDIR
fi
if [[ -r "${ZDOTDIR:-$HOME}/.zshenv" ]]; then
    source "${ZDOTDIR:-$HOME}/.zshenv"
fi
if [[ -o interactive ]]; then
    # The user's ZDOTDIR as their .zshenv left it; the next files come from there.
    if (( ${+ZDOTDIR} )); then __dunmar_user_zdotdir=$ZDOTDIR; else unset __dunmar_user_zdotdir; fi
    ZDOTDIR=$__dunmar_zdotdir
else
    # No prompt to draw: the rest is the user's alone.
    unset __dunmar_zdotdir
fi
