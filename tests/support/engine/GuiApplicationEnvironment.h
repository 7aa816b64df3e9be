// A GUI application object for a whole test program: made before the first test and destroyed
// after the last, for engine tests that need fonts and images but no window. Register it once
// per program with ::testing::AddGlobalTestEnvironment.
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    explicit GuiApplicationEnvironment(const char* programName)
        : name_(programName)
    {
    }
    GuiApplicationEnvironment(const GuiApplicationEnvironment&) = delete;
    GuiApplicationEnvironment& operator=(const GuiApplicationEnvironment&) = delete;

    void SetUp() override
    {
        // The application keeps argc and argv for its whole life; both are members here.
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = { name_.data(), nullptr };
    std::unique_ptr<QGuiApplication> app_;
};
