// The address of a music search on the web: the configured service's base, the search text
// percent-encoded as EUC-JP, and the code of what is searched for. The text is first coded as
// ISO-2022-JP ("JIS7"): its double-byte runs become EUC-JP by setting each byte's top bit, its
// single bytes are kept or percent-encoded. Nothing here opens the address. Qt thread only (the
// service's settings come from the player's Config file).
#pragma once

#include <QByteArray>
#include <QString>

namespace websearch {

// What the text names, with its code in the address.
enum class SearchKind { Title = 0, Artist = 1, Album = 2 };

// Texts longer than this many characters are not searched for.
inline constexpr int MaxSearchTextLength = 128;

// The service: the scheme and host of its address, and the name the dialog shows for it. Read
// from the group "WebSearch" of the player's Config file ("Address", "Label"); a value that is
// missing or empty takes the neutral default.
struct SearchService {
    QString address; // scheme and host, e.g. "https://music-search.example"
    QString label;
};
SearchService searchService();

// The text as the query wants it. A blank becomes "+"; letters, digits and the double-byte runs
// (as EUC-JP, every byte "%XX") are kept apart from each other; every other byte of the
// ISO-2022-JP form, control characters and bytes that are no printable ASCII included, becomes
// "%XX" (upper-case hex), so nothing of the text can end the address or add to it.
QByteArray escapeSearchText(const QString& text);

// "<address>/bin/musicsearch?cp=<escaped text>&cc=<ss|ps|as>".
QString searchAddress(const QString& serviceAddress, const QString& text, SearchKind kind);

// Whether the text is too long to search for (counted in characters, not UTF-16 units).
bool isSearchTextTooLong(const QString& text);

} // namespace websearch
