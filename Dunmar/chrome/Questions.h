#pragma once

// Every question the program asks as a sheet over its window, by what its answers do. A sheet is
// made with the question it is, so that the list of sheets comes from here: whatever a new sheet's
// answers save, close or discard meets the tests of every question.
#define DUNMAR_QUESTIONS(X)                                                                                  \
    X(quit)                /* Quit Dunmar: ends the program */                                               \
    X(endPrograms)         /* closing a tab or pane, switching a shell, killing a program, an update's   \
                              restart: ends what runs in panes */                                        \
    X(unsavedChanges)      /* closing an editor tab: saves or discards its text */                           \
    X(unsavedReplace)      /* another file opening into an editor tab: saves or discards its text */        \
    X(changedOnDiskSave)   /* saving over a file another program changed: overwrites or reloads */         \
    X(encodingCannotHold)  /* saving text its file's encoding cannot hold: saves as UTF-8 */               \
    X(readOnlySave)        /* saving over a read-only file: saves anyway */                                 \
    X(changedOnDiskShow)   /* a tab comes back over a file changed meanwhile: reloads or keeps */           \
    X(recoveredText)       /* text an earlier run kept: opens it in tabs or discards it */                 \
    X(recoveryLost)        /* text an earlier run could not keep: nothing (the offer follows) */            \
    X(dictationPermission) /* no microphone: opens the sound settings */                                   \
    X(dictationTip)        /* the push-to-talk tip: nothing */                                             \
    X(about)               /* the program's name and version: nothing */

enum class Question {
#define DUNMAR_QUESTION_ENUMERATOR(name) name,
    DUNMAR_QUESTIONS(DUNMAR_QUESTION_ENUMERATOR)
#undef DUNMAR_QUESTION_ENUMERATOR
};

namespace questions {

// The question's name as written in code ("unsavedChanges"), for test output.
inline const char* name(Question question) {
    switch (question) {
#define DUNMAR_QUESTION_NAME(name)                                                                           \
    case Question::name:                                                                                     \
        return #name;
        DUNMAR_QUESTIONS(DUNMAR_QUESTION_NAME)
#undef DUNMAR_QUESTION_NAME
    }
    return "?";
}

// Every question, in the order above.
inline constexpr Question all[] = {
#define DUNMAR_QUESTION_VALUE(name) Question::name,
    DUNMAR_QUESTIONS(DUNMAR_QUESTION_VALUE)
#undef DUNMAR_QUESTION_VALUE
};

} // namespace questions
