// A write that cannot get memory must end with the destination as it was, whichever
// allocation of the whole write fails (AllocationControl.h).
#include <dirent.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "AllocationControl.h"
#include "ModelWriter.h"
#include "VrmlTestGrid.h"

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
            FailAllocationAfter(granted,
                                false);  // and every one after it: nothing to clean up with
            written = WriteModelFile(path, c.format, options, PrintOptions{}).result ==
                      ModelResult::Written;
            StopFailingAllocations();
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
