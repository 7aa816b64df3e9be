// tlfwrite OUT.TLF MANIFEST.json [--damage NAME[=VALUE]]...
// Writes a book container described by a JSON manifest:
//   { "version": "2.00" | "2.10" | "2.20", "magic": "TVFA",
//     "digests": { "directory": 0, "info": 0, "volumes": 0, "entries": 0 },   (0 SHA-1, 1 CRC)
//     "info": { "id": "KEY:VALUE", "text1": "...", "text2": "...", "text3": "...", "text4": "...",
//               "format": "bvf_flow:1.00" },
//     "entries": [ { "name": "a.txt", "file": "relative/or/absolute" | "text": "..." |
//                    "base64": "...", "digest": 0 } ],
//     "damage": { "NAME": "VALUE" } }
// The damage switches (also given on the command line) spoil chosen fields.
#include "platform/LocalFiles.h"
#include "tests/support/container/ContainerWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
            "usage: tlfwrite OUT.TLF MANIFEST.json [--damage NAME[=VALUE]]...\n"
            "damage switches:\n%s",
            qPrintable(containerDamageHelp()));
        return 2;
    }
    QFile manifestFile(args[2]);
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        std::fprintf(
            stderr, "tlfwrite: %s: %s\n", qPrintable(args[2]), qPrintable(manifestFile.errorString()));
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(manifestFile.readAll(), &parseError);
    if (!document.isObject()) {
        std::fprintf(stderr, "tlfwrite: %s: %s\n", qPrintable(args[2]),
            document.isNull() ? qPrintable(parseError.errorString()) : "not a JSON object");
        return 1;
    }
    ContainerPlan plan;
    QString error;
    if (!containerPlanFromManifest(document.object(), QFileInfo(args[2]).absolutePath(), &plan, &error)) {
        std::fprintf(stderr, "tlfwrite: %s: %s\n", qPrintable(args[2]), qPrintable(error));
        return 1;
    }
    for (int i = 3; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--damage") || i + 1 >= args.size()) {
            std::fprintf(stderr, "tlfwrite: unexpected argument %s\n", qPrintable(args[i]));
            return 2;
        }
        const QString item = args[++i];
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        plan.damage[item.left(equals).toUtf8()] = equals < 0 ? QByteArray() : item.mid(equals + 1).toUtf8();
    }
    const QByteArray bytes = buildContainer(plan, &error);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "tlfwrite: %s\n", qPrintable(error));
        return 1;
    }
    if (!platform::replaceFileContents(args[1], bytes, &error)) {
        std::fprintf(stderr, "tlfwrite: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
