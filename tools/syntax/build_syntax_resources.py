#!/usr/bin/env python3
"""Builds the "SYTX" syntax resources (resources/SYTX/kSyntax_<code>.txt) from Debian-packaged text.

The character sections are fixed tables below. The abbreviation lists are collected from the packages named
in resources/PROVENANCE-SYTX.md, filtered to entries the splitter can match, reviewed by the exclusion lists
in this folder, and written in UTF-16LE with a byte-order mark. Run by hand; CI uses the committed files.

Usage: build_syntax_resources.py [--root FOLDER] [--out FOLDER]
  --root  where the packages are installed or unpacked with dpkg -x (default /)
"""
import argparse
import ctypes
import html
import ctypes.util
import re
import sys
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent

WHITESPACE = [0x20, 0x09, 0x0A, 0x0D, 0xA0, 0x95, 0xA9, 0x2022]
PUNCTUATION = [0x2E, 0x3F, 0x21, 0x2C, 0x3B, 0x28, 0x29, 0x3D, 0x2B, 0x2D, 0x7B, 0x7D, 0x3C, 0x3E, 0x7E, 0x60,
               0x24, 0x23, 0x25, 0x5E, 0x26, 0x2A, 0x2F, 0x5C, 0x7C, 0x3A, 0x27, 0x22]
LANGUAGES = ["de", "en", "es", "fr", "he", "it", "ja", "ko", "pl", "pt", "ru", "uk", "zh"]
WESTERN = ["de", "es", "fr", "he", "it", "pl", "pt", "ru", "uk"]


def tables(code):
    """The eight character sections of a language."""
    extra_punctuation = {
        "en": [0xBB, 0x133, 0x2026, 0xFF09, 0xFF08, 0xB7],
        "fr": [0xB7],
        "ko": [0x3002, 0xFF1F],
        "zh": [0x3002, 0xFF1F, 0xFF0E, 0xFF0C],
        "ja": [0x3002, 0x3001, 0xFF01, 0xFF5E, 0xFF09, 0xFF08, 0x28, 0x7B, 0x5B, 0x3C, 0x29, 0x7D, 0x5D, 0x3E,
               0xFF09, 0x3011, 0x3009, 0x3008,
               # The full-width question mark ends sentences and the lenticular bracket opens them only
               # when they are punctuation; without these two they would be read as letters of a word.
               0xFF1F, 0x3010],
    }
    left, right = [0x28, 0x7B, 0x5B, 0x3C], [0x29, 0x7D, 0x5D, 0x3E]
    if code in ("ko", "zh"):
        left, right = [], []
    elif code == "en":
        left, right = left + [0xFF08], right + [0xFF09]
    elif code == "ja":
        left, right = left + [0xFF08, 0x3010, 0x3008], right + [0xFF09, 0x3011, 0x3009]
    sentence_end = {
        "en": [0x2E, 0x3F, 0x21, 0x7C, 0x133, 0x2026],
        "ja": [0x2E, 0x3F, 0x21, 0x7C, 0x3002, 0xFF1F, 0xFF01, 0x3011, 0x5D, 0x3009],
        "ko": [0x3F, 0x21, 0x7C, 0x3002, 0xFF1F, 0x2E],
        "zh": [0x3F, 0x21, 0x7C, 0x3002, 0xFF1F],
    }.get(code, [0x2E, 0x3F, 0x21, 0x7C])
    return [
        ("WHITESPACE", WHITESPACE),
        ("PUNCTUATION", PUNCTUATION + extra_punctuation.get(code, [])),
        ("LEFTBRACKET", left),
        ("RIGHTBRACKET", right),
        ("QUOTES", [] if code in ("ja", "ko", "zh") else [0x22, 0x27]),
        ("SENTENCEBEGIN", {"en": [0xB7], "ja": [0x3010, 0x5B, 0x3008]}.get(code, [])),
        ("SENTENCEEND", sentence_end),
        ("ABBREVIATIONSIGN", [] if code in ("ko", "zh") else [0x2E]),
    ]


# How many abbreviations each language should have at most; the lists are cut there in source order.
TARGETS = {"de": 574, "en": 752, "es": 145, "fr": 289, "it": 88, "pl": 221, "pt": 414, "ru": 202, "uk": 215}


