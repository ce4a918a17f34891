// RecordingTest.cpp - the recording fixture.
#include "RecordingTest.h"

void RecordingTest::SetUp() { engine.reset(); }

void RecordingTest::TearDown() {
    // Use of released or foreign textures, unbalanced scenes, bad frees.
    for (const std::string& e : engine.errors()) ADD_FAILURE() << "engine misuse: " << e;
    engine.reset();
}
