// A write that cannot get memory must end with the destination as it was. The allocation
// functions of this test program are replaced by ones that can be told to fail, so that each
// allocation of a whole write can be made to fail in turn, wherever it happens.
#include <dirent.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "ModelWriter.h"
#include "VrmlTestGrid.h"

namespace {

// Allocations still granted before the next one fails; negative: never fail.
long allocationsLeft = -1;

}  // namespace

void* operator new(std::size_t size) {
    if (allocationsLeft == 0) throw std::bad_alloc();
    if (allocationsLeft > 0) --allocationsLeft;
    if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// The names in folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

class WriterMemory : public VrmlTestGrid {};

}  // namespace

TEST_F(WriterMemory, EveryFailedAllocationLeavesTheDestinationUntouched) {
    BuildRegularGrid(30, 20, [](int i, int) { return i < 10 ? -0.001 : 0.05; });
    OutputOptions options;
    options.outCols = 25;
    options.outRows = 20;
    options.writeSea = false;  // the land mask too
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.hypsometric = true;
    const std::string folder = TempPath("memory");
    const struct {
        OutputFormat format;
        std::string name;
        const char* start;
    } cases[] = {{OutputFormat::Vrml, "model.wrl", "#VRML V1.0 ascii\n"},
                 {OutputFormat::Glb, "model.glb", "glTF"},
                 {OutputFormat::Stl, "model.stl", "tarnquil "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directory(folder)) << folder;
        const std::string path = folder + "/" + c.name;
        std::ofstream(path) << "earlier";
        bool written = false;
        long failures = 0;
        for (long granted = 0; !written && granted < 1000; ++granted) {
            allocationsLeft = granted;
            written = WriteModelFile(path, c.format, options, PrintOptions{}).result ==
                      ModelResult::Written;
            allocationsLeft = -1;
            if (written) break;
            ++failures;
            ASSERT_EQ(ReadWholeFile(path), "earlier") << "after " << granted << " allocations";
            ASSERT_EQ(Names(folder), std::vector<std::string>{c.name}) << "a temporary file stayed";
        }
        EXPECT_TRUE(written);
        // The names, the buffer and the sampled grid at least each failed once.
        EXPECT_GE(failures, 3);
        EXPECT_EQ(ReadWholeFile(path).rfind(c.start, 0), 0u);
    }
    std::filesystem::remove_all(folder);
}