def libreoffice_exceptions(root, names):
    """Abbreviations after which the autocorrect lists start no sentence."""
    out = []
    for name in names:
        path = root / "usr/lib/libreoffice/share/autocorr" / f"acor_{name}.dat"
        with zipfile.ZipFile(path) as archive:
            xml = archive.read("SentenceExceptList.xml").decode("utf-8")
        out += [unescape(m) for m in re.findall(r'abbreviated-name="([^"]*)"', xml)]
    return out


def unescape(text):
    return html.unescape(text)


def hunspell_dotted(root, name):
    """Dictionary words that are written with a final full stop."""
    path = root / "usr/share/hunspell" / f"{name}.dic"
    aff = (root / "usr/share/hunspell" / f"{name}.aff").read_bytes()
    match = re.search(rb"^SET\s+(\S+)", aff, re.M)
    encoding = match.group(1).decode() if match else "ISO-8859-1"
    lines = path.read_bytes().decode({"ISO8859-1": "latin-1", "ISO8859-2": "iso8859-2"}.get(encoding, encoding),
                                     errors="replace").splitlines()[1:]
    return [w for w in (re.split(r"[/\t ]", line, maxsplit=1)[0] for line in lines) if w.endswith(".")]


def hunspell_words(root, name):
    path = root / "usr/share/hunspell" / f"{name}.dic"
    lines = path.read_text(encoding="utf-8", errors="replace").splitlines()[1:]
    return {re.split(r"[/\t ]", line, maxsplit=1)[0] for line in lines}


def lingua_en_sentence(root):
    """The English abbreviation groups of Lingua::EN::Sentence; "Ms?gr" stands for "Mgr" and "Msgr"."""
    source = (root / "usr/share/perl5/Lingua/EN/Sentence.pm").read_text(encoding="utf-8")
    out = []
    for group in re.findall(r"my @[A-Z_]+\s*=\s*qw\s*\(([^)]*)\)", source):
        for word in group.split():
            if not re.fullmatch(r"[A-Za-z?]+", word):
                continue
            forms = [""]
            for i, ch in enumerate(word):
                if ch == "?":
                    continue
                optional = i + 1 < len(word) and word[i + 1] == "?"
                forms = [f + ch for f in forms] + (forms if optional else [])
            out += [f + "." for f in forms if f]
    return out


class Icu:
    """ICU's sentence-break suppressions, read from the library's data through its C API."""

    def __init__(self):
        name = ctypes.util.find_library("icuuc")
        self.lib = ctypes.CDLL(name)
        self.suffix = "_" + re.search(r"\.so\.(\d+)", name).group(1)
        f = lambda n: getattr(self.lib, n + self.suffix)
        self.open, self.by_key, self.size = f("ures_openDirect"), f("ures_getByKey"), f("ures_getSize")
        self.string, self.close = f("ures_getStringByIndex"), f("ures_close")
        self.open.restype = self.by_key.restype = ctypes.c_void_p
        self.open.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        self.by_key.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
        self.size.argtypes = [ctypes.c_void_p]
        self.string.restype = ctypes.c_void_p
        self.string.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                ctypes.POINTER(ctypes.c_int)]
        self.close.argtypes = [ctypes.c_void_p]
        self.package = b"icudt" + self.suffix[1:].encode() + b"l-brkitr"

    def exceptions(self, code):
        status = ctypes.c_int(0)
        bundle = self.open(self.package, code.encode(), ctypes.byref(status))
        if status.value > 0:
            return []
        out = []
        ex = self.by_key(bundle, b"exceptions", None, ctypes.byref(status))
        sb = self.by_key(ex, b"SentenceBreak", None, ctypes.byref(status)) if status.value <= 0 else None
        if status.value <= 0:
            for i in range(self.size(sb)):
                length, st = ctypes.c_int(0), ctypes.c_int(0)
                pointer = self.string(sb, i, ctypes.byref(length), ctypes.byref(st))
                out.append(ctypes.string_at(pointer, 2 * length.value).decode("utf-16-le"))
            self.close(sb)
        if ex:
            self.close(ex)
        self.close(bundle)
        return out


