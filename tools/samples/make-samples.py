#!/usr/bin/env python3
"""Writes the bundled sample library (samples/Book_Files) from the UTF-8 sources beside this
script: Shift_JIS (CP932, so that Roman numerals and other row-13 characters encode) with the
line ends chosen per book, so that the reader meets CR LF, CR and bare LF books; and two structured
books (.TLF) written by tlfwrite from the manifests this script derives: one from the XML texts in
src/kazemachi (src/kazemachi/book.json), with two external-character fonts from tecwriter, and a
picture book from src/ehagaki (src/ehagaki/book.json) whose PNG, JPEG and CCF pictures tlfwrite
draws as it writes.

Usage: make-samples.py [--tlfwrite PATH] [--tecwriter PATH]   (default: build/bin/ of the tree)"""
import argparse
import json
import pathlib
import re
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = ROOT / "samples" / "Book_Files"

BOOKS = [
    ("hoshizora.txt", "HOSHIZORA.TXT", "\r\n"),
    ("kissaten.txt", "KISSATEN.TXT", "\r"),
    ("kotoba.txt", "KOTOBA.TLK", "\n"),
    ("tabibito.txt", "TABIBITO.TXT", "\r\n"),
]


def write_plain_books():
    for source, target, line_end in BOOKS:
        text = (HERE / "src" / source).read_text(encoding="utf-8")
        lines = text.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        data = line_end.join(lines).encode("cp932") + line_end.encode("ascii")
        (OUT / target).write_bytes(data)
        print(f"{target}: {len(data)} bytes")


# The structured book: entry id, text file, segment form, anchors (id, the text that starts
# there), entry type. Segments end after each page break, so every page of an entry is a segment
# of its own. The contents page (type 3) cannot be paged back into from before it, the chapters
# (type 1) page into each other, and the last chapter (type 2) does not page on past its end; an
# anchor of the third chapter lies inside the base of a ruby.
STRUCTURED_DIR = HERE / "src" / "kazemachi"
STRUCTURED_BOOK = "KAZEMACHI.TLF"
STRUCTURED_ENTRIES = [
    ("TOC000", "mokuji.xml", "inPlace", [], 3),
    ("CH0001", "shou1.xml", "inPlace", [("ICHIBA", "<p top_line_indent=\"1\">市場が開くと")], 1),
    ("CH0002", "shou2.xml", "byReference",
     [("SC01", "<p top_line_indent=\"1\">「よく来たね"), ("SC02", "<p top_line_indent=\"1\">「風が変わる")], 1),
    ("CH0003", "shou3.xml", "inPlace", [("SIOSAI", "潮騒</rbase>")], 2),
]
CHAPTER_LINKS = [("LINK01", "CH0001"), ("LINK02", "CH0002"), ("LINK03", "CH0003")]
PAGE_BREAK = re.compile(rb"<page_break[^>]*/>\n")
TAG = re.compile(rb"<(/?)([A-Za-z_]+)([^>]*?)(/?)>")


def open_elements(text, end):
    """The start tags (as written) of the elements open at byte offset `end`."""
    stack = []
    for match in TAG.finditer(text, 0, end):
        if match.group(4):
            continue
        if match.group(1):
            stack.pop()
        else:
            stack.append((match.group(2), match.group(0)))
    return stack


def reopen(stack):
    return b"".join(tag for _, tag in stack).decode("utf-8")


def close(stack):
    return "".join(f"</{name.decode('ascii')}>" for name, _ in reversed(stack))


def segments_of(text, form):
    """Segments split after each page break, with the texts that reopen and close the elements
    open at their ends. By reference they lie inside text_body, which the reader adds itself."""
    starts = [m.end() for m in PAGE_BREAK.finditer(text)]
    if form == "inPlace":
        bounds = [0] + starts + [len(text)]
        depth = 0
    else:
        body_start = text.index(b"<text_body>\n") + len(b"<text_body>\n")
        bounds = [body_start] + starts + [text.index(b"</text_body>")]
        depth = 2
    segments = []
    for first, end in zip(bounds, bounds[1:]):
        segments.append({
            "start": first,
            "last": end - 1,
            "prefix": reopen(open_elements(text, first)[depth:]),
            "suffix": close(open_elements(text, end)[depth:]),
        })
    return segments


