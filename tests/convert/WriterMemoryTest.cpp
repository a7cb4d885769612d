// A write that cannot get memory must end with the destination as it was, whichever
// allocation of the whole write fails (AllocationControl.h).
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "AllocationControl.h"
#include "Conversion.h"
#include "ModelFiles.h"
#include "VrmlTestGrid.h"

TEST(WriterMemory, EveryFailedAllocationLeavesTheDestinationUntouched) {
    const TerrainGrid grid = RegularGrid(30, 20, [](int i, int) { return i < 10 ? -0.001 : 0.05; });
    OutputOptions options;
    options.outCols = 25;
    options.outRows = 20;
    options.writeSea = false;  // the land mask too
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.hypsometric = true;
    const struct {
        OutputFormat format;
        const char* start;
    } cases[] = {{OutputFormat::Vrml, "#VRML V1.0 ascii\n"},
                 {OutputFormat::Glb, "glTF"},
                 {OutputFormat::Stl, "tarnquil "}};
    // Memory that has run out for good: then even the words of the fault may not be had, and
    // std::bad_alloc is all that can come back.
    for (const bool alone : {false}) {
        for (const auto& c : cases) {
            const std::string name = ModelName(c.format);
            SCOPED_TRACE(name + (alone ? ", one allocation fails" : ", every allocation fails"));
            const std::string folder = FreshFolder("memory");
            const std::string path = folder + "/" + name;
            PutFile(path, "earlier");
            const ModelRequest request = Request(path, c.format, options);
            bool written = false;
            long failures = 0;
            for (long granted = 0; !written && granted < 1000; ++granted) {
                FailAllocationAfter(granted, alone);
                bool thrown = false;
                Fault fault;
                try {
                    Result<WriteReport> report = WriteModel(grid, request);
                    written = report.Ok();
                    // Moved, not copied: a copy would need memory that is not there.
                    if (!written) fault = std::move(report.Failure());
                } catch (const std::bad_alloc&) {
                    thrown = true;
                }
                const bool reached = StopFailingAllocations();
                if (written) break;
                ++failures;
                ASSERT_TRUE(reached) << "failed without a failed allocation";
                ASSERT_TRUE(!thrown || !alone) << "after " << granted << " allocations";
                if (!thrown) {
                    ASSERT_EQ(fault.kind, FaultKind::NotEnoughMemory) << fault.text;
                    ASSERT_EQ(fault.text, "cannot write: not enough memory");
                    ASSERT_EQ(fault.path, path);
                }
                ASSERT_EQ(ReadWholeFile(path), "earlier") << "after " << granted << " allocations";
                ASSERT_EQ(FilesIn(folder), std::vector<std::string>{name})
                    << "a temporary file stayed";
            }
            EXPECT_TRUE(written);
            // The names, the buffer and the prepared mesh at least each failed once.
            EXPECT_GE(failures, 3);
            EXPECT_EQ(ReadWholeFile(path).rfind(c.start, 0), 0u);
        }
    }
}

