// tlfwrite OUT.TLF MANIFEST.json [--damage NAME[=VALUE]]...
// Writes a book container described by a JSON manifest:
//   { "version": "2.00" | "2.10" | "2.20", "magic": "TVFA",
//     "digests": { "directory": 0, "info": 0, "volumes": 0, "entries": 0 },   (0 SHA-1, 1 CRC)
//     "info": { "id": "KEY:VALUE", "text1": "...", "text2": "...", "text3": "...", "text4": "...",
//               "format": "bvf_flow:1.00" },
//     "entries": [ { "name": "a.txt", "file": "relative/or/absolute" | "text": "..." |
//                    "base64": "..." | "sound": SOUND | "picture": PICTURE |
//                    "animation": ANIMATION, "digest": 0 } ],
//     "damage": { "NAME": "VALUE" },
//     "document": { ... } }                                  (optional: a compiled main document)
// The damage switches (also given on the command line) spoil chosen fields.
//
// "document" writes the main entry, the content entry, the page, segment and reference entries
// and the entries' XML texts (keys with their defaults; numbers may be strings such as "0x0210"):
//   "main": "main.bvf", "content": "content.dat", "pages": "pages.dat", "segments": "segments.dat",
//   "refs": "refs.dat", "bookInfoEntry": "bookinfo.xml", "bookInfo": "..." | "bookInfoFile": "...",
//   "digest": the manifest's entry digest kind,
//   "globals": [ VARIABLE ], "entries": [ ENTRY ], "toc": [ { "title", "entry": ID, "anchor": ID } ],
//   "display": { "writingDirection", "holding", "charSpacing", "lineSpacing", "margin",
//                "fontNames", "fontSize", "bold", "lineBreakCode1", "lineBreakCode2": 1,
//                "lineStartForbidden", "lineEndForbidden", "thirdLineBreakSet" },
//   "damage": { "NAME": "VALUE" },
//   "generated": { "kind": "longEntry", "bytes": 61440 } | { "kind": "manyEntries", "count": 1000 }
//                | { "kind": "linked" } (links, a web link, masks, a picture's polygon links, an
//                event object and telops)
//                (a book made by rule; the manifest's own entries and contents items follow)
// An entry of more than 8192 bytes without "segments" is cut into segments of about 4096 bytes
// before start tags inside text_body, each with the tags that reopen and close its open elements.
// SOUND: an MP3 made by sox and lame: { "rate": 22050, "channels": 1, "seconds": 1,
//         "synth": "sine 440" (sox synth arguments), "bitrate": 64 }
// PICTURE: { "format": "png" | "png1" (bit depth 1) | "jpeg" | "jpeg-progressive" | "ccf",
//            "width": 64, "height": 48, "seed": 1 }   (drawn at writing time, the same every run)
// ANIMATION: a flip-animation entry: { "delay": 100 (the default, ms), "sound": "a.mp3",
//             "soundType": "audio/mp3", "frames": [ { "entry": "f1.png", "type": "image/png",
//             "delay": 100 (absent: the default) } ] }
// VARIABLE: { "name", "value": 0, "state": 2 }
// ENTRY: { "id": 6 characters, "textEntry": "p1.xml", "text": "..." | "file": "...",
//          "form": "inPlace" | "byReference",
//          "segments": [ { "start", "last", "prefix", "suffix", "flag" } ]  (none: see below),
//          "anchors": [ { "id", "start", "end" } | { "id", "at": "text it starts at" } ]
//                     (by reference: 4-character ids),
//          "textDefaults": { "baseline", "valign", "font",
//                            "kinsoku": { "method": "normal", "hanging", "top", "end", "hangingChars" } }
//                     (a text_default_attribute put after the text_data start tag; offsets of
//                     "segments" and "anchors" count in the text with it),
//          "type": 0, "colourRecord": false, "variables": [ VARIABLE ], "actions": LIST,
//          "objects": [ { "kind": 0, "block": BLOCK } ] }
// BLOCK: { "condition": CONDITION, "then": LIST, "branches": [ { "condition", "then" } ],
//          "otherwise": LIST }
// CONDITION: { "kind": 0 (test) | 1 (all of) | 2 (any of), "context": 0 (2 in an object),
//              "test": TEST, "children": [ CONDITION ] }
// TEST: { "type": "comparison" | "variable" | "link" | "skipped", "variable", "scope",
//         "constant", "op", "linkType": 0x21, "target", "anchor", "second",
//         "points": [ [x, y] ] (12 fractional bits), "linkByte", "tag" }
// LIST: { "mode": 0 (3 in an object), "value": 0, "items": [ ACTION ] }
// ACTION: { "type": "object" | "jump" | "objectDisplay" | "assignment" | "mask" | "skipped" |
//           "conditional", "text",
//           object: "objectType": 1, "id", "secondId", "mime": "image/png", "source",
//           jump: "targetText" | "target", "anchor", "jumpType",
//           objectDisplay: "id", "secondId", "flags", "firstColour": [r, g, b], "secondColour",
//           assignment: "variable", "scope", "value",
//           mask: "idType": 2, "id", "secondId", "variable", "scope", "colour", "toggle": 1,
//           skipped: "tag", conditional: "block": BLOCK }
#include "platform/LocalFiles.h"
#include "platform/inputfile/InputFile.h"
#include "platform/inputfile/InputRecord.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tests/support/container/GeneratedBooks.h"
#include "tools/support/qtargs/QtCommandLine.h"
#include "writers/container/ContainerWriter.h"
#include "writers/container/FlipAnimationWriter.h"
#include "writers/container/MainDocumentWriter.h"
#include "writers/pictures/BookPictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

