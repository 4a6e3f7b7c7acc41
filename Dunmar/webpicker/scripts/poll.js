// The element picked last with what the picker learnt of it, as JSON text; null while the picker
// waits for its click; "gone" when this document has neither (the page went elsewhere, and the
// picker with its document).
// The page can make an element's markup, id and classes as long as it likes: the markup and the
// visible text are cut at `markupLimit` and `pathLimit` UTF-16 units (never half a surrogate pair),
// and "htmlMore" counts what the markup lost. A selector or path longer than `pathLimit` is left
// out rather than cut: cut, it would lead elsewhere (the picker keeps its own within the limit), and
// "selectorTooLong" says how long the shortest way there was.
(function (markupLimit, pathLimit) {
    if (window.__pkPickedHTML === undefined || window.__pkPickedHTML === null)
        return window.__pkPickerActive === true ? null : 'gone';
    function cut(text, limit) {
        text = String(text);
        if (text.length <= limit) return {text: text, more: 0};
        var end = limit;
        var last = text.charCodeAt(end - 1);
        if (last >= 0xD800 && last <= 0xDBFF) end -= 1;
        return {text: text.slice(0, end), more: text.length - end};
    }
    var meta = {};
    try {
        if (window.__pkPickedMeta) meta = JSON.parse(window.__pkPickedMeta);
    } catch (e) {}
    var html = cut(window.__pkPickedHTML, markupLimit);
    var kept = {};
    if (typeof meta.innerText === 'string') kept.innerText = cut(meta.innerText, pathLimit).text;
    ['selector', 'xpath'].forEach(function (key) {
        if (typeof meta[key] === 'string' && meta[key].length <= pathLimit) kept[key] = meta[key];
    });
    // No selector because every way to the element is longer than the limit: how long the shortest is.
    if (typeof meta.selectorTooLong === 'number' && isFinite(meta.selectorTooLong))
        kept.selectorTooLong = Math.floor(meta.selectorTooLong);
    else if (typeof meta.selector === 'string' && meta.selector.length > pathLimit)
        kept.selectorTooLong = meta.selector.length;
    return JSON.stringify({html: html.text, htmlMore: html.more, meta: kept});
})
