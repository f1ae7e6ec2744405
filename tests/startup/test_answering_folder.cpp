// SPDX-License-Identifier: GPL-2.0-or-later
// The driver file dialog's start folder: the remembered one when its file system answers in
// time, else the fallback, without waiting for a file system that hangs.

#include "startup/answering_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

TEST(AnsweringFolder, AFolderThatAnswersIsKeptAndOneThatHangsIsLeftAfterTheBound)
{
    EXPECT_EQ(startup::PathInAnsweringFolder("/usr/lib/CFGSNAP.sys", "/home/u"), "/usr/lib/CFGSNAP.sys");
    EXPECT_EQ(startup::PathInAnsweringFolder("CFGSNAP.sys", "/home/u"), "CFGSNAP.sys");

    // A file system that answers only when the test lets it, long after the bound.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const auto started = std::chrono::steady_clock::now();
    const std::string path = startup::PathInAnsweringFolder("/mnt/dead/CFGSNAP.sys", "/home/u", 200ms,
                                                            [released](const std::string&) { released.wait(); });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(path, "/home/u/CFGSNAP.sys");
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 5s) << "the hanging look was not waited for";
    release->set_value();
}

} // namespace
