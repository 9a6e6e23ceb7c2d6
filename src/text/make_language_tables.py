#!/usr/bin/env python3
"""Writes language_tables.inc: how often each character, and each pair of
neighbouring characters, occurs in the languages whose subtitles come in a
legacy code page. The code-page detector scores a decoded sample with them.
The tables are written laid out as the scoring reads them (language_model.cc):
one open-addressed hash region per language, so that the plug-in keeps them
as constant data and builds nothing at run time.

The figures come from the translated message catalogues a Debian system keeps
under /usr/share/locale/<language>/LC_MESSAGES (real text that translators
wrote). Catalogues are split by name: every fourth one (by a hash of its
name, see is_held_out) is left out, so that the test files made from them by
tests/subhost/make_translated_subtitles.py are text these tables never saw.

Usage: make_language_tables.py [LOCALE_ROOT] > language_tables.inc
"""

import collections
import gettext
import hashlib
import math
import os
import re
import sys
import unicodedata

# Language code -> the catalogue folders it is read from.
LANGUAGES = {
    "pl": ["pl"], "cs": ["cs"], "sk": ["sk"], "hu": ["hu"], "hr": ["hr"], "sl": ["sl"], "ro": ["ro"],
    "ru": ["ru"], "uk": ["uk"], "be": ["be"], "bg": ["bg"], "sr": ["sr"], "mk": ["mk"],
    "fr": ["fr"], "de": ["de"], "es": ["es"], "pt": ["pt", "pt_BR"], "it": ["it"], "nl": ["nl"],
    "sv": ["sv"], "da": ["da"], "fi": ["fi"], "is": ["is"], "af": ["af"], "sq": ["sq"],
    "el": ["el"], "tr": ["tr"], "he": ["he"], "ar": ["ar"],
    "lt": ["lt"], "lv": ["lv"], "et": ["et"], "vi": ["vi"], "th": ["th"],
    "ja": ["ja"], "zh_CN": ["zh_CN", "zh_Hans"], "zh_TW": ["zh_TW", "zh_Hant", "zh_HK"], "ko": ["ko"],
}
# Languages written in characters rather than letters: one table of
# characters, no pairs.
IDEOGRAPHIC = {"ja", "zh_CN", "zh_TW", "ko"}

MAX_CHARS = 3_000_000       # text read per language
MAX_SINGLES = 160           # characters kept per alphabetic language
MAX_SINGLES_IDEOGRAPHIC = 1800
MAX_PAIRS = 700             # pairs kept per alphabetic language
# Costs are -log2(probability) in half bits, at most this: a kept character
# after an unseen neighbour (this and 4) then costs no more than a character
# the table lacks (60, kUnknownCost in language_model.cc).
MAX_COST = 56

PLACEHOLDER = re.compile(
    r"%(\d+\$)?[-+ #0']*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|q|j|z|t|I64)?[diouxXeEfFgGcspnaA%]"
    r"|%\([^)]*\)[sd]|\{[^}]*\}|<[^>]*>|&[a-zA-Z]+;|\$\{?\w+\}?|\\[nt]")


def is_held_out(domain):
    """Every fourth catalogue, by name, is kept for the test files."""
    return hashlib.md5(domain.encode()).digest()[0] % 4 == 0


def legacy_form(language, text):
    """The text as its legacy code page writes it: Romanian's comma-below
    letters as the cedilla ones of windows-1250, Vietnamese with the tone
    marks of windows-1258 as combining characters."""
    if language == "ro":
        return text.translate(str.maketrans("șțȘȚ", "şţŞŢ"))
    if language == "vi":
        return windows_1258_form(text)
    return text


def windows_1258_form(text):
    """Each letter as windows-1258 holds it: the base letter, composed with
    its first mark when that gives a letter of the code page, then the
    remaining marks as combining characters."""
    out = []
    for char in unicodedata.normalize("NFC", text):
        try:
            char.encode("cp1258")
            out.append(char)
            continue
        except UnicodeEncodeError:
            pass
        parts = unicodedata.normalize("NFD", char)
        base, marks = parts[0], list(parts[1:])
        while marks:
            composed = unicodedata.normalize("NFC", base + marks[0])
            if len(composed) != 1:
                break
            try:
                composed.encode("cp1258")
            except UnicodeEncodeError:
                break
            base = composed
            marks.pop(0)
        out.append(base + "".join(marks))
    return "".join(out)


def messages(folder, held_out):
    """The translated texts of the catalogues in `folder`, of the held-out
    catalogues when `held_out` is true and of the others otherwise."""
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".mo") or is_held_out(name[:-3]) != held_out:
            continue
        try:
            with open(os.path.join(folder, name), "rb") as catalogue:
                translations = gettext.GNUTranslations(catalogue)
        except Exception:  # a damaged or foreign catalogue is skipped
            continue
        for key, value in sorted(translations._catalog.items(), key=lambda item: str(item[0])):
            original = key[0] if isinstance(key, tuple) else key
            if not original or value == original:
                continue
            yield value


