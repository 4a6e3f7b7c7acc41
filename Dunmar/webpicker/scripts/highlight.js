// Tints pick `id` (or, when its mark is gone, the first match of its selector) in the pick's colour.
// The tint is the one thing the picker adds: a box shadow of its own in the element's inline style.
// Taking it off removes that shadow only, and only while it is still the picker's: whatever the page
// did to the element meanwhile (its display, its colour, a shadow of its own) stays. A shadow the
// page had inline before is the one value put back; and when the declarations are then those the
// page had, so is the attribute's own text (the browser writes "color: red" back as "color: red;").
(function (id, selector, hex) {
    var el = document.querySelector('[data-pk-pick-' + id + ']');
    if (!el && selector) {
        try { el = document.querySelector(selector); } catch (e) {}
    }
    if (!el) return;
    if (!window.__pkTints) window.__pkTints = makeTints();
    var r = parseInt(hex.substr(1, 2), 16), g = parseInt(hex.substr(3, 2), 16), b = parseInt(hex.substr(5, 2), 16);
    window.__pkTints.put(el, id, 'inset 0 0 0 9999px rgba(' + r + ',' + g + ',' + b + ',0.22)');
    el.scrollIntoView({behavior: 'smooth', block: 'nearest'});

    // The tints on the page, kept in the picker's world: element -> {id, ours, before, priority, text,
    // declarations}.
    function makeTints() {
        var tints = new Map();
        // Takes the picker's shadow off `el`; false when the shadow there is no longer the picker's.
        function lift(el, tint) {
            var style = el.style;
            if (style.getPropertyValue('box-shadow') !== tint.ours) return false;
            if (tint.before) style.setProperty('box-shadow', tint.before, tint.priority);
            else style.removeProperty('box-shadow');
            if (style.cssText === tint.declarations && el.getAttribute('style') !== tint.text) {
                if (tint.text === null) el.removeAttribute('style');
                else el.setAttribute('style', tint.text);
            }
            return true;
        }
        function drop(el) {
            var tint = tints.get(el);
            tints.delete(el);
            lift(el, tint);
        }
        return {
            put: function (el, id, shadow) {
                var tint = tints.get(el);
                if (!tint) {
                    tint = {before: el.style.getPropertyValue('box-shadow'),
                            priority: el.style.getPropertyPriority('box-shadow'),
                            text: el.getAttribute('style'),
                            declarations: el.style.cssText};
                    tints.set(el, tint);
                }
                tint.id = id;
                el.style.setProperty('box-shadow', shadow);
                tint.ours = el.style.getPropertyValue('box-shadow');
            },
            // Takes off the tint of pick `id`, wherever its element now is.
            takeOff: function (id) {
                Array.from(tints.keys()).forEach(function (el) {
                    if (tints.get(el).id === id) drop(el);
                });
            },
            takeOffAll: function () {
                Array.from(tints.keys()).forEach(drop);
            },
            // Runs `read` with the tints inside `root` off, and puts them back after.
            without: function (root, read) {
                var lifted = [];
                tints.forEach(function (tint, el) {
                    if (root.contains(el) && lift(el, tint)) lifted.push([el, tint]);
                });
                try {
                    return read();
                } finally {
                    lifted.forEach(function (pair) {
                        pair[0].style.setProperty('box-shadow', pair[1].ours);
                    });
                }
            }
        };
    }
})
