#!/usr/bin/env python3
"""Writes the messages fuzz target's seeds of whole session-bus signals (fuzz/corpus/messages/bus_*.bin).

Each seed is one D-Bus signal message in the wire format, little-endian, marshalled here field by
field: the two accepted shapes ("message" with ssay, "messageText" with ssas), and the wrong ones
the programs must refuse (numbers where bytes or texts are expected, a variant, a struct, a
dictionary, arguments missing or extra, another path).
Usage: fuzz/messages_seeds.py [DIR]   (default: fuzz/corpus/messages beside this script)
"""
import os
import struct
import sys

PATH = "/lumen/MessageChannel"
INTERFACE = "org.lumensuite.MessageChannel"
SIGNAL = 4
FIELD_PATH, FIELD_INTERFACE, FIELD_MEMBER, FIELD_SIGNATURE = 1, 2, 3, 8
FIXED = {"y": ("<B", 1), "n": ("<h", 2), "q": ("<H", 2), "i": ("<i", 4), "u": ("<I", 4),
         "x": ("<q", 8), "t": ("<Q", 8), "d": ("<d", 8)}


def complete_types(signature):
    """Splits a signature into its complete types: "sa{sv}(ii)" -> ["s", "a{sv}", "(ii)"]."""
    types, i = [], 0
    while i < len(signature):
        end = type_end(signature, i)
        types.append(signature[i:end])
        i = end
    return types


def type_end(signature, i):
    code = signature[i]
    if code == "a":
        return type_end(signature, i + 1)
    if code in "({":
        closing = ")" if code == "(" else "}"
        i += 1
        while signature[i] != closing:
            i = type_end(signature, i)
        return i + 1
    return i + 1


def alignment(code):
    return {"y": 1, "g": 1, "v": 1, "n": 2, "q": 2, "x": 8, "t": 8, "d": 8, "(": 8, "{": 8}.get(code, 4)


class Writer:
    def __init__(self):
        self.data = bytearray()

    def align(self, boundary):
        self.data += b"\0" * (-len(self.data) % boundary)

    def value(self, kind, value):
        code = kind[0]
        self.align(alignment(code))
        if code in FIXED:
            self.data += struct.pack(FIXED[code][0], value)
        elif code == "b":
            self.data += struct.pack("<I", 1 if value else 0)
        elif code in "so":
            text = value.encode("utf-8")
            self.data += struct.pack("<I", len(text)) + text + b"\0"
        elif code == "g":
            text = value.encode("ascii")
            self.data += struct.pack("<B", len(text)) + text + b"\0"
        elif code == "v":
            inner, inner_value = value
            self.value("g", inner)
            self.value(inner, inner_value)
        elif code == "(":
            for member, member_value in zip(complete_types(kind[1:-1]), value):
                self.value(member, member_value)
        elif code == "a":
            element = kind[1:]
            self.data += b"\0\0\0\0"
            length_at = len(self.data) - 4
            self.align(alignment(element[0]))
            start = len(self.data)
            if element[0] == "{":
                key, item = complete_types(element[1:-1])
                for entry_key, entry_value in value.items():
                    self.align(8)
                    self.value(key, entry_key)
                    self.value(item, entry_value)
            else:
                for item_value in value:
                    self.value(element, item_value)
            struct.pack_into("<I", self.data, length_at, len(self.data) - start)
        else:
            raise ValueError("no marshalling for " + kind)


def signal(member, signature, arguments, path=PATH, serial=1):
    body = Writer()
    for kind, value in zip(complete_types(signature), arguments):
        body.value(kind, value)
    fields = [(FIELD_PATH, ("o", path)), (FIELD_INTERFACE, ("s", INTERFACE)), (FIELD_MEMBER, ("s", member))]
    if signature:
        fields.append((FIELD_SIGNATURE, ("g", signature)))
    header = Writer()
    header.data += struct.pack("<cBBBII", b"l", SIGNAL, 0, 1, len(body.data), serial)
    header.value("a(yv)", fields)
    header.align(8)
    return bytes(header.data + body.data)


def channel_data(*texts):
    """The argument data of QString parameters: u32 byte count, then UTF-16 big-endian."""
    data = b""
    for text in texts:
        units = text.encode("utf-16-be")
        data += struct.pack(">I", len(units)) + units
    return data


SEEDS = {
    "bus_card.bin": signal("message", "ssay", ["QPE/Card", "mtabChanged()", b""]),
    "bus_set_document.bin": signal("message", "ssay", ["QPE/Application/tunedeck", "setDocument(QString)",
                                                        channel_data("/曲/a.mp3")]),
    "bus_text_remote.bin": signal("messageText", "ssas", ["QPE/Application/tunedeck",
                                                          "remoteControl(int,int,int)", ["0", "1", "0"]]),
    "bus_text_blank.bin": signal("messageText", "ssas", ["QPE/System", "setBlankLCD(int)", ["1"]]),
    "bus_numbers_for_bytes.bin": signal("message", "ssai", ["QPE/Card", "mtabChanged()", [1, 2]]),
    "bus_doubles_for_texts.bin": signal("messageText", "ssad", ["QPE/Card", "mtabChanged()", [1.5]]),
    "bus_variant_struct_dict.bin": signal("message", "sv(is)a{sv}", ["QPE/Card", ("ay", b"x"), (1, "a"),
                                                                      {"k": ("i", 1)}]),
    "bus_argument_missing.bin": signal("messageText", "ss", ["QPE/Card", "mtabChanged()"]),
    "bus_argument_more.bin": signal("message", "ssayu", ["QPE/Card", "mtabChanged()", b"", 7]),
    "bus_no_arguments.bin": signal("message", "", []),
    "bus_other_path.bin": signal("message", "ssay", ["QPE/Card", "mtabChanged()", b""], path="/lumen"),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "messages")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
