#include "localisation/KeyNames.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PushToTalkKeys.h"

QString pushToTalkKeyName(long long index) {
    const pushtotalk::Key& key = pushtotalk::key(index);
    // The right Control and Alt keys have names of their own in each language; F13 is F13.
    if (key.matches(0xffe4)) return qs(Loc::pttRightCtrl());
    if (key.matches(0xffea)) return qs(Loc::pttRightAlt());
    return key.name;
}
