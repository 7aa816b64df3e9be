// Golden text cases: a folder of "*.test" files, each holding its options on the first line, its
// input after "text " on the second and, after a "---" line, the dump the code under test gives.
// Every case is run through the test's own dump; with LUMEN_UPDATE_GOLDENS set the files are
// rewritten from the dumps instead (review the diff). A new case is a new file.
#pragma once

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace goldentext {

struct Case {
    std::string options; // the first line
    std::string text; // the second line after "text "
    std::string expected; // after the separator
};

inline constexpr char kSeparator[] = "---\n";

// Reads a case's options, pairs of a name and a whole number ("mode 1 size 16"), into the
// variables `keys` names; false on a name it does not know or a value that is not a number.
inline bool readOptions(const std::string& options, const std::map<std::string, int*>& keys)
{
    std::istringstream in(options);
    std::string key;
    int value = 0;
    while (in >> key >> value) {
        const auto at = keys.find(key);
        if (at == keys.end())
            return false;
        *at->second = value;
    }
    return in.eof();
}

inline bool readCase(const QString& path, Case* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::string content = file.readAll().toStdString();
    const std::size_t firstEnd = content.find('\n');
    const std::size_t secondEnd = firstEnd == std::string::npos ? firstEnd : content.find('\n', firstEnd + 1);
    if (secondEnd == std::string::npos || content.compare(firstEnd + 1, 5, "text ") != 0)
        return false;
    out->options = content.substr(0, firstEnd);
    out->text = content.substr(firstEnd + 6, secondEnd - firstEnd - 6);
    const std::size_t separator = content.find(kSeparator, secondEnd + 1);
    out->expected = separator == std::string::npos ? std::string() : content.substr(separator + 4);
    return true;
}

// Runs every case under `folder` (relative to the source tree) through `dump`, which sets the
// dump it gets (it may fail with the test's own assertions, which end that case).
inline void checkFolder(const QString& folder, const std::function<void(const Case&, std::string*)>& dump)
{
    const QDir cases(QString::fromLocal8Bit(qgetenv("LUMEN_SOURCE_DIR")) + "/" + folder);
    const QStringList names = cases.entryList({ "*.test" }, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no case files in " << cases.path().toStdString();
    const bool update = qEnvironmentVariableIsSet("LUMEN_UPDATE_GOLDENS");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = cases.filePath(name);
        Case c;
        ASSERT_TRUE(readCase(path, &c));
        std::string actual;
        dump(c, &actual);
        if (::testing::Test::HasFatalFailure())
            return;
        if (update) {
            const std::string content = c.options + "\ntext " + c.text + "\n" + kSeparator + actual;
            QSaveFile golden(path);
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            ASSERT_EQ(golden.write(content.data(), static_cast<qint64>(content.size())),
                static_cast<qint64>(content.size()));
            ASSERT_TRUE(golden.commit());
            continue;
        }
        EXPECT_EQ(actual, c.expected) << "run with LUMEN_UPDATE_GOLDENS=1 to rewrite the dump";
    }
}

} // namespace goldentext
