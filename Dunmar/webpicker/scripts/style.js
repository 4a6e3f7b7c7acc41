// A one-line summary of pick `id`'s computed style, at most `limit` UTF-16 units (a page names its
// fonts as long as it likes); null when the element is gone.
(function (id, limit) {
    var el = document.querySelector('[data-pk-pick-' + id + ']');
    if (!el) return null;
    var s = getComputedStyle(el);
    var ff = s.fontFamily.split(',')[0].replace(/['"]/g, '').trim();
    var out = s.fontSize + ' ' + ff + ' | ' + s.color + ' bg:' + s.backgroundColor;
    if (s.borderRadius !== '0px') out += ' r:' + s.borderRadius;
    if (out.length > limit) {
        var end = limit - 1;
        var last = out.charCodeAt(end - 1);
        if (last >= 0xD800 && last <= 0xDBFF) end -= 1;
        out = out.slice(0, end) + '…';
    }
    return out;
})