// Replaces each entry's "picture" by the picture's bytes and each "animation" by the
// flip-animation entry (as "base64").
bool drawPictures(QJsonObject* manifest, QString* error)
{
    QJsonArray entries = manifest->value(QLatin1String("entries")).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries[i].toObject();
        if (entry.contains(QLatin1String("animation"))) {
            const QByteArray bytes = makeFlipAnimation(
                flipAnimationPlanFromJson(entry.value(QLatin1String("animation")).toObject()));
            entry.remove(QLatin1String("animation"));
            entry.insert(QLatin1String("base64"), QString::fromLatin1(bytes.toBase64()));
            entries[i] = entry;
            continue;
        }
        if (!entry.contains(QLatin1String("picture")))
            continue;
        const QJsonObject picture = entry.value(QLatin1String("picture")).toObject();
        PicturePlan plan;
        plan.format = picture.value(QLatin1String("format")).toString(QStringLiteral("png")).toUtf8();
        plan.width = picture.value(QLatin1String("width")).toInt(plan.width);
        plan.height = picture.value(QLatin1String("height")).toInt(plan.height);
        plan.seed = picture.value(QLatin1String("seed")).toInt(plan.seed);
        const QByteArray bytes = makePicture(plan, error);
        if (bytes.isEmpty()) {
            *error = entry.value(QLatin1String("name")).toString() + QStringLiteral(": ") + *error;
            return false;
        }
        entry.remove(QLatin1String("picture"));
        entry.insert(QLatin1String("base64"), QString::fromLatin1(bytes.toBase64()));
        entries[i] = entry;
    }
    manifest->insert(QLatin1String("entries"), entries);
    return true;
}

// A manifest is a few kilobytes of JSON: anything past this is no manifest (the entries it names
// are files of their own).
constexpr std::uint64_t kMaxManifestBytes = std::uint64_t { 64 } << 20;

void printError(const QString& text)
{
    std::fprintf(stderr, "tlfwrite: %s\n", platform::encodeFileName(text).constData());
}

