#!/usr/bin/env python3
"""Writes the provenance of the trigram models: the Debian packages whose catalogues gave the text.

Usage: write_provenance.py <work folder> <extraction log> > data/trigram/PROVENANCE.md
"""
import re
import subprocess
import sys
from collections import defaultdict


def package_of(paths):
    owners = {}
    out = subprocess.run(["dpkg", "-S"] + paths, capture_output=True, text=True).stdout
    for line in out.splitlines():
        package, _, path = line.partition(": ")
        owners[path.strip()] = package.split(":")[0]
    return owners


def licences(package):
    try:
        text = open(f"/usr/share/doc/{package}/copyright", encoding="utf-8", errors="replace").read()
    except OSError:
        return "see the package's copyright file"
    found = sorted({m.strip() for m in re.findall(r"^License:\s*(.+)$", text, re.M)})
    return ", ".join(found) if found else "see /usr/share/doc/%s/copyright" % package


def main():
    work, log = sys.argv[1], sys.argv[2]
    paths = [p.strip() for p in open(f"{work}/sources.tsv", encoding="utf-8") if p.strip()]
    owners = {}
    for i in range(0, len(paths), 200):
        owners.update(package_of(paths[i:i + 200]))
    catalogues = defaultdict(list)
    for path in paths:
        catalogues[owners.get(path, "unknown")].append(path)
    print("# Provenance of the trigram models\n")
    print("The models in `resources/TRIG/` and the held-out samples in `data/trigram/heldout/` come from the "
          "translation catalogues (.mo files under /usr/share/locale) of the Debian 12 packages below. English "
          "text is the catalogues' source strings. CI uses the committed files and never rebuilds them.\n")
    print("## Commands\n")
    print("```")
    print("apt-get install libgtk-3-common libgtk-4-common gnome-control-center-data nautilus-data \\")
    print("    evince-common gnome-shell-common gnome-software-common totem-common")
    print("python3 tools/trigram/extract_catalogues.py --work build/trigram-work --samples data/trigram/heldout")
    print("cmake --build build/normal --target wm-build-trigram-models wm-trigram-accuracy")
    print("build/normal/tools/trigram/wm-build-trigram-models build/trigram-work resources/TRIG")
    print("cmake --build build/normal   # embeds the new models")
    print("build/normal/tools/trigram/wm-trigram-accuracy data/trigram/heldout > data/trigram/REPORT.md")
    print("python3 tools/trigram/write_provenance.py build/trigram-work build/trigram-work.log > data/trigram/PROVENANCE.md")
    print("```\n")
    print("## Rules\n")
    print("- Split, fixed before any model was built: a cleaned message is held out when the 32-bit FNV-1a hash "
          "of its UTF-8 text is 0 modulo 10; identical messages are kept once, so none is on both sides.")
    print("- Cleaning, the same for both parts: markup, entities, addresses, printf and brace placeholders, "
          "accelerator marks, key names, paths, options and identifiers are removed; untranslated messages "
          "(the translation equal to the source, or for Latin-script languages using no word beyond the "
          "source's) are dropped; in Latin-script languages words of other scripts are removed, in the others "
          "words with Latin letters; messages with fewer than four letters are dropped. No identifier is used.")
    print("- Normalisation: each training message is normalised with the language-table row that identification "
          "uses for its script (the pre-filter's default code: \"de\" for Latin script, \"ru\" for Cyrillic, "
          "\"ar\" for Arabic script, \"zh_s\" for Han, kana and Hangul, \"he\" for Hebrew), so Turkish is folded as "
          "Latin text is when it is scored.")
    print("- Values: the most frequent n-gram 100, every other 100 × (top count) ÷ (its count) in integers, for the "
          "1000 most frequent (ties by n-gram); English is on the same scale as the others.")
    print("- Held-out samples: the held-out messages in a fixed pseudo-random order (hash of the message), "
          "joined by blanks and cut into samples of 200 UTF-16 characters, at most 200 per language.\n")
    print("## Text per language\n")
    print("| language | training messages | training characters | held-out characters | samples |")
    print("|---|---|---|---|---|")
    for line in open(log, encoding="utf-8"):
        code, messages, train, held, samples = line.rstrip("\n").split("\t")
        print(f"| {code} | {messages.split()[0]} | {train.split()[0]} | {held.split()[0]} | {samples.split()[0]} |")
    print("\n## Packages\n")
    print("| package | version | licences | catalogues |")
    print("|---|---|---|---|")
    for package in sorted(catalogues):
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                                 text=True).stdout or "?"
        print(f"| {package} | {version} | {licences(package)} | {len(catalogues[package])} |")


if __name__ == "__main__":
    main()
