#!/usr/bin/env python3
"""Windows string tables from the gettext catalogues of po/.

Every message of the template (po/nagiroo.pot) gets a string id, numbered from --first-id in
the template's order. Two outputs, each made on its own:

  --header FILE  a C++ header: the table from each message's English text to its id
  --rc FILE      the string tables for nagiroo.rc, one per language, read from the compiled
                 catalogues given as --catalogue LANG=FILE.mo (by the gettext module)

English is the source text and has no table; a message a catalogue leaves untranslated (or
translates word for word) has no string in that language, so the program shows the English.
"""

import argparse
import gettext
import sys

# The Windows language (primary, sublanguage) of each catalogue name of po/LINGUAS.
WINDOWS_LANGUAGES = {
    "ja": (0x11, 0x01),  # LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN
    "de": (0x07, 0x01),  # LANG_GERMAN, SUBLANG_GERMAN
    "fr": (0x0C, 0x01),  # LANG_FRENCH, SUBLANG_FRENCH
    "es": (0x0A, 0x03),  # LANG_SPANISH, SUBLANG_SPANISH_MODERN
    "pt_BR": (0x16, 0x01),  # LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN
    "zh_CN": (0x04, 0x02),  # LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED
}

C_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
             '"': '"', "\\": "\\", "'": "'", "?": "?"}


def fail(message):
    sys.exit("make_string_tables.py: " + message)


def unquote(text, where):
    """The value of a PO string's quoted text (C escapes)."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        i += 1
        if c != "\\":
            out.append(c)
            continue
        if i >= len(text):
            fail(f"{where}: a string ends in a backslash")
        e = text[i]
        i += 1
        if e in C_ESCAPES:
            out.append(C_ESCAPES[e])
        elif e in "01234567":
            digits = e
            while i < len(text) and len(digits) < 3 and text[i] in "01234567":
                digits += text[i]
                i += 1
            out.append(chr(int(digits, 8)))
        elif e == "x":
            digits = ""
            while i < len(text) and text[i] in "0123456789abcdefABCDEF":
                digits += text[i]
                i += 1
            out.append(chr(int(digits, 16)))
        else:
            fail(f"{where}: unknown escape \\{e}")
    return "".join(out)


def template_messages(path):
    """The msgids of a .pot, in its order, without the header."""
    messages = []
    keyword = None
    value = []

    def finish():
        if keyword == "msgid" and value is not None:
            text = "".join(value)
            if text:
                messages.append(text)

    with open(path, encoding="utf-8") as pot:
        for number, line in enumerate(pot, 1):
            line = line.strip()
            where = f"{path}:{number}"
            if not line or line.startswith("#"):
                continue
            if line.startswith('"'):
                if not line.endswith('"') or len(line) < 2:
                    fail(f"{where}: an unterminated string")
                value.append(unquote(line[1:-1], where))
                continue
            name, _, rest = line.partition(" ")
            if name in ("msgctxt", "msgid_plural") or name.startswith("msgstr["):
                fail(f"{where}: {name} is not supported (tr() has no context or plural)")
            if name not in ("msgid", "msgstr"):
                fail(f"{where}: unexpected '{name}'")
            finish()
            rest = rest.strip()
            if not (rest.startswith('"') and rest.endswith('"') and len(rest) >= 2):
                fail(f"{where}: {name} without a quoted string")
            keyword = name
            value = [unquote(rest[1:-1], where)]
    finish()
    if len(set(messages)) != len(messages):
        fail(f"{path}: a message is there twice")
    return messages


def cpp_literal(text):
    """A C++ string literal of `text` in UTF-8: printable ASCII as it is, the rest in octal."""
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def rc_literal(text):
    """An rc wide string literal: printable ASCII as it is, every other UTF-16 unit as \\xNNNN
    (windres reads at most four hex digits there, and no code page is involved)."""
    out = []
    units = text.encode("utf-16-le")
    for i in range(0, len(units), 2):
        unit = units[i] | (units[i + 1] << 8)
        c = chr(unit)
        if c == '"':
            out.append('""')
        elif c == "\\":
            out.append("\\\\")
        elif 0x20 <= unit < 0x7F:
            out.append(c)
        else:
            out.append(f"\\x{unit:04x}")
    return 'L"' + "".join(out) + '"'


def catalogue_files(arguments):
    """(language, path) of each `--catalogue LANG=FILE.mo` given."""
    catalogues = []
    for given in arguments:
        language, _, path = given.partition("=")
        if not path:
            fail(f"--catalogue {given}: expected LANG=FILE.mo")
        catalogues.append((language, path))
    return catalogues


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def header_text(messages, first_id):
    lines = [
        "// Generated from po/nagiroo.pot by cmake/make_string_tables.py: do not edit.",
        "// Every message of the catalogue and the id of its string in nagiroo.scr's string",
        "// tables, in the order of the template.",
        "#pragma once",
        "",
        "#include <array>",
        "",
        "namespace nagiroo::win32 {",
        "",
        "struct CatalogueStringId {",
        "  const char* english;  // UTF-8, as tr() is given it",
        "  unsigned id;",
        "};",
        "",
        f"inline constexpr std::array<CatalogueStringId, {len(messages)}> kCatalogueStringIds{{{{",
    ]
    for index, message in enumerate(messages):
        lines.append(f"    {{{cpp_literal(message)}, {first_id + index}}},")
    lines += ["}};", "", "}  // namespace nagiroo::win32", ""]
    return "\n".join(lines)


def rc_text(messages, first_id, catalogues):
    lines = [
        "// Generated from po/*.po by cmake/make_string_tables.py: do not edit.",
        "// The catalogue's messages, one string table per language (English, the source text,",
        "// has none). String 1, the name in the screen saver list, is nagiroo.rc's own.",
    ]
    for language, path in catalogues:
        if language not in WINDOWS_LANGUAGES:
            fail(f"no Windows language for the catalogue '{language}': add it to "
                 "WINDOWS_LANGUAGES in cmake/make_string_tables.py")
        primary, sub = WINDOWS_LANGUAGES[language]
        with open(path, "rb") as mo:
            translations = gettext.GNUTranslations(mo)
        entries = []
        for index, message in enumerate(messages):
            translated = translations.gettext(message)
            # gettext gives the English back where there is no translation; one that is the
            # English word for word needs no string either.
            if translated != message:
                entries.append(f"  {first_id + index} {rc_literal(translated)}")
        if not entries:
            continue
        lines += ["", f"// {language}", f"STRINGTABLE LANGUAGE 0x{primary:02X}, 0x{sub:02X}",
                  "BEGIN"] + entries + ["END"]
    lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pot", required=True)
    parser.add_argument("--first-id", type=int, required=True)
    parser.add_argument("--header")
    parser.add_argument("--rc")
    parser.add_argument("--catalogue", action="append", default=[], metavar="LANG=FILE.mo")
    args = parser.parse_args()
    messages = template_messages(args.pot)
    if args.first_id < 16 or args.first_id + len(messages) > 0xFFFF:
        fail("the ids must lie clear of string 1's block and below 65536")
    if args.header:
        write_if_changed(args.header, header_text(messages, args.first_id))
    if args.rc:
        write_if_changed(args.rc, rc_text(messages, args.first_id, catalogue_files(args.catalogue)))


if __name__ == "__main__":
    main()
