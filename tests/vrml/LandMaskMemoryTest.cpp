// When the land mask's memory cannot be had, nothing is written from a missing mask. Run
// with ASAN_OPTIONS=allocator_may_return_null=1 so that the sanitizer's allocator fails the
// way the system's does instead of stopping the process.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "FaceLists.h"
#include "VrmlTestGrid.h"
#include "VrmlWriter.h"

namespace {

class LandMaskMemory : public VrmlTestGrid {
  protected:
    void SetUp() override {
        BuildRegularGrid(10, 10, [](int i, int) { return i < 5 ? -0.001 : 0.1; });
    }
};

}  // namespace

TEST_F(LandMaskMemory, BuildFailsCleanly) {
    // 2^62 bytes: no allocator gives that.
    LandMask mask;
    EXPECT_FALSE(mask.Build(INT_MAX, INT_MAX));
    EXPECT_EQ(mask.outCols(), 0);
    EXPECT_EQ(mask.outRows(), 0);
    // The same object still builds a mask that can be had.
    EXPECT_TRUE(mask.Build(10, 10));
    EXPECT_EQ(mask.At(0), 0);
    EXPECT_EQ(mask.At(9), 1);
}

TEST_F(LandMaskMemory, FacesAndDocumentWriteNothingWithoutMask) {
    std::string text;
    {
        OutputBuffer out(text);
        EXPECT_FALSE(WriteLandFaces(out, INT_MAX, INT_MAX));
        OutputOptions options;
        options.outCols = INT_MAX;
        options.outRows = INT_MAX;
        options.writeSea = false;
        EXPECT_FALSE(WriteVrmlDocument(out, options));
        EXPECT_TRUE(out.Flush());
    }
    EXPECT_EQ(text, "");
}
