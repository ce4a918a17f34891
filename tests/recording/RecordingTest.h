// RecordingTest.h - the fixture of every unit test on the recording engine:
// a fresh engine before each test, and no recorded misuse after it.
#ifndef ORLITH_TESTS_RECORDING_TEST_H
#define ORLITH_TESTS_RECORDING_TEST_H

#include "RecordingEngine.h"

#include <gtest/gtest.h>

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    rec::RecordingEngine& engine = rec::engine();
};

#endif
