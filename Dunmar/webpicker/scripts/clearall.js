// Ends picking and takes off the tints the picker drew; the marks stay. Only what the picker drew
// goes: the page's own inline styles (a shadow, an outline of its own) are left as they are.
(function () {
    window.__pkPickerActive = false;
    if (typeof window.__pkPickerStop === 'function') window.__pkPickerStop();
    var s = document.getElementById('__pk_picker_style');
    if (s) s.remove();
    if (window.__pkTints) window.__pkTints.takeOffAll();
})
