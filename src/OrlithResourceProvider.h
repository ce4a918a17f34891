// OrlithResourceProvider.h - OrlithResourceProvider: CEGUI reads its data
// files through the engine's resource functions, which search the engine's
// resource directories. Resource groups play no part.
//
// Implemented:
//  [x] Whole files from the engine (Resource_Load), copied into CEGUI's own
//      memory: CEGUI releases some containers itself with delete[] (a font
//      that fails to load, for one), and the engine's copy goes back at once.
//  [x] A missing, unreadable or over-large file is an empty container, as
//      for a missing file, with no exception and nothing logged; so is a
//      file that is already being read (a layout that imports itself,
//      directly or through others), which would otherwise recurse until
//      the stack overflows.
//  [x] Markup checked before CEGUI reads it (OrlithMarkupCheck): a file
//      past a budget, with a ring of looks, or naming a module that is not
//      CEGUI's own or the game's, is an empty container, with why kept.
//  [x] describe / describeFailure: one line for a failure out of a load,
//      naming the data file it concerns and why (CEGUI's own messages often
//      name no file: an empty imageset is "XML Parsing error 'no element
//      found'"), at most a few hundred characters.
// Not implemented:
//  [ ] Wildcards in getResourceGroupFileNames: a pattern is one file name.
#ifndef CEGUI_ORLITH_RESOURCE_PROVIDER_H
#define CEGUI_ORLITH_RESOURCE_PROVIDER_H

#include <CEGUI/RendererModules/Orlith/OrlithMarkupCheck.h>
#include <CEGUI/ResourceProvider.h>

#include <cstdint>
#include <exception>
#include <vector>

namespace CEGUI {

class OrlithResourceProvider : public ResourceProvider {
public:
    OrlithResourceProvider();
    ~OrlithResourceProvider() override;

    // A file that cannot be had gives null and size 0 (the reason is kept
    // for describeFailure). Give the data back with unloadRawDataContainer
    // (or let CEGUI delete[] it).
    void loadRawDataContainer(const String& filename, RawDataContainer& output,
                              const String& resourceGroup) override;
    // Frees data this provider handed out and empties the container, so its
    // own release frees nothing; other containers are left alone.
    void unloadRawDataContainer(RawDataContainer& data) override;
    // The pattern is taken as one file name: appends it if that file exists.
    size_t getResourceGroupFileNames(std::vector<String>& out, const String& pattern,
                                     const String& resourceGroup) override;

    // Adds a directory (ending in "/") to the engine's search list.
    void addResourcePath(const String& directory);

    // The budgets markup files are checked against. Each ORLITH_MARKUP_*
    // setting in the environment (read when the provider is made; a whole
    // number from 1 to 2147483647) wins over the value set here. The
    // constructor throws InvalidRequestException naming a setting that is
    // not such a number.
    void setMarkupBudgets(const OrlithMarkupCheck::Budgets& budgets);
    const OrlithMarkupCheck::Budgets& markupBudgets() const;
    // Module names (window sets, window renderer sets) a scheme may give
    // besides CEGUI's own CEGUICoreWindowRendererSet: the game's own sets.
    // A name with a directory in it is never accepted.
    void allowModules(const std::vector<String>& names);

    // The line to show for an exception out of a load (a scheme, font,
    // layout or image; CEGUI's exceptions or any other), asked right after
    // it was caught: "data file 'TaharezLook.scheme' not found (searched
    // /game/datafiles/schemes/, ...)", "data file 'X.layout' imports itself
    // (X.layout, Y.layout, X.layout)", "data file 'X.font' could not be
    // loaded: <CEGUI's message>". A failure that concerns no data file is
    // its message alone. One line, without a program's prefix. Throws
    // nothing but std::bad_alloc.
    String describeFailure(const std::exception& failure) const;
    // describeFailure of the provider CEGUI's System reads through (the one
    // bootstrapSystem made, say), or the failure's message alone when that
    // is not this module's or there is no System.
    static String describe(const std::exception& failure);

    // The file the last failure concerns: of the files being read when the
    // first of them was given back with an exception in flight, the one
    // opened last. Empty when no file was being read, and again once a new
    // file is loaded.
    struct FailedFile {
        String name;
        String why;  // why it could not be had, after its name; "" when it was read
    };
    const FailedFile& failedFile() const;

private:
    String describeLoad(const std::exception& failure) const;
    // A file handed out and not yet given back.
    struct Open {
        String name;
        String why;  // why it could not be had; "" when it was read
        bool markup;  // XML, which may lead to other files
        std::uint32_t depth;    // its deepest nesting of elements
        std::uint64_t windows;  // the windows it makes
        const RawDataContainer* container;
        const uint8* data;
    };
    std::vector<Open> d_open;
    OrlithMarkupCheck d_check;
    OrlithMarkupCheck::Budgets d_fromEnvironment;  // 0: not set
    FailedFile d_failed;
    // The last file read and given back without a failure: CEGUI reports a
    // file whose root element is wrong only after it is given back.
    String d_lastRead;
};

}  // namespace CEGUI

#endif
