// Waits for the user to pick one element and records it for the sidebar's poll. The browser itself
// takes the click (its inspect mode, which also draws the highlight under the pointer), before the
// page could see any of it, and names the element to the pick-node script, which hands it to
// `__pkPickElement` here. The selector and path it records are at most `pathLimit` UTF-16 units
// long: a longer one is never cut (it would find another element, or none), a shorter form is taken
// instead, or none.
(function (pathLimit) {
    if (window.__pkPickerActive === true) return 'already_active';
    window.__pkPickerActive = true;
    window.__pkPickedHTML = null;

    var style = document.createElement('style');
    style.id = '__pk_picker_style';
    style.textContent = '* { cursor: crosshair !important; }';
    (document.head || document.documentElement).appendChild(style);

    // Whether `selector` finds `e` and nothing else in the page, as the copied selector will be used.
    function selectsOnly(selector, e) {
        if (!selector) return false;
        try {
            var found = document.querySelectorAll(selector);
            return found.length === 1 && found[0] === e;
        } catch (x) {
            return false;
        }
    }
    // The same for an XPath, evaluated from the document.
    function findsOnly(path, e) {
        try {
            var found = document.evaluate(path, document, null, 7 /* ordered snapshot */, null);
            return found.snapshotLength === 1 && found.snapshotItem(0) === e;
        } catch (x) {
            return false;
        }
    }

    function sameTagSiblings(e) {
        var parent = e.parentElement;
        if (!parent) return [e];
        return Array.prototype.filter.call(parent.children, function (c) { return c.tagName === e.tagName; });
    }
    function childIndex(e) {
        return Array.prototype.indexOf.call(e.parentElement.children, e) + 1;
    }
    // The element's own name: SVG keeps its capitals (linearGradient), which tagName would not.
    function cssName(e) {
        return CSS.escape(e.localName);
    }

    // The short form: the id, else the way up to the nearest ancestor with an id (or to the body),
    // indexed where a tag repeats among siblings, with up to two classes of each step unless
    // `withClasses` is false. The page's own escaping keeps ids that start with a digit or hold
    // line breaks valid. The steps, to be joined.
    function shortCssSteps(e, withClasses) {
        if (e.id) return ['#' + CSS.escape(e.id)];
        var segments = [];
        while (e && e.nodeType === 1 && e !== document.body) {
            var seg = cssName(e);
            if (e.parentElement && sameTagSiblings(e).length > 1) seg += ':nth-child(' + childIndex(e) + ')';
            if (withClasses && e.classList && e.classList.length)
                seg += '.' + Array.prototype.slice.call(e.classList, 0, 2).map(CSS.escape).join('.');
            if (e.id) {
                segments.unshift('#' + CSS.escape(e.id));
                break;
            }
            segments.unshift(seg);
            e = e.parentElement;
        }
        return segments;
    }
    // The long form, for when the short one finds another element too (an id used twice, a class
    // path that repeats): every step indexed, up to an ancestor whose id no other element has
    // (when ids are used), else from the root.
    function fullCssSteps(e, useIds) {
        var segments = [];
        for (; e && e.nodeType === 1; e = e.parentElement) {
            if (useIds && e.id && e.id.length < pathLimit && selectsOnly('#' + CSS.escape(e.id), e)) {
                segments.unshift('#' + CSS.escape(e.id));
                break;
            }
            if (!e.parentElement) {
                segments.unshift(':root');
                break;
            }
            segments.unshift(cssName(e) + ':nth-child(' + childIndex(e) + ')');
        }
        return segments;
    }
    function fits(path) {
        return path.length > 0 && path.length <= pathLimit;
    }
    // A selector that finds the element and no other, or none at all: a selector that led to
    // another element would be worse than none. Ids the page made very long are left out. The
    // forms that read best come first; an element deep in the page, whose way there does not fit
    // the limit written out, gets the same ways without the spaces around each step, then without
    // the classes. None fits (`tooLong` says so, with the shortest form's length): the row says why.
    function cssPath(e) {
        var ways = [shortCssSteps(e, true), fullCssSteps(e, true), fullCssSteps(e, false)];
        var candidates = ways.map(function (w) { return w.join(' > '); })
                             .concat(ways.map(function (w) { return w.join('>'); }))
                             .concat([shortCssSteps(e, false).join('>')]);
        var shortest = 0;
        for (var i = 0; i < candidates.length; i++) {
            if (!selectsOnly(candidates[i], e)) continue;
            if (fits(candidates[i])) return {selector: candidates[i]};
            if (!shortest || candidates[i].length < shortest) shortest = candidates[i].length;
        }
        return shortest ? {selector: '', tooLong: shortest} : {selector: ''};
    }

    // The elements among `context`'s children that `test` selects, in document order.
    function xpathChildren(test, context) {
        try {
            var found = document.evaluate(test, context, null, 7, null);
            var out = [];
            for (var i = 0; i < found.snapshotLength; i++) out.push(found.snapshotItem(i));
            return out;
        } catch (x) {
            return [];
        }
    }
    // One step of the path: the element's name where the page's XPath finds it by that name (HTML
    // elements of an HTML document), else a test of the local name (SVG, MathML, XML), else any
    // element; with its position among the siblings the test selects whenever there is more than
    // one, [1] included.
    function xpathStep(e, simple) {
        var context = e.parentNode || document;
        var name = e.localName;
        var tests = [];
        if (!simple) {
            if (e.namespaceURI === 'http://www.w3.org/1999/xhtml' && /^[A-Za-z_][A-Za-z0-9_.-]*$/.test(name))
                tests.push(name);
            if (name.indexOf("'") < 0)
                tests.push("*[local-name()='" + name + "']");
            else if (name.indexOf('"') < 0)
                tests.push('*[local-name()="' + name + '"]');
        }
        tests.push('*');
        for (var t = 0; t < tests.length; t++) {
            var siblings = xpathChildren(tests[t], context);
            var at = siblings.indexOf(e);
            if (at >= 0) return tests[t] + (siblings.length > 1 ? '[' + (at + 1) + ']' : '');
        }
        return null;
    }
    // All the way to the document, so that the path selects the element in an HTML document; the
    // plain form of every step ("*[2]") where the named one does not lead back to the element.
    function xpath(target) {
        for (var simple = 0; simple < 2; simple++) {
            var steps = [];
            for (var e = target; e && e.nodeType === 1; e = e.parentNode) {
                var step = xpathStep(e, simple === 1);
                if (step === null) {
                    steps = null;
                    break;
                }
                steps.unshift(step);
            }
            if (steps === null) continue;
            var path = '/' + steps.join('/');
            if (fits(path) && findsOnly(path, target)) return path;
        }
        return '';
    }

    // The element's markup as the page has it: the marks of earlier picks and a pick row's tint
    // are taken off while the markup is read, and put back at once.
    function pageMarkup(target) {
        var undo = [];
        var marked = document.evaluate("descendant-or-self::*[@*[starts-with(name(),'data-pk-pick')]]",
                                       target, null, 7, null);
        for (var i = 0; i < marked.snapshotLength; i++) {
            var el = marked.snapshotItem(i);
            Array.prototype.slice.call(el.attributes).forEach(function (a) {
                if (a.name !== 'data-pk-picked' && !/^data-pk-pick-[0-9]+$/.test(a.name)) return;
                undo.push([el, a.name, a.value]);
                el.removeAttribute(a.name);
            });
        }
        var markup = window.__pkTints ? window.__pkTints.without(target, function () { return target.outerHTML; })
                                      : target.outerHTML;
        for (var k = undo.length - 1; k >= 0; k--) undo[k][0].setAttribute(undo[k][1], undo[k][2]);
        return markup;
    }

    // At most 500 UTF-16 units, never half a surrogate pair.
    function visibleText(e) {
        var text = (typeof e.innerText === 'string' ? e.innerText : '').trim();
        if (text.length > 500) {
            text = text.slice(0, 500);
            var last = text.charCodeAt(499);
            if (last >= 0xD800 && last <= 0xDBFF) text = text.slice(0, 499);
        }
        return text;
    }

    // The element the browser named, recorded as the click on it used to be: the markup, a selector
    // and a path that lead back to it, its visible text. A node inside a shadow tree is its outermost
    // host, which the page's own queries can reach.
    function pick(target) {
        if (window.__pkPickerActive !== true || !target) return 'inactive';
        if (target.nodeType !== 1) target = target.parentElement;
        while (target && target.getRootNode() !== document && target.getRootNode().host)
            target = target.getRootNode().host;
        if (!target || target.nodeType !== 1) return 'inactive';
        stop();
        var old = document.querySelector('[data-pk-picked]');
        if (old) old.removeAttribute('data-pk-picked');
        window.__pkPickedHTML = pageMarkup(target);
        target.setAttribute('data-pk-picked', '1');
        var css = cssPath(target);
        var meta = {selector: css.selector, innerText: visibleText(target), xpath: xpath(target)};
        if (css.tooLong) meta.selectorTooLong = css.tooLong;
        window.__pkPickedMeta = JSON.stringify(meta);
        window.__pkPickerActive = false;
        return 'picked';
    }
    // Undoes what the picker put into the page; the reset, clear-all and clean-up scripts call it too.
    function stop() {
        if (style.parentNode) style.parentNode.removeChild(style);
        if (window.__pkPickerStop === stop) window.__pkPickerStop = null;
        if (window.__pkPickElement === pick) window.__pkPickElement = null;
    }
    window.__pkPickerStop = stop;
    window.__pkPickElement = pick;
    return 'started';
})
