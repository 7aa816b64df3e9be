// Writing flip-animation entries field by field.
#include "writers/container/FlipAnimationWriter.h"

#include <QJsonArray>

namespace {

// Just the low 16 bits are written, high byte first: 500 (0x01F4) becomes 01 F4.
void put16(QByteArray* out, int value)
{
    out->append(static_cast<char>((value >> 8) & 0xFF));
    out->append(static_cast<char>(value & 0xFF));
}

// The count has 16 bits, so the text must not exceed 65535 bytes, or the count would no longer
// match the bytes that follow.
void putCounted(QByteArray* out, const QByteArray& text)
{
    put16(out, static_cast<int>(text.size()));
    out->append(text);
}

// A counted name and the 32-bit offset of an entry reference.
void putReference(QByteArray* out, const QByteArray& name)
{
    putCounted(out, name);
    out->append(QByteArray(4, '\0'));
}

} // namespace

// 1500 ms gives flag 0x18, the 16-bit value 500 and a seconds byte of 1; 100 ms gives flag 0x08
// and the value 100 alone. The body is built first because its length stands before it.
QByteArray makeTimeRecord(int milliseconds)
{
    QByteArray body;
    const int seconds = milliseconds / 1000;
    // The seconds field is one byte wide, hence the upper bound of 255.
    const bool withSeconds = seconds > 0 && seconds < 256;
    body.append(static_cast<char>(withSeconds ? 0x18 : 0x08));
    put16(&body, withSeconds ? milliseconds % 1000 : milliseconds);
    if (withSeconds)
        body.append(static_cast<char>(seconds));
    QByteArray out;
    put16(&out, 0x0011);
    put16(&out, 0);
    put16(&out, static_cast<int>(body.size()));
    return out + body;
}

QByteArray makeFlipAnimation(const FlipAnimationPlan& plan)
{
    QByteArray out;
    put16(&out, 0x0420);
    out.append(QByteArray(4, '\0'));
    out.append(makeTimeRecord(plan.defaultDelayMs));
    out.append(static_cast<char>(plan.soundEntry.isEmpty() ? 0 : 1));
    // The entry name alone decides whether there is a sound: a plan read from JSON has a sound
    // type even when it names no sound.
    if (!plan.soundEntry.isEmpty()) {
        putCounted(&out, plan.soundMimeType);
        putReference(&out, plan.soundEntry);
        // The record passed over: 6 header bytes, the body length in the last two, and a body.
        put16(&out, 0x0000);
        put16(&out, 0);
        put16(&out, 2);
        put16(&out, 0);
    }
    put16(&out, static_cast<int>(plan.frames.size()));
    for (const FlipFramePlan& frame : plan.frames) {
        putCounted(&out, frame.mimeType);
        putReference(&out, frame.entry);
        // A delay of 0 is a real delay and gets its own record; a negative one leaves the record
        // out, and the flag tells the two cases apart.
        out.append(static_cast<char>(frame.delayMs >= 0 ? 1 : 0));
        if (frame.delayMs >= 0)
            out.append(makeTimeRecord(frame.delayMs));
        out.append('\0');
    }
    return out;
}

FlipAnimationPlan flipAnimationPlanFromJson(const QJsonObject& object)
{
    FlipAnimationPlan plan;
    plan.defaultDelayMs = object.value(QLatin1String("delay")).toInt(plan.defaultDelayMs);
    plan.soundEntry = object.value(QLatin1String("sound")).toString().toUtf8();
    plan.soundMimeType
        = object.value(QLatin1String("soundType")).toString(QStringLiteral("audio/mp3")).toUtf8();
    for (const QJsonValue& value : object.value(QLatin1String("frames")).toArray()) {
        const QJsonObject frame = value.toObject();
        FlipFramePlan f;
        f.entry = frame.value(QLatin1String("entry")).toString().toUtf8();
        f.mimeType = frame.value(QLatin1String("type")).toString(QStringLiteral("image/png")).toUtf8();
        f.delayMs = frame.value(QLatin1String("delay")).toInt(-1);
        plan.frames.push_back(f);
    }
    return plan;
}
