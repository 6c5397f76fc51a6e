// Part of every whole-program test program: it is the reaper of all it starts, and after its last
// test it ends by their process ids whatever of that still runs (a daemon that detached from a bus
// or a server the test started). Each test ends what it started itself; what this finds is named.
#include "Descendants.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

class EndDescendantsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { klikolov::testkit::BecomeSubreaper(); }
    void TearDown() override {
        for (const std::string& process : klikolov::testkit::EndDescendants(klikolov::testkit::Milliseconds(3000)))
            std::cerr << "ended a process the test left running: " << process << '\n';
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new EndDescendantsEnvironment);  // GoogleTest owns it

}  // namespace
