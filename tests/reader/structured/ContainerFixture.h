// Writes containers made by the test-support writer into a temporary folder and opens them.
#pragma once

#include "reader/structured/container/BookContainer.h"
#include "reader/structured/container/ContainerDigest.h"
#include "writers/container/ContainerWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// Tests describe a container as a plan, write it into a folder of their own and open it by path.
class ContainerFixture : public ::testing::Test {
protected:
    std::string write(const ContainerPlan& plan, const char* fileName = "book.tlf")
    {
        QString error;
        const QByteArray bytes = buildContainer(plan, &error);
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value; after a failure the code runs on.
        EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
        return writeBytes(bytes, fileName);
    }

    std::string writeBytes(const QByteArray& bytes, const char* fileName = "book.tlf")
    {
        const QString path = dir_.filePath(QString::fromLatin1(fileName));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        return path.toStdString();
    }

    // Contents arrive as C strings and end at the first zero byte, so binary data has to be set on
    // the plan's entries afterwards.
    static ContainerPlan planWith(
        const QByteArray& version, std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        ContainerPlan plan;
        plan.version = version;
        plan.text1 = "Title";
        plan.text2 = "Author";
        for (const auto& [name, data] : entries)
            plan.entries.push_back(ContainerEntryPlan { name, data, 0 });
        return plan;
    }

    // Handles outlive a test unless closed, and some tests expect numbering from 0. Closing a free
    // handle only returns a status.
    void TearDown() override
    {
        for (int handle = 0; handle < 256; ++handle)
            bvfClose(handle);
    }

    QTemporaryDir dir_;
};
