// A write that cannot get memory must end with the destination as it was, whichever
// allocation of the whole write fails (AllocationControl.h).
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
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
    // fault may not be had. A lack of memory is a NotEnoughMemory fault where a step finds it,
    // or std::bad_alloc, which the fronts word; either way nothing is written.
    const std::shared_ptr<const TerrainGrid> shared = SharedGrid(grid);
    for (const bool alone : {true, false}) {
        for (const auto& c : cases) {
            const std::string name = ModelName(c.format);
            SCOPED_TRACE(name + (alone ? ", one allocation fails" : ", every allocation fails") +
                         (c.options == &simplified ? ", simplified" : ""));
            const std::string folder = FreshFolder("memory");
            const std::string path = folder + "/" + name;
            PutFile(path, "earlier");
            const ModelRequest request = Request(path, c.format, *c.options).ToRequest();
            // The plan, made before the destination is touched.
            std::optional<Result<ModelPlan>> plan;
            for (long granted = 0; !(plan && plan->Ok()) && granted < 1000; ++granted) {
                FailAllocationAfter(granted, alone);
                bool thrown = false;
                try {
                    plan.emplace(PlanModel(shared, request, c.format));
                } catch (const std::bad_alloc&) {
                    thrown = true;
                    plan.reset();
                }
                const bool reached = StopFailingAllocations();
                if (plan && plan->Ok()) break;
                ASSERT_TRUE(reached) << "failed without a failed allocation";
                if (!thrown) {
                    ASSERT_EQ(plan->Failure().kind, FaultKind::NotEnoughMemory)
                        << plan->Failure().text;
                }
                plan.reset();
            }
            ASSERT_TRUE(plan && plan->Ok());
            bool written = false;
            long failures = 0;
            for (long granted = 0; !written && granted < 1000; ++granted) {
                FailAllocationAfter(granted, alone);
                bool thrown = false;
                Fault fault;
                try {
                    Result<WriteReport> report = WriteModel(plan->Value(), c.format, path);
                    written = report.Ok();
                    // Moved, not copied: a copy would need memory that is not there.
                    if (!written) fault = std::move(report.Failure());
                } catch (const std::bad_alloc&) {
                    thrown = true;
                }
                const bool reached = StopFailingAllocations();
                if (written) break;
                ++failures;
                ASSERT_TRUE(reached) << "failed without a failed allocation: " << fault.text;
                if (!thrown) {
                    ASSERT_EQ(fault.kind, FaultKind::NotEnoughMemory) << fault.text;
                    ASSERT_TRUE(fault.text == "cannot write: not enough memory" || !alone)
                        << fault.text;
                    ASSERT_TRUE(fault.path == path || !alone);
                }
                ASSERT_EQ(ReadWholeFile(path), "earlier") << "after " << granted << " allocations";
                ASSERT_EQ(FilesIn(folder), std::vector<std::string>{name})
                    << "a temporary file stayed";
            }
            EXPECT_TRUE(written);
            // The names, the buffer and the file at least each failed once.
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
    ModelOrder request = Request(path, OutputFormat::Vrml, options);
    request.inputs = {path};
    const Result<ModelPlan> plan = PlanOf(grid, request.ToRequest(), OutputFormat::Vrml);
    ASSERT_TRUE(plan) << plan.Failure().text;
    bool reached = true;
    for (long granted = 0; reached && granted < 1000; ++granted) {
        FailAllocationAfter(granted, true);
        // Not knowing is not "no": a lack of memory ends the write (std::bad_alloc, which the
        // fronts word), never makes it over the input.
        bool thrown = false;
        std::optional<Result<WriteReport>> report;
        try {
            report.emplace(WriteModel(plan.Value(), OutputFormat::Vrml, path));
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        reached = StopFailingAllocations();
        ASSERT_TRUE(thrown || !report->Ok())
            << "written over its input after " << granted << " allocations";
        if (!thrown) {
            const FaultKind expected =
                reached ? FaultKind::NotEnoughMemory : FaultKind::SameAsInput;
            EXPECT_EQ(report->Failure().kind, expected) << report->Failure().text;
        } else {
            EXPECT_TRUE(reached);
        }
        ASSERT_EQ(ReadWholeFile(path), "the input");
    }
    EXPECT_FALSE(reached) << "the refusal was never reached";
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"input.wrl"});
}
