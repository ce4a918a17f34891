// BenchScenes.h - the scenes the benchmark and the reference comparison draw,
// built with CEGUI alone so that every renderer draws the very same windows:
// the demo, heavier variants of it, and CEGUI's own sample layouts.
#ifndef ORLITH_BENCH_SCENES_H
#define ORLITH_BENCH_SCENES_H

#include <string>
#include <vector>

namespace bench {

enum class Scene {
    Demo,        // the demo's three windows over its background
    Windows30,   // 30 small frame windows with a label, a button and a check box each
    List1000,    // the demo with 1000 rows in its server list
    Text,        // the demo under a large window of word-wrapped text
    Uncached,    // the demo with no window cached in a texture
    // Frame windows not aligned to pixels, their edges at .5 and .9, cached
    // and not: a picture to compare, not a benchmark (not in kScenes).
    Fractional,
};

// The scenes the benchmark draws by default.
constexpr Scene kScenes[] = {Scene::Demo, Scene::Windows30, Scene::List1000, Scene::Text,
                             Scene::Uncached};

const char* sceneName(Scene scene);
// False for a name that is not a scene's.
bool sceneFromName(const std::string& name, Scene& scene);

// The names of the benchmark's scenes: kScenes, then the sample layouts
// (SampleLayouts.h).
std::vector<std::string> benchSceneNames();
bool isSceneName(const std::string& name);

// Needs the CEGUI system over the demo's data, or over CEGUI's for a sample
// layout; throws CEGUI's exceptions.
void buildScene(Scene scene);
void buildScene(const std::string& name);

}  // namespace bench

#endif
