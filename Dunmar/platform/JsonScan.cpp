/*
 * Walks JSON text byte by byte with a Scanner that keeps one offset and the first problem noted
 * since its last reset, and `scan` drives it over the items of the top object or array one by one.
 * For each item `scan` clears the problem, reads the name and value, and records their offsets
 * with whatever problem the scanner noted meanwhile. A syntax error anywhere ends the whole scan
 * with none. Names are compared after their escapes are read, through `nameKey`: inside nested
 * objects by a set per open object, and among the top members by the index of the last item of
 * each name.
 */
#include "platform/JsonScan.h"

#include "platform/Utf8Sequence.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <charconv>

namespace jsonscan {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A name as a reader compares it: "a" and "\u0061" are one name.
QByteArray nameKey(QByteArrayView quoted) {
    if (!quoted.contains('\\')) return quoted.toByteArray();
    QJsonParseError error{};
    // Brackets around the quoted name make it a JSON array of one string, which QJsonDocument
    // reads with its escapes resolved.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + quoted.toByteArray() + "]", &error);
    // A name the reader refuses keeps its bytes as written, so it still compares equal with a name
    // written the same way.
    if (error.error != QJsonParseError::NoError) return quoted.toByteArray();
    return doc.array().at(0).toString().toUtf8();
}

// Whether a number whose digits and exponent read as out of range is too large (not too small,
// which reads as zero). `text` is a well-formed JSON number.
bool tooLarge(QByteArrayView text) {
    qsizetype i = text.startsWith('-') ? 1 : 0;
    qsizetype exponentAt = text.size();
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] == 'e' || text[k] == 'E') exponentAt = k;
    const QByteArrayView mantissa = text.sliced(i, exponentAt - i);
    // The power of ten of the first digit that is not zero.
    const qsizetype point = mantissa.indexOf('.');
    const qsizetype integerDigits = point < 0 ? mantissa.size() : point;
    qsizetype magnitude = 0;
    bool found = false;
    for (qsizetype k = 0; k < mantissa.size() && !found; ++k) {
        if (mantissa[k] == '.' || mantissa[k] == '0') continue;
        // In "0.05" integerDigits is 1 and the 5 stands at k 3, so magnitude is -(3 - 1) = -2; in
        // "340" the 3 at k 0 gives 2.
        magnitude = k < integerDigits ? integerDigits - 1 - k : -(k - integerDigits);
        found = true;
    }
    // Every digit is zero, so the number is zero whatever its exponent.
    if (!found) return false; // zero
    long long exponent = 0;
    if (exponentAt < text.size()) {
        QByteArrayView digits = text.sliced(exponentAt + 1);
        const bool negative = digits.startsWith('-');
        if (digits.startsWith('-') || digits.startsWith('+')) digits = digits.sliced(1);
        // The cap keeps exponent * 10 from overflowing a long long on a long run of exponent
        // digits.
        for (const char c : digits) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // The sign of the real power of ten decides: 1e400 gives 0 + 400 > 0, too large; 0.001e-400
    // gives -3 - 400, too small.
    return exponent + magnitude > 0;
}

// Holds the text, the offset `i_` that every reading method starts from and moves past what it
// read, and the first problem noted. A false return leaves `i_` where reading stopped, which
// `scan` reports as `failedAt`.
class Scanner {
public:
    explicit Scanner(QByteArrayView text) : t_(text) {}

    qsizetype at() const { return i_; }
    void moveTo(qsizetype i) { i_ = i; }
    bool atEnd() const { return i_ >= t_.size(); }
    char peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    void skipBlanks() {
        while (i_ < t_.size() && isBlank(t_[i_])) ++i_;
    }

    Problem problem() const { return problem_; }
    void resetProblem() { problem_ = Problem::none; }
    // Only the first problem is kept, so an item reports the earliest one in its text.
    void note(Problem p) {
        if (problem_ == Problem::none) problem_ = p;
    }

