// OrlithResourceProvider.cpp - the resource provider over Resource_*.
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <CEGUI/DataContainer.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/System.h>
#include <orlith/olt.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <iterator>
#include <new>

namespace CEGUI {

namespace {

// The engine's file data, given back on every path.
class EngineData {
public:
    explicit EngineData(const String& name) : d_data(olt::Resource_Load(name.c_str(), &d_size)) {
        if (!d_data) {
            const char* why = olt::Resource_GetLoadError();
            d_why = why[0] != '\0' ? why : "not found";
        }
    }
    ~EngineData() {
        if (d_data) olt::Resource_Free(d_data);
    }
    EngineData(const EngineData&) = delete;
    EngineData& operator=(const EngineData&) = delete;
    const void* data() const { return d_data; }
    std::uint32_t size() const { return d_data ? d_size : 0; }
    const String& why() const { return d_why; }

private:
    std::uint32_t d_size = 0;
    void* d_data;
    String d_why;
};

// Whether the caller is unwinding or handling an exception: a file given
// back then is given back because reading it (or a file it led to) failed.
bool failing() {
    return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
}

// Markup can name other files, and so lead back to itself; fonts and
// pictures cannot.
bool isMarkup(const std::uint8_t* data, std::size_t size) {
    std::size_t at = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n'))
        ++at;
    return at < size && data[at] == '<';
}

// One line of at most a few hundred bytes: a quoted value past 80 bytes
// is cut (a 20 MB attribute value in CEGUI's message), and so is the line.
String oneLine(const String& message) {
    constexpr std::size_t quoteMost = 80, lineMost = 400;
    const std::string text(message.c_str());
    std::string line;
    line.reserve(std::min(text.size(), lineMost + 32));
    auto cutAt = [&](std::size_t at) {  // not inside a UTF-8 sequence
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    for (std::size_t at = 0; at < text.size() && line.size() < lineMost;) {
        const char c = text[at];
        if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, at + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            if (end - at - 1 > quoteMost) {
                const std::size_t keep = cutAt(at + 1 + quoteMost);
                line.append(text, at, keep - at);
                line += "... (" + std::to_string(end - keep) + " more bytes cut)";
                at = end;
                continue;
            }
            // A short quote whole, so that its closing mark opens nothing.
            for (const std::size_t last = std::min(end + 1, text.size()); at < last; ++at)
                line += text[at] == '\n' || text[at] == '\r' ? ' ' : text[at];
            continue;
        }
        line += c == '\n' || c == '\r' ? ' ' : c;
        ++at;
    }
    if (line.size() >= lineMost && line.size() < text.size()) {
        line.resize(cutAt(lineMost));
        line += "... (cut)";
    }
    return String(line.c_str());
}

// Why a file that memory cannot hold is not read.
String tooLarge(std::size_t size) {
    return "could not be loaded: out of memory for its " + std::to_string(size / (1024 * 1024)) + " MiB";
}

// A budget's setting: a whole number from 1 to 2147483647, or 0 when unset.
std::uint32_t budgetSetting(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return 0;
    std::uint64_t number = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || number > 2147483647u) {
            number = 0;
            break;
        }
        number = number * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    if (number < 1 || number > 2147483647u)
        CEGUI_THROW(InvalidRequestException(String(name) + "=" + oneLine(value) +
                                            " is not a whole number from 1 to 2147483647"));
    return static_cast<std::uint32_t>(number);
}

constexpr std::uint32_t OrlithMarkupCheck::Budgets::*allBudgets[] = {
    &OrlithMarkupCheck::Budgets::depth, &OrlithMarkupCheck::Budgets::imports,
    &OrlithMarkupCheck::Budgets::windows, &OrlithMarkupCheck::Budgets::looks,
    &OrlithMarkupCheck::Budgets::images, &OrlithMarkupCheck::Budgets::text,
    &OrlithMarkupCheck::Budgets::word,    &OrlithMarkupCheck::Budgets::allText};

}  // namespace

OrlithResourceProvider::OrlithResourceProvider() {
    for (const auto budget : allBudgets)
        d_fromEnvironment.*budget = budgetSetting(OrlithMarkupCheck::settingOf(budget));
    setMarkupBudgets(OrlithMarkupCheck::Budgets{});
}

OrlithResourceProvider::~OrlithResourceProvider() = default;

void OrlithResourceProvider::loadRawDataContainer(const String& filename,
                                                  RawDataContainer& output, const String&) {
    d_failed = FailedFile{};
    output.setData(nullptr);
    output.setSize(0);
    // A file that is being read, asked for again while it is.
    const auto reading = std::find_if(d_open.begin(), d_open.end(), [&](const Open& open) {
        return open.markup && open.name == filename;
    });
    if (reading != d_open.end()) {
        String chain;
        for (auto it = reading; it != d_open.end(); ++it)
            if (it->markup) chain += it->name + ", ";
        d_open.push_back(Open{filename, "imports itself (" + chain + filename + ")", false, 0, 0,
                              &output, nullptr});
        return;
    }
    const EngineData file(filename);
    const auto* bytes = static_cast<const std::uint8_t*>(file.data());
    OrlithMarkupCheck::Result checked;
    // Every file goes through the check: Expat stops at the first byte of a
    // picture or a font, and reads markup in any encoding CEGUI's parser
    // does (UTF-16 included), which a look at the first byte would miss.
    if (file.size() > 0) {
        // What the files being read around it make counts for it too: a
        // layout imported is a part of the one importing it.
        OrlithMarkupCheck::Outer outer;
        for (const Open& open : d_open)
            if (open.markup) {
                ++outer.files;
                outer.depth += open.depth;
                outer.windows += open.windows;
            }
        try {
            checked = d_check.check(filename.c_str(), bytes, file.size(), outer);
        } catch (const std::bad_alloc&) {
            checked.why = tooLarge(file.size()).c_str();
        }
        if (!checked.why.empty()) {
            d_open.push_back(Open{filename, checked.why, false, 0, 0, &output, nullptr});
            return;
        }
    }
    // Markup can name other files, and so lead back to itself; fonts and
    // pictures cannot.
    const bool markup = checked.depth > 0 || isMarkup(bytes, file.size());
    uint8* copy = nullptr;
    if (file.size() > 0) {
        // CEGUI's own allocation, which RawDataContainer::release frees.
        try {
            copy = CEGUI_NEW_ARRAY_PT(uint8, file.size(), RawDataContainer);
        } catch (const std::bad_alloc&) {
            d_open.push_back(Open{filename, tooLarge(file.size()), false, 0, 0, &output, nullptr});
            return;
        }
        std::memcpy(copy, file.data(), file.size());
    }
    output.setData(copy);
    output.setSize(file.size());
    try {
        d_open.push_back(Open{filename, file.why(), markup, checked.depth, checked.windows, &output, copy});
    } catch (...) {
        output.release();
        throw;
    }
}