def structured_manifest():
    entries = []
    for entry_id, source, form, anchors, entry_type in STRUCTURED_ENTRIES:
        text = (STRUCTURED_DIR / source).read_bytes()
        entry = {"id": entry_id, "textEntry": source, "file": source, "form": form,
                 "segments": segments_of(text, form), "anchors": [], "type": entry_type}
        for anchor_id, where in anchors:
            start = text.index(where.encode("utf-8"))
            entry["anchors"].append({"id": anchor_id, "start": start, "end": start + 1})
        entries.append(entry)
    entries[0]["objects"] = [{
        "kind": 0,
        "block": {
            "condition": {"context": 2, "test": {"type": "link", "linkType": "0x22", "target": target,
                                                 "anchor": link, "second": link}},
            "then": {"mode": 3, "items": [{"type": "jump", "text": link, "target": target}]},
        },
    } for link, target in CHAPTER_LINKS]
    return {
        "version": "2.00",
        "magic": "TVFA",
        "info": {"id": "LUMEN:KAZEMACHI-1", "text1": "風待ちの港", "text2": "汐見あかり",
                 "text3": "港町の一日を描いた短い物語"},
        "entries": [{"name": "font/gaiji16.tec", "file": "fonts/GAIJI16.TEC"},
                    {"name": "font/gaiji24.tec", "file": "fonts/GAIJI24.TEC"}],
        "document": {
            "bookInfoFile": "bookinfo.xml",
            "entries": entries,
            "toc": [
                {"title": "目次", "entry": "TOC000"},
                {"title": "第一章　朝の市場", "entry": "CH0001"},
                {"title": "市場が開く", "entry": "CH0001", "anchor": "ICHIBA"},
                {"title": "第二章　灯台の人", "entry": "CH0002"},
                {"title": "灯台の上で", "entry": "CH0002", "anchor": "CRSC01"},
                {"title": "第三章　風の便り", "entry": "CH0003"},
                {"title": "潮騒", "entry": "CH0003", "anchor": "SIOSAI"},
            ],
            "display": {"writingDirection": 3, "holding": 1, "charSpacing": "medium",
                        "lineSpacing": "medium", "margin": "medium", "fontNames": "",
                        "fontSize": "medium", "bold": 1, "lineBreakCode1": 2, "lineBreakCode2": 1,
                        "lineStartForbidden": "、。，．」』）！？ぁぃぅぇぉっゃゅょー",
                        "lineEndForbidden": "「『（", "thirdLineBreakSet": ""},
        },
    }


# The picture book: a cover that is one picture alone, then pictures between paragraphs and one
# among the text, aligned as the texts ask ("middle", "bottom", "top", "left", "right"), of every
# kind the reader decodes, and one whose header cannot be read.
PICTURE_DIR = HERE / "src" / "ehagaki"
PICTURE_BOOK = "EHAGAKI.TLF"
PICTURE_ENTRIES = [
    ("COVER0", "hyoushi.xml"),
    ("CARD01", "minato.xml"),
    ("CARD02", "yama.xml"),
    ("CARD03", "sora.xml"),
    ("CARD04", "ugoki.xml"),
]
PICTURES = [
    ("pic/hyoushi.jpg", "jpeg", 400, 300, 1),
    ("pic/minato.png", "png", 120, 80, 2),
    ("pic/kage.png", "png1", 160, 100, 3),
    ("pic/kitte.png", "png", 14, 18, 8),
    ("pic/touge.jpg", "jpeg-progressive", 480, 300, 4),
    ("pic/chaya.png", "png", 96, 72, 5),
    ("pic/jizou.jpg", "jpeg", 64, 96, 6),
    ("pic/sora.ccf", "ccf", 128, 96, 7),
    ("anim/fusha1.png", "png", 96, 72, 9),
    ("anim/fusha2.png", "png", 96, 72, 10),
    ("anim/fusha3.png", "png", 96, 72, 11),
    ("anim/kamome1.png", "png", 80, 60, 12),
    ("anim/kamome2.png", "png", 80, 60, 13),
]
# The last card: a windmill that turns twice with a whistle, a gull that flies while tapped, and a
# bell that rings when its words are tapped.
ANIMATIONS = [
    ("anim/fusha.anim", {"delay": 150, "sound": "snd/kiteki.mp3",
                         "frames": [{"entry": "anim/fusha1.png"}, {"entry": "anim/fusha2.png", "delay": 250},
                                    {"entry": "anim/fusha3.png", "delay": 350}]}),
    ("anim/kamome.anim", {"delay": 200, "frames": [{"entry": "anim/kamome1.png"}, {"entry": "anim/kamome2.png"}]}),
]
SOUNDS = [
    ("snd/kiteki.mp3", {"rate": 22050, "channels": 1, "seconds": 1.5, "synth": "sine 330", "bitrate": 32}),
    ("snd/kane.mp3", {"rate": 44100, "channels": 2, "seconds": 1, "synth": "sine 880", "bitrate": 64}),
]


