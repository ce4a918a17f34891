// SampleLayouts.h - CEGUI's own sample layouts (Debian's libcegui-mk2-data) as
// benchmark scenes: each layout file loaded as the GUI's root with the
// schemes, fonts and imagesets it names, and nothing of the sample's code
// (no effects, animations or filled lists). They read CEGUI's data directory,
// not the demo's.
#ifndef ORLITH_BENCH_SAMPLE_LAYOUTS_H
#define ORLITH_BENCH_SAMPLE_LAYOUTS_H

#include <string>
#include <vector>

namespace bench {

// The layouts' scene names: the file names without their extension.
const std::vector<std::string>& sampleLayoutNames();
bool isSampleLayout(const std::string& name);

// Needs the CEGUI system over CEGUI's data directory; throws CEGUI's
// exceptions (an unknown name throws CEGUI::UnknownObjectException).
void buildSampleLayout(const std::string& name);

}  // namespace bench

#endif
