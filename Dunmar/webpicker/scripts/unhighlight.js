// Takes pick `id`'s tint off, giving the element back the style attribute it had.
(function (id, selector) {
    var el = document.querySelector('[data-pk-pick-' + id + ']');
    if (!el && selector) {
        try { el = document.querySelector(selector); } catch (e) {}
    }
    if (!el) return;
    var tints = window.__pkTints instanceof Map ? window.__pkTints : null;
    if (tints && tints.has(el)) {
        var style = tints.get(el);
        tints.delete(el);
        if (style === null) el.removeAttribute('style');
        else el.setAttribute('style', style);
        return;
    }
    el.style.boxShadow = '';
})
