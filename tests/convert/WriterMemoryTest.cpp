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
    // The tint without a texture puts the height ramp into the glb; a bound simplifies the glb
    // and the solid.
    OutputOptions simplified = options;
    simplified.maxErrorMetres = 0.5;
    simplified.outCols = 30;
    const struct {
        OutputFormat format;
        const char* start;
        const OutputOptions* options;
    } cases[] = {{OutputFormat::Vrml, "#VRML V1.0 ascii\n", &options},
                 {OutputFormat::Glb, "glTF", &options},
                 {OutputFormat::Stl, "tarnquil ", &options},
                 {OutputFormat::Glb, "glTF", &simplified},
                 {OutputFormat::Stl, "tarnquil ", &simplified}};
    // Memory that comes back after the one failed allocation (alone), as when one large
    // request cannot be met, and memory that has run out for good: then even the words of the
    // fault may not be had, and std::bad_alloc is all that can come back.
    for (const bool alone : {true, false}) {
        for (const auto& c : cases) {
            const std::string name = ModelName(c.format);
            SCOPED_TRACE(name + (alone ? ", one allocation fails" : ", every allocation fails") +
                         (c.options == &simplified ? ", simplified" : ""));
            const std::string folder = FreshFolder("memory");
            const std::string path = folder + "/" + name;
            PutFile(path, "earlier");
            const ModelRequest request = Request(path, c.format, *c.options);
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

// The check that the model would replace an input needs memory too (the names are compared as
// paths): when that memory cannot be had, the write is refused, never made over the input.
TEST(WriterMemory, TheInputIsNeverReplacedForLackOfMemory) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.05; });
    OutputOptions options;
    options.outCols = 10;
    options.outRows = 10;
    const std::string folder = FreshFolder("memory-input");
    const std::string path = folder + "/input.wrl";
    PutFile(path, "the input");
    ModelRequest request = Request(path, OutputFormat::Vrml, options);
    request.inputs = {path};
    bool reached = true;
    for (long granted = 0; reached && granted < 1000; ++granted) {
        FailAllocationAfter(granted, true);
        Result<WriteReport> report = WriteModel(grid, request);
        reached = StopFailingAllocations();
        ASSERT_FALSE(report) << "written over its input after " << granted << " allocations";
        const FaultKind expected = reached ? FaultKind::NotEnoughMemory : FaultKind::SameAsInput;
        EXPECT_EQ(report.Failure().kind, expected) << report.Failure().text;
        ASSERT_EQ(ReadWholeFile(path), "the input");
    }
    EXPECT_FALSE(reached) << "the refusal was never reached";
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"input.wrl"});
}