def clean(text):
    """A message without placeholders, markup and accelerator marks."""
    text = PLACEHOLDER.sub(" ", text)
    return text.replace("_", "").replace("&", "")


def boundary_form(char):
    """ASCII that is not a letter, and any space or control character,
    separates words: all of it counts as one space."""
    if (char < "\x80" and not char.isalpha()) or unicodedata.category(char)[0] in "CZ":
        return " "
    return char


def corpus_of(language, root):
    chunks, size = [], 0
    for folder in LANGUAGES[language]:
        for message in messages(os.path.join(root, folder, "LC_MESSAGES"), held_out=False):
            text = legacy_form(language, clean(message))
            chunks.append(text)
            size += len(text)
            if size >= MAX_CHARS:
                return " ".join(chunks)
    return " ".join(chunks)


def cost_of(probability):
    return min(MAX_COST, max(0, round(-2 * math.log2(probability))))


def table_of(language, root):
    text = corpus_of(language, root)
    mapped = []
    for char in text:
        char = boundary_form(char)
        if char == " " and mapped and mapped[-1] == " ":
            continue
        mapped.append(char)
    singles = collections.Counter(mapped)
    total = sum(singles.values())
    keep = MAX_SINGLES_IDEOGRAPHIC if language in IDEOGRAPHIC else MAX_SINGLES
    single_rows = [(char, cost_of(count / total)) for char, count in singles.most_common(keep)]
    pair_rows = []
    if language not in IDEOGRAPHIC:
        pairs = collections.Counter(zip(mapped, mapped[1:]))
        for (first, second), count in pairs.most_common(MAX_PAIRS):
            pair_rows.append((first + second, cost_of(count / singles[first])))
    return total, single_rows, pair_rows


# The layout language_model.cc reads: a key is the first character shifted
# by 21 bits above the second (a single character has first 0, which no text
# passes as the character before another); slot key 0 is empty. Each region
# is a power of two of at least 64 slots, at most half full.
KEY_SHIFT = 21
FIRST_REGION_SLOTS = 64
HASH_MULTIPLIER = 0x9E3779B97F4A7C15
HASH_SHIFT = 40
SLOTS_PER_LINE = 8


def key_of(first, second):
    return (first << KEY_SHIFT) | second


def hash_of(key, mask):
    return ((key * HASH_MULTIPLIER) % (1 << 64) >> HASH_SHIFT) & mask


def region_of(single_rows, pair_rows):
    """The language's slots, each a (key, cost) pair or None when empty,
    filled by linear probing in the order of the rows."""
    size = FIRST_REGION_SLOTS
    while size < 2 * (len(single_rows) + len(pair_rows)):
        size *= 2
    slots = [None] * size
    keyed = [(key_of(0, ord(char)), cost) for char, cost in single_rows]
    keyed += [(key_of(ord(pair[0]), ord(pair[1])), cost) for pair, cost in pair_rows]
    for key, cost in keyed:
        slot = hash_of(key, size - 1)
        while slots[slot] is not None and slots[slot][0] != key:
            slot = (slot + 1) & (size - 1)
        slots[slot] = (key, cost)
    return slots


def slot_text(slot):
    return "{}" if slot is None else f"{{{slot[0]:#x},{slot[1]}}}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/locale"
    write_tables([(language, *table_of(language, root)) for language in LANGUAGES])


def write_tables(tables):
    """Prints language_tables.inc for `tables`, a list of (language, total,
    single_rows, pair_rows) with rows of (text, cost)."""
    print("// Generated by make_language_tables.py from the translated message catalogues")
    print("// of a Debian system; do not edit. Per language: the cost of each of its")
    print("// characters and of each pair of neighbouring characters (ASCII other than")
    print("// letters is one space), -log2 of its probability in half bits; a pair's")
    print("// probability is that of its second character after its first. Laid out as")
    print("// language_model.cc reads them: one hash region of kLanguageSlots per language.")
    regions = []
    print("constexpr LanguageSlot kLanguageSlots[] = {")
    first = 0
    for language, total, single_rows, pair_rows in tables:
        if total == 0:
            sys.exit(f"no text for {language}")
        slots = region_of(single_rows, pair_rows)
        print(f"    // {language}: {total} characters of text; {len(single_rows)} characters and "
              f"{len(pair_rows)} pairs kept in slots {first} to {first + len(slots) - 1}")
        for line in range(0, len(slots), SLOTS_PER_LINE):
            print("    " + ", ".join(slot_text(slot) for slot in slots[line:line + SLOTS_PER_LINE]) + ",")
        regions.append((language, first, len(slots) - 1))
        first += len(slots)
    print("};")
    print("constexpr LanguageTable kLanguageTables[] = {")
    for language, first, mask in regions:
        print(f'    {{"{language}", {first}, {mask}}},')
    print("};")


if __name__ == "__main__":
    main()
