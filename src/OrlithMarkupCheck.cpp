// OrlithMarkupCheck.cpp - one Expat pass over a markup file: the parser
// CEGUI itself reads it with, so that entities, CDATA and encodings count
// as CEGUI will see them.
#include <CEGUI/RendererModules/Orlith/OrlithMarkupCheck.h>

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace CEGUI {

namespace {

// Past any budget, and far from overflowing when added up.
constexpr std::uint64_t manyWindows = std::uint64_t{1} << 40;

// CEGUI 0.8's one window renderer set; it has no window sets of its own.
const char* const ceguiModules[] = {"CEGUICoreWindowRendererSet"};

// A module name as CEGUI's loader completes it, without "lib" and ".so";
// "" when it holds anything but letters, digits, '_', '-' and '.'.
std::string moduleStem(std::string name) {
    // The suffix goes before the prefix, so "libFoo.so", "Foo.so" and "Foo" all give "Foo", while
    // "lib.so" leaves nothing and gives "". A '/' fails the character test below, which keeps out
    // any name with a directory in it.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    if (name.empty() || name[0] == '.') return "";
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return "";
    return name;
}

// Expat hands attributes over as name, value, name, value and a closing null, hence the step of
// two. An absent attribute gives nullptr, an empty one gives "".
const char* attribute(const XML_Char** attributes, const char* name) {
    for (const XML_Char** at = attributes; at[0] != nullptr; at += 2)
        if (std::strcmp(at[0], name) == 0) return at[1];
    return nullptr;
}

// A name from a file, quoted and cut to a readable length.
std::string quoted(const std::string& text) {
    constexpr std::size_t most = 60;
    if (text.size() <= most) return "'" + text + "'";
    // A byte of the form 10xxxxxx continues a UTF-8 character. While the first byte to be dropped
    // is one, the cut moves back, so a character that spans byte 60 is left out whole instead of
    // being split.
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "'" + text.substr(0, cut) + "...' (cut)";
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The handlers' state for one file.
class MarkupScan {
public:
    MarkupScan(OrlithMarkupCheck& check, const std::string& name, const OrlithMarkupCheck::Outer& outer)
        : d_check(check), d_budgets(check.d_budgets), d_name(name), d_outer(outer) {}

    // Feeds the bytes to Expat, whose callbacks count against the budgets and collect looks and
    // types in d_added; finish() then judges what needs the whole file. The first refusal stops
    // the parser, and its reason comes back in the result.
    OrlithMarkupCheck::Result run(const void* data, std::size_t size) {
        // The file itself counts as one: with a budget of 16, a file inside 15 others is read and
        // one inside 16 is refused before a parser is made.
        if (d_outer.files + 1 > d_budgets.imports) {
            refuse(past(d_budgets.imports, "nested layout imports", &OrlithMarkupCheck::Budgets::imports), false);
            return result();
        }
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (parser == nullptr) throw std::bad_alloc();
        d_parser = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &MarkupScan::started, &MarkupScan::ended);
        XML_SetCharacterDataHandler(parser, &MarkupScan::text);
        // Chunks below INT_MAX: Expat takes an int length.
        const char* at = static_cast<const char*>(data);
        std::size_t left = size;
        XML_Status status = XML_STATUS_OK;
        // The body runs at least once, so empty input still reaches Expat as a final chunk and
        // ends as a parse error. The last argument is true only for the chunk that uses up the
        // input.
        do {
            const std::size_t chunk = std::min<std::size_t>(left, 1u << 30);
            status = XML_Parse(parser, at, static_cast<int>(chunk), chunk == left);
            at += chunk;
            left -= chunk;
        } while (status == XML_STATUS_OK && left > 0);
        const bool outOfMemory = status == XML_STATUS_ERROR && XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY;
        XML_ParserFree(parser);
        // Cleared before finish(), because refuse() takes a null d_parser to mean that there is no
        // line to name and nothing to stop.
        d_parser = nullptr;
        // Running out of memory says nothing about the file, so it is thrown, unless a refusal has
        // already settled the answer.
        if (outOfMemory && d_why.empty()) throw std::bad_alloc();
        // A file CEGUI cannot parse is CEGUI's to report; what comes before
        // the fault has been checked.
        if (d_why.empty()) finish();
        return result();
    }

private:
    static void XMLCALL started(void* self, const XML_Char* element, const XML_Char** attributes) {
        static_cast<MarkupScan*>(self)->start(element, attributes);
    }
    // Undoes start(): the depth drops, and text after the closing tag begins new runs. Back at
    // depth 1 the element just closed was a child of the root, so no look is open any more.
    static void XMLCALL ended(void* self, const XML_Char*) {
        auto& scan = *static_cast<MarkupScan*>(self);
        --scan.d_depth;
        scan.d_textRun = 0;
        scan.d_wordRun = 0;
        if (scan.d_depth == 1) scan.d_look.clear();
    }
    static void XMLCALL text(void* self, const XML_Char* text, int length) {
        auto& scan = *static_cast<MarkupScan*>(self);
        // Expat may deliver one stretch of text in several calls, so the run adds up over them and
        // is reset only where an element starts or ends. White space counts here, unlike in
        // words().
        scan.d_textRun += static_cast<std::uint64_t>(length);
        if (scan.d_textRun > scan.d_budgets.text)
            scan.refuse(scan.past(scan.d_budgets.text, "bytes for one attribute value or text",
                                  &OrlithMarkupCheck::Budgets::text));
        scan.words(text, static_cast<std::size_t>(length));
    }

    // Words and the file's whole text; white space between elements (the
    // indentation) is not text anyone reads.
    void words(const char* text, std::size_t length) {
        // d_wordRun is not reset on entry, since a word may go on from the previous call. "red
        // fox" adds 6 to d_allText and leaves a word run of 3.
        for (std::size_t at = 0; at < length; ++at) {
            const char c = text[at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                d_wordRun = 0;
                continue;
            }
            if (d_countText) ++d_allText;
            if (++d_wordRun > d_budgets.word) {
                refuse(past(d_budgets.word, "bytes for one word", &OrlithMarkupCheck::Budgets::word));
                return;
            }
        }
        // Tested once per call, not per byte; the total can pass the budget by no more than the
        // piece just read.
        if (d_allText > d_budgets.allText)
            refuse(past(d_budgets.allText, "bytes of text in one file", &OrlithMarkupCheck::Budgets::allText));
    }

    void start(const XML_Char* element, const XML_Char** attributes) {
        ++d_depth;
        d_textRun = 0;
        d_wordRun = 0;
        // Kept as a maximum because d_depth falls back to 0 by the end; result() reports this
        // value.
        d_deepest = std::max(d_deepest, d_depth);
        if (d_depth == 1) {
            d_root = element;
            // Text that windows may draw; an imageset's, a scheme's and a
            // font's names are not, and have budgets of their own.
            d_countText = d_root != "Imageset" && d_root != "GUIScheme" && d_root != "Font";
        }
        // Added in 64 bits so that the sum cannot wrap. With 60 levels around the file and a
        // budget of 64, its fourth level passes and its fifth is refused.
        if (std::uint64_t{d_outer.depth} + d_depth > d_budgets.depth) {
            refuse(past(d_budgets.depth, "nested elements", &OrlithMarkupCheck::Budgets::depth));
            return;
        }
        for (const XML_Char** at = attributes; at[0] != nullptr && d_why.empty(); at += 2) {
            const std::size_t length = std::strlen(at[1]);
            if (length > d_budgets.text) {
                refuse(past(d_budgets.text, "bytes for one attribute value or text",
                            &OrlithMarkupCheck::Budgets::text));
                return;
            }
            // Reset on both sides of each value, so that the end of one attribute is not joined to
            // the next one, or to the element's text, as a single long word.
            d_wordRun = 0;
            words(at[1], length);
            d_wordRun = 0;
        }
        // The root's attributes count towards the text budgets, but the element rules below apply
        // only to what lies inside it. A root not named here, such as Font, gets the general
        // budgets alone.
        if (!d_why.empty() || d_depth == 1) return;
        if (d_root == "GUILayout") layoutElement(element, attributes);
        else if (d_root == "Falagard") lookElement(element, attributes);
        else if (d_root == "Imageset") imageElement(element);
        else if (d_root == "GUIScheme") schemeElement(element, attributes);
    }

    void layoutElement(const std::string& element, const XML_Char** attributes) {
        if (element == "Window") {
            const char* type = attribute(attributes, "type");
            std::uint64_t made = 1;
            // The window itself is 1, and its type adds what its look and target type make below
            // it. A type that no checked file defined adds nothing.
            if (type != nullptr) made += d_check.childWindows(d_added, std::string("t:") + type, d_known);
            addWindows(made);
        } else if (element == "AutoWindow" || element == "LayoutImport") {
            addWindows(1);
        }
    }

    void addWindows(std::uint64_t made) {
        // Capped so that repeated additions cannot overflow. The cap, 2 to the power 40, is above
        // any 32-bit budget, so a capped count is still refused.
        d_windows = std::min(d_windows + made, manyWindows);
        if (d_outer.windows + d_windows > d_budgets.windows)
            refuse(past(d_budgets.windows, "windows", &OrlithMarkupCheck::Budgets::windows));
    }

    void lookElement(const std::string& element, const XML_Char** attributes) {
        if (element == "WidgetLook" && d_depth == 2) {
            // Counts each WidgetLook element, including unnamed and repeated ones, so d_looks may
            // be larger than the number of looks in d_added.
            if (++d_looks > d_budgets.looks) {
                refuse(past(d_budgets.looks, "looks", &OrlithMarkupCheck::Budgets::looks));
                return;
            }
            const char* name = attribute(attributes, "name");
            const char* inherits = attribute(attributes, "inherits");
            // Without a name d_look stays empty, and the Child elements that follow are passed
            // over.
            d_look = name != nullptr ? std::string("l:") + name : std::string();
            if (d_look.empty()) return;
            // A look defined again replaces the one before, as in CEGUI.
            auto& edges = d_added[d_look];
            // The entry stays even when it has no edges: edgesOf() looks in d_added first, so an
            // empty list still hides an older look of the same name. A look A that inherits B and
            // has a child of type C ends as "l:A" with "l:B" and "t:C".
            edges.clear();
            if (inherits != nullptr && inherits[0] != '\0') edges.push_back(std::string("l:") + inherits);
        } else if (element == "Child" && d_depth == 3 && !d_look.empty()) {
            const char* type = attribute(attributes, "type");
            if (type != nullptr) d_added[d_look].push_back(std::string("t:") + type);
        }
    }

    void imageElement(const std::string& element) {
        // The depth is tested before the increment, so only an Image directly under the root is
        // counted.
        if (element == "Image" && d_depth == 2 && ++d_images > d_budgets.images)
            refuse(past(d_budgets.images, "images", &OrlithMarkupCheck::Budgets::images));
    }

    void schemeElement(const std::string& element, const XML_Char** attributes) {
        if (d_depth != 2) return;
        const char* filename = attribute(attributes, "filename");
        if (element == "WindowSet" || element == "WindowRendererSet") {
            // A missing filename becomes "", which moduleAllowed() rejects, so a set that names no
            // module is refused too.
            const std::string module = filename != nullptr ? filename : "";
            if (!d_check.moduleAllowed(module))
                refuse("names module " + quoted(module) + " at line " +
                           std::to_string(XML_GetCurrentLineNumber(d_parser)) +
                           ", which is neither CEGUI's own nor one the game allows "
                           "(OrlithResourceProvider::allowModules)",
                       false);
        } else if (element == "FalagardMapping") {
            const char* type = attribute(attributes, "windowType");
            const char* target = attribute(attributes, "targetType");
            const char* look = attribute(attributes, "lookNFeel");
            if (type == nullptr) return;
            auto& edges = d_added[std::string("t:") + type];
            // A later mapping of the same window type replaces the earlier one, both within this
            // file and over the files already checked. Look and target type are separate edges,
            // and each can close a ring.
            edges.clear();
            if (look != nullptr) edges.push_back(std::string("l:") + look);
            if (target != nullptr) edges.push_back(std::string("t:") + target);
        } else if (element == "WindowAlias") {
            const char* alias = attribute(attributes, "alias");
            const char* target = attribute(attributes, "target");
            if (alias == nullptr || target == nullptr) return;
            // An alias is a type with a single edge, to its target; the assignment drops any edges
            // the name had from an earlier mapping or alias in this file.
            d_added[std::string("t:") + alias] = {std::string("t:") + target};
        } else if (filename != nullptr && d_name == filename) {
            std::string what = element;
            // Lowers ASCII letters only, to put the element name in the message: an Imageset
            // element gives "names itself as its imageset".
            for (char& c : what) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            refuse("names itself as its " + what);
        }
    }

    // Checked once the whole file is known: rings, and how many windows
    // each look now makes.
    void finish() {
        if (d_added.empty()) return;
        // Comes before the counting below, because childWindows() gives a full count only for a
        // graph without rings.
        const std::string ring = d_check.findRing(d_added);
        if (!ring.empty()) {
            refuse(ring, false);
            return;
        }
        for (const auto& node : d_added) {
            if (node.first.compare(0, 2, "l:") != 0) continue;
            // The 1 is the window that has the look. With a budget of 1024, a look that adds 1023
            // windows passes and one that adds 1024 is refused. Types are skipped here;
            // layoutElement() counts them where a layout uses them.
            const std::uint64_t made = 1 + d_check.childWindows(d_added, node.first, d_known);
            if (made > d_budgets.windows) {
                refuse("has look " + quoted(node.first.substr(2)) + ", one window of which makes " +
                           plural(std::min(made, manyWindows), "window", "windows") + ", past the budget of " +
                           std::to_string(d_budgets.windows) + " (" +
                           OrlithMarkupCheck::settingOf(&OrlithMarkupCheck::Budgets::windows) + ")",
                       false);
                return;
            }
        }
        // Last, after every check has passed, so that a refused file leaves d_graph as it was.
        // Lists of the same name are replaced, not joined, and the move empties those in d_added.
        for (auto& node : d_added) d_check.d_graph[node.first] = std::move(node.second);
    }

    // Gives the part of the message that follows the file's name, such as "is past the budget of
    // 64 nested elements (ORLITH_MARKUP_DEPTH)"; refuse() may add the line.
    std::string past(std::uint32_t budget, const char* what, const std::uint32_t OrlithMarkupCheck::Budgets::*of) {
        return "is past the budget of " + std::to_string(budget) + " " + what + " (" +
               OrlithMarkupCheck::settingOf(of) + ")";
    }

    void refuse(const std::string& why, bool atLine = true) {
        // The first reason stands. Expat may still make a callback or two after it is told to
        // stop, and those must not overwrite the reason or stop the parser again.
        if (!d_why.empty()) return;
        d_why = why;
        if (d_parser == nullptr) return;  // the whole file was read
        if (atLine) d_why += " at line " + std::to_string(XML_GetCurrentLineNumber(d_parser));
        // XML_FALSE makes the stop final: XML_Parse returns an error status, which ends the loop
        // in run().
        XML_StopParser(d_parser, XML_FALSE);
    }

    OrlithMarkupCheck::Result result() const {
        OrlithMarkupCheck::Result out;
        out.why = d_why;
        // After a refusal the depth and windows cover only what was read up to that point.
        out.depth = d_deepest;
        out.windows = d_windows;
        return out;
    }

    // Not const, since finish() stores the file's edges in its d_graph. This and the next two
    // members are references, so what they refer to must outlive the scan; check() keeps the scan
    // on its own stack.
    OrlithMarkupCheck& d_check;
    const OrlithMarkupCheck::Budgets& d_budgets;
    const std::string& d_name;
    const OrlithMarkupCheck::Outer d_outer;
    XML_Parser d_parser = nullptr;
    std::string d_why;
    std::string d_root;
    std::string d_look;  // the look being read, "l:name"
    std::uint32_t d_depth = 0;
    std::uint32_t d_deepest = 0;
    std::uint64_t d_textRun = 0;
    std::uint64_t d_wordRun = 0;
    std::uint64_t d_allText = 0;
    bool d_countText = true;
    std::uint64_t d_windows = 0;
    std::uint32_t d_looks = 0;
    std::uint32_t d_images = 0;
    // Edges from this file only, kept apart from d_graph until finish() accepts them.
    OrlithMarkupCheck::Graph d_added;
    // Results of childWindows(), kept for the whole file so that a type used by many windows is
    // worked out once. They hold only while the edges stay the same: a layout adds none, and other
    // files first count in finish(), when all are in.
    std::map<std::string, std::uint64_t> d_known;
};

OrlithMarkupCheck::OrlithMarkupCheck() = default;

void OrlithMarkupCheck::setBudgets(const Budgets& budgets) {
    d_budgets = budgets;
}

const OrlithMarkupCheck::Budgets& OrlithMarkupCheck::budgets() const {
    return d_budgets;
}

void OrlithMarkupCheck::allowModules(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // Stored as stems, the form moduleAllowed() looks up, so "libFoo.so" allowed here also
        // admits "Foo". A name that gives no stem is skipped without a message, and repeated calls
        // add to the set.
        const std::string stem = moduleStem(name);
        if (!stem.empty()) d_modules.insert(stem);
    }
}

bool OrlithMarkupCheck::moduleAllowed(const std::string& name) const {
    const std::string stem = moduleStem(name);
    if (stem.empty()) return false;
    for (const char* own : ceguiModules)
        if (stem == own) return true;
    return d_modules.count(stem) != 0;
}

OrlithMarkupCheck::Result OrlithMarkupCheck::check(const std::string& name, const void* data, std::size_t size,
                                                   const Outer& outer) {
    MarkupScan scan(*this, name, outer);
    return scan.run(data, size);
}

// Compares pointers to members, so the caller names the budget itself. The last return stands for
// allText without a test; a budget added to the struct needs its own line here or it will be
// reported under that name.
const char* OrlithMarkupCheck::settingOf(const std::uint32_t Budgets::*budget) {
    if (budget == &Budgets::depth) return "ORLITH_MARKUP_DEPTH";
    if (budget == &Budgets::imports) return "ORLITH_MARKUP_IMPORTS";
    if (budget == &Budgets::windows) return "ORLITH_MARKUP_WINDOWS";
    if (budget == &Budgets::looks) return "ORLITH_MARKUP_LOOKS";
    if (budget == &Budgets::images) return "ORLITH_MARKUP_IMAGES";
    if (budget == &Budgets::text) return "ORLITH_MARKUP_TEXT";
    if (budget == &Budgets::word) return "ORLITH_MARKUP_WORD";
    return "ORLITH_MARKUP_ALL_TEXT";
}

// The file's own edges win over those of earlier files, which lets a file be judged as if already
// accepted. nullptr means that nothing defined the name, and callers treat it as a node without
// edges. The pointer is good only while both maps stay unchanged.
const std::vector<std::string>* OrlithMarkupCheck::edgesOf(const Graph& added, const std::string& node) const {
    auto it = added.find(node);
    if (it != added.end()) return &it->second;
    it = d_graph.find(node);
    return it != d_graph.end() ? &it->second : nullptr;
}

// Depth first from each node the file adds, without recursion: a chain of
// looks may be long. A ring found is given as the names along it.
std::string OrlithMarkupCheck::findRing(const Graph& added) const {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    // Starting from the added nodes is enough: d_graph takes in edges only after this check, so it
    // has no ring of its own, and a new ring must pass through an added node.
    for (const auto& start : added) {
        if (state[start.first] == 2) continue;
        std::vector<std::pair<std::string, std::size_t>> path{{start.first, 0}};
        state[start.first] = 1;
        while (!path.empty()) {
            const std::vector<std::string>* edges = edgesOf(added, path.back().first);
            // The position moves on before the edge is followed, so coming back to this node takes
            // up the next edge.
            const std::size_t next = path.back().second++;
            if (edges == nullptr || next >= edges->size()) {
                // Everything reachable from this node has been walked without meeting the path, so
                // later starts can skip it.
                state[path.back().first] = 2;
                path.pop_back();
                continue;
            }
            const std::string& to = (*edges)[next];
            int& seen = state[to];
            if (seen == 2) continue;
            if (seen == 0) {
                seen = 1;
                path.emplace_back(to, 0);
                continue;
            }
            // On the path: the ring runs from there back to it.
            auto from = std::find_if(path.begin(), path.end(), [&](const auto& step) { return step.first == to; });
            std::vector<std::string> steps;
            for (auto it = from; it != path.end(); ++it) steps.push_back(it->first);
            // The first name is repeated at the end to close the ring. Look A with a child of type
            // B that is drawn by A gives A, B, A, and reads "look 'A' has a child of type 'B',
            // which is drawn by look 'A'".
            steps.push_back(to);
            std::string ring = (steps[0][0] == 'l' ? "look " : "window type ") + quoted(steps[0].substr(2));
            for (std::size_t at = 1; at < steps.size(); ++at) {
                // Long rings are shortened to the first nine names and the last. With 14 steps, 0
                // to 8 are printed, "4 more" stands for 9 to 12, and the loop jumps to 13.
                if (at == 9 && steps.size() > 10) {
                    ring += ", ... (" + std::to_string(steps.size() - 10) + " more)";
                    at = steps.size() - 1;
                }
                // The kinds of the two ends pick the verb: look to look is inheritance, look to
                // type a child, type to look a mapping's look, and type to type an alias or a
                // mapping's target.
                const bool fromLook = steps[at - 1][0] == 'l', toLook = steps[at][0] == 'l';
                ring += at == 1 ? " " : ", which ";
                ring += fromLook ? (toLook ? "inherits " : "has a child of type ")
                                 : (toLook ? "is drawn by look " : "is made as type ");
                ring += quoted(steps[at].substr(2));
            }
            return "makes a ring that CEGUI would follow until the stack overflows: " + ring;
        }
    }
    return "";
}

// The windows that making one window of `node` (a look or a type) adds
// below it, once the graph has no ring.
std::uint64_t OrlithMarkupCheck::childWindows(const Graph& added, const std::string& node,
                                              std::map<std::string, std::uint64_t>& known) const {
    // Walks depth first with its own stack and works out a node only after its edges, storing each
    // result in `known`, so a node reached by several ways is counted once and then reused.
    std::vector<std::pair<std::string, std::size_t>> path{{node, 0}};
    std::set<std::string> onPath{node};
    while (!path.empty()) {
        // A copy, because emplace_back below may move the path's elements and leave a reference
        // dangling.
        const std::string current = path.back().first;
        if (known.count(current) != 0) {
            onPath.erase(current);
            path.pop_back();
            continue;
        }
        const std::vector<std::string>* edges = edgesOf(added, current);
        const std::size_t next = path.back().second;
        if (edges != nullptr && next < edges->size()) {
            const std::string& to = (*edges)[next];
            // The position does not advance when a node is pushed; on return its count is known,
            // and the same edge takes the other branch. An edge back onto the path is passed over
            // as well, so the walk ends even on a ring.
            if (known.count(to) == 0 && onPath.count(to) == 0) {
                onPath.insert(to);
                path.emplace_back(to, 0);
            } else {
                ++path.back().second;
            }
            continue;
        }
        // Every edge is known (a ring is counted as nothing more).
        std::uint64_t total = 0;
        const bool look = current.compare(0, 2, "l:") == 0;
        if (edges != nullptr)
            for (const std::string& to : *edges) {
                const auto value = known.find(to);
                std::uint64_t made = value != known.end() ? value->second : 0;
                // A look's child is a window of its own; what it inherits is not.
                if (look && to.compare(0, 2, "t:") == 0) made += 1;
                // If look A inherits a look that adds 2 and has one child of a type that adds 3,
                // the total is 2 + (1 + 3) = 6. The cap matters because looks that each have two
                // children of the next double the count at every step.
                total = std::min(total + made, manyWindows);
            }
        known[current] = total;
        onPath.erase(current);
        path.pop_back();
    }
    return known[node];
}

}  // namespace CEGUI
