// Opens the browser's inspect page in a new tab, with the browser's own window.open: the page may
// have replaced its own.
(function () {
    window.open('chrome://inspect', '_blank');
})
