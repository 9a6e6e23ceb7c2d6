#!/usr/bin/env python3
"""Writes the SUB files of data/translated: real translated sentences (from the
message catalogues a Debian system keeps under /usr/share/locale) in the code
page each language's subtitles come in, with no byte-order mark, CRLF line
ends, one sentence per entry. Beside each NAME.sub, NAME.txt holds the exact
text of every entry, one a line, in UTF-8.

Only catalogues that src/text/make_language_tables.py leaves out of its
figures are read here, so the detector is tested on text it never saw.

Usage: make_translated_subtitles.py [LOCALE_ROOT]
"""

import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "src", "text"))
import make_language_tables as tables  # noqa: E402  (the same split and legacy forms)

OUT = os.path.join(HERE, "data", "translated")

# (file name, language, Python codec, entries). The code page is named by
# Python's codec; the plug-in sees only the bytes.
FILES = [
    ("pl-windows-1250", "pl", "cp1250", 40), ("cs-windows-1250", "cs", "cp1250", 40),
    ("sk-windows-1250", "sk", "cp1250", 40), ("hu-windows-1250", "hu", "cp1250", 40),
    ("hr-windows-1250", "hr", "cp1250", 40), ("sl-windows-1250", "sl", "cp1250", 40),
    ("ro-windows-1250", "ro", "cp1250", 40),
    ("ru-windows-1251", "ru", "cp1251", 40), ("uk-windows-1251", "uk", "cp1251", 40),
    ("be-windows-1251", "be", "cp1251", 40), ("bg-windows-1251", "bg", "cp1251", 40),
    ("sr-windows-1251", "sr", "cp1251", 40),
    ("fr-windows-1252", "fr", "cp1252", 40), ("de-windows-1252", "de", "cp1252", 40),
    ("es-windows-1252", "es", "cp1252", 40), ("pt-windows-1252", "pt", "cp1252", 40),
    ("el-windows-1253", "el", "cp1253", 40), ("tr-windows-1254", "tr", "cp1254", 40),
    ("he-windows-1255", "he", "cp1255", 40), ("ar-windows-1256", "ar", "cp1256", 40),
    ("lt-windows-1257", "lt", "cp1257", 40), ("lv-windows-1257", "lv", "cp1257", 40),
    ("et-windows-1257", "et", "cp1257", 40), ("vi-windows-1258", "vi", "cp1258", 40),
    ("th-windows-874", "th", "cp874", 40),
    ("es-iso-8859-1", "es", "iso8859_1", 40), ("sv-iso-8859-1", "sv", "iso8859_1", 40),
    ("pl-iso-8859-2", "pl", "iso8859_2", 40), ("cs-iso-8859-2", "cs", "iso8859_2", 40),
    ("hu-iso-8859-2", "hu", "iso8859_2", 40),
    ("ru-iso-8859-5", "ru", "iso8859_5", 40), ("bg-iso-8859-5", "bg", "iso8859_5", 40),
    ("el-iso-8859-7", "el", "iso8859_7", 40), ("tr-iso-8859-9", "tr", "iso8859_9", 40),
    ("lt-iso-8859-13", "lt", "iso8859_13", 40), ("lv-iso-8859-13", "lv", "iso8859_13", 40),
    ("fr-iso-8859-15", "fr", "iso8859_15", 40), ("et-iso-8859-15", "et", "iso8859_15", 40),
    ("ru-koi8-r", "ru", "koi8_r", 40), ("uk-koi8-u", "uk", "koi8_u", 40),
    ("ja-shift_jis", "ja", "shift_jis", 40), ("ja-euc-jp", "ja", "euc_jp", 40),
    ("zh_CN-gbk", "zh_CN", "gbk", 40), ("zh_CN-gb18030", "zh_CN", "gb18030", 40),
    ("zh_TW-big5", "zh_TW", "big5", 40), ("ko-euc-kr", "ko", "euc_kr", 40),
    # Short files: ten entries.
    ("short-pl-windows-1250", "pl", "cp1250", 10), ("short-ru-koi8-r", "ru", "koi8_r", 10),
    ("short-el-windows-1253", "el", "cp1253", 10), ("short-lt-windows-1257", "lt", "cp1257", 10),
    ("short-ja-shift_jis", "ja", "shift_jis", 10), ("short-th-windows-874", "th", "cp874", 10),
    ("short-uk-koi8-u", "uk", "koi8_u", 10), ("short-vi-windows-1258", "vi", "cp1258", 10),
    # One entry.
    ("line-cs-windows-1250", "cs", "cp1250", 1), ("line-ru-windows-1251", "ru", "cp1251", 1),
    ("line-de-windows-1252", "de", "cp1252", 1), ("line-zh_TW-big5", "zh_TW", "big5", 1),
    ("line-ko-euc-kr", "ko", "euc_kr", 1),
    # Text that needs no detection: plain ASCII (English originals) and UTF-8.
    ("ascii-en", "en", "ascii", 40), ("utf8-ru", "ru", "utf-8", 40), ("utf8-ja", "ja", "utf-8", 40),
    ("utf8-fr", "fr", "utf-8", 40), ("line-utf8-el", "el", "utf-8", 1),
]

