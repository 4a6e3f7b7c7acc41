// Tints pick `id` (or, when its mark is gone, the first match of its selector) in the pick's colour.
// The element's own style attribute is kept aside, so that taking the tint off gives the page back
// its markup as it was (no empty style="" left behind, the page's own shadow kept).
(function (id, selector, hex) {
    var el = document.querySelector('[data-pk-pick-' + id + ']');
    if (!el && selector) {
        try { el = document.querySelector(selector); } catch (e) {}
    }
    if (!el) return;
    if (!(window.__pkTints instanceof Map)) window.__pkTints = new Map();
    if (!window.__pkTints.has(el)) window.__pkTints.set(el, el.getAttribute('style'));
    var r = parseInt(hex.substr(1, 2), 16), g = parseInt(hex.substr(3, 2), 16), b = parseInt(hex.substr(5, 2), 16);
    el.style.boxShadow = 'inset 0 0 0 9999px rgba(' + r + ',' + g + ',' + b + ',0.22)';
    el.scrollIntoView({behavior: 'smooth', block: 'nearest'});
})
