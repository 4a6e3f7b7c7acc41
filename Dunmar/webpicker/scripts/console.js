// Runs a line typed in the console as a script of the page would run (in the page's global scope)
// and describes its value, or what it threw, in at most `limit` UTF-16 units; `more` counts what
// was left out. The description is made here, so that a value of any size (a string of ten
// million characters, a function's whole source) crosses the channel already cut.
(function (source, limit) {
    function cut(text) {
        if (text.length <= limit) return {text: text, more: 0};
        var end = limit;
        var last = text.charCodeAt(end - 1);
        if (last >= 0xD800 && last <= 0xDBFF) end -= 1; // never half a surrogate pair
        return {text: text.slice(0, end), more: text.length - end};
    }
    // What a value reads as; the page's own conversions may throw.
    function describe(value) {
        switch (typeof value) {
        case 'undefined': return 'undefined';
        case 'string': return null; // quoted by the caller, around the part that is kept
        case 'number': return Object.is(value, -0) ? '-0' : String(value);
        case 'boolean': return String(value);
        case 'bigint': return String(value) + 'n';
        case 'symbol': return value.toString();
        case 'function': return Function.prototype.toString.call(value);
        }
        return value === null ? 'null' : '{…}';
    }
    function thrownText(error) {
        try {
            if (error instanceof Error && typeof error.stack === 'string') return error.stack;
            if (typeof error === 'string') return '"' + error + '"';
            return describe(error) === '{…}' ? String(error) : describe(error);
        } catch (e) {
            return Object.prototype.toString.call(error);
        }
    }
    var value;
    try {
        value = (0, eval)(source);
    } catch (error) {
        var failed = cut(thrownText(error));
        failed.kind = 'error';
        return failed;
    }
    var answer;
    try {
        if (typeof value === 'string') {
            answer = cut(value);
            answer.text = '"' + answer.text + (answer.more ? '' : '"');
        } else {
            answer = cut(describe(value));
        }
    } catch (error) {
        answer = cut(thrownText(error));
        answer.kind = 'error';
        return answer;
    }
    answer.kind = 'value';
    return answer;
})
