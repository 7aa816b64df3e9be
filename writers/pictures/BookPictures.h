// Pictures for books, the same on every run: PNG (colour or bit depth 1) and JPEG (baseline or
// progressive) written by Qt's writers from a drawn pattern, and CCF pictures from the picture
// coders. Used by tlfwrite (the sample picture book), the tests and the fuzz seeds.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct PicturePlan {
    QByteArray format = "png"; // "png", "png1", "jpeg", "jpeg-progressive", "ccf"
    int width = 64;
    int height = 48;
    int seed = 1; // picks the pattern's colours
};

// The drawn pattern: a frame, bands and a disc, in colours chosen by the seed.
QImage picturePattern(int width, int height, int seed);
// The picture's file bytes; empty with `error` set for an unknown format or a bad size.
QByteArray makePicture(const PicturePlan& plan, QString* error);