def tap_on(char_id, action):
    return {"kind": 0, "block": {
        "condition": {"context": 2, "test": {"type": "link", "linkType": 2, "anchor": "      ",
                                             "second": char_id}},
        "then": {"mode": 3, "items": [action]}}}


def picture_manifest():
    entries = []
    for entry_id, source in PICTURE_ENTRIES:
        text = (PICTURE_DIR / source).read_bytes()
        entries.append({"id": entry_id, "textEntry": source, "file": source, "form": "inPlace",
                        "segments": segments_of(text, "inPlace"), "anchors": [], "type": 1})
    pictures = [{"name": name, "picture": {"format": form, "width": w, "height": h, "seed": seed}}
                for name, form, w, h, seed in PICTURES]
    pictures.append({"name": "pic/hagare.ccf", "text": "DM"})
    pictures += [{"name": name, "animation": plan} for name, plan in ANIMATIONS]
    pictures += [{"name": name, "sound": plan} for name, plan in SOUNDS]
    entries[-1]["objects"] = [
        tap_on("KAMOME", {"type": "object", "text": "event", "objectType": 0, "id": "KAMOME"}),
        tap_on("KANE01", {"type": "object", "text": "event", "objectType": 1, "id": "      ",
                          "mime": "audio/mp3", "source": "snd/kane.mp3"}),
    ]
    return {
        "version": "2.00",
        "magic": "TVFA",
        "info": {"id": "LUMEN:EHAGAKI-1", "text1": "引き出しの絵葉書", "text2": "汐見あかり",
                 "text3": "祖母の絵葉書をめくる短い話"},
        "entries": pictures,
        "document": {
            "entries": entries,
            "toc": [{"title": title, "entry": entry_id} for title, entry_id in
                    [("表紙", "COVER0"), ("港の朝", "CARD01"), ("山の道", "CARD02"), ("空の色", "CARD03"),
                     ("動く絵葉書", "CARD04")]],
        },
    }


def write_picture_book(tlfwrite):
    manifest = PICTURE_DIR / "book.json"
    manifest.write_text(json.dumps(picture_manifest(), ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    target = OUT / PICTURE_BOOK
    subprocess.run([str(tlfwrite), str(target), str(manifest)], check=True)
    print(f"{PICTURE_BOOK}: {target.stat().st_size} bytes")


def write_structured_book(tlfwrite, tecwriter):
    fonts = STRUCTURED_DIR / "fonts"
    fonts.mkdir(exist_ok=True)
    subprocess.run([str(tecwriter), "--sizes", "16,24", "--set", "small", "--prefix", "GAIJI", "--id", "2",
                    "--name", "外字ゴシック", "--out-dir", str(fonts)], check=True)
    manifest = STRUCTURED_DIR / "book.json"
    manifest.write_text(json.dumps(structured_manifest(), ensure_ascii=False, indent=1) + "\n",
                        encoding="utf-8")
    target = OUT / STRUCTURED_BOOK
    subprocess.run([str(tlfwrite), str(target), str(manifest)], check=True)
    print(f"{STRUCTURED_BOOK}: {target.stat().st_size} bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tlfwrite", default=ROOT / "build" / "bin" / "tlfwrite")
    parser.add_argument("--tecwriter", default=ROOT / "build" / "bin" / "tecwriter")
    args = parser.parse_args()
    OUT.mkdir(parents=True, exist_ok=True)
    write_plain_books()
    write_structured_book(args.tlfwrite, args.tecwriter)
    write_picture_book(args.tlfwrite)


if __name__ == "__main__":
    main()
