// Which language a file or a pasted text gets.
#include "editor/LowerCasedText.h"
#include "editor/SyntaxLanguage.h"

#include <gtest/gtest.h>

using syntaxlanguage::detectFromContent;
using syntaxlanguage::detectFromFileName;

// fromRawValue matches exactly: the upper-case "JSON" is refused, so raw values are
// case-sensitive, and each language, none included, comes back unchanged through its raw value.
TEST(SyntaxLanguage, RawValuesRoundTripCaseSensitively) {
    std::vector<SyntaxLanguage> languages = syntaxlanguage::all();
    // all() lists fourteen languages without none, so none is appended by hand for the round trip.
    EXPECT_EQ(languages.size(), 14u);
    languages.push_back(SyntaxLanguage::none);
    for (const SyntaxLanguage language : languages)
        EXPECT_EQ(syntaxlanguage::fromRawValue(syntaxlanguage::rawValue(language)), language);
    EXPECT_EQ(syntaxlanguage::rawValue(SyntaxLanguage::dockerfile), "dockerfile");
    EXPECT_FALSE(syntaxlanguage::fromRawValue("JSON"));
    EXPECT_FALSE(syntaxlanguage::fromRawValue(""));
}

// Only the last path part counts and case is ignored (CONTAINERFILE, README.MD), but the
// Dockerfile names match only as the whole name, so app.Dockerfile and dockerfile.dev stay plain;
// ts and tsx map to javascript, svg and plist to xml, and .editorconfig and .gitconfig to ini.
TEST(SyntaxLanguage, ByFileName) {
    const struct {
        const char* name;
        SyntaxLanguage expected;
    } cases[] = {
        {"/srv/Dockerfile", SyntaxLanguage::dockerfile},
        {"CONTAINERFILE", SyntaxLanguage::dockerfile},
        {"app.Dockerfile", SyntaxLanguage::none},
        {"dockerfile.dev", SyntaxLanguage::none},
        {"README.MD", SyntaxLanguage::markdown},
        {"index.HTM", SyntaxLanguage::html},
        {"a.ts", SyntaxLanguage::javascript},
        {"a.tsx", SyntaxLanguage::javascript},
        {"icon.svg", SyntaxLanguage::xml},
        {"Info.plist", SyntaxLanguage::xml},
        {"x.yml", SyntaxLanguage::yaml},
        {"Cargo.toml", SyntaxLanguage::toml},
        {"run.fish", SyntaxLanguage::shell},
        {"tool.pyw", SyntaxLanguage::python},
        {"Package.swift", SyntaxLanguage::swift},
        {"q.sql", SyntaxLanguage::sql},
        {"app.properties", SyntaxLanguage::ini},
        {"/home/me/.editorconfig", SyntaxLanguage::ini},
        {".gitconfig", SyntaxLanguage::ini},
        {"data.json", SyntaxLanguage::json},
        {"style.css", SyntaxLanguage::css},
        {"Makefile", SyntaxLanguage::none},
        {"notes.txt", SyntaxLanguage::none},
        {"", SyntaxLanguage::none},
    };
    for (const auto& c : cases) EXPECT_EQ(detectFromFileName(c.name), c.expected) << c.name;
}