// The files the manifest names ("file" of an entry or a document entry, "bookInfoFile"), relative
// to `baseDir` as the writers read them, recorded as inputs: the book may not replace one.
void recordManifestFiles(const QJsonObject& manifest, const QString& baseDir)
{
    const auto record = [&](const QJsonObject& object, const char* key) {
        if (!object.contains(QLatin1String(key)))
            return;
        QString path = object.value(QLatin1String(key)).toString();
        if (!path.startsWith(QLatin1Char('/')))
            path = baseDir + QLatin1Char('/') + path;
        platform::recordInputPath(platform::encodeFileName(path).constData());
    };
    for (const QJsonValue& entry : manifest.value(QLatin1String("entries")).toArray())
        record(entry.toObject(), "file");
    const QJsonObject document = manifest.value(QLatin1String("document")).toObject();
    record(document, "bookInfoFile");
    for (const QJsonValue& entry : document.value(QLatin1String("entries")).toArray())
        record(entry.toObject(), "file");
}

} // namespace

int main(int argc, char** argv)
{
    const toolargs::Usage usage { "tlfwrite",
        "usage: tlfwrite OUT.TLF MANIFEST.json [--damage NAME[=VALUE]]...\n",
        "Writes the book container the JSON manifest describes, its chosen fields spoilt by the\n"
        "damage switches. The manifest's keys are listed at the top of tools/tlfwrite/main.cpp.\n"
        "damage switches of the container:\n"
            + containerDamageHelp().toStdString() + "damage switches of the main document:\n"
            + mainDocumentDamageHelp().toStdString()
            + "Exit status: 0 written, 1 the manifest, a file it names or a damage switch is refused,\n"
              "or the container cannot be written, 2 bad arguments.\n" };
    QCommandLineParser arguments;
    if (const std::optional<int> done
        = toolargs::readCommandLine(arguments, { { "--damage", "a switch" } }, argc, argv, usage))
        return *done;
    const QStringList paths = arguments.positionalArguments();
    if (paths.size() != 2)
        return toolargs::refuse(usage);
    const QString output = paths[0];
    const QString manifestPath = paths[1];
    platform::guardToolOutputs();
    QCoreApplication app(argc, argv);
    platform::InputFile manifestFile(
        platform::encodeFileName(manifestPath).constData(), { kMaxManifestBytes, false, "a manifest" });
    std::string manifestText;
    if (!manifestFile.readAll(manifestText)) {
        std::fprintf(stderr, "tlfwrite: %s\n", manifestFile.message().c_str());
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromStdString(manifestText), &parseError);
    if (!document.isObject()) {
        printError(manifestPath + QStringLiteral(": ")
            + (document.isNull() ? parseError.errorString() : QStringLiteral("not a JSON object")));
        return 1;
    }
    // Switches of the main document go into the manifest's "document" before it is written.
    QJsonObject manifest = document.object();
    std::map<QByteArray, QByteArray> containerDamage;
    for (const QString& item : arguments.values(QStringLiteral("damage"))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QByteArray name = item.left(equals).toUtf8();
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        if (isMainDocumentDamage(name) && manifest.contains(QLatin1String("document"))) {
            QJsonObject documentObject = manifest.value(QLatin1String("document")).toObject();
            QJsonObject damage = documentObject.value(QLatin1String("damage")).toObject();
            damage.insert(QString::fromUtf8(name), value);
            documentObject.insert(QLatin1String("damage"), damage);
            manifest.insert(QLatin1String("document"), documentObject);
        } else {
            containerDamage[name] = value.toUtf8();
        }
    }
    ContainerPlan plan;
    QString error;
    if (manifest.contains(QLatin1String("entries")) && !drawPictures(&manifest, &error)) {
        printError(manifestPath + QStringLiteral(": ") + error);
        return 1;
    }
    if (!containerPlanFromManifest(
            manifest, QFileInfo(manifestPath).absolutePath(), &plan, &error, generatedDocumentFromJson)) {
        printError(manifestPath + QStringLiteral(": ") + error);
        return 1;
    }
    for (const auto& [name, value] : containerDamage)
        plan.damage[name] = value;
    const QByteArray bytes = buildContainer(plan, &error);
    if (bytes.isEmpty()) {
        printError(error);
        return 1;
    }
    recordManifestFiles(manifest, QFileInfo(manifestPath).absolutePath());
    std::string message;
    if (!platform::writeWholeFile(platform::encodeFileName(output).constData(), bytes.constData(),
            static_cast<std::size_t>(bytes.size()), &message)) {
        std::fprintf(stderr, "tlfwrite: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
