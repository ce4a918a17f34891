// Rig.h - one renderer under test: its window and GL context, its CEGUI
// renderer and the CEGUI system over it, and its frame loop. Every rig
// clears the frame to opaque black, lets the runner inject and render,
// presents and waits until GL has finished the frame.
#ifndef ORLITH_BENCH_RIG_H
#define ORLITH_BENCH_RIG_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct RigOptions {
    std::string datafiles;   // the demo's built data directory
    std::string screenshot;  // PNG of the last frame, when not empty
    std::string image;       // the floor's picture (PNG); a pattern when empty
};

class Rig {
public:
    virtual ~Rig() = default;

    // Window, context, renderer and CEGUI system, 800x600. False after a
    // line on stderr.
    virtual bool open(const RigOptions& options) = 0;
    // Calls `frame` once a frame, after the clear and before the present,
    // until it returns false; that frame is the last. False on a failure.
    virtual bool run(const std::function<bool()>& frame) = 0;
    // Tears down what open made; safe after a failed open.
    virtual void close() = 0;

    // Whether CEGUI draws through this rig (the floor only shows a picture).
    virtual bool drawsGui() const { return true; }
    // Parts of the file names of the libraries that are this renderer's own:
    // their allocations are counted apart.
    virtual std::vector<std::string> ownLibraries() const = 0;
};

// "orlith", "gl3", "gl", "null" or "floor"; null for another name.
std::unique_ptr<Rig> makeRig(const std::string& name);

constexpr int kWidth = 800;
constexpr int kHeight = 600;

}  // namespace bench

#endif
