#!/usr/bin/env python3
"""Extracts, cleans and splits the training and held-out text of the trigram models from installed catalogues.

Reads the compiled translation catalogues (.mo) that Debian packages install under /usr/share/locale, cleans every
message by the same rules whichever part it lands in, and splits the messages by a fixed rule: a message is held
out when the FNV-1a hash of its cleaned UTF-8 text is 0 modulo 10. English text is the catalogues' source strings.
Writes <work>/<code>.train.txt (one message a line), <work>/<code>.heldout.txt, <work>/sources.tsv (the .mo files
used) and the held-out samples (<samples>/<code>.txt, one sample of 200 characters a line).
"""
import argparse
import glob
import os
import re
import struct
import unicodedata

# The locale folders whose catalogues give each language's text ("en" uses the source strings of all of them).
LOCALES = {
    "ar": ["ar"], "zh_s": ["zh_CN"], "zh_t": ["zh_TW", "zh_HK"], "nl": ["nl"], "fa": ["fa", "fa_IR"],
    "fr": ["fr"], "de": ["de"], "he": ["he"], "it": ["it"], "ja": ["ja"], "ko": ["ko"], "pl": ["pl"],
    "pt": ["pt", "pt_BR"], "ru": ["ru"], "es": ["es"], "tr": ["tr"], "uk": ["uk"],
}
LATIN = {"en", "nl", "fr", "de", "it", "pl", "pt", "es", "tr"}
SAMPLE_LENGTH = 200
MAX_SAMPLES = 200


def read_mo(path):
    data = open(path, "rb").read()
    if len(data) < 20:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, originals, translations = struct.unpack(order + "4I", data[4:20])
    pairs = []
    for i in range(count):
        olen, ooff = struct.unpack(order + "2I", data[originals + 8 * i:originals + 8 * i + 8])
        tlen, toff = struct.unpack(order + "2I", data[translations + 8 * i:translations + 8 * i + 8])
        pairs.append((data[ooff:ooff + olen], data[toff:toff + tlen]))
    return pairs


def fnv1a(text):
    h = 0x811C9DC5
    for b in text.encode("utf-8"):
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


PATTERNS = [
    r"<[^<>]{0,300}>",                                   # markup
    r"&(#\d+|#x[0-9a-fA-F]+|[A-Za-z]+);",                # entities
    r"\b\w+://\S+", r"\S+@\S+\.\S+",                     # addresses
    r"%\(\w+\)[-+ 0#]*\d*(\.\d+)?[a-zA-Z]",              # named printf placeholders
    r"%(\d+\$)?[-+ 0#']*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|q|j|z|t|I64)?[diouxXeEfFgGaAcCsSpn%]",
    r"%[A-Za-z_]+%", r"\$\{[^}]*\}", r"\$\(\w+\)", r"\$\w+", r"@\w+@", r"\{[^{}]*\}",  # other placeholders
    r"\\[ntr]",                                          # escapes left in the text
    r"\((_|&)?[A-Za-z0-9]\)",                            # accelerators of CJK labels: "(_F)"
    r"\b(Ctrl|Alt|Shift|Super|Meta)\+\S+",               # key names
    r"(?<![\w.])[~.]?/[\w.\-/]+",                        # paths
    r"(?<!\w)--?[A-Za-z][\w\-]*",                        # command-line options
    r"\S*_\S*",                                          # identifiers
]
PATTERN = re.compile("|".join("(?:%s)" % p for p in PATTERNS))
ACCELERATOR = re.compile(r"[_&](?=\w)")


def is_letter(c):
    return unicodedata.category(c).startswith("L")


def is_latin_letter(c):
    return is_letter(c) and ord(c) <= 0x024F


def clean(message, code):
    """The cleaned text of one message, or None when nothing of it is text of the language."""
    text = re.sub(r"[\x00-\x1f\x7f]", " ", message)
    text = ACCELERATOR.sub("", text)
    text = PATTERN.sub(" ", text)
    words = text.split()
    if code in LATIN:
        # Words in another script are not text of the language.
        words = [w for w in words if all(is_latin_letter(c) or not is_letter(c) for c in w)]
    else:
        # Latin words inside another script are names, commands and untranslated terms.
        words = [w for w in words if not any(is_latin_letter(c) for c in w)]
    text = " ".join(words)
    letters = [c for c in text if is_letter(c)]
    if len(letters) < 4:
        return None
    return text


def source_words(text):
    return {w for w in re.findall(r"[^\W\d_]{3,}", text.lower())}


def collect(code, paths):
    messages = {}
    for path in paths:
        for original, translation in read_mo(path):
            if not original:
                continue  # the catalogue header
            source = original.split(b"\x04")[-1].decode("utf-8", "replace")  # drop a message context
            forms = [source] if code == "en" else translation.decode("utf-8", "replace").split("\x00")
            for form in forms:
                if code != "en":
                    if form.strip() == source.strip().split("\x00")[0].strip():
                        continue  # untranslated
                    if code in LATIN and source_words(form) <= source_words(source):
                        continue  # the English text kept, or only names
                for part in form.split("\x00"):
                    cleaned = clean(part, code)
                    if cleaned is not None:
                        messages.setdefault(cleaned, path)
    return messages


def build_samples(heldout):
    ordered = sorted(heldout, key=lambda m: (fnv1a("sample:" + m), m))
    samples, current = [], ""
    for message in ordered:
        current = message if not current else current + " " + message
        if len(current.encode("utf-16-le")) // 2 >= SAMPLE_LENGTH:
            units = current.encode("utf-16-le")[:2 * SAMPLE_LENGTH]
            sample = units.decode("utf-16-le", "ignore")  # a cut surrogate pair is dropped
            samples.append(sample)
            current = ""
            if len(samples) == MAX_SAMPLES:
                break
    return samples


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--locale-root", default="/usr/share/locale")
    parser.add_argument("--work", required=True)
    parser.add_argument("--samples", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    os.makedirs(args.samples, exist_ok=True)

    all_paths = {}
    for code, folders in LOCALES.items():
        all_paths[code] = sorted(p for f in folders for p in glob.glob(f"{args.locale_root}/{f}/LC_MESSAGES/*.mo"))
    all_paths["en"] = sorted({p for paths in all_paths.values() for p in paths})

    used = set()
    for code in sorted(all_paths):
        messages = collect(code, all_paths[code])
        train = [m for m in messages if fnv1a(m) % 10 != 0]
        heldout = [m for m in messages if fnv1a(m) % 10 == 0]
        used.update(messages.values())
        with open(f"{args.work}/{code}.train.txt", "w", encoding="utf-8") as out:
            out.writelines(m + "\n" for m in sorted(train))
        with open(f"{args.work}/{code}.heldout.txt", "w", encoding="utf-8") as out:
            out.writelines(m + "\n" for m in sorted(heldout))
        samples = build_samples(heldout)
        with open(f"{args.samples}/{code}.txt", "w", encoding="utf-8") as out:
            out.writelines(s + "\n" for s in samples)
        print(f"{code}\t{len(train)} messages\t{sum(map(len, train))} training characters\t"
              f"{sum(map(len, heldout))} held-out characters\t{len(samples)} samples")
    with open(f"{args.work}/sources.tsv", "w", encoding="utf-8") as out:
        out.writelines(p + "\n" for p in sorted(used))


if __name__ == "__main__":
    main()
