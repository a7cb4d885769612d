// The far-height models of every format (FarModels.h) read by the programs people open them
// with: the Khronos glTF validator finds neither error nor warning in the glb, and admesh reads
// every facet of the STL. The numbers themselves are checked in FarHeightsTest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FarModels.h"
#include "ModelFiles.h"

namespace {

// Runs command (through the shell); returns what it printed on both streams and its status.
std::string Output(const std::string& command, int* status) {
    std::string text;
    *status = -1;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
        *status = ::pclose(pipe);
    }
    return text;
}

// The figure after "label" and a colon on the first line that starts with label (blanks
// around it ignored); -1 when there is none.
long long Figure(const std::string& text, const std::string& label) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.compare(first, label.size(), label) != 0) continue;
        const std::size_t colon = line.find(':', first + label.size());
        if (colon != std::string::npos) return std::atoll(line.c_str() + colon + 1);
    }
    return -1;
}

}  // namespace

TEST(FarHeightsReaders, ProgramsReadEveryClampedModel) {
    const std::string folder = FreshFolder("far-readers");
    for (const double extreme : {kLargestFloat, -kLargestFloat}) {
        SCOPED_TRACE(extreme);
        const std::vector<FarModel> models = WriteFarModels(folder, extreme);
        ASSERT_EQ(models.size(), 3u);
        for (const FarModel& model : models) {
            SCOPED_TRACE(model.path);
            int status = 0;
            if (model.format == OutputFormat::Glb) {
                const std::string report =
                    Output(std::string(TARNQUIL_NODE) + " '" + TARNQUIL_VALIDATE_SCRIPT + "' '" +
                               TARNQUIL_GLTF_VALIDATOR + "' '" + model.path + "'",
                           &status);
                EXPECT_NE(report.find("errors 0 warnings 0 "), std::string::npos) << report;
                EXPECT_EQ(status, 0) << report;
            } else if (model.format == OutputFormat::Stl) {
                const std::string report =
                    Output(std::string(TARNQUIL_ADMESH) + " '" + model.path + "'", &status);
                EXPECT_EQ(status, 0) << report;
                EXPECT_EQ(Figure(report, "Number of facets"), model.triangles) << report;
            }
        }
    }
}