def matchable(entry, code):
    """Whether the splitter can ever build this candidate: word characters and full stops, one script class,
    a final full stop, and no blanks or other punctuation."""
    if len(entry) < 2 or not entry.endswith("."):
        return False
    punctuation = {chr(c) for c in PUNCTUATION}
    for i, ch in enumerate(entry):
        if ch.isspace() or (ch in punctuation and ch not in ".'") or ord(ch) in WHITESPACE:
            return False
        if ch == "'" and (i == 0 or i + 1 == len(entry)):
            return False
    if ".." in entry:
        return False
    return len({ord(ch) < 0x250 for ch in entry if ch != "."}) == 1


def case_forms(entry):
    """Cyrillic lower-casing is not done at run time, so each entry is written lower-case and capitalised."""
    if all(ord(ch) < 0x250 for ch in entry):
        return [entry]
    lower = entry.lower()
    return list(dict.fromkeys([lower, lower[0].upper() + lower[1:], entry]))


def read_list(name):
    path = HERE / name
    if not path.exists():
        return []
    return [line.strip() for line in path.read_text(encoding="utf-8").splitlines()
            if line.strip() and not line.startswith("#")]


def collect(root, icu):
    sources = {
        "en": lambda: read_list("extra-en.txt") + libreoffice_exceptions(root, ["en-US", "en-GB"])
        + lingua_en_sentence(root) + icu.exceptions("en") + hunspell_dotted(root, "en_GB"),
        "de": lambda: libreoffice_exceptions(root, ["de"]) + icu.exceptions("de") + hunspell_dotted(root, "de_DE"),
        "es": lambda: libreoffice_exceptions(root, ["es"]) + icu.exceptions("es"),
        "fr": lambda: libreoffice_exceptions(root, ["fr"]) + icu.exceptions("fr"),
        "it": lambda: libreoffice_exceptions(root, ["it"]) + icu.exceptions("it"),
        "pl": lambda: libreoffice_exceptions(root, ["pl-PL"]),
        "pt": lambda: libreoffice_exceptions(root, ["pt-PT", "pt-BR"]) + icu.exceptions("pt")
        + hunspell_dotted(root, "pt_BR"),
        "ru": lambda: libreoffice_exceptions(root, ["ru-RU"]) + icu.exceptions("ru"),
        "uk": lambda: uk_list(root),
    }
    lists = {}
    for code, source in sources.items():
        excluded = {e.lower() for e in read_list(f"exclude-{code}.txt")}
        seen, out = set(), []
        for entry in source():
            entry = entry.strip()
            if not matchable(entry, code) or entry.lower() in excluded:
                continue
            for form in case_forms(entry):
                key = "".join(ch.lower() if "A" <= ch <= "Z" else ch for ch in form)
                if key not in seen:
                    seen.add(key)
                    out.append(form)
        lists[code] = out[:TARGETS[code]]
    return lists


def uk_list(root):
    """Hand-written Ukrainian abbreviations (no package ships a list). Those whose parts are also words of the
    Ukrainian spelling dictionary are reported, for the reviewer to check that the full stop is not the
    sentence end more often than not."""
    words = {w.lower() for w in hunspell_words(root, "uk_UA")}
    entries = read_list("hand-uk.txt")
    for entry in entries:
        parts = [p for p in entry.lower().split(".") if p]
        if all(p in words for p in parts):
            print(f"uk: {entry} is also a dictionary word", file=sys.stderr)
    return entries


def write_resource(out, code, abbreviations):
    lines = [
        f"// Syntax table of the language \"{code}\", written by tools/syntax/build_syntax_resources.py.",
        "// Character entries are hexadecimal codes; every entry ends with a double quote and a comma.",
        "",
    ]
    for name, chars in tables(code):
        lines.append(f"<{name}>")
        lines += [f'"0x{c:04X}",' for c in chars]
        lines.append(f"</{name}>")
    if code != "ja":
        lines.append("<ABBREVIATIONS>")
        lines += [f'"{a}",' for a in abbreviations]
        lines.append("</ABBREVIATIONS>")
    text = "\r\n".join(lines) + "\r\n"
    (out / f"kSyntax_{code}.txt").write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default="/", type=Path)
    parser.add_argument("--out", default=HERE.parent.parent / "resources/SYTX", type=Path)
    args = parser.parse_args()
    lists = collect(args.root, Icu())
    args.out.mkdir(parents=True, exist_ok=True)
    for code in LANGUAGES:
        write_resource(args.out, code, lists.get(code, []))
        print(f"{code}: {len(lists.get(code, []))} abbreviations (target {TARGETS.get(code, 0)})")


if __name__ == "__main__":
    main()
