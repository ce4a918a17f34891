// UnitSupport.cpp - the unit tests' shared fixtures and helpers.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <CEGUI/RenderTarget.h>
#include <CEGUI/System.h>

namespace unit {

// The base fixture comes first, then CEGUI's stderr output is switched off, and TearDown does not
// switch it back on. The logger registers itself as CEGUI's Logger singleton when constructed, so
// it must exist before any code under test logs.
void UnitTest::SetUp() {
    RecordingTest::SetUp();
    CEGUI::Exception::setStdErrEnabled(false);
    d_logger = std::make_unique<SilentLogger>();
}

void UnitTest::TearDown() {
    d_logger.reset();
    RecordingTest::TearDown();
}

CEGUI::Vertex vertex(float x, float y, float z, float u, float v, CEGUI::argb_t colour) {
    CEGUI::Vertex out;
    out.position = CEGUI::Vector3f(x, y, z);
    out.tex_coords = CEGUI::Vector2f(u, v);
    out.colour_val.setARGB(colour);
    return out;
}

std::vector<std::string> logWithoutQueries() {
    std::vector<std::string> out;
    for (const rec::Call& c : rec::engine().calls()) {
        const std::string& n = c.name;
        // Comparing from position 0 is valid for names shorter than four characters; they just
        // don't match. So tex#3.getWidth is dropped, while other calls on tex#3 stay in their
        // original order.
        const bool query = n.compare(0, 4, "tex#") == 0 &&
                           (n.find(".getWidth") != std::string::npos ||
                            n.find(".getHeight") != std::string::npos ||
                            n.find(".setHolder") != std::string::npos);
        if (!query) out.push_back(c.str());
    }
    return out;
}

// The handler captures this, so the object must keep its address while subscribed. The connection
// is the last member declared, so count and lastTarget are initialised before the subscription
// exists.
AreaChanges::AreaChanges(CEGUI::RenderTarget& target)
    : d_connection(target.subscribeEvent(
          CEGUI::RenderTarget::EventAreaChanged,
          CEGUI::Event::Subscriber([this](const CEGUI::EventArgs& args) {
              ++count;
              lastTarget = static_cast<const CEGUI::RenderTargetEventArgs&>(args).target;
              return true;
          }))) {}

AreaChanges::~AreaChanges() { d_connection->disconnect(); }

void expectTextureError(const std::function<void()>& call, const std::string& message, int line) {
    // Only RendererException is caught here; another type passes through to the caller.
    try {
        call();
        ADD_FAILURE() << "no exception; expected: " << message;
    } catch (const CEGUI::RendererException& e) {
        EXPECT_EQ(e.getMessage(), message);
        EXPECT_EQ(e.getLine(), line);
        EXPECT_EQ(e.getFileName(), ".\\src\\CEGUIOrlithTexture");
    }
}

// The container points into d_bytes, this object's own copy, so the caller's string may go away.
BorrowedData::BorrowedData(const std::string& bytes) : d_bytes(bytes) {
    d_container.setData(reinterpret_cast<CEGUI::uint8*>(&d_bytes[0]));
    d_container.setSize(d_bytes.size());
}

BorrowedData::~BorrowedData() {
    d_container.setData(nullptr);
    d_container.setSize(0);
}

std::string pngHeader(int width, int height) {
    // The explicit length keeps the embedded zeros: 8 signature bytes, 4 of chunk length, 4 of
    // chunk type.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width comes before height, each most significant byte first: 300 becomes 00 00 01 2C.
    for (int value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((value >> shift) & 0xFF);
    return png + std::string(8, '\0');
}

void SystemTest::SetUp() {
    UnitTest::SetUp();
    renderer = CEGUI::OrlithRenderer::create();
    provider = std::make_unique<CEGUI::OrlithResourceProvider>();
    codec = std::make_unique<CEGUI::OrlithImageCodec>();
    CEGUI::System::create(*renderer, provider.get(), nullptr, codec.get());
}

void SystemTest::TearDown() {
    shutDown();
    UnitTest::TearDown();
}

void SystemTest::useCodec(CEGUI::ImageCodec* other) {
    // System is a singleton, so the old one must go before another is created. The fixture does
    // not own the new codec.
    CEGUI::System::destroy();
    CEGUI::System::create(*renderer, provider.get(), nullptr, other);
}

void SystemTest::shutDown() {
    // The system uses the renderer, provider and codec through plain pointers, so it goes first.
    if (CEGUI::System::getSingletonPtr()) CEGUI::System::destroy();
    CEGUI::OrlithRenderer::destroy(renderer);
    renderer = nullptr;
    provider.reset();
    codec.reset();
}

}  // namespace unit
