// ScreenTargetTest.cpp - OrlithScreenTarget and the shared target code: the
// area and its event, drawing through buffers and queues, no engine calls.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>
#include <CEGUI/RendererModules/Orlith/OrlithScreenTarget.h>

#include <CEGUI/RenderQueue.h>

using CEGUI::OrlithScreenTarget;
using CEGUI::Rectf;
using CEGUI::Vector2f;

namespace {

// Builds the target directly from an area, without a renderer, so the log holds only what the
// target and its buffers do.
class ScreenTargetTest : public unit::UnitTest {
protected:
    OrlithScreenTarget target{Rectf(0, 0, 800, 600)};
};

TEST_F(ScreenTargetTest, CoversItsAreaAndIsNoImageryCache) {
    EXPECT_EQ(target.getArea(), Rectf(0, 0, 800, 600));
    EXPECT_FALSE(target.isImageryCache());
}

TEST_F(ScreenTargetTest, SetAreaKeepsEveryEdgeExactlyAndTellsSubscribers) {
    unit::AreaChanges changes(target);
    // The second area has a negative left edge, fractions, and a bottom edge (0.5) above its top
    // (2.25). It must come back unchanged, so edges are neither rounded nor put in order.
    for (const Rectf& area : {Rectf(10, 20, 810, 620), Rectf(-3.5f, 2.25f, 100.75f, 0.5f)}) {
        target.setArea(area);
        EXPECT_EQ(target.getArea(), area);
    }
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(changes.lastTarget, &target);
}

TEST_F(ScreenTargetTest, UnprojectPointLeavesTheOutputAsGiven) {
    CEGUI::OrlithGeometryBuffer buffer;
    // Starts with a recognisable value, so that any write to the output would show.
    Vector2f out(5, 7);
    target.unprojectPoint(buffer, Vector2f(100, 200), out);
    EXPECT_EQ(out, Vector2f(5, 7));
}

TEST_F(ScreenTargetTest, ActivateAndDeactivateMakeNoEngineCall) {
    target.activate();
    target.deactivate();
    EXPECT_TRUE(engine.log().empty());
}

TEST_F(ScreenTargetTest, DrawsABufferOrAQueueByAskingItOnce) {
    CEGUI::OrlithGeometryBuffer buffer;
    target.draw(buffer);
    // Even an empty buffer sets its clipping when drawn, so counting that call counts how often
    // the buffer was asked to draw.
    EXPECT_EQ(engine.count("Graph_SetClipping"), 1u);

    CEGUI::RenderQueue queue;
    queue.addGeometryBuffer(buffer);
    // Drops the call from the direct draw, so the queue's own draw is counted from zero.
    engine.clearLog();
    target.draw(queue);
    EXPECT_EQ(engine.count("Graph_SetClipping"), 1u);
}

}  // namespace
