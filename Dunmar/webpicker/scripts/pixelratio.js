// Device pixels per CSS pixel (the screen's scale and the page's zoom), which a screenshot of the
// page is taken in.
(function () {
    return window.devicePixelRatio;
})
