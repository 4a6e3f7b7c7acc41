// Records the element the browser took the user's click on: `this` is the node its inspect mode
// named. The click itself never reached the page; only the picker waiting in this document records.
(function() {
var record = window.__pkPickElement;
if (typeof record !== 'function') return 'inactive';
return record(this);
})