    // A string at `at()`; past its closing quote.
    bool string() {
        if (peek() != '"') return false;
        ++i_;
        while (i_ < t_.size()) {
            const unsigned char c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) {
                // Not JSON, but the string still ends at its quote: the item that holds it is
                // set aside, not the whole file.
                note(Problem::controlCharacter);
                ++i_;
                continue;
            }
            if (c == '\\') {
                // A backslash as the last byte leaves the string unterminated.
                if (++i_ >= t_.size()) return false;
                const char e = t_[i_];
                if (e == 'u') {
                    // `i_` is on the u, so the four hex digits sit at i_+1 to i_+4, and the step
                    // of 5 lands just past them.
                    for (int k = 1; k <= 4; ++k)
                        if (i_ + k >= t_.size() || !isHex(t_[i_ + k])) return false;
                    i_ += 5;
                    continue;
                }
                // Any other escaped character is not JSON and ends the scan.
                if (!QByteArrayView("\"\\/bfnrt").contains(e)) return false;
                ++i_;
                continue;
            }
            if (c < 0x80) {
                ++i_;
                continue;
            }
            // A byte from 0x80 up starts a sequence: a length of 0 counts as not UTF-8, and the
            // byte is passed alone so the string can still find its closing quote.
            const qsizetype length = utf8::sequenceLengthAt(t_, i_);
            if (length == 0) {
                note(Problem::notUtf8);
                ++i_;
            } else {
                i_ += length;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool number() {
        const qsizetype start = i_;
        if (peek() == '-') ++i_;
        // A leading zero stands alone: in "012" the number ends after the 0, and the 1 then fails
        // where a comma or bracket is wanted.
        if (peek() == '0') {
            ++i_;
        } else if (isDigit(peek())) {
            while (isDigit(peek())) ++i_;
        } else {
            return false;
        }
        if (peek() == '.') {
            ++i_;
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++i_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            if (peek() == '+' || peek() == '-') ++i_;
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++i_;
        }
        const QByteArrayView text = t_.sliced(start, i_ - start);
        double value = 0;
        // The grammar above has already stopped `i_` at the number's end; from_chars only tells
        // whether a double can hold it.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Out of range covers both overflow and underflow; only overflow is noted, since a number
        // too small reads as zero.
        if (error == std::errc::result_out_of_range && tooLarge(text)) note(Problem::numberOutOfRange);
        // An out-of-range number is still well formed, so it is accepted.
        return end == text.data() + text.size() || error == std::errc::result_out_of_range;
    }

    // Only the word's bytes are checked: "trueish" reads "true" and leaves "ish", which then fails
    // where a comma or bracket is wanted.
    bool literal() {
        for (const char* word : {"true", "false", "null"}) {
            const QByteArrayView w(word);
            if (t_.sliced(i_).startsWith(w)) {
                i_ += w.size();
                return true;
            }
        }
        return false;
    }

    // One value at `at()` and everything inside it, without recursion; past its end.
    bool value() {
        // One open bracket, with the names already seen in it when it is an object; names are
        // compared per object, so one name in two sibling objects is no repeat.
        struct Frame {
            char open;
            QSet<QByteArray> names;
        };
        // An explicit stack stands in for recursion, so depth costs heap, not call stack; past
        // kMaxDepth the nesting is noted and still read to its end.
        std::vector<Frame> stack;
        // value: a value is expected; member: a name and its colon; after: a comma or the close of
        // the innermost bracket.
        enum class Want { value, member, after } want = Want::value;
        while (true) {
            // A value ends at its last byte: the blanks after it are not its own.
            if (want == Want::after && stack.empty()) return true;
            skipBlanks();
            switch (want) {
            case Want::value: {
                const char c = peek();
                if (c == '{' || c == '[') {
                    ++i_;
                    stack.push_back({c, {}});
                    // The item's own first bracket is depth 1, so the 257th nested bracket notes
                    // tooDeep.
                    if (int(stack.size()) > kMaxDepth) note(Problem::tooDeep);
                    skipBlanks();
                    // An empty container closes here, so want never becomes member or value before
                    // a `}` or `]`, which would then fail.
                    if (peek() == (c == '{' ? '}' : ']')) {
                        ++i_;
                        stack.pop_back();
                        want = Want::after;
                    } else {
                        want = c == '{' ? Want::member : Want::value;
                    }
                    continue;
                }
                const bool ok = c == '"' ? string() : (c == '-' || isDigit(c)) ? number() : literal();
                if (!ok) return false;
                want = Want::after;
                continue;
            }
            case Want::member: {
                const qsizetype start = i_;
                if (!string()) return false;
                const QByteArray name = nameKey(t_.sliced(start, i_ - start));
                if (stack.back().names.contains(name))
                    note(Problem::duplicateName);
                else
                    stack.back().names.insert(name);
                skipBlanks();
                if (peek() != ':') return false;
                ++i_;
                want = Want::value;
                continue;
            }
            case Want::after:
                if (peek() == ',') {
                    ++i_;
                    // After a comma an object wants a name and an array a value, so "[1,]" fails
                    // on the `]` where a value is wanted.
                    want = stack.back().open == '{' ? Want::member : Want::value;
                    continue;
                }
                // The close must match the innermost opener: "[1}" fails here.
                if (peek() == (stack.back().open == '{' ? '}' : ']')) {
                    ++i_;
                    stack.pop_back();
                    continue;
                }
                return false;
            }
        }
    }

private:
    QByteArrayView t_;
    qsizetype i_ = 0;
    Problem problem_ = Problem::none;
};

} // namespace

qsizetype bomLength(QByteArrayView text) {
    return text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

std::optional<Container> scan(QByteArrayView text, qsizetype* failedAt) {
    Scanner s(text);
    // Every failure reports the scanner's offset at that moment, the first byte that did not fit.
    const auto failed = [&s, failedAt]() -> std::optional<Container> {
        if (failedAt) *failedAt = s.at();
        return std::nullopt;
    };
    s.moveTo(bomLength(text));
    s.skipBlanks();
    Container container;
    // peek gives '\0' past the end, so empty or blank text fails here with failedAt at its end.
    container.open = s.peek();
    if (container.open != '{' && container.open != '[') return failed();
    const bool named = container.open == '{';
    const char close = named ? '}' : ']';
    container.openAt = s.at();
    s.moveTo(s.at() + 1);
    s.skipBlanks();
    // Maps a name, escapes read, to the index of its latest item, so a third repeat marks the
    // second, and the second has already marked the first.
    QHash<QByteArray, size_t> lastOfName;
    bool first = true;
    while (s.peek() != close) {
        if (!first) {
            if (s.peek() != ',') return failed();
            s.moveTo(s.at() + 1);
            s.skipBlanks();
        }
        first = false;
        Item item;
        item.start = s.at();
        // The problem noted while this item's name and value are read becomes its own.
        s.resetProblem();
        if (named) {
            if (!s.string()) return failed();
            // The name keeps its quotes and escapes as written; nameKey decodes it only for
            // comparing.
            item.name = text.sliced(item.start, s.at() - item.start).toByteArray();
            s.skipBlanks();
            if (s.peek() != ':') return failed();
            s.moveTo(s.at() + 1);
            s.skipBlanks();
        }
        item.valueStart = s.at();
        if (!s.value()) return failed();
        item.end = s.at();
        item.problem = s.problem();
        if (named) {
            const QByteArray key = nameKey(item.name);
            if (const auto it = lastOfName.constFind(key); it != lastOfName.constEnd()) {
                Item& earlier = container.items[*it];
                earlier.repeated = true;
                // A problem found earlier outranks the duplicate; `repeated` still marks the item.
                if (earlier.problem == Problem::none) earlier.problem = Problem::duplicateName;
            }
            lastOfName.insert(key, container.items.size());
        }
        container.items.push_back(std::move(item));
        s.skipBlanks();
        // Text that ends before the close fails at its end: "[1" fails at offset 2.
        if (s.atEnd()) return failed();
    }
    container.closeAt = s.at();
    s.moveTo(s.at() + 1);
    s.skipBlanks();
    // Only blanks may follow the close: "{} x" fails at the x, offset 3.
    if (!s.atEnd()) return failed();
    return container;
}

QString placeOf(QByteArrayView text, qsizetype offset) {
    // An offset outside the text is taken as its nearest end.
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArrayView before = text.first(offset);
    // lastIndexOf gives -1 when there is no line end, so the first line starts at 0.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype line = before.count('\n') + 1;
    // A character is a byte that does not continue a UTF-8 sequence.
    qsizetype column = 1;
    for (qsizetype i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

const char* describe(Problem problem) {
    switch (problem) {
    case Problem::none:
        return "";
    case Problem::notUtf8:
        return "not UTF-8";
    case Problem::controlCharacter:
        return "a control character in a string";
    case Problem::numberOutOfRange:
        return "a number out of range";
    case Problem::tooDeep:
        return "nested too deep";
    case Problem::duplicateName:
        return "a name written twice";
    }
    return "";
}

} // namespace jsonscan
