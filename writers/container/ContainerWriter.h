// Writes book containers for tests, fuzz seeds and samples: versions 2.00, 2.10 and 2.20 (with
// volumes), any magic, digest kinds per block and per entry, the book information and named
// entries. Damage switches spoil chosen fields after the digests are computed, so that each
// refusal of the reader can be produced on purpose.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct ContainerEntryPlan {
    QByteArray name;
    QByteArray data;
    std::uint8_t digestKind = 0;
};

struct ContainerPlan {
    QByteArray version = "2.00";
    QByteArray magic = "TVFA";
    std::uint8_t directoryDigestKind = 0;
    std::uint8_t infoDigestKind = 0;
    std::uint8_t volumeListDigestKind = 0;
    QByteArray id = "ID:0";
    QByteArray text1;
    QByteArray text2;
    QByteArray text3;
    QByteArray text4;
    QByteArray formatName = "bvf_flow:1.00";
    std::vector<ContainerEntryPlan> entries;
    // Damage switches by name; see containerDamageHelp().
    std::map<QByteArray, QByteArray> damage;
};

// The names of the damage switches, each with what it spoils.
QString containerDamageHelp();

// The container's bytes; empty with *error set when the plan cannot be written (an unknown damage
// switch, more than 255 entries of one name hash and extension in a container with volumes).
QByteArray buildContainer(const ContainerPlan& plan, QString* error = nullptr);

struct MainDocumentPlan;

// Makes the book a main document's "generated" object names (a book made by rule, whose entries
// and contents items the manifest's own follow): fills `plan` from that object, or returns false
// with *error set for a kind it does not make. Books made by rule belong to their callers (the
// tests' fixtures), so the writer knows none of its own: a manifest that names one is refused
// unless its caller hands in a maker.
using GeneratedDocumentMaker
    = std::function<bool(const QJsonObject& generated, MainDocumentPlan* plan, QString* error)>;

// Reads a JSON manifest; entry files named by "file" are found relative to baseDir.
bool containerPlanFromManifest(const QJsonObject& manifest, const QString& baseDir, ContainerPlan* plan,
    QString* error, const GeneratedDocumentMaker& makeGenerated = {});