void OrlithResourceProvider::setMarkupBudgets(const OrlithMarkupCheck::Budgets& budgets) {
    OrlithMarkupCheck::Budgets applied = budgets;
    for (const auto budget : allBudgets)
        if (d_fromEnvironment.*budget != 0) applied.*budget = d_fromEnvironment.*budget;
    d_check.setBudgets(applied);
}

const OrlithMarkupCheck::Budgets& OrlithResourceProvider::markupBudgets() const {
    return d_check.budgets();
}

void OrlithResourceProvider::allowModules(const std::vector<String>& names) {
    std::vector<std::string> plain;
    for (const String& name : names) plain.emplace_back(name.c_str());
    d_check.allowModules(plain);
}

void OrlithResourceProvider::unloadRawDataContainer(RawDataContainer& data) {
    const bool failed = failing();
    if (failed && d_failed.name.empty() && !d_open.empty())
        d_failed = FailedFile{d_open.back().name, d_open.back().why};
    // Containers come back innermost first: look from the end.
    const auto it = std::find_if(d_open.rbegin(), d_open.rend(), [&](const Open& open) {
        return open.container == &data && open.data == data.getDataPtr();
    });
    if (it == d_open.rend()) return;  // not handed out here: not ours to free
    if (!failed && it->why.empty()) d_lastRead = it->name;
    d_open.erase(std::next(it).base());
    data.release();
    data.setData(nullptr);
    data.setSize(0);
}

size_t OrlithResourceProvider::getResourceGroupFileNames(std::vector<String>& out,
                                                         const String& pattern, const String&) {
    if (!olt::Resource_IsExist(pattern.c_str())) return 0;
    out.push_back(pattern);
    return 1;
}

void OrlithResourceProvider::addResourcePath(const String& directory) {
    olt::Resource_AddPath(directory.c_str());
}

const OrlithResourceProvider::FailedFile& OrlithResourceProvider::failedFile() const {
    return d_failed;
}

namespace {

// What a failure says: CEGUI's message without its place in CEGUI's source;
// running out of memory in words, not as std::bad_alloc.
String messageOf(const std::exception& failure) {
    if (const auto* cegui = dynamic_cast<const Exception*>(&failure)) return cegui->getMessage();
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "out of memory";
    return failure.what();
}

// A failure in a frame whose renderer has a warning waiting (the texture
// budget used up by windows, then a font refused): one line for both.
String withDeferredCause(const String& line) {
    System* const system = System::getSingletonPtr();
    auto* const renderer = system ? dynamic_cast<OrlithRenderer*>(system->getRenderer()) : nullptr;
    const String cause = renderer ? renderer->takeDeferredCause() : String();
    if (cause.empty()) return line;
    // The cause is kept whole; the failure's own line gives way.
    constexpr String::size_type most = 300;
    String head = line.length() > most ? line.substr(0, most) + "..." : line;
    if (!head.empty() && head[head.length() - 1] == '.') head.erase(head.length() - 1);
    return head + "; " + cause;
}

}  // namespace

String OrlithResourceProvider::describeFailure(const std::exception& failure) const {
    return withDeferredCause(describeLoad(failure));
}

String OrlithResourceProvider::describeLoad(const std::exception& failure) const {
    const String message = messageOf(failure);
    FailedFile file = d_failed;
    // A file whose root is not what its loader reads (an <Imageset> as a
    // font) loads as nothing, and CEGUI says so only after the file is back:
    // "Attempt to access null object.", or the layout's null root window.
    if (file.name.empty() && !d_lastRead.empty() &&
        (dynamic_cast<const NullObjectException*>(&failure) ||
         message == "Attempt to access null object." ||
         message == "Can't add NULL to Element as a child!"))
        file.name = d_lastRead;
    if (file.name.empty()) return oneLine(message);
    const String named = "data file '" + file.name + "'";
    if (!file.why.empty()) return oneLine(named + " " + file.why);
    // The texture names the file itself, after its own designed prefix.
    const String::size_type at = message.find(named);
    if (at != String::npos) return oneLine(message.substr(at));
    return oneLine(named + " could not be loaded: " + message);
}

String OrlithResourceProvider::describe(const std::exception& failure) {
    const System* system = System::getSingletonPtr();
    if (const auto* provider =
            system ? dynamic_cast<const OrlithResourceProvider*>(system->getResourceProvider()) : nullptr)
        return provider->describeFailure(failure);
    return withDeferredCause(oneLine(messageOf(failure)));
}

}  // namespace CEGUI
