// Rig.cpp - the rigs by name.
#include "Rig.h"

namespace bench {

// Picks a rig's factory by name; the factories are declared here rather than in Rig.h, so a
// changed signature must be repeated here or linking fails.
std::unique_ptr<Rig> makeOrlithRig();
std::unique_ptr<Rig> makeCeguiGlRig(bool openGl3);
std::unique_ptr<Rig> makeNullRig();
std::unique_ptr<Rig> makeFloorRig();

std::unique_ptr<Rig> makeRig(const std::string& name) {
    if (name == "orlith") return makeOrlithRig();
    if (name == "gl3") return makeCeguiGlRig(true);
    if (name == "gl") return makeCeguiGlRig(false);
    if (name == "null") return makeNullRig();
    if (name == "floor") return makeFloorRig();
    // Matching is exact and case-sensitive, so "GL3" or an empty name ends here.
    return nullptr;
}

}  // namespace bench
