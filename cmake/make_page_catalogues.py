#!/usr/bin/env python3
"""The web page's table of translations from the gettext catalogues of po/.

The page's texts are the messages of the template (po/nagiroo.pot) that the page's script
(--source, as the template's "#:" lines name it) holds. For each catalogue given as
--catalogue LANG=FILE.mo (compiled by msgfmt, read by the gettext module), in the order given,
the script --output defines nagirooCatalogues: {LANG: {English: translation}}. A text the
catalogue leaves untranslated (or translates word for word) is left out: the page shows the
English.
"""

import argparse
import gettext
import json
import sys

from make_string_tables import catalogue_files, unquote, write_if_changed


def fail(message):
    sys.exit("make_page_catalogues.py: " + message)


def page_messages(pot_path, source):
    """The msgids of the template whose references name `source`, in the template's order."""
    messages = []
    with open(pot_path, encoding="utf-8") as pot:
        entries = pot.read().split("\n\n")
    for number, entry in enumerate(entries):
        where = f"{pot_path}, entry {number + 1}"
        references = []
        msgid = None
        for line in entry.splitlines():
            line = line.strip()
            if line.startswith("#:"):
                references += line[2:].split()
            elif line.startswith("msgid "):
                msgid = [unquote(line[6:].strip()[1:-1], where)]
            elif line.startswith('"') and msgid is not None:
                msgid.append(unquote(line[1:-1], where))
            elif line.startswith("msgstr"):
                break
        if msgid is not None and "".join(msgid) and source in references:
            messages.append("".join(msgid))
    if not messages:
        fail(f"{pot_path} holds no message of {source}: regenerate it (the nagiroo-pot target)")
    return messages


def script_text(messages, catalogues):
    lines = [
        "// Generated from po/ by cmake/make_page_catalogues.py: do not edit.",
        "// The translations of the page's texts (page_words.js), by catalogue.",
        "var nagirooCatalogues = {",
    ]
    for language, path in catalogues:
        with open(path, "rb") as mo:
            translations = gettext.GNUTranslations(mo)
        lines.append(f"  {json.dumps(language)}: {{")
        for message in messages:
            translated = translations.gettext(message)
            if translated != message:
                lines.append(f"    {json.dumps(message)}: {json.dumps(translated)},")
        lines.append("  },")
    lines += ["};", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pot", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--catalogue", action="append", default=[], metavar="LANG=FILE.mo")
    args = parser.parse_args()
    write_if_changed(args.output, script_text(page_messages(args.pot, args.source),
                                              catalogue_files(args.catalogue)))


if __name__ == "__main__":
    main()
