/*
 * Supplies the fixture, the name function and the macro that run a suite's TEST_P bodies once on
 * each SHA-1 engine.
 */
#pragma once
// Runs a test once per SHA-1 engine, so both give the same bytes on every vector.
#include <gtest/gtest.h>

#include <string>

#include "security/Sha1Engine.h"

class EachEngine : public ::testing::TestWithParam<sha1::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == sha1::Engine::ShaExtensions && !sha1::ShaExtensionsSupported()) {
            GTEST_SKIP() << "this CPU has no SHA extensions";
        }
        // UseEngine returns an engine, and it must be the one asked for; otherwise the vectors
        // could pass without having tested it.
        ASSERT_EQ(sha1::UseEngine(GetParam()), GetParam());
    }
    // The choice outlasts the test, so it is set back here, also after a skip.
    void TearDown() override { sha1::UseEngine(sha1::Engine::ShaExtensions); }
};

inline std::string EngineName(const ::testing::TestParamInfo<sha1::Engine>& info) {
    return info.param == sha1::Engine::Portable ? "Portable" : "ShaExtensions";
}

#define QW_INSTANTIATE_FOR_EACH_ENGINE(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                      \
                             ::testing::Values(sha1::Engine::Portable, sha1::Engine::ShaExtensions), EngineName)
