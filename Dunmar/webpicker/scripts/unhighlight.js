// Takes pick `id`'s tint off: the picker's own shadow, and nothing the page set (see highlight.js).
(function (id) {
    if (window.__pkTints) window.__pkTints.takeOff(id);
})