MIN_LENGTH = 20
MAX_LENGTH = 90


def is_sentence(text):
    """A whole message of readable text: no placeholder, markup, accelerator,
    line break or character a SUB line or the converters treat specially."""
    if not MIN_LENGTH <= len(text) <= MAX_LENGTH or text != text.strip():
        return False
    if tables.PLACEHOLDER.search(text) or any(char in text for char in "_&\\~[]{}|<>\t\r\n\"@#/="):
        return False
    letters = sum(char.isalpha() for char in text)
    return letters >= len(text) * 0.6 and text[0].isalpha()


def held_out_sentences(language):
    """The sentences of the held-out catalogues, in an order fixed by their hash."""
    found = {}
    if language == "en":
        folders = ["de"]  # the English originals of a catalogue
    else:
        folders = tables.LANGUAGES[language]
    for folder in folders:
        path = os.path.join(ROOT, folder, "LC_MESSAGES")
        for text in english_originals(path) if language == "en" else tables.messages(path, held_out=True):
            if is_sentence(text):
                found[text] = hashlib.md5(text.encode()).hexdigest()
    return sorted(found, key=found.get)


def english_originals(folder):
    import gettext
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".mo") or not tables.is_held_out(name[:-3]):
            continue
        try:
            with open(os.path.join(folder, name), "rb") as catalogue:
                translations = gettext.GNUTranslations(catalogue)
        except Exception:  # a damaged catalogue is skipped
            continue
        for key in translations._catalog:
            original = key[0] if isinstance(key, tuple) else key
            if original and original.isascii():
                yield original


def sub_file(entries):
    lines = ["[INFORMATION]", "[TITLE]", "[AUTHOR]", "[END INFORMATION]", "[SUBTITLE]"]
    for index, text in enumerate(entries):
        start = 2000 + index * 4000
        end = start + 3000
        lines.append(f"{time_of(start)},{time_of(end)}")
        lines.append(text)
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def time_of(ms):
    return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02}.{ms % 1000 // 10:02}"


def main():
    os.makedirs(OUT, exist_ok=True)
    used = {}
    for name, language, codec, count in FILES:
        if language not in SENTENCES:
            SENTENCES[language] = held_out_sentences(language)
        pool = SENTENCES[language]
        entries = []
        position = used.get(language, 0)
        while len(entries) < count:
            if position >= len(pool):
                sys.exit(f"{name}: only {len(entries)} sentences")
            text = tables.legacy_form(language, pool[position])
            position += 1
            try:
                text.encode(codec)
            except UnicodeEncodeError:
                continue
            entries.append(text)
        used[language] = position
        with open(os.path.join(OUT, name + ".sub"), "wb") as out:
            out.write(sub_file(entries).encode(codec))
        with open(os.path.join(OUT, name + ".txt"), "w", encoding="utf-8", newline="\n") as out:
            out.write("".join(text + "\n" for text in entries))


ROOT = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/locale"
SENTENCES = {}

if __name__ == "__main__":
    main()
