// A GUI application for a whole test program, made before the first test and destroyed after
// the last: pixmaps and fonts need one, windows are not shown.
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QGuiApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "defaultskin";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QGuiApplication> app_;
};

inline ::testing::Environment* const guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
