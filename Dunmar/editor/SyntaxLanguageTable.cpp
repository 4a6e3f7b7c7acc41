// The languages the editor colours, one row each, in the order a text's hints are tried.
#include "editor/SyntaxLanguageTable.h"

namespace syntaxlanguage {
namespace {

using namespace syntaxrules;

// Checks the trimmed text as it is, so case counts here: "<?XML" does not pass a "<?xml" prefix.
// Each prefix is read as Latin-1, which suits the plain ASCII hints given to it.
bool startsWithAny(QStringView s, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

// Same test against the lower-cased probe, for rows whose hints should match whatever the case.
// Their prefixes have to be written in lower case, or they can never match.
bool startsWithAny(const LowerCasedText& s, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (s.startsWith(p)) return true;
    return false;
}

// True on the first needle found, case-sensitive as above. An empty list gives false.
bool containsAny(QStringView s, std::initializer_list<const char*> needles) {
    for (const char* n : needles)
        if (s.contains(QLatin1String(n))) return true;
    return false;
}

// Passes the list to the lower-cased text itself, so a row's hint reads the same whichever form of
// the text it tests.
bool containsAny(const LowerCasedText& s, std::initializer_list<const char*> needles) {
    return s.containsAny(needles);
}

// True only when every needle occurs somewhere, in any order and anywhere in the text. An empty
// list gives true.
bool containsAll(QStringView s, std::initializer_list<const char*> needles) {
    for (const char* n : needles)
        if (!s.contains(QLatin1String(n))) return false;
    return true;
}

bool containsAll(const LowerCasedText& s, std::initializer_list<const char*> needles) {
    return s.containsAll(needles);
}

// The text before the first line feed, all of it when there is none.
QStringView firstLine(QStringView text) {
    // Example: "# Title\nbody" gives "# Title"; the line feed itself is left out of the view.
    const qsizetype feed = text.indexOf(u'\n');
    return feed < 0 ? text : text.first(feed);
}

// Lines with "key: value" among the first ten non-empty lines, not counting indented, commented
// or markup lines. Only those ten are looked at, however long the text.
int yamlLikeLines(QStringView text) {
    // Counts the lines that look like "key: value" among the lines looked at.
    int count = 0;
    // Counts the non-empty lines looked at, skipped ones included; it stops the loop at ten.
    int seen = 0;
    // `from` moves one past each line feed. After the last line it reaches size() or size() + 1,
    // and either ends the loop.
    for (qsizetype from = 0; from < text.size() && seen < 10;) {
        const qsizetype feed = text.indexOf(u'\n', from);
        // A last line with no line feed after it runs to the end of the text.
        const qsizetype end = feed < 0 ? text.size() : feed;
        const QStringView line = text.mid(from, end - from);
        from = end + 1;
        // Blank lines, as between two line feeds, do not use up one of the ten.
        if (line.isEmpty()) continue;
        ++seen;
        // Indented lines (nested keys or list items), comments and markup are counted as seen but
        // never as key lines. This keeps an HTML or indented text from passing on its nested "a:
        // b" lines.
        if (line.startsWith(u' ') || line.startsWith(u'#') || line.startsWith(u'<')) continue;
        // Needs a colon followed by a space. Example: "name: app\nversion: 1\n  nested: x\nkind:
        // pod" gives 3, since the indented line is skipped. "a:b" lines give 0.
        if (line.contains(QLatin1String(": "))) ++count;
    }
    return count;
}

} // namespace

// Built once, on the first call, as a function-local static. Every later call, and every pointer
// rowOf hands out, refers to that same vector for the rest of the run.
const std::vector<LanguageRow>& languageTable() {
    static const std::vector<LanguageRow> table =
        {
            {SyntaxLanguage::shell,
             {},
             {"sh", "bash", "zsh", "fish", "ksh"},
             [](const ContentProbe& p) {
                 // Any text starting with one of these shebang prefixes is shell. This is the
                 // first row, so no later row's hints are tried for it.
                 return startsWithAny(p.trimmed, {"#!/bin/", "#!/usr/bin/env"});
             },
             {
                 {0, TokenKind::comment, R"re(#[^\n]*)re"},
                 {0, TokenKind::string, R"re("(?:[^"\\]|\\.)*")re"},
                 {0, TokenKind::string, R"re('[^']*')re"},
                 {0, TokenKind::variable, R"re(\$\{?[\w@#?*!-]+\}?)re"},
                 {0, TokenKind::number, R"re(\b\d+\b)re"},
                 {0, TokenKind::keyword,
                  R"re(\b(if|then|else|elif|fi|for|while|do|done|case|esac|in|function|return|export|local|declare|readonly|source|unset|shift|break|continue|exit)\b)re"},
                 {0, TokenKind::function,
                  R"re(\b(echo|printf|read|test|exec|eval|cd|ls|grep|sed|awk|cat|rm|mv|cp|mkdir|chmod|chown|find|sort|uniq|cut|tr|head|tail|wc|curl|wget|git|sudo|apt|brew|pip|npm|make)\b)re"},
             }},
            {SyntaxLanguage::html,
             {},
             {"html", "htm"},
             [](const ContentProbe& p) {
                 // Checked on the lower-cased text, so "<!DOCTYPE HTML>" and "<HTML>" both pass.
                 // This row comes before xml, but its prefixes never start with "<?". A text
                 // starting "<?xml" is left to the xml row.
                 return startsWithAny(p.lower, {"<!doctype html", "<html"});
             },
             {
                 {kDotMatchesLineSeparators, TokenKind::comment, R"re(<!--[\s\S]*?-->)re"},
                 {kCaseInsensitive, TokenKind::keyword, R"re(<!DOCTYPE[^>]*>)re"},
                 {kDotMatchesLineSeparators, TokenKind::tag, R"re(</?[\w:-]+)re"},
                 {kDotMatchesLineSeparators, TokenKind::attribute, R"re(\b[\w:-]+(?=\s*=))re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re("[^"]*"|'[^']*')re"},
             }},
            {SyntaxLanguage::xml,
             {},
             {"xml", "svg", "plist", "xhtml"},
             [](const ContentProbe& p) {
                 // Case-sensitive on the trimmed text: "<?xml" or "<plist" must open it exactly as
                 // written.
                 return startsWithAny(p.trimmed, {"<?xml", "<plist"});
             },
             {
                 {kDotMatchesLineSeparators, TokenKind::comment, R"re(<!--[\s\S]*?-->)re"},
                 {kDotMatchesLineSeparators, TokenKind::verbatim, R"re(<!\[CDATA\[[\s\S]*?\]\]>)re"},
                 {kDotMatchesLineSeparators, TokenKind::annotation, R"re(<\?[\s\S]*?\?>)re"},
                 {kCaseInsensitive, TokenKind::keyword, R"re(<!DOCTYPE[^>]*>)re"},
                 {kDotMatchesLineSeparators, TokenKind::tag, R"re(</?[\w:.-]+)re"},
                 {kDotMatchesLineSeparators, TokenKind::attribute, R"re([\w:.-]+(?=\s*=))re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re("[^"]*"|'[^']*')re"},
             }},
            {SyntaxLanguage::json,
             {},
             {"json"},
             [](const ContentProbe& p) {
                 // Both an opening bracket and a quote directly followed by a colon are needed.
                 // Example: {"a": 1} passes. "{}" and ["x", "y"] do not, and neither does {"a" :
                 // 1} with a space before the colon.
                 return startsWithAny(p.trimmed, {"{", "["}) && p.lower.contains("\":");
             },
             {
                 {kDotMatchesLineSeparators, TokenKind::string, R"re("[^"\\]*(?:\\.[^"\\]*)*")re"},
                 {kDotMatchesLineSeparators, TokenKind::number, R"re(-?\b\d+\.?\d*([eE][+-]?\d+)?\b)re"},
                 {kDotMatchesLineSeparators, TokenKind::keyword, R"re(\b(true|false|null)\b)re"},
                 {kDotMatchesLineSeparators, TokenKind::punctuation, R"re([{}\[\]:,])re"},
                 {kDotMatchesLineSeparators, TokenKind::key, R"re("[^"\\]*(?:\\.[^"\\]*)*"(?=\s*:))re"},
             }},
            {SyntaxLanguage::sql,
             {},
             {"sql"},
             [](const ContentProbe& p) {
                 // Each hint ends in a space or names a second word, so "selection" does not count
                 // as SQL. Lower-casing lets "SELECT * FROM t" pass.
                 return startsWithAny(p.lower, {"select ", "insert into", "create table", "drop table",
                                                "update ", "delete from"});
             },
             {
                 {0, TokenKind::comment, R"re(--[^\n]*)re"},
                 {kDotMatchesLineSeparators, TokenKind::comment, R"re(\/\*[\s\S]*?\*\/)re"},
                 {0, TokenKind::string, R"re('(?:[^'\\]|\\.)*')re"},
                 {0, TokenKind::number, R"re(\b\d+\.?\d*\b)re"},
                 {kCaseInsensitive, TokenKind::type,
                  R"re(\b(INT|INTEGER|BIGINT|SMALLINT|TINYINT|FLOAT|DOUBLE|DECIMAL|NUMERIC|REAL|CHAR|VARCHAR|TEXT|BLOB|BOOLEAN|BOOL|DATE|DATETIME|TIMESTAMP|TIME|YEAR|BINARY|VARBINARY|JSON|UUID|SERIAL)\b)re"},
                 {kCaseInsensitive, TokenKind::keyword,
                  R"re(\b(SELECT|FROM|WHERE|INSERT|INTO|VALUES|UPDATE|SET|DELETE|CREATE|DROP|ALTER|TABLE|DATABASE|INDEX|VIEW|TRIGGER|PROCEDURE|FUNCTION|PRIMARY|FOREIGN|KEY|REFERENCES|UNIQUE|NOT|NULL|DEFAULT|AUTO_INCREMENT|ON|OFF|JOIN|INNER|LEFT|RIGHT|OUTER|FULL|CROSS|UNION|ALL|DISTINCT|AS|IN|EXISTS|BETWEEN|LIKE|ILIKE|IS|AND|OR|ORDER|BY|GROUP|HAVING|LIMIT|OFFSET|ASC|DESC|BEGIN|COMMIT|ROLLBACK|TRANSACTION|CONSTRAINT|CHECK|CASCADE|RESTRICT|IF|THEN|ELSE|END|CASE|WHEN|WITH|RECURSIVE)\b)re"},
                 {kCaseInsensitive, TokenKind::function,
                  R"re(\b(COUNT|SUM|AVG|MIN|MAX|COALESCE|NULLIF|IFNULL|NOW|CURDATE|DATE_FORMAT|SUBSTRING|LENGTH|UPPER|LOWER|TRIM|CONCAT|REPLACE|ROUND|FLOOR|CEIL|ABS|MOD|CAST|CONVERT)\b)re"},
             }},
            {SyntaxLanguage::python,
             {},
             {"py", "pyw"},
             [](const ContentProbe& p) {
                 // Two ways in. The first is "def " anywhere plus an import, a print call or
                 // "self.". The second is a text opening with "import " that has some later line
                 // starting with "def " or "class ". Example: "import os\nclass A:" passes by the
                 // second.
                 return (p.lower.contains("def ") &&
                         containsAny(p.lower, {"import ", "print(", "self."})) ||
                        (p.lower.startsWith("import ") &&
                         containsAny(p.lower, {"\ndef ", "\nclass "}));
             },
             {
                 {0, TokenKind::comment, R"re(#[^\n]*)re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re(\"\"\"[\s\S]*?\"\"\"|'''[\s\S]*?''')re"},
                 {0, TokenKind::string, R"re("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*')re"},
                 {0, TokenKind::number, R"re(\b\d+\.?\d*([eE][+-]?\d+)?\b)re"},
                 {0, TokenKind::annotation, R"re(@[\w.]+)re"},
                 {0, TokenKind::keyword,
                  R"re(\b(False|None|True|and|as|assert|async|await|break|class|continue|def|del|elif|else|except|finally|for|from|global|if|import|in|is|lambda|nonlocal|not|or|pass|raise|return|try|while|with|yield)\b)re"},
                 {0, TokenKind::function,
                  R"re(\b(print|len|range|type|int|str|float|list|dict|set|tuple|bool|open|super|self|cls|abs|all|any|bin|chr|dir|enumerate|filter|format|getattr|hasattr|hex|input|isinstance|issubclass|iter|map|max|min|next|oct|ord|repr|reversed|round|setattr|slice|sorted|sum|vars|zip)\b)re"},
             }},
            {SyntaxLanguage::swift,
             {},
             {"swift"},
             [](const ContentProbe& p) {
                 // A framework import decides on its own. Otherwise all three of "func ", "var "
                 // and "let " must appear, each with its trailing space. This row is tried before
                 // javascript, so a text holding all three is named swift here.
                 return containsAny(p.lower, {"import foundation", "import uikit", "import swiftui",
                                              "import appkit"}) ||
                        containsAll(p.lower, {"func ", "var ", "let "});
             },
             {
                 {kDotMatchesLineSeparators, TokenKind::comment, R"re(\/\*[\s\S]*?\*\/)re"},
                 {0, TokenKind::comment, R"re(\/\/[^\n]*)re"},
                 {0, TokenKind::string, R"re(#"[^"]*"#)re"},
                 {0, TokenKind::string, R"re(\"(?:[^"\\]|\\.)*\")re"},
                 {0, TokenKind::number, R"re(\b\d+\.?\d*\b)re"},
                 {0, TokenKind::annotation, R"re(@\w+)re"},
                 {0, TokenKind::type, R"re(\b[A-Z][A-Za-z0-9]*\b)re"},
                 {0,
                  TokenKind::keyword, R"re(\b(actor|any|as|associatedtype|async|await|break|case|catch|class|continue|defer|default|deinit|do|else|enum|extension|fallthrough|false|fileprivate|final|for|func|get|guard|if|import|in|indirect|infix|init|inout|internal|is|lazy|let|mutating|nil|nonisolated|nonmutating|open|operator|optional|override|postfix|prefix|private|protocol|public|repeat|required|rethrows|return|self|Self|set|some|static|struct|subscript|super|switch|throw|throws|true|try|typealias|unowned|var|weak|where|while|willSet|didSet)\b)re"},
                 {0, TokenKind::function, R"re(\b[a-z_]\w*(?=\s*\())re"},
             }},
            {SyntaxLanguage::yaml,
             {},
             {"yml", "yaml"},
             [](const ContentProbe& p) {
                 // A leading document marker must be followed directly by a line feed. Otherwise
                 // three key lines among the first ten non-empty ones are needed (see
                 // yamlLikeLines).
                 return p.trimmed.startsWith(QLatin1String("---\n")) || yamlLikeLines(p.trimmed) >= 3;
             },
             {
                 {0, TokenKind::comment, R"re(#[^\n]*)re"},
                 {kAnchorsMatchLines, TokenKind::meta, R"re(^---$|^\.\.\.$)re"},
                 {0, TokenKind::annotation, R"re([&*][\w]+)re"},
                 {0, TokenKind::meta, R"re(![\w!/]+)re"},
                 {0, TokenKind::string, R"re(\"[^"]*\"|'[^']*')re"},
                 {0, TokenKind::keyword, R"re(\b(true|false|null|yes|no|on|off|~)\b)re"},
                 {0, TokenKind::number, R"re(\b-?\d+\.?\d*([eE][+-]?\d+)?\b)re"},
                 {kAnchorsMatchLines, TokenKind::key, R"re(^[\s-]*[\w\s.-]+(?=\s*:))re", LinearForm::yamlKey},
             }},
            {SyntaxLanguage::toml,
             {},
             {"toml"},
             [](const ContentProbe& p) {
                 // Needs a line that starts with "[" after the first line, plus an assignment with
                 // a space on each side. Example: "[core]\nname = x\n[user]\nid = 1" passes here.
                 // Because toml is tried before ini, such a text is named toml.
                 return containsAll(p.trimmed, {"\n[", " = "});
             },
             {
                 {0, TokenKind::comment, R"re(#[^\n]*)re"},
                 {kAnchorsMatchLines, TokenKind::section, R"re(^\s*\[+[^\]]+\]+)re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re(\"\"\"[\s\S]*?\"\"\"|'''[\s\S]*?''')re"},
                 {0, TokenKind::string, R"re(\"(?:[^"\\]|\\.)*\"|'[^']*')re"},
                 {0, TokenKind::keyword, R"re(\b(true|false)\b)re"},
                 {0, TokenKind::number, R"re(\b-?\d{4}-\d{2}-\d{2}[T\s]\d{2}:\d{2}:\d{2})re"},
                 {0, TokenKind::number, R"re(\b-?\d+\.?\d*([eE][+-]?\d+)?\b)re"},
                 {kAnchorsMatchLines, TokenKind::key, R"re(^[\w.-]+(?=\s*=))re"},
             }},
            {SyntaxLanguage::ini,
             {},
             {"ini", "cfg", "conf", "properties", "editorconfig", "gitconfig"},
             [](const ContentProbe& p) {
                 // A text opening with "[" that closes a header line with "]" and a line feed, and
                 // has an "=" somewhere. Example: "[core]\nname=x" fails the toml row (no "\n[",
                 // no " = "), then passes here.
                 return p.trimmed.startsWith(u'[') && containsAll(p.trimmed, {"]\n", "="});
             },
             {
                 {0, TokenKind::comment, R"re([#;][^\n]*)re"},
                 {kAnchorsMatchLines, TokenKind::section, R"re(^\s*\[[^\]]+\])re"},
                 {kAnchorsMatchLines, TokenKind::key, R"re(^\s*[\w.-]+(?=\s*[=:]))re"},
                 {0, TokenKind::string, R"re((?<=[=:])\s*[^\n#;]+)re"},
                 {0, TokenKind::number, R"re(\b\d+\.?\d*\b)re"},
             }},
            {SyntaxLanguage::css,
             {},
             {"css"},
             [](const ContentProbe& p) {
                 // Braces are looked for on the trimmed text, property hints on the lower-cased
                 // one. Example: "a { color: red }" passes. A brace block with none of the four
                 // hints does not.
                 return containsAll(p.trimmed, {"{", "}"}) &&
                        containsAny(p.lower, {"color:", "margin:", "padding:", "font-"});
             },
             {
                 {kDotMatchesLineSeparators, TokenKind::comment, R"re(\/\*[\s\S]*?\*\/)re"},
                 {kDotMatchesLineSeparators, TokenKind::annotation, R"re(@[\w-]+)re"},
                 {kDotMatchesLineSeparators, TokenKind::selector, R"re([^{};,]+(?=\s*\{))re",
                  LinearForm::cssSelector},
                 {kDotMatchesLineSeparators, TokenKind::property, R"re([\w-]+(?=\s*:))re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re("[^"]*"|'[^']*')re"},
                 {kDotMatchesLineSeparators, TokenKind::colorLiteral, R"re(#[0-9a-fA-F]{3,8}\b)re"},
                 {kDotMatchesLineSeparators, TokenKind::number,
                  R"re(\b\d+\.?\d*(%|px|em|rem|vh|vw|pt|s|ms)?\b)re"},
             }},
            {SyntaxLanguage::javascript,
             {},
             {"js", "mjs", "cjs", "ts", "tsx", "jsx"},
             [](const ContentProbe& p) {
                 // One of the four hints, or "const " together with an arrow, anywhere in the
                 // lower-cased text. It is reached only after every earlier row has failed, swift
                 // and css included.
                 return containsAny(p.lower, {"function ", "document.", "export default", "import {"}) ||
                        containsAll(p.lower, {"const ", "=>"});
             },
             {
                 {kDotMatchesLineSeparators, TokenKind::comment, R"re(\/\*[\s\S]*?\*\/)re"},
                 {0, TokenKind::comment, R"re(\/\/[^\n]*)re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re(`[^`]*`)re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re("[^"\\]*(?:\\.[^"\\]*)*")re"},
                 {kDotMatchesLineSeparators, TokenKind::string, R"re('[^'\\]*(?:\\.[^'\\]*)*')re"},
                 {kDotMatchesLineSeparators, TokenKind::number, R"re(\b\d+\.?\d*\b)re"},
                 {kDotMatchesLineSeparators, TokenKind::keyword,
                  R"re(\b(const|let|var|function|return|if|else|for|while|do|switch|case|break|continue|new|this|class|extends|import|export|default|from|async|await|typeof|instanceof|null|undefined|true|false|void|throw|try|catch|finally|delete|in|of)\b)re"},
                 {kDotMatchesLineSeparators, TokenKind::function, R"re(\b[\w$]+(?=\s*\())re"},
             }},
            {SyntaxLanguage::markdown,
             {},
             {"md", "markdown", "mdown", "mkd"},
             [](const ContentProbe& p) {
                 // A heading of one or two hashes on the first line, or one opening any later
                 // line. The shell row is tried first, so a "#!" line never gets here as a
                 // heading.
                 return startsWithAny(firstLine(p.trimmed), {"# ", "## "}) ||
                        containsAny(p.trimmed, {"\n## ", "\n# "});
             },
             {
                 {kAnchorsMatchLines, TokenKind::code, R"re(^```[\s\S]*?^```)re"},
                 {0, TokenKind::code, R"re(`[^`\n]+`)re"},
                 {kAnchorsMatchLines, TokenKind::heading, R"re(^#{1,6}\s+[^\n]*)re"},
                 {0, TokenKind::strong, R"re(\*\*[^*\n]+\*\*|__[^_\n]+__)re"},
                 {0, TokenKind::emphasis, R"re(\*[^*\n]+\*|_[^_\n]+_)re"},
                 {0, TokenKind::link, R"re(!?\[[^\]]*\](\([^)]*\))?)re"},
                 {kAnchorsMatchLines, TokenKind::quote, R"re(^>\s[^\n]*)re"},
                 {kAnchorsMatchLines, TokenKind::listMarker, R"re(^(\s*[-*+]|\s*\d+\.)\s)re"},
                 {kAnchorsMatchLines, TokenKind::divider, R"re(^(---+|\*\*\*+|___+)\s*$)re"},
             }},
            {SyntaxLanguage::dockerfile,
             {"dockerfile", "containerfile"},
             {},
             nullptr,
             {
                 {0, TokenKind::comment, R"re(#[^\n]*)re"},
                 {0, TokenKind::string, R"re("(?:[^"\\]|\\.)*")re"},
                 {0, TokenKind::variable, R"re(\$\{?[\w]+\}?)re"},
                 {0, TokenKind::option, R"re(--[\w-]+)re"},
                 {kCaseInsensitive | kAnchorsMatchLines, TokenKind::keyword,
                  R"re(^(FROM|RUN|CMD|LABEL|EXPOSE|ENV|ADD|COPY|ENTRYPOINT|VOLUME|USER|WORKDIR|ARG|ONBUILD|STOPSIGNAL|HEALTHCHECK|SHELL|MAINTAINER)\b)re"},
             }},
        };
    // Rows are tried in this vector's order by detectFromContent. Dockerfile has no content hint,
    // so it is reached only by its whole file name, which detectFromFileName lower-cases before
    // the lookup.
    return table;
}

// A linear scan of the fourteen rows. The pointer is into the static table, so it stays valid for
// as long as the program runs.
const LanguageRow* rowOf(SyntaxLanguage language) {
    for (const LanguageRow& row : languageTable())
        if (row.language == language) return &row;
    // `none` has no row of its own, so it ends here, as does any other language without a row.
    return nullptr;
}

} // namespace syntaxlanguage