// The cases fix the rule order: a shebang decides first, so python lines under an env shebang
// still give shell; the xml declaration is case-sensitive; sql needs its keyword at the very
// start, so a leading comment defeats it; a class line ending in a colon gives python before
// swift; yaml passes comments and indented lines but not "<d: 4" or ten non-key lines ahead of the
// keys; a # line gives markdown, not shell.
TEST(SyntaxLanguage, ByContentInRuleOrder) {
    const struct {
        const char* text;
        SyntaxLanguage expected;
    } cases[] = {
        {"  \n\n  ", SyntaxLanguage::none},
        {"#!/bin/sh\necho hi", SyntaxLanguage::shell},
        {"#!/usr/bin/env python3\nimport os\ndef f(): pass", SyntaxLanguage::shell},
        {"#!/usr/bin/python3\nimport os\ndef main(): pass", SyntaxLanguage::python},
        {"<!DOCTYPE html><html></html>", SyntaxLanguage::html},
        {"<html><body/></html>", SyntaxLanguage::html},
        {"<?xml version=\"1.0\"?><a/>", SyntaxLanguage::xml},
        {"<?XML version=\"1.0\"?><a/>", SyntaxLanguage::none},
        {"<plist version=\"1.0\"></plist>", SyntaxLanguage::xml},
        {"{\"name\": 1}", SyntaxLanguage::json},
        {"[{\"a\":2}]", SyntaxLanguage::json},
        {"{name: 1}", SyntaxLanguage::none},
        {"SELECT * FROM t", SyntaxLanguage::sql},
        {"-- all rows\nSELECT * FROM t", SyntaxLanguage::none},
        {"def f(self):\n    return self.x", SyntaxLanguage::python},
        {"import Foundation\nclass X:\n    pass", SyntaxLanguage::python},
        {"import Foundation\nstruct X {}", SyntaxLanguage::swift},
        {"func f() { var a = 1; let b = 2 }", SyntaxLanguage::swift},
        {"---\nkey: value", SyntaxLanguage::yaml},
        {"a: 1\nb: 2\n# c: 3\n c: 4\nd: 5", SyntaxLanguage::yaml},
        {"a: 1\nb: 2\n c: 3\n<d: 4", SyntaxLanguage::none},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\na: 1\nb: 2\nc: 3", SyntaxLanguage::none},
        {"[server]\nport=80", SyntaxLanguage::ini},
        {"title = \"x\"\n[owner]\nname = \"y\"", SyntaxLanguage::toml},
        {"body { color: red; }", SyntaxLanguage::css},
        {"function go() {}", SyntaxLanguage::javascript},
        {"const f = () => 1", SyntaxLanguage::javascript},
        {"# Title\ntext", SyntaxLanguage::markdown},
        {"intro\n## Part", SyntaxLanguage::markdown},
        {"# a comment line\necho hi", SyntaxLanguage::markdown},
        {"plain words", SyntaxLanguage::none},
    };
    for (const auto& c : cases) EXPECT_EQ(detectFromContent(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A long text is looked at lower-cased in pieces, never whole: the answers are those of the whole
// lower-cased text, for needles across a cut, a surrogate pair at a cut, and letters that lower to
// plain ASCII (the Kelvin sign) or to more than one unit (a dotted capital I).
TEST(SyntaxLanguage, ALongTextLowerCasedInPiecesAnswersAsTheWholeText) {
    // Cuts fall at multiples of 64 KiB, so a middle placed a few units before one straddles it.
    const qsizetype piece = 64 * 1024;
    // The x's come before the middle and the 3 * piece y's after it, so a y is never followed by
    // an x and the needle "yx" must be absent: joining pieces may invent no match.
    const auto around = [&](qsizetype at, const QString& middle) {
        return QString(at, u'x') + middle + QString(3 * piece, u'y');
    };
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // a surrogate pair
    const QString kelvin = QString(QChar(0x212A));                // lowers to "k"
    // In the whole lowered text "import {" is therefore absent while "mport {" is found, and the
    // probe must agree on both.
    const QString dottedI = QString(QChar(0x0130));               // lowers to "i" and a mark
    // The first five texts cross the first or second cut (piece - 3, piece - 1, 2 * piece - 2);
    // the last three are short and test startsWith at the very start, e.g. the Kelvin sign plus
    // EEP starts with "keep".
    const std::vector<QString> texts = {
        around(piece - 3, QStringLiteral("IMPORT FOUNDATION")),
        around(piece - 1, emoji + QStringLiteral("Def ")),
        around(2 * piece - 2, QStringLiteral("Const x =>")),
        around(piece - 2, kelvin + QStringLiteral("=>")),
        around(piece - 1, dottedI + QStringLiteral("MPORT {")),
        QStringLiteral("SELECT 1"),
        emoji + QStringLiteral("select"),
        kelvin + QStringLiteral("EEP"),
    };
    const std::initializer_list<const char*> needles = {"import foundation", "def ", "const ", "=>", "k=>",
                                                        "import {", "mport {", "yx", "select", "keep"};
    for (const QString& text : texts) {
        const QString lower = text.toLower();
        const LowerCasedText probe(text);
        for (const char* needle : needles) {
            EXPECT_EQ(probe.contains(needle), lower.contains(QLatin1String(needle))) << needle;
            EXPECT_EQ(probe.startsWith(needle), lower.startsWith(QLatin1String(needle))) << needle;
        }
        // containsAll is true only when every listed needle is present, the same as and-ing the
        // separate contains answers.
        EXPECT_EQ(probe.containsAll({"=>", "const "}),
                  lower.contains(QLatin1String("=>")) && lower.contains(QLatin1String("const ")));
    }
    // And the language of a large paste, found without a copy of it.
    EXPECT_EQ(detectFromContent(QString(8 * piece, u'x') + QStringLiteral("\nconst f = () => 1;\n")),
              SyntaxLanguage::javascript);
}
